/*
 * Checks the settings area of the test server through the console's controller. SMTP settings go
 * through the console's own XML codec in both directions. The data-server, SSL and remote-access
 * calls are made once as the ordinary remote login (FId, FAuth) and once as a second session that
 * the SettingsSessions fixture adds to the server state. Each test then compares the answers with
 * the server's state, read through Held() or Edit.
 */
#include "tests/server/areas/Settings.h"

#include "console/soap/LumerixCodecs.h"
#include "tests/server/SampleServerTest.h"

namespace {

using SettingsSample = TSampleServerTest;

TEST_F(SettingsSample, SmtpSettingsReadBackThroughTheConsolesCodec)
{
    const TSmtpSettings Sent = Held().Settings.Smtp;
    // Decodes the console's answer with the same codec the console uses, so this test covers both
    // the server's writer and the console's reader.
    const TSmtpSettings Read = SmtpSettingsFromXml(FLumerix.GetSmtpSettings());
    EXPECT_EQ(Read.Host, Sent.Host);
    EXPECT_EQ(Read.Port, Sent.Port);
    EXPECT_EQ(Read.UseTLS, Sent.UseTLS);
}

// Uses its own server and login instead of the sample fixture, and compares the stored record
// field by field.
TEST(SettingsArea, SmtpSettingsAreKeptAsTheirRecord)
{
    TTestServer Server;
    TTestLogin Login(Server);
    LumerixController& Lumerix = *Login.Lumerix;
    // The host holds non-ASCII letters, so the check also covers how the encoding survives the
    // trip through the document.
    const TSmtpSettings Sent {QStringLiteral("smtp.město.cz"), 465, utUseExplicitTLS};
    Lumerix.SetSmtpSettings(Login.ClientId, Login.Auth, SmtpSettingsToXml(Sent));
    const TSmtpSettings Kept
        = Server.Edit([](TTestServerState& State) { return State.Settings.Smtp; });
    EXPECT_EQ(Kept.Host, Sent.Host);
    EXPECT_EQ(Kept.Port, Sent.Port);
    EXPECT_EQ(Kept.UseTLS, Sent.UseTLS);
    // Compares the whole answer text with a fresh encoding of what was sent, so the server must
    // give the document back exactly as the codec writes it.
    EXPECT_EQ(Lumerix.GetSmtpSettings(), SmtpSettingsToXml(Sent));
}

}  // namespace

namespace {

// The sample server with a session of the direct local connection beside the remote login.
class SettingsSessions : public TSampleServerTest
{
protected:
    static constexpr TCID kDirectId = 5000;

    SettingsSessions()
    {
        FServer.Edit([](TTestServerState& State) {
            // Registers the extra session under kDirectId with FDirectAuth. The tests then call
            // with exactly this pair.
            State.Sessions.insert(kDirectId, TTestSession {FDirectAuth, {}, {}, true});
        });
    }

    inline static const QString FDirectAuth = QStringLiteral("direct-auth");
};

}  // namespace

