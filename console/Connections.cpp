#include "console/Connections.h"

#include "console/SecretStore.h"
#include "foundation/Log.h"
#include "foundation/TextRules.h"
#include "platform/registry/Registry.h"

#include <QHash>
#include <QRandomGenerator>
#include <QMap>
#include <QScopedValueRollback>
#include <QSet>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

QString EntryKey(int Index)
{
    return QString::fromLatin1(kConnectionsKey) + QStringLiteral("\\Connection") + QString::number(Index);
}

// The key of an entry's secret: the one its stored entry names, or for an entry stored by an
// older version of the console, its lower-case caption alone.
QString SecretKey(const TConnection& Entry)
{
    const QString Legacy = QStringLiteral("connection:") + Entry.Caption.toLower();
    return Entry.SecretId.isEmpty() ? Legacy : Legacy + QLatin1Char('|') + Entry.SecretId;
}

// A new name of an entry's secret: 128 random bits in hex.
QString NewSecretId()
{
    quint64 Bits[2];
    QRandomGenerator::system()->fillRange(Bits);
    return QStringLiteral("%1%2").arg(Bits[0], 16, 16, QLatin1Char('0')).arg(Bits[1], 16, 16, QLatin1Char('0'));
}

// The position of the entry whose caption equals Caption ignoring letter case (as the list
// compares captions); -1.
int CaptionPosition(const std::vector<TConnection>& Entries, const QString& Caption)
{
    for (int Position = 0; Position < int(Entries.size()); ++Position) {
        if (AnsiCompareText(Entries[Position].Caption, Caption) == 0)
            return Position;
    }
    return -1;
}

// Puts Entry into its place in caption order in Entries; its position.
int InsertSorted(std::vector<TConnection>& Entries, TConnection Entry)
{
    Entries.push_back(std::move(Entry));
    int Position = int(Entries.size()) - 1;
    for (; Position > 0 && AnsiCompareText(Entries[Position - 1].Caption, Entries[Position].Caption) > 0;
         --Position)
        std::swap(Entries[Position - 1], Entries[Position]);
    return Position;
}

// Applies Change to Entries: the entry of its identity removed, or its fields set (an entry that
// is not there is added, in caption order, only by a change that sets every field). The position
// of the entry set; -1 when none is (removed, or a change of an entry that is gone).
int ApplyChange(std::vector<TConnection>& Entries, const TConnectionChange& Change)
{
    const TConnection& Given = Change.Entry;
    int At = CaptionPosition(Entries, Given.Caption);
    if (Change.Remove) {
        for (; At >= 0; At = CaptionPosition(Entries, Given.Caption))
            Entries.erase(Entries.begin() + At);
        return -1;
    }
    if (At < 0) {
        if (Change.Fields != cfAll)
            return -1;
        TConnection Added = Given;
        Added.PasswordUnread = Added.RemovedElsewhere = false;
        return InsertSorted(Entries, std::move(Added));
    }
    TConnection& Entry = Entries[At];
    if (Change.Fields & cfCaption)
        Entry.Caption = Given.Caption;
    if (Change.Fields & cfAddress)
        Entry.Address = Given.Address;
    if (Change.Fields & cfHttps)
        Entry.Https = Given.Https;
    if (Change.Fields & cfPort)
        Entry.Port = Given.Port;
    if (Change.Fields & cfUserName)
        Entry.UserName = Given.UserName;
    if (Change.Fields & cfPassword) {
        Entry.Password = Given.Password;
        Entry.PasswordUnread = false;
    }
    return At;
}

// The position that a key of the list's entries ("Connection" and a decimal number, letter case
// ignored) stands for; -1 for any other key.
int EntryPosition(const QString& Key)
{
    static const QString Prefix = QStringLiteral("Connection");
    if (!Key.startsWith(Prefix, Qt::CaseInsensitive) || Key.size() == Prefix.size())
        return -1;
    const QStringView Digits = QStringView(Key).mid(Prefix.size());
    if (Digits.size() > 1 && Digits.front() == QLatin1Char('0'))
        return -1;  // "Connection01" is not the key of an entry
    int Position = 0;
    for (const QChar Digit : Digits) {
        if (Digit < QLatin1Char('0') || Digit > QLatin1Char('9') || Position > kMaxSavedConnections)
            return -1;
        Position = Position * 10 + (Digit.unicode() - '0');
    }
    return Position;
}

