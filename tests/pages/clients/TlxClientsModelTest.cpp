#include "pages/clients/TlxClientsModel.h"

#include "foundation/DateTime.h"
#include "platform/vtree/VtNodeStore.h"

#include <gtest/gtest.h>

namespace {

TClientNode Client(TCID Id, const QString& Device, const QString& User = QString())
{
    TClientNode Node;
    Node.Data.CID = Id;
    Node.Data.DeviceName = Device;
    Node.Data.UserName = User;
    return Node;
}

// A node store as the page keeps it, with the page's order of clients, and a count of the resets
// its views would go through.
class ClientNodes : public testing::Test, public IVtNodeObserver
{
protected:
    ClientNodes()
    {
        FNodes.SetNodeDataType<TClientNode>();
        FNodes.OnCompareNodes = [this](TVtNode Left, TVtNode Right, int Column) {
            return TlxClientsModel::CompareClients(
                FNodes.NodeData<TClientNode>(Left), FNodes.NodeData<TClientNode>(Right), Column);
        };
        FNodes.SetObserver(this);
    }
    ~ClientNodes() override { FNodes.SetObserver(nullptr); }

    bool Merge(const std::vector<TClientNode>& Clients)
    {
        return TlxClientsModel::MergeClients(FNodes, Clients, ccDeviceName, sdAscending);
    }

    // The top-level nodes as "cid:device".
    QStringList Listed()
    {
        QStringList Names;
        for (TVtNode Node = FNodes.GetFirst(); Node; Node = FNodes.GetNextSibling(Node)) {
            const TClientNode& Each = FNodes.NodeData<TClientNode>(Node);
            Names << QStringLiteral("%1:%2").arg(Each.Data.CID).arg(Each.Data.DeviceName);
        }
        return Names;
    }

    TVtNode NodeOf(TCID Id)
    {
        for (TVtNode Node = FNodes.GetFirst(); Node; Node = FNodes.GetNextSibling(Node)) {
            if (FNodes.NodeData<TClientNode>(Node).Data.CID == Id)
                return Node;
        }
        return TVtNode();
    }

    void NodesAboutToBeInserted(TVtNode, std::uint32_t, std::uint32_t) override {}
    void NodesInserted() override {}
    void NodesAboutToBeRemoved(TVtNode, std::uint32_t, std::uint32_t) override {}
    void NodesRemoved() override {}
    void LayoutAboutToChange() override {}
    void LayoutChanged() override {}
    void ResetBegins() override { ++FResets; }
    void ResetEnds() override {}
    void NodeChanged(TVtNode) override {}
    void AllNodesChanged() override { ++FDataChanges; }
    void ExpandedChanged(TVtNode, bool) override {}
    void SelectionChanged(TVtNode) override {}
    void FocusChanged(TVtNode) override {}

