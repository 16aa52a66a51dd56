#include "platform/nexus/NxCursor.h"

#include "platform/nexus/NxFilter.h"
#include "platform/nexus/NxQuery.h"
#include "platform/nexus/NxReadAhead.h"
#include "platform/nexus/NxTableFile.h"
#include "platform/nexus/NxValueConversions.h"

#include <QScopeGuard>
#include <QtEndian>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace {

constexpr qint64 kMaxBlobSize = 1000000000;  // SQLite's largest value

// Everything a walk needs to know about one row.
struct TRow
{
    sqlite3_stmt* Statement = nullptr;
    qint64 Rid = 0;
    std::vector<TnxValue> Keys;
};

quint32 SmallerLimit(quint32 Left, quint32 Right)
{
    auto Unlimited = [](quint32 Value) { return Value == 0 || Value == 0xFFFFFFFFu; };
    if (Unlimited(Left))
        return Right;
    if (Unlimited(Right))
        return Left;
    return std::min(Left, Right);
}

void AppendCondition(QByteArray& Sql, std::vector<TnxValue>& Binds, const TnxCondition& Condition)
{
    if (Condition.Sql.isEmpty())
        return;
    Sql += Sql.isEmpty() ? "" : " AND ";
    Sql += '(' + Condition.Sql + ')';
    Binds.insert(Binds.end(), Condition.Binds.begin(), Condition.Binds.end());
}

}  // namespace

struct TnxCursor::TImpl
{
    struct TFilter
    {
        int Id = 0;
        bool Active = true;
        TnxCondition Condition;
    };

    std::shared_ptr<TnxTableFile> File;
    std::shared_ptr<TnxEngineState> Engine;
    QString Path;
    bool Exclusive = false;
    TnxOpenMode OpenMode = omReadWrite;
    quint32 Timeout = 10000;
    quint32 FilterTimeout = 500;
    int IndexNo = 0;
    TnxPosition Position;
    bool HasRange = false;
    TnxKeyRange Range;  // while HasRange
    std::vector<TFilter> Filters;
    int NextFilterId = 1;
    std::map<std::pair<int, qint64>, QByteArray> PendingBlobs;
    qint64 NextPendingBlob = -1;
    // The content of the last stored blob read.
    int CachedField = -1;
    qint64 CachedBlob = 0;
    quint64 CachedGeneration = 0;
    QByteArray CachedContent;
    QByteArray Columns[2];  // select lists without and with blob contents
    // The walk's select without and with blob contents, and the lean one (LeanBatches), for
    // WalkIndex; the lean walk's key lookup (RidByKeys).
    QByteArray WalkHead[3];
    QByteArray RidByKeysSql;
    int WalkIndex = -1;
    QByteArray ByRidSql;
    std::map<int, QByteArray> InsertSql;  // the insert statement for a number of records
    int InsertRows = 0;
    int RecordLength = 0;  // the dictionary's nominal record length
    std::vector<char> BlobFields;  // by field number: true for a blob field
    // By field number: how a row's value is read without a conversion (NxDirectRead); a blob
    // field never is.
    std::vector<TnxDirectRead> DirectReads;
    // The stored values and kept blobs of the record being inserted, reused from record to record.
    std::vector<TnxValue> InsertStored;
    std::vector<bool> InsertKeep;

    TnxReadAhead Ahead;  // the rows read ahead on a walk
    // Serves a step without a lock from the held rows, when they hold its answer: true with the
    // step's Result, false when the step must read. A held row whose record has been given away
    // (the cursor went back to a bookmark) is read again when MayRead (inside an operation of
    // the file), else left to the step.
    bool StepAhead(bool Forward, TnxRecord* Record, TnxResult& Result, bool MayRead);
    // Places the cursor on the held row Row and gives its record.
    void ServeAhead(TnxReadAhead::TRow& Row, TnxRecord* Record);

    ~TImpl();
    const TnxDataDictionary& Dictionary() const { return File->Dictionary(); }
    const TnxKeyOrder& Order() const { return File->KeyOrder(IndexNo); }
    int KeyCount() const { return int(Order().Columns().size()); }
    // The columns of the fields after column 0 (", ..."), without or with blob contents.
    QByteArray FieldColumns(bool WithBlobs) const;
    const QByteArray& SelectList(bool WithBlobs);
    // Whether batches without blobs may walk leanly: the index is unique and the table has no
    // blob field, so that a row's keys name it unless one of them is null. The lean walk's rows
    // carry no record number (column 0 is null), which spares SQLite reading it from the index
    // for every row; a batch finds the number of its last record from its keys (RidByKeys), or
    // where one of them is null by walking again (LeanBatchLast).
    bool LeanBatches() const
    {
        return IndexNo != 0 && !Dictionary().Index(IndexNo).AllowDups
            && std::none_of(BlobFields.begin(), BlobFields.end(), [](char Blob) { return Blob; });
    }
    // The number of the record whose keys are Keys, none of them null.
    TnxResult RidByKeys(const std::vector<TnxValue>& Keys, qint64& Rid);
    // The number and keys of the last of the Count records that a lean batch's walk from the
    // position took, where its keys do not name it or the walk did not know it for the last:
    // the walk met the end (MetEnd), else it is found by walking again.
    TnxResult LeanBatchLast(
        bool MetEnd, bool Forward, size_t Count, qint64& Rid, std::vector<TnxValue>& Keys);
    TnxValueComparer Comparer() const
    {
        return [this](const TnxValue& Left, const TnxValue& Right, TnxCollation Collation) {
            return File->Compare(Left, Right, Collation);
        };
    }
    TnxCondition FilterCondition() const;
    // The records of the range that pass the filters.
    TnxCondition RecordCondition() const;
    bool FiltersActive() const;
    TnxResult Begin();
    void End() { File->EndOperation(); }
    TnxResult CheckWritable() const;
    TnxResult CheckWriteLocks(qint64 Rid) const;
    // The current record's number, when this cursor may change it.
    TnxResult CheckCurrentWritable(qint64& Rid) const;

    // Reads the current row of a select (made with SelectList) into Record, or one field of it
    // into Slot.
    void ReadRow(sqlite3_stmt* Statement, bool WithBlobs, TnxRecord* Record) const;
    void ReadField(sqlite3_stmt* Statement, int FieldNo, bool WithBlobs, TnxValue& Slot) const;
    // A batch read (RecordGetBatch): Take reads each row met, and answers false to end the batch
    // at that row; Count is the number of rows taken.
    template <class TTake>
    TnxResult ReadBatch(int MaxRecords, qint64 SizeLimit, bool WithBlobs, bool Forward,
        const TTake& Take, size_t& Count, quint32& Status);
    void RowKeys(sqlite3_stmt* Statement, std::vector<TnxValue>& Keys) const;
    qint64 RowSize(sqlite3_stmt* Statement, bool WithBlobs) const;
    // Visits the records beyond From in the walking direction, inside the range and passing the
    // filters, until Visit answers false; a walk that succeeds and that Visit did not stop has
    // met the end. EveryKey false: Visit needs no row's keys, and Row.Keys holds them only
    // where the walk's range has needed them.
    // Lean (LeanBatches, without blobs): the rows' Rid is 0 and column 0 as a lean walk gives it.
    TnxResult Walk(const TnxPosition& From, bool Forward, bool WithBlobs,
        const std::function<bool(TRow&)>& Visit, bool EveryKey = true, bool Lean = false);
    TnxResult Step(bool Forward, TnxLockType Lock, TnxRecord* Record);
    TnxResult ReadByRid(qint64 Rid, TnxRecord* Record, std::vector<TnxValue>* Keys);
    TnxResult KeyParts(const TnxRecord& Key, int FieldCount, int PartialLength,
        std::vector<TnxKeyPart>& Parts) const;
    TnxResult StoredBlob(int FieldNo, qint64 BlobNo, QByteArray& Content);
    TnxResult BlobContent(int FieldNo, qint64 BlobNo, QByteArray& Content);
    TnxResult PendingBlob(int FieldNo, qint64 BlobNo, QByteArray*& Content);
    // The stored values of a record to be written; blob fields whose stored content stays are
    // left out (Keep). Auto-increment values are handed out from AutoInc.
    TnxResult StoredValues(const TnxRecord& Record, qint64 OwnRid, qint64& AutoInc,
        std::vector<TnxValue>& Stored, std::vector<bool>& Keep);
    // How many records one insert statement takes: every statement run costs SQLite a run of its
    // own (the row id counter, the statement journal), so a batch goes in several at a time, as
    // many as the parameter limit lets.
    int RowsPerInsert();
    // The numbers of records per insert statement that a batch uses, longest first: most of it
    // goes RowsPerInsert at a time, the rest in smaller statements.
    std::array<int, 3> InsertSizes();
    // The insert statement for Rows records.
    const QByteArray& InsertStatementSql(int Rows);
    // Inserts Count records from Records with Query, a use of the insert statement for Count.
    TnxResult InsertRecords(TnxQuery& Query, const TnxRecord* Records, int Count, qint64& AutoInc);
    TnxResult LockRecord(qint64 Rid);
    void ReleaseLocks(bool RecordLocksOnly);
};