// An integer value of the open key; none when it is missing or of another type.
std::optional<int> IntegerValue(TRegistry& Registry, const QString& Name)
{
    try {
        return Registry.ReadInteger(Name);
    } catch (const ERegistryException&) {
        return std::nullopt;
    }
}

}  // namespace

int TConnectionList::FindCaption(const QString& Caption) const
{
    int Found = -1;
    for (int Position = 0; Position < Count(); ++Position) {
        if (AnsiCompareText(Items[Position].Caption, Caption) == 0)
            Found = Position;
    }
    return Found;
}

bool TConnectionList::Add(
    TConnection Connection, const std::function<bool(const QString&)>& Overwrite)
{
    const int Found = FindCaption(Connection.Caption);
    if (Found >= 0 && !Overwrite(Connection.Caption))
        return false;
    Connection.PasswordUnread = Connection.RemovedElsewhere = false;
    Changes.push_back({false, cfAll, Connection});
    if (Found >= 0) {
        Items[Found] = std::move(Connection);
        Index = Found;
    } else
        Index = InsertSorted(Items, std::move(Connection));
    return true;
}

void TConnectionList::Edit(int Position, const TConnection& Connection)
{
    TConnection& Entry = Items[Position];
    unsigned Fields = 0;
    if (Entry.Caption != Connection.Caption)
        Fields |= cfCaption;
    if (Entry.Address != Connection.Address)
        Fields |= cfAddress;
    if (Entry.Https != Connection.Https)
        Fields |= cfHttps;
    if (Entry.Port != Connection.Port)
        Fields |= cfPort;
    if (Entry.UserName != Connection.UserName)
        Fields |= cfUserName;
    if (Entry.Password != Connection.Password || (Entry.PasswordUnread && !Connection.PasswordUnread))
        Fields |= cfPassword;
    if (Fields == 0)
        return;
    Changes.push_back({false, Fields, Connection});
    ApplyChange(Items, Changes.back());
}

void TConnectionList::Pick(int Position)
{
    const QString Caption = Position > 0 && Position <= Count() ? Items[Position - 1].Caption : QString();
    std::erase_if(Items, [&Caption](const TConnection& Entry) {
        return Entry.RemovedElsewhere && Entry.Caption != Caption;
    });
    Index = Caption.isEmpty() ? -1 : FindCaption(Caption);
}

void TConnectionList::RemoveAt(int Position)
{
    if (Position < 0 || Position >= Count())
        return;
    TConnectionChange Removal {true, 0, {}};
    Removal.Entry.Caption = Items[Position].Caption;
    // One that another console removed is no change of this console's.
    if (!Items[Position].RemovedElsewhere)
        Changes.push_back(std::move(Removal));
    Items.erase(Items.begin() + Position);
    if (Position < Index)
        --Index;
    else if (Index > Count() - 1)
        Index = Count() - 1;
}

void TConnectionList::DeleteCurrent()
{
    if (!IsDirect())
        RemoveAt(Index);
}

bool IsStoredPort(qint64 Port)
{
    return Port >= kMinStoredPort && Port <= kMaxStoredPort;
}

QString StoredPortRangeText()
{
    return QStringLiteral("%1 až %2").arg(kMinStoredPort).arg(kMaxStoredPort);
}

namespace {

// Gives Entry its password as Read (the store's secrets by key) holds it; one that Read lacks is
// unread, and logged so.
void TakePassword(const QHash<QString, QString>& Read, TConnection& Entry)
{
    const auto Found = Read.constFind(SecretKey(Entry));
    Entry.PasswordUnread = Found == Read.cend();
    Entry.Password = Entry.PasswordUnread ? QString() : *Found;
    if (Entry.PasswordUnread)
        WriteLog(mtWrn,
            QStringLiteral("Heslo připojení ") + Entry.Caption + QStringLiteral(" nelze přečíst."));
}

// Reads the passwords of Entries from Secrets as ReadPassword does, in one reading of the store.
void ReadPasswords(TSecretStore& Secrets, const std::vector<TConnection*>& Entries)
{
    if (Entries.empty())
        return;
    QStringList Keys;
    for (const TConnection* Entry : Entries)
        Keys.append(SecretKey(*Entry));
    QHash<QString, QString> Read;
    Secrets.ReadMany(Keys, Read);
    for (TConnection* Entry : Entries)
        TakePassword(Read, *Entry);
}

}  // namespace

