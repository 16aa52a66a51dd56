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
template <typename TEntry, typename TCall, typename TTake>
bool LookUp(TCall&& Call, TTake&& Take)
{
    std::vector<char> Buffer(kFirstRecordBuffer);
    for (;;) {
        TEntry Entry{};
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

bool UserExists(const QString& Name)
{
    const QByteArray Bytes = NssName(Name);
    if (Bytes.isEmpty())
        return false;
    return LookUp<passwd>(
        [&](passwd* Entry, char* Buffer, std::size_t Size, passwd** Result) {
            return getpwnam_r(Bytes.constData(), Entry, Buffer, Size, Result);
        },
        [](const passwd&) {});
}

bool GroupExists(const QString& Name)
{
    const QByteArray Bytes = NssName(Name);
    if (Bytes.isEmpty())
        return false;
    return LookUp<group>(
        [&](group* Entry, char* Buffer, std::size_t Size, group** Result) {
            return getgrnam_r(Bytes.constData(), Entry, Buffer, Size, Result);
        },
        [](const group&) {});
}

// Every user the name service enumerates, in its order. The enumeration is closed also when a
// failure throws.
QStringList EnumerateUsers()
{
    struct TGuard
    {
        TGuard() { setpwent(); }
        ~TGuard() { endpwent(); }
    } Guard;
    QStringList Names;
    const auto Take = [&](const passwd& Entry) { Names.append(QString::fromUtf8(Entry.pw_name)); };
    while (LookUp<passwd>(getpwent_r, Take)) {
    }
    return Names;
}

QStringList EnumerateGroups()
{
    struct TGuard
    {
        TGuard() { setgrent(); }
        ~TGuard() { endgrent(); }
    } Guard;
    QStringList Names;
    const auto Take = [&](const group& Entry) { Names.append(QString::fromUtf8(Entry.gr_name)); };
    while (LookUp<group>(getgrent_r, Take)) {
    }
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
    return FDomain.isEmpty() ? QStringList() : EnumerateUsers();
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
    return FDomain.isEmpty() ? QStringList() : EnumerateGroups();
}

QStringList tADMgr::QualifiedNames(const QString& Name) const
{
    if (FLocal)
        return {Name};
    return {Name, Name + QLatin1Char('@') + FDomain, FDomain + QLatin1Char('\\') + Name};
}

bool tADMgr::ContainsUser(const QString& LoginName)
{
    const TAccountName Account = SplitAccountName(LoginName);
    if (FDomain.isEmpty() || NssName(Account.Name).isEmpty())
        return false;
    if (!Account.Domain.isEmpty() && !SameName(Account.Domain, FDomain))
        return false;
    for (const QString& Name : QualifiedNames(Account.Name)) {
        if (UserExists(Name))
            return true;
    }
    // The name service matches letter case exactly; the directory never did.
    for (const QString& Listed : EnumerateUsers()) {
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
    if (FDomain.isEmpty() || NssName(Account.Name).isEmpty())
        return false;
    if (!Account.Domain.isEmpty() && !SameName(Account.Domain, FDomain))
        return false;
    for (const QString& Name : QualifiedNames(Account.Name)) {
        if (GroupExists(Name))
            return true;
    }
    return false;
}
