#include "foundation/Log.h"

#include "foundation/DateTime.h"
#include "foundation/FileLock.h"
#include "foundation/Task.h"

#include <QHash>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

QString LogFileName;
thread_local bool SilentMode = false;
namespace {
// Each task of the window's thread runs silent or not on its own (foundation/Task.h).
[[maybe_unused]] const bool SilentModeOfEachTask = RegisterTaskLocal(SilentMode);
}  // namespace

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

// Lines of this process that found the log full and its rotation held by another process past
// the slack: not written, counted, and said by the next line written.
std::atomic<qint64> GLostLines {0};

// The threads of this process rotate the log one at a time; the lock among processes is the
// full file's flock, which is tried, never waited for.
std::mutex GRotation;

// What a rotation of the full log did.
enum TRotation {
    roRotated,  // renamed to the older log, here or by another writer meanwhile
    roBusy,  // another process holds the rotation's lock: the full log stays in place
    roFailed,  // the full log could not be renamed
};

// Renames the full log open as File (Status) to the older log, unless another writer (a thread or
// another console) has done so meanwhile. Writers of one log rotate it one at a time, under a lock
// of the full file, so that a fresh log is never renamed over the older one.
TRotation RotateLog(int File, const struct stat& Status, const QByteArray& Name, const QByteArray& Older)
{
    const std::lock_guard<std::mutex> Guard(GRotation);
    if (!TryLockExclusive(File))
        return errno == EWOULDBLOCK ? roBusy : roFailed;
    struct stat Current
    {
    };
    TRotation Result = roRotated;
    if (::lstat(Name.constData(), &Current) == 0 && Current.st_dev == Status.st_dev
        && Current.st_ino == Status.st_ino && ::rename(Name.constData(), Older.constData()) != 0)
        Result = roFailed;
    ::flock(File, LOCK_UN);
    return Result;
}

// The line that says how many lines were lost to a rotation held by another process, and that no
// more are counted; empty when none were.
QByteArray LostLinesNote()
{
    const qint64 Lost = GLostLines.exchange(0);
    if (Lost == 0)
        return QByteArray();
    return (DateTimeToFullStr(Now()) + QLatin1Char(' ') + MsgTypeSigns[mtWrn]
               + QStringLiteral(": Do protokolu se nezapsalo %1 řádků: byl plný a jeho výměnu "
                                "držel jiný program.\r\n")
                   .arg(Lost))
        .toLocal8Bit();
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

        // A full log is renamed to the older one and the line starts a new log. While another
        // process holds the rotation's lock the line is appended to the full log (up to a slack);
        // when the log cannot be rotated otherwise the line is lost rather than the log grown past
        // its bound.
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
                const TRotation Rotation = Attempt == 0
                    ? RotateLog(File, Status, Name, OlderLogFileName(FileName).toLocal8Bit())
                    : roFailed;
                const bool Append = Rotation == roBusy
                    && Status.st_size + Bytes.size() <= kMaxLogFileBytes + kLogRotationSlackBytes;
                if (!Append) {
                    ::close(File);
                    if (Rotation == roBusy)
                        ++GLostLines;
                    if (Rotation != roRotated)
                        return;
                    continue;
                }
            }
            const QByteArray Note = LostLinesNote();
            if (!Note.isEmpty())
                AppendLine(File, Note);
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