TnxCursor::TImpl::~TImpl()
{
    ReleaseLocks(false);
    Engine->OpenTables.ReleaseCursor(Path, Exclusive);
}

QByteArray TnxCursor::TImpl::FieldColumns(bool WithBlobs) const
{
    QByteArray List;
    for (int FieldNo = 0; FieldNo < Dictionary().FieldCount(); ++FieldNo) {
        const QByteArray& Column = File->QuotedColumn(FieldNo);
        if (NxIsBlobType(Dictionary().Field(FieldNo).Type) && !WithBlobs)
            List += ", (" + Column + " IS NOT NULL)";
        else
            List += ", " + Column;
    }
    return List;
}

const QByteArray& TnxCursor::TImpl::SelectList(bool WithBlobs)
{
    QByteArray& List = Columns[WithBlobs ? 1 : 0];
    if (List.isEmpty())
        List = "\"$rid\"" + FieldColumns(WithBlobs);
    return List;
}

TnxCondition TnxCursor::TImpl::FilterCondition() const
{
    TnxCondition Result;
    for (const TFilter& Filter : Filters) {
        if (Filter.Active)
            AppendCondition(Result.Sql, Result.Binds, Filter.Condition);
    }
    return Result;
}

TnxCondition TnxCursor::TImpl::RecordCondition() const
{
    TnxCondition Result;
    if (HasRange) {
        AppendCondition(
            Result.Sql, Result.Binds, Order().BeyondAll(Range.Start, true, Range.StartSkipsNull));
        AppendCondition(
            Result.Sql, Result.Binds, Order().BeyondAll(Range.End, false, Range.EndSkipsNull));
    }
    AppendCondition(Result.Sql, Result.Binds, FilterCondition());
    return Result;
}

bool TnxCursor::TImpl::FiltersActive() const
{
    return std::any_of(
        Filters.begin(), Filters.end(), [](const TFilter& Filter) { return Filter.Active; });
}

TnxResult TnxCursor::TImpl::Begin()
{
    return File->BeginOperation(FiltersActive() ? SmallerLimit(Timeout, FilterTimeout) : Timeout);
}

TnxResult TnxCursor::TImpl::CheckWritable() const
{
    return OpenMode == omReadOnly ? TnxResult(nxeCursorReadOnly) : TnxResult();
}

TnxResult TnxCursor::TImpl::CheckWriteLocks(qint64 Rid) const
{
    return Engine->OpenTables.CheckWritable(Path, Rid, this);
}

TnxResult TnxCursor::TImpl::CheckCurrentWritable(qint64& Rid) const
{
    if (TnxResult Result = CheckWritable(); !Result.Ok())
        return Result;
    if (Position.Kind != TnxPosition::pkOnRecord)
        return nxeNoCurrentRecord;
    Rid = Position.Rid;
    return CheckWriteLocks(Rid);
}

void TnxCursor::TImpl::ReadField(
    sqlite3_stmt* Statement, int FieldNo, bool WithBlobs, TnxValue& Slot) const
{
    sqlite3_value* Value = sqlite3_column_value(Statement, FieldNo + 1);
    const TnxFieldDescriptor& Field = Dictionary().Fields()[size_t(FieldNo)];
    if (!BlobFields[size_t(FieldNo)])
        NxReadField(Field, Value, Slot);
    else if (sqlite3_value_type(Value) == SQLITE_NULL)
        Slot = std::monostate();
    else if (WithBlobs)
        Slot = NxBlobFromStored(Field.Type, NxValueOf(Value));
    else if (sqlite3_value_int(Value) != 0)  // a stored blob's number is its record's
        Slot = qint64(sqlite3_column_int64(Statement, 0));
    else
        Slot = std::monostate();
}

void TnxCursor::TImpl::ReadRow(sqlite3_stmt* Statement, bool WithBlobs, TnxRecord* Record) const
{
    if (Record == nullptr)
        return;
    const int Count = Dictionary().FieldCount();
    if (Record->FieldCount() != Count)
        *Record = TnxRecord(Count);
    if (Count == 0)
        return;
    TnxValue* Slots = Record->RecordFieldSlot(0);
    for (int FieldNo = 0; FieldNo < Count; ++FieldNo)
        ReadField(Statement, FieldNo, WithBlobs, Slots[FieldNo]);
}

void TnxCursor::TImpl::RowKeys(sqlite3_stmt* Statement, std::vector<TnxValue>& Keys) const
{
    const std::vector<TnxKeyColumn>& KeyColumns = Order().Columns();
    Keys.resize(KeyColumns.size());
    for (size_t Column = 0; Column < KeyColumns.size(); ++Column)
        Keys[Column] = NxColumnValue(Statement, KeyColumns[Column].FieldNo + 1);
}

qint64 TnxCursor::TImpl::RowSize(sqlite3_stmt* Statement, bool WithBlobs) const
{
    qint64 Size = RecordLength + 4;
    if (!WithBlobs)
        return Size;
    for (int FieldNo = 0; FieldNo < Dictionary().FieldCount(); ++FieldNo) {
        if (NxIsBlobType(Dictionary().Field(FieldNo).Type)
            && sqlite3_column_type(Statement, FieldNo + 1) != SQLITE_NULL)
            Size += 4 + sqlite3_column_bytes(Statement, FieldNo + 1);
    }
    return Size;
}

TnxResult TnxCursor::TImpl::Walk(const TnxPosition& From, bool Forward, bool WithBlobs,
    const std::function<bool(TRow&)>& Visit, bool EveryKey, bool Lean)
{
    const TnxKeyOrder& KeyOrder = Order();
    const TnxCondition Filter = FilterCondition();
    const TnxPosition& Near = Forward ? Range.Start : Range.End;
    const TnxPosition& Far = Forward ? Range.End : Range.Start;
    const bool CheckFar = HasRange && !Far.Keys.empty();
    const TnxValueComparer Compare = Comparer();
    if (WalkIndex != IndexNo) {
        for (QByteArray& Cached : WalkHead)
            Cached.clear();
        RidByKeysSql.clear();
        WalkIndex = IndexNo;
    }
    QByteArray& Head = WalkHead[Lean ? 2 : WithBlobs ? 1 : 0];
    if (Head.isEmpty()) {
        const QByteArray List = Lean ? "NULL" + FieldColumns(false) : SelectList(WithBlobs);
        Head = "SELECT " + List + " FROM " + File->QuotedTable() + ' ' + KeyOrder.IndexClause()
            + " WHERE ";
    }
    TnxPosition Start = From;
    bool MayRestart = HasRange;
    TRow Row;  // reused from row to row
    for (;;) {
        bool Restart = false;
        bool First = true;
        for (const TnxCondition& Segment :
            KeyOrder.Walk(Start, Forward, HasRange ? &Range : nullptr)) {
            QByteArray Where;
            std::vector<TnxValue> Binds;
            AppendCondition(Where, Binds, Segment);
            AppendCondition(Where, Binds, Filter);
            TnxQuery Query(
                *File, Head + (Where.isEmpty() ? "1" : Where) + ' ' + KeyOrder.OrderBy(Forward));
            if (!Query.Prepared())
                return Query.Error();
            Query.BindAll(Binds);
            int Rc = 0;
            while ((Rc = Query.Step()) == SQLITE_ROW) {
                Row.Statement = Query.Statement();
                Row.Rid = Lean ? 0 : sqlite3_column_int64(Row.Statement, 0);
                if (EveryKey || CheckFar || (First && MayRestart))
                    RowKeys(Row.Statement, Row.Keys);
                if (First && MayRestart) {
                    // A start outside the range on the near side goes to the range's start.
                    const int Place = KeyOrder.Compare(Row.Keys, Row.Rid, Near, Compare);
                    if (Forward ? Place <= 0 : Place >= 0) {
                        Restart = true;
                        break;
                    }
                }
                First = false;
                if (CheckFar) {
                    // The walk's conditions hold the far bound on the first key column only.
                    const int Place = KeyOrder.Compare(Row.Keys, Row.Rid, Far, Compare);
                    if (Forward ? Place > 0 : Place < 0)
                        return {};
                }
                if (!Visit(Row))
                    return {};
            }
            if (Restart)
                break;
            if (Rc != SQLITE_DONE)
                return Query.Error();
        }
        if (!Restart)
            break;
        Start = Near;
        MayRestart = false;
    }
    return {};
}

