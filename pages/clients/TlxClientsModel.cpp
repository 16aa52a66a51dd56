/*
 * Reads the server's client table into records, works out how a new table changes the client
 * list's nodes, and carries that change out; it also supplies the list's cell texts, images and
 * comparisons, and the calls behind the page's buttons. A merge runs in three steps. HeldClients
 * copies the list. PlanMerge compares that copy with the table and can run off the window's
 * thread. ApplyMerge first checks that the store still matches the copy, then changes it. When the
 * check fails, MergedTable rebuilds the intended table from the copy and the plan, so that a
 * caller can plan again. The button calls go through ForEachClient, which stops at the first
 * failure.
 */
#include "pages/clients/TlxClientsModel.h"

#include "console/TlxSession.h"
#include "console/soap/AscCodecs.h"
#include "console/soap/CallFate.h"
#include "console/soap/EnumNames.h"
#include "foundation/DateTime.h"
#include "foundation/Exception.h"
#include "foundation/TextForms.h"
#include "foundation/TextRules.h"
#include "pages/shared/XmlFields.h"
#include "platform/soap/SoapError.h"
#include "platform/vtree/VtNodeStore.h"
#include "ui/forms/Messages.h"

#include <QHash>

#include <algorithm>
#include <exception>
#include <numeric>
#include <tuple>
#include <type_traits>

namespace {

QString TimeText(TDateTime Value)
{
    // A time of zero or below counts as unset and shows as an empty cell rather than as a date.
    return Value.Value > 0 ? DateTimeToStr(Value) : QString();
}

int CompareValues(auto Left, auto Right)
{
    // Three-way comparison using only operator<. For example, (3, 5) gives -1, (5, 3) gives 1 and
    // (4, 4) gives 0.
    return Left < Right ? -1 : Right < Left ? 1 : 0;
}

// Every field that the list shows or sorts by, and the rest of the record, so that a client
// whose record did not change is left alone.
auto Fields(const TClientNode& Client)
{
    const TClientData& Data = Client.Data;
    // std::tie returns a tuple of references, so comparing two of these with == compares each
    // field in turn without copying the record.
    return std::tie(Data.CID, Data.ClientVersion, Data.LicName, Data.AppName, Data.AppPlatform,
        Data.AppVersion, Data.DeviceId, Data.BindingIp, Data.DeviceName, Data.VersionInfo,
        Data.BuildTime, Data.SystemInfo, Data.ModelInfo, Data.ConnectTime, Data.LoginTime,
        Data.LastReceive, Data.UserID, Data.UserName, Client.LastReceiveInterval);
}

// Whether Node holds Copy as it was copied from it: each text still shared, every other field
// equal. A record written since has texts of its own (even equal ones), so that this never takes
// a new record for the old one.
bool SameRecord(const TClientNode& Node, const TClientNode& Copy)
{
    // Texts are compared by shared buffer and length, not by content, so an equal text written
    // into a new buffer counts as different. Every other field is compared by value.
    const auto Same = [](const auto& Left, const auto& Right) {
        if constexpr (std::is_same_v<std::decay_t<decltype(Left)>, QString>)
            return Left.constData() == Right.constData() && Left.size() == Right.size();
        else
            return Left == Right;
    };
    // Unpacks both tuples and folds the pairwise checks with &&, which stops at the first field
    // that differs.
    return std::apply([&](const auto&... Held) {
        return std::apply([&](const auto&... Copied) { return (Same(Held, Copied) && ...); }, Fields(Copy));
    }, Fields(Node));
}

}  // namespace

TlxClientsModel::TlxClientsModel(const TlxSession& Session)
    : FSession(Session)
{
}

std::vector<TClientNode> TlxClientsModel::LoadClientTable() const
{
    // Asked and read on a call thread: a table at its bound takes seconds to read.
    return FSession.Fetch([](LumerixController& Server, TCID Id, const QString& Auth) {
        return ClientTableFromXml(Server.ClientDataTable(Id, Auth));
    });
}

