#pragma once
#include "foundation/AnsiCodePage.h"
#include "foundation/Log.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <ostream>

// Points the log at a scratch file while it exists and hands back the lines written, each as its
// kind sign, ": " and the text ("ERR: IsoToDate: Unexpacted end").
class TLogCapture
{
public:
    TLogCapture() { LogFileName = FScratch.File(QStringLiteral("test.log")); }
    ~TLogCapture() { LogFileName.clear(); }
    TLogCapture(const TLogCapture&) = delete;
    TLogCapture& operator=(const TLogCapture&) = delete;

    // The lines written since the last call.
    QStringList Take()
    {
        QFile File(LogFileName);
        if (!File.open(QIODevice::ReadOnly))
            return {};
        const QString Text = AnsiDecode(File.readAll());
        File.close();
        File.remove();
        static const QRegularExpression Prefix(QStringLiteral("^\\S+ \\S+ "));
        QStringList Lines;
        for (QString Line : Text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            Lines << Line.remove(Prefix);
        return Lines;
    }

private:
    TScratchDir FScratch;
};

// Readable QString values in test failures.
inline void PrintTo(const QString& Text, std::ostream* Out)
{
    *Out << '"' << Text.toStdString() << '"';
}
