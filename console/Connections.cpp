#include "console/Connections.h"

#include "console/SecretStore.h"
#include "foundation/Log.h"
#include "foundation/TextRules.h"
#include "platform/registry/Registry.h"

#include <QSet>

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

void ReadConnections(TRegistry& Registry, TSecretStore& Secrets, TConnectionList& List)
{
    const QString Root = QString::fromLatin1(kConnectionsKey);
    if (!Registry.OpenKey(Root, true))
        throw ERegistryException(QStringLiteral("Klíč %1 nelze otevřít.").arg(Root));
    List.Items.clear();
    List.Index = -1;
    QStringList Problems;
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
        if (const std::optional<int> Index = IntegerValue(Registry, QStringLiteral("ActiveIndex")))
            StoredIndex = *Index;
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
            throw ERegistryException(
                QStringLiteral("Klíč %1 nelze otevřít.").arg(EntryKey(Position)));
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
            Problems.append(QStringLiteral("připojení „%1“ nemá platnou hodnotu %2")
                                .arg(Entry.Caption.isEmpty() ? QString::number(Position) : Entry.Caption,
                                    Wrong.join(QStringLiteral(", "))));
        ReadPassword(Secrets, Entry);
        if (Position == StoredIndex)
            List.Index = List.Count();
        List.Items.push_back(std::move(Entry));
    }
    if (CountKnown && List.Count() < Limit)
        Problems.append(
            QStringLiteral("chybí %1 z %2 uložených připojení").arg(Limit - List.Count()).arg(Limit));
    if (!Problems.isEmpty())
        throw ERegistryException(QStringLiteral("Seznam uložených připojení je poškozen: ")
            + Problems.join(QStringLiteral("; ")) + QLatin1Char('.'));
}

void WriteConnections(TRegistry& Registry, TSecretStore& Secrets, const TConnectionList& List)
{
    if (List.Count() > kMaxSavedConnections)
        throw ERegistryException(
            QStringLiteral("Uložených připojení může být nejvýše %1.").arg(kMaxSavedConnections));
    const QString Root = QString::fromLatin1(kConnectionsKey);
    // The captions of every stored entry, whatever the stored count says.
    QStringList OldCaptions;
    if (Registry.OpenKey(Root, true)) {
        const QStringList Keys = Registry.GetKeyNames();
        Registry.CloseKey();
        for (const QString& Key : Keys) {
            if (EntryPosition(Key) < 0 || !Registry.OpenKey(Root + QLatin1Char('\\') + Key, false))
                continue;
            try {
                OldCaptions.append(Registry.ReadString(QStringLiteral("Caption")));
            } catch (const ERegistryException&) {
                // No caption: no password was kept for it.
            }
            Registry.CloseKey();
        }
    }

    // The passwords first: one that cannot be kept puts back the others and changes nothing.
    std::vector<std::pair<QString, QString>> Kept;  // key and the secret it held before
    const auto PutBack = [&Secrets, &Kept] {
        for (auto Item = Kept.rbegin(); Item != Kept.rend(); ++Item)
            Secrets.Write(Item->first, Item->second);
    };
    for (const TConnection& Entry : List.Items) {
        if (Entry.PasswordUnread)
            continue;
        const QString Key = SecretKey(Entry.Caption);
        QString Before;
        const bool Known = Secrets.Read(Key, Before);
        if (Known && Before == Entry.Password)
            continue;
        if (!Secrets.Write(Key, Entry.Password)) {
            PutBack();
            throw ERegistryException(
                QStringLiteral("Heslo připojení %1 nelze uložit.").arg(Entry.Caption));
        }
        if (Known)
            Kept.emplace_back(Key, Before);
    }

    // The list goes to the file in one write: a list cut part way would lose every connection.
    try {
        TRegistryUpdate Update(Registry);
        for (int Position = 0; Position < List.Count(); ++Position) {
            const TConnection& Entry = List.Items[Position];
            if (!Registry.OpenKey(EntryKey(Position), true))
                throw ERegistryException(
                    QStringLiteral("Klíč %1 nelze otevřít.").arg(EntryKey(Position)));
            Registry.WriteString(QStringLiteral("Caption"), Entry.Caption);
            Registry.WriteString(QStringLiteral("Address"), Entry.Address);
            Registry.WriteBool(QStringLiteral("Https"), Entry.Https);
            Registry.WriteInteger(QStringLiteral("Port"), Entry.Port);
            Registry.WriteString(QStringLiteral("UserName"), Entry.UserName);
            Registry.DeleteValue(QStringLiteral("Password"));
            Registry.CloseKey();
        }
        if (!Registry.OpenKey(Root, true))
            throw ERegistryException(QStringLiteral("Klíč %1 nelze otevřít.").arg(Root));
        Registry.WriteInteger(QStringLiteral("Count"), List.Count());
        Registry.WriteInteger(QStringLiteral("ActiveIndex"), List.Index);
        const QStringList Keys = Registry.GetKeyNames();
        Registry.CloseKey();
        for (const QString& Key : Keys) {
            const int Position = EntryPosition(Key);
            if (Position < 0 || Position >= List.Count())
                Registry.DeleteKey(Root + QLatin1Char('\\') + Key);
        }
        if (!Update.Commit())
            throw ERegistryException(QStringLiteral("Seznam připojení nelze uložit: ") + Registry.LastWriteError());
    } catch (...) {
        PutBack();
        throw;
    }
    // A password is kept under its key as long as a listed caption has that key.
    QSet<QString> Listed;
    for (const TConnection& Entry : List.Items)
        Listed.insert(SecretKey(Entry.Caption));
    for (const QString& Caption : OldCaptions) {
        if (!Listed.contains(SecretKey(Caption)) && !Secrets.Remove(SecretKey(Caption)))
            WriteLog(mtWrn, QStringLiteral("Heslo odebraného připojení nelze smazat."));
    }
}