void TnxCursor::TImpl::ServeAhead(TnxReadAhead::TRow& Row, TnxRecord* Record)
{
    Position.Kind = TnxPosition::pkOnRecord;
    Position.Rid = Row.Rid;
    Position.Keys.resize(Row.Keys.size());
    for (size_t Column = 0; Column < Row.Keys.size(); ++Column)
        Position.Keys[Column] = {Row.Keys[Column], false};
    TnxReadAhead::Take(Row, Record);
}

bool TnxCursor::TImpl::StepAhead(bool Forward, TnxRecord* Record, TnxResult& Result, bool MayRead)
{
    switch (Ahead.Next(*File, Position, Forward, Record != nullptr)) {
    case TnxReadAhead::nxNotHeld:
        return false;
    case TnxReadAhead::nxRow:
        ServeAhead(Ahead.Advance(), Record);
        Result = TnxResult();
        return true;
    case TnxReadAhead::nxTakenRow:
        if (!MayRead)
            return false;
        ServeAhead(Ahead.Advance(), nullptr);
        Result = ReadByRid(Position.Rid, Record, nullptr);
        return true;
    case TnxReadAhead::nxEnd:
        break;
    }
    Ahead.Drop();
    Position = Forward ? TnxPosition::End() : TnxPosition::Begin();
    Result = Forward ? nxeEof : nxeBof;
    return true;
}

TnxResult TnxCursor::TImpl::Step(bool Forward, TnxLockType Lock, TnxRecord* Record)
{
    TnxResult Served;
    if (Lock == nxltNoLock && StepAhead(Forward, Record, Served, true))
        return Served;
    // A walk that goes on past its held rows reads more of them at once.
    const bool Continues = Lock == nxltNoLock && Ahead.Continues(*File, Position, Forward);
    size_t Wanted = 1;
    if (Lock == nxltNoLock && File->InSnapshot())
        Wanted = Ahead.BatchSize(Continues);
    // A walk that goes on keeps its current row held in front of the new ones, so that a return
    // to it (to the bookmark of the last record read, as a reader paging on does) is served too.
    const size_t Kept = Ahead.BeginBatch(Continues);
    size_t Count = Kept;
    const TnxResult Result = Walk(Position, Forward, false, [&](TRow& Row) {
        TnxReadAhead::TRow& Held = Ahead.Slot(Count++);
        Held.Rid = Row.Rid;
        std::swap(Held.Keys, Row.Keys);  // the walk reuses the held row's old keys
        ReadRow(Row.Statement, false, &Held.Record);
        Held.Taken = false;
        if (Count == Kept + 1 && Wanted > 1)
            File->LimitDeadline(std::chrono::steady_clock::now() + TnxReadAhead::kBatchTime);
        return Count - Kept < Wanted;
    });
    // A failure after the first record (a time limit passed) leaves the records read so far,
    // which are exactly those that the walk would have met.
    if (!Result.Ok() && Count == Kept)
        return Result;
    if (Count == Kept) {
        Position = Forward ? TnxPosition::End() : TnxPosition::Begin();
        return Forward ? nxeEof : nxeBof;
    }
    const bool AtEnd = Result.Ok() && Count - Kept < Wanted;
    ServeAhead(Ahead.Hold(*File, Count, Kept, Wanted, Forward, AtEnd), Record);
    if (Wanted == 1)
        return Lock == nxltWriteLock ? LockRecord(Position.Rid) : TnxResult();
    return {};
}

TnxResult TnxCursor::TImpl::ReadByRid(qint64 Rid, TnxRecord* Record, std::vector<TnxValue>* Keys)
{
    if (ByRidSql.isEmpty())
        ByRidSql = "SELECT " + SelectList(false) + " FROM " + File->QuotedTable()
            + " WHERE \"$rid\" = ?";
    TnxQuery Query(*File, ByRidSql);
    if (!Query.Prepared())
        return Query.Error();
    Query.Bind(1, Rid);
    const int Rc = Query.Step();
    if (Rc == SQLITE_DONE)
        return nxeRecordNotFound;
    if (Rc != SQLITE_ROW)
        return Query.Error();
    ReadRow(Query.Statement(), false, Record);
    if (Keys != nullptr)
        RowKeys(Query.Statement(), *Keys);
    return {};
}

TnxResult TnxCursor::TImpl::KeyParts(
    const TnxRecord& Key, int FieldCount, int PartialLength, std::vector<TnxKeyPart>& Parts) const
{
    Parts.clear();
    const auto& KeyColumns = Order().Columns();
    if (KeyColumns.empty() || FieldCount < 0 || FieldCount > int(KeyColumns.size())
        || PartialLength < 0)
        return nxeInvalidParameter;
    const int Count = FieldCount == 0 ? int(KeyColumns.size()) : FieldCount;
    for (int Column = 0; Column < Count; ++Column) {
        const int FieldNo = KeyColumns[size_t(Column)].FieldNo;
        TnxKeyPart Part;
        if (const TnxResult Result
            = NxToStored(Dictionary().Field(FieldNo), Key.GetRecordField(FieldNo), Part.Value);
            !Result.Ok())
            return Result;
        if (Column == Count - 1 && PartialLength > 0) {
            if (QString* Text = std::get_if<QString>(&Part.Value);
                Text != nullptr && Text->size() > PartialLength) {
                Text->truncate(PartialLength);
                Part.Prefix = true;
            } else if (QByteArray* Bytes = std::get_if<QByteArray>(&Part.Value);
                       Bytes != nullptr && Bytes->size() > PartialLength) {
                Bytes->truncate(PartialLength);
                Part.Prefix = true;
            }
        }
        Parts.push_back(std::move(Part));
    }
    return {};
}

TnxResult TnxCursor::TImpl::StoredBlob(int FieldNo, qint64 BlobNo, QByteArray& Content)
{
    if (CachedField == FieldNo && CachedBlob == BlobNo
        && CachedGeneration == File->WriteGeneration()) {
        Content = CachedContent;
        return {};
    }
    TnxQuery Query(*File,
        "SELECT " + File->QuotedColumn(FieldNo) + " FROM " + File->QuotedTable()
            + " WHERE \"$rid\" = ?");
    if (!Query.Prepared())
        return Query.Error();
    Query.Bind(1, BlobNo);
    const int Rc = Query.Step();
    if (Rc != SQLITE_ROW)
        return Rc == SQLITE_DONE ? TnxResult(nxeInvalidBlob) : Query.Error();
    if (sqlite3_column_type(Query.Statement(), 0) == SQLITE_NULL)
        return nxeInvalidBlob;
    Content
        = NxBlobFromStored(Dictionary().Field(FieldNo).Type, NxColumnValue(Query.Statement(), 0));
    CachedField = FieldNo;
    CachedBlob = BlobNo;
    CachedGeneration = File->WriteGeneration();
    CachedContent = Content;
    return {};
}

TnxResult TnxCursor::TImpl::BlobContent(int FieldNo, qint64 BlobNo, QByteArray& Content)
{
    if (FieldNo < 0 || FieldNo >= Dictionary().FieldCount()
        || !NxIsBlobType(Dictionary().Field(FieldNo).Type))
        return nxeInvalidParameter;
    const auto Pending = PendingBlobs.find({FieldNo, BlobNo});
    if (Pending != PendingBlobs.end()) {
        Content = Pending->second;
        return {};
    }
    if (BlobNo <= 0)
        return nxeInvalidBlob;
    return StoredBlob(FieldNo, BlobNo, Content);
}

