#include "foundation/ProgramPaths.h"

#include "foundation/Log.h"
#include "ProgramVersion.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include <fcntl.h>
#include <ftw.h>
#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::mutex GModuleLock;
TModuleFileNameFunction GModuleFileName;
QString GBuildTime;

// The temporary folders made for this run, by the name they begin with; removed with everything
// in them when the program ends (not by a forked child that ends).
struct TFreshFolders : std::map<QString, QString>
{
    pid_t Maker = ::getpid();
    TFreshFolders() = default;
    TFreshFolders(const TFreshFolders&) = delete;
    TFreshFolders& operator=(const TFreshFolders&) = delete;
    ~TFreshFolders()
    {
        if (::getpid() != Maker)
            return;
        for (const auto& [Base, Folder] : *this) {
            // Only what lies inside is removed: links are removed, never followed.
            ::nftw(
                QFile::encodeName(Folder).constData(),
                [](const char* Path, const struct stat*, int, struct FTW*) {
                    ::remove(Path);
                    return 0;
                },
                16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
        }
    }
};
std::mutex GFreshLock;
TFreshFolders GFreshFolders;

QString SystemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

QString WithSlash(const QString& Path)
{
    return Path.endsWith(QLatin1Char('/')) ? Path : Path + QLatin1Char('/');
}

// Position of the extension's "." in the last path segment, or -1.
qsizetype ExtensionDot(const QString& FileName)
{
    const qsizetype Slash = FileName.lastIndexOf(QLatin1Char('/'));
    const qsizetype Dot = FileName.lastIndexOf(QLatin1Char('.'));
    return Dot > Slash + 1 ? Dot : -1;
}

QString WithoutExtension(const QString& FileName)
{
    const qsizetype Dot = ExtensionDot(FileName);
    return Dot < 0 ? FileName : FileName.left(Dot);
}

bool SameFile(const QString& Left, const QString& Right)
{
    struct stat LeftInfo
    {
    };
    struct stat RightInfo
    {
    };
    return ::stat(QFile::encodeName(Left).constData(), &LeftInfo) == 0
        && ::stat(QFile::encodeName(Right).constData(), &RightInfo) == 0
        && LeftInfo.st_dev == RightInfo.st_dev && LeftInfo.st_ino == RightInfo.st_ino;
}

// Whether Path is a folder of the user's own that no one else may enter: a real folder (not a
// link), owned by the user, without rights of the group or others.
bool PrivateFolder(const QString& Path)
{
    struct stat Info
    {
    };
    return Path.startsWith(QLatin1Char('/'))
        && ::lstat(QFile::encodeName(Path).constData(), &Info) == 0 && S_ISDIR(Info.st_mode)
        && Info.st_uid == ::geteuid() && (Info.st_mode & 077) == 0;
}

}  // namespace

void SetModuleFileNameFunction(TModuleFileNameFunction Function)
{
    const std::lock_guard<std::mutex> Guard(GModuleLock);
    GModuleFileName = std::move(Function);
}

QString ModuleFileName()
{
    TModuleFileNameFunction Function;
    {
        const std::lock_guard<std::mutex> Guard(GModuleLock);
        Function = GModuleFileName;
    }
    if (Function)
        return Function();
    char Buffer[4096];
    const ssize_t Length = ::readlink("/proc/self/exe", Buffer, sizeof(Buffer));
    if (Length <= 0 || static_cast<std::size_t>(Length) >= sizeof(Buffer))
        return QString();
    return QFile::decodeName(QByteArray(Buffer, static_cast<qsizetype>(Length)));
}

QString ChangeModuleFileExt(const QString& Extension)
{
    return WithoutExtension(ModuleFileName()) + Extension;
}

QString ExeBaseName()
{
    const QString FileName = ModuleFileName();
    return WithoutExtension(FileName.mid(FileName.lastIndexOf(QLatin1Char('/')) + 1));
}

QString ExeDirectory()
{
    const QString FileName = ModuleFileName();
    return FileName.left(FileName.lastIndexOf(QLatin1Char('/')) + 1);
}

QString ProgramBuildTime()
{
    return GBuildTime;
}

void SetProgramBuildTime(const QString& Time)
{
    GBuildTime = Time;
}

TFileVersion GetFileVersion(const QString& FileName)
{
    // Version resources do not exist here; the build knows the version of its own executable.
    const QString Own = ModuleFileName();
    if (FileName.isEmpty() || Own.isEmpty() || !SameFile(FileName, Own))
        return NullFileVersion;
    return TFileVersion {
        kProgramVersionMajor, kProgramVersionMinor, kProgramVersionRelease, kProgramVersionBuild};
}

QString GetTempDirectory()
{
    const QString Variable = QFile::decodeName(qgetenv("TMPDIR"));
    return WithSlash(Variable.startsWith(QLatin1Char('/')) ? Variable : QStringLiteral("/tmp"));
}

