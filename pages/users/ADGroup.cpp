/*
 * A group object over a shared container and the group record read when it was bound. GroupType
 * maps the directory's type values to 1, 2 or 0. Each member list asks the container again, binds
 * each name through FindUser or FindGroup and leaves out names that cannot be bound. The three
 * IsMember forms reduce their argument to a name and a kind and call HasMember, which walks this
 * group and, with Recurse, the groups it holds; a directory failure there becomes false.
 */
#include "pages/users/ADGroup.h"

#include "foundation/TextRules.h"

#include <utility>
#include <vector>

tADGroup::tADGroup(std::shared_ptr<IADContainer> Container, TADGroupEntry Entry)
    : FContainer(std::move(Container))
    , FEntry(std::move(Entry))
{
}

int tADGroup::GroupType() const
{
    // kADGlobalGroup gives 1, kADLocalGroup 2, any other value 0.
    switch (FEntry.GroupType) {
    case kADGlobalGroup:
        return 1;
    case kADLocalGroup:
        return 2;
    default:
        return 0;
    }
}

void tADGroup::GetMembers(IADUsers& Users, IADGroups& Groups, bool Recurse) const
{
    // Recurse applies only to group members; user members are always the direct ones.
    GetMembers(Users);
    GetMembers(Groups, Recurse);
}

void tADGroup::GetMembers(IADUsers& Users) const
{
    Users.clear();
    // The user object keeps the name as the group lists it, not the record's name.
    for (const QString& Name : FContainer->GroupUserNames(FEntry)) {
        if (auto Entry = FContainer->FindUser(Name))
            Users.push_back(std::make_shared<tADUser>(FContainer, Name, std::move(*Entry)));
    }
}

void tADGroup::GetMembers(IADGroups& Groups, bool Recurse) const
{
    Groups.clear();
    // Case-folded names shared across the whole recursion, so a group held by two groups is listed
    // once and cycles end.
    QSet<QString> Listed;
    AddGroups(FEntry, Recurse, Listed, Groups);
}

void tADGroup::AddGroups(
    const TADGroupEntry& Group, bool Recurse, QSet<QString>& Listed, IADGroups& Groups) const
{
    for (const QString& Name : FContainer->GroupGroupNames(Group)) {
        if (Listed.contains(Name.toCaseFolded()))
            continue;
        std::optional<TADGroupEntry> Entry = FContainer->FindGroup(Name);
        if (!Entry)
            continue;
        // Recorded only once bound, so a name FindGroup cannot find may be asked again under
        // another parent.
        Listed.insert(Name.toCaseFolded());
        Groups.push_back(std::make_shared<tADGroup>(FContainer, *Entry));
        // Depth first: a group's own members follow it at once, before its next sibling.
        if (Recurse)
            AddGroups(*Entry, true, Listed, Groups);
    }
}

bool tADGroup::IsMember(const IADUser& User, bool Recurse) const
{
    // The user is matched by its path: its domain must be this container's, and only its bare name
    // is searched.
    const TAccountName Path = SplitAccountName(User.ADsPath());
    try {
        return SameName(Path.Domain, FContainer->Domain()) && HasMember(Path.Name, mkUser, Recurse);
    } catch (const EDirectoryError&) {
        return false;
    }
}

bool tADGroup::IsMember(const IADGroup& Group, bool Recurse) const
{
    try {
        // Only group members are matched, so a user of the same name does not count.
        return HasMember(Group.Name(), mkGroup, Recurse);
    } catch (const EDirectoryError&) {
        return false;
    }
}

bool tADGroup::IsMember(const QString& ADPath, bool Recurse) const
{
    // A path into another container answers false with no directory call.
    const QString Name = NameInContainer(*FContainer, ADPath);
    if (Name.isEmpty())
        return false;
    try {
        // mkAny: a user or a group of that name counts.
        return HasMember(Name, mkAny, Recurse);
    } catch (const EDirectoryError&) {
        return false;
    }
}

bool tADGroup::HasMember(const QString& Name, int Kinds, bool Recurse) const
{
    // A user the group lists is a member even when the directory no longer knows it.
    const std::optional<TADUserEntry> User
        = (Kinds & mkUser) ? FContainer->FindUser(Name) : std::nullopt;
    // Every group reached is asked once, so groups that hold each other end the walk.
    std::vector<TADGroupEntry> Pending {FEntry};
    // Holds this group's name from the start, so a member group that holds this group back is not
    // walked again.
    QSet<QString> Reached {FEntry.Name.toCaseFolded()};
    while (!Pending.empty()) {
        const TADGroupEntry Group = std::move(Pending.back());
        Pending.pop_back();
        // A user counts when a group lists its name or the group is its primary group (BelongsTo).
        if ((Kinds & mkUser) && (ListsName(Group.Members, Name) || (User && BelongsTo(*User, Group))))
            return true;
        const QStringList Groups = FContainer->GroupGroupNames(Group);
        if ((Kinds & mkGroup) && ListsName(Groups, Name))
            return true;
        // Without Recurse only this group's own lists are checked.
        if (!Recurse)
            return false;
        for (const QString& Member : Groups) {
            if (Reached.contains(Member.toCaseFolded()))
                continue;
            Reached.insert(Member.toCaseFolded());
            // Group names that cannot be found are not followed.
            if (auto Entry = FContainer->FindGroup(Member))
                Pending.push_back(std::move(*Entry));
        }
    }
    return false;
}
