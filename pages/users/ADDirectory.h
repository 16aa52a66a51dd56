#pragma once
#include "foundation/Exception.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// A failure of the directory itself (an I/O error, no memory, no descriptors, a list or record too
// large to read), not a name it does not know.
class EDirectoryError : public Exception
{
public:
    using Exception::Exception;
};

// One user account as the directory holds it.
struct TADUserEntry
{
    QString Name;  // as the directory writes it: bare, or qualified as "name@domain"
    // The comment field: full name, office, work telephone, home telephone and other items,
    // separated by commas.
    QString Gecos;
    QString HomeDirectory;
    qint64 GroupId = -1;  // the numeric id of the account's primary group; -1: none
};

// The directory's group type values: a group of a domain (global) or of one computer (local).
constexpr int kADGlobalGroup = 2;
constexpr int kADLocalGroup = 4;

// One group as the directory holds it.
struct TADGroupEntry
{
    QString Name;  // as the directory writes it
    qint64 Id = -1;  // the numeric group id; -1: none
    int GroupType = 0;  // kADGlobalGroup, kADLocalGroup or another value of the directory
    QString Description;
    QStringList Members;  // the user names the group lists as its members
};

// One bound container of a directory: a computer or a domain with its users and groups. Lookups
// that end in "not found" are answers; a failure of the directory throws EDirectoryError.
// Shared by the manager that bound it and every user and group object made from it; one thread
// at a time.
class IADContainer
{
public:
    virtual ~IADContainer() = default;

    // The computer or domain name the container was bound with.
    virtual QString Domain() const = 0;
    // The user or group of that name, as the directory writes the name or, in a domain, without
    // its domain part. None for an unknown name. Exact letter case.
    virtual std::optional<TADUserEntry> FindUser(const QString& Name) = 0;
    virtual std::optional<TADGroupEntry> FindGroup(const QString& Name) = 0;
    // Every user or group the container enumerates, in the directory's order.
    virtual QStringList UserNames() = 0;
    virtual QStringList GroupNames() = 0;
    // The names of the groups User belongs to directly (its primary group and the others).
    virtual QStringList UserGroupNames(const TADUserEntry& User) = 0;
    // The names of the users that belong to Group directly.
    virtual QStringList GroupUserNames(const TADGroupEntry& Group) = 0;
    // The names of the groups that Group holds as members.
    virtual QStringList GroupGroupNames(const TADGroupEntry& Group) = 0;
    // Whether the user UserName belongs to Group directly.
    virtual bool HasUserMember(const TADGroupEntry& Group, const QString& UserName) = 0;
};

// A directory of containers.
class IADDirectory
{
public:
    virtual ~IADDirectory() = default;

    // The container of the computer or domain Domain (a bare name); none when it cannot be
    // reached.
    virtual std::shared_ptr<IADContainer> Bind(const QString& Domain) = 0;
};

// An account or container name split into its domain part (empty when it has none) and its name.
struct TAccountName
{
    QString Domain;
    QString Name;
};

// Splits "name", "domain\name", "name@domain", "WinNT://domain/name" (or "WinNT://domain" for a
// container) into its domain part and its name.
TAccountName SplitAccountName(const QString& Text);
// The container that Text names: "WinNT://domain" or the bare domain or computer name.
QString ContainerName(const QString& Text);
// The path of an account in a container: "WinNT://" + domain + "/" + name.
QString AccountPath(const QString& Domain, const QString& Name);
// The bare name of Account ("name", "domain\name", "name@domain" or "WinNT://domain/name") when
// its domain part, if any, names Container; empty otherwise.
QString NameInContainer(const IADContainer& Container, const QString& Account);

// The user whom Account names in Container: the bare name, "domain\name", "name@domain" or
// "WinNT://domain/name" whose domain part names the container, letter case ignored. None when the
// name does not fit the container or the container has no such user.
std::optional<TADUserEntry> ResolveUser(IADContainer& Container, const QString& Account);
// The same for a group, whose name must match exactly.
std::optional<TADGroupEntry> ResolveGroup(IADContainer& Container, const QString& Account);
