#pragma once
// Inner workings of the engine, shared by its source files; not part of its interface.
#include "platform/nexus/NxCryptVfs.h"
#include "platform/nexus/NxCursor.h"
#include "platform/nexus/NxDictionary.h"
#include "platform/nexus/NxEngineState.h"
#include "platform/nexus/NxKeyOrder.h"
#include "platform/nexus/NxMemoryTables.h"
#include "platform/nexus/NxResult.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct UCollator;
class TnxTableFile;

// The change counts of a table file seen by one connection: two stamps taken by one connection
// are equal only when nothing has changed the file through this process in between. Commits of
// other processes are not counted: inside one transaction of the database
// (TnxTableFile::InSnapshot) the file's read lock keeps them out of sight, and across
// transactions TnxTableFile::DataVersion tells of them.
struct TnxChangeStamp
{
    quint64 Content = 0;  // writes on this connection, and ends of transaction levels that wrote
    quint64 Shared = 0;  // the same through any connection of the process to the file
    qint64 Changes = 0;  // rows changed through this connection, as SQLite counts them
    bool operator==(const TnxChangeStamp&) const = default;
};

// The file extension of a table file (a SQLite file of the engine's own layout).
inline constexpr char kNxTableExtension[] = "nxs";

// How long SQLite waits for a lock of a table file that another connection holds, in
// milliseconds, for an operation limited to TimeoutMs (0 or 0xFFFFFFFF: none): the limit, and at
// most a minute without one (the holder may be this very thread). On the application's thread (the
// window's) no lock is waited for: a lock held by another program fails the operation at once
// with nxeTimeout, and the window never stops for it.
int NxLockWaitMs(quint32 TimeoutMs);

// The SQLite VFS of every engine connection: the encrypting VFS, so that every table file, its
// journal and the files attached to statements go through the cipher.
const char* NxTableVfsName();

// The key of a table file under the encryption engine named EngineName, taken from the server
// side (the in-process engine is the server's engine): Password when it is not empty, else the
// engine's default key. An empty name stands for "Orvinel", the engine every table of the program
// names, so that no table is ever kept in the clear. nxeNotSupported (with the name) when no
// engine of that name is registered.
TnxResult NxTableKey(const QString& EngineName, const QString& Password, TNxCryptKey& Key);

// An open table file: one SQLite connection with its dictionary, statements and collators. Shared
// by the cursors of one database on the table; closed when the last of them goes, unless the
// database's transaction still holds it. One thread at a time (the thread of the session).
class TnxTableFile : public std::enable_shared_from_this<TnxTableFile>
{
public:
    TnxTableFile(const TnxTableFile&) = delete;
    TnxTableFile& operator=(const TnxTableFile&) = delete;
    ~TnxTableFile();

    // Opens the file at Path (which must exist) for Database, checking that it is a table file.
    // A file kept under a password opens with the first of Passwords that is its password
    // (nxeInvalidPassword when none is); a file kept under its engine's default key opens with
    // that key whatever Passwords hold (nxeInvalidPassword when the key has changed since).
    static TnxResult Open(const std::shared_ptr<TnxDatabaseState>& Database, const QString& Path,
        const QStringList& Passwords, std::shared_ptr<TnxTableFile>& File);
    // Builds a new table file at Path (which must not exist yet), encrypted under Password or,
    // without one, under the default key of the dictionary's encryption engine.
    static TnxResult Build(const QString& Path, const QString& TableName, const QString& Password,
        const TnxDataDictionary& Dictionary);
    // Builds the in-memory table Name of Engine, which must not exist yet, and keeps it there.
    static TnxResult BuildInMemory(TnxMemoryTables& Tables, const QString& Name,
        const QString& Password, const TnxDataDictionary& Dictionary);
    // Makes a complete, empty table file encrypted under Key, under a fresh temporary name in
    // Folder, for the caller to fill, put in place or remove.
    static TnxResult CreateFile(const QString& Folder, const QString& TableName,
        const TNxCryptKey& Key, const TnxDataDictionary& Dictionary, QString& TemporaryPath);

    // A table in a statement's connection that holds a statement's result: the connection (with
    // its collators) passes to the new object, which closes it. Path only names it in the
    // registry; the table joins no transaction.
    static std::shared_ptr<TnxTableFile> ForResult(sqlite3* Db, UCollator* const* Collators,
        std::shared_ptr<TnxEngineState> Engine, const QString& Path, const QByteArray& QuotedTable,
        const TnxDataDictionary& Dictionary, std::vector<QByteArray> Columns);

