#pragma once
// Inner workings of the engine, shared by its source files; not part of its interface.
#include "platform/nexus/NxDictionary.h"
#include "platform/nexus/NxResult.h"

#include <QByteArray>
#include <QString>

#include <vector>

struct sqlite3_stmt;
class TnxTableFile;

// Quotes an identifier for SQL: in double quotes, inner quotes doubled.
QByteArray NxQuoteIdentifier(const QString& Name);

// One use of a cached statement: bound, stepped, and reset when it goes, so that no statement
// stays active between engine calls. Texts and blobs are bound without a copy: the query keeps
// a reference to each bound value and clears the bindings when it goes.
class TnxQuery
{
public:
    TnxQuery(TnxTableFile& File, const QByteArray& Sql);
    TnxQuery(const TnxQuery&) = delete;
    TnxQuery& operator=(const TnxQuery&) = delete;
    ~TnxQuery();

    bool Prepared() const { return FStatement != nullptr; }
    const TnxResult& Error() const { return FError; }
    sqlite3_stmt* Statement() const { return FStatement; }
    // Binds parameter Number (from 1) to a value in SQLite's terms.
    void Bind(int Number, const TnxValue& Value);
    void BindAll(const std::vector<TnxValue>& Values, int First = 1);
    // SQLITE_ROW, SQLITE_DONE or a failure, which is kept in Error().
    int Step();
    // Steps a statement without results; 0 or the failure.
    TnxResult Run();
    // Makes the statement ready to be bound and stepped again.
    void Reset();

private:
    // Keeps a reference to the value bound to parameter Number (from 1), in place of the one
    // bound before.
    const TnxValue& Keep(int Number, const TnxValue& Value);

    TnxTableFile& FFile;
    sqlite3_stmt* FStatement = nullptr;
    TnxResult FError;
    std::vector<TnxValue> FBound;  // by parameter: the texts and blobs the statement points into
};
