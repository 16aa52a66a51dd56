#include "platform/nexus/NxKeyOrder.h"

#include <algorithm>

namespace {

enum TRelation { relEqual, relLarger, relSmaller, relLargerOrEqual, relSmallerOrEqual };

// A condition on one key column; an empty Sql means "no condition".
TnxCondition Term(const QByteArray& Sql, std::vector<TnxValue> Binds = {})
{
    return {Sql, std::move(Binds)};
}

// The alternatives that select the values in Relation to Part, in the order in which a walk
// towards larger (relLarger...) or smaller (relSmaller...) values meets them. Null is the
// smallest value.
std::vector<TnxCondition> ColumnTerms(
    const TnxKeyColumn& Column, const TnxKeyPart& Part, TRelation Relation)
{
    const QByteArray& Expr = Column.Expression;
    const bool Null = NxIsNull(Part.Value);
    TnxValue Upper;
    const bool HasUpper = Part.Prefix && NxPrefixUpperBound(Part.Value, Upper);
    const TnxCondition IsNull = Term(Expr + " IS NULL");
    switch (Relation) {
    case relEqual:
        if (Part.Prefix) {
            if (!HasUpper)
                return {Term(Expr + " >= ?", {Part.Value})};
            return {Term(Expr + " >= ? AND " + Expr + " < ?", {Part.Value, Upper})};
        }
        return {Null ? IsNull : Term(Expr + " = ?", {Part.Value})};
    case relLarger:
        if (Part.Prefix)
            return HasUpper ? std::vector {Term(Expr + " >= ?", {Upper})}
                            : std::vector<TnxCondition> {};
        if (!Null)
            return {Term(Expr + " > ?", {Part.Value})};
        // With a collation, SQLite reads IS NOT NULL as no range of the index; every text is at
        // least the empty text.
        return {Term(Expr + (Column.Collation == nxcBinary ? " IS NOT NULL" : " >= ''"))};
    case relSmaller:
        if (Null)
            return {};
        return {Term(Expr + " < ?", {Part.Value}), IsNull};
    case relLargerOrEqual:
        return {Null ? Term({}) : Term(Expr + " >= ?", {Part.Value})};
    case relSmallerOrEqual:
        if (Part.Prefix)
            return HasUpper ? std::vector {Term(Expr + " < ?", {Upper}), IsNull}
                            : std::vector {Term({})};
        if (Null)
            return {IsNull};
        return {Term(Expr + " <= ?", {Part.Value}), IsNull};
    }
    return {};
}

void Append(TnxCondition& Target, const TnxCondition& Part)
{
    if (Part.Sql.isEmpty())
        return;
    if (!Target.Sql.isEmpty())
        Target.Sql += " AND ";
    Target.Sql += Part.Sql;
    Target.Binds.insert(Target.Binds.end(), Part.Binds.begin(), Part.Binds.end());
}

int CompareRid(qint64 Left, qint64 Right)
{
    return Left < Right ? -1 : (Left > Right ? 1 : 0);
}

}  // namespace

TnxKeyOrder::TnxKeyOrder(std::vector<TnxKeyColumn> Columns, QByteArray IndexClause)
    : FColumns(std::move(Columns))
    , FIndexClause(std::move(IndexClause))
{
    for (const bool Forward : {false, true}) {
        QByteArray Order = "ORDER BY ";
        for (const TnxKeyColumn& Column : FColumns)
            Order += Column.Expression + (Column.Ascending == Forward ? " ASC, " : " DESC, ");
        Order += Forward ? "\"$rid\" ASC" : "\"$rid\" DESC";
        FOrderBy[Forward ? 1 : 0] = Order;
    }
}

std::vector<TnxCondition> TnxKeyOrder::Beyond(
    const TnxPosition& From, bool Forward, bool SkipLeadingNull) const
{
    const size_t KeyCount = std::min(From.Keys.size(), FColumns.size());
    auto Prefix = [&](size_t Count) {
        TnxCondition Result;
        for (size_t Column = 0; Column < Count; ++Column)
            Append(Result, ColumnTerms(FColumns[Column], From.Keys[Column], relEqual).front());
        return Result;
    };
    std::vector<TnxCondition> Result;
    // The records whose first Column keys equal the position's and whose next key lies beyond.
    auto AddBeyondColumn = [&](size_t Column, bool OrEqual) {
        const bool TowardsLarger = FColumns[Column].Ascending == Forward;
        const TRelation Relation = TowardsLarger ? (OrEqual ? relLargerOrEqual : relLarger)
                                                 : (OrEqual ? relSmallerOrEqual : relSmaller);
        for (const TnxCondition& Alternative :
            ColumnTerms(FColumns[Column], From.Keys[Column], Relation)) {
            if (SkipLeadingNull && Column == 0 && Alternative.Sql.endsWith(" IS NULL"))
                continue;
            TnxCondition Condition = Prefix(Column);
            Append(Condition, Alternative);
            Result.push_back(std::move(Condition));
        }
    };
    const bool Entering = (From.Kind == TnxPosition::pkBefore && Forward)
        || (From.Kind == TnxPosition::pkAfter && !Forward);
    size_t Next = KeyCount;  // the columns below Next are walked beyond, from the deepest up
    if (From.Kind == TnxPosition::pkOnRecord) {
        TnxCondition Condition = Prefix(KeyCount);
        Append(Condition, Term(Forward ? "\"$rid\" > ?" : "\"$rid\" < ?", {From.Rid}));
        Result.push_back(std::move(Condition));
    } else if (Entering) {
        if (KeyCount == 0)
            return {TnxCondition()};
        AddBeyondColumn(KeyCount - 1, true);
        Next = KeyCount - 1;
    }
    while (Next > 0) {
        --Next;
        AddBeyondColumn(Next, false);
    }
    return Result;
}