TnxResult TnxCursor::TImpl::PendingBlob(int FieldNo, qint64 BlobNo, QByteArray*& Content)
{
    const auto Found = PendingBlobs.find({FieldNo, BlobNo});
    if (Found != PendingBlobs.end()) {
        Content = &Found->second;
        return {};
    }
    // Changes to a stored blob are made on a copy, written by the record's next modify.
    QByteArray Stored;
    if (TnxResult Result = BlobContent(FieldNo, BlobNo, Stored); !Result.Ok())
        return Result;
    Content = &PendingBlobs.emplace(std::pair {FieldNo, BlobNo}, Stored).first->second;
    return {};
}

TnxResult TnxCursor::TImpl::StoredValues(const TnxRecord& Record, qint64 OwnRid, qint64& AutoInc,
    std::vector<TnxValue>& Stored, std::vector<bool>& Keep)
{
    const TnxDataDictionary& Dict = Dictionary();
    if (Record.FieldCount() != Dict.FieldCount())
        return nxeInvalidParameter;
    Stored.assign(size_t(Dict.FieldCount()), TnxValue());
    Keep.assign(size_t(Dict.FieldCount()), false);
    for (int FieldNo = 0; FieldNo < Dict.FieldCount(); ++FieldNo) {
        const TnxFieldDescriptor& Field = Dict.Field(FieldNo);
        const TnxValue& Value = Record.GetRecordField(FieldNo);
        TnxValue& Target = Stored[size_t(FieldNo)];
        if (NxIsBlobType(Field.Type)) {
            if (const QByteArray* Given = std::get_if<QByteArray>(&Value)) {
                Target = NxBlobToStored(Field.Type, *Given);
            } else if (const qint64* BlobNo = std::get_if<qint64>(&Value)) {
                const auto Pending = PendingBlobs.find({FieldNo, *BlobNo});
                if (Pending != PendingBlobs.end()) {
                    Target = NxBlobToStored(Field.Type, Pending->second);
                } else if (*BlobNo == OwnRid) {
                    Keep[size_t(FieldNo)] = true;
                } else {
                    QByteArray Content;
                    if (TnxResult Result = BlobContent(FieldNo, *BlobNo, Content); !Result.Ok())
                        return Result;
                    Target = NxBlobToStored(Field.Type, Content);
                }
            } else if (!NxIsNull(Value)) {
                return {nxeValueOutOfRange, Field.Name};
            }
            if (Field.Required && NxIsNull(Target) && !Keep[size_t(FieldNo)])
                return {nxeRequiredField, Field.Name};
            continue;
        }
        if (TnxResult Result = NxToStored(Field, Value, Target); !Result.Ok())
            return Result;
        if (Field.Type == nxtAutoInc && OwnRid == 0) {
            const qint64 Given = NxIsNull(Target) ? 0 : std::get<qint64>(Target);
            if (Given == 0) {
                if (AutoInc >= 0xFFFFFFFFLL)
                    return {nxeValueOutOfRange, Field.Name};
                Target = ++AutoInc;
            } else {
                AutoInc = std::max(AutoInc, Given);
            }
        }
    }
    return {};
}

int TnxCursor::TImpl::RowsPerInsert()
{
    // Every run of a statement updates the row id counter and journals the pages it changes
    // (the last leaf of the table and of each index) for its own undo: a statement of 256 rows
    // spreads that over enough records that longer ones gain little.
    constexpr int kMostRows = 256;
    if (InsertRows == 0) {
        const int Fields = std::max(1, Dictionary().FieldCount());
        const int Parameters = sqlite3_limit(File->Db(), SQLITE_LIMIT_VARIABLE_NUMBER, -1);
        InsertRows = std::clamp(Parameters / Fields, 1, kMostRows);
    }
    return InsertRows;
}

std::array<int, 3> TnxCursor::TImpl::InsertSizes()
{
    constexpr int kFewRows = 16;  // a short batch's statements, or a long one's rest
    const int Most = RowsPerInsert();
    return {Most, std::min(Most, kFewRows), 1};
}

const QByteArray& TnxCursor::TImpl::InsertStatementSql(int Rows)
{
    QByteArray& Sql = InsertSql[Rows];
    if (Sql.isEmpty()) {
        QByteArray Row = "(";
        Sql = "INSERT INTO " + File->QuotedTable() + '(';
        for (int FieldNo = 0; FieldNo < Dictionary().FieldCount(); ++FieldNo) {
            Sql += (FieldNo == 0 ? "" : ", ") + File->QuotedColumn(FieldNo);
            Row += FieldNo == 0 ? "?" : ", ?";
        }
        Row += ')';
        Sql += ") VALUES " + Row;
        for (; Rows > 1; --Rows)
            Sql += ", " + Row;
    }
    return Sql;
}

TnxResult TnxCursor::TImpl::InsertRecords(
    TnxQuery& Query, const TnxRecord* Records, int Count, qint64& AutoInc)
{
    const int Fields = Dictionary().FieldCount();
    for (int Index = 0; Index < Count; ++Index) {
        if (TnxResult Result = StoredValues(Records[Index], 0, AutoInc, InsertStored, InsertKeep);
            !Result.Ok())
            return Result;
        // Every parameter is bound again, so the values of the records before need no clearing.
        Query.BindAll(InsertStored, 1 + Index * Fields);
    }
    const TnxResult Result = Query.Run();
    Query.Reset();
    return Result;
}

TnxResult TnxCursor::TImpl::LockRecord(qint64 Rid)
{
    return Engine->OpenTables.LockRecord(Path, Rid, this);
}

void TnxCursor::TImpl::ReleaseLocks(bool RecordLocksOnly)
{
    Engine->OpenTables.ReleaseLocks(Path, this, RecordLocksOnly);
}

// ---------------------------------------------------------------------------------------------

namespace {

// Runs an operation between BeginOperation and EndOperation of the cursor's file.
template <typename TWork> TnxResult Operate(TnxCursor::TImpl& Impl, TWork Work)
{
    TnxResult Result = Impl.Begin();
    if (Result.Ok())
        Result = Work();
    Impl.End();
    return Result;
}

TnxPosition OnRecord(std::vector<TnxValue> Keys, qint64 Rid)
{
    TnxPosition Position {TnxPosition::pkOnRecord, {}, Rid};
    for (TnxValue& Key : Keys)
        Position.Keys.push_back({std::move(Key), false});
    return Position;
}

}  // namespace

TnxResult NxMakeCursor(const std::shared_ptr<TnxTableFile>& File, TnxOpenMode OpenMode,
    TnxShareMode ShareMode, quint32 Timeout, quint32 FilterTimeout, int IndexNo,
    std::unique_ptr<TnxCursor>& Cursor)
{
    auto Impl = std::make_unique<TnxCursor::TImpl>();
    Impl->File = File;
    Impl->Engine = File->Database()->Engine;
    Impl->Path = File->Path();
    Impl->Exclusive = ShareMode == smExclusive;
    Impl->OpenMode = OpenMode;
    Impl->Timeout = Timeout;
    Impl->FilterTimeout = FilterTimeout;
    Impl->IndexNo = IndexNo;
    Impl->RecordLength = File->Dictionary().RecordLength();
    for (int FieldNo = 0; FieldNo < File->Dictionary().FieldCount(); ++FieldNo) {
        const TnxFieldType Type = File->Dictionary().Field(FieldNo).Type;
        Impl->BlobFields.push_back(char(NxIsBlobType(Type)));
        Impl->DirectReads.push_back(NxIsBlobType(Type) ? nxdrConverted : NxDirectRead(Type));
    }
    Cursor.reset(new TnxCursor(std::move(Impl)));
    return {};
}

TnxCursor::TnxCursor(std::unique_ptr<TImpl> Impl)
    : FImpl(std::move(Impl))
{
}

TnxCursor::~TnxCursor() = default;

const TnxDataDictionary& TnxCursor::Dictionary() const
{
    return FImpl->Dictionary();
}

QString TnxCursor::TableName() const
{
    return FImpl->File->TableName();
}

quint32 TnxCursor::GetTimeout() const
{
    return FImpl->Timeout;
}

void TnxCursor::SetTimeout(quint32 Milliseconds)
{
    FImpl->Timeout = Milliseconds;
}

quint32 TnxCursor::FilterGetTimeout() const
{
    return FImpl->FilterTimeout;
}