TlxClientsModel::TClientsMerge TlxClientsModel::LoadClientMerge(
    std::shared_ptr<const THeldClients> Held, int SortColumn, TVtSortDirection Direction) const
{
    // The shared pointer keeps the copy alive while the call thread plans against it. Meanwhile
    // the window may change the list; ApplyMerge detects that later.
    return FSession.Fetch([Held = std::move(Held), SortColumn, Direction](
                              LumerixController& Server, TCID Id, const QString& Auth) {
        return PlanMerge(Held->Records, ClientTableFromXml(Server.ClientDataTable(Id, Auth)), SortColumn, Direction);
    });
}

std::vector<TClientNode> TlxClientsModel::ClientTableFromXml(const QString& Text)
{
    return ReadAnswer(Text, QStringLiteral("ClientDataTable"), [](const IXmlNode* Root) {
        // Each "client" element becomes one record, in document order. The reserve sizes the
        // vector for every element before any is decoded.
        const auto Elements = ChildrenNamed(Root, QStringLiteral("client"), kClientListBound);
        std::vector<TClientNode> Clients;
        Clients.reserve(Elements.size());
        for (const auto& Element : Elements) {
            TClientNode& Client = Clients.emplace_back();
            ClientDataListFromXml(*Element, Client.Data);
            Client.LastReceiveInterval
                = ReadIntegerField(*Element, QStringLiteral("last-receive-interval"), 0);
        }
        return Clients;
    });
}

bool TlxClientsModel::MergeClients(TVtNodeStore& Nodes, const std::vector<TClientNode>& Clients,
    int SortColumn, TVtSortDirection Direction)
{
    const THeldClients Held = HeldClients(Nodes);
    // The copy is taken from the same store just before, with nothing in between, so ApplyMerge's
    // check cannot fail here. That is why the optional is dereferenced without a test.
    return *ApplyMerge(Nodes, Held, PlanMerge(Held.Records, Clients, SortColumn, Direction), SortColumn, Direction);
}

TlxClientsModel::THeldClients TlxClientsModel::HeldClients(TVtNodeStore& Nodes)
{
    THeldClients Held;
    Held.Nodes.reserve(Nodes.RootNodeCount());
    Held.Records.reserve(Nodes.RootNodeCount());
    // Walks the top-level nodes in sibling order. Each record is copied by value; the copies share
    // their text buffers with the node data, which is what lets SameRecord notice a later write.
    for (TVtNode Node = Nodes.GetFirstChild(TVtNode()); Node; Node = Nodes.GetNextSibling(Node)) {
        Held.Nodes.push_back(Node);
        Held.Records.push_back(Nodes.NodeData<TClientNode>(Node));
    }
    return Held;
}

