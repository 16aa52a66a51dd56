#pragma once
#include "pages/users/ADDirectory.h"
#include "pages/users/ADUser.h"

#include <QSet>
#include <QString>

#include <memory>

// One group of a directory container, as IADMgr::GetGroupObj or a user's or group's lists bind
// it. The group's record is read when the object is bound; members are asked of the directory
// each time.
//
// A member that cannot be bound is left out of the member lists. Recursive lists and tests
// follow each group once, so groups that hold each other end. The listing members throw
// EDirectoryError when the directory fails; IsMember answers false then.
class IADGroup
{
public:
    virtual ~IADGroup() = default;

    // 1 for a group of a domain (global), 2 for a group of one computer (local), else 0.
    virtual int GroupType() const = 0;
    // The group's name as the directory writes it.
    virtual QString Name() const = 0;
    virtual QString Description() const = 0;
    // The group's record as the directory gave it.
    virtual TADGroupEntry GroupObj() const = 0;
    // The user members into Users and the group members into Groups, as the next two.
    virtual void GetMembers(IADUsers& Users, IADGroups& Groups, bool Recurse) const = 0;
    // The users that belong to the group directly.
    virtual void GetMembers(IADUsers& Users) const = 0;
    // The groups the group holds; with Recurse each followed by its own, depth first, every
    // group once.
    virtual void GetMembers(IADGroups& Groups, bool Recurse) const = 0;
    // Whether User, or the group Group, belongs to this group; with Recurse also through the
    // groups it holds, at any depth. A user and a group of the same name are told apart.
    virtual bool IsMember(const IADUser& User, bool Recurse) const = 0;
    virtual bool IsMember(const IADGroup& Group, bool Recurse) const = 0;
    // The same for the user or group that ADPath names ("WinNT://domain/name", or a name in any
    // form of SplitAccountName); false for a path into another container.
    virtual bool IsMember(const QString& ADPath, bool Recurse) const = 0;
};

// A group bound in a container of a directory; keeps the container.
class tADGroup : public IADGroup
{
public:
    tADGroup(std::shared_ptr<IADContainer> Container, TADGroupEntry Entry);

    int GroupType() const override;
    QString Name() const override { return FEntry.Name; }
    QString Description() const override { return FEntry.Description; }
    TADGroupEntry GroupObj() const override { return FEntry; }
    void GetMembers(IADUsers& Users, IADGroups& Groups, bool Recurse) const override;
    void GetMembers(IADUsers& Users) const override;
    void GetMembers(IADGroups& Groups, bool Recurse) const override;
    bool IsMember(const IADUser& User, bool Recurse) const override;
    bool IsMember(const IADGroup& Group, bool Recurse) const override;
    bool IsMember(const QString& ADPath, bool Recurse) const override;

private:
    // What a member test looks for.
    enum TMemberKind { mkUser = 1, mkGroup = 2, mkAny = mkUser | mkGroup };

    // Whether the member Name of the kinds Kinds belongs to the group. Throws EDirectoryError.
    bool HasMember(const QString& Name, int Kinds, bool Recurse) const;
    // Appends to Groups the groups that Group holds and are not in Listed yet, each followed by
    // its own when Recurse.
    void AddGroups(
        const TADGroupEntry& Group, bool Recurse, QSet<QString>& Listed, IADGroups& Groups) const;

    std::shared_ptr<IADContainer> FContainer;
    TADGroupEntry FEntry;
};