bool ReadPassword(TSecretStore& Secrets, TConnection& Connection)
{
    ReadPasswords(Secrets, {&Connection});
    return !Connection.PasswordUnread;
}

namespace {

// The saved connections as the registry stores them now, without their passwords.
struct TStoredList
{
    std::vector<TConnection> Entries;  // every entry read, in stored order
    int Index = -1;  // the stored current entry's position in Entries; -1 when it names none
    // What keeps the list from being read whole, in Czech, each the part of a sentence.
    QStringList Problems;
    // Neither a count nor an entry is stored: a list that was never saved, or a settings file
    // that is missing or was replaced. Not a list read whole either.
    bool Missing = false;

    // Whether every stored entry was read and nothing about the list is in doubt: only then is a
    // secret that the list names no more known to be garbage.
    bool Whole() const { return Problems.isEmpty() && !Missing; }
};

// Reads the saved connections as the registry stores them now, as far as they hold entries (see
// ReadConnections): every entry key below kMaxSavedConnections is read whatever the count says,
// so that no stored entry is lost to a damaged count. Throws ERegistryException when a key cannot
// be opened; Stored then holds what was read so far.
void ReadStoredEntries(TRegistry& Registry, TStoredList& Stored)
{
    const QString Root = QString::fromLatin1(kConnectionsKey);
    Stored = TStoredList();
    QStringList& Problems = Stored.Problems;
    if (!Registry.OpenKey(Root, true))
        throw ERegistryException(Registry.OpenKeyError());
    // The stored count when it is one in 0 to kMaxSavedConnections; -1 when there is none.
    int Count = -1;
    const bool CountStored = Registry.ValueExists(QStringLiteral("Count"));
    if (CountStored) {
        const std::optional<int> Value = IntegerValue(Registry, QStringLiteral("Count"));
        if (!Value)
            Problems.append(QStringLiteral("uložený počet připojení není číslo"));
        else if (*Value < 0 || *Value > kMaxSavedConnections)
            Problems.append(QStringLiteral("uložený počet připojení %1 je mimo rozsah 0 až %2")
                                .arg(*Value)
                                .arg(kMaxSavedConnections));
        else
            Count = *Value;
    }
    int StoredIndex = -1;
    if (Registry.ValueExists(QStringLiteral("ActiveIndex"))) {
        if (const std::optional<int> Index = IntegerValue(Registry, QStringLiteral("ActiveIndex")))
            StoredIndex = *Index;
        else
            Problems.append(QStringLiteral("pořadí vybraného připojení není číslo"));
    }
    QSet<int> Present;
    for (const QString& Key : Registry.GetKeyNames()) {
        const int Position = EntryPosition(Key);
        if (Position >= 0 && Position < kMaxSavedConnections)
            Present.insert(Position);
    }
    Registry.CloseKey();
    if (!CountStored && Present.isEmpty()) {
        Stored.Missing = true;
        return;
    }
    if (!CountStored)
        Problems.append(QStringLiteral("chybí uložený počet připojení"));

    QSet<QString> Identities;
    for (int Position = 0; Position < kMaxSavedConnections; ++Position) {
        if (!Present.contains(Position))
            continue;
        if (!Registry.OpenKey(EntryKey(Position), false))
            throw ERegistryException(Registry.OpenKeyError());
        TConnection Entry;
        QStringList Wrong;
        const auto Text = [&](const QString& Name, const char* Label) {
            try {
                return Registry.ReadString(Name);
            } catch (const ERegistryException&) {
                Wrong.append(QString::fromUtf8(Label));
                return QString();
            }
        };
        Entry.Caption = Text(QStringLiteral("Caption"), "Jméno připojení");
        // Every saved connection has a name: one without is an entry whose name was lost.
        if (Entry.Caption.isEmpty() && !Wrong.contains(QStringLiteral("Jméno připojení")))
            Wrong.append(QStringLiteral("Jméno připojení"));
        Entry.Address = Text(QStringLiteral("Address"), "Adresa");
        if (Registry.ValueExists(QStringLiteral("Https"))) {
            if (const std::optional<int> Https = IntegerValue(Registry, QStringLiteral("Https")))
                Entry.Https = *Https != 0;
            else
                Wrong.append(QStringLiteral("HTTPS"));
        }
        if (const std::optional<int> Port = IntegerValue(Registry, QStringLiteral("Port"))) {
            Entry.Port = *Port;
            if (!IsStoredPort(*Port))
                Problems.append(QStringLiteral("port %1 připojení „%2“ je mimo rozsah %3")
                                    .arg(*Port)
                                    .arg(Entry.Caption, StoredPortRangeText()));
        } else
            Wrong.append(QStringLiteral("Port"));
        Entry.UserName = Text(QStringLiteral("UserName"), "Uživatel");
        Entry.SecretId = Text(QStringLiteral("SecretId"), "Klíč hesla");
        Registry.CloseKey();
        if (!Wrong.isEmpty())
            Problems.append(
                QStringLiteral("připojení „%1“ nemá platnou hodnotu %2")
                    .arg(Entry.Caption.isEmpty() ? QString::number(Position) : Entry.Caption,
                        Wrong.join(QStringLiteral(", "))));
        else if (Identities.contains(Entry.Caption.toLower()))
            Problems.append(QStringLiteral("připojení „%1“ je uloženo dvakrát").arg(Entry.Caption));
        Identities.insert(Entry.Caption.toLower());
        if (Position == StoredIndex)
            Stored.Index = int(Stored.Entries.size());
        Stored.Entries.push_back(std::move(Entry));
    }
    if (Count >= 0) {
        // The entries that the count names and the file lacks, and those it holds past the count.
        int Lacking = 0;
        for (int Position = 0; Position < Count; ++Position)
            Lacking += Present.contains(Position) ? 0 : 1;
        if (Lacking > 0)
            Problems.append(
                QStringLiteral("chybí %1 z %2 uložených připojení").arg(Lacking).arg(Count));
        if (int(Stored.Entries.size()) + Lacking != Count)
            Problems.append(QStringLiteral(
                "uložený počet připojení %1 nesouhlasí s počtem uložených připojení %2")
                                .arg(Count)
                                .arg(Stored.Entries.size()));
    }
}

}  // namespace