TlxClientsModel::TClientsMerge TlxClientsModel::PlanMerge(const std::vector<TClientNode>& Held,
    const std::vector<TClientNode>& Clients, int SortColumn, TVtSortDirection Direction)
{
    QHash<TCID, std::uint32_t> Known;
    Known.reserve(qsizetype(Held.size()));
    // Maps each held client identifier to its position in the held list, so the table can be
    // matched without a nested search.
    for (std::uint32_t Position = 0; Position < Held.size(); ++Position)
        Known.insert(Held[Position].Data.CID, Position);

    // The last record of each client, and the clients that are new, in table order.
    QHash<TCID, const TClientNode*> Latest;
    Latest.reserve(qsizetype(Clients.size()));
    std::vector<TCID> Fresh;
    for (const TClientNode& Client : Clients) {
        const TCID Id = Client.Data.CID;
        // A client is fresh only when it is not held and is seen for the first time in this table.
        // Latest.insert overwrites, so a repeated client keeps its last record. For example, the
        // table [A1, B, A2] with nothing held gives Fresh [A, B] and maps A to A2.
        if (!Known.contains(Id) && !Latest.contains(Id))
            Fresh.push_back(Id);
        Latest.insert(Id, &Client);
    }

    TClientsMerge Merge;
    Merge.SortColumn = SortColumn;
    Merge.Direction = Direction;
    // The list as the merge leaves it, before any new order: what stays, then what arrives.
    std::vector<const TClientNode*> Merged;
    Merged.reserve(Held.size() + Fresh.size());
    // Appended nodes land at the end regardless of the sort, so any arrival already calls for a
    // new order.
    bool Reorder = !Fresh.empty();
    for (std::uint32_t Position = 0; Position < Held.size(); ++Position) {
        // value() yields a null pointer for a client missing from the table. Gone positions are
        // pushed in ascending order, and MergedTable relies on that order.
        const TClientNode* Client = Latest.value(Held[Position].Data.CID);
        if (!Client) {
            Merge.Gone.push_back(Position);
            continue;
        }
        Merged.push_back(Client);
        // An unchanged client stays in Merged but gets no Renewed entry, so its node is not
        // rewritten and its views see no change.
        if (Fields(Held[Position]) == Fields(*Client))
            continue;
        // Only a change of what the list sorts by moves a node.
        if (SortColumn >= 0 && CompareClients(Held[Position], *Client, SortColumn) != 0)
            Reorder = true;
        // Renewed positions also ascend, in the held list's order.
        Merge.Renewed.emplace_back(Position, *Client);
    }
    for (const TCID Id : Fresh) {
        Merge.Fresh.push_back(*Latest.value(Id));
        Merged.push_back(Latest.value(Id));
    }
    // Changed leaves out Order, since a new order arises only when some node was added or renewed.
    Merge.Changed = !Merge.Gone.empty() || !Merge.Renewed.empty() || !Merge.Fresh.empty();

    // The order TVtNodeStore::Sort gives by the list's compare event: clients that compare
    // equal keep their order.
    if (Reorder && SortColumn >= 0) {
        // Order indexes Merged: the survivors in held order, then the arrivals. For example, names
        // [C, A, B] sorted ascending give Order [1, 2, 0]. In descending order the comparison
        // flips, but clients that compare equal keep their relative order either way.
        std::vector<std::uint32_t> Order(Merged.size());
        std::iota(Order.begin(), Order.end(), 0);
        std::stable_sort(Order.begin(), Order.end(), [&](std::uint32_t Left, std::uint32_t Right) {
            const int Result = CompareClients(*Merged[Left], *Merged[Right], SortColumn);
            return Direction == sdAscending ? Result < 0 : Result > 0;
        });
        // An identity order means nothing moves, so Order stays empty and ApplyMerge skips
        // Arrange.
        if (!std::is_sorted(Order.begin(), Order.end()))
            Merge.Order = std::move(Order);
    }
    return Merge;
}

std::optional<bool> TlxClientsModel::ApplyMerge(TVtNodeStore& Nodes, const THeldClients& Held,
    TClientsMerge&& Merge, int SortColumn, TVtSortDirection Direction)
{
    // The list must be the one copied: the same nodes in the same order, each with the record
    // copied (whose texts it still shares), sorted as the plan's order assumes.
    if (Nodes.RootNodeCount() != Held.Nodes.size() || Merge.SortColumn != SortColumn
        || (SortColumn >= 0 && Merge.Direction != Direction))
        return std::nullopt;
    // The count matched, so Position stays within Held.Nodes. A different node, or a record
    // rewritten since the copy, rejects the plan. Both checks run before anything is moved out of
    // Merge, so after nullopt the caller can still read Merge.
    std::size_t Position = 0;
    for (TVtNode Node = Nodes.GetFirstChild(TVtNode()); Node; Node = Nodes.GetNextSibling(Node), ++Position)
        if (Node != Held.Nodes[Position] || !SameRecord(Nodes.NodeData<TClientNode>(Node), Held.Records[Position]))
            return std::nullopt;

    // Departures and arrivals reach the views as removed and inserted rows, a new order as a
    // change of layout and new records as changed data: none of them resets the views, which
    // therefore keep their scroll position, selection and current row.
    std::vector<TVtNode> Gone;
    Gone.reserve(Merge.Gone.size());
    // Held positions are turned into node handles before any deletion shifts the positions.
    for (const std::uint32_t Each : Merge.Gone)
        Gone.push_back(Held.Nodes[Each]);
    // Deleting first leaves the survivors at positions 0 to First-1, the positions that Order
    // indexes. The new nodes follow them.
    Nodes.DeleteNodes(Gone);
    const std::uint32_t First = Nodes.RootNodeCount();
    // Raising the root count appends empty nodes, which the loop below fills.
    Nodes.SetRootNodeCount(First + std::uint32_t(Merge.Fresh.size()));

    Nodes.BeginUpdate();
    // If a move or an invalidation throws, the catch still closes the update before passing the
    // error on, so BeginUpdate and EndUpdate always stay paired.
    try {
        for (std::size_t Index = 0; Index < Merge.Fresh.size(); ++Index) {
            const TVtNode Node = Nodes.Child(TVtNode(), First + std::uint32_t(Index));
            // The records are moved out of Merge, so Merge cannot be applied a second time.
            Nodes.NodeData<TClientNode>(Node) = std::move(Merge.Fresh[Index]);
            Nodes.InvalidateNode(Node);
        }
        for (auto& [Each, Record] : Merge.Renewed) {
            // Each refers to a position in the held copy, mapped through Held.Nodes, not to the
            // node's current position after the deletions.
            Nodes.NodeData<TClientNode>(Held.Nodes[Each]) = std::move(Record);
            Nodes.InvalidateNode(Held.Nodes[Each]);
        }
    } catch (...) {
        Nodes.EndUpdate();
        throw;
    }
    Nodes.EndUpdate();
    if (!Merge.Order.empty())
        Nodes.Arrange(TVtNode(), Merge.Order);
    return Merge.Changed;
}

