#pragma once
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <vector>

class TRegistry;
class TSecretStore;

// One saved server connection. The password lives in memory only; on disk it is kept by a
// TSecretStore under a key that the stored entry names (SecretId): each save that sets an entry
// keeps its password under a new key, so that the list written in one step names the password
// given for the entry as written, never one given for another address.
struct TConnection
{
    QString Caption;  // unique among the saved connections without regard to letter case
    QString Address;  // host name or address, no scheme
    bool Https = false;
    int Port = 8404;
    QString UserName;
    QString Password;
    // The stored password could not be read: Password is unknown (not empty), is never written
    // over the stored one and is never sent to a server.
    bool PasswordUnread = false;
    // Another console removed the connection while it was this console's current one: it stays in
    // this console's list, unsaved, until the user picks another entry.
    bool RemovedElsewhere = false;
    // What names the stored password's key (random, new at each save that sets the entry); empty
    // for an entry that an older version of the console stored, whose password is kept under its
    // lower-case caption alone.
    QString SecretId;

    bool operator==(const TConnection&) const = default;
};

enum TConnectionState { csConnecting, csOk, csError };

// The parts of a saved connection that a change sets.
enum TConnectionField : unsigned {
    cfCaption = 1,  // the spelling of the caption (its letter case)
    cfAddress = 2,
    cfHttps = 4,
    cfPort = 8,
    cfUserName = 16,
    cfPassword = 32,
    cfAll = 63,
};

// One thing the user did to the saved connections, naming its entry by identity (the caption
// without regard to letter case): the entry removed, or the Fields of Entry set (all of them for
// an entry added or written over, which adds it where it is not stored).
struct TConnectionChange
{
    bool Remove = false;
    unsigned Fields = cfAll;
    TConnection Entry;

    bool operator==(const TConnectionChange&) const = default;
};

// The saved connections in caption order and the current one (-1 or any negative value: the
// direct local connection), as one console sees them.
struct TConnectionList
{
    std::vector<TConnection> Items;
    int Index = -1;
    // What the user did to the list since it was last read or written, in order: what a save
    // applies to the list stored then. Reading a password (a login) is no change.
    std::vector<TConnectionChange> Changes;

    int Count() const { return static_cast<int>(Items.size()); }
    bool IsDirect() const { return Index < 0 || Index >= Count(); }

    // The position of the last entry whose caption equals Caption ignoring letter case; -1.
    int FindCaption(const QString& Caption) const;
    // Adds Connection, or replaces the entry of the same caption when Overwrite(existing caption)
    // agrees; the added or replaced entry becomes current and the change is kept for the save.
    // False (nothing changed, the current entry stays) when Overwrite declined.
    bool Add(TConnection Connection, const std::function<bool(const QString&)>& Overwrite);
    // Gives the entry at Position the values of Connection (a caption differing in letter case at
    // most); the fields that differ are kept as the change for the save.
    void Edit(int Position, const TConnection& Connection);
    // Removes the entry at Position (the change kept for the save); the current entry stays
    // current, the next one takes the place of a current one removed, the previous one when it
    // was the last, the direct local connection when none is left.
    void RemoveAt(int Position);
    // Removes the current saved connection (RemoveAt).
    void DeleteCurrent();
    // Makes the entry shown at Position of the drop-down current (0: the direct local connection,
    // N: Items[N - 1]), by its caption: the entries that another console removed leave the list
    // unless it is the one picked. The position is read before anything else changes the list.
    void Pick(int Position);
};

// The registry key of the saved connections.
inline constexpr char kConnectionsKey[] = "\\Software\\Orvinel\\Pelkor\\Cfg";
// The most saved connections read or written. Each is added by hand and shown in one list, so a
// real list holds a handful; a stored count past this is damage, not a list.
inline constexpr int kMaxSavedConnections = 1000;

// The one rule of a stored port (a saved connection's, the direct local connection's): a number
// from 1 to 65535. A 0 reaches no server and a larger number is never cut to 16 bits: each is
// told when it is read.
inline constexpr int kMinStoredPort = 1;
inline constexpr int kMaxStoredPort = 65535;
bool IsStoredPort(qint64 Port);
// "1 až 65535", for the messages that refuse a port.
QString StoredPortRangeText();

