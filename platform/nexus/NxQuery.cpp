/*
 * Wraps one use of a statement prepared through TnxTableFile. The constructor fetches the
 * statement, Bind and BindAll set its parameters, Step and Run execute it and map failures through
 * the file, and the destructor resets it. Texts and blobs are stored in FBound and bound with
 * SQLITE_STATIC, so SQLite reads them in place for as long as the query lives.
 */
#include "platform/nexus/NxQuery.h"

#include "platform/nexus/NxTableFile.h"

#include <sqlite3.h>

QByteArray NxQuoteIdentifier(const QString& Name)
{
    QByteArray Utf8 = Name.toUtf8();
    // Example: a"b becomes "a""b".
    Utf8.replace('"', "\"\"");
    return '"' + Utf8 + '"';
}

// ---------------------------------------------------------------------------------------------
// Statement use

TnxQuery::TnxQuery(TnxTableFile& File, const QByteArray& Sql)
    : FFile(File)
{
    FStatement = File.Prepare(Sql, FError);
}

TnxQuery::~TnxQuery()
{
    if (FStatement == nullptr)
        return;
    // Resetting hands the cached statement back ready for the next query and leaves it inactive
    // between engine calls.
    sqlite3_reset(FStatement);
    // The cached statement must not point into the values that go with this query.
    if (!FBound.empty())
        sqlite3_clear_bindings(FStatement);
}

const TnxValue& TnxQuery::Keep(int Number, const TnxValue& Value)
{
    // Grows FBound to Number slots so that index Number - 1 exists; slots of numeric parameters
    // stay empty.
    if (size_t(Number) > FBound.size())
        FBound.resize(size_t(Number));
    return FBound[size_t(Number - 1)] = Value;
}

void TnxQuery::Bind(int Number, const TnxValue& Value)
{
    if (Number < 1)
        return;  // no such parameter: SQLite would refuse it
    // The variant alternative is chosen by index: 1 integer, 2 double, 3 text and 4 blob, and any
    // other index binds NULL.
    switch (Value.index()) {
    case 1:
        sqlite3_bind_int64(FStatement, Number, std::get<qint64>(Value));
        break;
    case 2:
        sqlite3_bind_double(FStatement, Number, std::get<double>(Value));
        break;
    case 3: {
        const QString& Text = std::get<QString>(Keep(Number, Value));
        // The byte length is size() times two because utf16() gives 16-bit code units.
        sqlite3_bind_text16(FStatement, Number, Text.utf16(), int(Text.size() * 2), SQLITE_STATIC);
        break;
    }
    case 4: {
        const QByteArray& Bytes = std::get<QByteArray>(Keep(Number, Value));
        // A null QByteArray has no data pointer; SQLite would store NULL for it.
        sqlite3_bind_blob(FStatement, Number, Bytes.isNull() ? "" : Bytes.constData(),
            int(Bytes.size()), SQLITE_STATIC);
        break;
    }
    default:
        sqlite3_bind_null(FStatement, Number);
        break;
    }
}

void TnxQuery::BindAll(const std::vector<TnxValue>& Values, int First)
{
    for (size_t Index = 0; Index < Values.size(); ++Index)
        Bind(First + int(Index), Values[Index]);
}

int TnxQuery::Step()
{
    const int Rc = sqlite3_step(FStatement);
    // ROW and DONE leave FError as it was; only a failure replaces it.
    if (Rc != SQLITE_ROW && Rc != SQLITE_DONE)
        FError = FFile.MapError(Rc);
    return Rc;
}

void TnxQuery::Reset()
{
    sqlite3_reset(FStatement);
}

TnxResult TnxQuery::Run()
{
    const int Rc = Step();
    if (Rc == SQLITE_ROW || Rc == SQLITE_DONE)
        return {};
    return FError;
}