std::vector<TClientNode> TlxClientsModel::MergedTable(const THeldClients& Held, const TClientsMerge& Merge)
{
    std::vector<TClientNode> Table;
    // Rebuilds the list as PlanMerge's Merged held it before sorting, walking two cursors over the
    // ascending Gone and Renewed. For example, held [A, B, C] with Gone [1], Renewed [(2, C')] and
    // Fresh [D] gives [A, C', D].
    Table.reserve(Held.Records.size() - Merge.Gone.size() + Merge.Fresh.size());
    auto Gone = Merge.Gone.cbegin();
    auto Renewed = Merge.Renewed.cbegin();
    for (std::uint32_t Position = 0; Position < Held.Records.size(); ++Position) {
        if (Gone != Merge.Gone.cend() && *Gone == Position) {
            ++Gone;
            continue;
        }
        if (Renewed != Merge.Renewed.cend() && Renewed->first == Position)
            Table.push_back((Renewed++)->second);
        else
            Table.push_back(Held.Records[Position]);
    }
    Table.insert(Table.end(), Merge.Fresh.cbegin(), Merge.Fresh.cend());
    return Table;
}

QString TlxClientsModel::CellText(const TClientNode& Client, int Column)
{
    const TClientData& Data = Client.Data;
    switch (Column) {
    case ccDeviceName:
        return Data.DeviceName;
    case ccDeviceId:
        return Data.DeviceId;
    case ccBindingIp:
        return Data.BindingIp;
    case ccConnectTime:
        return TimeText(Data.ConnectTime);
    case ccUserName:
        return Data.UserName;
    case ccLoginTime:
        return TimeText(Data.LoginTime);
    case ccLicName:
        return Data.LicName;
    case ccAppName:
        return Data.AppName;
    case ccAppPlatform:
        return CaptionText(PlatformCaptions, Data.AppPlatform);
    case ccVersionInfo:
        return Data.VersionInfo;
    case ccLastReceive:
        // Seconds become a fraction of a day for DurationToText; 43200 seconds gives 0.5.
        return DurationToText(Client.LastReceiveInterval / double(kSecondsPerDay));
    default:
        return QString();
    }
}

int TlxClientsModel::CellImage(const TClientNode& Client, int Column)
{
    if (Column != ccActiveUser)
        return -1;
    // Column 0 shows whether a user is logged in: an empty user name means no user.
    return Client.Data.UserName.isEmpty() ? kNoUserImage : kActiveUserImage;
}

