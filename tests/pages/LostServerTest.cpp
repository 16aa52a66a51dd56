// A server that the session's check loses is said in the connection list alone: the re-show that
// follows the loss ends without a message box, on every page that asks the server when shown.
#include "pages/server/TlxSetupServer.h"
#include "pages/users/TlxSetupUsers.h"

#include "tests/console/WindowWork.h"
#include "tests/pages/PageFixture.h"
#include "ui/controls/TcrComboBox.h"

#include <QScopeGuard>

namespace {

class LostServer : public TPageFixture
{
protected:
    void OpenServerAndUsers()
    {
        OpenConsole(lkDirect, {[](QWidget* Owner) { return new TlxSetupServer(Owner); },
                                  [](QWidget* Owner) { return new TlxSetupUsers(Owner); }});
    }
    QString BarText() const { return Window->ConnectEdi()->currentText(); }
};

}  // namespace

TEST_F(LostServer, ALostServerIsSaidInTheListAloneOnTheServerAndUsersPages)
{
    for (const int Item : {0, 1}) {
        SCOPED_TRACE(Item);
        OpenServerAndUsers();
        ShowPage(Item);
        Tick();
        Messages.clear();
        Server.SetDown(true);
        const auto Up = qScopeGuard([this] { Server.SetDown(false); });
        Tick();
        EXPECT_FALSE(Window->Connected());
        EXPECT_EQ(Window->Connection().State, csError);
        EXPECT_TRUE(BarText().contains(QStringLiteral("Nelze se připojit k serveru"))) << BarText().toStdString();
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
        Window.reset();
    }
}

// The server page's statistics query is held, then the server goes down: the check loses the
// server, and a new login after the server is back finds the page whole.
TEST_F(LostServer, AServerThatRefusesWhileTheStatisticsAreHeldIsLostAndLoggedInAgain)
{
    OpenServerAndUsers();
    Messages.clear();
    Server.InjectFault(QStringLiteral("GetStatistics"), TTestFault::Delay(120000));
    const auto Mended = qScopeGuard([this] {
        Server.SetDown(false);
        Server.ClearFaults();
    });
    TickFromLoop(*Window);
    ASSERT_TRUE(RunEventsUntil([&] { return Server.HeldCalls() == 1; }));
    Server.SetDown(true);
    for (int Ticks = 0; Window->Connected() && Ticks < 3; ++Ticks) {
        TickFromLoop(*Window);
        ASSERT_TRUE(RunEventsUntil([&] { return !Window->Checking(); }));
    }
    EXPECT_FALSE(Window->Connected());
    SettleWindow(*Window);
    Server.SetDown(false);
    Server.ClearFaults();
    Act([this] { Window->RefreshBtnClick(); });
    ASSERT_TRUE(Window->Connected()) << BarText().toStdString();
    Tick();
    EXPECT_TRUE(Window->Connected());
    // The held query's broken connection may be told; the lost server never is.
    EXPECT_TRUE(Messages.filter(QStringLiteral("IsRunning")).isEmpty()) << Messages.join('\n').toStdString();
}