    sqlite3* Db() const { return FDb; }
    const TnxDataDictionary& Dictionary() const { return FDictionary; }
    const QString& Path() const { return FPath; }
    const QString& TableName() const { return FTableName; }
    const QByteArray& QuotedTable() const { return FQuotedTable; }
    const QByteArray& QuotedColumn(int FieldNo) const { return FColumns[size_t(FieldNo)]; }
    const TnxKeyOrder& KeyOrder(int IndexNo) const { return FKeyOrders[size_t(IndexNo)]; }
    const std::shared_ptr<TnxDatabaseState>& Database() const { return FDatabase; }

    // A cached prepared statement for Sql; nullptr with Error set when it cannot be prepared.
    sqlite3_stmt* Prepare(const QByteArray& Sql, TnxResult& Error);
    // Runs a statement without results.
    TnxResult Exec(const QByteArray& Sql);
    // The engine result of a failed SQLite call on this connection.
    TnxResult MapError(int SqliteCode) const;

    // Starts an operation: the time limit for SQLite's progress handler and lock waits (0 or
    // 0xFFFFFFFF: none), and the database's transaction joined when one is open.
    TnxResult BeginOperation(quint32 TimeoutMs);
    void EndOperation();
    bool DeadlinePassed() const;
    // Brings the operation's time limit forward to Limit, when it has none or a later one.
    void LimitDeadline(std::chrono::steady_clock::time_point Limit)
    {
        if (!FHasDeadline || Limit < FDeadline) {
            FDeadline = Limit;
            FHasDeadline = true;
        }
    }

    // Runs Work inside a savepoint of its own, so that several statements succeed or fail
    // together; Work's failure rolls the savepoint back.
    template <typename TWork> TnxResult Atomically(TWork Work);

    // Compares two values as the index compares them (class first: null, number, text, blob;
    // texts with the collation of Collation).
    int Compare(const TnxValue& Left, const TnxValue& Right, TnxCollation Collation) const;

    // Last auto-increment value handed out, and its update inside the current write.
    qint64 AutoIncLast() const { return FAutoIncLast; }
    TnxResult StoreAutoInc(qint64 Value);

    // Counts bumped by every change through this connection, so that cursors can drop cached
    // blob contents; NoteWrite also bumps the counts of the change stamp, the shared one for
    // every connection of the process to the file. Called after every write.
    quint64 WriteGeneration() const { return FWriteGeneration; }
    void NoteWrite()
    {
        ++FWriteGeneration;
        ++FContentChanges;
        if (FSharedChanges)
            ++*FSharedChanges;
    }
    // Called at the end of every transaction level this connection has joined (Outermost: the
    // transaction itself), after its commit or rollback: a level that wrote may have taken its
    // changes back, so it counts as a write; the end of the transaction ends the snapshot.
    void NoteLevelEnd(bool Outermost);
    TnxChangeStamp ChangeStamp() const;
    // Whether this connection reads inside a transaction of its database: what it reads stays
    // as it is until it writes or the transaction ends (the file's read lock keeps the commits
    // of other connections away). False after SQLite has ended the transaction on its own.
    bool InSnapshot() const;
    // Counts the transactions of this connection: equal numbers mean one snapshot.
    quint64 SnapshotSerial() const { return FSnapshotSerial; }
    // SQLite's data version of the file in the current snapshot (read once per transaction): two
    // snapshots with the same version and the same change stamp see the same file, as no other
    // connection has committed in between. False when it cannot be read; only inside a snapshot.
    bool DataVersion(qint64& Version);

    // The key the file is open with. Never logged.
    const TNxCryptKey& Key() const { return FKey; }
    // Checks that the table has no password or that one of Passwords is it.
    TnxResult CheckPasswords(const QStringList& Passwords);
    // Re-keys the file under Password (empty: its engine's default key): the file is replaced
    // whole by a copy under the new key, or stays as it was. The file is closed for it and opened
    // again, so this must be its only connection (which the caller checks) and it must not be in
    // a transaction (nxeTableOpen).
    TnxResult ChangePassword(const QString& Password);

