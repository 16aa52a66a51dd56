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
    TReplicationCommonCfg Defaults;
    TReplicationCommonCfg Changed;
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
        const auto Read = Root(ReplicationCommonCfgText(Module.Changed));
        EXPECT_EQ(Read->GetName(), QStringLiteral("SyncCommonCfg"));
        EXPECT_EQ(ChildNames(*Read), Module.Children);
        EXPECT_EQ(Module.Read(Read.get()), Module.Changed);
        EXPECT_EQ(Module.Read(nullptr), Module.Defaults);
        EXPECT_EQ(Module.Read(Root(QString()).get()), Module.Defaults);
    }
}

TEST(ReplicationCommonCfg, ValueItsFieldCannotHoldReadsAsTheModulesDefault)
{
    const std::vector<std::vector<std::pair<const char*, const char*>>> Cases = {
        {{"Port", "-1"}},
        {{"Port", "70000"}},
        {{"Port", "x"}},
        {{"MaxDownloads", "x"}},
        {{"MaxDownloads", "5000000000"}},
        {{"LogLevel", "-1"}},
        {{"LogLevel", "5"}},
        {{"LogLevel", "255"}},
        {{"LogLevel", "1000"}},
        {{"Port", "-1"}, {"MaxDownloads", "x"}, {"LogLevel", "1000"}},
        {{"Port", "70000"}, {"LogLevel", "-1"}},
        {{"Port", "-1"}, {"MaxDownloads", "x"}, {"LogLevel", "5"}},
    };
    for (const TModule& Module : Modules()) {
        for (const auto& Case : Cases) {
            auto Node = TXmlNode::Create(QStringLiteral("SyncCommonCfg"));
            for (const auto& [Name, Value] : Case)
                Node->WriteStr(QString::fromLatin1(Name), QString::fromLatin1(Value));
            EXPECT_EQ(Module.Read(Node.get()), Module.Defaults)
                << Module.Name << ": " << Node->SaveToXml().toStdString();
        }
    }
}

TEST(ReplicationCommonCfg, ValuesTheFieldsHoldAreKeptAndOnlyModulesWithALimitReadIt)
{
    const auto Node = Element({{"port", "0"}, {"MAXDOWNLOADS", "-3"}, {"LogLevel", "0"}});
    for (const TModule& Module : Modules()) {
        SCOPED_TRACE(Module.Name);
        const std::optional<std::int32_t> Limit
            = Module.Defaults.MaxDownloads ? std::optional<std::int32_t>(-3) : std::nullopt;
        EXPECT_EQ(Module.Read(Node.get()), (TReplicationCommonCfg {0, Limit, mtSec}));
    }
    EXPECT_EQ(TransferCommonCfgFromXml(Element({{"MaxDownloads", "8"}}).get()),
        kTransferCommonCfgDefault);
}

}  // namespace