TEST_F(SettingsSessions, ChangesAreRefusedToARemoteSessionAndKeptFromADirectOne)
{
    const QString Data = QStringLiteral(
        "<?xml version=\"1.0\"?><srv-settings><max-ram>-1</max-ram><priority>6</priority><inactive-db>False</inactive-db>"
        "<inactive-tbl>True</inactive-tbl><port>8500</port></srv-settings>");
    // Each of the three calls must fail for the remote session. The port must keep its seeded
    // 8403, so the refused write changed nothing.
    EXPECT_THROW(FLumerix.SetDataServerSettings(FId, FAuth, Data), std::exception);
    EXPECT_THROW(FLumerix.RemoteAccessList(FId, FAuth), std::exception);
    EXPECT_THROW(FLumerix.SetSSLServerSettings(FId, FAuth, QStringLiteral("<ssl-settings/>")), std::exception);
    EXPECT_EQ(Held().Settings.DataServer.Port, 8403);

    FLumerix.SetDataServerSettings(kDirectId, FDirectAuth, Data);
    const TTestDataServerSettings Kept = Held().Settings.DataServer;
    // A max-ram of -1 is stored as sent and is not rejected as a negative number.
    EXPECT_EQ(Kept.MaxRam, -1);
    EXPECT_EQ(Kept.Priority, 6);
    EXPECT_FALSE(Kept.InactiveDb);
    EXPECT_TRUE(Kept.InactiveTbl);
    EXPECT_EQ(Kept.Port, 8500);
    // Both sessions must get identical text from the getter, so reading is not limited to the
    // direct session.
    EXPECT_EQ(FLumerix.GetDataServerSettings(FId, FAuth), FLumerix.GetDataServerSettings(kDirectId, FDirectAuth));

    // A value that is no number of its field refuses the whole document.
    EXPECT_THROW(FLumerix.SetDataServerSettings(kDirectId, FDirectAuth,
                     QStringLiteral("<?xml version=\"1.0\"?><srv-settings><priority>1</priority><port>99999</port></srv-settings>")),
        std::exception);
    // The refused document set priority 1 before its bad port. Priority is still 6, so nothing
    // from that document was applied.
    EXPECT_EQ(Held().Settings.DataServer.Priority, 6);
}

TEST_F(SettingsSessions, TheSslPasswordIsAnsweredOnlyToTheDirectSession)
{
    const QString Password = Held().Settings.Ssl.Password;
    // QString::contains with an empty string is always true, so the negative check below only
    // means something for a non-empty password.
    ASSERT_FALSE(Password.isEmpty());
    EXPECT_FALSE(FLumerix.GetSSLServerSettings(FId, FAuth).contains(Password));
    EXPECT_TRUE(FLumerix.GetSSLServerSettings(kDirectId, FDirectAuth).contains(Password));
}

TEST_F(SettingsSessions, RemoteUsersAreAddedWithAGeneratedPasswordAndListedWithoutDigests)
{
    QString First;
    QString Second;
    FLumerix.RemoteAccessAdd(kDirectId, FDirectAuth, QStringLiteral("dvorak"), QStringLiteral("Petr Dvořák"), First);
    FLumerix.RemoteAccessAdd(kDirectId, FDirectAuth, QStringLiteral("kral"), QStringLiteral("Jiří Král"), Second);
    EXPECT_EQ(First.size(), 12);
    EXPECT_NE(First, Second);
    EXPECT_EQ(Held().RemoteUsers.value(QStringLiteral("dvorak")).Password, First);
    QString Ignored;
    // Adding "DVORAK" after "dvorak" is refused, so user names count as equal regardless of letter
    // case.
    EXPECT_THROW(FLumerix.RemoteAccessAdd(kDirectId, FDirectAuth, QStringLiteral("DVORAK"), QString(), Ignored),
        std::exception);

    FLumerix.RemoteAccessDbPassword(kDirectId, FDirectAuth, QStringLiteral("dvorak"), QStringLiteral("0123abcd"));
    const QString List = FLumerix.RemoteAccessList(kDirectId, FDirectAuth);
    EXPECT_FALSE(List.contains(QStringLiteral("0123abcd")));
    EXPECT_FALSE(List.contains(First));
    // This check only passes if the sample seeds a user "novak" with a non-empty database
    // password. An empty value would always be found in the list.
    EXPECT_FALSE(List.contains(Held().RemoteUsers.value(QStringLiteral("novak")).DbPassword));
    EXPECT_TRUE(List.contains(QStringLiteral("<db-password>*</db-password>")));

    FLumerix.RemoteAccessDelete(kDirectId, FDirectAuth, QStringLiteral("kral"));
    EXPECT_FALSE(Held().RemoteUsers.contains(QStringLiteral("kral")));
    // After the delete, editing the removed user is refused, so the record is truly gone.
    EXPECT_THROW(FLumerix.RemoteAccessEdit(kDirectId, FDirectAuth, QStringLiteral("kral"), QString()), std::exception);
}