void TnxCursor::FilterSetTimeout(quint32 Milliseconds)
{
    FImpl->FilterTimeout = Milliseconds;
}

TnxResult TnxCursor::SwitchToIndex(const QString& Name, int IndexNo, bool KeepPosition)
{
    const TnxDataDictionary& Dict = FImpl->Dictionary();
    const int Chosen = Name.isEmpty() ? IndexNo : Dict.IndexByName(Name);
    if (Chosen < 0 || Chosen >= Dict.IndexCount())
        return {nxeNoSuchIndex, Name};
    return Operate(*FImpl, [&]() -> TnxResult {
        FImpl->Ahead.Drop();
        const bool WasOnRecord = FImpl->Position.Kind == TnxPosition::pkOnRecord;
        const qint64 Rid = FImpl->Position.Rid;
        FImpl->IndexNo = Chosen;
        FImpl->HasRange = false;
        FImpl->Position = TnxPosition::Begin();
        if (!KeepPosition || !WasOnRecord)
            return {};
        std::vector<TnxValue> Keys;
        const TnxResult Result = FImpl->ReadByRid(Rid, nullptr, &Keys);
        if (Result.Ok())
            FImpl->Position = OnRecord(std::move(Keys), Rid);
        return Result.Code() == nxeRecordNotFound ? TnxResult() : Result;
    });
}

int TnxCursor::ActiveIndex() const
{
    return FImpl->IndexNo;
}

TnxResult TnxCursor::SetToBegin()
{
    FImpl->Ahead.Drop();
    FImpl->Position = TnxPosition::Begin();
    return {};
}

TnxResult TnxCursor::SetToEnd()
{
    FImpl->Ahead.Drop();
    FImpl->Position = TnxPosition::End();
    return {};
}

// Steps and reads served from the rows read ahead need no operation of the file: they run no
// statement.
TnxResult TnxCursor::RecordGetNext(TnxLockType Lock, TnxRecord* Record)
{
    if (TnxResult Served; Lock == nxltNoLock && FImpl->StepAhead(true, Record, Served, false))
        return Served;
    return Operate(*FImpl, [&] { return FImpl->Step(true, Lock, Record); });
}

TnxResult TnxCursor::RecordGetPrior(TnxLockType Lock, TnxRecord* Record)
{
    if (TnxResult Served; Lock == nxltNoLock && FImpl->StepAhead(false, Record, Served, false))
        return Served;
    return Operate(*FImpl, [&] { return FImpl->Step(false, Lock, Record); });
}

TnxResult TnxCursor::RecordGet(TnxLockType Lock, TnxRecord* Record)
{
    if (FImpl->Position.Kind != TnxPosition::pkOnRecord)
        return nxeNoCurrentRecord;
    if (Lock == nxltNoLock) {
        if (TnxReadAhead::TRow* Row = FImpl->Ahead.Current(*FImpl->File, FImpl->Position);
            Row != nullptr && (Record == nullptr || !Row->Taken)) {
            TnxReadAhead::Take(*Row, Record);
            return {};
        }
    } else {
        FImpl->Ahead.Drop();
    }
    return Operate(*FImpl, [&]() -> TnxResult {
        if (TnxResult Result = FImpl->ReadByRid(FImpl->Position.Rid, Record, nullptr); !Result.Ok())
            return Result;
        return Lock == nxltWriteLock ? FImpl->LockRecord(FImpl->Position.Rid) : TnxResult();
    });
}

TnxResult TnxCursor::SetToKey(
    TnxSearchKeyAction Action, int FieldCount, int PartialLength, const TnxRecord& Key)
{
    FImpl->Ahead.Drop();
    std::vector<TnxKeyPart> Parts;
    if (TnxResult Result = FImpl->KeyParts(Key, FieldCount, PartialLength, Parts); !Result.Ok())
        return Result;
    const TnxPosition Before {TnxPosition::pkBefore, Parts, 0};
    const TnxPosition After {TnxPosition::pkAfter, std::move(Parts), 0};
    switch (Action) {
    case skaGreaterEqual:
        FImpl->Position = Before;
        return {};
    case skaSmallerEqual:
        FImpl->Position = After;
        return {};
    case skaEqualFirst:
    case skaEqualLast:
        break;
    }
    const bool First = Action == skaEqualFirst;
    return Operate(*FImpl, [&]() -> TnxResult {
        bool Found = false;
        const TnxValueComparer Comparer = FImpl->Comparer();
        const TnxResult Result
            = FImpl->Walk(First ? Before : After, First, false, [&](const auto& Row) {
                  const int Place
                      = FImpl->Order().Compare(Row.Keys, Row.Rid, First ? After : Before, Comparer);
                  Found = First ? Place < 0 : Place > 0;
                  return false;
              });
        if (!Result.Ok())
            return Result;
        if (!Found)
            return nxeRecordNotFound;
        FImpl->Position = First ? Before : After;
        return {};
    });
}

TnxResult TnxCursor::RecordGetForKey(
    int FieldCount, int PartialLength, const TnxRecord& Key, TnxRecord* Record, bool FirstCall)
{
    FImpl->Ahead.Drop();
    std::vector<TnxKeyPart> Parts;
    if (TnxResult Result = FImpl->KeyParts(Key, FieldCount, PartialLength, Parts); !Result.Ok())
        return Result;
    const TnxPosition After {TnxPosition::pkAfter, Parts, 0};
    const TnxPosition From
        = FirstCall ? TnxPosition {TnxPosition::pkBefore, std::move(Parts), 0} : FImpl->Position;
    return Operate(*FImpl, [&]() -> TnxResult {
        const TnxValueComparer Comparer = FImpl->Comparer();
        TnxResult Found = nxeRecordNotFound;
        const TnxResult Result = FImpl->Walk(From, true, false, [&](const auto& Row) {
            if (FImpl->Order().Compare(Row.Keys, Row.Rid, After, Comparer) < 0) {
                FImpl->ReadRow(Row.Statement, false, Record);
                FImpl->Position = OnRecord(Row.Keys, Row.Rid);
                Found = TnxResult();
            }
            return false;
        });
        return Result.Ok() ? Found : Result;
    });
}

TnxResult TnxCursor::GetRecordCount(qint64& Count)
{
    Count = 0;
    return Operate(*FImpl, [&]() -> TnxResult {
        const TnxCondition Where = FImpl->RecordCondition();
        QByteArray Sql = "SELECT count(*) FROM " + FImpl->File->QuotedTable();
        if (FImpl->HasRange)
            Sql += ' ' + FImpl->Order().IndexClause();
        if (!Where.Sql.isEmpty())
            Sql += " WHERE " + Where.Sql;
        TnxQuery Query(*FImpl->File, Sql);
        if (!Query.Prepared())
            return Query.Error();
        Query.BindAll(Where.Binds);
        if (Query.Step() != SQLITE_ROW)
            return Query.Error();
        Count = sqlite3_column_int64(Query.Statement(), 0);
        return {};
    });
}

int TnxCursor::BookmarkSize() const
{
    return FImpl->Dictionary().BookmarkSize(FImpl->IndexNo);
}

TnxResult TnxCursor::GetBookmark(QByteArray& Bookmark)
{
    if (FImpl->Position.Kind != TnxPosition::pkOnRecord) {
        Bookmark.clear();
        return nxeNoCurrentRecord;
    }
    const qint64 Rid = qToLittleEndian(FImpl->Position.Rid);
    Bookmark.resize(sizeof(Rid));
    std::memcpy(Bookmark.data(), &Rid, sizeof(Rid));
    return {};
}

TnxResult TnxCursor::SetToBookmark(const QByteArray& Bookmark)
{
    if (Bookmark.size() != int(sizeof(qint64)))
        return nxeInvalidParameter;
    qint64 Rid = 0;
    std::memcpy(&Rid, Bookmark.constData(), sizeof(Rid));
    Rid = qFromLittleEndian(Rid);
    return Operate(*FImpl, [&]() -> TnxResult {
        TImpl& Impl = *FImpl;
        // A held row: the cursor stands on it, and the rows held after it still follow it.
        if (TnxReadAhead::TRow* Row = Impl.Ahead.Find(*Impl.File, Rid)) {
            Impl.ServeAhead(*Row, nullptr);
            return {};
        }
        TnxReadAhead::TRow& Held = Impl.Ahead.Single();
        if (TnxResult Result = Impl.ReadByRid(Rid, &Held.Record, &Held.Keys); !Result.Ok())
            return Result;
        Held.Taken = false;
        Held.Rid = Rid;
        Impl.ServeAhead(Held, nullptr);
        Impl.Ahead.HoldSingle(*Impl.File);
        return {};
    });
}

