// The loopback server's synchronisation area read through the console's own codecs.
#include "pages/shared/ReplicationPoll.h"
#include "pages/shared/XmlFields.h"
#include "pages/sync/SyncCodecs.h"
#include "tests/server/SampleServerTest.h"
#include "tests/server/TestServerState.h"

namespace {

using SyncArea = TSampleServerTest;

// Wraps AnswerRoot with the fixed label test for the answers read below.
std::shared_ptr<IXmlNode> SampleRoot(const QString& Text)
{
    return AnswerRoot(Text, QStringLiteral("test"));
}

// Each sample project's configuration reads back equal to the server state. A SetCfg with a new
// name and mode keeps the stored name and mode but takes the new comment. Adding an existing
// project and reading an unknown one both throw.
TEST_F(SyncArea, ProjectConfigurationsReadBackAndKeepNameAndModeOnChange)
{
    const TTestServerState Sample = Held();
    ASSERT_FALSE(Sample.Sync.Projects.isEmpty());
    for (const TTestSyncProject& Project : Sample.Sync.Projects) {
        SCOPED_TRACE(Project.Cfg.ProjectName.toStdString());
        EXPECT_EQ(
            SyncProjectCfgFromXml(
                SampleRoot(FLumerix.SyncProjectGetCfg(FId, FAuth, Project.Cfg.ProjectName)).get()),
            Project.Cfg);
    }
    TSyncProjectCfg Changed = Sample.Sync.Projects[0].Cfg;
    Changed.ProjectName = "Jine_Jmeno";
    Changed.Mode = pmClient;
    Changed.Comment = "Nová poznámka";
    // Sent under the lowercase name and read back under Mesto_Pobocky, so project names are
    // matched ignoring case.
    FLumerix.SyncProjectSetCfg(FId, FAuth, "mesto_pobocky", SyncProjectCfgText(Changed));
    const TSyncProjectCfg Read = SyncProjectCfgFromXml(
        SampleRoot(FLumerix.SyncProjectGetCfg(FId, FAuth, "Mesto_Pobocky")).get());
    EXPECT_EQ(Read.ProjectName, "Mesto_Pobocky");
    // The stored server mode stays although pmClient was sent.
    EXPECT_EQ(Read.Mode, pmServer);
    EXPECT_EQ(Read.Comment, "Nová poznámka");
    // The name read back already exists, so adding it again throws.
    EXPECT_THROW(FLumerix.SyncProjectAdd(FId, FAuth, SyncProjectCfgText(Read)), std::exception);
    EXPECT_THROW(FLumerix.SyncProjectGetCfg(FId, FAuth, "Neni"), std::exception);
}

TEST_F(SyncArea, TablesServersAndTheApplicationsServerListReadBack)
{
    // The second record has only its name set; it must still read back equal.
    TSyncProjectTableRecs Tables(2);
    Tables[0] = {"Parcely", "tajne", {stpkCommon, ""}, {stpkGranted, "1;12"}, {stpkDenied, "40"},
        {stpkGranted, "1"}, {stpkGranted, "1"}};
    Tables[1].Name = "Budovy";
    FLumerix.SyncProjectSetTables(FId, FAuth, "Voda_Teren", SyncProjectTablesText(Tables));
    EXPECT_EQ(SyncProjectTablesFromXml(
                  SampleRoot(FLumerix.SyncProjectGetTables(FId, FAuth, "Voda_Teren")).get()),
        Tables);

    const TTestSyncProject Branches = *Held().Sync.Find("Mesto_Pobocky");
    const auto Servers = SampleRoot(FLumerix.SyncProjectGetServers(FId, FAuth, "Mesto_Pobocky"));
    const TSyncServersInfo Read = SyncProjectServersFromXml(Servers.get());
    ASSERT_EQ(Read.size(), Branches.Servers.size());
    // The servers are compared field by field in list order.
    for (std::size_t Index = 0; Index < Read.size(); ++Index) {
        EXPECT_EQ(Read[Index].ServerId, Branches.Servers[Index].ServerId);
        EXPECT_EQ(Read[Index].Mode, Branches.Servers[Index].Mode);
        EXPECT_EQ(Read[Index].ServerName, Branches.Servers[Index].ServerName);
        EXPECT_EQ(Read[Index].Establish, Branches.Servers[Index].Establish);
    }
    // The servers document also carries the server's time.
    EXPECT_GT(SyncServerTimeFromXml(Servers.get()).Value, 0);

    const TSyncServerLicences Known = SyncServerLicencesFromXml(
        SampleRoot(FLumerix.DownloadServerList(FId, FAuth, "MESTO")).get());
    EXPECT_EQ(Known, Held().Sync.AppServers.value("MESTO"));
}

TEST_F(SyncArea, StateDocumentSendsTheNewLogLinesAndCountersThatGrowEverySecond)
{
    // FixedSecond pins the server's clock, so the counters below grow by known amounts.
    FServer.Edit([](TTestServerState& State) { State.Sync.FixedSecond = 50; });
    TReplicationState First = ReadReplicationState(FLumerix.SyncInfo(FId, FAuth, 1), QStringLiteral("SyncInfo"));
    EXPECT_EQ(First.LogLines.size(), 4);
    EXPECT_EQ(First.LogLine, 4);
    EXPECT_EQ(ReadReplicationState(FLumerix.SyncInfo(FId, FAuth, 4), QStringLiteral("SyncInfo")).LogLines.size(), 1);
    const TSyncProjectRow Before = SyncProjectRowFromXml(First.Projects.at(0).get());

    FServer.Edit([](TTestServerState& State) { State.Sync.FixedSecond = 53; });
    const TReplicationState Later = ReadReplicationState(FLumerix.SyncInfo(FId, FAuth, 5), QStringLiteral("SyncInfo"));
    EXPECT_TRUE(Later.LogLines.isEmpty());
    const TSyncProjectRow After = SyncProjectRowFromXml(Later.Projects.at(0).get());
    // Three seconds pass between second 50 and second 53, and this project's action count grows by
    // 6 each second: 3 × 6 = 18.
    EXPECT_EQ(After.StatActionCount, Before.StatActionCount + 3 * 6);
    // Waiting requests follow the second modulo 4: 53 % 4 = 1.
    EXPECT_EQ(After.StatRequestWaitingCount, 53 % 4);
    // A stopped project stands still.
    EXPECT_EQ(SyncProjectRowFromXml(Later.Projects.at(2).get()).StatActionCount, 0);

    // Clearing the log counter empties the counters text in the next state document.
    FLumerix.SyncLogClearCounter(FId, FAuth);
    EXPECT_TRUE(ReadReplicationState(FLumerix.SyncInfo(FId, FAuth, 5), QStringLiteral("SyncInfo")).Counters.Text.isEmpty());
}

TEST_F(SyncArea, CommonSettingsRoundTripAndBadValuesAreRefused)
{
    // A fresh server answers the default common settings.
    EXPECT_EQ(SyncCommonCfgFromXml(SampleRoot(FLumerix.SyncCommonGetCfg(FId, FAuth)).get()),
        kSyncCommonCfgDefault);
    const TSyncCommonCfg Changed {9000, 8, mtWrn};
    FLumerix.SyncCommonSetCfg(FId, FAuth, ReplicationCommonCfgText(Changed));
    EXPECT_EQ(
        SyncCommonCfgFromXml(SampleRoot(FLumerix.SyncCommonGetCfg(FId, FAuth)).get()), Changed);
    // The same settings with 13 in place of 8 are refused.
    EXPECT_THROW(FLumerix.SyncCommonSetCfg(FId, FAuth, ReplicationCommonCfgText({9000, 13, mtWrn})), std::exception);
    // Text that is not well-formed XML is refused as well.
    EXPECT_THROW(FLumerix.SyncCommonSetCfg(FId, FAuth, "<nedokončeno"), std::exception);
    // The refused sets left the stored settings as last accepted.
    EXPECT_EQ(Held().Sync.Common, Changed);
}

}  // namespace
