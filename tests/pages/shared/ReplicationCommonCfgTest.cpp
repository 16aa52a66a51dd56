/*
 * Tests the settings that the sync, transfer and update modules share. Each module's reader turns
 * a settings element into a TReplicationCommonCfg, and ReplicationCommonCfgText writes one back.
 * Modules() gives all three readers one table of defaults, changed values and expected children,
 * and each test runs over every module.
 */
#include "pages/shared/ReplicationCommonCfg.h"

#include "pages/sync/SyncCodecs.h"
#include "pages/transfer/TransferCodecs.h"
#include "pages/update/UpdateCodecs.h"
#include "tests/pages/shared/CodecTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// The three modules' settings: their readers, their defaults spelled out, a changed record and
// the children its document has.
struct TModule
{
    const char* Name;
    TReplicationCommonCfg (*Read)(const IXmlNode* Node);
    // The defaults are spelled out here and compared with each module's constant, so a change to
    // either shows.
    TReplicationCommonCfg Defaults;
    TReplicationCommonCfg Changed;
    // Transfer has no download limit, so its written element lacks MaxDownloads.
    QStringList Children;
};

const std::vector<TModule>& Modules()
{
    static const std::vector<TModule> List = {
        {"synchronizace", SyncCommonCfgFromXml, {8405, 4, mtInf}, {9000, 12, mtDbg},
            {"Port", "MaxDownloads", "LogLevel"}},
        {"přenos", TransferCommonCfgFromXml, {8406, std::nullopt, mtInf},
            {8500, std::nullopt, mtErr}, {"Port", "LogLevel"}},
        {"aktualizace", UpdateCommonCfgFromXml, {8407, 4, mtInf}, {9000, 16, mtDbg},
            {"Port", "MaxDownloads", "LogLevel"}},
    };
    return List;
}

TEST(ReplicationCommonCfg, EachModuleRoundTripsItsOwnChildrenAndStartsFromItsDefaults)
{
    EXPECT_EQ(kSyncCommonCfgDefault, Modules()[0].Defaults);
    EXPECT_EQ(kTransferCommonCfgDefault, Modules()[1].Defaults);
    EXPECT_EQ(kUpdateCommonCfgDefault, Modules()[2].Defaults);
    for (const TModule& Module : Modules()) {
        SCOPED_TRACE(Module.Name);
        // Changed is written and read back as a server answer; the root is "SyncCommonCfg" for
        // every module.
        const auto Read = Root(ReplicationCommonCfgText(Module.Changed));
        EXPECT_EQ(Read->GetName(), QStringLiteral("SyncCommonCfg"));
        EXPECT_EQ(ChildNames(*Read), Module.Children);
        EXPECT_EQ(Module.Read(Read.get()), Module.Changed);
        // A missing node and an empty element both give the module's defaults.
        EXPECT_EQ(Module.Read(nullptr), Module.Defaults);
        EXPECT_EQ(Module.Read(Root(QStringLiteral("<?xml version=\"1.0\"?><SyncCommonCfg/>")).get()), Module.Defaults);
    }
}

TEST(ReplicationCommonCfg, ValueItsFieldCannotHoldIsRefused)
{
    const struct
    {
        const char* Name;
        const char* Value;
        // The transfer module's defaults have no limit, so for it a bad MaxDownloads is ignored
        // rather than refused.
        bool Limit;  // only a module with a download limit reads it
    } Cases[] = {
        {"Port", "-1", false},
        {"Port", "70000", false},
        {"Port", "x", false},
        {"MaxDownloads", "x", true},
        {"MaxDownloads", "5000000000", true},
        {"LogLevel", "-1", false},
        {"LogLevel", "256", false},
    };
    for (const TModule& Module : Modules()) {
        for (const auto& Case : Cases) {
            SCOPED_TRACE(std::string(Module.Name) + " " + Case.Name + " " + Case.Value);
            const auto Node = Element({{Case.Name, Case.Value}});
            // Port -1 and 70000, LogLevel -1 and 256, non-numbers, and 5000000000, which is beyond
            // 32 bits, throw EAnswerField wherever the field is read.
            if (Case.Limit && !Module.Defaults.MaxDownloads)
                EXPECT_EQ(Module.Read(Node.get()), Module.Defaults);
            else
                EXPECT_THROW(Module.Read(Node.get()), EAnswerField);
        }
    }
}

// A level that is no message kind is kept as read, for the dialog to show and give back.
TEST(ReplicationCommonCfg, ALevelBeyondTheMessageKindsIsKept)
{
    for (const TModule& Module : Modules())
        EXPECT_EQ(Module.Read(Element({{"LogLevel", "255"}}).get()).LogLevel, TMsgType(255)) << Module.Name;
}

TEST(ReplicationCommonCfg, ValuesTheFieldsHoldAreKeptAndOnlyModulesWithALimitReadIt)
{
    // Names match ignoring case. Port 0, limit -3 and level 0, which is mtSec, all fit their
    // fields and are kept as read.
    const auto Node = Element({{"port", "0"}, {"MAXDOWNLOADS", "-3"}, {"LogLevel", "0"}});
    for (const TModule& Module : Modules()) {
        SCOPED_TRACE(Module.Name);
        const std::optional<std::int32_t> Limit
            = Module.Defaults.MaxDownloads ? std::optional<std::int32_t>(-3) : std::nullopt;
        EXPECT_EQ(Module.Read(Node.get()), (TReplicationCommonCfg {0, Limit, mtSec}));
    }
    // Transfer ignores a MaxDownloads child entirely and keeps its defaults.
    EXPECT_EQ(TransferCommonCfgFromXml(Element({{"MaxDownloads", "8"}}).get()),
        kTransferCommonCfgDefault);
}

}  // namespace
