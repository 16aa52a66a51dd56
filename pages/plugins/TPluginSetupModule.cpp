#include "pages/plugins/TPluginSetupModule.h"

#include "console/TlxSession.h"
#include "console/soap/ControllerFactory.h"
#include "foundation/Log.h"
#include "foundation/ProgramPaths.h"
#include "foundation/Task.h"
#include "platform/soap/SoapError.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An open file descriptor, closed when the object goes.
class TDescriptor
{
public:
    explicit TDescriptor(int Fd)
        : FFd(Fd)
    {
    }
    ~TDescriptor()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    TDescriptor(TDescriptor&& Other) noexcept
        : FFd(Other.Release())
    {
    }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;

    int Get() const { return FFd; }
    bool Valid() const { return FFd >= 0; }
    int Release() { return std::exchange(FFd, -1); }
    // Takes Fd in place of the one held, which is closed.
    void Reset(int Fd)
    {
        if (FFd >= 0)
            ::close(FFd);
        FFd = Fd;
    }

private:
    int FFd;
};

[[noreturn]] void Refuse(TPluginSetupError Code, const QString& Message)
{
    throw EPluginSetupError(Code, Message);
}

// "Modul pluginu <name>" + Rest.
QString ModuleMessage(const QString& ServerFileName, const QString& Rest)
{
    return QStringLiteral("Modul pluginu ") + ServerFileName + Rest;
}