std::vector<TnxCondition> TnxKeyOrder::Walk(
    const TnxPosition& From, bool Forward, const TnxKeyRange* Range) const
{
    std::vector<TnxCondition> Segments = Beyond(From, Forward);
    const TnxPosition* FarPlace = Range == nullptr ? nullptr : Forward ? &Range->End : &Range->Start;
    if (FarPlace == nullptr || FarPlace->Keys.empty() || FColumns.empty())
        return Segments;
    // The far bound's condition on the first key column: its alternatives, met in the walking
    // order, each join every segment in a condition of its own.
    const TnxKeyColumn& First = FColumns.front();
    const bool TowardsLarger = First.Ascending != Forward;  // from the far bound back
    std::vector<TnxCondition> Fars = ColumnTerms(
        First, FarPlace->Keys.front(), TowardsLarger ? relLargerOrEqual : relSmallerOrEqual);
    std::reverse(Fars.begin(), Fars.end());
    // Every record beyond a place with a value in the first key column, walking away from the
    // nulls, has a value there too.
    const bool PastNulls = !From.Keys.empty() && !NxIsNull(From.Keys.front().Value)
        && First.Ascending == Forward;
    if (PastNulls || (Forward ? Range->EndSkipsNull : Range->StartSkipsNull)) {
        Fars.erase(std::remove_if(Fars.begin(), Fars.end(),
                       [](const TnxCondition& Far) { return Far.Sql.endsWith(" IS NULL"); }),
            Fars.end());
    }
    std::vector<TnxCondition> Result;
    for (const TnxCondition& Segment : Segments) {
        for (const TnxCondition& Far : Fars) {
            TnxCondition Condition = Segment;
            Append(Condition, Far);
            Result.push_back(std::move(Condition));
        }
    }
    return Result;
}

TnxCondition TnxKeyOrder::BeyondAll(
    const TnxPosition& From, bool Forward, bool SkipLeadingNull) const
{
    const std::vector<TnxCondition> Parts = Beyond(From, Forward, SkipLeadingNull);
    TnxCondition Result;
    if (Parts.empty()) {
        Result.Sql = "0";
        return Result;
    }
    for (const TnxCondition& Part : Parts) {
        if (Part.Sql.isEmpty())
            return TnxCondition();
    }
    if (Parts.size() == 1)
        return Parts.front();
    for (const TnxCondition& Part : Parts) {
        Result.Sql += Result.Sql.isEmpty() ? "((" : ") OR (";
        Result.Sql += Part.Sql;
        Result.Binds.insert(Result.Binds.end(), Part.Binds.begin(), Part.Binds.end());
    }
    Result.Sql += "))";
    return Result;
}

int TnxKeyOrder::Compare(const std::vector<TnxValue>& Keys, qint64 Rid, const TnxPosition& Position,
    const TnxValueComparer& Comparer) const
{
    const size_t KeyCount = std::min(Position.Keys.size(), FColumns.size());
    for (size_t Column = 0; Column < KeyCount; ++Column) {
        const TnxKeyColumn& KeyColumn = FColumns[Column];
        const TnxKeyPart& Part = Position.Keys[Column];
        int Order = Comparer(Keys[Column], Part.Value, KeyColumn.Collation);
        if (Part.Prefix && Order > 0) {
            TnxValue Upper;
            Order = NxPrefixUpperBound(Part.Value, Upper)
                    && Comparer(Keys[Column], Upper, KeyColumn.Collation) >= 0
                ? 1
                : 0;
        }
        if (Order != 0)
            return KeyColumn.Ascending ? Order : -Order;
    }
    switch (Position.Kind) {
    case TnxPosition::pkBefore:
        return 1;
    case TnxPosition::pkAfter:
        return -1;
    case TnxPosition::pkOnRecord:
        break;
    }
    return CompareRid(Rid, Position.Rid);
}

bool NxPrefixUpperBound(const TnxValue& Prefix, TnxValue& Upper)
{
    if (const QString* Text = std::get_if<QString>(&Prefix)) {
        // U+FFFF carries the collation's highest weight: every text that begins with the prefix
        // sorts below the prefix followed by it.
        Upper = *Text + QChar(0xFFFF);
        return true;
    }
    if (const QByteArray* Bytes = std::get_if<QByteArray>(&Prefix)) {
        QByteArray Next = *Bytes;
        while (!Next.isEmpty() && quint8(Next.back()) == 0xFF)
            Next.chop(1);
        if (Next.isEmpty())
            return false;
        Next.back() = char(quint8(Next.back()) + 1);
        Upper = Next;
        return true;
    }
    return false;
}
