/*
 * Tests of the test server's applications area, driven through the console's controller calls in
 * the session given by FId and FAuth. Held() takes a snapshot of the server's state, so a test can
 * compare what went in with what comes back. Each answer is read through the console's own codecs
 * or settings object, so a test passes only when server and console agree on the wire format. The
 * tests cover the licence list, changes to one application's settings, calls that must be refused,
 * a forced archive action and the support test of tables.
 */
#include "tests/server/areas/Applications.h"

#include "console/soap/ApplicationData.h"
#include "foundation/XmlDocument.h"
#include "platform/soap/SoapError.h"
#include "tests/server/SampleServerTest.h"

namespace {

using ApplicationsArea = TSampleServerTest;

TEST_F(ApplicationsArea, SampleListReadsBackThroughTheConsolesCodec)
{
    // Sent is the state's own list, taken before the call. Read is what the console's codec makes
    // of the server's answer, so the entries must match by position.
    const QList<TLicenceItem> Sent = Held().Applications.Licences;
    QString LeftOut;
    // LeftOut receives whatever ReadLicenceList could not place; an empty string means the whole
    // answer was understood.
    const QList<TLicenceItem> Read = ReadLicenceList(FLumerix.GetLicenceList(FId, FAuth), LeftOut);
    EXPECT_TRUE(LeftOut.isEmpty());
    ASSERT_EQ(Read.size(), Sent.size());
    for (int Index = 0; Index < Read.size(); ++Index) {
        SCOPED_TRACE(Index);
        EXPECT_EQ(Read[Index].LicName, Sent[Index].LicName);
        EXPECT_EQ(Read[Index].AppPlatforms, Sent[Index].AppPlatforms);
    }
}

// The settings as the console's settings object reads them from the server's document.
std::unique_ptr<TApplicationData> Settings(LumerixController& Lumerix, TCID Id, const QString& Auth, const QString& LicName)
{
    // Goes the same way the console does: the text from GetAppSettings is parsed and then loaded
    // into a fresh TApplicationData from its root element.
    auto Data = std::make_unique<TApplicationData>();
    const auto Xml = TXmlDocument::CreateFromXml(Lumerix.GetAppSettings(Id, Auth, LicName), false);
    Data->LoadFromXml(*Xml->GetDocumentElement());
    return Data;
}

TEST_F(ApplicationsArea, ChangesReachTheSettingsDocument)
{
    const QString App = QStringLiteral("VODA");
    FLumerix.SetAppTitle(FId, FAuth, App, QStringLiteral("Vodárny a.s."));
    FLumerix.SetAppActive(FId, FAuth, App, false);
    // The layer code is sent in lower case and must still come back as ltPar, while "WTR" is
    // switched off.
    FLumerix.SetLayer(FId, FAuth, App, QStringLiteral("par"), true);
    FLumerix.SetLayer(FId, FAuth, App, QStringLiteral("WTR"), false);
    FLumerix.SetDbProxy(FId, FAuth, App, QStringLiteral("PAR"), QStringLiteral("Parcely"));
    FLumerix.SetAppModule(FId, FAuth, App, QStringLiteral("Codebook"), true);
    // An empty proxy name is a value the server accepts, and it must read back as an empty string.
    FLumerix.SetAppModuleProxy(FId, FAuth, App, QStringLiteral("WCE"), QString());
    FLumerix.SetAppVersion(FId, FAuth, App, avkApp, 0x0410);
    FLumerix.SetArchiveDocDurability(FId, FAuth, App, 60);

    // The document is read once, after every change, so all nine changes must be present in it
    // together.
    const auto Data = Settings(FLumerix, FId, FAuth, App);
    EXPECT_EQ(Data->GetAppTitle(), "Vodárny a.s.");
    EXPECT_FALSE(Data->GetActive());
    EXPECT_TRUE(Data->GetEnabledLayer(ltPar));
    EXPECT_FALSE(Data->GetEnabledLayer(ltWtr));
    EXPECT_EQ(Data->GetDbProxy(ltPar), "Parcely");
    EXPECT_TRUE(Data->GetEnabledAppModule(amCodebook));
    EXPECT_EQ(Data->GetAppModuleProxy(amWCE), "");
    EXPECT_EQ(Data->GetAppVersion(avkApp), 0x0410);
    EXPECT_EQ(Data->GetArchiveDocDurability(), 60);
    // The system database is the one the databases area keeps for the application.
    EXPECT_EQ(Data->GetCfgDbName(), "Vodovody");
}

TEST_F(ApplicationsArea, RefusesWhatNoApplicationHolds)
{
    // Each case carries a name, so SCOPED_TRACE shows which call failed to throw. The "unknown
    // application" case uses "mesto", so application names are matched exactly, unlike the layer
    // code "par" in the test above.
    const struct
    {
        const char* Name;
        std::function<void(LumerixController&, TCID, const QString&)> Call;
    } Cases[] = {
        {"unknown application", [](auto& L, TCID Id, const QString& A) { L.SetAppTitle(Id, A, "mesto", "x"); }},
        {"unknown layer", [](auto& L, TCID Id, const QString& A) { L.SetLayer(Id, A, "MESTO", "XXX", true); }},
        {"unknown module", [](auto& L, TCID Id, const QString& A) { L.SetAppModule(Id, A, "MESTO", "", true); }},
        {"unknown database",
            [](auto& L, TCID Id, const QString& A) { L.SetDbProxy(Id, A, "MESTO", "PAR", "Nikde"); }},
        {"layer without a database of its own",
            [](auto& L, TCID Id, const QString& A) { L.SetDbProxy(Id, A, "MESTO", "SGF", "Parcely"); }},
        {"durability under a day",
            [](auto& L, TCID Id, const QString& A) { L.SetArchiveActDurability(Id, A, "MESTO", 0); }},
        {"no maintenance action",
            [](auto& L, TCID Id, const QString& A) { L.ArchiveForceState(Id, A, assNone, "MESTO"); }},
        {"layer the licence does not cover",
            [](auto& L, TCID Id, const QString& A) { L.SetLayer(Id, A, "UZEMNI_PLAN", "WMS", true); }},
        {"module the licence does not cover",
            [](auto& L, TCID Id, const QString& A) { L.SetAppModuleProxy(Id, A, "UZEMNI_PLAN", "WCE", "Parcely"); }},
        {"archive of no application", [](auto& L, TCID Id, const QString& A) { L.ArchiveInfo(Id, A, ""); }},
    };
    // The snapshot is taken before the calls, so the checks after the loop show that refused calls
    // leave MESTO's proxies and title as they were.
    const TTestServerState Before = Held();
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_THROW(Case.Call(FLumerix, FId, FAuth), ESoapFault);
    }
    const TTestServerState After = Held();
    EXPECT_EQ(After.Applications.Settings["MESTO"].DbProxy, Before.Applications.Settings["MESTO"].DbProxy);
    EXPECT_EQ(After.Applications.Settings["MESTO"].AppTitle, Before.Applications.Settings["MESTO"].AppTitle);
}

