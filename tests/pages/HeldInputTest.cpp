// The main window's input while a call waits: a click on the navigation during a login drops the
// page's re-show and shows its page, and the ticks go on checking the session inside a dialog
// while the page's poll answer waits for it to close.
#include "pages/databases/TlxSetupDatabases.h"
#include "pages/server/TlxSetupServer.h"
#include "tests/pages/PageClicks.h"
#include "tests/pages/PageFixture.h"

#include <QDialog>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

class HeldInput : public TPageFixture
{
protected:
    void Open()
    {
        OpenConsole(lkDirect, {[](QWidget* Owner) { return new TlxSetupServer(Owner); },
                                  [](QWidget* Owner) { return new TlxSetupDatabases(Owner); }});
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    }
    QSet<QString> Operations() const
    {
        QSet<QString> Found;
        for (const TJournalEntry& Entry : Server.Journal())
            Found.insert(Entry.Operation);
        return Found;
    }
};

}  // namespace

// "Obnovit připojení", then, while the login waits for the server, a click on "Databáze": the
// databases page shows once the login has ended, and the server page is not filled again first.
TEST_F(HeldInput, ANavigationClickDuringALoginShowsItsPageWithoutTheReshow)
{
    Open();
    // What only the server page's showing asks.
    Server.ClearJournal();
    Window->ShowConnections();
    SettleWindow(*Window);
    QSet<QString> ServerPageOnly = Operations();
    Server.ClearJournal();
    ShowPage(1);
    ServerPageOnly -= Operations();
    ShowPage(0);
    ServerPageOnly.remove(QStringLiteral("IsRunning"));
    ASSERT_FALSE(ServerPageOnly.isEmpty());

    TcrNavBar& Bar = *Window->NavBar();
    const QPoint Databases = WindowPoint(Bar, Bar.ItemBox(1));
    const QPoint Refresh = WindowPoint(*Window->findChild<QToolButton*>(QStringLiteral("RefreshBtn")));
    Server.ClearJournal();
    EXPECT_TRUE(GiveWhileServerHolds(Server, QStringLiteral("DirectConnect"),
        [&] { ClickWindowAt(*Window, Databases); }, [&] { ClickWindowAt(*Window, Refresh); }));
    SettleWindow(*Window);

    EXPECT_TRUE(Window->Connected());
    EXPECT_EQ(Bar.ActiveItem(), 1);
    EXPECT_EQ(Server.Calls(QStringLiteral("DirectConnect")).size(), 1U);
    for (const QString& Operation : Operations())
        EXPECT_FALSE(ServerPageOnly.contains(Operation)) << Operation.toStdString();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A tick starts the page's poll and a dialog opens before its answer is applied: the ticks inside
// the dialog still check the session.
TEST_F(HeldInput, TicksInsideADialogCheckTheSessionWhileThePollsAnswerWaits)
{
    Open();
    Window->TimerTimer();
    ASSERT_TRUE(Window->Polling());
    const std::size_t ChecksBefore = Server.Calls(QStringLiteral("IsRunning")).size();
    bool Checked = false;
    bool PollingInside = false;
    UserAction([&] {
        QDialog Dialog(Window.get());
        Dialog.setModal(true);
        QTimer Watch;
        Watch.setInterval(10);
        QObject::connect(&Watch, &QTimer::timeout, &Dialog, [&] {
            if (Server.Calls(QStringLiteral("IsRunning")).size() > ChecksBefore) {
                PollingInside = Window->Polling();
                Checked = true;
                Dialog.accept();
            }
        });
        Watch.start();
        // A minute of ticks without a check fails the test.
        QTimer::singleShot(60000, &Dialog, [&Dialog] { Dialog.reject(); });
        Dialog.exec();
    });
    EXPECT_TRUE(Checked);
    EXPECT_TRUE(PollingInside);
    SettleWindow(*Window);
    EXPECT_TRUE(Window->Connected());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}
