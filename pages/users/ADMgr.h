#pragma once
#include "foundation/Exception.h"

#include <QString>
#include <QStringList>


// A failure of the name service itself, not a name it does not know.
class EDirectoryError : public Exception
{
public:
    using Exception::Exception;
};

// The machine's user directory, the system's name service (NSS: local users and whatever sssd or
// winbind serve from LDAP or Active Directory), seen as a bound container of users and groups.
//
// Containers and accounts are named as the console has always named them: a container by a
// domain or computer name, an account by its bare name, "domain\name", "name@domain" or
// "WinNT://domain/name". A container opens for this computer's host name or for the domain of the
// account that runs the console; any other domain cannot be reached. An account name with a
// domain part is found only when that part names the bound container; the bare name is what the
// name service is asked for (for a domain container also "name@domain" and "domain\name", the
// forms sssd and winbind answer to).
//
// Names come back as the name service gives them, decoded as UTF-8: they are outside text, never
// markup or a format. Lookups that end in "not found" are answers; a failure of the name service
// itself (an I/O error, no memory, no descriptors) throws EDirectoryError. Main thread only: the
// enumeration of users and groups has process-wide state.
//
// IADMgr is the interface the users page holds; tests replace it with a directory of their own.
class IADMgr
{
public:
    virtual ~IADMgr() = default;

    // The bound domain or computer name; empty while nothing is bound.
    virtual QString Domain() const = 0;
    // Releases any bound container and binds Domain. True when it could be bound; false leaves
    // nothing bound.
    virtual bool Open(const QString& Domain) = 0;
    // The names of the container's users; empty when nothing is bound. A directory that does not
    // enumerate its accounts (as sssd and winbind usually are set up) lists only local users.
    virtual QStringList GetUsersName() = 0;
    // The same users, one line each: name, "=" and its path "WinNT://" + domain + "/" + name.
    virtual QStringList GetUsersPaths() = 0;
    // The names of the container's groups; empty when nothing is bound.
    virtual QStringList GetGroupsName() = 0;
    // Whether the bound container has the user LoginName, its letter case ignored. False when
    // nothing is bound.
    virtual bool ContainsUser(const QString& LoginName) = 0;
    // Whether the bound container has the group GroupName (exact name). False when nothing is
    // bound.
    virtual bool ContainsGroup(const QString& GroupName) = 0;
};

// An account or container name split into its domain part (empty when it has none) and its name.
struct TAccountName
{
    QString Domain;
    QString Name;
};

// The name service as the directory.
class tADMgr : public IADMgr
{
public:
    QString Domain() const override { return FDomain; }
    bool Open(const QString& Domain) override;
    QStringList GetUsersName() override;
    QStringList GetUsersPaths() override;
    QStringList GetGroupsName() override;
    bool ContainsUser(const QString& LoginName) override;
    bool ContainsGroup(const QString& GroupName) override;

private:
    // Whether Account can be in the bound container: something is bound, the name is one the
    // name service can hold, and a domain part names the container.
    bool InContainer(const TAccountName& Account) const;
    // The names the name service is asked for to find Name in the bound container.
    QStringList QualifiedNames(const QString& Name) const;

    QString FDomain;
    bool FLocal = false;  // bound to this computer rather than to a directory domain
};

// Splits "name", "domain\name", "name@domain", "WinNT://domain/name" (or "WinNT://domain" for a
// container) into its domain part and its name.
TAccountName SplitAccountName(const QString& Text);

// This computer's host name without its DNS domain.
QString LocalComputerName();
// The domain of the account that runs the console: the domain part of its name when the name
// service qualifies it ("name@domain" from sssd, "DOMAIN\name" from winbind), else this computer's
// name, as for a local account.
QString CurrentAccountDomain();
