#include "foundation/Log.h"

#include "foundation/DateTime.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString LogFileName;
thread_local bool SilentMode = false;

void WriteLog(TMsgType Kind, const QString& Text)
{
    try {
        const QString FileName = LogFileName;
        if (FileName.isEmpty() || Kind == mtDbg)
            return;
        QString Line;
        if (!Text.isEmpty())
            Line = DateTimeToFullStr(Now()) + QLatin1Char(' ') + MsgTypeSigns[Kind]
                + QStringLiteral(": ") + Text;
        Line += QStringLiteral("\r\n");
        // The log is read on this machine: it takes the locale's character set (UTF-8 here), not
        // the ANSI code page of the wire and the stored files.
        const QByteArray Bytes = Line.toLocal8Bit();

        // Only a regular file is written: a link planted in the log's place is never written
        // through, and a FIFO or a device is neither waited for nor written.
        const int File = ::open(FileName.toLocal8Bit().constData(),
            O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (File < 0)
            return;
        struct stat Status;
        if (::fstat(File, &Status) != 0 || !S_ISREG(Status.st_mode)) {
            ::close(File);
            return;
        }
        const char* Data = Bytes.constData();
        qsizetype Left = Bytes.size();
        while (Left > 0) {
            const ssize_t Written = ::write(File, Data, static_cast<size_t>(Left));
            if (Written < 0 && errno == EINTR)
                continue;
            if (Written <= 0)
                break;
            Data += Written;
            Left -= Written;
        }
        ::close(File);
    } catch (...) {
        // The log never throws.
    }
}

void WriteLogFmt(TMsgType Kind, const QString& Fmt, std::initializer_list<TFormatArg> Args)
{
    QString Text;
    try {
        Text = FormatText(Fmt, Args);
    } catch (const EConvertError&) {
        Text = Fmt;
    }
    WriteLog(Kind, Text);
}
