#include "tests/server/areas/Settings.h"

#include "console/soap/LumerixCodecs.h"
#include "tests/server/SampleServerTest.h"

namespace {

using SettingsSample = TSampleServerTest;

TEST_F(SettingsSample, SmtpSettingsReadBackThroughTheConsolesCodec)
{
    const TSmtpSettings Sent = Held().Settings.Smtp;
    const TSmtpSettings Read = SmtpSettingsFromXml(FLumerix.GetSmtpSettings());
    EXPECT_EQ(Read.Host, Sent.Host);
    EXPECT_EQ(Read.Port, Sent.Port);
    EXPECT_EQ(Read.UseTLS, Sent.UseTLS);
}

TEST(SettingsArea, SmtpSettingsAreKeptAsTheirRecord)
{
    TTestServer Server;
    TTestLogin Login(Server);
    LumerixController& Lumerix = *Login.Lumerix;
    const TSmtpSettings Sent {QStringLiteral("smtp.město.cz"), 465, utUseExplicitTLS};
    Lumerix.SetSmtpSettings(Login.ClientId, Login.Auth, SmtpSettingsToXml(Sent));
    const TSmtpSettings Kept
        = Server.Edit([](TTestServerState& State) { return State.Settings.Smtp; });
    EXPECT_EQ(Kept.Host, Sent.Host);
    EXPECT_EQ(Kept.Port, Sent.Port);
    EXPECT_EQ(Kept.UseTLS, Sent.UseTLS);
    EXPECT_EQ(Lumerix.GetSmtpSettings(), SmtpSettingsToXml(Sent));
}

}  // namespace
