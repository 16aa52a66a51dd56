#include "foundation/WholeFile.h"

#include "foundation/Streams.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool Failed(QString* Error, QString* Reason, const QString& FileName, int Code)
{
    const QString Why = FileErrorReason(Code);
    if (Error)
        *Error = QStringLiteral("Soubor \"%1\" nelze uložit: %2.").arg(FileName, Why);
    if (Reason)
        *Reason = Why;
    return false;
}

// Writes every byte, going on after a short write; false at the first error.
bool WriteAll(int File, const char* Data, qsizetype Size)
{
    while (Size > 0) {
        const ssize_t Written = ::write(File, Data, std::size_t(Size));
        if (Written < 0 && errno == EINTR)
            continue;
        if (Written <= 0) {
            if (Written == 0)
                errno = EIO;
            return false;
        }
        Data += Written;
        Size -= Written;
    }
    return true;
}

// Gives the new file File, named Name, the permissions Mode (when given) and Bytes, syncs it when
// Sync and closes it. On a failure the file is closed and removed, and Code holds the error.
bool FillNewFile(int File, const QByteArray& Name, QByteArrayView Bytes, std::optional<mode_t> Mode,
    bool Sync, int& Code)
{
    if ((Mode && ::fchmod(File, *Mode) != 0) || !WriteAll(File, Bytes.data(), Bytes.size())
        || (Sync && ::fsync(File) != 0)) {
        Code = errno;
        ::close(File);
        ::unlink(Name.constData());
        return false;
    }
    if (::close(File) != 0) {
        Code = errno;
        ::unlink(Name.constData());
        return false;
    }
    return true;
}

TReadWholeResult ReadFailed(
    QString* Error, TReadWholeResult Result, const QString& FileName, const QString& Why)
{
    if (Error)
        *Error = QStringLiteral("Soubor \"%1\" %2.").arg(FileName, Why);
    return Result;
}

// The ends of those sentences for a file that is no regular file and one that cannot be read.
QString NotRegularText(mode_t Mode)
{
    return QStringLiteral("není obyčejný soubor, ale ") + KindText(Mode);
}

QString UnreadableText(int Reason)
{
    return QStringLiteral("nelze přečíst: ") + FileErrorReason(Reason);
}

// The permissions of the regular file at FileName, which a file exported in its place keeps
// (without the set-user, set-group and sticky bits). Nothing when there is none (a new file, a
// link): the export is then created with 0666, and the system applies the umask and a folder's
// default ACL as for any file a program makes.
std::optional<mode_t> ExportMode(const QByteArray& FileName)
{
    struct stat Status
    {
    };
    if (::lstat(FileName.constData(), &Status) == 0 && S_ISREG(Status.st_mode))
        return Status.st_mode & 0777;
    return std::nullopt;
}