TnxResult TnxCursor::TImpl::RidByKeys(const std::vector<TnxValue>& Keys, qint64& Rid)
{
    // The unique index holds one record with these keys.
    if (RidByKeysSql.isEmpty()) {
        QByteArray Where;
        for (const TnxKeyColumn& Column : Order().Columns())
            Where += (Where.isEmpty() ? "" : " AND ") + Column.Expression + " = ?";
        RidByKeysSql = "SELECT \"$rid\" FROM " + File->QuotedTable() + ' ' + Order().IndexClause()
            + " WHERE " + Where;
    }
    TnxQuery Query(*File, RidByKeysSql);
    if (!Query.Prepared())
        return Query.Error();
    Query.BindAll(Keys);
    const int Rc = Query.Step();
    if (Rc != SQLITE_ROW)
        return Rc == SQLITE_DONE ? TnxResult(nxeRecordNotFound) : Query.Error();
    Rid = sqlite3_column_int64(Query.Statement(), 0);
    return {};
}

TnxResult TnxCursor::TImpl::LeanBatchLast(
    bool MetEnd, bool Forward, size_t Count, qint64& Rid, std::vector<TnxValue>& Keys)
{
    bool Found = false;
    const auto Take = [&](TRow& Row) {
        Rid = Row.Rid;
        RowKeys(Row.Statement, Keys);
        Found = true;
        return false;
    };
    TnxResult Result;
    if (MetEnd) {
        // The last record of the walk is the first one walking back from the far end.
        Result = Walk(
            Forward ? TnxPosition::End() : TnxPosition::Begin(), !Forward, false, Take, false);
    } else {
        // The Count-th record, walking again.
        size_t Seen = 0;
        Result = Walk(
            Position, Forward, false, [&](TRow& Row) { return ++Seen < Count || Take(Row); },
            false);
    }
    if (!Result.Ok())
        return Result;
    return Found ? TnxResult() : TnxResult(nxeRecordNotFound);
}

template <class TTake>
TnxResult TnxCursor::TImpl::ReadBatch(int MaxRecords, qint64 SizeLimit, bool WithBlobs,
    bool Forward, const TTake& Take, size_t& Count, quint32& Status)
{
    Status = nxeOk;
    Count = 0;
    if (MaxRecords <= 0)
        return nxeInvalidParameter;
    Ahead.Drop();
    return Operate(*this, [&]() -> TnxResult {
        const bool Lean = !WithBlobs && LeanBatches();
        // A lean batch may find its last record after its walk, in the file as the walk saw it:
        // outside a transaction a statement kept on its row holds that snapshot meanwhile.
        std::optional<TnxQuery> Snapshot;
        if (Lean && !File->InSnapshot()) {
            Snapshot.emplace(*File, QByteArray("SELECT 1 FROM sqlite_schema"));
            if (Snapshot->Prepared())
                Snapshot->Step();
        }
        qint64 Size = 0;
        bool Full = false;  // the batch ended before the walk met the end
        qint64 LastRid = 0;
        // The keys (and on a lean walk the number) of the last record only: read where the
        // walk meets a record after which the batch takes no more, else found afterwards.
        std::vector<TnxValue> LastKeys;
        bool LastKnown = false;
        TnxResult Named;  // the failure to find a lean walk's record number
        const TnxResult Result = Walk(
            Position, Forward, WithBlobs,
            [&](TRow& Row) {
                const qint64 RowBytes
                    = WithBlobs ? RowSize(Row.Statement, WithBlobs) : qint64(RecordLength) + 4;
                if (Count > 0 && Size + RowBytes > SizeLimit) {
                    Full = true;
                    return false;
                }
                Size += RowBytes;
                const bool Taken = Take(Row.Statement);
                ++Count;
                LastRid = Row.Rid;
                Full = !Taken || int(Count) >= MaxRecords;
                // Without blobs every record has the same size: one after which the next does not
                // fit is the last unless the walk ends with it.
                LastKnown = Full || (!WithBlobs && Size + RowBytes > SizeLimit);
                if (LastKnown) {
                    RowKeys(Row.Statement, LastKeys);
                    if (Lean) {
                        Named = std::any_of(LastKeys.begin(), LastKeys.end(), NxIsNull)
                            ? LeanBatchLast(false, Forward, Count, LastRid, LastKeys)
                            : RidByKeys(LastKeys, LastRid);
                    }
                }
                return !Full && Named.Ok();
            },
            false, Lean);
        if (!Named.Ok())
            return Named;
        if (Count > 0) {
            TnxResult Found;
            if (!LastKnown) {
                Found = Lean ? LeanBatchLast(Result.Ok(), Forward, Count, LastRid, LastKeys)
                             : ReadByRid(LastRid, nullptr, &LastKeys);
            }
            if (!Found.Ok())
                return Found;
            Position = OnRecord(std::move(LastKeys), LastRid);
        }
        if (!Result.Ok())
            return Result;
        if (!Full) {
            Status = Forward ? nxeEof : nxeBof;
            if (Count == 0)
                Position = Forward ? TnxPosition::End() : TnxPosition::Begin();
        }
        return {};
    });
}

TnxResult TnxCursor::RecordGetBatch(
    int MaxRecords, qint64 SizeLimit, bool WithBlobs, bool Forward, TnxRecordBatch& Batch)
{
    // The batch's records are reused for the new ones.
    size_t Count = 0;
    auto Finish = qScopeGuard([&] { Batch.Records.resize(Count); });
    // Count is the number of rows taken before this one.
    return FImpl->ReadBatch(MaxRecords, SizeLimit, WithBlobs, Forward, [&](sqlite3_stmt* Row) {
        if (Count == Batch.Records.size())
            Batch.Records.emplace_back();
        FImpl->ReadRow(Row, WithBlobs, &Batch.Records[Count]);
        return true;
    }, Count, Batch.Status);
}

TnxResult TnxCursor::RecordGetBatch(int MaxRecords, qint64 SizeLimit, bool Forward,
    const std::function<bool(const TnxRowView&)>& Take, int& Count, quint32& Status)
{
    size_t Read = 0;
    const TnxResult Result = FImpl->ReadBatch(MaxRecords, SizeLimit, false, Forward,
        [&](sqlite3_stmt* Row) { return Take(TnxRowView(*FImpl, Row, FImpl->DirectReads)); },
        Read, Status);
    Count = int(Read);
    return Result;
}

TnxValue TnxRowView::Value(int FieldNo) const
{
    TnxValue Slot;
    if (FieldNo >= 0 && FieldNo < FCursor.Dictionary().FieldCount())
        FCursor.ReadField(FStatement, FieldNo, false, Slot);
    return Slot;
}


TnxResult TnxCursor::RecordInsert(TnxLockType Lock, const TnxRecord& Record)
{
    TnxResult Result = RecordInsertBatch({Record});
    if (Result.Ok() && Lock == nxltWriteLock)
        Result = FImpl->LockRecord(FImpl->Position.Rid);
    return Result;
}

