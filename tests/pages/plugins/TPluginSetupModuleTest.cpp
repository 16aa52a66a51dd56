/*
 * Tests how RunPluginSetup finds, checks, loads and calls a plug-in's set-up module, and how
 * PluginModuleFileName maps a reported name to a shared library name. The fixture builds a scratch
 * folder of copied test modules plus links, folders, a pipe and files with unsafe modes, and names
 * the file where the modules' set-ups record their calls through an environment variable. The
 * refusal test runs each bad case and checks the error code, a part of the message, that no set-up
 * ran and that the count of libraries loaded through a descriptor is back where it started. The
 * remaining tests cover good calls, a module that stays loaded and the caller's error guard.
 */
#include "pages/plugins/TPluginSetupModule.h"

#include "tests/pages/PageFixture.h"

#include <QDir>
#include <QFile>

#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The modules the build made for these tests.
const QStringList kBuiltModules
    = {QStringLiteral("Good.so"), QStringLiteral("Resident.so"), QStringLiteral("NoEntry.so"),
        QStringLiteral("NoVersion.so"), QStringLiteral("Version2.so"), QStringLiteral("Throws.so")};

// How many loaded objects were loaded through a descriptor, as the loader loads a module.
int ModulesLoadedByDescriptor()
{
    // dl_iterate_phdr calls the lambda once per loaded object with Count as its data; returning 0
    // keeps the walk going to the end.
    int Count = 0;
    ::dl_iterate_phdr(
        [](dl_phdr_info* Info, size_t, void* Data) {
            // Only objects whose recorded name is a /proc/self/fd/ path are counted, so libraries
            // loaded by path do not change the figure.
            if (Info->dlpi_name != nullptr
                && QByteArray(Info->dlpi_name).startsWith("/proc/self/fd/"))
                ++*static_cast<int*>(Data);
            return 0;
        },
        &Count);
    return Count;
}

// A scratch folder holding the loader's folder "modules/" with a copy of every built module and
// the hostile cases beside them, "outside/" with a good module out of reach, and the folders
// "open/" and "group/" that others or the group may write, each with a good module. The set-ups
// record their calls in "record.txt".
class PluginSetupModule : public TPageFixture
{
protected:
    void SetUp() override
    {
        TPageFixture::SetUp();
        // Each folder must be new; a failed mkdir stops the test before any copy.
        for (const char* Name : {"modules", "outside", "open", "group"})
            ASSERT_TRUE(QDir(Scratch.Path()).mkdir(QString::fromUtf8(Name)));
        for (const QString& Name : kBuiltModules)
            Copy(Name, Folder() + Name);
        Copy(QStringLiteral("Good.so"), Scratch.File(QStringLiteral("outside/Good.so")));
        Copy(QStringLiteral("Good.so"), Scratch.File(QStringLiteral("open/Good.so")));
        Copy(QStringLiteral("Good.so"), Scratch.File(QStringLiteral("group/Good.so")));
        Copy(QStringLiteral("Good.so"), Folder() + QStringLiteral("Shared.so"));
        Copy(QStringLiteral("Good.so"), Folder() + QStringLiteral("GroupShared.so"));
        Copy(QStringLiteral("Good.so"), Folder() + QStringLiteral("Foreign.so"));
        // The loader's folder gets 0755 so only its owner may write it; open and group below
        // differ from it only in that write bit.
        ASSERT_EQ(::chmod(Native(Scratch.File(QStringLiteral("modules"))).constData(), 0755), 0);
        ASSERT_EQ(::chmod(Native(Scratch.File(QStringLiteral("open"))).constData(), 0757), 0);
        ASSERT_EQ(::chmod(Native(Scratch.File(QStringLiteral("group"))).constData(), 0775), 0);
        // Shared.so and GroupShared.so are good copies whose only fault is a mode letting others
        // or the group write them.
        ASSERT_EQ(::chmod(Native(Folder() + QStringLiteral("Shared.so")).constData(), 0757), 0);
        ASSERT_EQ(
            ::chmod(Native(Folder() + QStringLiteral("GroupShared.so")).constData(), 0775), 0);
        // Only a process running as root can hand Foreign.so to another user; elsewhere the flag
        // stays false and that refusal case is left out.
        FForeignOwner = ::geteuid() == 0
            && ::chown(Native(Folder() + QStringLiteral("Foreign.so")).constData(), 65534, 65534)
                == 0;
        // A relative link that climbs out of modules into outside; the absolute link below reaches
        // the same file by full path.
        ASSERT_EQ(::symlink("../outside/Good.so",
                      Native(Folder() + QStringLiteral("Out.so")).constData()),
            0);
        ASSERT_EQ(::symlink(Native(Scratch.File(QStringLiteral("outside/Good.so"))).constData(),
                      Native(Folder() + QStringLiteral("AbsoluteOut.so")).constData()),
            0);
        // Alias.so stays inside the folder, so the good-call test expects it to load Good.so.
        ASSERT_EQ(
            ::symlink("Good.so", Native(Folder() + QStringLiteral("Alias.so")).constData()), 0);
        ASSERT_EQ(
            ::symlink("Missing.so", Native(Folder() + QStringLiteral("Dangling.so")).constData()),
            0);
        // A folder and a FIFO that carry the .so name, for the refusals of anything that is not a
        // regular file.
        ASSERT_TRUE(QDir(Folder()).mkdir(QStringLiteral("Directory.so")));
        ASSERT_EQ(::mkfifo(Native(Folder() + QStringLiteral("Pipe.so")).constData(), 0644), 0);
        QFile Garbage(Folder() + QStringLiteral("Garbage.so"));
        ASSERT_TRUE(Garbage.open(QIODevice::WriteOnly));
        Garbage.write("no shared library");
        Garbage.close();
        // The garbage file gets the same mode as the copied modules, so the only reason left to
        // refuse it is that it fails to load.
        ASSERT_EQ(::chmod(Native(Garbage.fileName()).constData(), 0755), 0);
        // The variable is process-wide, which is why TearDown removes it before the scratch folder
        // goes.
        qputenv("LUMERIX_TEST_PLUGIN_RECORD",
            QFile::encodeName(Scratch.File(QStringLiteral("record.txt"))));
    }

