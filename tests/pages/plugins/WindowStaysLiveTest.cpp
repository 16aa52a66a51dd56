// The window's thread never waits for a call thread or for a held server: a login or the close
// beside an action the server holds, a tick while a plug-in's own set-up window is open, and the
// connection list of a server that takes the calls and never answers. Each stall is measured on
// the window's thread from its event loop (TLoopStall), never from the test's body.
#include "pages/plugins/TlxSetupPlugins.h"

#include "tests/console/LoopStall.h"
#include "tests/pages/PageFixture.h"
#include "ui/controls/TcrComboBox.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QToolButton>

#include <sys/stat.h>

#include <cstdio>

namespace {

const QString kLiveCadastre = QStringLiteral("{6F1C2A40-8B3D-4E57-9A21-3C4D5E6F7A81}");
const QString kLiveDxf = QStringLiteral("{0B8E91D2-55A7-4F3C-B6E0-1D2C3B4A5968}");

// A stall that only a blocking wait reaches, however busy the machine: the held calls of these
// tests last far longer.
constexpr qint64 kLiveMs = 1000;

class WindowStaysLive : public TPageFixture
{
protected:
    void TearDown() override
    {
        Server.ClearFaults();
        TPageFixture::TearDown();
    }

    void Open()
    {
        OpenConsole(lkDirect, {[&](QWidget* Owner) { return FPage = new TlxSetupPlugins(Owner); }});
        // The window's own timer stays out: the tests give the ticks they need.
        StopWindowTimer();
    }

    QToolButton& Button(const char* Name) const
    {
        return *FPage->findChild<QToolButton*>(QString::fromLatin1(Name));
    }
    void Focus(const QString& Id)
    {
        TcrTreeView& Tree = *FPage->PluginTree();
        for (std::uint32_t Index = 0; Index < Tree.RootNodeCount(); ++Index) {
            const TVtNode Row = Tree.Store().Child(TVtNode(), Index);
            if (Tree.DoGetNodeName(Row) == Id) {
                Act([&] { Tree.SetFocusedNode(Row); });
                return;
            }
        }
        ADD_FAILURE() << "no row " << Id.toStdString();
    }
    // Clicks the button from the event loop, as the display gives the click.
    void ClickFromLoop(const char* Name)
    {
        QToolButton* Pressed = &Button(Name);
        QTimer::singleShot(0, Pressed, [Pressed] { Pressed->click(); });
    }
    // "Spustit" of a stopped plug-in, which the server holds until the test ends.
    void HoldAStart()
    {
        Focus(kLiveDxf);
        Server.InjectFault(QStringLiteral("PluginStart"), TTestFault::Delay(120000));
        ClickFromLoop("PluginRunBtn");
        ASSERT_TRUE(RunEventsUntil([&] { return Server.HeldCalls() == 1; }));
    }
    QString BarText() const { return Window->ConnectEdi()->currentText(); }

    TlxSetupPlugins* FPage = nullptr;
    TLoopStall Stall;
};

}  // namespace

// A login beside an action the server holds waits for the action to end in its own session,
// with the window live all the while; once the action is answered the login goes on, and the old
// session's proxy goes without the window's thread waiting for a call thread.
TEST_F(WindowStaysLive, ALoginBesideAHeldActionLeavesTheWindowLive)
{
    Open();
    HoldAStart();
    const quint64 Logins = Window->Connection().Logins();
    Stall.Start();
    QTimer::singleShot(0, Window.get(), [this] { Window->RefreshBtnClick(); });
    ASSERT_TRUE(RunEventsUntil([&] { return Window->Connecting(); }));
    // The window's loop runs on while the login waits for the held action.
    bool Waited = false;
    QTimer::singleShot(500, Window.get(), [&Waited] { Waited = true; });
    ASSERT_TRUE(RunEventsUntil([&] { return Waited; }));
    EXPECT_EQ(Window->Connection().Logins(), Logins);
    EXPECT_EQ(Server.HeldCalls(), 1);
    Server.AnswerHeld();
    ASSERT_TRUE(RunEventsUntil([&] {
        return Window->Connection().Logins() != Logins && Window->Connected() && LiveTasks(Window.get()) == 0;
    }));
    Stall.Stop();
    EXPECT_LT(Stall.LongestMs(), kLiveMs);
    std::printf("[measure] %s: the window's thread stood still %lld ms at most\n",
        testing::UnitTest::GetInstance()->current_test_info()->name(),
        static_cast<long long>(Stall.LongestMs()));
    EXPECT_EQ(Server.Calls(QStringLiteral("PluginStart")).size(), 1u);
}

