#pragma once
#include "platform/nexus/NxCursor.h"
#include "platform/nexus/NxDictionary.h"
#include "platform/nexus/NxResult.h"
#include "platform/nexus/NxStatement.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

struct TnxEngineState;
struct TnxSessionState;
struct TnxDatabaseState;
class TnxSession;
class TnxDatabase;

// The embedded server engine: started in the process, it keeps the aliases (names that stand for
// folders, letter case ignored), the registry of open table files (shared and exclusive use,
// files closed as soon as no cursor uses them) and the folder against which relative paths are
// resolved. Tables are SQLite files of our own layout, one per table, named after the table with
// the extension TableExtension(). Every table file is encrypted (NxCryptVfs.h): under the table's
// password, or under the default key of the encryption engine its dictionary names ("Orvinel"
// when it names none), taken from the server side of the engine registry (NxEncryptionEngine.h),
// which must hold that engine before tables are built or opened (else nxeNotSupported). Owns its
// state together with the sessions made from it, which may outlive it. Its settings are made
// before it is activated, on one thread; the alias list and the registry may then be used from
// the threads of several sessions.
class TnxServerEngine
{
public:
    TnxServerEngine();
    ~TnxServerEngine();
    TnxServerEngine(const TnxServerEngine&) = delete;
    TnxServerEngine& operator=(const TnxServerEngine&) = delete;

    QString ServerName() const { return FServerName; }
    void SetServerName(const QString& Name) { FServerName = Name; }
    // The extension of table files, without the full stop.
    static QString TableExtension();
    // The folder of relative alias paths and of databases opened by folder name; the current
    // folder unless set.
    QString DataFolder() const;
    void SetDataFolder(const QString& Folder);
    // A limit, in MiB, on the memory of SQLite's caches in the whole process (0: none).
    quint32 MaxRAM() const { return FMaxRam; }
    void SetMaxRAM(quint32 MegaBytes) { FMaxRam = MegaBytes; }

    bool Active() const;
    TnxResult SetActive(bool Active);

    // Opens an engine session. The embedded engine knows no users: every name and password is
    // accepted. nxeEngineInactive before the engine is activated.
    TnxResult SessionOpen(std::unique_ptr<TnxSession>& Session, const QString& UserName,
        const QString& Password, const QString& ConnectedFrom, quint32 Timeout);

private:
    std::shared_ptr<TnxEngineState> FState;
    QString FServerName = QStringLiteral("local");
    quint32 FMaxRam = 0;
};

// The transports of a remote engine.
enum TnxTransportKind : quint8 { nxtkWinsock, nxtkNamedPipe, nxtkSharedMemory, nxtkCom };

// A client of an engine in another process. No transport exists on this platform: activating it
// always fails with nxeNotSupported, and it never opens sessions.
class TnxRemoteServerEngine
{
public:
    explicit TnxRemoteServerEngine(TnxTransportKind Transport)
        : FTransport(Transport)
    {
    }

    TnxTransportKind Transport() const { return FTransport; }
    bool Active() const { return false; }
    TnxResult SetActive(bool Active) { return Active ? TnxResult(nxeNotSupported) : TnxResult(); }

private:
    TnxTransportKind FTransport;
};

// The progress of a job (restructure, pack), handed to its status callback during the job and
// once more at its end (Finished, with the job's result in ErrorCode).
struct TnxTaskStatus
{
    qint64 TotalRecs = 0;
    qint64 RecsRead = 0;
    quint32 ErrorCode = nxeOk;
    bool Finished = false;
};
using TnxTaskCallback = std::function<void(const TnxTaskStatus& Status)>;

// What a restructure does with a value that does not fit its new field: null it, or cut it to
// fit (texts and bytes shortened, numbers clamped to the field's range). A value that cannot be
// converted at all becomes null either way.
enum TnxDataLossAction : quint8 { dlaNull, dlaBestFit };

// One field of a restructure whose values come from a field of the old table.
struct TnxFieldMapping
{
    QString NewField;
    QString OldField;
    TnxDataLossAction Action = dlaBestFit;
};

// How DatabaseOpen reads its name: as an alias, or as the name of a folder in the engine's data
// folder.
enum TnxAliasKind : quint8 { nxakName, nxakPath };

// An engine session: the passwords it offers for tables, the aliases of its engine and the
// databases it opens. Owned by the caller of SessionOpen; one thread.
class TnxSession
{
public:
    ~TnxSession();
    TnxSession(const TnxSession&) = delete;
    TnxSession& operator=(const TnxSession&) = delete;

    // Adds an alias for a folder (a relative path is taken from the data folder). With Enforce
    // the folder must exist (nxeAliasFolderMissing). nxeInvalidAliasName for an unusable name,
    // nxeAliasExists for a name in use.
    TnxResult AliasAdd(const QString& Alias, const QString& Path, bool Enforce);
    // nxeUnknownDatabase for an unknown alias.
    TnxResult AliasDelete(const QString& Alias);
    TnxResult AliasGetPath(const QString& Alias, QString& Path) const;
    // The alias names in the order they were added.
    TnxResult AliasGetList(QStringList& Names) const;

    // Passwords tried, after a cursor's own, on tables that have one.
    TnxResult PasswordAdd(const QString& Password);
    TnxResult PasswordRemoveAll();

    // This engine answers no session requests.
    bool SupportsRequests() const { return false; }

