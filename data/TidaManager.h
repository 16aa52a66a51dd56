#pragma once
#include "data/IdaErrors.h"
#include "data/IdaInterfaces.h"
#include "data/IdaTypes.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// The exports of a data-access driver library, looked up by the names "GetIdaVersion" and
// "GetIdaSession" (C linkage). GetIdaVersion gives the interface version it was built for (low
// byte minor, high byte major); GetIdaSession makes a session of the library's back end and
// reports its failure in Error.
using TGetIdaVersion = std::uint16_t();
using TGetIdaSession = void(TIdaError& Error, const std::shared_ptr<IidaManager>& Manager,
    const QString& Name, TidaConnectionType ConnType, const QString& Host, std::uint16_t Port,
    const QString& User, const QString& Password, const QString& TablePassword,
    const QString& Params, std::shared_ptr<IidaSession>& Session);

// The entry point of the data-access layer: the configured sessions under one re-entrant lock,
// each opened on first use by the back-end class registered for its session type or else by a
// driver library, a default session, and every session, database and table operation by name.
// Operations report failures in the manager's last error; the accessors that take an index or a
// name raise Exception for one that does not exist.
//
// A driver library is loaded only from an absolute path naming a file inside the program's own
// folder (no search-path lookup, no default names); anything else fails with
// idaSessNotImplemented. A library that made a session stays loaded.
//
// Create the manager with std::make_shared (sessions and driver libraries get it as
// IidaManager). Destroying it neither closes its sessions nor unloads libraries: close the
// sessions first, since a session and its cached databases hold each other. The session list is
// guarded by one re-entrant lock, under which sessions are also made; the last error belongs to
// the caller of the operation that set it (the program calls the manager from one thread).
class TidaManager : public IidaManager, public std::enable_shared_from_this<TidaManager>
{
public:
    TidaManager() = default;
    ~TidaManager() override = default;
    TidaManager(const TidaManager&) = delete;
    TidaManager& operator=(const TidaManager&) = delete;

    TIdaError GetLastError() override;
    QString GetLastErrorText() override;
    // SessionOpen.
    std::shared_ptr<IidaSession> GetSession(const QString& Name) override;
    int GetSessionCount() override;
    // Raises EIndexError "TidaManager.GetSessionConfig: Index out of bounds (n)".
    TidaSessionConfig GetSessionConfig(int Index) override;
    TidaSessionConfig GetSessionConfigByName(const QString& Name) override;
    QString GetDefaultSession() override;
    // Raises Exception "TidaManager.SetDefaultSession: session [name] not found".
    void SetDefaultSession(const QString& Name) override;
    // The session of that name, opened on first use; empty on failure.
    std::shared_ptr<IidaSession> SessionOpen(const QString& Name) override;
    // Closes the session (when opened) and removes the entry; nothing for an unknown name. The
    // last error stays.
    void SessionClose(const QString& Name) override;
    // Adds an entry; with AutoStart also opens it, and removes it again when that fails.
    bool SessionAdd(const TidaSessionConfig& Cfg) override;
    // Adds an entry holding a session made elsewhere.
    bool SessionAdd(const std::shared_ptr<IidaSession>& Sess) override;
    void SessionList(QStringList& List) override;
    bool SessionExists(const QString& Name) override;
    // NAME, TYPE, HOST, PORT, SECURED, AUTOSTART, PARAMS, DRIVER as name=value lines; empty
    // values are left out.
    void SessionInfo(const QString& Name, QStringList& Info) override;
    void SessionInfo(int Index, QStringList& Info) override;
    // Position of the entry of that name (ignoring the case of A-Z), or -1.
    int SessionIndex(const QString& Name) override;
    // The first entry of that type that is not opened or was opened by the calling thread.
    QString SessionFindByType(TidaSessionType DbType) override;
    void DatabaseList(const QString& SessionName, QStringList& List) override;
    void TableList(
        const QString& SessionName, const QString& DatabaseName, QStringList& List) override;

