#pragma once
#include "pages/users/ADDirectory.h"
#include "pages/users/ADGroup.h"
#include "pages/users/ADUser.h"
#include "pages/users/NameServiceDirectory.h"

#include <QString>
#include <QStringList>

#include <memory>

// A bound container of a user directory: a computer or a domain with its users and groups.
//
// Containers and accounts are named as the console has always named them: a container by a
// domain or computer name or "WinNT://" + that name, an account by its bare name, "domain\name",
// "name@domain" or "WinNT://domain/name". An account name with a domain part is found only when
// that part names the bound container. Names of containers, users and groups are matched with
// their letter case ignored, everywhere (IADContainer).
//
// Names come back as the directory gives them: outside text, never markup or a format. Lookups
// that end in "not found" are answers; where a member does not say otherwise, a failure of the
// directory throws EDirectoryError. A manager and the objects it makes are used by one thread at a
// time; managers on different threads do not disturb each other.
//
// IADMgr is the interface the users page holds; tests replace it with a directory of their own.
class IADMgr
{
public:
    virtual ~IADMgr() = default;

    // Whether the container was bound with explicit credentials: never, see Open with
    // credentials.
    virtual bool UserOpen() const = 0;
    // The bound domain or computer name; empty while nothing is bound.
    virtual QString Domain() const = 0;
    // The credentials of a bind with explicit credentials: always empty.
    virtual QString UserName() const = 0;
    virtual QString Password() const = 0;
    // Releases any bound container and binds Domain. True when it could be bound; false, also on
    // a failure of the directory, leaves nothing bound.
    virtual bool Open(const QString& Domain) = 0;
    // A bind with another account's credentials is refused: the console keeps no directory
    // password. Releases any bound container and answers false.
    virtual bool Open(const QString& Computer, const QString& UserName, const QString& Password)
        = 0;
    // The names of the container's users; empty when nothing is bound. A directory that does not
    // enumerate its accounts (as sssd and winbind usually are set up) lists only local users.
    virtual QStringList GetUsersName() = 0;
    // The same users, one line each: name, "=" and its path "WinNT://" + domain + "/" + name.
    virtual QStringList GetUsersPaths() = 0;
    // The user of that name in the bound container, letter case ignored; none when nothing is
    // bound, the name is empty or unknown, or the directory fails.
    virtual std::shared_ptr<IADUser> GetUserObj(const QString& UserName) = 0;
    // The names of the container's groups; empty when nothing is bound.
    virtual QStringList GetGroupsName() = 0;
    // The same groups, one line each: name, "=" and its path.
    virtual QStringList GetGroupsPaths() = 0;
    // The group of that name in the bound container, letter case ignored; none when nothing is
    // bound, the name is empty or unknown, or the directory fails.
    virtual std::shared_ptr<IADGroup> GetGroupObj(const QString& GroupName) = 0;
    // Whether the bound container has the user LoginName, its letter case ignored. False when
    // nothing is bound.
    virtual bool ContainsUser(const QString& LoginName) = 0;
    // Whether the bound container has the group GroupName, its letter case ignored. False when
    // nothing is bound.
    virtual bool ContainsGroup(const QString& GroupName) = 0;
};

// A directory seen through IADMgr: the machine's name service unless another directory is
// given. Users and groups made by it keep their container, so they outlive the manager and a
// later Open.
class tADMgr : public IADMgr
{
public:
    tADMgr();
    explicit tADMgr(std::shared_ptr<IADDirectory> Directory);

    bool UserOpen() const override { return false; }
    QString Domain() const override;
    QString UserName() const override { return {}; }
    QString Password() const override { return {}; }
    bool Open(const QString& Domain) override;
    bool Open(const QString& Computer, const QString& UserName, const QString& Password) override;
    QStringList GetUsersName() override;
    QStringList GetUsersPaths() override;
    std::shared_ptr<IADUser> GetUserObj(const QString& UserName) override;
    QStringList GetGroupsName() override;
    QStringList GetGroupsPaths() override;
    std::shared_ptr<IADGroup> GetGroupObj(const QString& GroupName) override;
    bool ContainsUser(const QString& LoginName) override;
    bool ContainsGroup(const QString& GroupName) override;

    // The names of the groups in the container ADPath ("WinNT://" + domain, or the bare name),
    // whether or not it is the bound one. EDirectoryError when it cannot be reached.
    QStringList GetADObjects(const QString& ADPath);

private:
    // Names with "=" and the path of each.
    QStringList WithPaths(QStringList Names) const;

    std::shared_ptr<IADDirectory> FDirectory;
    std::shared_ptr<IADContainer> FContainer;  // the bound container; none while nothing is bound
};