// Reads the password of Connection from Secrets; false (PasswordUnread set, Password empty) when
// the store cannot be read or keeps none for it: a listed connection has its password kept, an
// empty one too, so a missing one is never taken for an empty one.
bool ReadPassword(TSecretStore& Secrets, TConnection& Connection);
// Reads the list from the registry, the passwords from Secrets in one reading of it (an unreadable
// or missing one marks its entry PasswordUnread), into Items; Changes is emptied. An index beyond
// the list selects the direct local connection. Reading writes nothing. A damaged list is read as
// far as it holds entries: every entry stored below kMaxSavedConnections is read whatever the
// count says (a count that is missing, no number in 0 to kMaxSavedConnections, or other than the
// entries stored is not trusted), an entry that is missing is left out (the index follows the
// entries it pointed at), a value that is missing or of another type is left at its default (an
// entry without a name is damaged too). List then holds every entry read and ERegistryException
// says in Czech what is wrong, naming the settings file, and what the user can do; it says so too
// when the passwords cannot be read (with the store's reason). The list is read from one version of
// the settings file, however often another console replaces it meanwhile. Throws
// ERegistryException on a registry failure too (what was read so far stays in List).
void ReadConnections(TRegistry& Registry, TSecretStore& Secrets, TConnectionList& List);
// What a console does once at its start, before it reads the list, when it can have both stores'
// locks at once (else nothing): removes the temporary files that a save stopped part way (the
// program killed) left beside the settings file and the secrets file, and, when the stored list
// is read whole, the connections' secrets known to be garbage: those of a listed connection's
// caption that its entry no longer names while the one it names is kept (a save stopped after it
// gave the entry a new key). Nothing is removed on account of a list that is missing or cannot be
// read whole, and a secret of a caption that the list lacks is never removed: it may be the one
// password of a list stored elsewhere (a settings file put back), and an orphan costs less. What
// the user is to be told, in Czech, naming the settings file: no list is stored while the store
// keeps passwords of connections (the settings file moved away or replaced), and what to do; empty
// when there is nothing to tell.
QString TidyConnectionStores(TRegistry& Registry, TSecretStore& Secrets);
// The captions of the connections that this console changed (added, edited or removed) and that
// are not stored yet: what a save still has to write, empty when the list is stored as it is.
QStringList UnsavedConnections(const TConnectionList& List);

// Saves this console's changes of the list, where several consoles of the user may save theirs,
// as one step under the settings file's lock and the secret store's (LockChanges), which no other
// console's save enters: it reads the list and the passwords stored now and applies to them
// List.Changes in their order, each to the entry of its identity: a removal removes it, a change
// sets its fields (one of an entry no longer stored is dropped, an entry added or written over
// is added in caption order); every other stored connection stays as stored and where it stands;
// the stored current index is this console's. Each entry set gets its password under a new key
// (see TConnection), written before the list that names it (a change that gives no password
// takes the stored one along), and the secrets of the entries it removed or gave a new key go
// after it, with those known to be garbage when the stored list was read whole (see
// TidyConnectionStores). So a stop at any point (the program killed) leaves the old list
// or the new one, each entry with the password it was given for its address, never one given for
// another address; a secret that cannot be removed then is only logged (no connection names it).
// A stored list that cannot be read whole loses none of its entries: each entry read is written
// again, and a key that is no entry read is left as it is; with no list stored at all (a settings
// file moved away while the console runs), the list this console shows is written with its
// changes. List then holds the result, Changes empty, the passwords of the
// others' connections as stored, and its current entry where it now stands; a current entry that
// another console removed stays current in List, marked RemovedElsewhere, and is neither written
// nor counted as this console's change. False, with nothing changed and List as it was, when
// another program holds either lock (no lock is waited for) or another save of this process is
// under way: the caller saves again later. A password that cannot be kept, or a registry file
// that cannot be written (a full disk, a spoiled file), changes nothing: the passwords changed so
// far are put back and the stored list stays whole; ERegistryException then says why (List is as
// it was, its changes kept for the next save). Each store is read once for the whole list, so
// that a save costs in proportion to the list's length. A list longer than kMaxSavedConnections
// is not written.
bool WriteConnections(TRegistry& Registry, TSecretStore& Secrets, TConnectionList& List);