    void TearDown() override
    {
        qunsetenv("LUMERIX_TEST_PLUGIN_RECORD");
        TPageFixture::TearDown();
    }

    // The trailing slash lets callers append a file name directly, as SetUp does and as the folder
    // argument of RunPluginSetup is given.
    QString Folder() const { return Scratch.File(QStringLiteral("modules")) + QLatin1Char('/'); }

    // The set-up calls recorded so far, one "<kind> <window> <controller>" each.
    QStringList Recorded() const
    {
        QFile Record(Scratch.File(QStringLiteral("record.txt")));
        // No record file means no set-up has run yet, giving an empty list.
        if (!Record.open(QIODevice::ReadOnly))
            return {};
        // SkipEmptyParts drops the empty piece after the final newline.
        return QString::fromUtf8(Record.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    static QString Expected(const char* Kind, const void* Window, const void* Controller)
    {
        // Pointers are printed as lower-case hex without a prefix, e.g. Kind "good" with both
        // pointers 0x1f gives "good 1f 1f", matching the recorded lines.
        return QString::asprintf("%s %llx %llx", Kind,
            static_cast<unsigned long long>(reinterpret_cast<quintptr>(Window)),
            static_cast<unsigned long long>(reinterpret_cast<quintptr>(Controller)));
    }

    TScratchDir Scratch;
    bool FForeignOwner = false;

private:
    static QByteArray Native(const QString& Path) { return QFile::encodeName(Path); }

    static void Copy(const QString& Name, const QString& Target)
    {
        // LUMERIX_TEST_PLUGIN_FOLDER is a string literal pasted in front of "/" at compile time,
        // naming where the build put the test modules.
        const QString Built = QStringLiteral(LUMERIX_TEST_PLUGIN_FOLDER "/") + Name;
        // An ASSERT inside this helper returns only from Copy; the failure is still recorded but
        // SetUp carries on.
        ASSERT_TRUE(QFile::copy(Built, Target))
            << Built.toStdString() << " -> " << Target.toStdString();
        // Each copy is set to 0755 whatever mode it was built with, since a group- or
        // other-writable module would be refused as unsafe.
        ASSERT_EQ(::chmod(QFile::encodeName(Target).constData(), 0755), 0);
    }
};

// One refusal case: the name as reported, the error code expected, a piece of the message, the
// login kind and the folder searched.
struct TRefusal
{
    const char* Case;
    QString FileName;  // as the server reports it
    TPluginSetupError Code;
    QString Shown;  // a part of the message
    TLoginKind Login = lkDirect;
    const char* Subfolder = "modules";
};

}  // namespace

TEST(PluginModuleFileName, MapsAWindowsModuleNameToItsSharedLibrary)
{
    const struct
    {
        QString Reported;
        QString Loaded;
    } Cases[] = {
        {QStringLiteral("Archiv.dll"), QStringLiteral("Archiv.so")},
        {QStringLiteral("Archiv.DLL"), QStringLiteral("Archiv.so")},
        {QStringLiteral("Archiv.so"), QStringLiteral("Archiv.so")},
        {QStringLiteral("Správa dat.v2.dll"), QStringLiteral("Správa dat.v2.so")},
        {QStringLiteral("Archiv"), QString()},
        {QStringLiteral("Archiv.exe"), QString()},
        {QStringLiteral(".dll"), QString()},
        {QString(251, QLatin1Char('a')) + QStringLiteral(".dll"),
            QString(251, QLatin1Char('a')) + QStringLiteral(".so")},
        {QString(253, QLatin1Char('a')) + QStringLiteral(".dll"), QString()},
        {QStringLiteral("C:Archiv.dll"), QString()},
        {QStringLiteral("Arch\tiv.dll"), QString()},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Reported.toStdString());
        EXPECT_EQ(PluginModuleFileName(Case.Reported), Case.Loaded);
    }
}

