#include "foundation/WholeFile.h"

#include "foundation/Streams.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TWholeFileStepWatcher& StepWatcher()
{
    static TWholeFileStepWatcher Watcher;
    return Watcher;
}

void Stepped(TWholeFileStep Step, const QByteArray& Name)
{
    if (StepWatcher())
        StepWatcher()(Step, QFile::decodeName(Name));
}

// The characters of the random part of a temporary file's name.
constexpr char kTemporaryCharacters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr int kTemporaryLength = 6;

bool Failed(QString* Error, QString* Reason, const QString& FileName, const QString& Why)
{
    if (Error)
        *Error = QStringLiteral("Soubor „%1“ nelze uložit: %2.").arg(FileName, Why);
    if (Reason)
        *Reason = Why;
    return false;
}

bool Failed(QString* Error, QString* Reason, const QString& FileName, int Code)
{
    return Failed(Error, Reason, FileName, FileErrorReason(Code));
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

// What a new file takes of the file it replaces: its permission bits and, for a file the user
// exports, its owner and group where this process may set them.
struct TKeptAttributes
{
    mode_t Mode = 0600;
    bool KeepOwner = false;
    uid_t Owner = 0;
    gid_t Group = 0;
};

// The permission bits Mode leaves to a file whose group could not be kept: its group gets no more
// than everyone else has, so that the file is open to no one it was closed to.
mode_t ModeForAnotherGroup(mode_t Mode)
{
    return (Mode & ~mode_t(070)) | (Mode & 070 & ((Mode & 07) << 3));
}

// Gives the new file File the owner and group of Kept (as far as this process may: a user may
// give a file of theirs a group they belong to, only root another owner; a refusal is no failure)
// and then its permissions. False with errno set when the permissions cannot be set.
bool ApplyAttributes(int File, const TKeptAttributes& Kept)
{
    mode_t Mode = Kept.Mode;
    if (Kept.KeepOwner) {
        struct stat Made
        {
        };
        if (::fstat(File, &Made) != 0)
            return false;
        if ((Made.st_uid != Kept.Owner || Made.st_gid != Kept.Group)
            && ::fchown(File, Kept.Owner, Kept.Group) != 0 && Made.st_gid != Kept.Group
            && ::fchown(File, uid_t(-1), Kept.Group) != 0) {
            // Neither: the file has the group it was made with.
        }
        if (::fstat(File, &Made) != 0)
            return false;
        if (Made.st_gid != Kept.Group)
            Mode = ModeForAnotherGroup(Mode);
    }
    return ::fchmod(File, Mode) == 0;
}

// Gives the new file File, named Name, the attributes Kept (when given) and Bytes, syncs it when
// Sync and closes it. On a failure the file is closed and removed, and Code holds the error.
bool FillNewFile(int File, const QByteArray& Name, QByteArrayView Bytes,
    const std::optional<TKeptAttributes>& Kept, bool Sync, int& Code)
{
    if ((Kept && !ApplyAttributes(File, *Kept)) || !WriteAll(File, Bytes.data(), Bytes.size())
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

TReadWholeResult ReadFailed(QString* Error, QString* Reason, TReadWholeResult Result,
    const QString& FileName, const QString& Why)
{
    if (Error)
        *Error = QStringLiteral("Soubor „%1“ %2.").arg(FileName, Why);
    if (Reason)
        *Reason = Why;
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

// What a file exported in the place of the regular file at FileName keeps of it: its permissions
// (without the set-user, set-group and sticky bits), its owner and its group. Nothing when there
// is none (a new file): the export is then created with 0666, and the system applies the umask
// and a folder's default ACL as for any file a program makes.
std::optional<TKeptAttributes> ExportAttributes(const QByteArray& FileName)
{
    struct stat Status
    {
    };
    if (::lstat(FileName.constData(), &Status) != 0 || !S_ISREG(Status.st_mode))
        return std::nullopt;
    return TKeptAttributes {Status.st_mode & 0777, true, Status.st_uid, Status.st_gid};
}

// The folder part of Path ("." for a bare name, "/" for a name in the root).
QByteArray FolderOf(const QByteArray& Path)
{
    const qsizetype Slash = Path.lastIndexOf('/');
    if (Slash < 0)
        return QByteArrayLiteral(".");
    return Slash == 0 ? QByteArrayLiteral("/") : Path.left(Slash);
}

// The file that FileName names, following symbolic links: FileName itself when it is no link,
// else the end of its chain of links (which need not exist yet). A link is followed only where
// the system itself would follow it for this process: in a folder that everyone may write to and
// that keeps its files' owners (the sticky bit, as /tmp), only a link of this process's user or
// of the folder's owner, so that no link planted by another user there leads an export onto a
// file of the user's. False with Why set when the link is not followed.
bool ExportTarget(const QByteArray& FileName, QByteArray& Target, QString& Why)
{
    constexpr int kMaxLinks = 40;  // the system's own bound on the links of one path
    Target = FileName;
    for (int Links = 0;; ++Links) {
        struct stat Link
        {
        };
        if (::lstat(Target.constData(), &Link) != 0 || !S_ISLNK(Link.st_mode))
            return true;
        if (Links == kMaxLinks) {
            Why = QStringLiteral("odkaz vede přes příliš mnoho dalších odkazů");
            return false;
        }
        const QByteArray Folder = FolderOf(Target);
        struct stat Shared
        {
        };
        if (::stat(Folder.constData(), &Shared) == 0 && (Shared.st_mode & S_ISVTX) != 0
            && (Shared.st_mode & S_IWOTH) != 0 && Link.st_uid != ::geteuid()
            && Link.st_uid != Shared.st_uid) {
            Why = QStringLiteral("odkaz jiného uživatele ve sdílené složce se nesleduje");
            return false;
        }
        QByteArray Content(qsizetype(Link.st_size > 0 ? Link.st_size : 4096) + 1, Qt::Uninitialized);
        const ssize_t Length = ::readlink(Target.constData(), Content.data(), size_t(Content.size()));
        if (Length < 0) {
            Why = FileErrorReason(errno);
            return false;
        }
        if (Length == 0 || Length >= Content.size()) {
            // Changed meanwhile: the export fails rather than guess.
            Why = QStringLiteral("odkaz se během ukládání změnil");
            return false;
        }
        Content.truncate(Length);
        Target = Content.startsWith('/') ? Content : Folder + '/' + Content;
    }
}

// The end of the name of an export's temporary file: what marks it as the console's own among the
// user's files.
constexpr char kExportTemporarySuffix[] = ".lumerix-export";
// The most bytes of the exported file's name that its temporary file's name repeats, so that the
// temporary's name stays within the system's bound of 255 bytes.
constexpr qsizetype kExportTemporaryNameBytes = 200;

bool IsTemporaryCharacter(char Character)
{
    return Character && std::strchr(kTemporaryCharacters, Character);
}

// Six random letters or digits.
QByteArray RandomPart()
{
    QByteArray Random;
    for (int Index = 0; Index < kTemporaryLength; ++Index)
        Random += kTemporaryCharacters[QRandomGenerator::global()->bounded(
            int(sizeof kTemporaryCharacters) - 1)];
    return Random;
}

// Whether Name (a file name without its folder) is the name of an export's temporary file:
// ".", a name, ".", six letters or digits and kExportTemporarySuffix.
bool IsExportTemporaryName(const QByteArray& Name)
{
    const qsizetype Suffix = qsizetype(std::strlen(kExportTemporarySuffix));
    const qsizetype Random = Name.size() - Suffix - kTemporaryLength;
    return Name.startsWith('.') && Name.endsWith(kExportTemporarySuffix) && Random >= 2
        && Name[Random - 1] == '.'
        && std::all_of(Name.cbegin() + Random, Name.cbegin() + Random + kTemporaryLength,
            IsTemporaryCharacter);
}

// Creates a new file of a name of its own beside FileName, exclusively and without following a
// link, with Mode less the umask; its name goes to Temporary. A file of the console's own is
// named FileName, "." and six random letters or digits; an export's, which lies among the
// user's files, "." and FileName's name (its first bytes), ".", six random letters or digits and
// kExportTemporarySuffix, and is locked (flock) from its creation on, so that
// RemoveExportLeftovers tells it from one whose writer is gone. The descriptor, or -1 with errno
// set.
int CreateBeside(const QByteArray& FileName, mode_t Mode, bool Export, QByteArray& Temporary)
{
    constexpr int kTries = 100;
    const qsizetype Slash = FileName.lastIndexOf('/');
    // The name's first bytes, cut where a character begins.
    QByteArray Base = FileName.mid(Slash + 1);
    if (Base.size() > kExportTemporaryNameBytes) {
        qsizetype Cut = kExportTemporaryNameBytes;
        while (Cut > 0 && (static_cast<unsigned char>(Base[Cut]) & 0xC0) == 0x80)
            --Cut;
        Base.truncate(Cut);
    }
    for (int Try = 0; Try < kTries; ++Try) {
        Temporary = Export
            ? FileName.left(Slash + 1) + '.' + Base + '.' + RandomPart() + kExportTemporarySuffix
            : FileName + '.' + RandomPart();
        const int File = ::open(Temporary.constData(),
            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, Mode);
        if (File < 0 && errno == EEXIST)
            continue;
        if (File < 0 || !Export)
            return File;
        // The lock is the sign that the file is being written. Another export's removal of
        // leftovers that came between the creation and the lock took the file away: another name.
        struct stat Status
        {
        };
        if (::flock(File, LOCK_EX | LOCK_NB) == 0) {
            if (::fstat(File, &Status) != 0 || Status.st_nlink > 0)
                return File;
        } else if (errno != EWOULDBLOCK)
            return File;  // a file system without locks: no leftover is removed there either
        ::close(File);
    }
    errno = EEXIST;
    return -1;
}

// Removes the temporary files that exports left in Folder when the program stopped part way (a
// kill, the power gone): the regular files of this user named as CreateBeside names an export's,
// which no writer holds locked. A file that cannot be locked is left.
void RemoveExportLeftovers(const QByteArray& Folder)
{
    DIR* Listing = ::opendir(Folder.constData());
    if (!Listing)
        return;
    while (const dirent* Item = ::readdir(Listing)) {
        const QByteArray Found(Item->d_name);
        if (!IsExportTemporaryName(Found))
            continue;
        // Only a regular file of this user's, looked at before it is opened (no pipe or device
        // is opened), and still the same file when it is locked and removed.
        const QByteArray Path = Folder + '/' + Found;
        struct stat Named
        {
        };
        if (::lstat(Path.constData(), &Named) != 0 || !S_ISREG(Named.st_mode)
            || Named.st_uid != ::geteuid())
            continue;
        const int File
            = ::open(Path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (File < 0)
            continue;
        struct stat Opened
        {
        };
        if (::fstat(File, &Opened) == 0 && Opened.st_dev == Named.st_dev
            && Opened.st_ino == Named.st_ino && ::flock(File, LOCK_EX | LOCK_NB) == 0
            && ::lstat(Path.constData(), &Named) == 0 && Named.st_dev == Opened.st_dev
            && Named.st_ino == Opened.st_ino)
            ::unlink(Path.constData());
        ::close(File);
    }
    ::closedir(Listing);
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
    QByteArray Name = QFile::encodeName(FileName);
    // An export goes to the file that the user picked, also when the name picked is a link to it;
    // a file of the console's own replaces a link in its place.
    if (Mode == wmExport) {
        QString Why;
        QByteArray Target;
        if (!ExportTarget(Name, Target, Why))
            return Failed(Error, Reason, FileName, Why);
        Name = Target;
    }
    // A private file is made 0600 whatever the umask; an export takes the mode, the owner and the
    // group of the file it replaces, so that a report saved into a shared folder stays readable
    // there by those who read it before.
    const std::optional<TKeptAttributes> Kept
        = Mode == wmPrivate ? std::optional<TKeptAttributes>(TKeptAttributes {}) : ExportAttributes(Name);
    // What an export stopped part way left in the folder goes before this one adds its own.
    if (Mode == wmExport)
        RemoveExportLeftovers(FolderOf(Name));
    QByteArray Temporary;
    const int File = CreateBeside(Name, Kept ? Kept->Mode : 0666, Mode == wmExport, Temporary);
    if (File < 0)
        return Failed(Error, Reason, FileName, errno);
    // An export's temporary file stays locked until it is renamed or removed: the lock goes with
    // this second descriptor of it.
    const int Lock = Mode == wmExport ? ::fcntl(File, F_DUPFD_CLOEXEC, 0) : -1;
    const auto Unlock = [Lock] {
        if (Lock >= 0)
            ::close(Lock);
    };
    Stepped(wsCreated, Name);
    int Code = 0;
    if (!FillNewFile(File, Temporary, Bytes, Kept, true, Code)) {
        Unlock();
        return Failed(Error, Reason, FileName, Code);
    }
    Stepped(wsFilled, Name);
    if (::rename(Temporary.constData(), Name.constData()) != 0) {
        Code = errno;
        ::unlink(Temporary.constData());
        Unlock();
        return Failed(Error, Reason, FileName, Code);
    }
    Unlock();
    Stepped(wsRenamed, Name);
    // The rename itself must reach the disk before the file counts as written.
    const int Folder = ::open(FolderOf(Name).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Folder >= 0) {
        ::fsync(Folder);
        ::close(Folder);
    }
    return true;
}

void SetWholeFileStepWatcher(TWholeFileStepWatcher Watcher)
{
    StepWatcher() = std::move(Watcher);
}

int RemoveLeftoverTemporaries(const QString& FileName)
{
    const QByteArray Name = QFile::encodeName(FileName);
    const QByteArray Folder = FolderOf(Name);
    const QByteArray Prefix = Name.mid(Name.lastIndexOf('/') + 1) + '.';
    DIR* Listing = ::opendir(Folder.constData());
    if (!Listing)
        return 0;
    int Removed = 0;
    while (const dirent* Item = ::readdir(Listing)) {
        const QByteArray Found(Item->d_name);
        if (!Found.startsWith(Prefix) || Found.size() != Prefix.size() + kTemporaryLength)
            continue;
        const QByteArray Random = Found.mid(Prefix.size());
        if (!std::all_of(Random.cbegin(), Random.cend(), IsTemporaryCharacter))
            continue;
        // Only a file this user's program could have left: a regular file of this user's, no link.
        const QByteArray Path = Folder + '/' + Found;
        struct stat Status
        {
        };
        if (::lstat(Path.constData(), &Status) == 0 && S_ISREG(Status.st_mode)
            && Status.st_uid == ::geteuid() && ::unlink(Path.constData()) == 0)
            ++Removed;
    }
    ::closedir(Listing);
    return Removed;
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
    return ReadFileWholeReason(FileName, Limit, Bytes, Error, nullptr);
}

TReadWholeResult ReadFileWholeReason(
    const QString& FileName, qint64 Limit, QByteArray& Bytes, QString* Error, QString* Reason)
{
    const QByteArray Path = QFile::encodeName(FileName);
    struct stat Status
    {
    };
    if (::lstat(Path.constData(), &Status) != 0) {
        const int Code = errno;
        if (Code == ENOENT)
            return ReadFailed(Error, Reason, rwMissing, FileName, QStringLiteral("neexistuje"));
        return ReadFailed(Error, Reason, rwFailed, FileName, UnreadableText(Code));
    }
    if (!S_ISREG(Status.st_mode))
        return ReadFailed(Error, Reason, rwNotRegular, FileName, NotRegularText(Status.st_mode));
    const int Handle
        = ::open(Path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (Handle < 0) {
        const int Code = errno;
        if (Code == ELOOP)
            return ReadFailed(Error, Reason, rwNotRegular, FileName, NotRegularText(S_IFLNK));
        return ReadFailed(Error, Reason, rwFailed, FileName, UnreadableText(Code));
    }
    // What the name stands for now, in case it changed since the look above.
    TReadWholeResult Result = rwFailed;
    QString Why;
    if (::fstat(Handle, &Status) != 0) {
        Why = UnreadableText(errno);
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
        int Code = 0;
        while (Done < Read.size()) {
            const ssize_t Count
                = ::read(Handle, Read.data() + Done, static_cast<size_t>(Read.size() - Done));
            if (Count < 0 && errno == EINTR)
                continue;
            if (Count < 0)
                Code = errno;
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
            if (Reason)
                Reason->clear();
        } else
            Why = Code ? UnreadableText(Code) : QStringLiteral("se během čtení změnil");
    }
    ::close(Handle);
    return Result == rwRead ? Result : ReadFailed(Error, Reason, Result, FileName, Why);
}

void ExportFileWhole(const QString& FileName, QByteArrayView Bytes)
{
    QString Error;
    if (!WriteFileWhole(FileName, Bytes, &Error, nullptr, wmExport))
        throw EStreamError(Error);
}
