#pragma once
// Inner workings of the engine: the order of an index and positions in it, turned into short
// indexed queries. Not part of the engine's interface.
#include "platform/nexus/NxDictionary.h"

#include <QByteArray>

#include <functional>
#include <vector>

// How the texts of a key column compare.
enum TnxCollation : quint8 {
    nxcBinary,  // no collation (numbers, bytes)
    nxcCzech,  // Czech, letter case counts
    nxcCzechIgnoreCase,  // Czech, letter case ignored
};

// SQL names of the collations registered on every connection.
inline constexpr const char* kNxCollationNames[] = {"BINARY", "nx_cs", "nx_cs_ci"};

struct TnxKeyColumn
{
    int FieldNo = 0;
    QByteArray Expression;  // the quoted column with its collation
    bool Ascending = true;
    TnxCollation Collation = nxcBinary;
};

// One key value of a position. With Prefix the position stands for every value that begins with
// Value (a text or bytes cut to a partial length).
struct TnxKeyPart
{
    TnxValue Value;
    bool Prefix = false;
};

// A place in an index's order. Records are ordered by their key values (null first in an
// ascending column, last in a descending one), then by record number.
// - pkBefore with n keys: just before every record whose first n keys equal Keys (n = 0: before
//   the first record);
// - pkAfter with n keys: just after every such record (n = 0: after the last record);
// - pkOnRecord: on the record with all keys and the record number Rid (which may since have
//   been deleted: the place stays well defined).
struct TnxPosition
{
    enum TKind : quint8 { pkBefore, pkAfter, pkOnRecord };
    TKind Kind = pkBefore;
    std::vector<TnxKeyPart> Keys;
    qint64 Rid = 0;

    static TnxPosition Begin() { return {}; }
    static TnxPosition End() { return {pkAfter, {}, 0}; }
};

// A WHERE condition with its parameters.
struct TnxCondition
{
    QByteArray Sql;  // empty: every record
    std::vector<TnxValue> Binds;
};

// A range of an index: the places before its first and after its last record. A bound whose
// other bound already excludes the nulls of the first key column may leave them out of its
// conditions (SkipsNull).
struct TnxKeyRange
{
    TnxPosition Start = TnxPosition::Begin();
    TnxPosition End = TnxPosition::End();
    bool StartSkipsNull = false;
    bool EndSkipsNull = false;
};

// Compares two values as an index orders them (0 when equal).
using TnxValueComparer = std::function<int(const TnxValue&, const TnxValue&, TnxCollation)>;

// The order of one index (index 0: record numbers only) and the queries that walk it.
class TnxKeyOrder
{
public:
    TnxKeyOrder() = default;
    TnxKeyOrder(std::vector<TnxKeyColumn> Columns, QByteArray IndexClause);

    const std::vector<TnxKeyColumn>& Columns() const { return FColumns; }
    // "INDEXED BY ..." or "NOT INDEXED".
    const QByteArray& IndexClause() const { return FIndexClause; }
    // "ORDER BY ..." walking forwards or backwards.
    const QByteArray& OrderBy(bool Forward) const { return FOrderBy[Forward ? 1 : 0]; }

    // The records beyond From in the walking direction, as conditions whose results, each taken
    // in the walking order, follow each other. Each condition is an equality on leading key
    // columns and one comparison, so that it is one range of the index.
    // SkipLeadingNull leaves out the condition that selects nulls of the first key column (for
    // ranges whose other bound already excludes them).
    std::vector<TnxCondition> Beyond(
        const TnxPosition& From, bool Forward, bool SkipLeadingNull = false) const;
    // The records beyond From in the walking direction, as conditions like those of Beyond,
    // narrowed to the far bound of Range (none: every record) by that bound's condition on the
    // first key column, whose alternatives join each segment in conditions of their own, never
    // as an OR (SQLite would collect and sort the records of the alternatives on every step).
    // The walk itself must still stop at the first record beyond the far bound.
    std::vector<TnxCondition> Walk(
        const TnxPosition& From, bool Forward, const TnxKeyRange* Range) const;
    // One condition selecting every record beyond From (the conditions above joined by OR).
    TnxCondition BeyondAll(const TnxPosition& From, bool Forward, bool SkipLeadingNull) const;

    // Where a record with the key values Keys (one per key column) and number Rid stands
    // against Position in the forward order: negative before it, positive after it, 0 on it.
    int Compare(const std::vector<TnxValue>& Keys, qint64 Rid, const TnxPosition& Position,
        const TnxValueComparer& Comparer) const;

private:
    std::vector<TnxKeyColumn> FColumns;
    QByteArray FIndexClause;
    QByteArray FOrderBy[2];
};

// The value just above every value that begins with Prefix (a text or bytes), in Upper; false
// when there is none (bytes that are all 0xFF).
bool NxPrefixUpperBound(const TnxValue& Prefix, TnxValue& Upper);
