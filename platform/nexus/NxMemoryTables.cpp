/*
 * Keeps one engine's registry of in-memory tables: a map from each table's memdb URI to its keeper
 * connection and password, guarded by a mutex. PathOf builds that URI from a per-object serial and
 * the case-folded, percent-encoded name, so Exists, Add and Remove all key by the same string,
 * while PasswordOf takes the path itself. Remove and Clear take entries out under the lock and
 * close the keepers only after releasing it.
 */
#include "platform/nexus/NxMemoryTables.h"

#include <QUrl>

#include <sqlite3.h>

#include <atomic>

namespace {

constexpr char kPathPrefix[] = "file:/nxmem-";

// Shared by the whole process and starting at 1, so each registry made gets its own serial; it is
// atomic so registries may be built on several threads at once.
std::atomic<quint64> NextSerial {1};

}  // namespace

TnxMemoryTables::TnxMemoryTables()
    : FSerial(NextSerial++)
{
}

TnxMemoryTables::~TnxMemoryTables()
{
    // Closes every keeper still held; each table's database goes when its last connection closes.
    Clear();
}

bool TnxMemoryTables::IsMemoryName(const QString& Name)
{
    // Only the first character is checked; a closing bracket is not required here.
    return Name.startsWith(u'<');
}

bool TnxMemoryTables::IsMemoryPath(const QString& Path)
{
    return Path.startsWith(QLatin1String(kPathPrefix));
}

// Example: for serial 3 and name "<Tmp>" the result is file:/nxmem-3/%3Ctmp%3E?vfs=memdb, and
// "<TMP>" gives the same path because of case folding.
QString TnxMemoryTables::PathOf(const QString& Name) const
{
    // memdb shares a database among the connections of the process whose names begin with "/".
    return QLatin1String(kPathPrefix) + QString::number(FSerial) + u'/'
        + QString::fromLatin1(QUrl::toPercentEncoding(Name.toCaseFolded()))
        + QStringLiteral("?vfs=memdb");
}

bool TnxMemoryTables::Exists(const QString& Name) const
{
    std::lock_guard Lock(FMutex);
    return FTables.count(PathOf(Name)) > 0;
}

bool TnxMemoryTables::PasswordOf(const QString& Path, QString& Password) const
{
    std::lock_guard Lock(FMutex);
    const auto Found = FTables.find(Path);
    if (Found == FTables.end())
        return false;
    Password = Found->second.Password;
    return true;
}

bool TnxMemoryTables::Add(const QString& Name, sqlite3* Keeper, const QString& Password)
{
    std::lock_guard Lock(FMutex);
    // emplace leaves the map unchanged when the path is already there, so .second is false and the
    // caller keeps Keeper.
    return FTables.emplace(PathOf(Name), TTable {Keeper, Password}).second;
}

bool TnxMemoryTables::Remove(const QString& Name)
{
    sqlite3* Keeper = nullptr;
    {
        std::lock_guard Lock(FMutex);
        const auto Found = FTables.find(PathOf(Name));
        if (Found == FTables.end())
            return false;
        Keeper = Found->second.Keeper;
        FTables.erase(Found);
    }
    // The entry is already erased, so no other call can reach this keeper while it is closed
    // outside the lock.
    sqlite3_close_v2(Keeper);
    return true;
}

void TnxMemoryTables::Clear()
{
    std::map<QString, TTable> Tables;
    {
        std::lock_guard Lock(FMutex);
        // The swap empties the registry in one locked step; the keepers are then closed without
        // holding the mutex.
        Tables.swap(FTables);
    }
    for (const auto& [Path, Table] : Tables)
        sqlite3_close_v2(Table.Keeper);
}