// Closing beside an action the server holds: the window closes and goes without the window's
// thread waiting for the action's thread. Its logout goes out after the held action, which was
// sent before it; the program's end then ends the held action's transfer at once, and with it the
// logout's wait.
TEST_F(WindowStaysLive, TheCloseBesideAHeldActionNeverWaitsForIt)
{
    Open();
    HoldAStart();
    Stall.Start();
    QTimer::singleShot(0, Window.get(), [this] {
        Window->close();
        Window.reset();
    });
    ASSERT_TRUE(RunEventsUntil([&] { return !Window; }));
    Stall.Stop();
    EXPECT_LT(Stall.LongestMs(), kLiveMs);
    std::printf("[measure] %s: the window's thread stood still %lld ms at most\n",
        testing::UnitTest::GetInstance()->current_test_info()->name(),
        static_cast<long long>(Stall.LongestMs()));
    EXPECT_EQ(Server.HeldCalls(), 1);
    EXPECT_TRUE(Server.Calls(QStringLiteral("Disconnect")).empty());
    EXPECT_TRUE(EndControllerCalls(0));
    ASSERT_TRUE(RunEventsUntil([&] { return LiveTasks() == 0; }));
}

// While a plug-in's own set-up window is open, a tick's session check waits as a task: the window
// lives although the server holds the check.
TEST_F(WindowStaysLive, ATickDuringAPluginsSetUpNeverBlocksOnTheCheck)
{
    const QString Folder = FScratch.File(QStringLiteral("modules"));
    ASSERT_TRUE(QDir().mkpath(Folder));
    ASSERT_EQ(::chmod(QFile::encodeName(Folder).constData(), 0755), 0);
    const QString Module = Folder + QStringLiteral("/LxCadastre.so");
    ASSERT_TRUE(QFile::copy(QStringLiteral(LUMERIX_TEST_PLUGIN_FOLDER "/Dialog.so"), Module));
    ASSERT_EQ(::chmod(QFile::encodeName(Module).constData(), 0755), 0);
    Open();
    FPage->SetModuleFolder(Folder);
    Focus(kLiveCadastre);
    // The check is held well past the stall's bound.
    Window->Connection().QuickCallTimeoutMs = 10000;
    Server.InjectFault(QStringLiteral("IsRunning"), TTestFault::Delay(120000));

    bool Ticked = false;
    bool Closed = false;
    auto* Watch = new QTimer(Window.get());
    Watch->setInterval(5);
    QObject::connect(Watch, &QTimer::timeout, Window.get(), [&] {
        auto* Dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!Dialog || Dialog->windowTitle() != QStringLiteral("Administrace modulu"))
            return;
        if (Ticked)
            return;
        // Inside the module's dialog, as the window's timer gives it; the dialog is closed a
        // while after.
        Ticked = true;
        Stall.Start();
        Window->TimerFired();
        QTimer::singleShot(500, Dialog, [Dialog, &Closed] {
            Closed = true;
            Dialog->reject();
        });
    });
    Watch->start();
    ClickFromLoop("PluginSetupBtn");
    ASSERT_TRUE(RunEventsUntil([&] { return Closed && !QApplication::activeModalWidget(); }));
    Watch->stop();
    Stall.Stop();
    EXPECT_TRUE(Ticked);
    EXPECT_LT(Stall.LongestMs(), kLiveMs);
    std::printf("[measure] %s: the window's thread stood still %lld ms at most\n",
        testing::UnitTest::GetInstance()->current_test_info()->name(),
        static_cast<long long>(Stall.LongestMs()));
    EXPECT_TRUE(Window->Checking());  // the check still waits for its answer
}

