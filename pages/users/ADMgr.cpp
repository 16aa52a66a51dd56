#include "pages/users/ADMgr.h"

#include <QSysInfo>

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {

const QString kPathPrefix = QStringLiteral("WinNT://");

// The name service refuses records larger than this; a record that does not fit is a failure.
constexpr std::size_t kMaxRecordBuffer = 1 << 20;
constexpr std::size_t kFirstRecordBuffer = 1024;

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

// Names match without regard to letter case, by Unicode case folding and nothing else: a
// collator would also skip characters it deems ignorable and match names that differ.
bool SameName(const QString& Left, const QString& Right)
{
    return Left.compare(Right, Qt::CaseInsensitive) == 0;
}

// The calls of the name service for one kind of entry (users or groups).
template <typename TEntry> struct TEntryKind
{
    int (*FindByName)(const char*, TEntry*, char*, std::size_t, TEntry**);
    void (*Rewind)();
    int (*Next)(TEntry*, char*, std::size_t, TEntry**);
    void (*Close)();
    char* TEntry::*Name;
};

const TEntryKind<passwd> kUsers = {getpwnam_r, setpwent, getpwent_r, endpwent, &passwd::pw_name};
const TEntryKind<group> kGroups = {getgrnam_r, setgrent, getgrent_r, endgrent, &group::gr_name};

// Whether the name service knows Name, as it is written.
template <typename TEntry> bool Exists(const TEntryKind<TEntry>& Kind, const QString& Name)
{
    const QByteArray Bytes = NssName(Name);
    if (Bytes.isEmpty())
        return false;
    return LookUp<TEntry>(
        [&](TEntry* Entry, char* Buffer, std::size_t Size, TEntry** Result) {
            return Kind.FindByName(Bytes.constData(), Entry, Buffer, Size, Result);
        },
        [](const TEntry&) {});
}

// Every name the name service enumerates, in its order. The enumeration is closed also when a
// failure throws.
template <typename TEntry> QStringList Enumerate(const TEntryKind<TEntry>& Kind)
{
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
    QStringList Names;
    const auto Take
        = [&](const TEntry& Entry) { Names.append(QString::fromUtf8(Entry.*Kind.Name)); };
    while (LookUp<TEntry>(Kind.Next, Take)) { }
    return Names;
}

}  // namespace

TAccountName SplitAccountName(const QString& Text)
{
    if (Text.startsWith(kPathPrefix, Qt::CaseInsensitive)) {
        const QStringList Parts = Text.mid(kPathPrefix.size()).split(QLatin1Char('/'));
        // "WinNT://domain", "WinNT://domain/name", "WinNT://domain/computer/name"
        return {Parts.first(), Parts.size() > 1 ? Parts.last() : QString()};
    }
    const qsizetype Backslash = Text.indexOf(QLatin1Char('\\'));
    if (Backslash >= 0)
        return {Text.left(Backslash), Text.mid(Backslash + 1)};
    const qsizetype At = Text.lastIndexOf(QLatin1Char('@'));
    if (At >= 0)
        return {Text.mid(At + 1), Text.left(At)};
    return {QString(), Text};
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
            [&](const passwd& Entry) { Name = QString::fromUtf8(Entry.pw_name); });
    } catch (const EDirectoryError&) {
        // The account is then taken for a local one.
    }
    const QString Domain = SplitAccountName(Name).Domain;
    return Domain.isEmpty() ? LocalComputerName() : Domain;
}

bool tADMgr::Open(const QString& Domain)
{
    FDomain.clear();
    FLocal = false;
    // "WinNT://domain" names the same container as "domain".
    const QString Name = Domain.startsWith(kPathPrefix, Qt::CaseInsensitive)
        ? SplitAccountName(Domain).Domain
        : Domain;
    if (Name.isEmpty())
        return false;
    const bool Local = SameName(Name, LocalComputerName());
    if (!Local && !SameName(Name, CurrentAccountDomain()))
        return false;
    FDomain = Name;
    FLocal = Local;
    return true;
}

QStringList tADMgr::GetUsersName()
{
    return FDomain.isEmpty() ? QStringList() : Enumerate(kUsers);
}

QStringList tADMgr::GetUsersPaths()
{
    QStringList Lines = GetUsersName();
    for (QString& Line : Lines)
        Line = Line + QLatin1Char('=') + kPathPrefix + FDomain + QLatin1Char('/') + Line;
    return Lines;
}

QStringList tADMgr::GetGroupsName()
{
    return FDomain.isEmpty() ? QStringList() : Enumerate(kGroups);
}

QStringList tADMgr::QualifiedNames(const QString& Name) const
{
    if (FLocal)
        return {Name};
    return {Name, Name + QLatin1Char('@') + FDomain, FDomain + QLatin1Char('\\') + Name};
}

bool tADMgr::InContainer(const TAccountName& Account) const
{
    if (FDomain.isEmpty() || NssName(Account.Name).isEmpty())
        return false;
    return Account.Domain.isEmpty() || SameName(Account.Domain, FDomain);
}

bool tADMgr::ContainsUser(const QString& LoginName)
{
    const TAccountName Account = SplitAccountName(LoginName);
    if (!InContainer(Account))
        return false;
    for (const QString& Name : QualifiedNames(Account.Name)) {
        if (Exists(kUsers, Name))
            return true;
    }
    // The name service matches letter case exactly; the directory never did.
    for (const QString& Listed : Enumerate(kUsers)) {
        const TAccountName Entry = SplitAccountName(Listed);
        if (SameName(Entry.Name, Account.Name)
            && (Entry.Domain.isEmpty() || SameName(Entry.Domain, FDomain)))
            return true;
    }
    return false;
}

bool tADMgr::ContainsGroup(const QString& GroupName)
{
    const TAccountName Account = SplitAccountName(GroupName);
    if (!InContainer(Account))
        return false;
    for (const QString& Name : QualifiedNames(Account.Name)) {
        if (Exists(kGroups, Name))
            return true;
    }
    return false;
}
