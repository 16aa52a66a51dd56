// What the console tells of failing calls, through its real pages against the loopback server: one
// message per distinct failure (another page failing otherwise is told while a failure lasts, the
// lasting one once), an action whose connection broke after it was sent is told as of unknown
// fate and reaches the server once, and a slow server stays usable.
#include "pages/clients/TlxSetupAppClients.h"
#include "pages/devices/TlxSetupDevices.h"
#include "tests/pages/PageFixture.h"
#include "ui/controls/TcrComboBox.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QScopeGuard>

namespace {

class FailureMessages : public TPageFixture
{
protected:
    void OpenClientsAndDevices()
    {
        OpenConsole(lkDirect, {[this](QWidget* Owner) { return Clients = new TlxSetupAppClients(Owner); },
                                  [this](QWidget* Owner) { return Devices = new TlxSetupDevices(Owner); }});
    }

    QString Shown() const { return Messages.join(u'\n'); }

    TlxSetupAppClients* Clients = nullptr;
    TlxSetupDevices* Devices = nullptr;
};

}  // namespace

// The clients page fails at every tick and tells it once; the devices page, shown while that
// failure lasts, fails otherwise and tells its own failure. Once the server answers, the clients
// page fills again, and a failure after that is told anew.
TEST_F(FailureMessages, TwoDifferentFailuresOnTwoPagesAreBothToldAndEachOnce)
{
    OpenClientsAndDevices();
    ASSERT_GT(Clients->Clients()->RootNodeCount(), 0u);
    Server.InjectFault(QStringLiteral("ClientDataTable"), TTestFault::Answer(QStringLiteral("není XML")));
    Server.InjectFault(QStringLiteral("DeviceList"), TTestFault::Answer(QStringLiteral("není XML")));
    for (int Count = 0; Count < 3; ++Count)
        Tick();
    ASSERT_EQ(Messages.size(), 1) << Shown().toStdString();
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("ClientDataTable"))) << Shown().toStdString();

    ShowPage(1);
    for (int Count = 0; Count < 3; ++Count)
        Tick();
    ASSERT_EQ(Messages.size(), 2) << Shown().toStdString();
    EXPECT_TRUE(Messages[1].contains(QStringLiteral("zařízení"))) << Shown().toStdString();

    Server.ClearFaults();
    ShowPage(0);
    Tick();
    EXPECT_GT(Clients->Clients()->RootNodeCount(), 0u);
    EXPECT_EQ(Window->Connection().State, csOk);
    // A failure after the end of the last one is told again.
    Server.InjectFault(QStringLiteral("ClientDataTable"), TTestFault::Answer(QStringLiteral("není XML")));
    Tick();
    Tick();
    EXPECT_EQ(Messages.size(), 3) << Shown().toStdString();
    Server.ClearFaults();
}

// A server that answers every call 10 s late is slow, not lost: the login and the ticks of a page
// that polls the server go through, the page is filled, no message comes, and the connection list
// says the server answers slowly. Played at a tenth of the time: the answers 1 s late and every
// limit a tenth of its own.
TEST_F(FailureMessages, AServerThatAnswersEveryCallTenSecondsLateStaysUsable)
{
    constexpr int kScale = 100;  // permille
    constexpr int kLateMs = 10000 * kScale / 1000;
    SlowServerMs = kSlowServerMs;
    SetCallKindTimeoutScale(kScale);
    const auto Restore = qScopeGuard([] { SetCallKindTimeoutScale(1000); });
    Server.InjectFault(QString(), TTestFault::Delay(kLateMs));
    OpenClientsAndDevices();
    EXPECT_EQ(Window->ConnectEdi()->currentText(), QStringLiteral("Přímý přístup - Server odpovídá pomalu"));
    for (int Count = 0; Count < 3; ++Count) {
        Window->TimerFired();
        SettleWindow(*Window);
    }
    EXPECT_TRUE(Window->Connected());
    EXPECT_EQ(Window->Connection().State, csOk);
    EXPECT_EQ(Window->ConnectEdi()->currentText(), QStringLiteral("Přímý přístup - Server odpovídá pomalu"));
    EXPECT_GT(Clients->Clients()->RootNodeCount(), 0u);
    EXPECT_GE(Server.Calls(QStringLiteral("IsRunning")).size(), 4u);
    EXPECT_GE(Server.Calls(QStringLiteral("ClientDataTable")).size(), 3u);
    EXPECT_TRUE(Messages.isEmpty()) << Shown().toStdString();
    Server.ClearFaults();
}

// An action whose request reached the server, which carried it out and then closed the connection
// without a word, reaches it once; the user is told that its fate is unknown, not that it failed.
// The query just before it leaves a connection open that the action could have gone on.
TEST_F(FailureMessages, AnActionWhoseConnectionBrokeAfterItWasSentReachesTheServerOnceOfUnknownFate)
{
    OpenClientsAndDevices();
    Server.InjectFault(QStringLiteral("LogClear"), TTestFault::NoReply().Times(1));
    Server.ClearJournal();
    Messages.clear();
    UserAction([] {
        const TlxSession& Live = lxSetup->Session();
        Live.Call([](LumerixController& Lumerix, TCID, const QString&) { return Lumerix.ServerName(); });
        Live.Call([](LumerixController& Lumerix, TCID Id, const QString& Auth) { Lumerix.LogClear(Id, Auth); });
    });
    EXPECT_EQ(Server.Calls(QStringLiteral("LogClear")).size(), 1u);
    ASSERT_EQ(Messages.size(), 1) << Shown().toStdString();
    const QString Told = MessagePlainText(Messages[0]);
    EXPECT_TRUE(Told.contains(QStringLiteral("po odeslání požadavku LogClear; není známo, zda jej server provedl.")))
        << Told.toStdString();
    EXPECT_FALSE(Told.contains(QStringLiteral("Empty reply"))) << Told.toStdString();
    // The session lives on.
    Tick();
    EXPECT_TRUE(Window->Connected());
}
