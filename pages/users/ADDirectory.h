#pragma once
#include "foundation/Exception.h"

#include <QMultiHash>
#include <QString>
#include <QStringList>

#include <functional>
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

// The most names one enumeration of a container reads: a directory that lists more is not read to
// its end.
constexpr int kADMaxListed = 1 << 18;

// The two kinds of named objects of a container.
enum TADObjectKind { okUser, okGroup };

// One bound container of a directory: a computer or a domain with its users and groups. Lookups
// that end in "not found" are answers; a failure of the directory throws EDirectoryError.
// Shared by the manager that bound it and every user and group object made from it; one thread
// at a time.
//
// Names of users and groups are the same when they differ only in letter case (SameName): a
// directory spells each name one way, and FindUser and FindGroup find it whatever the case it is
// asked in, as every lookup of this module does. A directory's own lookup may match letter case
// exactly; FindUser and FindGroup then try the name's lower- and upper-case forms, and last the
// names the container enumerates, which it reads once (at most kADMaxListed of them) and keeps.
class IADContainer
{
public:
    virtual ~IADContainer() = default;

    // The computer or domain name the container was bound with.
    virtual QString Domain() const = 0;
    // The user or group of that name as the directory's own lookup finds it: as the directory
    // writes the name or, in a domain, without its domain part, letter case as the directory
    // matches it. None for an unknown name.
    virtual std::optional<TADUserEntry> LookUpUser(const QString& Name) = 0;
    virtual std::optional<TADGroupEntry> LookUpGroup(const QString& Name) = 0;
    // Hands the name of every user or group the container enumerates to Take, in the directory's
    // order, until Take answers false. Throws EDirectoryError past kADMaxListed names.
    virtual void ListNames(
        TADObjectKind Kind, const std::function<bool(const QString& Name)>& Take) = 0;
    // The names of the groups User belongs to directly (its primary group and the others).
    virtual QStringList UserGroupNames(const TADUserEntry& User) = 0;
    // The names of the users that belong to Group directly.
    virtual QStringList GroupUserNames(const TADGroupEntry& Group) = 0;
    // The names of the groups that Group holds as members.
    virtual QStringList GroupGroupNames(const TADGroupEntry& Group) = 0;

    // Every user or group the container enumerates, in the directory's order.
    QStringList UserNames() { return Names(okUser); }
    QStringList GroupNames() { return Names(okGroup); }
    // The user or group of that name, letter case ignored (see above). None for an unknown name.
    std::optional<TADUserEntry> FindUser(const QString& Name);
    std::optional<TADGroupEntry> FindGroup(const QString& Name);
    // The user or group name of the kind Kind as the container lists it, the same as Name but
    // for letter case; none when the listed names hold none.
    std::optional<QString> ListedName(TADObjectKind Kind, const QString& Name);

private:
    QStringList Names(TADObjectKind Kind);

    // The names a container lists, by their case-folded bare name; read at the first name that
    // only they can find.
    struct TListedNames
    {
        bool Read = false;
        QMultiHash<QString, QString> Names;
    };
    TListedNames FListed[2];  // by TADObjectKind
};

// Whether Names holds Name, letter case ignored.
bool ListsName(const QStringList& Names, const QString& Name);
// Whether User belongs to Group directly: the group lists the user, or it is the user's primary
// group.
bool BelongsTo(const TADUserEntry& User, const TADGroupEntry& Group);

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
    // The text names a domain part ("\", "@" or a path), even an empty one ("\root", "root@"):
    // such a name is never the bare account.
    bool Qualified = false;
};

// Splits "name", "domain\name", "name@domain", "WinNT://domain/name" (or "WinNT://domain" for a
// container) into its domain part and its name.
TAccountName SplitAccountName(const QString& Text);
// The container that Text names: "WinNT://domain" or the bare domain or computer name.
QString ContainerName(const QString& Text);
// The path of an account in a container: "WinNT://" + domain + "/" + name.
QString AccountPath(const QString& Domain, const QString& Name);
// The bare name of Account ("name", "domain\name", "name@domain" or "WinNT://domain/name") when
// it has no domain part or its domain part names Container; empty otherwise (an empty domain
// part, as in "\root" or "root@", names no container).
QString NameInContainer(const IADContainer& Container, const QString& Account);

// The user whom Account names in Container: the bare name, "domain\name", "name@domain" or
// "WinNT://domain/name" whose domain part names the container, letter case ignored. None when the
// name does not fit the container or the container has no such user.
std::optional<TADUserEntry> ResolveUser(IADContainer& Container, const QString& Account);
// The same for a group.
std::optional<TADGroupEntry> ResolveGroup(IADContainer& Container, const QString& Account);