int TlxClientsModel::CompareClients(const TClientNode& Left, const TClientNode& Right, int Column)
{
    const TClientData& One = Left.Data;
    const TClientData& Other = Right.Data;
    switch (Column) {
    case ccDeviceName:
        // Device names use AnsiCompareText. The other texts use QString::compare, whose default is
        // case-sensitive.
        return AnsiCompareText(One.DeviceName, Other.DeviceName);
    case ccDeviceId:
        return One.DeviceId.compare(Other.DeviceId);
    case ccBindingIp:
        return One.BindingIp.compare(Other.BindingIp);
    case ccConnectTime:
        return CompareValues(One.ConnectTime, Other.ConnectTime);
    case ccUserName:
        return One.UserName.compare(Other.UserName);
    case ccLoginTime:
        return CompareValues(One.LoginTime, Other.LoginTime);
    case ccLicName:
        return One.LicName.compare(Other.LicName);
    case ccAppName:
        return One.AppName.compare(Other.AppName);
    // Columns without a case (0, platform, version, last receive) compare equal, so sorting by
    // them leaves the order as it is.
    default:
        return 0;
    }
}

bool TlxClientsModel::Sortable(int Column)
{
    // Relies on the sortable columns being contiguous in TClientColumn, from ccDeviceName to
    // ccAppName. A new sortable column needs both this range and a case in CompareClients.
    return Column >= ccDeviceName && Column <= ccAppName;
}

QString TlxClientsModel::CountText(int Count)
{
    return QStringLiteral("Počet klientů: %1").arg(Count);
}

TlxClientsModel::TServed TlxClientsModel::ForEachClient(const std::vector<TCID>& Clients,
    const QString& Operation, const TMarkup& ErrorText,
    const std::function<void(LumerixController&, TCID, const QString&, TCID)>& Action) const
{
    TServed Served;
    // An empty client list returns at once with Done set.
    for (const TCID Client : Clients) {
        try {
            // OnServed is told only after the call for that client returns without throwing.
            Action(FSession.LiveProxy(), FSession.ClientId(), FSession.Auth(), Client);
            if (OnServed)
                OnServed(Client);
        } catch (const ECallDropped&) {
            // The page was left: an action already sent goes on by itself, and the rest is not
            // sent.
            throw;
        } catch (const std::exception& Error) {
            // A call of unknown fate names its client in FateUnknown so that the page can hold it
            // back. Any other failure leaves FateUnknown empty. Either way the run stops with Done
            // false.
            if (CallFateUnknown(Error)) {
                Served.FateUnknown = Client;
                MessageError(MessageText(UnknownFateText(Error, Operation)));
            } else {
                MessageError(ErrorText);
            }
            return Served;
        }
    }
    Served.Done = true;
    return Served;
}

TlxClientsModel::TServed TlxClientsModel::SendMessage(const std::vector<TCID>& Clients, const QString& Text) const
{
    // The operation name appears only in the text shown for a call of unknown fate.
    return ForEachClient(Clients, QStringLiteral("PostMessage"), kSendMessageError,
        [&](LumerixController& Server, TCID Id, const QString& Auth, TCID Client) {
            Server.PostMessage(Id, Auth, Client, mtDialog, Text);
        });
}

TlxClientsModel::TServed TlxClientsModel::SendHalt(const std::vector<TCID>& Clients) const
{
    return ForEachClient(Clients, QStringLiteral("PostMessage"), kHaltError,
        [](LumerixController& Server, TCID Id, const QString& Auth, TCID Client) {
            Server.PostMessage(Id, Auth, Client, mtHalt, QString::fromUtf8(kHaltText));
        });
}

TlxClientsModel::TServed TlxClientsModel::Kick(const std::vector<TCID>& Clients) const
{
    return ForEachClient(Clients, QStringLiteral("ClientKick"), kHaltError,
        [](LumerixController& Server, TCID Id, const QString& Auth, TCID Client) {
            Server.ClientKick(Id, Auth, Client);
        });
}

bool TlxClientsModel::ClearBans() const
{
    // The confirmation is shown only when Call reports success.
    const bool Cleared = FSession.Call([](LumerixController& Server, TCID Id, const QString& Auth) {
        Server.ClearBans(Id, Auth);
    });
    if (Cleared)
        MessageInfo(kBansCleared);
    return Cleared;
}