TnxResult TnxCursor::RecordInsertBatch(const std::vector<TnxRecord>& Records)
{
    if (TnxResult Result = FImpl->CheckWritable(); !Result.Ok())
        return Result;
    if (TnxResult Result = FImpl->CheckWriteLocks(0); !Result.Ok())
        return Result;
    if (Records.empty())
        return {};
    TnxTableFile& File = *FImpl->File;
    return Operate(*FImpl, [&]() -> TnxResult {
        qint64 AutoInc = File.AutoIncLast();
        qint64 Rid = 0;
        TnxResult Result = File.Atomically([&]() -> TnxResult {
            // The records in order: as many at a time as the longest statement takes, the rest
            // in shorter ones, each statement used for all its records.
            size_t Done = 0;
            for (const int PerStatement : FImpl->InsertSizes()) {
                if (Records.size() - Done < size_t(PerStatement))
                    continue;
                TnxQuery Query(File, FImpl->InsertStatementSql(PerStatement));
                if (!Query.Prepared())
                    return Query.Error();
                for (; Records.size() - Done >= size_t(PerStatement); Done += size_t(PerStatement)) {
                    if (TnxResult Inserted
                        = FImpl->InsertRecords(Query, &Records[Done], PerStatement, AutoInc);
                        !Inserted.Ok())
                        return Inserted;
                }
            }
            Rid = sqlite3_last_insert_rowid(File.Db());
            return AutoInc != File.AutoIncLast() ? File.StoreAutoInc(AutoInc) : TnxResult();
        });
        FImpl->InsertStored.clear();  // holds no record's values beyond the batch
        File.NoteWrite();
        if (!Result.Ok())
            return Result;
        for (size_t Index = 0; !FImpl->PendingBlobs.empty() && Index < Records.size(); ++Index) {
            const TnxRecord& Record = Records[Index];
            for (int FieldNo = 0; FieldNo < Record.FieldCount(); ++FieldNo) {
                if (const qint64* BlobNo = std::get_if<qint64>(&Record.GetRecordField(FieldNo));
                    BlobNo != nullptr && NxIsBlobType(FImpl->Dictionary().Field(FieldNo).Type))
                    FImpl->PendingBlobs.erase({FieldNo, *BlobNo});
            }
        }
        std::vector<TnxValue> Keys;
        if (TnxResult Read = FImpl->ReadByRid(Rid, nullptr, &Keys); !Read.Ok())
            return Read;
        FImpl->Position = OnRecord(std::move(Keys), Rid);
        return {};
    });
}

TnxResult TnxCursor::RecordModify(const TnxRecord& Record, bool /*KeepLock*/)
{
    qint64 Rid = 0;
    if (TnxResult Result = FImpl->CheckCurrentWritable(Rid); !Result.Ok())
        return Result;
    TnxTableFile& File = *FImpl->File;
    return Operate(*FImpl, [&]() -> TnxResult {
        qint64 AutoInc = File.AutoIncLast();
        std::vector<TnxValue> Stored;
        std::vector<bool> Keep;
        if (TnxResult Result = FImpl->StoredValues(Record, Rid, AutoInc, Stored, Keep);
            !Result.Ok())
            return Result;
        QByteArray Sql = "UPDATE " + File.QuotedTable() + " SET ";
        std::vector<TnxValue> Binds;
        for (size_t FieldNo = 0; FieldNo < Stored.size(); ++FieldNo) {
            if (Keep[FieldNo])
                continue;
            Sql += (Binds.empty() ? "" : ", ") + File.QuotedColumn(int(FieldNo)) + " = ?";
            Binds.push_back(std::move(Stored[FieldNo]));
        }
        if (Binds.empty())
            return {};
        Binds.push_back(Rid);
        TnxQuery Query(File, Sql + " WHERE \"$rid\" = ?");
        if (!Query.Prepared())
            return Query.Error();
        Query.BindAll(Binds);
        if (TnxResult Result = Query.Run(); !Result.Ok())
            return Result;
        File.NoteWrite();
        if (sqlite3_changes(File.Db()) == 0)
            return nxeRecordNotFound;
        for (int FieldNo = 0; FieldNo < Record.FieldCount(); ++FieldNo) {
            if (const qint64* BlobNo = std::get_if<qint64>(&Record.GetRecordField(FieldNo)))
                FImpl->PendingBlobs.erase({FieldNo, *BlobNo});
        }
        std::vector<TnxValue> Keys;
        if (TnxResult Result = FImpl->ReadByRid(Rid, nullptr, &Keys); !Result.Ok())
            return Result;
        FImpl->Position = OnRecord(std::move(Keys), Rid);
        return {};
    });
}

TnxResult TnxCursor::RecordDelete()
{
    qint64 Rid = 0;
    if (TnxResult Result = FImpl->CheckCurrentWritable(Rid); !Result.Ok())
        return Result;
    TnxTableFile& File = *FImpl->File;
    return Operate(*FImpl, [&]() -> TnxResult {
        TnxQuery Query(File, "DELETE FROM " + File.QuotedTable() + " WHERE \"$rid\" = ?");
        if (!Query.Prepared())
            return Query.Error();
        Query.Bind(1, Rid);
        if (TnxResult Result = Query.Run(); !Result.Ok())
            return Result;
        File.NoteWrite();
        return sqlite3_changes(File.Db()) == 0 ? TnxResult(nxeRecordNotFound) : TnxResult();
    });
}

TnxResult TnxCursor::DeleteRecords()
{
    if (TnxResult Result = FImpl->CheckWritable(); !Result.Ok())
        return Result;
    if (TnxResult Result = FImpl->CheckWriteLocks(0); !Result.Ok())
        return Result;
    TnxTableFile& File = *FImpl->File;
    return Operate(*FImpl, [&]() -> TnxResult {
        const TnxCondition Where = FImpl->RecordCondition();
        TnxQuery Query(File,
            "DELETE FROM " + File.QuotedTable()
                + (Where.Sql.isEmpty() ? QByteArray() : " WHERE " + Where.Sql));
        if (!Query.Prepared())
            return Query.Error();
        Query.BindAll(Where.Binds);
        const TnxResult Result = Query.Run();
        File.NoteWrite();
        if (Result.Ok())
            FImpl->Position = TnxPosition::Begin();
        return Result;
    });
}

TnxResult TnxCursor::RangeSet(const TnxRecord* Start, int StartFields, int StartPartialLength,
    bool StartInclusive, const TnxRecord* End, int EndFields, int EndPartialLength,
    bool EndInclusive)
{
    if (FImpl->IndexNo == 0)
        return nxeInvalidParameter;
    if (Start == nullptr && End == nullptr)
        return RangeReset();
    std::vector<TnxKeyPart> StartParts;
    std::vector<TnxKeyPart> EndParts;
    if (Start != nullptr) {
        if (TnxResult Result = FImpl->KeyParts(*Start, StartFields, StartPartialLength, StartParts);
            !Result.Ok())
            return Result;
    }
    if (End != nullptr) {
        if (TnxResult Result = FImpl->KeyParts(*End, EndFields, EndPartialLength, EndParts);
            !Result.Ok())
            return Result;
    }
    FImpl->Ahead.Drop();
    const bool StartHasValue = !StartParts.empty() && !NxIsNull(StartParts.front().Value);
    const bool EndHasValue = !EndParts.empty() && !NxIsNull(EndParts.front().Value);
    FImpl->Range.Start = Start == nullptr
        ? TnxPosition::Begin()
        : TnxPosition {StartInclusive ? TnxPosition::pkBefore : TnxPosition::pkAfter,
            std::move(StartParts), 0};
    FImpl->Range.End = End == nullptr
        ? TnxPosition::End()
        : TnxPosition {
            EndInclusive ? TnxPosition::pkAfter : TnxPosition::pkBefore, std::move(EndParts), 0};
    // Nulls sort first in an ascending column: a start with a value there excludes them, so the
    // end's conditions need not select them (likewise for a descending column the other way).
    const bool Ascending = FImpl->Order().Columns().front().Ascending;
    FImpl->Range.EndSkipsNull = Ascending && StartHasValue;
    FImpl->Range.StartSkipsNull = !Ascending && EndHasValue;
    FImpl->HasRange = true;
    return {};
}

TnxResult TnxCursor::RangeReset()
{
    FImpl->Ahead.Drop();
    FImpl->HasRange = false;
    FImpl->Range = TnxKeyRange();
    return {};
}

TnxResult TnxCursor::BlobCreate(int FieldNo, qint64& BlobNo)
{
    BlobNo = 0;
    if (TnxResult Result = FImpl->CheckWritable(); !Result.Ok())
        return Result;
    if (FieldNo < 0 || FieldNo >= FImpl->Dictionary().FieldCount()
        || !NxIsBlobType(FImpl->Dictionary().Field(FieldNo).Type))
        return nxeInvalidParameter;
    BlobNo = FImpl->NextPendingBlob--;
    FImpl->PendingBlobs[{FieldNo, BlobNo}] = QByteArray();
    return {};
}

TnxResult TnxCursor::BlobRead(
    int FieldNo, qint64 BlobNo, quint64 Offset, quint32 Length, QByteArray& Data)
{
    Data.clear();
    return Operate(*FImpl, [&]() -> TnxResult {
        QByteArray Content;
        if (TnxResult Result = FImpl->BlobContent(FieldNo, BlobNo, Content); !Result.Ok())
            return Result;
        if (Offset >= quint64(Content.size()))
            return nxeEndOfBlob;
        Data = Content.mid(qsizetype(Offset), qsizetype(Length));
        return {};
    });
}

