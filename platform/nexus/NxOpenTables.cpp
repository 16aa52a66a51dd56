/*
 * Keeps per-file counts of connections and cursors, the exclusive owner, and the table and record
 * locks in one map keyed by path, all under one mutex. AddFile and RemoveFile, and AcquireCursor
 * and ReleaseCursor, raise and lower the counts. After a release, EraseUnused drops an entry whose
 * counts have both reached zero, and its locks and change counter go with it. LockTable and
 * LockRecord use operator[] and so can create an entry for a path that nothing has counted yet,
 * while the query methods use Find and never create one.
 */
#include "platform/nexus/NxOpenTables.h"

#include <algorithm>

TnxResult TnxOpenTables::AcquireCursor(const QString& Path, const void* Owner, bool Exclusive)
{
    std::lock_guard Lock(FMutex);
    // The check runs before FEntries[Path], so a refused request leaves no new entry. Example:
    // when database A holds an exclusive cursor, another cursor of A passes, a cursor of B fails,
    // and an exclusive request from A also fails because Cursors is already 1.
    const TEntry* Existing = Find(Path);
    if (Existing != nullptr
        && ((Exclusive && Existing->Cursors > 0)
            || (Existing->ExclusiveCursors > 0 && Existing->ExclusiveOwner != Owner)))
        return nxeNotExclusive;
    TEntry& Entry = FEntries[Path];
    ++Entry.Cursors;
    if (Exclusive) {
        ++Entry.ExclusiveCursors;
        Entry.ExclusiveOwner = Owner;
    }
    return {};
}

void TnxOpenTables::ReleaseCursor(const QString& Path, bool Exclusive)
{
    std::lock_guard Lock(FMutex);
    const auto Entry = FEntries.find(Path);
    if (Entry == FEntries.end())
        return;
    --Entry->second.Cursors;
    // The exclusive count is clamped at zero and the owner is cleared with the last exclusive
    // cursor. After that, a cursor of another database is refused only when it asks for exclusive
    // use while Cursors is above zero.
    if (Exclusive && --Entry->second.ExclusiveCursors <= 0) {
        Entry->second.ExclusiveCursors = 0;
        Entry->second.ExclusiveOwner = nullptr;
    }
    // Only releases remove entries; the change counter then lives on only through pointers already
    // handed out.
    EraseUnused(Entry);
}

void TnxOpenTables::AddFile(const QString& Path)
{
    std::lock_guard Lock(FMutex);
    ++FEntries[Path].Files;
}

void TnxOpenTables::RemoveFile(const QString& Path)
{
    std::lock_guard Lock(FMutex);
    const auto Entry = FEntries.find(Path);
    if (Entry == FEntries.end())
        return;
    --Entry->second.Files;
    EraseUnused(Entry);
}

std::shared_ptr<std::atomic<quint64>> TnxOpenTables::ChangeCounter(const QString& Path)
{
    std::lock_guard Lock(FMutex);
    const auto Entry = FEntries.find(Path);
    if (Entry == FEntries.end())
        return std::make_shared<std::atomic<quint64>>(0);
    // The counter is made on the first request, and every later caller gets the same pointer while
    // the entry lives.
    if (!Entry->second.Changes)
        Entry->second.Changes = std::make_shared<std::atomic<quint64>>(0);
    return Entry->second.Changes;
}

bool TnxOpenTables::InUse(const QString& Path) const
{
    std::lock_guard Lock(FMutex);
    const TEntry* Entry = Find(Path);
    return Entry != nullptr && (Entry->Files > 0 || Entry->Cursors > 0);
}

bool TnxOpenTables::HasCursors(const QString& Path) const
{
    std::lock_guard Lock(FMutex);
    const TEntry* Entry = Find(Path);
    return Entry != nullptr && Entry->Cursors > 0;
}

bool TnxOpenTables::HasExclusiveCursor(const QString& Path) const
{
    std::lock_guard Lock(FMutex);
    const TEntry* Entry = Find(Path);
    return Entry != nullptr && Entry->ExclusiveCursors > 0;
}

bool TnxOpenTables::UsedByOneCursor(const QString& Path) const
{
    std::lock_guard Lock(FMutex);
    const TEntry* Entry = Find(Path);
    // Both counts must be exactly one; a second connection or a second cursor makes this false.
    return Entry != nullptr && Entry->Cursors == 1 && Entry->Files == 1;
}