TEST_F(PluginSetupModule, RefusesEachUnsafeOrWrongModuleForItsOwnReason)
{
    // A NUL inside the name, which a C path would silently cut off at "Good".
    const QString NulName = QStringLiteral("Good") + QChar(0) + QStringLiteral(".dll");
    std::vector<TRefusal> Cases = {
        {"traversal", QStringLiteral("../outside/Good.dll"), pseInvalidName,
            QStringLiteral("není platný název souboru")},
        {"Windows traversal", QStringLiteral("..\\outside\\Good.dll"), pseInvalidName, QString()},
        {"absolute path", Scratch.File(QStringLiteral("outside/Good.so")), pseInvalidName,
            QString()},
        {"parent folder", QStringLiteral(".."), pseInvalidName, QString()},
        {"empty name", QString(), pseInvalidName,
            QStringLiteral("Plugin nemá uvedený název modulu!")},
        {"NUL in the name", NulName, pseInvalidName, QString()},
        {"no module name", QStringLiteral("Good"), pseInvalidName, QString()},
        {"missing module", QStringLiteral("Missing.dll"), pseNotFound,
            QStringLiteral("Modul pluginu Missing.dll nebyl nalezen!")},
        {"markup in the name", QStringLiteral("<b>Missing.dll"), pseNotFound,
            QStringLiteral("Modul pluginu <b>Missing.dll nebyl nalezen!")},
        {"dangling link", QStringLiteral("Dangling.dll"), pseNotFound, QString()},
        {"relative link out of the folder", QStringLiteral("Out.dll"), pseOutsideFolder,
            QStringLiteral("odkazuje mimo adresář modulů")},
        {"absolute link out of the folder", QStringLiteral("AbsoluteOut.dll"), pseOutsideFolder,
            QString()},
        {"folder writable by others", QStringLiteral("Good.dll"), pseUnsafeFolder,
            QStringLiteral("může měnit i jiný uživatel"), lkDirect, "open"},
        {"folder writable by its group", QStringLiteral("Good.dll"), pseUnsafeFolder, QString(),
            lkDirect, "group"},
        {"module writable by others", QStringLiteral("Shared.dll"), pseUnsafeFile,
            QStringLiteral("Modul pluginu Shared.dll může měnit i jiný uživatel")},
        {"module writable by its group", QStringLiteral("GroupShared.dll"), pseUnsafeFile,
            QString()},
        {"a folder", QStringLiteral("Directory.dll"), pseNotRegularFile,
            QStringLiteral("není soubor")},
        {"a pipe", QStringLiteral("Pipe.dll"), pseNotRegularFile, QString()},
        {"no shared library", QStringLiteral("Garbage.dll"), pseLoadFailed,
            QStringLiteral("Chyba při zavedení modulu pluginu!")},
        {"no entry point", QStringLiteral("NoEntry.dll"), pseNoEntryPoint,
            QStringLiteral("Nenalezena metoda PluginSetup v modulu pluginu!")},
        {"no interface version", QStringLiteral("NoVersion.dll"), pseWrongVersion,
            QStringLiteral("neuvádí verzi rozhraní")},
        {"another interface version", QStringLiteral("Version2.dll"), pseWrongVersion,
            QStringLiteral("má verzi rozhraní PluginSetup 2, podporována je verze 1!")},
        {"set-up throws", QStringLiteral("Throws.dll"), pseSetupFailed,
            QStringLiteral("Nastavení pluginu selhalo")},
        {"not logged in", QStringLiteral("Good.dll"), pseNotConnected,
            QString::fromUtf8(kNotConnectedText), lkNone},
        {"remote session", QStringLiteral("Good.dll"), pseRemoteSession,
            QStringLiteral("Nelze spustit administraci modulu ve vzdáleném přístupu"), lkRemote},
    };
    // Added only when SetUp managed to give Foreign.so to another user.
    if (FForeignOwner)
        Cases.push_back(
            {"module of another user", QStringLiteral("Foreign.dll"), pseUnsafeFile, QString()});

    // The baseline taken before any case, which each case must restore.
    const int LoadedBefore = ModulesLoadedByDescriptor();
    // Empty at first, so the first case always opens a session; later ones open a new session only
    // when the login kind changes.
    std::optional<TLoginKind> Login;
    const TlxSession* Live = nullptr;
    int AppWindow = 0;  // any address: the module only hands it back
    for (const TRefusal& Case : Cases) {
        SCOPED_TRACE(Case.Case);
        if (Login != Case.Login) {
            Login = Case.Login;
            Live = &OpenSession(Case.Login);
        }
        try {
            // Each case searches its own subfolder of the scratch folder, with the trailing slash
            // the folder argument is given in.
            RunPluginSetup(*Live, &AppWindow, Case.FileName,
                Scratch.File(QString::fromUtf8(Case.Subfolder)) + QLatin1Char('/'));
            // Reaching this line means the call returned normally, which counts as a failure for
            // every refusal.
            ADD_FAILURE() << "not refused";
        } catch (const EPluginSetupError& Error) {
            EXPECT_EQ(Error.Code(), Case.Code) << Error.Message().toStdString();
            EXPECT_TRUE(Error.Message().contains(Case.Shown)) << Error.Message().toStdString();
        }
        // Nothing was called, and a module that was loaded is unloaded again.
        EXPECT_EQ(Recorded(), QStringList());
        // A library opened before the refusal must have been closed again, else the count stays
        // above the baseline.
        EXPECT_EQ(ModulesLoadedByDescriptor(), LoadedBefore);
    }
}