    // Opens a database: the folder of an alias (nxeUnknownDatabase, nxeAliasFolderMissing), or
    // with nxakPath a folder of the engine's data folder named by Name, which must be a plain
    // folder name (nxeInvalidAliasName for anything with separators, ".", ".."). A symbolic link
    // in the folder's place is not followed (nxeAliasFolderMissing).
    TnxResult DatabaseOpen(TnxAliasKind Kind, const QString& Name, TnxOpenMode OpenMode,
        TnxShareMode ShareMode, quint32 Timeout, std::unique_ptr<TnxDatabase>& Database);

private:
    friend class TnxServerEngine;
    explicit TnxSession(std::shared_ptr<TnxEngineState> Engine);

    std::shared_ptr<TnxEngineState> FEngine;
    std::shared_ptr<TnxSessionState> FState;
};

// An open database (a folder of table files): table building and maintenance, cursors and
// transactions. Owned by the caller of DatabaseOpen. Destroying it rolls back a transaction that
// is still open; cursors opened from it stay usable. One thread.
//
// Transactions: TransactionStart opens a level (nested levels are savepoints). Every table that a
// cursor of this database reads or writes while a transaction is open joins it. The tables are
// separate files: a commit commits them one after another, so a failure during a commit cannot
// undo the tables committed before it.
class TnxDatabase
{
public:
    ~TnxDatabase();
    TnxDatabase(const TnxDatabase&) = delete;
    TnxDatabase& operator=(const TnxDatabase&) = delete;

    QString Folder() const;

    // Builds a table; nxeTableExists when it exists and Overwrite is false, nxeTableOpen when it
    // is to be overwritten while open, nxeInvalidTableName, or the dictionary's error.
    TnxResult TableBuild(bool Overwrite, const QString& Name, const QString& Password,
        const TnxDataDictionary& Dictionary);
    // nxeTableNotFound, nxeTableOpen (a cursor or transaction still uses it),
    // nxeInvalidTableName, nxeInvalidPassword.
    TnxResult TableDelete(const QString& Name, const QString& Password);
    // As TableDelete, and nxeTableExists when NewName is taken.
    TnxResult TableRename(const QString& OldName, const QString& NewName, const QString& Password);
    TnxResult TableExists(const QString& Name, const QString& Password, bool& Exists);
    // The table names of the folder.
    TnxResult TableGetList(QStringList& Names);
    TnxResult TableGetDictionary(
        const QString& Name, const QString& Password, TnxDataDictionary& Dictionary);

    // Jobs, run on the calling thread. Each needs the table unused (nxeTableOpen otherwise).
    // TableRestructure writes the table anew with NewDictionary into a new file, each new field
    // filled through Mapping (fields without a mapping stay null), keeping the records' numbers,
    // the table streams, the auto-increment state and the password, and puts the new file in the
    // old one's place in one step: a failure, or a crash before the end, leaves the old table
    // whole. nxeInvalidParameter (with the name) for a mapping naming a missing field.
    TnxResult TableRestructure(const QString& Name, const QString& Password,
        const TnxDataDictionary& NewDictionary, const std::vector<TnxFieldMapping>& Mapping,
        const TnxTaskCallback& Callback);
    // Rewrites the file without free space; records keep their numbers.
    TnxResult TablePack(
        const QString& Name, const QString& Password, const TnxTaskCallback& Callback);
    // Removes every record and every table stream but "INFO" and restarts auto-increment values.
    // Joins the database's open transaction. Needs no cursor on the table (nxeTableOpen).
    TnxResult TableEmpty(const QString& Name, const QString& Password);
    // Replaces the table's password (empty: none; the table is then kept under its engine's
    // default key) by re-keying its file, which is replaced whole or stays as it was;
    // OldPassword (or a session password) must open it. Needs the table unused (nxeTableOpen).
    TnxResult TableChangePassword(
        const QString& Name, const QString& OldPassword, const QString& NewPassword);

    // Opens a cursor on the index named IndexName, or numbered IndexNo, or (IndexNo -1 and no
    // name) the default index. nxeTableNotFound, nxeInvalidPassword, nxeNotExclusive (an
    // exclusive open while other cursors use the table, or any open while a cursor holds it
    // exclusively), nxeNoSuchIndex.
    TnxResult CursorOpen(const QString& Name, const QString& Password, TnxOpenMode OpenMode,
        TnxShareMode ShareMode, quint32 Timeout, const QString& IndexName, int IndexNo,
        quint32 FilterTimeout, std::unique_ptr<TnxCursor>& Cursor);

    // A statement on the tables of this database, each of its operations limited to Timeout
    // milliseconds (0: none).
    TnxResult StatementAlloc(quint32 Timeout, std::unique_ptr<TnxStatement>& Statement);

    TnxResult TransactionStart(bool FailSafe, bool Snapshot);
    TnxResult TransactionCommit();
    TnxResult TransactionRollback();
    // Marks the transaction so that its commit rolls back (nxeTransactionCorrupt).
    TnxResult TransactionCorrupted();
    // The level of the innermost open transaction, from 0; nxeNoTransaction without one.
    TnxResult TransactionGetLevel(int& Level);

private:
    friend class TnxSession;
    TnxDatabase(std::shared_ptr<TnxDatabaseState> State, TnxOpenMode OpenMode);
    // The file of a table, found ignoring letter case; empty when there is none.
    QString FindTableFile(const QString& Name) const;
    // The file of an existing table for an operation (one that writes needs a writable
    // database): nxeCursorReadOnly, nxeInvalidTableName, nxeTableNotFound.
    TnxResult FindTable(const QString& Name, bool Writing, QString& Path) const;
    // Checks that no cursor or transaction uses the file and reserves it for a job that replaces
    // or removes it.
    TnxResult CheckUnused(const QString& Path) const;

    std::shared_ptr<TnxDatabaseState> FState;
    TnxOpenMode FOpenMode;
};
