#include "foundation/Log.h"

#include "foundation/DateTime.h"
#include "foundation/FileLock.h"
#include "foundation/Task.h"
#include "foundation/WholeFile.h"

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

// "není obyčejný soubor, ale symbolický odkaz": why a file of the kind Mode is not written.
QString NotRegularText(mode_t Mode)
{
    return QStringLiteral("není obyčejný soubor, ale ") + KindText(Mode);
}

// Appends the line Bytes to File (open with O_APPEND) in one write. A write cut short (a full
// disk, a size limit) is taken back: the file is cut again where the line began, so that no part
// of a line stays to have the next one glued to it. Only while nothing was appended after the
// part (another writer's line is never cut away). Empty when the line was written, else why not.
QString AppendLine(int File, const QByteArray& Bytes)
{
    ssize_t Written = 0;
    do
        Written = ::write(File, Bytes.constData(), static_cast<size_t>(Bytes.size()));
    while (Written < 0 && errno == EINTR);
    if (Written == Bytes.size())
        return QString();
    if (Written <= 0)
        return FileErrorReason(Written < 0 ? errno : EIO);
    // Appending leaves the file's offset at the end of what this write put there.
    const off_t End = ::lseek(File, 0, SEEK_CUR);
    struct stat Status
    {
    };
    if (End >= Written && ::fstat(File, &Status) == 0 && Status.st_size == End
        && ::ftruncate(File, End - Written) != 0) {
        // Nothing more can be done: the log never fails its caller.
    }
    // A write cut short says no error of its own: the next one would.
    return QStringLiteral("zápis se nevešel (plný disk, kvóta nebo limit velikosti souboru)");
}

// Lines of this process that were not written: counted, and said by the next line that is. Those
// that found the log full and its rotation held by another process past the slack, and those whose
// file could not be opened or written (a full disk, a quota), with why the last of them was not.
std::atomic<qint64> GLostToRotation {0};
std::atomic<qint64> GLostToFailure {0};
std::mutex GLastFailureLock;
QString GLastFailure;

void CountFailedLine(const QString& Why)
{
    {
        const std::lock_guard<std::mutex> Guard(GLastFailureLock);
        GLastFailure = Why;
    }
    ++GLostToFailure;
}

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

// "Do protokolu se nezapsalo Count řádků" with the verb and the noun in the number's form.
QString LinesNotWritten(qint64 Count)
{
    if (Count == 1)
        return QStringLiteral("Do protokolu se nezapsal 1 řádek");
    if (Count >= 2 && Count <= 4)
        return QStringLiteral("Do protokolu se nezapsaly %1 řádky").arg(Count);
    return QStringLiteral("Do protokolu se nezapsalo %1 řádků").arg(Count);
}

// The lines not written since the last note, taken from the counts: each cause's count, and why
// the last failed write failed.
struct TLostLines
{
    qint64 ToRotation = 0;
    qint64 ToFailure = 0;
    QString Failure;

    static TLostLines Take()
    {
        TLostLines Lost;
        Lost.ToRotation = GLostToRotation.exchange(0);
        Lost.ToFailure = GLostToFailure.exchange(0);
        if (Lost.ToFailure > 0) {
            const std::lock_guard<std::mutex> Guard(GLastFailureLock);
            Lost.Failure = GLastFailure;
        }
        return Lost;
    }
    // Counts them again, when their note could not be written either.
    void PutBack() const
    {
        GLostToRotation += ToRotation;
        GLostToFailure += ToFailure;
    }
    // The lines that say how many lines were lost and why, a line per cause; empty when none were.
    QByteArray Note() const
    {
        QString Text;
        const auto Add = [&Text](qint64 Count, const QString& Why) {
            if (Count > 0)
                Text += DateTimeToFullStr(Now()) + QLatin1Char(' ') + MsgTypeSigns[mtWrn]
                    + QStringLiteral(": ") + LinesNotWritten(Count) + QStringLiteral(": ") + Why
                    + QStringLiteral(".\r\n");
        };
        Add(ToRotation, QStringLiteral("byl plný a jeho výměnu držel jiný program"));
        Add(ToFailure, Failure);
        return Text.toLocal8Bit();
    }
};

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
            if (File < 0) {
                CountFailedLine(errno == ELOOP ? NotRegularText(S_IFLNK) : FileErrorReason(errno));
                return;
            }
            struct stat Status
            {
            };
            const bool Known = ::fstat(File, &Status) == 0;
            if (!Known || !S_ISREG(Status.st_mode)) {
                CountFailedLine(Known ? NotRegularText(Status.st_mode) : FileErrorReason(errno));
                ::close(File);
                return;
            }
            if (Status.st_size > 0 && Status.st_size + Bytes.size() > kMaxLogFileBytes) {
                // A log filled again by other writers as soon as it was rotated is not rotated
                // twice for one line.
                TRotation Rotation = roFailed;
                int RotationError = 0;
                if (Attempt == 0) {
                    Rotation = RotateLog(File, Status, Name, OlderLogFileName(FileName).toLocal8Bit());
                    RotationError = errno;
                }
                const bool Append = Rotation == roBusy
                    && Status.st_size + Bytes.size() <= kMaxLogFileBytes + kLogRotationSlackBytes;
                if (!Append) {
                    ::close(File);
                    if (Rotation == roBusy)
                        ++GLostToRotation;
                    else if (Rotation == roFailed)
                        CountFailedLine(RotationError == 0
                                ? QStringLiteral("plný protokol nelze vyměnit")
                                : QStringLiteral("plný protokol nelze vyměnit (%1)")
                                      .arg(FileErrorReason(RotationError)));
                    if (Rotation != roRotated)
                        return;
                    continue;
                }
            }
            // A note that cannot be written is said by a later line; so is this line.
            const TLostLines Lost = TLostLines::Take();
            const QByteArray Note = Lost.Note();
            if (!Note.isEmpty()) {
                const QString Why = AppendLine(File, Note);
                if (!Why.isEmpty()) {
                    Lost.PutBack();
                    CountFailedLine(Why);
                    ::close(File);
                    return;
                }
            }
            if (const QString Why = AppendLine(File, Bytes); !Why.isEmpty())
                CountFailedLine(Why);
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