// The window pointer and the session's controller must reach the set-up unchanged, and each module
// must be closed after its call.
TEST_F(PluginSetupModule, CallsAGoodModulesSetUpWithTheWindowAndTheLiveControllerThenUnloadsIt)
{
    const TlxSession& Live = OpenSession(lkDirect);
    ASSERT_NE(Live.Lumerix(), nullptr);
    const int LoadedBefore = ModulesLoadedByDescriptor();
    int AppWindow = 0;  // any address: the module only hands it back
    // The name as the server reports it, the library's own name, and a link to it in the folder.
    for (const QString& Name :
        {QStringLiteral("Good.dll"), QStringLiteral("Good.so"), QStringLiteral("Alias.DLL")})
        RunPluginSetup(Live, &AppWindow, Name, Folder());
    const QString Call = Expected("good", &AppWindow, Live.Lumerix());
    EXPECT_EQ(Recorded(), QStringList({Call, Call, Call}));
    // Back at the baseline, so none of the three loads stayed open.
    EXPECT_EQ(ModulesLoadedByDescriptor(), LoadedBefore);
}

TEST_F(PluginSetupModule, AModuleThatStaysLoadedDoesNotStandInForTheNextOne)
{
    const TlxSession& Live = OpenSession(lkDirect);
    int AppWindow = 0;  // any address: the module only hands it back
    // The loader loads both through a descriptor that is likely to get the same number.
    RunPluginSetup(Live, &AppWindow, QStringLiteral("Resident.dll"), Folder());
    RunPluginSetup(Live, &AppWindow, QStringLiteral("Good.dll"), Folder());
    RunPluginSetup(Live, &AppWindow, QStringLiteral("Resident.dll"), Folder());
    EXPECT_EQ(Recorded(),
        QStringList({Expected("resident", &AppWindow, Live.Lumerix()),
            Expected("good", &AppWindow, Live.Lumerix()),
            Expected("resident", &AppWindow, Live.Lumerix())}));
}

TEST_F(PluginSetupModule, AFailureShownByTheCallerLeavesTheConsoleGoingOn)
{
    const TlxSession& Live = OpenSession(lkDirect);
    int AppWindow = 0;  // any address: the module only hands it back
    // Guarded yields false when the call throws and collects the message into Messages instead of
    // ending the console.
    EXPECT_FALSE(TlxSession::Guarded(
        [&] { RunPluginSetup(Live, &AppWindow, QStringLiteral("NoEntry.dll"), Folder()); }));
    EXPECT_EQ(
        Messages, QStringList({QStringLiteral("Nenalezena metoda PluginSetup v modulu pluginu!")}));
    // A good call after the failure still succeeds through the same guard and session.
    EXPECT_TRUE(TlxSession::Guarded(
        [&] { RunPluginSetup(Live, &AppWindow, QStringLiteral("Good.dll"), Folder()); }));
    // Only the good call is recorded; the refused NoEntry module ran nothing.
    EXPECT_EQ(Recorded().size(), 1);
}
