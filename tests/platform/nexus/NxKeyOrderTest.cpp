#include "platform/nexus/NxKeyOrder.h"
#include "tests/platform/nexus/NxFixture.h"


#include <sqlite3.h>

#include <cstring>
#include <optional>

namespace {

// Orders by the bytes the two strings have in common, then by length. The plan does not depend on
// how strings compare, only on a collation with the right name being there.
int ByCodeUnit(void*, int LeftBytes, const void* Left, int RightBytes, const void* Right)
{
    const int Common = std::min(LeftBytes, RightBytes);
    const int Order = Common == 0 ? 0 : std::memcmp(Left, Right, size_t(Common));
    return Order != 0 ? Order : LeftBytes - RightBytes;
}

// The plan lines of a query on a raw connection to a table file.
QStringList PlanOf(sqlite3* Db, const QByteArray& Sql, const std::vector<TnxValue>& Binds)
{
    // Only double and qint64 binds are set. Any other value, such as the null Value of the test,
    // stays an unbound parameter, which SQLite treats as NULL.
    sqlite3_stmt* Statement = nullptr;
    const QByteArray Explain = "EXPLAIN QUERY PLAN " + Sql;
    if (sqlite3_prepare_v2(Db, Explain.constData(), -1, &Statement, nullptr) != SQLITE_OK)
        return {QStringLiteral("prepare failed: ") + QString::fromUtf8(sqlite3_errmsg(Db))};
    for (size_t Index = 0; Index < Binds.size(); ++Index) {
        if (const double* Real = std::get_if<double>(&Binds[Index]))
            sqlite3_bind_double(Statement, int(Index) + 1, *Real);
        else if (const qint64* Int = std::get_if<qint64>(&Binds[Index]))
            sqlite3_bind_int64(Statement, int(Index) + 1, *Int);
    }
    QStringList Lines;
    // Column 3 of an EXPLAIN QUERY PLAN row is its detail text, for example a SEARCH, SCAN or TEMP
    // B-TREE step.
    while (sqlite3_step(Statement) == SQLITE_ROW)
        Lines.append(
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(Statement, 3))));
    sqlite3_finalize(Statement);
    return Lines;
}

}  // namespace

class NxKeyOrder : public TNxFixture
{
};

