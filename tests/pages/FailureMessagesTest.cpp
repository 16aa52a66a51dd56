// What the console tells of failing calls, through its real pages against the loopback server: one
// message per distinct failure (a failure is the page, the operation and the text: another page or
// another operation failing is told while a failure lasts, even with the same text; the lasting one
// once, however the user goes from page to page), a query past its limit fails alone while the
// session lives on, a server's fault is told in a Czech sentence that names the operation, an
// action whose connection broke after it was sent is told as of unknown fate and reaches the server
// once, and a slow server stays usable.
#include "pages/clients/TlxSetupAppClients.h"
#include "pages/devices/TlxSetupDevices.h"
#include "pages/server/TlxSetupServer.h"
#include "tests/pages/PageFixture.h"
#include "tests/support/LogCapture.h"
#include "ui/controls/TcrComboBox.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QApplication>
#include <QEvent>
#include <QScopeGuard>
#include <QTimer>

namespace {

// While it lives, the console window's own one-second timer gives no tick: the test gives each
// tick itself. For a server so slow that a tick's work outlasts the timer's second, where the
// window's work would never settle between the timer's ticks.
class TOwnTimerSilenced : public QObject
{
public:
    TOwnTimerSilenced() { qApp->installEventFilter(this); }
    ~TOwnTimerSilenced() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        return Event->type() == QEvent::Timer && qobject_cast<QTimer*>(Watched)
            && Watched->objectName() == QStringLiteral("Timer") && qobject_cast<TlxSetup*>(Watched->parent());
    }
};

class FailureMessages : public TPageFixture
{
protected:
    void OpenClientsAndDevices()
    {
        OpenConsole(lkDirect, {[this](QWidget* Owner) { return Clients = new TlxSetupAppClients(Owner); },
                                  [this](QWidget* Owner) { return Devices = new TlxSetupDevices(Owner); }});
    }

    QString Shown() const { return Messages.join(u'\n'); }
    std::size_t CallCount(const char* Operation) const
    {
        return Server.Calls(QString::fromLatin1(Operation)).size();
    }

    TlxSetupAppClients* Clients = nullptr;
    TlxSetupDevices* Devices = nullptr;
};

}  // namespace

// The clients page fails at every tick and tells it once; the devices page, shown while that
// failure lasts, fails too and tells its own failure, also when the server's text is the same.
// Once the server answers, the clients page fills again, and a failure after that is told anew.
TEST_F(FailureMessages, TwoOperationsFailingOnTwoPagesAreBothToldAndEachOnce)
{
    struct TCase
    {
        const char* Name;
        TTestFault Fault;
        QString First;  // what the clients page's message says
        QString Second;  // what the devices page's message says
    };
    const TCase Cases[] = {
        {"answers that are no XML", TTestFault::Answer(QStringLiteral("není XML")),
            QStringLiteral("ClientDataTable"), QStringLiteral("zařízení")},
        {"the same fault of the server", TTestFault::SoapFault(QStringLiteral("Přístup odepřen.")),
            QStringLiteral("Server při volání ClientDataTable ohlásil chybu: Přístup odepřen."),
            QStringLiteral("Server při volání DeviceList ohlásil chybu: Přístup odepřen.")},
    };
    OpenClientsAndDevices();
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        ShowPage(0);
        Tick();
        ASSERT_GT(Clients->Clients()->RootNodeCount(), 0u);
        Messages.clear();
        Server.InjectFault(QStringLiteral("ClientDataTable"), Case.Fault);
        Server.InjectFault(QStringLiteral("DeviceList"), Case.Fault);
        for (int Count = 0; Count < 3; ++Count)
            Tick();
        ASSERT_EQ(Messages.size(), 1) << Shown().toStdString();
        EXPECT_TRUE(Messages[0].contains(Case.First)) << Shown().toStdString();

        ShowPage(1);
        for (int Count = 0; Count < 3; ++Count)
            Tick();
        ASSERT_EQ(Messages.size(), 2) << Shown().toStdString();
        EXPECT_TRUE(Messages[1].contains(Case.Second)) << Shown().toStdString();

        Server.ClearFaults();
        ShowPage(0);
        Tick();
        EXPECT_GT(Clients->Clients()->RootNodeCount(), 0u);
        EXPECT_EQ(Window->Connection().State, csOk);
        // A failure after the end of the last one is told again.
        Server.InjectFault(QStringLiteral("ClientDataTable"), Case.Fault);
        Tick();
        Tick();
        EXPECT_EQ(Messages.size(), 3) << Shown().toStdString();
        Server.ClearFaults();
    }
}