    TVtNodeStore FNodes;
    int FResets = 0;
    int FDataChanges = 0;
};

TEST_F(ClientNodes, MergeKeepsSelectionAndFocusAddsInOrderAndDropsTheGone)
{
    EXPECT_TRUE(Merge({Client(7, "Cyril"), Client(9, "alfa"), Client(12, "Čeněk")}));
    EXPECT_EQ(Listed(), QStringList({"9:alfa", "7:Cyril", "12:Čeněk"}));
    const TVtNode Kept = NodeOf(12);
    FNodes.SetSelected(Kept, true);
    FNodes.SetFocusedNode(Kept);

    // 7 is gone, 9 changed its device, 20 is new.
    EXPECT_TRUE(Merge({Client(12, "Čeněk", "novak"), Client(9, "Hana"), Client(20, "Bedřich")}));
    EXPECT_EQ(Listed(), QStringList({"20:Bedřich", "12:Čeněk", "9:Hana"}));
    EXPECT_EQ(NodeOf(12), Kept);
    EXPECT_TRUE(FNodes.Selected(Kept));
    EXPECT_EQ(FNodes.FocusedNode(), Kept);
    EXPECT_EQ(FNodes.SelectedCount(), 1u);
    EXPECT_EQ(FNodes.NodeData<TClientNode>(Kept).Data.UserName, QStringLiteral("novak"));
}

TEST_F(ClientNodes, AnUnchangedTableTouchesNoNode)
{
    const std::vector<TClientNode> Table = {Client(7, "A"), Client(9, "B")};
    Merge(Table);
    FResets = FDataChanges = 0;
    EXPECT_FALSE(Merge(Table));
    EXPECT_EQ(FResets, 0);
    EXPECT_EQ(FDataChanges, 0);
    EXPECT_TRUE(Merge({}));
    EXPECT_EQ(FNodes.RootNodeCount(), 0u);
}

TEST_F(ClientNodes, AClientListedTwiceHasOneNodeWithTheLastRecord)
{
    Merge({Client(7, "A"), Client(7, "B")});
    EXPECT_EQ(Listed(), QStringList({"7:B"}));
}

TEST(ClientTable, ReadsEveryClientElementIgnoringCase)
{
    const auto Clients = TlxClientsModel::ClientTableFromXml(QStringLiteral(
        "<?xml version=\"1.0\"?><Clients>"
        "<client><cid>7</cid><user-name>dvorak</user-name><last-receive-interval>120"
        "</last-receive-interval></client>"
        "<other><cid>8</cid></other>"
        "<CLIENT><cid>9</cid></CLIENT>"
        "</Clients>"));
    ASSERT_EQ(Clients.size(), 2u);
    EXPECT_EQ(Clients[0].Data.CID, 7u);
    EXPECT_EQ(Clients[0].Data.UserName, QStringLiteral("dvorak"));
    EXPECT_EQ(Clients[0].LastReceiveInterval, 120);
    EXPECT_EQ(Clients[1].Data.CID, 9u);
    EXPECT_EQ(Clients[1].LastReceiveInterval, 0);
}

// An empty answer is an empty document: no client.
TEST(ClientTable, AnEmptyAnswerHasNoClient)
{
    EXPECT_TRUE(TlxClientsModel::ClientTableFromXml(QString()).empty());
}

TEST(ClientTable, ADamagedDocumentIsRefused)
{
    for (const char* Text : {"<Clients><client><cid>7</cid></client>", "nesmysl", "<a></b>",
             "<?xml version=\"1.0\"?><Clients><client><last-receive-interval>x</last-receive-interval></client></Clients>"}) {
        SCOPED_TRACE(Text);
        EXPECT_THROW(TlxClientsModel::ClientTableFromXml(QString::fromUtf8(Text)), std::exception);
    }
}

TEST(ClientCells, TextsAndImages)
{
    TClientNode Node = Client(7, "PC");
    Node.Data.ConnectTime = EncodeDateTime(2024, 3, 19, 7, 42, 0, 0);
    Node.Data.AppPlatform = apPortable;
    Node.Data.VersionInfo = QStringLiteral("Lumerix 4.10");
    struct TCase
    {
        qint32 Interval;
        const char* Shown;
    };
    for (const TCase& Case : {TCase {120, "2 min"}, TCase {10800, "3 hod"}, TCase {0, "0 sec"}}) {
        Node.LastReceiveInterval = Case.Interval;
        EXPECT_EQ(TlxClientsModel::CellText(Node, ccLastReceive), QString::fromUtf8(Case.Shown));
    }
    EXPECT_EQ(TlxClientsModel::CellText(Node, ccConnectTime),
        DateTimeToStr(Node.Data.ConnectTime));
    EXPECT_EQ(TlxClientsModel::CellText(Node, ccLoginTime), QString());  // not logged in
    EXPECT_EQ(TlxClientsModel::CellText(Node, ccAppPlatform), PlatformCaptions[apPortable]);
    EXPECT_EQ(TlxClientsModel::CellText(Node, ccActiveUser), QString());
    EXPECT_EQ(TlxClientsModel::CellImage(Node, ccActiveUser), kNoUserImage);
    Node.Data.UserName = QStringLiteral("dvorak");
    EXPECT_EQ(TlxClientsModel::CellImage(Node, ccActiveUser), kActiveUserImage);
    EXPECT_EQ(TlxClientsModel::CellImage(Node, ccUserName), -1);

    // A platform the console does not know is shown by its number, never read past the table.
    Node.Data.AppPlatform = TAppPlatform(200);
    EXPECT_EQ(TlxClientsModel::CellText(Node, ccAppPlatform), QStringLiteral("(200)"));
}

TEST(ClientCells, OrderByColumn)
{
    TClientNode Early = Client(1, "ch-stanice");
    TClientNode Late = Client(2, "Hora");
    Early.Data.ConnectTime = TDateTime(2);
    Late.Data.ConnectTime = TDateTime(1);
    // Czech order ignoring case: "ch" after "h".
    EXPECT_GT(TlxClientsModel::CompareClients(Early, Late, ccDeviceName), 0);
    EXPECT_GT(TlxClientsModel::CompareClients(Early, Late, ccConnectTime), 0);
    EXPECT_LT(TlxClientsModel::CompareClients(Late, Early, ccConnectTime), 0);
    Late.Data.VersionInfo = QStringLiteral("z");
    EXPECT_EQ(TlxClientsModel::CompareClients(Early, Late, ccVersionInfo), 0);
    EXPECT_FALSE(TlxClientsModel::Sortable(ccVersionInfo));
    EXPECT_TRUE(TlxClientsModel::Sortable(ccAppName));
}

}  // namespace