// Creates a new file of a name of its own beside FileName (FileName, "." and six random letters or
// digits), exclusively and without following a link, with Mode less the umask; its name goes to
// Temporary. The descriptor, or -1 with errno set.
int CreateBeside(const QByteArray& FileName, mode_t Mode, QByteArray& Temporary)
{
    static constexpr char kCharacters[]
        = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    constexpr int kTries = 100;
    for (int Try = 0; Try < kTries; ++Try) {
        Temporary = FileName + '.';
        for (int Index = 0; Index < 6; ++Index)
            Temporary += kCharacters[QRandomGenerator::global()->bounded(int(sizeof kCharacters) - 1)];
        const int File = ::open(Temporary.constData(),
            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, Mode);
        if (File >= 0 || errno != EEXIST)
            return File;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

QString FileErrorReason(int Error)
{
    switch (Error) {
    case ENOSPC:
        return QStringLiteral("na disku není místo");
    case EDQUOT:
        return QStringLiteral("je vyčerpána disková kvóta");
    case EFBIG:
        return QStringLiteral("soubor by byl příliš velký");
    case EACCES:
    case EPERM:
        return QStringLiteral("přístup byl odepřen");
    case EROFS:
        return QStringLiteral("disk je jen ke čtení");
    case EIO:
        return QStringLiteral("chyba čtení nebo zápisu na disk");
    case ENOENT:
        return QStringLiteral("složka neexistuje");
    case ENOTDIR:
        return QStringLiteral("část cesty není složka");
    case EISDIR:
        return QStringLiteral("na jeho místě je složka");
    case EEXIST:
        return QStringLiteral("soubor tohoto jména již existuje");
    case ENAMETOOLONG:
        return QStringLiteral("cesta je příliš dlouhá");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("je otevřeno příliš mnoho souborů");
    default:
        return QString::fromLocal8Bit(std::strerror(Error));
    }
}

QString KindText(mode_t Mode)
{
    if (S_ISLNK(Mode))
        return QStringLiteral("symbolický odkaz");
    if (S_ISDIR(Mode))
        return QStringLiteral("složka");
    if (S_ISFIFO(Mode))
        return QStringLiteral("roura");
    if (S_ISSOCK(Mode))
        return QStringLiteral("soket");
    return QStringLiteral("zařízení");
}

bool WriteFileWhole(const QString& FileName, QByteArrayView Bytes, QString* Error, QString* Reason,
    TWholeFileMode Mode)
{
    const QByteArray Name = QFile::encodeName(FileName);
    // A private file is made 0600 whatever the umask; an export takes the mode of the file it
    // replaces, so that a report saved into a shared folder stays readable there.
    const std::optional<mode_t> Kept = Mode == wmPrivate ? std::optional<mode_t>(0600) : ExportMode(Name);
    QByteArray Temporary;
    const int File = CreateBeside(Name, Kept.value_or(0666), Temporary);
    if (File < 0)
        return Failed(Error, Reason, FileName, errno);
    int Code = 0;
    if (!FillNewFile(File, Temporary, Bytes, Kept, true, Code))
        return Failed(Error, Reason, FileName, Code);
    if (::rename(Temporary.constData(), Name.constData()) != 0) {
        Code = errno;
        ::unlink(Temporary.constData());
        return Failed(Error, Reason, FileName, Code);
    }
    // The rename itself must reach the disk before the file counts as written.
    const int Folder = ::open(QFile::encodeName(QFileInfo(FileName).absolutePath()).constData(),
        O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Folder >= 0) {
        ::fsync(Folder);
        ::close(Folder);
    }
    return true;
}

bool WriteNewFile(const QString& FileName, QByteArrayView Bytes, QString* Error)
{
    const QByteArray Name = QFile::encodeName(FileName);
    const int File
        = ::open(Name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    if (File < 0)
        return Failed(Error, nullptr, FileName, errno);
    int Code = 0;
    return FillNewFile(File, Name, Bytes, std::nullopt, false, Code)
        || Failed(Error, nullptr, FileName, Code);
}

TReadWholeResult ReadFileWhole(
    const QString& FileName, qint64 Limit, QByteArray& Bytes, QString* Error)
{
    const QByteArray Path = QFile::encodeName(FileName);
    struct stat Status
    {
    };
    if (::lstat(Path.constData(), &Status) != 0) {
        const int Reason = errno;
        if (Reason == ENOENT)
            return ReadFailed(Error, rwMissing, FileName, QStringLiteral("neexistuje"));
        return ReadFailed(Error, rwFailed, FileName, UnreadableText(Reason));
    }
    if (!S_ISREG(Status.st_mode))
        return ReadFailed(Error, rwNotRegular, FileName, NotRegularText(Status.st_mode));
    const int Handle
        = ::open(Path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (Handle < 0) {
        const int Reason = errno;
        if (Reason == ELOOP)
            return ReadFailed(Error, rwNotRegular, FileName, NotRegularText(S_IFLNK));
        return ReadFailed(Error, rwFailed, FileName, UnreadableText(Reason));
    }
    // What the name stands for now, in case it changed since the look above.
    TReadWholeResult Result = rwFailed;
    QString Why;
    if (::fstat(Handle, &Status) != 0) {
        const int Reason = errno;
        Why = UnreadableText(Reason);
    } else if (!S_ISREG(Status.st_mode)) {
        Result = rwNotRegular;
        Why = NotRegularText(Status.st_mode);
    } else if (Status.st_size > Limit) {
        Result = rwTooLarge;
        Why = QStringLiteral("je příliš velký (%1 bajtů, nejvýše %2)")
                  .arg(Status.st_size)
                  .arg(Limit);
    } else {
        QByteArray Read(static_cast<qsizetype>(Status.st_size), Qt::Uninitialized);
        qsizetype Done = 0;
        int Reason = 0;
        while (Done < Read.size()) {
            const ssize_t Count
                = ::read(Handle, Read.data() + Done, static_cast<size_t>(Read.size() - Done));
            if (Count < 0 && errno == EINTR)
                continue;
            if (Count < 0)
                Reason = errno;
            if (Count <= 0)
                break;
            Done += Count;
        }
        // A file that changed its size meanwhile is not taken.
        char Extra = 0;
        if (Done == Read.size() && ::read(Handle, &Extra, 1) == 0) {
            Result = rwRead;
            Bytes = std::move(Read);
            if (Error)
                Error->clear();
        } else
            Why = Reason ? UnreadableText(Reason) : QStringLiteral("se během čtení změnil");
    }
    ::close(Handle);
    return Result == rwRead ? Result : ReadFailed(Error, Result, FileName, Why);
}

void ExportFileWhole(const QString& FileName, QByteArrayView Bytes)
{
    QString Error;
    if (!WriteFileWhole(FileName, Bytes, &Error, nullptr, wmExport))
        throw EStreamError(Error);
}