TnxResult TnxOpenTables::LockTable(const QString& Path, const void* Holder, TnxLockType Type)
{
    // nxltNoLock takes nothing and does not touch or create an entry.
    if (Type == nxltNoLock)
        return {};
    std::lock_guard Lock(FMutex);
    auto& Locks = FEntries[Path].TableLocks;
    for (const auto& [Other, OtherType] : Locks) {
        // Read locks of different holders can stand together, and a write lock on either side
        // conflicts. Holder's own lock never conflicts, so a holder that is alone can raise a read
        // lock to a write lock.
        if (Other != Holder && (Type == nxltWriteLock || OtherType == nxltWriteLock))
            return nxeTimeout;
    }
    TnxLockType& Own = Locks[Holder];
    // Keeps the greater of the held and requested types by enum value, so a held lock can be
    // raised and is never lowered here.
    Own = std::max(Own, Type);
    return {};
}

void TnxOpenTables::UnlockTable(const QString& Path, const void* Holder, TnxLockType Type, bool All)
{
    std::lock_guard Lock(FMutex);
    const auto Entry = FEntries.find(Path);
    if (Entry == FEntries.end())
        return;
    auto& Locks = Entry->second.TableLocks;
    const auto Own = Locks.find(Holder);
    // Without All, a lock of a different type stays: asking to drop a read lock leaves a held
    // write lock in place.
    if (Own != Locks.end() && (All || Own->second == Type))
        Locks.erase(Own);
}

TnxLockPresent TnxOpenTables::TableLockPresent(
    const QString& Path, const void* Holder, TnxLockType Type) const
{
    std::lock_guard Lock(FMutex);
    const TEntry* Entry = Find(Path);
    TnxLockPresent Present = lpNotAtAll;
    if (Entry == nullptr)
        return Present;
    // Another holder outranks Holder itself: once lpYesAnother is set, an own entry met later does
    // not change it back to lpYesSelf.
    for (const auto& [Other, OtherType] : Entry->TableLocks) {
        if (OtherType != Type)
            continue;
        if (Other != Holder)
            Present = lpYesAnother;
        else if (Present == lpNotAtAll)
            Present = lpYesSelf;
    }
    return Present;
}

TnxResult TnxOpenTables::LockRecord(const QString& Path, qint64 Rid, const void* Holder)
{
    std::lock_guard Lock(FMutex);
    auto& Locks = FEntries[Path].RecordLocks;
    const auto Found = Locks.find(Rid);
    // Locking a record that Holder already holds succeeds and changes nothing.
    if (Found != Locks.end() && Found->second != Holder)
        return nxeTimeout;
    Locks[Rid] = Holder;
    return {};
}

TnxLockPresent TnxOpenTables::RecordLockPresent(
    const QString& Path, qint64 Rid, const void* Holder) const
{
    std::lock_guard Lock(FMutex);
    const TEntry* Entry = Find(Path);
    if (Entry == nullptr)
        return lpNotAtAll;
    const auto Found = Entry->RecordLocks.find(Rid);
    if (Found == Entry->RecordLocks.end())
        return lpNotAtAll;
    return Found->second == Holder ? lpYesSelf : lpYesAnother;
}

TnxResult TnxOpenTables::CheckWritable(const QString& Path, qint64 Rid, const void* Holder) const
{
    std::lock_guard Lock(FMutex);
    const TEntry* Entry = Find(Path);
    // No entry means no locks, so nothing blocks the write.
    if (Entry == nullptr)
        return {};
    // Read locks of other holders do not block a write here; only their table write locks and a
    // lock on Rid do.
    for (const auto& [Other, Type] : Entry->TableLocks) {
        if (Other != Holder && Type == nxltWriteLock)
            return nxeTimeout;
    }
    const auto Record = Entry->RecordLocks.find(Rid);
    if (Record != Entry->RecordLocks.end() && Record->second != Holder)
        return nxeTimeout;
    return {};
}

void TnxOpenTables::ReleaseLocks(const QString& Path, const void* Holder, bool RecordLocksOnly)
{
    std::lock_guard Lock(FMutex);
    const auto Entry = FEntries.find(Path);
    if (Entry == FEntries.end())
        return;
    auto& Locks = Entry->second.RecordLocks;
    for (auto Found = Locks.begin(); Found != Locks.end();)
        Found = Found->second == Holder ? Locks.erase(Found) : std::next(Found);
    if (!RecordLocksOnly)
        Entry->second.TableLocks.erase(Holder);
}

const TnxOpenTables::TEntry* TnxOpenTables::Find(const QString& Path) const
{
    const auto Entry = FEntries.find(Path);
    return Entry == FEntries.end() ? nullptr : &Entry->second;
}

void TnxOpenTables::EraseUnused(TEntries::iterator Entry)
{
    // The lock maps do not keep an entry alive; it goes as soon as no connection or cursor counts
    // it.
    if (Entry->second.Cursors <= 0 && Entry->second.Files <= 0)
        FEntries.erase(Entry);
}
