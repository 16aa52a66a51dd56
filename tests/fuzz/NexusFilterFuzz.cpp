// Feeds arbitrary text to the filter translator. A text it accepts must become SQL that SQLite
// prepares over a table of the same columns, with exactly one parameter per bound literal.
#include "platform/nexus/NxFilter.h"

#include <QString>

#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>

namespace {

TnxDataDictionary Dictionary()
{
    TnxDataDictionary Result;
    Result.AddField("Number", {}, nxtInt32, 0, 0, false);
    Result.AddField("Module", {}, nxtByte, 0, 0, false);
    Result.AddField("Project", {}, nxtWideString, 32, 0, false);
    Result.AddField("ThreadId", {}, nxtWord32, 0, 0, false);
    Result.AddField("Time", {}, nxtDateTime, 0, 0, false);
    Result.AddField("Day", {}, nxtDate, 0, 0, false);
    Result.AddField("Msg", {}, nxtBlobWideMemo, 0, 0, false);
    Result.AddField("Start", {}, nxtBoolean, 0, 0, false);
    return Result;
}

sqlite3* Connection()
{
    sqlite3* Db = nullptr;
    if (sqlite3_open(":memory:", &Db) != SQLITE_OK || NxRegisterFunctions(Db) != SQLITE_OK
        || sqlite3_exec(Db,
               "CREATE TABLE t(\"Number\", \"Module\", \"Project\", \"ThreadId\", \"Time\", "
               "\"Day\", \"Msg\", \"Start\")",
               nullptr, nullptr, nullptr)
            != SQLITE_OK)
        std::abort();
    return Db;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static const TnxDataDictionary Fields = Dictionary();
    static sqlite3* const Db = Connection();
    const QString Text = QString::fromUtf8(reinterpret_cast<const char*>(Data), qsizetype(Size));
    TnxCondition Condition;
    const TnxResult Result = NxTranslateFilter(
        Text, Fields, [](int FieldNo) { return '"' + Fields.Field(FieldNo).Name.toUtf8() + '"'; },
        Condition);
    if (!Result.Ok()) {
        if (Result.Code() != nxeSqlSyntax && Result.Code() != nxeUnknownField)
            std::abort();
        return 0;
    }
    const QByteArray Sql = "SELECT 1 FROM t WHERE " + Condition.Sql;
    sqlite3_stmt* Statement = nullptr;
    const int Rc = sqlite3_prepare_v2(Db, Sql.constData(), int(Sql.size()), &Statement, nullptr);
    // Very long chains of conditions may pass SQLite's expression depth; nothing else may fail.
    if (Rc != SQLITE_OK && !QByteArray(sqlite3_errmsg(Db)).contains("too large"))
        std::abort();
    if (Rc == SQLITE_OK && sqlite3_bind_parameter_count(Statement) != int(Condition.Binds.size()))
        std::abort();
    sqlite3_finalize(Statement);
    return 0;
}