TnxResult TnxCursor::BlobGetLength(int FieldNo, qint64 BlobNo, quint64& Length)
{
    Length = 0;
    return Operate(*FImpl, [&]() -> TnxResult {
        QByteArray Content;
        if (TnxResult Result = FImpl->BlobContent(FieldNo, BlobNo, Content); !Result.Ok())
            return Result;
        Length = quint64(Content.size());
        return {};
    });
}

TnxResult TnxCursor::BlobWrite(int FieldNo, qint64 BlobNo, quint64 Offset, const QByteArray& Data)
{
    if (TnxResult Result = FImpl->CheckWritable(); !Result.Ok())
        return Result;
    if (Offset + quint64(Data.size()) > quint64(kMaxBlobSize))
        return nxeValueOutOfRange;
    return Operate(*FImpl, [&]() -> TnxResult {
        QByteArray* Content = nullptr;
        if (TnxResult Result = FImpl->PendingBlob(FieldNo, BlobNo, Content); !Result.Ok())
            return Result;
        const qsizetype End = qsizetype(Offset) + Data.size();
        if (Content->size() < End)
            Content->resize(End, '\0');
        std::memcpy(Content->data() + Offset, Data.constData(), size_t(Data.size()));
        return {};
    });
}

TnxResult TnxCursor::BlobTruncate(int FieldNo, qint64 BlobNo, quint64 Length)
{
    if (TnxResult Result = FImpl->CheckWritable(); !Result.Ok())
        return Result;
    if (Length > quint64(kMaxBlobSize))
        return nxeValueOutOfRange;
    return Operate(*FImpl, [&]() -> TnxResult {
        QByteArray* Content = nullptr;
        if (TnxResult Result = FImpl->PendingBlob(FieldNo, BlobNo, Content); !Result.Ok())
            return Result;
        Content->resize(qsizetype(Length), '\0');
        return {};
    });
}

TnxResult TnxCursor::BlobFree(int FieldNo, qint64 BlobNo)
{
    if (TnxResult Result = FImpl->CheckWritable(); !Result.Ok())
        return Result;
    if (FImpl->PendingBlobs.erase({FieldNo, BlobNo}) > 0)
        return {};
    // A stored blob goes when its record is modified with the field null.
    return BlobNo > 0 ? TnxResult() : TnxResult(nxeInvalidBlob);
}

TnxResult TnxCursor::FilterAddCustom(const QString& Text, bool Active, int& FilterId)
{
    FilterId = 0;
    TImpl::TFilter Filter;
    const TnxTableFile& File = *FImpl->File;
    const TnxResult Result = NxTranslateFilter(
        Text, File.Dictionary(), [&File](int FieldNo) { return File.QuotedColumn(FieldNo); },
        Filter.Condition);
    if (!Result.Ok())
        return Result;
    FImpl->Ahead.Drop();
    Filter.Id = FImpl->NextFilterId++;
    Filter.Active = Active;
    FilterId = Filter.Id;
    FImpl->Filters.push_back(std::move(Filter));
    return {};
}

namespace {

// Applies Change to the filter FilterId, or to every filter for 0.
template <typename TChange>
TnxResult ChangeFilters(
    std::vector<TnxCursor::TImpl::TFilter>& Filters, int FilterId, TChange Change)
{
    bool Found = FilterId == 0;
    for (auto& Filter : Filters) {
        if (FilterId == 0 || Filter.Id == FilterId) {
            Change(Filter);
            Found = true;
        }
    }
    return Found ? TnxResult() : TnxResult(nxeNoSuchFilter);
}

}  // namespace

TnxResult TnxCursor::FilterActivate(int FilterId)
{
    FImpl->Ahead.Drop();
    return ChangeFilters(FImpl->Filters, FilterId, [](auto& Filter) { Filter.Active = true; });
}

TnxResult TnxCursor::FilterDeactivate(int FilterId)
{
    FImpl->Ahead.Drop();
    return ChangeFilters(FImpl->Filters, FilterId, [](auto& Filter) { Filter.Active = false; });
}

TnxResult TnxCursor::FilterRemove(int FilterId)
{
    FImpl->Ahead.Drop();
    auto& Filters = FImpl->Filters;
    const auto Kept = std::remove_if(Filters.begin(), Filters.end(),
        [&](const TImpl::TFilter& Filter) { return FilterId == 0 || Filter.Id == FilterId; });
    const bool Found = FilterId == 0 || Kept != Filters.end();
    Filters.erase(Kept, Filters.end());
    return Found ? TnxResult() : TnxResult(nxeNoSuchFilter);
}

TnxResult TnxCursor::TableStreamList(QStringList& Names)
{
    return Operate(*FImpl, [&] { return FImpl->File->StreamList(Names); });
}

TnxResult TnxCursor::TableStreamRead(const QString& Name, QByteArray& Data)
{
    return Operate(*FImpl, [&] { return FImpl->File->StreamRead(Name, Data); });
}

TnxResult TnxCursor::TableStreamWrite(const QString& Name, const QByteArray& Data)
{
    if (TnxResult Result = FImpl->CheckWritable(); !Result.Ok())
        return Result;
    return Operate(*FImpl, [&] { return FImpl->File->StreamWrite(Name, Data); });
}

TnxResult TnxCursor::TableStreamDelete(const QString& Name)
{
    if (TnxResult Result = FImpl->CheckWritable(); !Result.Ok())
        return Result;
    return Operate(*FImpl, [&] { return FImpl->File->StreamDelete(Name); });
}

TnxResult TnxCursor::TableLockAcquire(TnxLockType Lock)
{
    return FImpl->Engine->OpenTables.LockTable(FImpl->Path, FImpl.get(), Lock);
}

TnxResult TnxCursor::TableLockRelease(TnxLockType Lock, bool AllLocks)
{
    FImpl->Engine->OpenTables.UnlockTable(FImpl->Path, FImpl.get(), Lock, AllLocks);
    return {};
}

TnxResult TnxCursor::TableIsLocked(TnxLockType Lock, TnxLockPresent& Present)
{
    Present = FImpl->Engine->OpenTables.TableLockPresent(FImpl->Path, FImpl.get(), Lock);
    return {};
}

TnxResult TnxCursor::RecordIsLocked(TnxLockType Lock, TnxLockPresent& Present)
{
    Present = lpNotAtAll;
    if (FImpl->Position.Kind != TnxPosition::pkOnRecord)
        return nxeNoCurrentRecord;
    if (Lock != nxltWriteLock)
        return {};
    Present = FImpl->Engine->OpenTables.RecordLockPresent(
        FImpl->Path, FImpl->Position.Rid, FImpl.get());
    return {};
}

TnxResult TnxCursor::RecordRelLock(bool /*AllLocks*/)
{
    FImpl->ReleaseLocks(true);
    FImpl->PendingBlobs.clear();
    return {};
}

TnxResult TnxCursor::ChangePassword(const QString& NewPassword)
{
    if (TnxResult Result = FImpl->CheckWritable(); !Result.Ok())
        return Result;
    // A statement between its preparation and its run holds the file attached as well.
    if (!FImpl->Engine->OpenTables.UsedByOneCursor(FImpl->Path) || FImpl->File.use_count() != 1)
        return nxeTableOpen;
    // Re-keying replaces the file outside any transaction; one that the table has joined refuses.
    return FImpl->File->ChangePassword(NewPassword);
}

TnxResult TnxCursor::Duplicate(TnxOpenMode OpenMode, std::unique_ptr<TnxCursor>& Cursor)
{
    // A cursor of the database that holds the table beside this one is never refused.
    (void)FImpl->Engine->OpenTables.AcquireCursor(
        FImpl->Path, FImpl->File->Database().get(), false);
    const TnxResult Result
        = NxMakeCursor(FImpl->File, FImpl->OpenMode == omReadOnly ? omReadOnly : OpenMode, smShared,
            FImpl->Timeout, FImpl->FilterTimeout, FImpl->IndexNo, Cursor);
    if (Result.Ok())
        Cursor->FImpl->Position = FImpl->Position;
    return Result;
}
