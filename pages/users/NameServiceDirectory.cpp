#include "pages/users/NameServiceDirectory.h"

#include "foundation/TextRules.h"

#include <QSet>
#include <QSysInfo>

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <mutex>
#include <pwd.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// A group of a large directory lists tens of thousands of members in one record; a record larger
// than this is a failure.
constexpr std::size_t kMaxRecordBuffer = std::size_t(16) << 20;
constexpr std::size_t kFirstRecordBuffer = 1024;
// The most groups of one user: NGROUPS_MAX of Linux.
constexpr int kMaxUserGroups = 65536;

// The enumeration of users and groups (setpwent, getpwent_r, endpwent) keeps its position per
// process: one enumeration at a time.
std::mutex EnumerationLock;

[[noreturn]] void RaiseDirectoryError(int Error)
{
    throw EDirectoryError(QStringLiteral("Adresářová služba systému selhala: %1")
                              .arg(QString::fromLocal8Bit(std::strerror(Error))));
}

// Whether an error code of a reentrant lookup only means that the name is not known: glibc and
// the NSS modules answer so for a missing name.
bool MeansNotFound(int Error)
{
    return Error == ENOENT || Error == ESRCH || Error == EBADF || Error == EPERM;
}

// Runs one reentrant lookup (getpwnam_r, getgrnam_r, getpwuid_r, getpwent_r, ...) with a buffer
// that grows while the record does not fit. Calls Take with the record when one came back; false
// when the name is not known (or the enumeration ended); throws EDirectoryError on a failure.
template <typename TEntry, typename TCall, typename TTake> bool LookUp(TCall&& Call, TTake&& Take)
{
    std::vector<char> Buffer(kFirstRecordBuffer);
    for (;;) {
        TEntry Entry {};
        TEntry* Result = nullptr;
        const int Error = Call(&Entry, Buffer.data(), Buffer.size(), &Result);
        if (Error == ERANGE) {
            if (Buffer.size() >= kMaxRecordBuffer)
                RaiseDirectoryError(Error);
            Buffer.resize(Buffer.size() * 2);
            continue;
        }
        if (Error == 0 && Result) {
            Take(*Result);
            return true;
        }
        if (Error == 0 || MeansNotFound(Error))
            return false;
        RaiseDirectoryError(Error);
    }
}

// The name as the name service takes it; empty for a name it cannot hold (an embedded NUL).
QByteArray NssName(const QString& Name)
{
    const QByteArray Bytes = Name.toUtf8();
    return Bytes.contains('\0') ? QByteArray() : Bytes;
}

// A text field of a record; some modules leave the optional ones out.
QString Text(const char* Field)
{
    return Field ? QString::fromUtf8(Field) : QString();
}

// The calls of the name service for one kind of entry (users or groups).
template <typename TEntry> struct TEntryKind
{
    int (*FindByName)(const char*, TEntry*, char*, std::size_t, TEntry**);
    void (*Rewind)();
    int (*Next)(TEntry*, char*, std::size_t, TEntry**);
    void (*Close)();
};

const TEntryKind<passwd> kUsers = {getpwnam_r, setpwent, getpwent_r, endpwent};
const TEntryKind<group> kGroups = {getgrnam_r, setgrent, getgrent_r, endgrent};

// The record of Name, as it is written, handed to Take; false when the name service does not know
// it.
template <typename TEntry, typename TTake>
bool Find(const TEntryKind<TEntry>& Kind, const QString& Name, TTake&& Take)
{
    const QByteArray Bytes = NssName(Name);
    if (Bytes.isEmpty())
        return false;
    return LookUp<TEntry>(
        [&](TEntry* Entry, char* Buffer, std::size_t Size, TEntry** Result) {
            return Kind.FindByName(Bytes.constData(), Entry, Buffer, Size, Result);
        },
        Take);
}

// Hands every record the name service enumerates to Take, in its order, until Take answers false.
// The enumeration is closed also when a failure throws.
template <typename TEntry, typename TTake>
void Enumerate(const TEntryKind<TEntry>& Kind, TTake&& Take)
{
    const std::lock_guard<std::mutex> Lock(EnumerationLock);
    struct TGuard
    {
        const TEntryKind<TEntry>& Kind;
        explicit TGuard(const TEntryKind<TEntry>& OfKind)
            : Kind(OfKind)
        {
            Kind.Rewind();
        }
        ~TGuard() { Kind.Close(); }
    } Guard(Kind);
    int Count = 0;
    bool More = true;
    const auto Counted = [&](const TEntry& Entry) {
        if (++Count > kADMaxListed)
            throw EDirectoryError(QStringLiteral(
                "Adresářová služba systému má více než %1 záznamů, seznam nelze načíst")
                                      .arg(kADMaxListed));
        More = Take(Entry);
    };
    while (More && LookUp<TEntry>(Kind.Next, Counted)) { }
}

TADUserEntry UserEntry(const passwd& Entry)
{
    return {Text(Entry.pw_name), Text(Entry.pw_gecos), Text(Entry.pw_dir), qint64(Entry.pw_gid)};
}

