#pragma once
#include "platform/nexus/NxCursor.h"
#include "platform/nexus/NxResult.h"

#include <QString>

#include <memory>

struct TnxDatabaseState;

// One SQL statement on a database, in the engine's dialect: SQLite's SQL with SELECT TOP n,
// TIMESTAMP/DATE/TIME literals (in the stored units: milliseconds of the day count, days,
// milliseconds of the day) and x LIKE p [ESCAPE e] IGNORE CASE; plain LIKE compares letter case.
// The tables it names are found in the database's folder (letter case ignored). Made by
// TnxDatabase::StatementAlloc and owned by its caller; runs once. One thread.
//
// Safety: one statement per call; only SELECT, WITH, VALUES, INSERT, UPDATE, DELETE and REPLACE;
// no parameters; every literal of the dialect's own is bound; an authorizer refuses ATTACH,
// DETACH, PRAGMA, transactions, schema changes and writes to the engine's own tables; SQLite's
// defensive settings are on. Statements run on a connection of their own, outside the
// database's transaction; writes through them assign no auto-increment values.
class TnxStatement
{
public:
    ~TnxStatement();
    TnxStatement(const TnxStatement&) = delete;
    TnxStatement& operator=(const TnxStatement&) = delete;

    // Translates and compiles Text. nxeSqlSyntax (with the place) for text outside the dialect,
    // nxeSqlNotAllowed for a refused statement, nxeSqlError with SQLite's message for SQL that
    // SQLite does not accept; the errors of opening the tables it names (nxeInvalidPassword,
    // nxeNotExclusive, ...).
    TnxResult Prepare(const QString& Text);
    // Runs the prepared statement once. One that returns rows gives a read-only Cursor over its
    // result (scrollable, countable, with bookmarks, filters and duplicates; index 0 only; the
    // fields named after the result's columns, typed as the table fields they come from, else as
    // their values); any other leaves Cursor empty and gives the number of rows it changed.
    TnxResult Exec(std::unique_ptr<TnxCursor>& Cursor, qint64& RowsAffected);

    struct TImpl;

private:
    friend class TnxDatabase;
    explicit TnxStatement(std::unique_ptr<TImpl> Impl);

    std::unique_ptr<TImpl> FImpl;
};