// A server that takes the session's check and never answers is said at once in the connection
// list, with the seconds the check waits, whatever else waits meanwhile; lost at the check's
// limit. The times are printed for the measurement.
TEST_F(WindowStaysLive, AHungServerIsShownNotAnsweringAtOnceAndLostAtTheChecksLimit)
{
    enum TBeside { bsNothing, bsPoll, bsAction, bsQuestion };
    const std::pair<const char*, TBeside> Cases[] = {{"idle", bsNothing}, {"poll held", bsPoll},
        {"action held", bsAction}, {"question open", bsQuestion}};
    for (const auto& [Name, Beside] : Cases) {
        SCOPED_TRACE(Name);
        Open();
        Window->Connection().SlowServerMs = 300;
        // The check is held from the tick of the loop on; what the list says is followed from the
        // loop (inside the question's own loop while it is open).
        const auto HoldTheCheck = [&, Name = Name] {
            const int Held = Server.HeldCalls();
            Window->Connection().QuickCallTimeoutMs = 4000;
            Server.InjectFault(QStringLiteral("IsRunning"), TTestFault::Delay(120000));
            QElapsedTimer Clock;
            Clock.start();
            TickFromLoop(*Window);
            ASSERT_TRUE(RunEventsUntil([&] { return BarText().contains(QStringLiteral("neodpovídá")); }))
                << BarText().toStdString();
            const qint64 ShownMs = Clock.elapsed();
            EXPECT_TRUE(Window->Checking());
            EXPECT_EQ(Server.HeldCalls(), Held + 1);
            const QString First = BarText();
            EXPECT_TRUE(First.startsWith(QStringLiteral("Přímý přístup - Server neodpovídá (")))
                << First.toStdString();
            EXPECT_TRUE(First.endsWith(QStringLiteral(" s)"))) << First.toStdString();
            EXPECT_EQ(Window->Connection().State, csOk);
            // The next tick counts on while the same check waits: no second check is sent.
            const std::size_t Checks = Server.Calls(QStringLiteral("IsRunning")).size();
            QTimer::singleShot(1200, Window.get(), [this] { Window->TimerFired(); });
            ASSERT_TRUE(RunEventsUntil([&] { return BarText() != First; })) << BarText().toStdString();
            if (Window->Connected()) {
                EXPECT_TRUE(BarText().contains(QStringLiteral("neodpovídá"))) << BarText().toStdString();
            }
            EXPECT_EQ(Server.Calls(QStringLiteral("IsRunning")).size(), Checks);
            ASSERT_TRUE(RunEventsUntil([&] { return !Window->Connected(); }));
            const qint64 LostMs = Clock.elapsed();
            EXPECT_TRUE(BarText().contains(QStringLiteral("neodpověděl v časovém limitu")))
                << BarText().toStdString();
            std::printf("[measure] %s: shown not answering after %lld ms, lost after %lld ms "
                        "(the check's limit 4000 ms)\n",
                Name, static_cast<long long>(ShownMs), static_cast<long long>(LostMs));
        };
        bool Measured = false;
        if (Beside == bsPoll) {
            // The tick's poll asks the plug-in list, which the server then holds.
            Server.InjectFault(QStringLiteral("PluginList"), TTestFault::Delay(120000));
            TickFromLoop(*Window);
            ASSERT_TRUE(RunEventsUntil([&] { return Server.HeldCalls() == 1; }));
        } else if (Beside == bsAction) {
            HoldAStart();
        } else if (Beside == bsQuestion) {
            // The start's failure is told in a message box, which stays open while the check is
            // held.
            SetMessagePresenter([&](TAniDialogType, TMsgAlign, const QString&, const QString& Text, int) {
                Messages.append(Text);
                // The box's own loop, as a modal box runs it.
                QEventLoop Open;
                QTimer::singleShot(0, &Open, [&] {
                    HoldTheCheck();
                    Measured = true;
                    Open.quit();
                });
                Open.exec();
                return mrOk;
            });
            Focus(kLiveDxf);
            Server.InjectFault(QStringLiteral("PluginStart"), TTestFault::SoapFault(QStringLiteral("Ne.")));
            ClickFromLoop("PluginRunBtn");
            ASSERT_TRUE(RunEventsUntil([&] { return Measured; }));
        }
        if (!Measured)
            HoldTheCheck();
        SetMessagePresenter([this](TAniDialogType Kind, TMsgAlign, const QString&, const QString& Text, int) {
            Messages.append(Text);
            return Kind == dtQST ? Answer : mrOk;
        });
        Server.ClearFaults();
        Window.reset();
        ASSERT_TRUE(RunEventsUntil([&] { return LiveTasks() == 0; }));
    }
}
