#include "console/TlxSession.h"

#include "tests/pages/PageFixture.h"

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
        Controller.SetSmtpSettings(ClientId, Auth, QStringLiteral("<smtp-settings/>"));
    });
    EXPECT_TRUE(Stored);
    EXPECT_EQ(Server.Edit([](TTestServerState& State) { return State.SmtpSettings; }),
        QStringLiteral("<smtp-settings/>"));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(, SessionCall, testing::Values(lkDirect, lkRemote), LoginKindName);

TEST_F(TPageFixture, SessionCallShowsEveryFailureAndReportsIt)
{
    struct TCase
    {
        const char* Name;
        std::function<void(TTestServer&)> Break;
        const char* Shown;  // a part of the message shown
    };
    const TCase Cases[] = {
        {"fault of the server",
            [](TTestServer& Loopback) {
                Loopback.InjectFault(QStringLiteral("GetLicenceList"),
                    TTestFault::SoapFault(QStringLiteral("Seznam aplikací není k dispozici")));
            },
            "Seznam aplikací není k dispozici"},
        {"lost server", [](TTestServer& Loopback) { Loopback.SetDown(true); }, ""},
    };
    const TlxSession& Live = OpenSession(lkRemote);
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Messages.clear();
        Case.Break(Server);
        EXPECT_FALSE(Live.Call(LicenceList).has_value());
        ASSERT_EQ(Messages.size(), 1);
        EXPECT_TRUE(Messages[0].contains(QString::fromUtf8(Case.Shown))) << Messages[0].toStdString();
        Server.ClearFaults();
        Server.SetDown(false);
    }
}

TEST_F(TPageFixture, SessionCallWithoutALoginAsksNothing)
{
    const TlxSession& Live = OpenSession(lkNone);
    EXPECT_FALSE(Live.Connected());
    EXPECT_FALSE(Live.Call(LicenceList).has_value());
    EXPECT_EQ(Messages, QStringList({QString::fromUtf8(kNotConnectedText)}));
    EXPECT_TRUE(Server.Journal().empty());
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
