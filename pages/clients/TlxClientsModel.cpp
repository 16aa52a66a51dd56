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

#include <exception>
#include <tuple>

namespace {

QString TimeText(TDateTime Value)
{
    return Value.Value > 0 ? DateTimeToStr(Value) : QString();
}

int CompareValues(auto Left, auto Right)
{
    return Left < Right ? -1 : Right < Left ? 1 : 0;
}

// Every field that the list shows or sorts by, and the rest of the record, so that a client
// whose record did not change is left alone.
auto Fields(const TClientNode& Client)
{
    const TClientData& Data = Client.Data;
    return std::tie(Data.CID, Data.ClientVersion, Data.LicName, Data.AppName, Data.AppPlatform,
        Data.AppVersion, Data.DeviceId, Data.BindingIp, Data.DeviceName, Data.VersionInfo,
        Data.BuildTime, Data.SystemInfo, Data.ModelInfo, Data.ConnectTime, Data.LoginTime,
        Data.LastReceive, Data.UserID, Data.UserName, Client.LastReceiveInterval);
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

std::vector<TClientNode> TlxClientsModel::ClientTableFromXml(const QString& Text)
{
    return ReadAnswer(Text, QStringLiteral("ClientDataTable"), [](const IXmlNode* Root) {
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
    QHash<TCID, TVtNode> Known;
    Known.reserve(qsizetype(Nodes.RootNodeCount()));
    for (TVtNode Node = Nodes.GetFirstChild(TVtNode()); Node; Node = Nodes.GetNextSibling(Node))
        Known.insert(Nodes.NodeData<TClientNode>(Node).Data.CID, Node);

    // The last record of each client, and the clients that are new, in table order.
    QHash<TCID, const TClientNode*> Latest;
    Latest.reserve(qsizetype(Clients.size()));
    std::vector<TCID> Fresh;
    for (const TClientNode& Client : Clients) {
        const TCID Id = Client.Data.CID;
        if (!Known.contains(Id) && !Latest.contains(Id))
            Fresh.push_back(Id);
        Latest.insert(Id, &Client);
    }

    // Departures and arrivals reach the views as removed and inserted rows, a new order as a
    // change of layout and new records as changed data: none of them resets the views, which
    // therefore keep their scroll position, selection and current row.
    std::vector<TVtNode> Gone;
    for (auto Each = Known.cbegin(); Each != Known.cend(); ++Each) {
        if (!Latest.contains(Each.key()))
            Gone.push_back(Each.value());
    }
    Nodes.DeleteNodes(Gone);
    const std::uint32_t First = Nodes.RootNodeCount();
    Nodes.SetRootNodeCount(First + std::uint32_t(Fresh.size()));

    bool Reorder = !Fresh.empty();
    bool Changed = !Gone.empty() || !Fresh.empty();
    Nodes.BeginUpdate();
    try {
        for (std::size_t Index = 0; Index < Fresh.size(); ++Index) {
            const TVtNode Node = Nodes.Child(TVtNode(), First + std::uint32_t(Index));
            Nodes.NodeData<TClientNode>(Node) = *Latest.value(Fresh[Index]);
            Nodes.InvalidateNode(Node);
        }
        for (auto Each = Known.cbegin(); Each != Known.cend(); ++Each) {
            const TClientNode* Client = Latest.value(Each.key());
            if (!Client)
                continue;
            TClientNode& Held = Nodes.NodeData<TClientNode>(Each.value());
            if (Fields(Held) == Fields(*Client))
                continue;
            // Only a change of what the list sorts by moves a node.
            if (SortColumn >= 0 && CompareClients(Held, *Client, SortColumn) != 0)
                Reorder = true;
            Held = *Client;
            Nodes.InvalidateNode(Each.value());
            Changed = true;
        }
    } catch (...) {
        Nodes.EndUpdate();
        throw;
    }
    Nodes.EndUpdate();
    if (Reorder && SortColumn >= 0)
        Nodes.Sort(TVtNode(), SortColumn, Direction, false);
    return Changed;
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
        return DurationToText(Client.LastReceiveInterval / double(kSecondsPerDay));
    default:
        return QString();
    }
}

int TlxClientsModel::CellImage(const TClientNode& Client, int Column)
{
    if (Column != ccActiveUser)
        return -1;
    return Client.Data.UserName.isEmpty() ? kNoUserImage : kActiveUserImage;
}

int TlxClientsModel::CompareClients(const TClientNode& Left, const TClientNode& Right, int Column)
{
    const TClientData& One = Left.Data;
    const TClientData& Other = Right.Data;
    switch (Column) {
    case ccDeviceName:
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
    default:
        return 0;
    }
}

bool TlxClientsModel::Sortable(int Column)
{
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
    for (const TCID Client : Clients) {
        try {
            Action(FSession.LiveProxy(), FSession.ClientId(), FSession.Auth(), Client);
            if (OnServed)
                OnServed(Client);
        } catch (const ECallDropped&) {
            // The page was left: an action already sent goes on by itself, and the rest is not
            // sent.
            throw;
        } catch (const std::exception& Error) {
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
    const bool Cleared = FSession.Call([](LumerixController& Server, TCID Id, const QString& Auth) {
        Server.ClearBans(Id, Auth);
    });
    if (Cleared)
        MessageInfo(kBansCleared);
    return Cleared;
}
