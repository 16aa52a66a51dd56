#include "console/Connections.h"

#include "console/SecretStore.h"
#include "foundation/Log.h"
#include "foundation/TextRules.h"
#include "platform/registry/Registry.h"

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
    if (Registry.ValueExists(QStringLiteral("Count")))
        List.Items.resize(std::max(0, Registry.ReadInteger(QStringLiteral("Count"))));
    List.Index = Registry.ValueExists(QStringLiteral("ActiveIndex"))
        ? Registry.ReadInteger(QStringLiteral("ActiveIndex"))
        : -1;
    Registry.CloseKey();

    for (int Position = 0; Position < List.Count(); ++Position) {
        if (!Registry.OpenKey(EntryKey(Position), true))
            throw ERegistryException(
                QStringLiteral("Klíč %1 nelze otevřít.").arg(EntryKey(Position)));
        TConnection& Entry = List.Items[Position];
        Entry.Caption = Registry.ReadString(QStringLiteral("Caption"));
        Entry.Address = Registry.ReadString(QStringLiteral("Address"));
        if (Registry.ValueExists(QStringLiteral("Https")))
            Entry.Https = Registry.ReadBool(QStringLiteral("Https"));
        Entry.Port = Registry.ReadInteger(QStringLiteral("Port"));
        Entry.UserName = Registry.ReadString(QStringLiteral("UserName"));
        Registry.CloseKey();
        ReadPassword(Secrets, Entry);
    }
    if (List.Index > List.Count() - 1)
        List.Index = -1;
}

void WriteConnections(TRegistry& Registry, TSecretStore& Secrets, const TConnectionList& List)
{
    const QString Root = QString::fromLatin1(kConnectionsKey);
    QStringList OldCaptions;
    if (Registry.OpenKey(Root, true)) {
        const int OldCount = Registry.ValueExists(QStringLiteral("Count"))
            ? Registry.ReadInteger(QStringLiteral("Count"))
            : 0;
        Registry.CloseKey();
        for (int Position = 0; Position < OldCount; ++Position) {
            if (Registry.OpenKey(EntryKey(Position), false)) {
                OldCaptions.append(Registry.ReadString(QStringLiteral("Caption")));
                Registry.CloseKey();
            }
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
            bool Numbered = false;
            const int Position = Key.mid(10).toInt(&Numbered);
            if (!Key.startsWith(QStringLiteral("Connection"), Qt::CaseInsensitive) || !Numbered
                || Position < 0 || Position >= List.Count())
                Registry.DeleteKey(Root + QLatin1Char('\\') + Key);
        }
        if (!Update.Commit())
            throw ERegistryException(QStringLiteral("Seznam připojení nelze uložit: ") + Registry.LastWriteError());
    } catch (...) {
        PutBack();
        throw;
    }
    for (const QString& Caption : OldCaptions) {
        if (List.FindCaption(Caption) < 0 && !Secrets.Remove(SecretKey(Caption)))
            WriteLog(mtWrn, QStringLiteral("Heslo odebraného připojení nelze smazat."));
    }
}
