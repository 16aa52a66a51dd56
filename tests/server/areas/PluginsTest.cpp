/*
 * Checks the test server's plug-in operations against the seeded sample, reading each list through
 * ReadPluginList: that the list reads back, start, stop and auto-run toggle the seeded plug-ins, a
 * refresh loads the installed ones, and an unknown identifier is refused.
 */
#include "tests/server/areas/Plugins.h"

#include "platform/soap/SoapError.h"
#include "tests/server/SampleServerTest.h"

namespace {

using PluginsSample = TSampleServerTest;

TEST_F(PluginsSample, TheListReadsBackAndFollowsTheConsolesActions)
{
    // A copy of the seeded state, taken before any call, so the counts compared further down are
    // those of the seed and not of the changed server.
    const TTestServerState State = Held();
    std::vector<TPluginItem> Sent;
    for (const TTestPlugin& Plugin : State.Plugins.Loaded)
        Sent.push_back(Plugin.Item);
    ASSERT_EQ(ReadPluginList(FLumerix.PluginList(FId, FAuth)), Sent);
    EXPECT_TRUE(std::any_of(Sent.begin(), Sent.end(),
        [](const TPluginItem& Item) { return Item.FileName == QStringLiteral("LxCadastre.dll"); }));

    // The second seeded plug-in, which the checks below expect to start out inactive.
    const QString Id = PluginIdText(Sent[1].Id);
    EXPECT_FALSE(FLumerix.PluginActive(FId, FAuth, Id));
    FLumerix.PluginStart(FId, FAuth, Id);
    EXPECT_TRUE(FLumerix.PluginActive(FId, FAuth, Id));
    FLumerix.PluginSetAutoRun(FId, FAuth, Id, true);
    const TPluginItem Started = ReadPluginList(FLumerix.PluginList(FId, FAuth))[1];
    EXPECT_TRUE(Started.AutoRun);
    EXPECT_EQ(Started.Status, QString::fromUtf8(kPluginRunningStatus));
    FLumerix.PluginStop(FId, FAuth, Id);
    EXPECT_FALSE(FLumerix.PluginActive(FId, FAuth, Id));

    // A new search loads the installed plug-ins.
    FLumerix.PluginRefreshList(FId, FAuth);
    EXPECT_EQ(ReadPluginList(FLumerix.PluginList(FId, FAuth)).size(),
        State.Plugins.Loaded.size() + State.Plugins.Installed.size());
    // A refresh moves the installed plug-ins rather than copying them, leaving none installed.
    EXPECT_TRUE(Held().Plugins.Installed.empty());
}

TEST_F(PluginsSample, AnUnknownPluginIsRefused)
{
    const QString Unknown = QStringLiteral("{00000000-0000-0000-0000-000000000000}");
    EXPECT_FALSE(FLumerix.PluginExists(FId, FAuth, Unknown));
    try {
        FLumerix.PluginStart(FId, FAuth, Unknown);
        ADD_FAILURE() << "no fault";
    } catch (const ESoapFault& Fault) {
        // The fault text carries the identifier as it was sent.
        EXPECT_EQ(Fault.FaultString(), QStringLiteral("Plugin %1 na serveru není.").arg(Unknown));
    }
}

}  // namespace