QStringList UnsavedConnections(const TConnectionList& List)
{
    QStringList Captions;
    for (const TConnectionChange& Change : List.Changes) {
        if (!Captions.contains(Change.Entry.Caption, Qt::CaseInsensitive))
            Captions.append(Change.Entry.Caption);
    }
    return Captions;
}

namespace {

// The connections' secrets of Keys by the lower-case caption each belongs to ("connection:" and
// the caption): a key of an older version is that alone, a key that an entry names adds "|" and
// its SecretId (32 hexadecimal digits).
QHash<QString, QStringList> SecretsByIdentity(const QStringList& Keys)
{
    static const QString Prefix = QStringLiteral("connection:");
    QHash<QString, QStringList> ByIdentity;
    for (const QString& Key : Keys) {
        if (!Key.startsWith(Prefix))
            continue;
        const qsizetype Bar = Key.lastIndexOf(QLatin1Char('|'));
        const QStringView Id = QStringView(Key).mid(Bar + 1);
        const bool Named = Bar >= Prefix.size() && Id.size() == 32
            && std::all_of(Id.begin(), Id.end(), [](QChar Digit) {
                   return (Digit >= QLatin1Char('0') && Digit <= QLatin1Char('9'))
                       || (Digit >= QLatin1Char('a') && Digit <= QLatin1Char('f'));
               });
        ByIdentity[Named ? Key.left(Bar) : Key].append(Key);
    }
    return ByIdentity;
}

// Why the list could not be read whole, naming the settings file, and what the user can do.
QString DamagedListText(const QString& FileName, const QStringList& Problems)
{
    return QStringLiteral(
        "Seznam uložených připojení v souboru „%1“ je poškozen: %2. Konzole "
        "nabízí připojení, která šla přečíst, a žádné uložené připojení ani heslo "
        "nemaže. Máte-li zálohu souboru, ukončete konzoli a vraťte ji na místo; "
        "jinak chybějící připojení zadejte znovu.")
        .arg(FileName, Problems.join(QStringLiteral("; ")));
}

}  // namespace

