#pragma once
#include "foundation/Exception.h"
#include "foundation/XmlNode.h"
#include "platform/soap/SoapAnswerWatch.h"

#include <QString>

#include <memory>
#include <vector>

// The lists that the server sends, each with the most items the console reads of it. A list is
// counted where it is read, before its items are decoded, reserved for or shown; a longer one is
// refused as a whole with EListTooLarge, whose message names the list and its bound, and the
// caller treats that as any other failed read of the list: nothing of it is shown and nothing is
// sent back to the server.
//
// Each bound lies well above what a large installation holds, and low enough that the console
// reads, decodes and shows a list at its bound within about a second (the clients table within a
// fraction of its one-second tick); the benchmarks in bench/ measure the lists that a page load or
// a tick reads.

// How many items one kind of list may hold, and the words of its message.
struct TListBound
{
    int Limit;
    const char* List;  // the message's subject: "Seznam uživatelů"
    const char* Items;  // what is counted, after the number: "uživatelů"
};

// A list of more items than its bound.
class EListTooLarge : public Exception
{
public:
    using Exception::Exception;
};

// The login names of UserList and the members of a group: a large town or region keeps a few
// thousand accounts; 100 000 read, sort and show in a few tenths of a second.
inline constexpr TListBound kUserListBound {100000, "Seznam uživatelů", "uživatelů"};
// GroupList: groups are far fewer than users (tens, at most a few hundred).
inline constexpr TListBound kGroupListBound {20000, "Seznam skupin", "skupin"};
// GetDatabaseList: a server serves tens to a few hundred databases.
inline constexpr TListBound kDatabaseListBound {20000, "Seznam databází", "databází"};
// GetLicenceList and the applications of a user or a group: a server runs a few tens of client
// applications, and some actions make a call per application.
inline constexpr TListBound kApplicationListBound {2000, "Seznam aplikací", "aplikací"};
// ClientDataTable, read and merged at every one-second tick: the largest installations see a few
// thousand connected clients; the table's call and decode cost a tenth of the tick or so at the
// bound, twice the bound's clients more than half of it.
inline constexpr TListBound kClientListBound {10000, "Seznam připojených klientů", "klientů"};
// DeviceList: the portable devices registered with one application, a few hundred to a few
// thousand; their records are as large as a client's.
inline constexpr TListBound kDeviceListBound {20000, "Seznam zařízení", "zařízení"};
// PluginList, read at every one-second tick: a server loads a few tens of plug-ins.
inline constexpr TListBound kPluginListBound {2000, "Seznam pluginů", "pluginů"};
// The projects of the synchronisation, transfer and update state, read at every one-second tick:
// a server runs a few tens of projects of each module.
inline constexpr TListBound kProjectListBound {2000, "Seznam projektů", "projektů"};
// The sections of a portable application's download list, and the nodes of the tree that shows
// them (each section with its files and the folders of its key path): a large application offers
// a few thousand sections; the tree at its bound is built and shown in about a second.
inline constexpr TListBound kPortableSectionBound {100000, "Seznam souborů ke stažení", "sekcí"};
inline constexpr TListBound kPortableNodeBound {500000, "Seznam souborů ke stažení", "uzlů stromu"};
// DatabaseListTables, the tables of a database offered for sharing or transfer: a GIS
// application's database holds tens to a few thousand tables; the table picker shows this many
// within about a second.
inline constexpr TListBound kTableListBound {20000, "Seznam tabulek databáze", "tabulek"};
// RemoteAccessList: the accounts of remote consoles, a few to a few hundred.
inline constexpr TListBound kRemoteUserListBound {20000, "Seznam uživatelů vzdáleného přístupu", "uživatelů"};
// DirList: the subfolders of one folder of the server; a data folder holds a few thousand.
inline constexpr TListBound kDirListBound {100000, "Seznam adresářů", "adresářů"};
// The servers and the tables of a synchronisation project (SyncProjectGetServers,
// SyncProjectGetTables) and the servers an application is synchronised with (DownloadServerList):
// a project links a few to a few hundred servers and shares tens to a few thousand tables; the
// project's dialogs show this many within about a second.
inline constexpr TListBound kSyncServerListBound {20000, "Seznam serverů synchronizace", "serverů"};
inline constexpr TListBound kSyncTableListBound {20000, "Seznam tabulek synchronizace", "tabulek"};
// The records of one log or telemetry batch need no bound of their own: a batch's count is
// checked against its bytes (pages/shared/DownloadBatch.h), whose answer the transport caps, and
// the records are fixed-size values written to the local table as they come.

// The lists are also counted while the server's answer arrives, before it is read at all
// (ISoapAnswerWatch, named in the operation table for each listing operation): the answer of a list
// longer than its bound is refused at its first item past the bound, so that refusing a list costs
// no more than receiving one at its bound. The watch counts the start tags of the list's items in
// the answer's text (where the list document travels escaped, "&lt;user ", or in a CDATA section,
// "<user "), letter case ignored; the reader's count stays, for answers written otherwise.
//
// The watch of an answer whose list items are the elements Element of a document sent as text.
std::shared_ptr<ISoapAnswerWatch> CountedItemsWatch(const char* Element, const TListBound& Bound);
// The watches of the listing operations (LumerixController.ops).
std::shared_ptr<ISoapAnswerWatch> UserListWatch();
std::shared_ptr<ISoapAnswerWatch> MembershipListWatch();
std::shared_ptr<ISoapAnswerWatch> GroupListWatch();
std::shared_ptr<ISoapAnswerWatch> DatabaseListWatch();
std::shared_ptr<ISoapAnswerWatch> LicenceListWatch();
std::shared_ptr<ISoapAnswerWatch> ClientListWatch();
std::shared_ptr<ISoapAnswerWatch> DeviceListWatch();
std::shared_ptr<ISoapAnswerWatch> PluginListWatch();
std::shared_ptr<ISoapAnswerWatch> ProjectListWatch();
std::shared_ptr<ISoapAnswerWatch> SyncServerListWatch();
std::shared_ptr<ISoapAnswerWatch> SyncTableListWatch();

// EListTooLarge "<List> je příliš velký: má více než <Limit> <Items>.", the bound written with a
// blank before each group of three digits.
[[noreturn]] void ThrowListTooLarge(const TListBound& Bound);
// Throws EListTooLarge when Count exceeds the bound.
void CheckListCount(qsizetype Count, const TListBound& Bound);

// The children of Node named Name (ignoring letter case), in document order; empty for a null
// node. One pass over the children, so long lists read in linear time.
std::vector<std::shared_ptr<IXmlNode>> ChildrenNamed(const IXmlNode* Node, const QString& Name);
// The same for the items of a list: throws EListTooLarge as soon as it meets one more than the
// bound, before the rest is looked at.
std::vector<std::shared_ptr<IXmlNode>> ChildrenNamed(
    const IXmlNode* Node, const QString& Name, const TListBound& Bound);
