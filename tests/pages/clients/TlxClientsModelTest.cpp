#include "pages/clients/TlxClientsModel.h"

#include "foundation/DateTime.h"
#include "platform/vtree/VtNodeStore.h"

#include <gtest/gtest.h>

#include <QSet>

#include <algorithm>
#include <map>
#include <optional>
#include <random>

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

// The merge as a plain list does it: the clients that stay take their last record in place,
// those that left go, those that arrive are appended in table order; the list is sorted again
// (stably) when one arrived or changed in what the list sorts by.
void ReferenceMerge(std::vector<TClientNode>& List, const std::vector<TClientNode>& Table, int Column,
    TVtSortDirection Direction)
{
    const auto Last = [&Table](TCID Id) -> const TClientNode* {
        for (auto Each = Table.rbegin(); Each != Table.rend(); ++Each)
            if (Each->Data.CID == Id)
                return &*Each;
        return nullptr;
    };
    bool Reorder = false;
    std::vector<TClientNode> Merged;
    for (const TClientNode& Held : List)
        if (const TClientNode* Latest = Last(Held.Data.CID)) {
            Reorder = Reorder || (Column >= 0 && TlxClientsModel::CompareClients(Held, *Latest, Column) != 0);
            Merged.push_back(*Latest);
        }
    for (const TClientNode& Row : Table) {
        const auto Listed = [&Row](const TClientNode& Each) { return Each.Data.CID == Row.Data.CID; };
        if (std::none_of(Merged.begin(), Merged.end(), Listed)) {
            Merged.push_back(*Last(Row.Data.CID));
            Reorder = true;
        }
    }
    if (Reorder && Column >= 0)
        std::stable_sort(Merged.begin(), Merged.end(), [&](const TClientNode& Left, const TClientNode& Right) {
            const int Result = TlxClientsModel::CompareClients(Left, Right, Column);
            return Direction == sdAscending ? Result < 0 : Result > 0;
        });
    List = std::move(Merged);
}

// Random tables of a few clients whose device names, users and times often tie.
class TRandomTables
{
public:
    explicit TRandomTables(unsigned Seed)
        : FRandom(Seed)
    {
    }
    int Pick(int Count) { return std::uniform_int_distribution<int>(0, Count - 1)(FRandom); }
    std::vector<TClientNode> Table()
    {
        static const char* const Devices[] = {"alfa", "Alfa", "chata", "Hora", "čáp", "Cyril", ""};
        std::vector<TClientNode> Rows;
        const int Count = Pick(12);
        for (int Index = 0; Index < Count; ++Index) {
            TClientNode Row = Client(TCID(1 + Pick(15)), QString::fromUtf8(Devices[Pick(7)]),
                Pick(3) ? QString() : QStringLiteral("u%1").arg(Pick(3)));
            Row.Data.ConnectTime = TDateTime(Pick(4));
            Row.LastReceiveInterval = Pick(3);
            Rows.push_back(Row);
        }
        return Rows;
    }
    int Column()
    {
        static const int Columns[] = {-1, ccDeviceName, ccUserName, ccConnectTime, ccVersionInfo};
        return Columns[Pick(5)];
    }
    TVtSortDirection Direction() { return Pick(2) ? sdAscending : sdDescending; }

private:
    std::mt19937 FRandom;
};

QStringList Described(const std::vector<TClientNode>& List)
{
    QStringList Names;
    for (const TClientNode& Each : List)
        Names << QStringLiteral("%1:%2:%3:%4:%5")
                     .arg(Each.Data.CID)
                     .arg(Each.Data.DeviceName, Each.Data.UserName)
                     .arg(Each.Data.ConnectTime.Value)
                     .arg(Each.LastReceiveInterval);
    return Names;
}

QStringList Described(TVtNodeStore& Nodes)
{
    return Described(TlxClientsModel::HeldClients(Nodes).Records);
}

