#pragma once
#include "console/soap/AscTypes.h"
#include "foundation/Markup.h"
#include "platform/vtree/VtNode.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class LumerixController;
class TlxSession;
class TVtNodeStore;

// One connected client as the client list keeps it: the server's record and the seconds since the
// client last picked up its messages.
struct TClientNode
{
    TClientData Data;
    qint32 LastReceiveInterval = 0;
};

// The columns of the client list.
enum TClientColumn {
    ccActiveUser,
    ccDeviceName,
    ccDeviceId,
    ccBindingIp,
    ccConnectTime,
    ccUserName,
    ccLoginTime,
    ccLicName,
    ccAppName,
    ccAppPlatform,
    ccVersionInfo,
    ccLastReceive,
    ccColumnCount
};

// Images of the first column: a client with a logged-in user, one without.
inline constexpr int kActiveUserImage = 126;
inline constexpr int kNoUserImage = 159;

// What the page "Připojení klienti" shows and does, without the page: the client table read from
// the server, the texts, images and order of the list's cells, the merge of a table into the
// list's nodes, and the calls of its buttons. Main thread.
class TlxClientsModel
{
public:
    // Session is borrowed and must outlive the model.
    explicit TlxClientsModel(const TlxSession& Session);

    // The server's client table, asked for and read off the window's thread (TlxSession::Fetch).
    // Throws, with a message for the user, when the session is not connected, the call fails or
    // the answer is no well-formed document.
    std::vector<TClientNode> LoadClientTable() const;
    // The same table, merged into a list as Held found it: asked for, read and planned
    // (PlanMerge) on a call thread, so that the window's thread only carries the plan out.
    struct THeldClients;
    struct TClientsMerge;
    TClientsMerge LoadClientMerge(
        std::shared_ptr<const THeldClients> Held, int SortColumn, TVtSortDirection Direction) const;
    // The client table document: a TClientData and "last-receive-interval" of every element
    // "client" of the root (names ignoring letter case), in document order. Throws for an empty
    // text or one that is no well-formed document, EAnswerField for a value that does not fit its
    // field (a client identifier that is no cardinal), and EListTooLarge for more clients than
    // kClientListBound (counted before any is decoded).
    static std::vector<TClientNode> ClientTableFromXml(const QString& Text);

    // Makes the nodes at the top level of Nodes (whose node data is TClientNode) those of
    // Clients, by client identifier: a known client's node takes the new record, a new client
    // gets a node appended, a node whose client is gone is deleted; the nodes that stay keep
    // their selection and focus. A client listed twice keeps the last record. The new records go
    // in inside one update of the store; when a node was added or a record changed in what the
    // list sorts by, the top level is sorted again by SortColumn (none below zero). The views of
    // the store are never reset by it: they see removed and inserted rows, changed data and a
    // new order. True when anything changed. PlanMerge and ApplyMerge in one.
    static bool MergeClients(TVtNodeStore& Nodes, const std::vector<TClientNode>& Clients,
        int SortColumn, TVtSortDirection Direction);

    // The clients of the list as it stands, in list order: what a merge is planned against off
    // the window's thread (the records are copies, which share their texts with the nodes').
    struct THeldClients
    {
        std::vector<TVtNode> Nodes;
        std::vector<TClientNode> Records;
    };
    static THeldClients HeldClients(TVtNodeStore& Nodes);

    // What a merge of a table changes in a list, planned from a copy of the list alone: the work
    // of MergeClients that grows with the list (matching, comparing, sorting), which at the
    // list's bound is too long for the window's thread.
    struct TClientsMerge
    {
        std::vector<std::uint32_t> Gone;  // positions in the list of the clients that left
        std::vector<std::pair<std::uint32_t, TClientNode>> Renewed;  // a position's new record
        std::vector<TClientNode> Fresh;  // the clients that arrive, in table order
        // Empty while the order stays; else the new order of the list without the clients that
        // left and with those that arrive appended (TVtNodeStore::Arrange).
        std::vector<std::uint32_t> Order;
        bool Changed = false;
        int SortColumn = -1;  // what the order was found by
        TVtSortDirection Direction = sdAscending;
    };
    static TClientsMerge PlanMerge(const std::vector<TClientNode>& Held,
        const std::vector<TClientNode>& Clients, int SortColumn, TVtSortDirection Direction);
    // Carries out Merge, planned against Held, in Nodes sorted by SortColumn in Direction: true
    // when anything changed. Nothing happens, Merge stays as it is, and nullopt is returned when
    // the list is no longer as Held found it (a node, its order or a record changed since) or
    // the merge was planned for another order.
    static std::optional<bool> ApplyMerge(TVtNodeStore& Nodes, const THeldClients& Held,
        TClientsMerge&& Merge, int SortColumn, TVtSortDirection Direction);
    // The list that Merge makes of Held: a table that merges so into any list.
    static std::vector<TClientNode> MergedTable(const THeldClients& Held, const TClientsMerge& Merge);

    // A cell's text (column 0 has none).
    static QString CellText(const TClientNode& Client, int Column);
    // The image of column 0 (kActiveUserImage or kNoUserImage); -1 for the other columns.
    static int CellImage(const TClientNode& Client, int Column);
    // The order of two clients by Column: below zero when Left goes first, zero for equal clients
    // and for the columns that do not sort.
    static int CompareClients(const TClientNode& Left, const TClientNode& Right, int Column);
    // Whether the list sorts by the column.
    static bool Sortable(int Column);

    // "Počet klientů: " and the count.
    static QString CountText(int Count);

    // What a button's calls came to: whether every one succeeded, and the client whose call's
    // fate is unknown (its request went out, its answer was lost: CallFateUnknown), if any.
    struct TServed
    {
        bool Done = false;
        std::optional<TCID> FateUnknown;
    };

    // Buttons. Each serves the given clients in order and stops at the first failure, which is
    // shown with MessageError: a call that was not carried out (the server refused it, or it was
    // never sent) by the button's fixed text, a call of unknown fate by a text that says so
    // (UnknownFateText) and never as failed. The clients served before it keep what they got.
    // A call dropped because its page was left (ECallDropped) ends the run and is thrown on.
    // "Poslat zprávu": the text as a dialog message.
    TServed SendMessage(const std::vector<TCID>& Clients, const QString& Text) const;
    // "Poslat ukončení": the request to shut down, with its fixed text.
    TServed SendHalt(const std::vector<TCID>& Clients) const;
    // "Ukončit klienta": ends the clients' connections.
    TServed Kick(const std::vector<TCID>& Clients) const;
    // Told of each client that a button's call served (its call answered).
    std::function<void(TCID Client)> OnServed;
    // "Vymazat bany": clears the server's login bans and tells so with MessageInfo; a failure is
    // shown with its own message.
    bool ClearBans() const;

    static constexpr char kHaltText[] = "Aplikace bude vzdáleně ukončena operátorem!";
    static constexpr char kSendMessageError[] = "Chyba při posílání zprávy!";
    static constexpr char kHaltError[] = "Chyba při vzdáleném ukončování aplikace!";
    static constexpr char kBansCleared[] = "Zrušeny všechny přihlašovací bany";

private:
    // Runs Action, a call of Operation, for each client until one throws; a failure that was not
    // carried out is shown as ErrorText, one of unknown fate as such.
    TServed ForEachClient(const std::vector<TCID>& Clients, const QString& Operation, const TMarkup& ErrorText,
        const std::function<void(LumerixController&, TCID, const QString&, TCID)>& Action) const;

    const TlxSession& FSession;
};