// Owned by root or the user, and writable by neither group nor others: nobody else can change it.
bool OnlyOwnerWrites(const struct stat& Info)
{
    return (Info.st_uid == 0 || Info.st_uid == ::geteuid())
        && (Info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

QByteArray DescriptorPath(int Fd)
{
    return QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(Fd);
}

// The real path of Path with every link resolved; empty when it cannot be resolved.
QByteArray RealPath(const QByteArray& Path)
{
    std::unique_ptr<char, decltype(&std::free)> Resolved(
        ::realpath(Path.constData(), nullptr), &std::free);
    return Resolved ? QByteArray(Resolved.get()) : QByteArray();
}

// Moves File to a descriptor number under whose "/proc/self/fd/N" name the system's loader holds no
// object, so that loading that name opens File. An object that could not be unloaded keeps every
// name it was loaded under, and the loader hands it out again for such a name without opening
// anything. Each number is tried with /dev/null in its place first: a name the loader knows gives
// its object, a free name gives nothing (/dev/null is no library). False when no such number was
// found.
bool MoveToFreshName(TDescriptor& File)
{
    constexpr int kTries = 64;
    std::vector<TDescriptor> Taken;  // open, so that the next try gets another number
    for (int Try = 0; Try < kTries; ++Try) {
        TDescriptor Probe(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        if (!Probe.Valid())
            return false;
        void* Known = ::dlopen(DescriptorPath(Probe.Get()).constData(), RTLD_LAZY | RTLD_NOLOAD);
        if (Known == nullptr) {
            if (::dup3(File.Get(), Probe.Get(), O_CLOEXEC) < 0)
                return false;
            File.Reset(Probe.Release());
            return true;
        }
        ::dlclose(Known);
        Taken.push_back(std::move(Probe));
    }
    return false;
}

// Name's export in the object of Handle itself (not in a library it depends on); null when it
// has none.
void* OwnExport(void* Handle, const char* Name)
{
    void* Symbol = ::dlsym(Handle, Name);
    link_map* Own = nullptr;
    link_map* Holder = nullptr;
    Dl_info Info;
    if (Symbol == nullptr || ::dlinfo(Handle, RTLD_DI_LINKMAP, &Own) != 0
        || ::dladdr1(Symbol, &Info, reinterpret_cast<void**>(&Holder), RTLD_DL_LINKMAP) == 0
        || Holder != Own)
        return nullptr;
    return Symbol;
}

}  // namespace

QString PluginModuleFileName(const QString& ServerFileName)
{
    if (ServerFileName == QLatin1String(".") || ServerFileName == QLatin1String(".."))
        return QString();
    for (const QChar Char : ServerFileName)
        if (Char.unicode() < 0x20 || Char.unicode() == 0x7f || Char == QLatin1Char('/')
            || Char == QLatin1Char('\\') || Char == QLatin1Char(':'))
            return QString();
    // The Windows module "Name.dll" is the shared library "Name.so" here.
    QString Base;
    if (ServerFileName.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive))
        Base = ServerFileName.chopped(4);
    else if (ServerFileName.endsWith(QLatin1String(".so")))
        Base = ServerFileName.chopped(3);
    if (Base.isEmpty())
        return QString();
    const QString Name = Base + QStringLiteral(".so");
    return QFile::encodeName(Name).size() <= NAME_MAX ? Name : QString();
}

QString PluginModuleFolder()
{
    return ExeDirectory();
}

TPluginSetupModule::TPluginSetupModule(const QString& Folder, const QString& ServerFileName)
{
    const QString Name = PluginModuleFileName(ServerFileName);
    if (ServerFileName.isEmpty())
        Refuse(pseInvalidName, QStringLiteral("Plugin nemá uvedený název modulu!"));
    if (Name.isEmpty())
        Refuse(pseInvalidName,
            QStringLiteral("Název modulu pluginu ") + ServerFileName
                + QStringLiteral(" není platný název souboru!"));
    const QString NotFound = ModuleMessage(ServerFileName, QStringLiteral(" nebyl nalezen!"));

    const TDescriptor Directory(
        ::open(QFile::encodeName(Folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat Info;
    if (!Directory.Valid() || ::fstat(Directory.Get(), &Info) != 0)
        Refuse(pseNotFound, NotFound);
    if (!OnlyOwnerWrites(Info))
        Refuse(pseUnsafeFolder,
            QStringLiteral("Adresář modulů pluginů ") + Folder
                + QStringLiteral(" může měnit i jiný uživatel, moduly z něj nelze zavést!"));

    // Everything below goes through the descriptor of the folder checked above.
    QByteArray Entry = QFile::encodeName(Name);
    if (::fstatat(Directory.Get(), Entry.constData(), &Info, AT_SYMLINK_NOFOLLOW) != 0)
        Refuse(pseNotFound, NotFound);
    const QString Outside = ModuleMessage(
        ServerFileName, QStringLiteral(" odkazuje mimo adresář modulů, nelze jej zavést!"));
    if (S_ISLNK(Info.st_mode)) {
        // A link to another module of the folder is followed; its target must lie in the folder
        // itself, not in a sub-folder.
        const QByteArray Opened = DescriptorPath(Directory.Get());
        const QByteArray Target = RealPath(Opened + '/' + Entry);
        if (Target.isEmpty())
            Refuse(pseNotFound, NotFound);
        const qsizetype Slash = Target.lastIndexOf('/');
        if (Target.left(Slash) != RealPath(Opened))
            Refuse(pseOutsideFolder, Outside);
        Entry = Target.mid(Slash + 1);
    }

    // O_NOFOLLOW: an entry turned into a link since the look above is not opened; O_NONBLOCK: a
    // pipe does not block the open.
    TDescriptor File(::openat(Directory.Get(), Entry.constData(),
        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!File.Valid()) {
        const int Error = errno;
        if (Error == ELOOP)
            Refuse(pseOutsideFolder, Outside);
        if (Error == ENOENT)
            Refuse(pseNotFound, NotFound);
        WriteLog(mtErr,
            QStringLiteral("Modul pluginu %1: %2")
                .arg(Name, QString::fromLocal8Bit(std::strerror(Error))));
        Refuse(pseLoadFailed, QStringLiteral("Chyba při zavedení modulu pluginu!"));
    }
    if (::fstat(File.Get(), &Info) != 0 || !S_ISREG(Info.st_mode))
        Refuse(pseNotRegularFile,
            ModuleMessage(ServerFileName, QStringLiteral(" není soubor, nelze jej zavést!")));
    if (!OnlyOwnerWrites(Info))
        Refuse(pseUnsafeFile,
            ModuleMessage(
                ServerFileName, QStringLiteral(" může měnit i jiný uživatel, nelze jej zavést!")));

    // The checked file itself is loaded, through its descriptor.
    const QString LoadFailed = QStringLiteral("Chyba při zavedení modulu pluginu!");
    if (!MoveToFreshName(File)) {
        WriteLog(mtErr,
            QStringLiteral("Modul pluginu %1: žádné volné číslo popisovače souboru").arg(Name));
        Refuse(pseLoadFailed, LoadFailed);
    }
    ::dlerror();
    FHandle.reset(::dlopen(DescriptorPath(File.Get()).constData(), RTLD_NOW | RTLD_LOCAL));
    if (!FHandle) {
        const char* Reason = ::dlerror();
        WriteLog(mtErr,
            QStringLiteral("Modul pluginu %1: %2")
                .arg(Name, QString::fromLocal8Bit(Reason ? Reason : "")));
        Refuse(pseLoadFailed, LoadFailed);
    }

    // dlsym hands out object pointers; the module exports functions of these types.
    FSetup = reinterpret_cast<TPluginSetupProc>(OwnExport(FHandle.get(), "PluginSetup"));
    if (FSetup == nullptr)
        Refuse(pseNoEntryPoint, QStringLiteral("Nenalezena metoda PluginSetup v modulu pluginu!"));
    const auto Version
        = reinterpret_cast<TPluginSetupVersionProc>(OwnExport(FHandle.get(), "PluginSetupVersion"));
    if (Version == nullptr)
        Refuse(pseWrongVersion,
            ModuleMessage(ServerFileName, QStringLiteral(" neuvádí verzi rozhraní PluginSetup!")));
    const int Found = Version();
    if (Found != LUMERIX_PLUGIN_SETUP_VERSION)
        Refuse(pseWrongVersion,
            ModuleMessage(ServerFileName,
                QStringLiteral(" má verzi rozhraní PluginSetup %1, podporována je verze %2!")
                    .arg(Found)
                    .arg(LUMERIX_PLUGIN_SETUP_VERSION)));
}

TPluginSetupModule::~TPluginSetupModule() = default;

void TPluginSetupModule::TUnload::operator()(void* Handle) const
{
    ::dlclose(Handle);
}

void TPluginSetupModule::Setup(void* ApplicationWindow, LumerixController* Controller)
{
    // The module's own window calls the controller from its handlers and wants the answer at
    // once: those calls block the window until answered, each for a short limit (its task's own
    // calls still wait as tasks do).
    const TBlockingWaits Synchronous;
    // The module's window runs an event loop of its own (a nested loop the window cannot turn
    // into a wait), and the task inside it counts as waiting meanwhile: the tick's page work skips
    // the page, a page switch leaves the action to it, a login waits for it, and the close waits
    // for it within its two seconds and then names it (the module's window ends with the program).
    const TTaskOnHold Held;
    const TControllerCallTimeout Short(Controller, kPluginSetupCallLimitMs);
    // The exception is turned into ours while the module that threw it is still loaded.
    try {
        FSetup(ApplicationWindow, Controller);
    } catch (const ECallDropped&) {
        // A call of the module's whose page was left: the set-up ends without a word.
        throw;
    } catch (const std::exception& Error) {
        throw EPluginSetupError(pseSetupFailed, QString::fromUtf8(Error.what()));
    } catch (...) {
        throw EPluginSetupError(
            pseSetupFailed, QStringLiteral("Administrace modulu pluginu skončila chybou!"));
    }
}

void RunPluginSetup(const TlxSession& Session, void* ApplicationWindow,
    const QString& ServerFileName, const QString& Folder)
{
    if (!Session.FullAccess())
        Refuse(pseRemoteSession,
            QStringLiteral("Nelze spustit administraci modulu ve vzdáleném přístupu"));
    if (!Session.Connected() || Session.Lumerix() == nullptr)
        Refuse(pseNotConnected, QString::fromUtf8(kNotConnectedText));
    TPluginSetupModule Module(Folder, ServerFileName);
    Module.Setup(ApplicationWindow, Session.Lumerix());
}