// A merge planned off the window's thread from a copy of the list, and carried out after, ends
// as the plain merge of the table into the list; every client that stays keeps its node (and
// with it selection and focus). Random tables, sort columns (none among them) and directions.
TEST_F(ClientNodes, APlannedMergeEndsAsThePlainOneAndEachClientKeepsItsNode)
{
    for (unsigned Seed = 1; Seed <= 300; ++Seed) {
        SCOPED_TRACE(Seed);
        TRandomTables Random(Seed);
        FNodes.Clear();
        std::vector<TClientNode> Expected;
        std::map<TCID, TVtNode> NodeOf;
        for (int Round = 0; Round < 8; ++Round) {
            const std::vector<TClientNode> Table = Random.Table();
            const int Column = Random.Column();
            const TVtSortDirection Direction = Random.Direction();
            const auto Held = TlxClientsModel::HeldClients(FNodes);
            TlxClientsModel::TClientsMerge Plan = TlxClientsModel::PlanMerge(Held.Records, Table, Column, Direction);
            const QStringList Before = Described(Expected);
            ReferenceMerge(Expected, Table, Column, Direction);
            const std::optional<bool> Changed = TlxClientsModel::ApplyMerge(FNodes, Held, std::move(Plan), Column, Direction);
            ASSERT_TRUE(Changed.has_value());
            ASSERT_EQ(Described(FNodes), Described(Expected));
            EXPECT_EQ(*Changed, Before != Described(Expected));
            for (TVtNode Node = FNodes.GetFirst(); Node; Node = FNodes.GetNextSibling(Node)) {
                const TCID Id = FNodes.NodeData<TClientNode>(Node).Data.CID;
                if (NodeOf.contains(Id)) {
                    EXPECT_EQ(NodeOf[Id], Node) << Id;
                }
            }
            NodeOf.clear();
            for (TVtNode Node = FNodes.GetFirst(); Node; Node = FNodes.GetNextSibling(Node))
                NodeOf[FNodes.NodeData<TClientNode>(Node).Data.CID] = Node;
        }
    }
}

// A list changed between the copy and the plan's carrying out (sorted by another column, a
// record written again even with the same values, another table merged) takes none of the plan:
// the plan stays whole, and the table it makes of the copy merges into the list as it stands.
TEST_F(ClientNodes, APlanForAListChangedSinceItsCopyIsRefusedWhole)
{
    for (unsigned Seed = 1; Seed <= 200; ++Seed) {
        SCOPED_TRACE(Seed);
        TRandomTables Random(Seed);
        FNodes.Clear();
        Merge(Random.Table());
        Merge(Random.Table());
        if (FNodes.RootNodeCount() < 2)
            continue;
        const auto Held = TlxClientsModel::HeldClients(FNodes);
        const std::vector<TClientNode> Table = Random.Table();
        TlxClientsModel::TClientsMerge Plan = TlxClientsModel::PlanMerge(Held.Records, Table, ccDeviceName, sdAscending);
        const int Change = Random.Pick(4);
        int Column = ccDeviceName;
        TVtSortDirection Direction = sdAscending;
        switch (Change) {
        case 0:  // the list sorted by the user's choice of column
            Column = ccConnectTime;
            Direction = sdDescending;
            FNodes.Sort(TVtNode(), Column, Direction, false);
            break;
        case 1: {  // a record written again, equal to the one copied
            TVtNode Node = FNodes.GetFirst();
            while (Node && FNodes.NodeData<TClientNode>(Node).Data.DeviceName.isEmpty())
                Node = FNodes.GetNextSibling(Node);
            if (!Node)
                continue;
            QString& Device = FNodes.NodeData<TClientNode>(Node).Data.DeviceName;
            Device = QString(Device.constData(), Device.size());
            break;
        }
        case 2:  // another table merged meanwhile
            if (!Merge(Random.Table()))
                continue;
            break;
        default:  // the list emptied
            FNodes.Clear();
            break;
        }
        const QStringList Changed = Described(FNodes);
        const QStringList Planned = Described(TlxClientsModel::MergedTable(Held, Plan));
        EXPECT_FALSE(TlxClientsModel::ApplyMerge(FNodes, Held, std::move(Plan), Column, Direction).has_value());
        EXPECT_EQ(Described(FNodes), Changed);
        // The plan was left whole: the table it makes is what it made before.
        const std::vector<TClientNode> Merged = TlxClientsModel::MergedTable(Held, Plan);
        EXPECT_EQ(Described(Merged), Planned);
        std::vector<TClientNode> Expected = TlxClientsModel::HeldClients(FNodes).Records;
        ReferenceMerge(Expected, Merged, Column, Direction);
        TlxClientsModel::MergeClients(FNodes, Merged, Column, Direction);
        EXPECT_EQ(Described(FNodes), Described(Expected));
        // What the table alone makes of the copied list.
        std::vector<TClientNode> FromCopy = Held.Records;
        ReferenceMerge(FromCopy, Table, ccDeviceName, sdAscending);
        const QStringList Made = Described(Merged);
        const QStringList Plain = Described(FromCopy);
        EXPECT_EQ(QSet<QString>(Made.begin(), Made.end()), QSet<QString>(Plain.begin(), Plain.end()));
    }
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