    // Table streams.
    TnxResult StreamList(QStringList& Names);
    TnxResult StreamRead(const QString& Name, QByteArray& Data);
    TnxResult StreamWrite(const QString& Name, const QByteArray& Data);
    TnxResult StreamDelete(const QString& Name);

private:
    TnxTableFile() = default;
    // Writes the layout, the dictionary and the engine's data of an empty table into the new,
    // empty database of Db, in one transaction.
    static TnxResult WriteEmptyTable(
        sqlite3* Db, const QString& TableName, const TnxDataDictionary& Dictionary);
    bool InMemory() const { return TnxMemoryTables::IsMemoryPath(FPath); }
    static TnxResult OpenInMemory(const std::shared_ptr<TnxDatabaseState>& Database,
        const QString& Path, const QStringList& Passwords, std::shared_ptr<TnxTableFile>& File);
    // Loads the table's data, makes its plans, and enters the file in the registry of open
    // tables and in its database's files, as File.
    TnxResult Register(std::shared_ptr<TnxTableFile>& File);
    // Opens the connection to the file under Key, with the settings of every table connection.
    TnxResult Connect(const TNxCryptKey& Key);
    void Disconnect();
    TnxResult Configure();
    TnxResult LoadMeta();
    void PreparePlans();

    std::shared_ptr<TnxDatabaseState> FDatabase;
    QString FPath;
    sqlite3* FDb = nullptr;
    TnxDataDictionary FDictionary;
    QString FTableName;
    QByteArray FQuotedTable;
    std::vector<QByteArray> FColumns;  // quoted column names by field number
    std::vector<TnxKeyOrder> FKeyOrders;  // by index number
    QHash<QByteArray, sqlite3_stmt*> FStatements;
    // The text and statement of the last Prepare: a caller that keeps its text (the same
    // statement for every record of a batch) finds it without hashing the text again.
    QByteArray FLastSql;
    sqlite3_stmt* FLastStatement = nullptr;
    UCollator* FCollators[3] = {};  // by TnxCollation; owned by the connection
    qint64 FAutoIncLast = 0;
    quint64 FWriteGeneration = 0;
    quint64 FContentChanges = 0;
    quint64 FSnapshotSerial = 0;
    // The change counts when the transaction began, to tell whether it wrote.
    quint64 FTxStartContent = 0;
    qint64 FTxStartChanges = 0;
    qint64 FDataVersion = 0;
    quint64 FDataVersionSerial = 0;  // the snapshot FDataVersion was read in; 0: none
    std::shared_ptr<std::atomic<quint64>> FSharedChanges;  // of every connection to the file
    int FSavepointDepth = 0;
    std::chrono::steady_clock::time_point FDeadline;
    bool FHasDeadline = false;
    int FBusyTimeout = -1;
    bool FRegistered = false;
    TNxCryptKey FKey;
    QStringList FAcceptedPasswords;  // other texts found to open the file under its password

public:
    int TxLevel = 0;  // transaction levels of the database that this connection has joined
};

// Makes a cursor on an open table file (the file's registry counts already include it).
TnxResult NxMakeCursor(const std::shared_ptr<TnxTableFile>& File, TnxOpenMode OpenMode,
    TnxShareMode ShareMode, quint32 Timeout, quint32 FilterTimeout, int IndexNo,
    std::unique_ptr<TnxCursor>& Cursor);
// The database's connection to a table file (one it holds already, else a new one), with the
// password checked against Password and the session's passwords.
TnxResult NxOpenDatabaseFile(const std::shared_ptr<TnxDatabaseState>& State, const QString& Path,
    const QString& Password, std::shared_ptr<TnxTableFile>& File);

// Opens a connection to Path (SQLite URI names allowed) through the table VFS, with the
// defensive settings, collations and functions of every engine connection.
TnxResult NxOpenConnection(const QByteArray& Path, sqlite3*& Db, UCollator** Collators);
// The engine result of a SQLite result code.
TnxResult NxMapSqliteCode(int Code);

template <typename TWork> TnxResult TnxTableFile::Atomically(TWork Work)
{
    const QByteArray Name = "nxop" + QByteArray::number(FSavepointDepth);
    if (TnxResult Result = Exec("SAVEPOINT " + Name); !Result.Ok())
        return Result;
    ++FSavepointDepth;
    TnxResult Result = Work();
    --FSavepointDepth;
    if (Result.Ok()) {
        Result = Exec("RELEASE " + Name);
        if (Result.Ok())
            return Result;
    }
    (void)Exec("ROLLBACK TO " + Name);
    (void)Exec("RELEASE " + Name);
    return Result;
}
