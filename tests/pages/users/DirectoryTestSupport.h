#pragma once
#include "foundation/TextRules.h"
#include "pages/users/ADGroup.h"
#include "pages/users/ADUser.h"

#include <QMap>

#include <memory>
#include <vector>

// A user of that name and comment field.
inline TADUserEntry MemoryUser(const QString& Name, const QString& Gecos = {})
{
    TADUserEntry User;
    User.Name = Name;
    User.Gecos = Gecos;
    return User;
}

// A directory of one domain held in memory, whose groups may hold groups. Its own lookups match
// letter case exactly.
class TMemoryContainer : public IADContainer
{
public:
    QString Domain() const override { return QStringLiteral("FIRMA"); }
    std::optional<TADUserEntry> LookUpUser(const QString& Name) override
    {
        if (Fail)
            throw EDirectoryError(QStringLiteral("Adresářová služba selhala"));
        for (const TADUserEntry& User : Users) {
            if (User.Name == Name)
                return User;
        }
        return std::nullopt;
    }
    std::optional<TADGroupEntry> LookUpGroup(const QString& Name) override
    {
        if (Fail)
            throw EDirectoryError(QStringLiteral("Adresářová služba selhala"));
        for (const TADGroupEntry& Group : Groups) {
            if (Group.Name == Name)
                return Group;
        }
        return std::nullopt;
    }
    void ListNames(TADObjectKind Kind, const std::function<bool(const QString&)>& Take) override
    {
        if (Fail)
            throw EDirectoryError(QStringLiteral("Adresářová služba selhala"));
        ++Listings;
        // Past kADMaxListed names it fails as the name service does.
        int Count = 0;
        const auto Counted = [&](const QString& Name) {
            if (++Count > kADMaxListed)
                throw EDirectoryError(QStringLiteral("Adresářová služba je příliš velká"));
            return Take(Name);
        };
        if (Kind == okUser) {
            for (const TADUserEntry& User : Users)
                if (!Counted(User.Name))
                    return;
        } else {
            for (const TADGroupEntry& Group : Groups)
                if (!Counted(Group.Name))
                    return;
        }
    }
    QStringList UserGroupNames(const TADUserEntry& User) override
    {
        return GroupsOfUser.value(User.Name);
    }
    QStringList GroupUserNames(const TADGroupEntry& Group) override { return Group.Members; }
    QStringList GroupGroupNames(const TADGroupEntry& Group) override
    {
        return GroupsInGroup.value(Group.Name);
    }

    // A group of user members Members.
    void AddGroup(const QString& Name, const QStringList& Members = {}, int GroupType = 2)
    {
        Groups.push_back({Name, qint64(Groups.size()), GroupType, QString(), Members});
    }

    std::vector<TADUserEntry> Users;
    std::vector<TADGroupEntry> Groups;
    QMap<QString, QStringList> GroupsInGroup;  // the group members of each group, by name
    QMap<QString, QStringList> GroupsOfUser;  // the groups each user belongs to, by name
    bool Fail = false;  // every lookup throws EDirectoryError
    int Listings = 0;  // the enumerations run
};

// The directory of that one container; any other domain cannot be reached.
class TMemoryDirectory : public IADDirectory
{
public:
    std::shared_ptr<IADContainer> Bind(const QString& Domain) override
    {
        if (Container->Fail)
            throw EDirectoryError(QStringLiteral("Adresářová služba selhala"));
        return SameName(Domain, Container->Domain()) ? Container : nullptr;
    }

    std::shared_ptr<TMemoryContainer> Container = std::make_shared<TMemoryContainer>();
};

// The names of directory objects: users by the name they were bound with, groups by their own.
inline QStringList NamesOf(const IADUsers& Users)
{
    QStringList Names;
    for (const auto& User : Users)
        Names.append(User->LogName());
    return Names;
}

inline QStringList NamesOf(const IADGroups& Groups)
{
    QStringList Names;
    for (const auto& Group : Groups)
        Names.append(Group->Name());
    return Names;
}
