/*
 * Keeps a process-wide registry of session classes, one slot per session type under its own mutex,
 * and implements the base session: its name, connection type, creating thread, last error,
 * progress callback and a cache of opened databases. DatabaseOpen returns the cached database
 * whose name matches ignoring case, or makes one with GetDatabaseClass and caches it. A failure
 * goes to the last error, with the database name. DatabaseClose and Close take databases out of
 * the cache.
 */
#include "data/TidaSession.h"

#include "foundation/Log.h"
#include "foundation/SoftCriticalSection.h"
#include "foundation/TextRules.h"

#include <array>

namespace {

std::mutex& RegistryLock()
{
    static std::mutex Lock;
    return Lock;
}

std::array<TidaSessionClass, kIdaSessionTypeCount>& Registry()
{
    static std::array<TidaSessionClass, kIdaSessionTypeCount> Classes;
    return Classes;
}

}  // namespace

void RegisterSessionClass(TidaSessionType Type, TidaSessionClass Class)
{
    // A type outside the array is ignored, so it never writes past the registry.
    if (Type >= kIdaSessionTypeCount)
        return;
    const std::lock_guard<std::mutex> Guard(RegistryLock());
    Registry()[Type] = std::move(Class);
}

TidaSessionClass RegisteredSessionClass(TidaSessionType Type)
{
    // An out-of-range or unregistered type gives an empty class.
    if (Type >= kIdaSessionTypeCount)
        return {};
    const std::lock_guard<std::mutex> Guard(RegistryLock());
    return Registry()[Type];
}

TidaSession::TidaSession(const std::shared_ptr<IidaManager>& /*Mgr*/, const QString& Name,
    TidaConnectionType ConnectionType, const QString& /*Host*/, std::uint16_t /*Port*/,
    const QString& /*User*/, const QString& /*Password*/, const QString& /*TablePassword*/,
    const QString& /*Params*/)
    : FName(Name)
    , FConnectionType(ConnectionType)
    , FThreadId(CurrentThreadId())
{
}

TidaSession::~TidaSession()
{
    const std::lock_guard<std::mutex> Guard(FDatabasesLock);
    // Databases still cached here were not closed through DatabaseClose or Close; they are logged
    // and then dropped.
    if (!FDatabases.empty())
        WriteLog(mtErr, QStringLiteral("TidaSession.Destroy: FDatabases.Count <> 0"));
    FDatabases.clear();
}

QString TidaSession::GetName()
{
    return FName;
}

bool TidaSession::IsNexus3()
{
    return FType == stNexus3;
}

TIdaError TidaSession::GetLastError()
{
    return FLastError;
}

QString TidaSession::GetLastErrorText()
{
    return IdaErrorText(FLastError);
}

TidaSessionType TidaSession::GetSessionType()
{
    return FType;
}

TidaConnectionType TidaSession::GetConnectionType()
{
    return FConnectionType;
}

std::uint32_t TidaSession::GetThreadId()
{
    return FThreadId;
}

void TidaSession::SetOnProgress(const TIdaOnProgress& Value)
{
    FOnProgress = Value;
}

TIdaOnProgress TidaSession::GetOnProgress()
{
    return FOnProgress;
}

std::shared_ptr<IidaDatabase> TidaSession::GetDatabase(const QString& Name)
{
    return DatabaseOpen(Name);
}

std::shared_ptr<IidaDatabase> TidaSession::DatabaseOpen(const QString& Name)
{
    // Cleared first, so a cache hit leaves no error behind.
    FLastError = EmptyIdaError;
    {
        const std::lock_guard<std::mutex> Guard(FDatabasesLock);
        for (const std::shared_ptr<IidaDatabase>& Database : FDatabases)
            if (AnsiSameText(Database->GetName(), Name))
                return Database;
    }
    try {
        const TidaDatabaseClass DatabaseClass = GetDatabaseClass();
        std::shared_ptr<IidaDatabase> Database = DatabaseClass(shared_from_this(), Name);
        if (!Database)
            throw EidaException(TIdaError(idaDbUnknown));
        const std::lock_guard<std::mutex> Guard(FDatabasesLock);
        FDatabases.push_back(Database);
        return Database;
    } catch (const std::exception& E) {
        FLastError = ExceptionToIdaError(E);
    } catch (...) {
        FLastError = TIdaError(idaError);
    }
    FLastError.DatabaseName = Name;
    return nullptr;
}

bool TidaSession::DatabaseClose(const QString& Name)
{
    // Declared before the guard, so it is destroyed after the lock is released, and the last
    // reference to the database goes outside the lock.
    std::shared_ptr<IidaDatabase> Dropped;  // released after the lock
    const std::lock_guard<std::mutex> Guard(FDatabasesLock);
    for (auto It = FDatabases.begin(); It != FDatabases.end(); ++It) {
        if (AnsiSameText((*It)->GetName(), Name)) {
            Dropped = std::move(*It);
            FDatabases.erase(It);
            return true;
        }
    }
    return false;
}

void TidaSession::Close()
{
    // Swapping under the lock empties the cache; since this vector is destroyed after the guard,
    // the databases are released without the lock held.
    std::vector<std::shared_ptr<IidaDatabase>> Dropped;  // released after the lock
    const std::lock_guard<std::mutex> Guard(FDatabasesLock);
    Dropped.swap(FDatabases);
}
