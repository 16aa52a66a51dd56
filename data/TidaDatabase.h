#pragma once
#include "data/IdaErrors.h"
#include "data/IdaInterfaces.h"
#include "data/IdaTypes.h"
#include "data/TidaSession.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

// Constructors of a back end's table and query classes (see TidaSessionClass). A table or query
// opened this way calls ReferenceClose of its database once when it closes.
using TidaTableClass = std::function<std::shared_ptr<IidaTable>(
    const std::shared_ptr<IidaDatabase>& Database, const QString& Name, const QString& Password,
    const TidaFields& Fields, const TidaIndices& Indices, const TidaTableInfo& TableInfo,
    const TidaTableOpenOptions& OpenOptions, const TidaStoredProcedure& StoredProc,
    const TidaBeforeRestructureProcedure& BeforeRestructure)>;
using TidaQueryClass
    = std::function<std::shared_ptr<IidaQuery>(const std::shared_ptr<IidaDatabase>& Database,
        const QString& Passwords, const QString& Query, std::uint32_t Timeout)>;

// The part of a database that is the same for every back end: opening tables and queries
// through the back end's classes, counting them so that the database leaves its session's cache
// when the last one closes, the last error, and two operations built on the others. A back end
// derives from it, opens the database in its constructor (raising EidaException when it cannot)
// and implements the abstract operations, each resetting FLastError, storing its failure there
// and letting no exception out. TableExists must not fail for a free name.
//
// One thread, no lock of its own.
class TidaDatabase : public IidaDatabase, public std::enable_shared_from_this<TidaDatabase>
{
public:
    TidaDatabase(const std::shared_ptr<IidaSession>& Session, const QString& Name);
    TidaDatabase(const TidaDatabase&) = delete;
    TidaDatabase& operator=(const TidaDatabase&) = delete;

    virtual TidaTableClass GetTableClass() = 0;
    virtual TidaQueryClass GetQueryClass() = 0;

    QString GetName() override;
    std::shared_ptr<IidaSession> GetSession() override;
    TIdaError GetLastError() override;
    QString GetLastErrorText() override;
    // Opens a table through the table class and counts it. Empty on failure, with the error
    // naming this database and the table, and a warning in the log.
    std::shared_ptr<IidaTable> TableOpen(const QString& Name, const QString& Password,
        const TidaFields& Fields, const TidaIndices& Indices, const TidaTableInfo& TableInfo,
        const TidaTableOpenOptions& OpenOptions, const TidaStoredProcedure& StoredProc,
        const TidaBeforeRestructureProcedure& BeforeRestructure) override;
    // Runs a query through the query class and counts it. Empty on failure, with an error line
    // in the log.
    std::shared_ptr<IidaQuery> ExecQuery(
        const QString& Passwords, const QString& Query, std::uint32_t Timeout) override;
    // Counts a source that holds this database without TableOpen or ExecQuery (a second cursor).
    void ReferenceOpen();
    // Uncounts a source; at 0 the session drops this database from its cache.
    void ReferenceClose() override;
    // Creates NewName with the structure and header of OldName and copies the records by an
    // INSERT ... SELECT statement. Both names must be valid table names of the session; they are
    // quoted with inner double quotes doubled. False with the error of the failing step (the new
    // table stays when the copy fails).
    bool TableDuplicate(const QString& OldName, const QString& NewName, const QString& OldPassword,
        const QString& NewPassword) override;
    // Prefix, four digits and Suffix naming no existing table. Tries every number once from a
    // random start; empty with idaTblExists when all are taken.
    QString GetUniqueTableName(const QString& Prefix, const QString& Suffix) override;

protected:
    // Makes a table or query by Make and counts it. Empty on failure, with the failure in
    // FLastError (Missing when Make gives nothing) and the exception's message in Message.
    template <class T, class TMake>
    std::shared_ptr<T> MakeCounted(const TMake& Make, TidaErrorNumber Missing, QString& Message);

    std::shared_ptr<IidaSession> FSession;
    QString FName;
    TIdaError FLastError;
    std::int32_t FReferenceCount = 0;  // open tables and queries
};