void ReadConnections(TRegistry& Registry, TSecretStore& Secrets, TConnectionList& List)
{
    TStoredList Stored;
    const auto Take = [&] {
        List.Items = std::move(Stored.Entries);
        List.Index = Stored.Index;
        List.Changes.clear();
    };
    std::vector<TConnection*> Entries;
    const auto WithPasswords = [&] {
        for (TConnection& Entry : List.Items)
            Entries.push_back(&Entry);
        ReadPasswords(Secrets, Entries);
    };
    try {
        // One version of the file, however often another console replaces it meanwhile: no
        // update reads the file again, and this one is dropped, unwritten.
        TRegistryUpdate Snapshot(Registry);
        ReadStoredEntries(Registry, Stored);
    } catch (...) {
        Stored.Index = -1;
        Take();
        WithPasswords();
        throw;
    }
    Take();
    QStringList Told;
    if (!Stored.Problems.isEmpty())
        Told.append(DamagedListText(Registry.FileName(), Stored.Problems));

    // One reading of the store: every secret where the store lists them (the file), else the
    // entries' own (the keyring).
    QHash<QString, QString> All;
    if (Secrets.ReadAll(All)) {
        for (TConnection& Entry : List.Items)
            TakePassword(All, Entry);
    } else if (!Secrets.LastError().isEmpty()) {
        // A store that cannot be read (a damaged file, a folder in its place): every password is
        // unread, and the user learns why at once rather than at a login.
        const QString Why = Secrets.LastError();
        for (TConnection& Entry : List.Items) {
            Entry.Password.clear();
            Entry.PasswordUnread = true;
        }
        if (!List.Items.empty())
            Told.append(
                QStringLiteral("Hesla uložených připojení nelze přečíst. %1 Opravte "
                               "soubor, nebo jej vraťte ze zálohy, a spusťte konzoli znovu; "
                               "do té doby konzole žádné heslo neuloží ani nesmaže.")
                    .arg(Why));
    } else
        WithPasswords();
    if (!Told.isEmpty())
        throw ERegistryException(Told.join(QLatin1Char(' ')));
}

namespace {

// A save under way: one started inside it (from the event loop a keyring answers through) waits
// for it to end, as another console's does.
bool GSaving = false;

// Holds the store's lock for the changes of one save.
class TSecretsLockGuard
{
public:
    explicit TSecretsLockGuard(TSecretStore& Secrets)
        : FSecrets(Secrets)
        , FState(Secrets.LockChanges())
    {
    }
    ~TSecretsLockGuard()
    {
        if (FState == TSecretStore::clLocked)
            FSecrets.UnlockChanges();
    }
    TSecretsLockGuard(const TSecretsLockGuard&) = delete;
    TSecretsLockGuard& operator=(const TSecretsLockGuard&) = delete;

    TSecretStore::TChangesLock State() const { return FState; }

private:
    TSecretStore& FSecrets;
    TSecretStore::TChangesLock FState;
};

}  // namespace


namespace {

// The keys of the secrets that Entries name.
QSet<QString> NamedSecrets(const std::vector<TConnection>& Entries)
{
    QSet<QString> Named;
    for (const TConnection& Entry : Entries)
        Named.insert(SecretKey(Entry));
    return Named;
}

// The connections' secrets of Kept (the keys the store keeps) that are known to be garbage beside
// Entries, a list read whole: those of a listed entry's caption that the entry does not name,
// while the one it names is kept (a password replaced by a save that stopped before it removed
// the one before). A secret of a caption that the list lacks is left alone: it may be the only
// password of an entry that a list stored elsewhere names (a settings file moved away and put
// back, a list restored from a backup), and an orphan costs less than a lost password.
QStringList GarbageSecrets(const QStringList& Kept, const std::vector<TConnection>& Entries)
{
    const QSet<QString> Present(Kept.cbegin(), Kept.cend());
    const QSet<QString> Named = NamedSecrets(Entries);
    const QHash<QString, QStringList> ByIdentity = SecretsByIdentity(Kept);
    QStringList Garbage;
    for (const TConnection& Entry : Entries) {
        if (!Present.contains(SecretKey(Entry)))
            continue;
        const auto Found
            = ByIdentity.constFind(QStringLiteral("connection:") + Entry.Caption.toLower());
        if (Found == ByIdentity.cend())
            continue;
        for (const QString& Key : *Found) {
            if (!Named.contains(Key) && !Garbage.contains(Key))
                Garbage.append(Key);
        }
    }
    return Garbage;
}

}  // namespace