// Every step of a walk, in a key range or not, must be one range of the index, read in the
// index's order: a search (or, with no condition, a scan) of that index and never a sort.
TEST_F(NxKeyOrder, EveryConditionIsOneRangeOfTheIndexWithoutSorting)
{
    TnxDataDictionary Dictionary = LogDictionary();
    const int Pair = Dictionary.AddIndex("Pair", true, {});
    // "Pair" is Module ascending, then Time descending, so one order mixes both directions.
    Dictionary.AddKeyField(Pair, {1, true, false, 5});
    Dictionary.AddKeyField(Pair, {5, false, false, 5});
    ASSERT_EQ(FDatabase->TableBuild(false, QStringLiteral("Log"), {}, Dictionary), nxeOk);
    sqlite3* Db = nullptr;
    const auto Engine = TnxBaseEncryptionEngine::Find(kOrvinelEngineName, true);
    ASSERT_EQ(
        NxCryptOpen(FScratch.File("db/Log.nxs"), Engine->TableKey({}), SQLITE_OPEN_READONLY, &Db),
        SQLITE_OK);
    for (const char* Name : {"nx_cs", "nx_cs_ci"})
        sqlite3_create_collation(Db, Name, SQLITE_UTF16, nullptr, ByCodeUnit);

    // Four orders: none (read with NOT INDEXED), Time alone, Project under the case-ignoring
    // collation, and the two-column Pair. Each is tied to the INDEXED BY clause of its index.
    const TnxKeyOrder Orders[] = {
        TnxKeyOrder({}, "NOT INDEXED"),
        TnxKeyOrder({{5, "\"Time\"", true, nxcBinary}}, "INDEXED BY \"$ix2\""),
        TnxKeyOrder(
            {{3, "\"Project\" COLLATE nx_cs_ci", true, nxcCzechIgnoreCase}}, "INDEXED BY \"$ix3\""),
        TnxKeyOrder({{1, "\"Module\"", true, nxcBinary}, {5, "\"Time\"", false, nxcBinary}},
            "INDEXED BY \"$ix4\""),
    };
    // Positions are built with a null key and with 3, so null handling in Walk gets planned as
    // well.
    const TnxValue Values[] = {TnxValue(), qint64(3)};
    for (const TnxKeyOrder& Order : Orders) {
        const size_t KeyCount = Order.Columns().size();
        std::vector<TnxPosition> Positions {TnxPosition::Begin(), TnxPosition::End()};
        for (const TnxValue& Value : Values) {
            std::vector<TnxKeyPart> Keys(KeyCount, TnxKeyPart {Value, false});
            // A position on a record carries the full key and a record id of 7. Before and after
            // positions follow for each key prefix, from one column up to all of them.
            Positions.push_back({TnxPosition::pkOnRecord, Keys, 7});
            for (size_t Count = 1; Count <= KeyCount; ++Count) {
                const std::vector<TnxKeyPart> Prefix(Keys.begin(), Keys.begin() + long(Count));
                Positions.push_back({TnxPosition::pkBefore, Prefix, 0});
                Positions.push_back({TnxPosition::pkAfter, Prefix, 0});
            }
        }
        // Ranges as a cursor sets them on this order: only an upper bound, only a lower bound,
        // both (whose values exclude the nulls of the first key column).
        std::vector<std::optional<TnxKeyRange>> Ranges {std::nullopt};
        if (KeyCount > 0) {
            const bool Ascending = Order.Columns().front().Ascending;
            const std::vector<TnxKeyPart> Low(KeyCount, TnxKeyPart {qint64(2), false});
            const std::vector<TnxKeyPart> High(KeyCount, TnxKeyPart {qint64(9), false});
            const TnxPosition Start {TnxPosition::pkBefore, Low, 0};
            const TnxPosition End {TnxPosition::pkAfter, High, 0};
            Ranges.push_back(TnxKeyRange {TnxPosition::Begin(), End, !Ascending, false});
            Ranges.push_back(TnxKeyRange {Start, TnxPosition::End(), false, Ascending});
            // The flags passed alongside each bound follow the first key column's direction, so
            // the same bounds are tested on ascending and descending orders.
            Ranges.push_back(TnxKeyRange {Start, End, !Ascending, Ascending});
        }
        for (const TnxPosition& Position : Positions) {
            for (const bool Forward : {true, false}) {
                for (const std::optional<TnxKeyRange>& Range : Ranges) {
                    for (const TnxCondition& Condition :
                        Order.Walk(Position, Forward, Range ? &*Range : nullptr)) {
                        const QByteArray Sql = "SELECT \"$rid\" FROM \"Log\" "
                            + Order.IndexClause() + " WHERE "
                            + (Condition.Sql.isEmpty() ? "1" : Condition.Sql) + ' '
                            + Order.OrderBy(Forward);
                        SCOPED_TRACE(Sql.toStdString());
                        const QStringList Plan = PlanOf(Db, Sql, Condition.Binds);
                        // Exactly one plan line means one pass over one index. A TEMP B-TREE line
                        // would mean SQLite sorts.
                        ASSERT_EQ(Plan.size(), 1) << Plan.join(u'|').toStdString();
                        EXPECT_FALSE(Plan.front().contains(QLatin1String("TEMP B-TREE")));
                        // Only the unkeyed order, or a walk with no condition, may be a scan. Any
                        // condition on a keyed order must plan as a SEARCH.
                        if (!Condition.Sql.isEmpty() && KeyCount > 0) {
                            EXPECT_TRUE(Plan.front().startsWith(QLatin1String("SEARCH")))
                                << Plan.front().toStdString();
                        }
                    }
                }
            }
        }
    }
    sqlite3_close(Db);
}
