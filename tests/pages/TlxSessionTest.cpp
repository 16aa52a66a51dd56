#include "console/TlxSession.h"

#include "tests/pages/PageFixture.h"

#include <QScopeGuard>

#include <stdexcept>

namespace {

class SessionCall : public TPageFixture, public testing::WithParamInterface<TLoginKind>
{
};

QString LicenceList(LumerixController& Server, TCID ClientId, const QString& Auth)
{
    return Server.GetLicenceList(ClientId, Auth);
}

}  // namespace

TEST_P(SessionCall, PassesTheLoginToTheOperationAndGivesItsResult)
{
    const TlxSession& Live = OpenSession(GetParam());
    EXPECT_EQ(Live.FullAccess(), GetParam() == lkDirect);
    EXPECT_EQ(Live.ConnectionName(),
        GetParam() == lkDirect ? QStringLiteral("localhost") : QStringLiteral("Ukázkový server"));

    // The server refuses an operation whose client identifier and authentication do not match.
    const std::optional<QString> Licences = Live.Call(LicenceList);
    ASSERT_TRUE(Licences.has_value());
    EXPECT_TRUE(Licences->contains(QStringLiteral("MESTO")));
    const bool Stored = Live.Call([](LumerixController& Controller, TCID ClientId, const QString& Auth) {
        Controller.SetSmtpSettings(ClientId, Auth, QStringLiteral("<?xml version=\"1.0\"?><smtp-settings/>"));
    });
    EXPECT_TRUE(Stored);
    EXPECT_EQ(Server.Calls(QStringLiteral("SetSmtpSettings")).at(0).Arg(u"Settings").AsString(),
        QStringLiteral("<?xml version=\"1.0\"?><smtp-settings/>"));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(, SessionCall, testing::Values(lkDirect, lkRemote), LoginKindName);

TEST_F(TPageFixture, SessionCallShowsEveryFailureAndReportsIt)
{
    const TlxSession& Live = OpenSession(lkRemote);
    for (const TServerFailure& Failure :
        ServerFailures(QStringLiteral("GetLicenceList"), QStringLiteral("Seznam aplikací chybí"))) {
        SCOPED_TRACE(Failure.Name);
        Messages.clear();
        Failure.Break(Server);
        EXPECT_FALSE(Live.Call(LicenceList).has_value());
        ASSERT_EQ(Messages.size(), 1);
        EXPECT_TRUE(Messages[0].contains(Failure.Shown)) << Messages[0].toStdString();
        Mend();
    }
}

// A fault text of the server reaches the message dialog as text: its markup (a font 400 points
// high over six hundred words, as much as a fault's text keeps) is shown as written, and its line
// breaks stay line breaks.
TEST_F(TPageFixture, SessionCallShowsTheServersTextNeverAsMarkup)
{
    const TlxSession& Live = OpenSession(lkRemote);
    const QString Words = QStringLiteral("slovo ").repeated(600);
    Server.InjectFault(QStringLiteral("GetLicenceList"),
        TTestFault::SoapFault(QStringLiteral("<font size=400>") + Words + QStringLiteral("a & b\nkonec")));
    EXPECT_FALSE(Live.Call(LicenceList).has_value());
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("&lt;font size=400&gt;") + Words
        + QStringLiteral("a &amp; b<br>konec")));
    EXPECT_FALSE(Messages[0].contains(QStringLiteral("<font")));
}

TEST_F(TPageFixture, SessionCallWithoutALoginAsksNothing)
{
    const TlxSession& Live = OpenSession(lkNone);
    EXPECT_FALSE(Live.Connected());
    EXPECT_FALSE(Live.Call(LicenceList).has_value());
    EXPECT_EQ(Messages, QStringList({QString::fromUtf8(kNotConnectedText)}));
    EXPECT_TRUE(Server.Journal().empty());
}

// Once a call of a user action got no answer in time, the action's later calls are refused without
// asking: a change refused so did not happen and is told by name; a query is only logged (the
// time-out was told).
TEST_F(TPageFixture, AChangeThatAnEarlierTimeOutRefusedIsToldByName)
{
    const TlxSession& Live = OpenSession(lkDirect);
    Server.InjectFault(QStringLiteral("LogClear"), TTestFault::Delay(120000));
    const auto Mended = qScopeGuard([this] { Server.ClearFaults(); });
    UserAction([&Live] {
        TlxSession::Guarded([&Live] {
            const TControllerCallTimeout Short(Live.Lumerix(), kHeldCallMs, u"LogClear");
            Live.Lumerix()->LogClear(Live.ClientId(), Live.Auth());
        });
        TlxSession::Guarded([&Live] { Live.Lumerix()->LogDelete(Live.ClientId(), Live.Auth()); });
        TlxSession::Guarded(
            [&Live] { Live.Lumerix()->GetLicenceList(Live.ClientId(), Live.Auth()); });
    });
    ASSERT_EQ(Messages.size(), 2) << Messages.join('\n').toStdString();
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("LogClear"))) << Messages[0].toStdString();
    EXPECT_TRUE(
        Messages[1].startsWith(QStringLiteral("Požadavek LogDelete nebyl serveru odeslán: ")))
        << Messages[1].toStdString();
    EXPECT_TRUE(Server.Calls(QStringLiteral("LogDelete")).empty());
    EXPECT_TRUE(Server.Calls(QStringLiteral("GetLicenceList")).empty());
}

TEST(SessionGuarded, ShowsAnEscapingExceptionAndReportsIt)
{
    QStringList Shown;
    SetMessagePresenter([&](TAniDialogType, TMsgAlign, const QString&, const QString& Text, int) {
        Shown.append(Text);
        return mrOk;
    });
    EXPECT_TRUE(TlxSession::Guarded([] {}));
    EXPECT_FALSE(TlxSession::Guarded([] { throw std::runtime_error("Chyba akce"); }));
    SetMessagePresenter({});
    EXPECT_EQ(Shown, QStringList({QStringLiteral("Chyba akce")}));
}