QString TidyConnectionStores(TRegistry& Registry, TSecretStore& Secrets)
{
    if (!Registry.ReadError().isEmpty())
        return QString();
    TRegistryUpdate Update(Registry);
    if (!Registry.UpdateLocked())
        return QString();
    if (const int Removed = RemoveLeftoverTemporaries(Registry.FileName()); Removed > 0)
        WriteLog(mtWrn, QStringLiteral("Odstraněny zbylé dočasné soubory nastavení: %1.").arg(Removed));
    const TSecretsLockGuard SecretsLock(Secrets);
    if (SecretsLock.State() != TSecretStore::clLocked)
        return QString();
    TStoredList Stored;
    try {
        ReadStoredEntries(Registry, Stored);
    } catch (const ERegistryException&) {
        return QString();
    }
    QHash<QString, QString> All;
    if (!Secrets.ReadAll(All))
        return QString();
    // No list beside kept passwords: what the user can do is said (under both locks, so that no
    // other console's first save, its passwords stored before its list, is taken for this).
    if (const qsizetype Kept = SecretsByIdentity(All.keys()).size(); Stored.Missing && Kept > 0)
        return QStringLiteral("Soubor nastavení „%1“ neobsahuje seznam uložených připojení, ale "
                              "hesla připojení jsou uložena (%2). Byl-li soubor přesunut nebo "
                              "nahrazen, ukončete konzoli a vraťte jej na místo; konzole uložená "
                              "hesla nemaže.")
            .arg(Registry.FileName())
            .arg(Kept);
    // A list not read whole says nothing about which secrets are garbage.
    if (!Stored.Whole())
        return QString();
    const QStringList Garbage = GarbageSecrets(All.keys(), Stored.Entries);
    if (!Garbage.isEmpty() && !Secrets.RemoveMany(Garbage))
        WriteLog(mtWrn, QStringLiteral("Nepoužitá hesla připojení nelze smazat. ") + Secrets.LastError());
    return QString();
}