// The group ids of the user Name with primary group Primary, the primary one included.
std::vector<gid_t> GroupIds(const QByteArray& Name, gid_t Primary)
{
    std::vector<gid_t> Ids(32);
    for (;;) {
        int Count = int(Ids.size());
        if (getgrouplist(Name.constData(), Primary, Ids.data(), &Count) >= 0) {
            Ids.resize(std::size_t(Count));
            return Ids;
        }
        // Count is the number needed; unchanged, the call itself failed.
        if (Count <= int(Ids.size()) || Count > kMaxUserGroups)
            RaiseDirectoryError(Count > kMaxUserGroups ? E2BIG : ENOMEM);
        Ids.resize(std::size_t(Count));
    }
}

// A container of the name service: this computer's or the running account's domain.
class TNameServiceContainer : public IADContainer
{
public:
    TNameServiceContainer(QString Domain, bool Local)
        : FDomain(std::move(Domain))
        , FLocal(Local)
    {
    }

    QString Domain() const override { return FDomain; }

    std::optional<TADUserEntry> LookUpUser(const QString& Name) override
    {
        return FindFirst<TADUserEntry>(kUsers, Name, UserEntry);
    }

    std::optional<TADGroupEntry> LookUpGroup(const QString& Name) override
    {
        return FindFirst<TADGroupEntry>(
            kGroups, Name, [this](const group& Entry) { return GroupEntry(Entry); });
    }

    void ListNames(TADObjectKind Kind, const std::function<bool(const QString&)>& Take) override
    {
        if (Kind == okUser)
            Enumerate(kUsers, [&](const passwd& Entry) { return Take(Text(Entry.pw_name)); });
        else
            Enumerate(kGroups, [&](const group& Entry) { return Take(Text(Entry.gr_name)); });
    }

    QStringList UserGroupNames(const TADUserEntry& User) override
    {
        const QByteArray Name = NssName(User.Name);
        if (Name.isEmpty() || User.GroupId < 0)
            return {};
        QStringList Names;
        for (const gid_t Id : GroupIds(Name, gid_t(User.GroupId))) {
            // A group id without a group is left out.
            LookUp<group>(
                [Id](group* Entry, char* Buffer, std::size_t Size, group** Result) {
                    return getgrgid_r(Id, Entry, Buffer, Size, Result);
                },
                [&](const group& Entry) {
                    const QString GroupName = Text(Entry.gr_name);
                    if (!Names.contains(GroupName))
                        Names.append(GroupName);
                });
        }
        return Names;
    }

    QStringList GroupUserNames(const TADGroupEntry& Group) override
    {
        QStringList Names = Group.Members;
        if (Group.Id < 0)
            return Names;
        QSet<QString> Listed(Names.cbegin(), Names.cend());
        Enumerate(kUsers, [&](const passwd& Entry) {
            const QString Name = Text(Entry.pw_name);
            if (qint64(Entry.pw_gid) == Group.Id && !Listed.contains(Name)) {
                Listed.insert(Name);
                Names.append(Name);
            }
            return true;
        });
        return Names;
    }

    QStringList GroupGroupNames(const TADGroupEntry&) override { return {}; }

private:
    TADGroupEntry GroupEntry(const group& Entry) const
    {
        QStringList Members;
        for (char** Member = Entry.gr_mem; Member && *Member; ++Member)
            Members.append(Text(*Member));
        return {Text(Entry.gr_name), qint64(Entry.gr_gid), FLocal ? kADLocalGroup : kADGlobalGroup,
            QString(), Members};
    }

    // The record of the first qualified form of Name that the name service knows, made by Make.
    template <typename TResult, typename TEntry, typename TMake>
    std::optional<TResult> FindFirst(
        const TEntryKind<TEntry>& Kind, const QString& Name, TMake&& Make) const
    {
        std::optional<TResult> Found;
        for (const QString& Form : QualifiedNames(Name)) {
            if (Find(Kind, Form, [&](const TEntry& Entry) { Found = Make(Entry); }))
                break;
        }
        return Found;
    }

    // The names the name service is asked for to find Name in this container.
    QStringList QualifiedNames(const QString& Name) const
    {
        if (FLocal)
            return {Name};
        return {Name, Name + QLatin1Char('@') + FDomain, FDomain + QLatin1Char('\\') + Name};
    }

    QString FDomain;
    bool FLocal;  // this computer rather than a directory domain
};

class TNameServiceDirectory : public IADDirectory
{
public:
    std::shared_ptr<IADContainer> Bind(const QString& Domain) override
    {
        if (Domain.isEmpty())
            return nullptr;
        const bool Local = SameName(Domain, LocalComputerName());
        if (!Local && !SameName(Domain, CurrentAccountDomain()))
            return nullptr;
        return std::make_shared<TNameServiceContainer>(Domain, Local);
    }
};

}  // namespace

std::shared_ptr<IADDirectory> NameServiceDirectory()
{
    return std::make_shared<TNameServiceDirectory>();
}

QString LocalComputerName()
{
    return QSysInfo::machineHostName().section(QLatin1Char('.'), 0, 0);
}

QString CurrentAccountDomain()
{
    QString Name;
    try {
        LookUp<passwd>(
            [](passwd* Entry, char* Buffer, std::size_t Size, passwd** Result) {
                return getpwuid_r(geteuid(), Entry, Buffer, Size, Result);
            },
            [&](const passwd& Entry) { Name = Text(Entry.pw_name); });
    } catch (const EDirectoryError&) {
        // The account is then taken for a local one.
    }
    const QString Domain = SplitAccountName(Name).Domain;
    return Domain.isEmpty() ? LocalComputerName() : Domain;
}