TEST_F(ApplicationsArea, ArchiveInfoFollowsAForcedActionStepByStep)
{
    const QString App = QStringLiteral("MESTO");
    // Before any forced action, the last line of the info reports that no maintenance is running.
    EXPECT_TRUE(FLumerix.ArchiveInfo(FId, FAuth, App).endsWith("Údržba neprobíhá."));
    FLumerix.ArchiveForceState(FId, FAuth, assCleaning, App);
    // A second action waits for the first.
    EXPECT_THROW(FLumerix.ArchiveForceState(FId, FAuth, assPack, App), ESoapFault);
    // Each ArchiveInfo call moves the forced cleaning on by one step. Three polls walk steps 1 to
    // 3 of 3, and the fourth reports it finished. Only the last line of each answer, split at
    // "\r\n", is kept.
    QStringList Last;
    for (int Poll = 0; Poll < 4; ++Poll)
        Last << FLumerix.ArchiveInfo(FId, FAuth, App).split("\r\n").last();
    EXPECT_EQ(Last,
        (QStringList {"Probíhá čištění: krok 1 z 3", "Probíhá čištění: krok 2 z 3", "Probíhá čištění: krok 3 z 3",
            "Dokončeno: čištění"}));
    // Once the action has finished, the info carries the action record count of the sample
    // archive.
    EXPECT_TRUE(FLumerix.ArchiveInfo(FId, FAuth, App).contains("Záznamů akcí: 62700"));
}

TEST_F(ApplicationsArea, SupportTestFailsForTheListedTables)
{
    QString Message;
    // The sample marks stfkPrivateStyles as failing for VODA, so the call returns false and the
    // message names the table and the application. stfkUsers is not marked, so that call returns
    // true with a message that the table is in order.
    EXPECT_FALSE(FLumerix.SupportTestOpen(FId, FAuth, "VODA", stfkPrivateStyles, Message));
    EXPECT_EQ(Message, "Tabulka stfkPrivateStyles aplikace VODA nemá aktuální strukturu.");
    EXPECT_TRUE(FLumerix.SupportTestOpen(FId, FAuth, "VODA", stfkUsers, Message));
    EXPECT_EQ(Message, "Tabulka stfkUsers aplikace VODA je v pořádku.");
}

}  // namespace