    // Table operations by name. Each opens the session and the database on the way, delegates
    // to the database and keeps the failing level's error as the last error; the table
    // operations write the database and table name into it, also on success.
    std::shared_ptr<IidaQuery> ExecQuery(const QString& Session, const QString& Database,
        const QString& Passwords, const QString& Query, std::uint32_t Timeout) override;
    std::shared_ptr<IidaTable> TableOpen(
        const QString& Session, const TIdaFullName& Table) override;
    std::shared_ptr<IidaTable> TableOpen(const QString& Session, const QString& Database,
        const QString& Table, const QString& Password) override;
    std::shared_ptr<IidaTable> TableOpen(const QString& Session, const QString& Database,
        const QString& Table, const QString& Password, const TidaFields& Fields,
        const TidaIndices& Indices, const TidaTableInfo& TableInfo,
        const TidaTableOpenOptions& OpenOptions, const TidaStoredProcedure& StoredProc,
        const TidaBeforeRestructureProcedure& BeforeRestructure) override;
    std::shared_ptr<IidaTable> TableOpen(
        const QString& Session, const TIdaFullName& Table, TIdaError& Err) override;
    std::shared_ptr<IidaTable> TableOpen(const QString& Session, const QString& Database,
        const QString& Table, const QString& Password, TIdaError& Err) override;
    bool TableCreate(const QString& Session, const QString& Database, const QString& Table,
        const QString& Password, const TidaFields& Fields, const TidaIndices& Indices,
        const TidaTableInfo& TableInfo, bool CanOverwrite, const QString& Params) override;
    // A table of that structure, empty and without table streams, opened (an existing table is
    // deleted first, or emptied when it cannot be deleted). Empty on failure.
    std::shared_ptr<IidaTable> TableNew(const QString& Session, const QString& Database,
        const QString& Table, const QString& Password, const TidaFields& Fields,
        const TidaIndices& Indices, const TidaTableInfo& TableInfo, const QString& CreateParams,
        const TidaTableOpenOptions& OpenOptions, const TidaStoredProcedure& StoredProc) override;
    bool TableDelete(
        const QString& Session, const QString& Database, const QString& Table) override;
    bool TableExists(
        const QString& Session, const QString& Database, const QString& Table) override;
    bool TableRename(const QString& Session, const QString& Database, const QString& OldName,
        const QString& NewName) override;
    bool TableChangePassword(const QString& Session, const QString& Database, const QString& Name,
        const QString& OldPassword, const QString& NewPassword) override;
    bool TableDuplicate(const QString& Session, const QString& Database, const QString& OldName,
        const QString& NewName, const QString& OldPassword, const QString& NewPassword) override;
    // Copies SrcTable (its header with DestOwner and DestAppName, structure, table streams other
    // than "DICT" and "INFO", and the records that CopyProc accepts) into a new table, in
    // batches. Between back ends of one type with one record layout the record images are
    // copied as they are; otherwise value by value, by field name. lrAbort when CopyProc set
    // Stop (the stopped batch is not written); lrError when the destination cannot be created
    // or opened, or a read or write fails (the last error says why; what was written stays).
    TReadResult TableCopy(const std::shared_ptr<IidaDataSource>& SrcTable,
        const QString& DestSessionName, const QString& DestDatabaseName,
        const QString& DestTableName, const QString& DestPassword, std::uint32_t DestOwner,
        const QString& DestAppName, bool CanOverwrite, const TidaCopyTableProcedure& CopyProc,
        void* Cookie) override;
    bool TablePack(const QString& Session, const QString& Database, const QString& Table,
        const QString& Password) override;
    bool TableEmpty(const QString& Session, const QString& Database, const QString& Table,
        const QString& Password) override;

private:
    struct TSessionEntry
    {
        TidaSessionConfig Config;
        std::shared_ptr<IidaSession> Session;  // empty until opened
        void* DllHandle = nullptr;  // the driver library that made the session
    };

    TSessionEntry* FindEntry(const QString& Name);
    std::shared_ptr<IidaSession> CreateByClass(const TSessionEntry& Entry, TIdaError& Error);
    std::shared_ptr<IidaSession> CreateByDriver(TSessionEntry& Entry, TIdaError& Error);
    // The database of the session, or empty with the failing level's error as the last error.
    std::shared_ptr<IidaDatabase> OpenDatabase(const QString& Session, const QString& Database);
    // Runs Operation on the database, keeps the database's error and names Database and Table
    // in the last error; Failed when the database cannot be opened.
    template <class TResult, class TOperation>
    TResult OnDatabase(const QString& Session, const QString& Database, const QString& Table,
        TResult Failed, const TOperation& Operation);
    void NameLastError(const QString& Database, const QString& Table);

    std::recursive_mutex FLock;  // guards the fields below
    TIdaError FLastError;
    std::vector<TSessionEntry> FSessions;  // in the order added
    QString FDefaultSession;
};
