#include "console/TlxSetup.h"

#include "console/soap/ControllerFactory.h"
#include "console/soap/MachineIdentity.h"
#include "data/nexus/TidaNexusSession.h"
#include "tests/console/ConsoleFixture.h"
#include "tests/platform/soap/LoopbackPort.h"
#include "tests/server/TestServer.h"
#include "ui/controls/TcrComboBox.h"

#include <QElapsedTimer>

#include <memory>

namespace {

struct TLimits
{
    int TimeoutMs;
    int ConnectTimeoutMs;
};

// The limits of a change, the longest kind but the server's own work.
TLimits OptionsOf(const LumerixController& Lumerix)
{
    return {ControllerCallLimitMs(&Lumerix, u"UserDelete"),
        ControllerConnectLimitMs(&Lumerix, u"UserDelete")};
}

// The quick time-out of these tests; far below the 60 s of every other call, which a hung
// server would otherwise hold the window for.
constexpr int kQuickMs = 300;
constexpr qint64 kWellBelowTheLongTimeOutMs = 20000;
// The quick time-out of a login that the test needs to succeed.
constexpr int kLoginMs = 60000;

class HungServer : public TConsoleFixture
{
protected:
    void SetUp() override
    {
        TConsoleFixture::SetUp();
        RegisterNexusBackEnd();
        Window = std::make_unique<TlxSetup>(
            std::vector<TPageFactory> {[](QWidget* Owner) { return new TlxBaseSetupFrame(Owner); }},
            std::make_unique<TFileSecretStore>(SecretFile()));
        Window->Connection().QuickCallTimeoutMs = kQuickMs;
        Window->Connection().SlowServerMs = kNeverSlowMs;
        Window->show();
    }

    void TearDown() override
    {
        Window.reset();
        TConsoleFixture::TearDown();
    }

    QString BarText() const { return Window->ConnectEdi()->currentText(); }

    std::unique_ptr<TlxSetup> Window;
};

}  // namespace

TEST(ControllerCallTimeout, NewProxiesTakeTheSetTimeOutAndAScopeShortensItForAWhile)
{
    EXPECT_EQ(ControllerCallTimeoutMs(), 60000);
    const auto Default = CreateControllerProxy(false, QStringLiteral("http://127.0.0.1:1/soap"));
    EXPECT_EQ(OptionsOf(*Default).TimeoutMs, 60000);

    SetControllerCallTimeoutMs(2500);
    const auto Short = CreateControllerProxy(false, QStringLiteral("http://127.0.0.1:1/soap"));
    SetControllerCallTimeoutMs(60000);
    EXPECT_EQ(OptionsOf(*Short).TimeoutMs, 2500);
    EXPECT_LE(OptionsOf(*Short).ConnectTimeoutMs, 2500);
    EXPECT_EQ(OptionsOf(*Default).TimeoutMs, 60000);

    const int Connect = OptionsOf(*Default).ConnectTimeoutMs;
    {
        const TControllerCallTimeout Quick(Default.get(), 700);
        EXPECT_EQ(OptionsOf(*Default).TimeoutMs, 700);
        EXPECT_EQ(OptionsOf(*Default).ConnectTimeoutMs, 700);
        EXPECT_EQ(OptionsOf(*Short).TimeoutMs, 2500);
    }
    EXPECT_EQ(OptionsOf(*Default).TimeoutMs, 60000);
    EXPECT_EQ(OptionsOf(*Default).ConnectTimeoutMs, Connect);
}

TEST_F(HungServer, LoginToASilentServerEndsWithinTheQuickTimeOutAndTheBarSaysWhy)
{
    const TLoopbackPort Silent;
    ASSERT_NE(Silent.Port(), 0);
    TConnection Entry;
    Entry.Caption = QStringLiteral("Tichý");
    Entry.Address = QStringLiteral("127.0.0.1");
    Entry.Port = Silent.Port();
    Entry.UserName = QStringLiteral("admin");
    Entry.Password = QStringLiteral("heslo");
    Window->Connection().List.Items = {Entry};
    Window->Connection().List.Index = 0;

    QElapsedTimer Clock;
    Clock.start();
    Window->RefreshBtnClick();
    EXPECT_LT(Clock.elapsed(), kWellBelowTheLongTimeOutMs);
    EXPECT_FALSE(Window->Connected());
    EXPECT_EQ(Window->Connection().State, csError);
    EXPECT_TRUE(BarText().startsWith(QStringLiteral("Tichý - Server ")));
    EXPECT_TRUE(BarText().contains(QStringLiteral("neodpověděl v časovém limitu")))
        << BarText().toStdString();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(HungServer, SessionCheckOfAServerThatStoppedAnsweringEndsWithinTheQuickTimeOut)
{
    TTestServer Server;
    Server.Edit([](TTestServerState& State) { State.MachineIdentifier = MachineIdentifier(); });
    WriteLocalServerIni(Server.Port());
    // The login to the answering server has a limit that only a hang reaches, however busy the
    // machine; the check after it has the short one.
    Window->Connection().QuickCallTimeoutMs = kLoginMs;
    Window->RefreshBtnClick();
    ASSERT_TRUE(Window->Connected()) << BarText().toStdString();
    Window->Connection().QuickCallTimeoutMs = kQuickMs;

    // Every call from now on is held far longer than the quick time-out.
    Server.InjectFault(QString(), TTestFault::Delay(120000));
    QElapsedTimer Clock;
    Clock.start();
    Window->TimerTimer();
    EXPECT_LT(Clock.elapsed(), kWellBelowTheLongTimeOutMs);
    EXPECT_FALSE(Window->Connected());
    EXPECT_TRUE(BarText().startsWith(QStringLiteral("Přímý přístup - Server ")));
    EXPECT_TRUE(BarText().contains(QStringLiteral("neodpověděl v časovém limitu")))
        << BarText().toStdString();
    // The proxy's own time-out is back for the calls of the pages.
    EXPECT_EQ(OptionsOf(*Window->Lumerix()).TimeoutMs, 60000);
}
