// The whole console (its start-up check and every page of the program) against the loopback
// server, with its own files where another user or a damaged file has put something else.
#include "app/PageTable.h"
#include "app/StartUp.h"
#include "foundation/ProgramPaths.h"
#include "pages/about/TVersionListViewer.h"
#include "pages/about/TlxAbout.h"
#include "tests/pages/PageFixture.h"
#include "ui/controls/TcrNavBar.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class ConsoleFiles : public TPageFixture
{
protected:
    void TearDown() override
    {
        TPageFixture::TearDown();
        RestoreVariable("TMPDIR", FOldTmpDir);
        RestoreVariable("XDG_RUNTIME_DIR", FOldRuntimeDir);
    }

    // The console of the program's own pages, shown and not yet logged in.
    void OpenProgramConsole()
    {
        Window = std::make_unique<TlxSetup>(
            ConsolePages(), std::make_unique<TFileSecretStore>(SecretFile()));
        Window->Connection().SlowServerMs = SlowServerMs;
        Window->show();
    }

    // Logs in over the direct connection from a timer of the event loop, not from a user's
    // click, as the program's smoke run does; an exception that escapes it reaches the event loop.
    void LogInOutsideAClick()
    {
        WriteLocalServerIni(Server.Port());
        bool Done = false;
        QTimer::singleShot(0, [this, &Done] {
            Done = true;
            Window->RefreshBtnClick();
        });
        QElapsedTimer Waited;
        Waited.start();
        while ((!Done || !Window->Connected()) && Waited.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_TRUE(Window->Connected()) << Window->Connection().CurrentItemText().toStdString();
    }

    void ShowEveryPage()
    {
        for (int Item = 0; Item < Window->NavBar()->Count(); ++Item) {
            SCOPED_TRACE(Item);
            Window->NavBar()->SetActiveItem(Item);
            Tick();
        }
    }

    static void RestoreVariable(const char* Name, const QByteArray& Value)
    {
        if (Value.isNull())
            qunsetenv(Name);
        else
            qputenv(Name, Value);
    }

    QByteArray FOldTmpDir = qgetenv("TMPDIR");
    QByteArray FOldRuntimeDir = qgetenv("XDG_RUNTIME_DIR");
};

}  // namespace

// Another user of the machine has taken the name in the shared temporary folder that the console
// used for its temporary files: the console logs in, shows every page and the About page shows
// the server's version list.
TEST_F(ConsoleFiles, ATakenTemporaryFolderCostsNothing)
{
    const QString Shared = FScratch.File(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkdir(Shared));
    qputenv("TMPDIR", QFile::encodeName(Shared));
    qunsetenv("XDG_RUNTIME_DIR");
    const QString Taken = Shared + QLatin1Char('/') + ExeBaseName() + QLatin1Char('-')
        + QString::number(::geteuid());
    const struct
    {
        const char* Name;
        std::function<void()> Take;
    } Cases[] = {
        {"a link", [&] { ASSERT_TRUE(QFile::link(FScratch.Path(), Taken)); }},
        {"another user's folder",
            [&] {
                ASSERT_TRUE(QDir().mkdir(Taken));
                if (::geteuid() == 0) {
                    ASSERT_EQ(::chown(QFile::encodeName(Taken).constData(), 65534, 65534), 0);
                } else {
                    ::chmod(QFile::encodeName(Taken).constData(), 0777);
                }
            }},
        {"a file",
            [&] {
                QFile File(Taken);
                ASSERT_TRUE(File.open(QIODevice::WriteOnly));
            }},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        QFile::remove(Taken);
        QDir(Taken).removeRecursively();
        Case.Take();
        Messages.clear();
        OpenProgramConsole();
        LogInOutsideAClick();
        ShowEveryPage();
        auto* About = Window->findChild<TlxAbout*>();
        ASSERT_NE(About, nullptr);
        EXPECT_TRUE(About->WebBrowser()->toPlainText().contains(QStringLiteral("Mapový server")))
            << About->WebBrowser()->toPlainText().toStdString();
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
        Window.reset();
    }
}

// A settings file the console cannot read (a pipe, a link to a device, a folder, a file past the
// bound) is told once at the start; the session runs on the defaults, logs in, saves a choice of
// connection, shows every page and closes without another word, and the file stays as it was.
TEST_F(ConsoleFiles, AnUnreadableSettingsFileIsToldOnceAndLeftAsItIs)
{
    const QString File = RegistryFileName();
    const QByteArray Large(RegistryFileLimit() + 1024 * 1024, 'x');
    const struct
    {
        const char* Name;
        std::function<void()> Make;
        std::function<bool()> Unchanged;
    } Cases[] = {
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(File).constData(), 0600), 0); },
            [&] {
                struct stat Info
                {
                };
                return ::lstat(QFile::encodeName(File).constData(), &Info) == 0
                    && S_ISFIFO(Info.st_mode);
            }},
        {"a link to /dev/zero",
            [&] { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), File)); },
            [&] { return QFileInfo(File).symLinkTarget() == QStringLiteral("/dev/zero"); }},
        {"a folder", [&] { ASSERT_TRUE(QDir().mkdir(File)); },
            [&] { return QFileInfo(File).isDir() && QDir(File).isEmpty(); }},
        {"a file past the bound",
            [&] {
                QFile Out(File);
                ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
                Out.write(Large);
            },
            [&] { return FScratch.Bytes(QStringLiteral("registry.ini")) == Large; }},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        QFile::remove(File);
        QDir(File).removeRecursively();
        Case.Make();
        Messages.clear();
        EXPECT_FALSE(CheckSettingsFile());
        OpenProgramConsole();
        LogInOutsideAClick();
        Window->ConnectEdiChange(0);
        ShowEveryPage();
        Window->close();
        Window.reset();
        EXPECT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
        EXPECT_TRUE(Case.Unchanged());
    }
}