bool WriteConnections(TRegistry& Registry, TSecretStore& Secrets, TConnectionList& List)
{
    if (List.Count() > kMaxSavedConnections)
        throw ERegistryException(
            QStringLiteral("Uložených připojení může být nejvýše %1.").arg(kMaxSavedConnections));
    if (GSaving)
        return false;
    const QScopedValueRollback<bool> Saving(GSaving, true);
    const QString Root = QString::fromLatin1(kConnectionsKey);

    // From here to the end the settings file and the passwords are this console's: the list and
    // the passwords are read, changed and written as one step, which no other console's save
    // enters. A lock that another console holds is not waited for: nothing is changed, and the
    // caller saves again later. (A keyring answers through the event loop while the settings
    // file's lock is held; no console waits for that lock, so that holds up no other window.)
    TRegistryUpdate Update(Registry);
    if (!Registry.UpdateLocked())
        return false;
    std::optional<TSecretsLockGuard> SecretsLock;
    if (!List.Changes.empty()) {
        SecretsLock.emplace(Secrets);
        if (SecretsLock->State() == TSecretStore::clBusy)
            return false;
        if (SecretsLock->State() == TSecretStore::clFailed)
            throw ERegistryException(QStringLiteral("Hesla připojení nelze uložit. ") + Secrets.LastError());
    }

    // The list as stored now: every entry it holds, also when it cannot be read whole, so that
    // the list written keeps each of them.
    TStoredList Stored;
    ReadStoredEntries(Registry, Stored);
    if (!Stored.Problems.isEmpty())
        WriteLog(mtWrn,
            QStringLiteral("Seznam uložených připojení je poškozen: ")
                + Stored.Problems.join(QStringLiteral("; "))
                + QStringLiteral("; zapisuje se znovu."));
    std::vector<TConnection> Result = std::move(Stored.Entries);
    if (Stored.Missing) {
        // No list is stored (a settings file moved away or replaced while this console ran): the
        // list this console shows stands for it, so that no connection it shows is dropped. Its
        // changes are in it already, and applying them again changes nothing.
        for (const TConnection& Entry : List.Items) {
            if (!Entry.RemovedElsewhere)
                Result.push_back(Entry);
        }
        if (!Result.empty())
            WriteLog(mtWrn,
                QStringLiteral("Seznam uložených připojení chybí; zapisuje se seznam, který "
                               "konzole ukazuje."));
    }
    const std::vector<TConnection> Old = Result;
    // This console's changes in their order, each on the entry of its identity as stored now. The
    // entries they set (lower-case identities) and of those the ones whose password they gave.
    const std::size_t Applied = List.Changes.size();
    QSet<QString> Set;
    QSet<QString> Given;
    for (const TConnectionChange& Change : List.Changes) {
        const QString Identity = Change.Entry.Caption.toLower();
        if (ApplyChange(Result, Change) < 0) {
            Set.remove(Identity);
            Given.remove(Identity);
            continue;
        }
        Set.insert(Identity);
        if (Change.Fields & cfPassword)
            Given.insert(Identity);
    }
    if (int(Result.size()) > kMaxSavedConnections)
        throw ERegistryException(
            QStringLiteral("Uložených připojení může být nejvýše %1.").arg(kMaxSavedConnections));
    const int Index = List.IsDirect() ? -1 : CaptionPosition(Result, List.Items[List.Index].Caption);

    // The secrets as stored now, in one reading of the store: those of the entries as they were
    // stored and as they are written.
    QStringList Keys;
    for (const TConnection& Entry : Old)
        Keys.append(SecretKey(Entry));
    // A store that can list its secrets gives them all: those that no entry names are then known
    // too, without another reading.
    QHash<QString, QString> Before;
    const bool Listed = Secrets.ReadAll(Before);
    const bool AllRead = Listed || Secrets.ReadMany(Keys, Before);

    // The secret of every entry set goes under a new key before the list that names it is
    // written: the password given, or the one stored for the entry before (a changed address or
    // user name takes it along). The secret stored before stays under its own key until the list
    // no longer names it: a stop at any point leaves each listed entry its own password.
    QMap<QString, QString> Changes;  // key and the secret it gets
    QStringList New;  // the keys of Changes, new
    QStringList PasswordCaptions;
    for (TConnection& Entry : Result) {
        if (!Set.contains(Entry.Caption.toLower()))
            continue;
        if (!Given.contains(Entry.Caption.toLower())) {
            const int Was = CaptionPosition(Old, Entry.Caption);
            TConnection Kept = Was >= 0 ? Old[Was] : Entry;
            TakePassword(Before, Kept);
            if (Kept.PasswordUnread) {
                // A password that cannot be read now cannot go along: the change waits for it.
                if (!AllRead)
                    throw ERegistryException(QStringLiteral("Heslo připojení %1 nelze přečíst. %2")
                                                 .arg(Entry.Caption, Secrets.LastError())
                                                 .trimmed());
                Entry.PasswordUnread = true;
                Entry.Password.clear();
                continue;
            }
            Entry.Password = Kept.Password;
            Entry.PasswordUnread = false;
        }
        Entry.SecretId = NewSecretId();
        const QString Key = SecretKey(Entry);
        Changes.insert(Key, Entry.Password);
        PasswordCaptions.append(Entry.Caption);
        New.append(Key);
    }
    // Puts back the passwords as they were before this save.
    const auto PutBack = [&] {
        if (!New.isEmpty())
            Secrets.RemoveMany(New);
    };
    if (!Changes.isEmpty() && !Secrets.WriteMany(Changes)) {
        const QString Why = Secrets.LastError();
        PutBack();
        throw ERegistryException(QStringLiteral("Heslo připojení %1 nelze uložit.")
                                     .arg(PasswordCaptions.join(QStringLiteral(", ")))
            + (Why.isEmpty() ? QString() : QLatin1Char(' ') + Why));
    }

    try {
        // The list goes to the file in one write: a list cut part way would lose every connection.
        for (int Position = 0; Position < int(Result.size()); ++Position) {
            const TConnection& Entry = Result[Position];
            if (!Registry.OpenKey(EntryKey(Position), true))
                throw ERegistryException(Registry.OpenKeyError());
            Registry.WriteString(QStringLiteral("Caption"), Entry.Caption);
            Registry.WriteString(QStringLiteral("Address"), Entry.Address);
            Registry.WriteBool(QStringLiteral("Https"), Entry.Https);
            Registry.WriteInteger(QStringLiteral("Port"), Entry.Port);
            Registry.WriteString(QStringLiteral("UserName"), Entry.UserName);
            Registry.WriteString(QStringLiteral("SecretId"), Entry.SecretId);
            Registry.DeleteValue(QStringLiteral("Password"));
            Registry.CloseKey();
        }
        if (!Registry.OpenKey(Root, true))
            throw ERegistryException(Registry.OpenKeyError());
        Registry.WriteInteger(QStringLiteral("Count"), int(Result.size()));
        Registry.WriteInteger(QStringLiteral("ActiveIndex"), Index);
        const QStringList Entries = Registry.GetKeyNames();
        Registry.CloseKey();
        // The entries read and now written at other places go; a key that is no entry read (a
        // name damaged, a place past the bound) stays as it is stored.
        for (const QString& Key : Entries) {
            const int Position = EntryPosition(Key);
            if (Position >= int(Result.size()) && Position < kMaxSavedConnections)
                Registry.DeleteKey(Root + QLatin1Char('\\') + Key);
        }
        if (!Update.Commit(TRegistry::ucMerged))
            throw ERegistryException(QStringLiteral("Seznam připojení nelze uložit: ") + Registry.LastWriteError());
    } catch (...) {
        // The stored list stays as it was: so do the passwords.
        PutBack();
        throw;
    }
    // The list names them no more (and no other console's save enters before the settings file's
    // lock goes with Update): the secrets of the entries that this save removed or gave a new
    // key, and, when the list as stored was read whole, those known to be garbage beside it (see
    // GarbageSecrets: left by a save stopped part way). A secret left behind (the store failed
    // now) is named by no connection, and the list stays as written.
    const QSet<QString> Named = NamedSecrets(Result);
    QStringList Forgotten;
    for (const QString& Key : Keys) {
        if (Before.contains(Key) && !Named.contains(Key) && !Forgotten.contains(Key))
            Forgotten.append(Key);
    }
    if (SecretsLock && Listed && Stored.Whole()) {
        QStringList Kept = Before.keys();
        Kept.append(New);
        for (const QString& Key : GarbageSecrets(Kept, Result)) {
            if (!Forgotten.contains(Key))
                Forgotten.append(Key);
        }
    }
    if (!Forgotten.isEmpty() && !Secrets.RemoveMany(Forgotten))
        WriteLog(mtWrn,
            QStringLiteral("Heslo odebraného připojení nelze smazat. ") + Secrets.LastError());

    // The list is now what is stored: the connections of other consoles come with their
    // passwords as stored; changes made meanwhile stay this console's and apply over it.
    for (TConnection& Entry : Result) {
        if (!Set.contains(Entry.Caption.toLower()))
            TakePassword(Before, Entry);
    }
    List.Changes.erase(List.Changes.begin(), List.Changes.begin() + std::ptrdiff_t(Applied));
    for (const TConnectionChange& Change : List.Changes)
        ApplyChange(Result, Change);
    // The current connection that another console removed stays this console's current one, in
    // its place in caption order, until the user leaves it.
    int Current = Index;
    if (!List.IsDirect() && Index < 0) {
        TConnection Left = List.Items[List.Index];
        Left.RemovedElsewhere = true;
        Current = InsertSorted(Result, std::move(Left));
    }
    List.Items = std::move(Result);
    List.Index = Current;
    return true;
}
