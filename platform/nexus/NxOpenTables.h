#pragma once
// Inner workings of the engine; not part of its interface.
#include "platform/nexus/NxCursor.h"
#include "platform/nexus/NxResult.h"

#include <QString>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

// The engine's registry of open table files, by canonical path: the connections and cursors
// that use each file, which database holds it for exclusive use, and the table and record locks
// of its cursors. An entry lives while a connection or a cursor uses its file; lookups never
// make one. Holders and owners are identities only, never dereferenced. Every operation is one
// step under the registry's own mutex, so it may be used from the threads of several sessions.
class TnxOpenTables
{
public:
    TnxOpenTables() = default;
    TnxOpenTables(const TnxOpenTables&) = delete;
    TnxOpenTables& operator=(const TnxOpenTables&) = delete;

    // Counts a cursor of the database Owner on the file. nxeNotExclusive, counting nothing, for
    // an exclusive cursor while any cursor uses the file, or for any cursor while a cursor of
    // another database holds the file exclusively (cursors of the holding database may join).
    TnxResult AcquireCursor(const QString& Path, const void* Owner, bool Exclusive);
    // Ends the count of a cursor that AcquireCursor counted.
    void ReleaseCursor(const QString& Path, bool Exclusive);
    // Counts a connection to the file, and ends that count.
    void AddFile(const QString& Path);
    void RemoveFile(const QString& Path);

    // The count of changes to the file that every connection to it bumps on each of its writes,
    // shared by the connections of the process. Only for a file with a counted connection; the
    // count lives as long as the pointer given out.
    std::shared_ptr<std::atomic<quint64>> ChangeCounter(const QString& Path);

    // Whether a connection or a cursor uses the file.
    bool InUse(const QString& Path) const;
    bool HasCursors(const QString& Path) const;
    bool HasExclusiveCursor(const QString& Path) const;
    // Whether exactly one connection and one cursor use the file.
    bool UsedByOneCursor(const QString& Path) const;

    // Takes a table lock of Type for Holder, or raises the one it holds: nxeTimeout when another
    // holder has a write lock, or any lock when Type is a write lock.
    TnxResult LockTable(const QString& Path, const void* Holder, TnxLockType Type);
    // Drops Holder's table lock when it is of Type, or whatever it is with All.
    void UnlockTable(const QString& Path, const void* Holder, TnxLockType Type, bool All);
    // Who holds a table lock of Type: nobody, Holder only, or another holder.
    TnxLockPresent TableLockPresent(
        const QString& Path, const void* Holder, TnxLockType Type) const;
    // Takes the write lock of record Rid for Holder: nxeTimeout when another holder has it.
    TnxResult LockRecord(const QString& Path, qint64 Rid, const void* Holder);
    TnxLockPresent RecordLockPresent(const QString& Path, qint64 Rid, const void* Holder) const;
    // nxeTimeout when another holder has a table write lock or the write lock of record Rid.
    TnxResult CheckWritable(const QString& Path, qint64 Rid, const void* Holder) const;
    // Drops Holder's record locks, and its table lock unless RecordLocksOnly.
    void ReleaseLocks(const QString& Path, const void* Holder, bool RecordLocksOnly);

private:
    struct TEntry
    {
        int Files = 0;  // open connections (TnxTableFile objects)
        int Cursors = 0;  // open cursors
        int ExclusiveCursors = 0;  // of which opened for exclusive use
        const void* ExclusiveOwner = nullptr;  // their database, while there are any
        std::map<const void*, TnxLockType> TableLocks;  // by holding cursor
        std::map<qint64, const void*> RecordLocks;  // write locks: record number, holder
        std::shared_ptr<std::atomic<quint64>> Changes;  // made by the first ChangeCounter
    };
    using TEntries = std::map<QString, TEntry>;

    // The entry of Path, or nullptr. REQUIRES: FMutex is held.
    const TEntry* Find(const QString& Path) const;
    // Removes the entry when no connection or cursor uses its file. REQUIRES: FMutex is held.
    void EraseUnused(TEntries::iterator Entry);

    mutable std::mutex FMutex;
    TEntries FEntries;  // guarded by FMutex
};