// A failure lasts until its operation succeeds again: a page that works meanwhile does not end it,
// and coming back to the failing page tells nothing new. The connection list shows each page's
// state, and the log holds the failure once and, when it ends, how often it came again.
TEST_F(FailureMessages, ALastingFailureIsNotToldAgainAfterAWorkingPageWasShown)
{
    TLogCapture Log;
    OpenClientsAndDevices();
    Server.InjectFault(QStringLiteral("ClientDataTable"), TTestFault::SoapFault(QStringLiteral("Přístup odepřen.")));
    Messages.clear();
    Log.Take();
    Tick();
    Tick();
    ASSERT_EQ(Messages.size(), 1) << Shown().toStdString();
    EXPECT_EQ(Window->Connection().State, csError);
    ShowPage(1);
    Tick();
    Tick();
    EXPECT_EQ(Window->Connection().State, csOk);
    ShowPage(0);
    Tick();
    EXPECT_EQ(Messages.size(), 1) << Shown().toStdString();
    EXPECT_EQ(Window->Connection().State, csError);
    EXPECT_EQ(Log.Lines().filter(QStringLiteral("Přístup odepřen.")).size(), 1)
        << Log.Lines().join(u'\n').toStdString();

    Server.ClearFaults();
    Tick();
    EXPECT_EQ(Window->Connection().State, csOk);
    EXPECT_EQ(Log.Lines().filter(QStringLiteral("Chyba se opakovala ještě")).size(), 1)
        << Log.Lines().join(u'\n').toStdString();
}

// A server whose statistics take longer than their limit at every tick is not lost while it answers
// the session's check: the server page's query fails alone and is told once; the other pages are
// filled as usual, and coming back the query is asked again without a new message.
TEST_F(FailureMessages, AQueryHeldPastItsLimitFailsAloneAndTheOtherPagesAreFilled)
{
    OpenConsole(lkDirect, {[](QWidget* Owner) { return new TlxSetupServer(Owner); },
                              [this](QWidget* Owner) { return Clients = new TlxSetupAppClients(Owner); },
                              [this](QWidget* Owner) { return Devices = new TlxSetupDevices(Owner); }});
    // The test counts the calls of its own ticks and showings: a tick of the window's own timer
    // while a held query waits for its limit would add one at the machine's pace.
    StopWindowTimer();
    Messages.clear();
    // Held far past the limit of every call (the fixture's proxy limit).
    Server.InjectFault(QStringLiteral("GetStatistics"), TTestFault::Delay(120000));
    const auto Mended = qScopeGuard([this] { Server.ClearFaults(); });
    Tick();
    ASSERT_EQ(Messages.size(), 1) << Shown().toStdString();
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("neodpověděl v časovém limitu (volání GetStatistics)")))
        << Shown().toStdString();
    EXPECT_TRUE(Window->Connected());

    const std::size_t Checks = CallCount("IsRunning");
    ShowPage(1);
    Tick();
    EXPECT_EQ(CallCount("ClientDataTable"), 2u);  // the showing and the tick
    EXPECT_GT(Clients->Clients()->RootNodeCount(), 0u);
    ShowPage(2);
    Tick();
    EXPECT_GE(CallCount("DeviceList"), 1u);
    EXPECT_GT(Devices->Tree()->RootNodeCount(), 0u);
    EXPECT_GT(CallCount("IsRunning"), Checks);
    EXPECT_TRUE(Window->Connected());
    EXPECT_EQ(Window->Connection().State, csOk);

    const std::size_t Asked = CallCount("GetStatistics");
    ShowPage(0);
    EXPECT_EQ(CallCount("GetStatistics"), Asked + 1);
    EXPECT_TRUE(Window->Connected());
    EXPECT_EQ(Messages.size(), 1) << Shown().toStdString();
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
    const TOwnTimerSilenced Silenced;
    OpenClientsAndDevices();
    EXPECT_EQ(Window->ConnectEdi()->currentText(), QStringLiteral("Přímý přístup - Server odpovídá pomalu"));
    for (int Count = 0; Count < 3; ++Count)
        Tick();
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
