#include "foundation/Log.h"

#include "foundation/DateTime.h"
#include "foundation/FileLock.h"

#include <QHash>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

QString LogFileName;
thread_local bool SilentMode = false;

namespace {

// The text of an entry as written: whole when its bytes fit kMaxLogLineBytes, else cut (at a
// character) and followed by the length of the whole text.
QByteArray EncodedText(const QString& Text)
{
    const qsizetype Budget = kMaxLogLineBytes - 100;  // the date, the sign and the note of the cut
    if (Text.size() <= Budget / 4) {
        const QByteArray Whole = Text.toLocal8Bit();
        if (Whole.size() <= Budget)
            return Whole;
    }
    // A character takes at least one byte: the first Budget characters hold every byte that may
    // be kept, and only they are encoded.
    qsizetype Kept = std::min(Text.size(), Budget);
    QByteArray Bytes = Text.left(Kept).toLocal8Bit();
    while (Bytes.size() > Budget) {
        Kept = std::max<qsizetype>(0, std::min(Kept - 1, Kept * Budget / Bytes.size()));
        if (Kept > 0 && Text.at(Kept - 1).isHighSurrogate())
            --Kept;
        Bytes = Text.left(Kept).toLocal8Bit();
    }
    if (Kept == Text.size())
        return Bytes;
    return Bytes
        + QStringLiteral(" … [zkráceno, celý text má %1 znaků]").arg(Text.size()).toLocal8Bit();
}

// Appends the line Bytes to File (open with O_APPEND) in one write. A write cut short (a full
// disk, a size limit) is taken back: the file is cut again where the line began, so that no part
// of a line stays to have the next one glued to it. Only while nothing was appended after the
// part (another writer's line is never cut away). False when the line was not written.
bool AppendLine(int File, const QByteArray& Bytes)
{
    ssize_t Written = 0;
    do
        Written = ::write(File, Bytes.constData(), static_cast<size_t>(Bytes.size()));
    while (Written < 0 && errno == EINTR);
    if (Written == Bytes.size())
        return true;
    if (Written > 0) {
        // Appending leaves the file's offset at the end of what this write put there.
        const off_t End = ::lseek(File, 0, SEEK_CUR);
        struct stat Status
        {
        };
        if (End >= Written && ::fstat(File, &Status) == 0 && Status.st_size == End
            && ::ftruncate(File, End - Written) != 0) {
            // Nothing more can be done: the log never fails its caller.
        }
    }
    return false;
}

// Renames the full log open as File (Status) to the older log, unless another writer (a thread or
// another console) has done so meanwhile. Writers of one log rotate it one at a time, under a lock
// of the full file, so that a fresh log is never renamed over the older one. False when the full
// log stays in place.
bool RotateLog(int File, const struct stat& Status, const QByteArray& Name, const QByteArray& Older)
{
    // Another writer holds the lock while it renames: a holder that keeps it longer than a
    // few seconds costs this line, never the window.
    if (!LockExclusiveFor(File))
        return false;
    struct stat Current
    {
    };
    bool Rotated = true;
    if (::lstat(Name.constData(), &Current) == 0 && Current.st_dev == Status.st_dev
        && Current.st_ino == Status.st_ino)
        Rotated = ::rename(Name.constData(), Older.constData()) == 0;
    ::flock(File, LOCK_UN);
    return Rotated;
}

}  // namespace

QString OlderLogFileName(const QString& FileName)
{
    return FileName + QStringLiteral(".1");
}

void WriteLog(TMsgType Kind, const QString& Text)
{
    try {
        const QString FileName = LogFileName;
        if (FileName.isEmpty() || Kind == mtDbg)
            return;
        // The log is read on this machine: it takes the locale's character set (UTF-8 here), not
        // the ANSI code page of the wire and the stored files.
        QByteArray Bytes;
        if (!Text.isEmpty())
            Bytes = (DateTimeToFullStr(Now()) + QLatin1Char(' ') + MsgTypeSigns[Kind]
                        + QStringLiteral(": "))
                        .toLocal8Bit()
                + EncodedText(Text);
        Bytes += "\r\n";
        const QByteArray Name = FileName.toLocal8Bit();

        // A full log is renamed to the older one and the line starts a new log; when that cannot
        // be done the line is lost rather than the log grown past its bound.
        for (int Attempt = 0; Attempt < 2; ++Attempt) {
            // Only a regular file is written: a link planted in the log's place is never written
            // through, and a FIFO or a device is neither waited for nor written.
            const int File = ::open(Name.constData(),
                O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
            if (File < 0)
                return;
            struct stat Status
            {
            };
            if (::fstat(File, &Status) != 0 || !S_ISREG(Status.st_mode)) {
                ::close(File);
                return;
            }
            if (Status.st_size > 0 && Status.st_size + Bytes.size() > kMaxLogFileBytes) {
                const bool Rotated = Attempt == 0
                    && RotateLog(File, Status, Name, OlderLogFileName(FileName).toLocal8Bit());
                ::close(File);
                if (!Rotated)
                    return;
                continue;
            }
            AppendLine(File, Bytes);
            ::close(File);
            return;
        }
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

TLastingFailureLog::~TLastingFailureLog()
{
    Ended();
}

bool TLastingFailureLog::Write(TMsgType Kind, const QString& Text)
{
    const std::pair<std::size_t, qsizetype> Key {qHash(Text), Text.size()};
    if (FWritten.contains(Key) || FWritten.size() >= kMaxDistinct) {
        ++FCount;
        return false;
    }
    // The first words of the failure's first text say in the summary which failure it was.
    constexpr qsizetype kNamed = 200;
    if (FWritten.isEmpty())
        FFirst = Text.size() > kNamed ? Text.left(kNamed) + QStringLiteral(" …") : Text;
    FWritten.append(Key);
    WriteLog(Kind, Text);
    return true;
}

bool TLastingFailureLog::WouldWrite(const QString& Text) const
{
    return FWritten.size() < kMaxDistinct && !FWritten.contains({qHash(Text), Text.size()});
}

void TLastingFailureLog::Ended()
{
    if (FCount > 0)
        WriteLog(mtErr,
            QStringLiteral("Chyba se opakovala ještě %1× bez zápisu do protokolu: %2")
                .arg(QString::number(FCount), FFirst));
    FWritten.clear();
    FFirst.clear();
    FCount = 0;
}