void ForcePrivateDirectory(const QString& Path)
{
    auto Fail = [&](const QString& Reason) {
        throw EProgramPathError(
            (QStringLiteral("Adresář ") + Path + QStringLiteral(": ") + Reason).toStdString());
    };
    if (!Path.startsWith(QLatin1Char('/')))
        Fail(QStringLiteral("není úplná cesta"));
    // Without a trailing "/", so that a link in the folder's place is not followed.
    QString Folder = Path;
    while (Folder.size() > 1 && Folder.endsWith(QLatin1Char('/')))
        Folder.chop(1);
    // Missing parents first, each private to the user.
    qsizetype Slash = 0;
    while ((Slash = Folder.indexOf(QLatin1Char('/'), Slash + 1)) > 0) {
        if (::mkdir(QFile::encodeName(Folder.left(Slash)).constData(), 0700) != 0
            && errno != EEXIST)
            Fail(SystemError());
    }
    const QByteArray Native = QFile::encodeName(Folder);
    if (::mkdir(Native.constData(), 0700) != 0 && errno != EEXIST)
        Fail(SystemError());
    // A folder made by someone else, or a link planted in its place, is never used.
    struct stat Info
    {
    };
    if (::lstat(Native.constData(), &Info) != 0)
        Fail(SystemError());
    if (S_ISLNK(Info.st_mode))
        Fail(QStringLiteral("je symbolický odkaz, ne adresář"));
    if (!S_ISDIR(Info.st_mode))
        Fail(QStringLiteral("není adresář"));
    if (Info.st_uid != ::geteuid())
        Fail(QStringLiteral("patří jinému uživateli"));
    if ((Info.st_mode & 07777) != 0700 && ::chmod(Native.constData(), 0700) != 0)
        Fail(SystemError());
}

QString ProgramTempDirectory()
{
    // The user's runtime folder is the user's own (the login session makes it 0700): no other user
    // can take a name in it.
    const QString Runtime = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
    if (PrivateFolder(Runtime)) {
        const QString Path = WithSlash(Runtime) + ExeBaseName() + QLatin1Char('/');
        try {
            ForcePrivateDirectory(Path);
            return Path;
        } catch (const EProgramPathError& Error) {
            WriteLog(mtWrn,
                QStringLiteral("Dočasný adresář v běhovém adresáři uživatele nelze použít (")
                    + Error.Message() + QStringLiteral("), ovládací centrum si zakládá nový."));
        }
    }
    // Without one, a folder of a new name in the shared temporary folder, made for this run: a
    // name known in advance could be taken by another user first.
    const QString Base
        = GetTempDirectory() + ExeBaseName() + QLatin1Char('-') + QString::number(::geteuid());
    const std::lock_guard<std::mutex> Guard(GFreshLock);
    const auto Made = GFreshFolders.find(Base);
    if (Made != GFreshFolders.end()) {
        if (PrivateFolder(Made->second))
            return WithSlash(Made->second);
        GFreshFolders.erase(Made);  // removed meanwhile, or taken: a new one
    }
    QByteArray Template = QFile::encodeName(Base + QStringLiteral("-XXXXXX"));
    if (::mkdtemp(Template.data()) == nullptr)
        throw EProgramPathError((QStringLiteral("Chyba při zakládání dočasného adresáře (Adresář ")
            + GetTempDirectory() + QStringLiteral(": ") + SystemError() + QStringLiteral(")"))
                                    .toStdString());
    const QString Fresh = QFile::decodeName(Template);
    GFreshFolders[Base] = Fresh;
    return WithSlash(Fresh);
}

QString UniqueTempFileName(const QString& Dir, const QString& Prefix, const QString& Extension)
{
    const QString Ext = Extension.isEmpty() ? QStringLiteral(".tmp") : Extension;
    auto Fail = [&](const QString& Reason) {
        throw EProgramPathError((QStringLiteral("Nelze vytvořit dočasný soubor v adresáři ") + Dir
            + QStringLiteral(": ") + Reason)
                                    .toStdString());
    };
    if (Dir.isEmpty())
        Fail(QStringLiteral("chybí adresář"));
    for (const QString& Part : {Prefix, Ext})
        if (Part.contains(QLatin1Char('/')) || Part.contains(QChar(0)))
            Fail(QStringLiteral("neplatné jméno ") + Part);
    constexpr int kNames = 10000;
    const int Start = static_cast<int>(QRandomGenerator::global()->bounded(kNames));
    for (int Step = 0; Step < kNames; ++Step) {
        const int Number = (Start + Step) % kNames;
        const QString Name = WithSlash(Dir) + Prefix
            + QStringLiteral("%1").arg(Number, 4, 10, QLatin1Char('0')) + Ext;
        const int Handle = ::open(QFile::encodeName(Name).constData(),
            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (Handle >= 0) {
            ::close(Handle);
            return Name;
        }
        if (errno != EEXIST)
            Fail(SystemError());
    }
    Fail(QStringLiteral("všechna jména jsou obsazena"));
    return QString();
}

std::int64_t FileSizeByName(const QString& FileName)
{
    QByteArray Match = QFile::encodeName(FileName);
    if (FileName.contains(QLatin1Char('*')) || FileName.contains(QLatin1Char('?'))) {
        glob_t Found {};
        const int Result = ::glob(Match.constData(), GLOB_NOESCAPE, nullptr, &Found);
        Match = Result == 0 && Found.gl_pathc > 0 ? QByteArray(Found.gl_pathv[0]) : QByteArray();
        ::globfree(&Found);
    }
    struct stat Info
    {
    };
    if (Match.isEmpty() || ::stat(Match.constData(), &Info) != 0 || !S_ISREG(Info.st_mode))
        return 0;
    return static_cast<std::int64_t>(Info.st_size);
}
