/*
 * Ends the transaction levels of an open database and builds the file paths of its tables.
 * TransactionEnd handles one level per call: an inner level is a savepoint on the files that
 * joined at that level, and the outer level commits or rolls back every enlisted file and empties
 * the list. The destructor calls it until no level remains.
 */
#include "platform/nexus/NxEngineState.h"

#include "platform/nexus/NxTableFile.h"

// ---------------------------------------------------------------------------------------------
// Database state

TnxDatabaseState::~TnxDatabaseState()
{
    // Each call lowers Level by one, so the loop rolls back the innermost level first and stops
    // once none is left.
    while (Level > 0)
        (void)TransactionEnd(false);
}

QString TnxDatabaseState::TablePath(const QString& TableName) const
{
    // Example: folder "/data/shop" and table "Orders" give "/data/shop/orders." plus the
    // extension. Lower-casing makes names that differ only in case lead to the same file.
    return Folder + u'/' + TableName.toLower() + u'.' + QLatin1String(kNxTableExtension);
}

TnxResult TnxDatabaseState::TransactionEnd(bool Commit)
{
    if (Level == 0)
        return nxeNoTransaction;
    TnxResult Result;
    if (Level > 1) {
        // The savepoint is named after its level: level 3 is released or rolled back as "nxtx3".
        const QByteArray Name = "nxtx" + QByteArray::number(Level);
        for (const auto& File : Enlisted) {
            // Only files whose own level equals the level being closed have this savepoint; the
            // others are left as they are.
            if (File->TxLevel != Level)
                continue;
            if (Commit) {
                // A failed RELEASE is remembered (the last one wins), but the loop goes on so that
                // every file at this level drops one level.
                if (const TnxResult Released = File->Exec("RELEASE " + Name); !Released.Ok())
                    Result = Released;
            } else {
                (void)File->Exec("ROLLBACK TO " + Name);
                (void)File->Exec("RELEASE " + Name);
            }
            --File->TxLevel;
            File->NoteLevelEnd(false);
        }
        --Level;
        return Result;
    }
    // A transaction marked corrupted is rolled back even when a commit is asked for, and the
    // commit reports nxeTransactionCorrupt.
    const bool CommitAll = Commit && !Corrupted;
    if (Commit && Corrupted)
        Result = nxeTransactionCorrupt;
    for (const auto& File : Enlisted) {
        if (File->TxLevel == 0)
            continue;
        // Files are committed one after the other: a failure rolls back the files not yet
        // committed, but cannot undo those before it.
        if (CommitAll && Result.Ok()) {
            Result = File->Exec("COMMIT");
            if (!Result.Ok())
                (void)File->Exec("ROLLBACK");
        } else {
            (void)File->Exec("ROLLBACK");
        }
        File->TxLevel = 0;
        File->NoteLevelEnd(true);
    }
    Level = 0;
    Corrupted = false;
    // The shared pointers move into Released, so the files' last references drop only on return,
    // after Level and Corrupted are reset.
    const auto Released = std::move(Enlisted);
    Enlisted.clear();
    return Result;
}
