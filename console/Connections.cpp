#include "console/Connections.h"

#include "console/SecretStore.h"
#include "foundation/Log.h"
#include "foundation/TextRules.h"
#include "platform/registry/Registry.h"

#include <QHash>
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

QString SecretKey(const QString& Caption)
{
    return QStringLiteral("connection:") + Caption.toLower();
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

void TConnectionList::InsertSorted(TConnection Connection)
{
    Items.push_back(std::move(Connection));
    Index = Count() - 1;
    for (int Position = Count() - 1; Position > 0; --Position) {
        if (AnsiCompareText(Items[Position - 1].Caption, Items[Position].Caption) > 0) {
            std::swap(Items[Position - 1], Items[Position]);
            if (Index == Position)
                --Index;
        }
    }
}

bool TConnectionList::Add(
    TConnection Connection, const std::function<bool(const QString&)>& Overwrite)
{
    const int Found = FindCaption(Connection.Caption);
    if (Found < 0) {
        InsertSorted(std::move(Connection));
        return true;
    }
    if (!Overwrite(Connection.Caption))
        return false;
    Items[Found] = std::move(Connection);
    Index = Found;
    return true;
}

void TConnectionList::Pick(int Position)
{
    const QString Caption = Position > 0 && Position <= Count() ? Items[Position - 1].Caption : QString();
    std::erase_if(Items, [&Caption](const TConnection& Entry) {
        return Entry.RemovedElsewhere && Entry.Caption != Caption;
    });
    Index = Caption.isEmpty() ? -1 : FindCaption(Caption);
}

void TConnectionList::DeleteCurrent()
{
    if (Index < 0 || Index >= Count())
        return;
    Items.erase(Items.begin() + Index);
    if (Index > Count() - 1)
        Index = Count() - 1;
}

bool IsStoredPort(qint64 Port)
{
    return Port >= kMinStoredPort && Port <= kMaxStoredPort;
}

QString StoredPortRangeText()
{
    return QStringLiteral("%1 až %2").arg(kMinStoredPort).arg(kMaxStoredPort);
}

bool ReadPassword(TSecretStore& Secrets, TConnection& Connection)
{
    QString Password;
    Connection.PasswordUnread = !Secrets.Read(SecretKey(Connection.Caption), Password);
    Connection.Password = Connection.PasswordUnread ? QString() : Password;
    if (Connection.PasswordUnread)
        WriteLog(mtWrn,
            QStringLiteral("Heslo připojení ") + Connection.Caption
                + QStringLiteral(" nelze přečíst."));
    return !Connection.PasswordUnread;
}

namespace {

// Gives Entry its password as Read (the store's secrets by key) holds it; one that Read lacks is
// unread, as ReadPassword tells it.
void TakePassword(const QHash<QString, QString>& Read, TConnection& Entry)
{
    const auto Found = Read.constFind(SecretKey(Entry.Caption));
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
        Keys.append(SecretKey(Entry->Caption));
    QHash<QString, QString> Read;
    Secrets.ReadMany(Keys, Read);
    for (TConnection* Entry : Entries)
        TakePassword(Read, *Entry);
}

// The saved connections as the registry stores them now into Entries, read as far as they hold
// entries (see ReadConnections), without their passwords, and the stored index (-1 when it names
// none of them). What is wrong goes to Problems. Throws ERegistryException when a key cannot be
// opened; Entries then holds what was read so far.
void ReadStoredEntries(
    TRegistry& Registry, std::vector<TConnection>& Entries, int& Index, QStringList& Problems)
{
    const QString Root = QString::fromLatin1(kConnectionsKey);
    Entries.clear();
    Index = -1;
    if (!Registry.OpenKey(Root, true))
        throw ERegistryException(Registry.OpenKeyError());
    // The positions looked at: the stored count when it is one, else every position the bound
    // allows, so that no stored entry is lost to a damaged count.
    int Limit = 0;
    bool CountKnown = true;
    if (Registry.ValueExists(QStringLiteral("Count"))) {
        const std::optional<int> Count = IntegerValue(Registry, QStringLiteral("Count"));
        CountKnown = Count && *Count >= 0 && *Count <= kMaxSavedConnections;
        Limit = CountKnown ? *Count : kMaxSavedConnections;
        if (!Count)
            Problems.append(QStringLiteral("uložený počet připojení není číslo"));
        else if (!CountKnown)
            Problems.append(QStringLiteral("uložený počet připojení %1 je mimo rozsah 0 až %2")
                                .arg(*Count)
                                .arg(kMaxSavedConnections));
    }
    int StoredIndex = -1;
    if (Registry.ValueExists(QStringLiteral("ActiveIndex"))) {
        if (const std::optional<int> Stored = IntegerValue(Registry, QStringLiteral("ActiveIndex")))
            StoredIndex = *Stored;
        else
            Problems.append(QStringLiteral("pořadí vybraného připojení není číslo"));
    }
    QSet<int> Present;
    for (const QString& Key : Registry.GetKeyNames()) {
        const int Position = EntryPosition(Key);
        if (Position >= 0 && Position < Limit)
            Present.insert(Position);
    }
    Registry.CloseKey();

    for (int Position = 0; Position < Limit; ++Position) {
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
        Registry.CloseKey();
        if (!Wrong.isEmpty())
            Problems.append(
                QStringLiteral("připojení „%1“ nemá platnou hodnotu %2")
                    .arg(Entry.Caption.isEmpty() ? QString::number(Position) : Entry.Caption,
                        Wrong.join(QStringLiteral(", "))));
        if (Position == StoredIndex)
            Index = int(Entries.size());
        Entries.push_back(std::move(Entry));
    }
    if (CountKnown && int(Entries.size()) < Limit)
        Problems.append(QStringLiteral("chybí %1 z %2 uložených připojení")
                            .arg(Limit - int(Entries.size()))
                            .arg(Limit));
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

}  // namespace

QStringList UnsavedConnections(const TConnectionList& List)
{
    QStringList Captions;
    for (const TConnection& Entry : List.Items) {
        if (Entry.RemovedElsewhere)
            continue;
        const int Before = CaptionPosition(List.Stored, Entry.Caption);
        if (Before < 0 || !(List.Stored[Before] == Entry))
            Captions.append(Entry.Caption);
    }
    for (const TConnection& Before : List.Stored) {
        if (CaptionPosition(List.Items, Before.Caption) < 0)
            Captions.append(Before.Caption);
    }
    return Captions;
}

void ReadConnections(TRegistry& Registry, TSecretStore& Secrets, TConnectionList& List)
{
    QStringList Problems;
    const auto WithPasswords = [&] {
        std::vector<TConnection*> Entries;
        for (TConnection& Entry : List.Items)
            Entries.push_back(&Entry);
        ReadPasswords(Secrets, Entries);
        List.Stored = List.Items;
    };
    try {
        ReadStoredEntries(Registry, List.Items, List.Index, Problems);
    } catch (...) {
        List.Index = -1;
        WithPasswords();
        throw;
    }
    WithPasswords();
    if (!Problems.isEmpty())
        throw ERegistryException(QStringLiteral("Seznam uložených připojení je poškozen: ")
            + Problems.join(QStringLiteral("; ")) + QLatin1Char('.'));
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

bool WriteConnections(TRegistry& Registry, TSecretStore& Secrets, TConnectionList& List)
{
    if (List.Count() > kMaxSavedConnections)
        throw ERegistryException(
            QStringLiteral("Uložených připojení může být nejvýše %1.").arg(kMaxSavedConnections));
    if (GSaving)
        return false;
    const QScopedValueRollback<bool> Saving(GSaving, true);
    const QString Root = QString::fromLatin1(kConnectionsKey);

    // This console's own changes since it last read or wrote the list: the connections it
    // removed, and those it added or edited. Every other stored entry stays as stored now.
    QStringList Removed;
    std::vector<const TConnection*> Changed;
    for (const TConnection& Before : List.Stored) {
        if (CaptionPosition(List.Items, Before.Caption) < 0)
            Removed.append(Before.Caption);
    }
    for (const TConnection& Entry : List.Items) {
        if (Entry.RemovedElsewhere)
            continue;
        const int Before = CaptionPosition(List.Stored, Entry.Caption);
        if (Before < 0 || !(List.Stored[Before] == Entry))
            Changed.push_back(&Entry);
    }

    // From here to the end the settings file and the passwords are this console's: the list and
    // the passwords are read, merged and written as one step, which no other console's save
    // enters. A lock that another console holds is not waited for: nothing is changed, and the
    // caller saves again later. (A keyring answers through the event loop while the settings
    // file's lock is held; no console waits for that lock, so that holds up no other window.)
    TRegistryUpdate Update(Registry);
    if (!Registry.UpdateLocked())
        return false;
    std::optional<TSecretsLockGuard> SecretsLock;
    if (!Removed.isEmpty() || !Changed.empty()) {
        SecretsLock.emplace(Secrets);
        if (SecretsLock->State() == TSecretStore::clBusy)
            return false;
        if (SecretsLock->State() == TSecretStore::clFailed)
            throw ERegistryException(QStringLiteral("Hesla připojení nelze uložit. ") + Secrets.LastError());
    }

    std::vector<TConnection> Result;
    int StoredIndex = -1;
    QStringList Problems;
    ReadStoredEntries(Registry, Result, StoredIndex, Problems);
    if (!Problems.isEmpty())
        WriteLog(mtWrn,
            QStringLiteral("Seznam uložených připojení je poškozen: ")
                + Problems.join(QStringLiteral("; ")) + QStringLiteral("; zapisuje se znovu."));
    // The captions whose secrets may go: those removed, and those replaced by another spelling.
    QStringList Gone;
    QSet<QString> Own;
    for (const QString& Caption : Removed) {
        for (int At = CaptionPosition(Result, Caption); At >= 0; At = CaptionPosition(Result, Caption)) {
            Gone.append(Result[At].Caption);
            Result.erase(Result.begin() + At);
        }
    }
    for (const TConnection* Entry : Changed) {
        Own.insert(Entry->Caption);
        const int At = CaptionPosition(Result, Entry->Caption);
        if (At < 0) {
            // Into its place in caption order, as the list adds a connection.
            Result.push_back(*Entry);
            for (auto Place = Result.end() - 1;
                 Place != Result.begin() && AnsiCompareText((Place - 1)->Caption, Place->Caption) > 0; --Place)
                std::iter_swap(Place - 1, Place);
            continue;
        }
        Gone.append(Result[At].Caption);
        Result[At] = *Entry;
    }
    if (int(Result.size()) > kMaxSavedConnections)
        throw ERegistryException(
            QStringLiteral("Uložených připojení může být nejvýše %1.").arg(kMaxSavedConnections));
    const int Index = List.IsDirect() ? -1 : CaptionPosition(Result, List.Items[List.Index].Caption);

    // The passwords as stored now, in one reading of the store: those of the connections this
    // console changed and removed, and those of the others', which the list then shows.
    QSet<QString> Listed;
    QStringList Keys;
    for (const TConnection& Entry : Result) {
        Listed.insert(SecretKey(Entry.Caption));
        Keys.append(SecretKey(Entry.Caption));
    }
    for (const QString& Caption : Gone)
        Keys.append(SecretKey(Caption));
    QHash<QString, QString> Before;
    Secrets.ReadMany(Keys, Before);

    // The passwords of the added and edited connections are kept before the list that names
    // them is written, and a password goes only with its connection, after the list without it
    // is written: when no caption of the list just read has its key (a caption replaced by
    // another spelling keeps it). So a stop at any point leaves no listed connection without its
    // password. Those of PasswordUnread entries stay as stored; so does one that cannot be read,
    // which could not be put back.
    QMap<QString, QString> Changes;  // key and the secret it gets
    QMap<QString, QString> Kept;  // key and the secret it held before
    QStringList New;  // keys that held no secret before
    QStringList PasswordCaptions;
    for (const TConnection* Entry : Changed) {
        const QString Key = SecretKey(Entry->Caption);
        const auto Known = Before.constFind(Key);
        if (Entry->PasswordUnread || (Known != Before.cend() && *Known == Entry->Password))
            continue;
        Changes.insert(Key, Entry->Password);
        PasswordCaptions.append(Entry->Caption);
        if (Known != Before.cend())
            Kept.insert(Key, *Known);
        else
            New.append(Key);
    }
    QStringList Forgotten;  // keys whose secrets go once the list is written
    for (const QString& Caption : Gone) {
        const QString Key = SecretKey(Caption);
        if (Listed.contains(Key) || Changes.contains(Key) || !Before.contains(Key) || Forgotten.contains(Key))
            continue;
        Forgotten.append(Key);
    }
    // Puts back the passwords as they were before this save.
    const auto PutBack = [&] {
        if (!Kept.isEmpty())
            Secrets.WriteMany(Kept);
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
            Registry.DeleteValue(QStringLiteral("Password"));
            Registry.CloseKey();
        }
        if (!Registry.OpenKey(Root, true))
            throw ERegistryException(Registry.OpenKeyError());
        Registry.WriteInteger(QStringLiteral("Count"), int(Result.size()));
        Registry.WriteInteger(QStringLiteral("ActiveIndex"), Index);
        const QStringList Entries = Registry.GetKeyNames();
        Registry.CloseKey();
        for (const QString& Key : Entries) {
            const int Position = EntryPosition(Key);
            if (Position < 0 || Position >= int(Result.size()))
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
    // lock goes with Update): a password left behind (the store failed now) is named by no
    // connection, and the list stays as written.
    if (!Forgotten.isEmpty() && !Secrets.RemoveMany(Forgotten))
        WriteLog(mtWrn,
            QStringLiteral("Heslo odebraného připojení nelze smazat. ") + Secrets.LastError());

    // The list is now what is stored: the connections of other consoles come with their
    // passwords as stored.
    for (TConnection& Entry : Result) {
        if (!Own.contains(Entry.Caption))
            TakePassword(Before, Entry);
    }
    List.Stored = Result;
    // The current connection that another console removed stays this console's current one, in
    // its place in caption order, until the user leaves it.
    int Current = Index;
    if (!List.IsDirect() && Index < 0) {
        TConnection Left = List.Items[List.Index];
        Left.RemovedElsewhere = true;
        auto Place = std::find_if(Result.begin(), Result.end(), [&Left](const TConnection& Entry) {
            return AnsiCompareText(Entry.Caption, Left.Caption) > 0;
        });
        Current = int(Place - Result.begin());
        Result.insert(Place, std::move(Left));
    }
    List.Items = std::move(Result);
    List.Index = Current;
    return true;
}
