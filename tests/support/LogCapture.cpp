/*
 * Redirects the log to a scratch file for the object's lifetime and reads it back. The constructor
 * first sends an empty line to a throwaway file to flush any note of lost lines, then points
 * LogFileName at capture.log and fixes the clock. Lines strips the date-time prefix from each
 * line.
 */
#include "tests/support/LogCapture.h"

#include "foundation/DateTime.h"
#include "foundation/Log.h"

#include <QFile>

void DropLostLogLinesNote()
{
    const TScratchDir Scratch;
    LogFileName = Scratch.File(QStringLiteral("dropped.log"));
    WriteLog(mtInf, QString());
    LogFileName.clear();
}

TLogCapture::TLogCapture()
{
    DropLostLogLinesNote();
    LogFileName = FScratch.File(QStringLiteral("capture.log"));
    SetNowFunction([] { return EncodeDateTime(2026, 12, 12, 9, 5, 7, 0); });
}

TLogCapture::~TLogCapture()
{
    LogFileName.clear();
    SetNowFunction(nullptr);
}

QStringList TLogCapture::Lines() const
{
    QFile File(LogFileName);
    if (!File.open(QIODevice::ReadOnly))
        return {};
    QStringList Result;
    // Built from Now() while the constructor's fixed date-time is in force, so every line written
    // meanwhile carries this exact prefix; a line without it is kept whole.
    const QString Prefix = DateTimeToFullStr(Now()) + QLatin1Char(' ');
    for (QString Line : QString::fromLocal8Bit(File.readAll()).split(QStringLiteral("\r\n"))) {
        if (Line.startsWith(Prefix))
            Line.remove(0, Prefix.size());
        Result.append(Line);
    }
    // Text that ends in CRLF splits into a last empty piece; dropping it keeps the count equal to
    // the lines written.
    if (!Result.isEmpty() && Result.last().isEmpty())
        Result.removeLast();
    return Result;
}

QStringList TLogCapture::Take()
{
    const QStringList Result = Lines();
    QFile::remove(LogFileName);
    return Result;
}
