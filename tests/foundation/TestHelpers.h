#pragma once
#include "foundation/AnsiCodePage.h"
#include "foundation/Log.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <cstdlib>
#include <ctime>
#include <ostream>
#include <string>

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

// Sets the machine's time zone (a TZ value) while it exists.
class TZoneGuard
{
public:
    explicit TZoneGuard(const char* Zone)
    {
        const char* Old = std::getenv("TZ");
        FHad = Old != nullptr;
        if (FHad)
            FOld = Old;
        ::setenv("TZ", Zone, 1);
        ::tzset();
    }
    ~TZoneGuard()
    {
        if (FHad)
            ::setenv("TZ", FOld.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    TZoneGuard(const TZoneGuard&) = delete;
    TZoneGuard& operator=(const TZoneGuard&) = delete;

private:
    bool FHad = false;
    std::string FOld;
};
