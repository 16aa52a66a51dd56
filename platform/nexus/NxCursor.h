#pragma once
#include "platform/nexus/NxDictionary.h"
#include "platform/nexus/NxResult.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <functional>
#include <memory>
#include <vector>

class TnxCursor;
class TnxRowView;
class TnxTableFile;

enum TnxOpenMode : quint8 { omReadOnly, omReadWrite };
enum TnxShareMode : quint8 { smShared, smExclusive };
enum TnxLockType : quint8 { nxltNoLock, nxltReadLock, nxltWriteLock };
// Who holds a lock: nobody, this cursor, another cursor.
enum TnxLockPresent : quint8 { lpNotAtAll, lpYesSelf, lpYesAnother };

// Where SetToKey places the cursor for a key: before the first record with the key (fails with
// nxeRecordNotFound when there is none), after the last one (likewise), before the first record
// whose key is equal or greater, after the last record whose key is equal or smaller.
enum TnxSearchKeyAction : quint8 {
    skaEqualFirst,
    skaEqualLast,
    skaGreaterEqual,
    skaSmallerEqual,
};

// The answer of a batch read: the status (0, nxeBof when the start of the table was reached,
// nxeEof when its end was reached) and the records read, in reading order.
struct TnxRecordBatch
{
    quint32 Status = nxeOk;
    std::vector<TnxRecord> Records;
};

// A cursor on a table: an index (0 = the order in which records were added), a position in it,
// an optional key range, filters, and the record, blob and table-stream operations. Owned by
// whoever opened it (TnxDatabase::CursorOpen or Duplicate); it keeps its table file open and may
// outlive the database object. Cursors of one database on one table share one connection, so that
// each sees the others' writes at once. One thread (that of the session).
//
// The cursor keeps no statement active between calls: every step is a short indexed query from
// the key of the last position, so records added or deleted meanwhile (by this or another cursor)
// never invalidate it; a deleted current record still lets RecordGetNext and RecordGetPrior go on
// from its place. Inside a transaction of its database a walk reads ahead: one query reads the
// next records of the walk, which the following steps serve for as long as nothing can have
// changed them.
//
// Every operation answers with a TnxResult; nothing throws. Key values, ranges and records are
// TnxRecord values of the table's dictionary.
class TnxCursor
{
public:
    ~TnxCursor();
    TnxCursor(const TnxCursor&) = delete;
    TnxCursor& operator=(const TnxCursor&) = delete;

    const TnxDataDictionary& Dictionary() const;
    QString TableName() const;

    // Time limits in milliseconds (0 or 0xFFFFFFFF: none) for each operation and, while filters
    // are active, for the queries that evaluate them. A limit that passes gives nxeTimeout.
    quint32 GetTimeout() const;
    void SetTimeout(quint32 Milliseconds);
    quint32 FilterGetTimeout() const;
    void FilterSetTimeout(quint32 Milliseconds);

    // Selects the index by name (when Name is not empty) or by number and drops the range.
    // Without KeepPosition the cursor stands before the first record afterwards; with it, on the
    // same record.
    TnxResult SwitchToIndex(const QString& Name, int IndexNo, bool KeepPosition);
    int ActiveIndex() const;

    // Navigation. SetToBegin/SetToEnd place the cursor before the first or after the last record
    // (of the range, when one is set). RecordGetNext/RecordGetPrior step onto the next or previous
    // record and read it into Record when it is given; at the end they answer nxeEof / nxeBof
    // and leave the cursor after the last / before the first record. RecordGet reads the current
    // record: nxeNoCurrentRecord when the cursor stands between records, nxeRecordNotFound when
    // its record has been deleted.
    TnxResult SetToBegin();
    TnxResult SetToEnd();
    TnxResult RecordGetNext(TnxLockType Lock, TnxRecord* Record);
    TnxResult RecordGetPrior(TnxLockType Lock, TnxRecord* Record);
    TnxResult RecordGet(TnxLockType Lock, TnxRecord* Record);

    // Places the cursor by the first FieldCount key fields of the active index taken from Key
    // (0: all key fields); with a PartialLength above 0 only that many characters (bytes) of the
    // last of them count. Refused on index 0.
    TnxResult SetToKey(
        TnxSearchKeyAction Action, int FieldCount, int PartialLength, const TnxRecord& Key);
    // Finds the first record whose key fields equal those of Key (FirstCall) or the next such
    // record after the current one, and reads it; nxeRecordNotFound when there is none.
    TnxResult RecordGetForKey(
        int FieldCount, int PartialLength, const TnxRecord& Key, TnxRecord* Record, bool FirstCall);

    // The exact number of records in the range that pass the filters.
    TnxResult GetRecordCount(qint64& Count);

    // Bookmarks name the current record whatever the index.
    int BookmarkSize() const;
    TnxResult GetBookmark(QByteArray& Bookmark);
    // nxeRecordNotFound when the record no longer exists.
    TnxResult SetToBookmark(const QByteArray& Bookmark);

    // Reads up to MaxRecords records onwards from the current position (the first is the record
    // that RecordGetNext or RecordGetPrior would give), stopping early when their nominal size
    // (record length plus 4, plus 4 and the content of each blob when WithBlobs) would pass
    // SizeLimit; at least one record is read when there is one. With WithBlobs the blob fields of
    // the records hold their contents, else their blob numbers. The cursor stands on the last
    // record read afterwards. The status says whether the end was met.
    TnxResult RecordGetBatch(
        int MaxRecords, qint64 SizeLimit, bool WithBlobs, bool Forward, TnxRecordBatch& Batch);
    // The same batch without blobs, each record handed to Take where the walk meets it instead
    // of kept: no record is built. Take answers false to end the batch at that record (which
    // counts as read). Count is the number of records read, Status the batch's status.
    TnxResult RecordGetBatch(int MaxRecords, qint64 SizeLimit, bool Forward,
        const std::function<bool(const TnxRowView&)>& Take, int& Count, quint32& Status);

    // Writing. RecordInsert adds Record (giving an auto-increment field that is null or 0 the
    // next value) and places the cursor on it.
    // RecordInsertBatch adds all records or none. RecordModify replaces the current record, and
    // the cursor follows it to its new key. RecordDelete removes the current record; the cursor
    // stays at its place. DeleteRecords removes every record of the range that passes the filters.
    // A key that a unique index already holds gives nxeKeyViolation.
    TnxResult RecordInsert(TnxLockType Lock, const TnxRecord& Record);
    TnxResult RecordInsertBatch(const std::vector<TnxRecord>& Records);
    TnxResult RecordModify(const TnxRecord& Record, bool KeepLock);
    TnxResult RecordDelete();
    TnxResult DeleteRecords();

    // A key range on the active index: from the first StartFields key fields of Start to the
    // first EndFields key fields of End, each bound included or not; a null pointer leaves that
    // side open. Refused on index 0. The cursor stays where it is; moves keep within the range.
    TnxResult RangeSet(const TnxRecord* Start, int StartFields, int StartPartialLength,
        bool StartInclusive, const TnxRecord* End, int EndFields, int EndPartialLength,
        bool EndInclusive);
    TnxResult RangeReset();

    // Blobs of blob fields. A record read from the table holds in each blob field that has
    // content a blob number for these calls; BlobCreate makes a new, empty blob whose number goes
    // into a record that is then inserted or modified. Writes to a stored blob take effect when
    // the record is modified with that blob number; until then reads of the number see them.
    // BlobRead at or past the end answers nxeEndOfBlob.
    TnxResult BlobCreate(int FieldNo, qint64& BlobNo);
    TnxResult BlobRead(
        int FieldNo, qint64 BlobNo, quint64 Offset, quint32 Length, QByteArray& Data);
    TnxResult BlobGetLength(int FieldNo, qint64 BlobNo, quint64& Length);
    TnxResult BlobWrite(int FieldNo, qint64 BlobNo, quint64 Offset, const QByteArray& Data);
    TnxResult BlobTruncate(int FieldNo, qint64 BlobNo, quint64 Length);
    TnxResult BlobFree(int FieldNo, qint64 BlobNo);

    // Filters: conditions in the engine's filter dialect on the table's fields. While active, a
    // filter applies to navigation, counts, batches and DeleteRecords; several apply together.
    // FilterAddCustom gives the new filter's id (from 1); a text that is no filter gives
    // nxeSqlSyntax or nxeUnknownField with the place. Id 0 stands for every filter in
    // FilterDeactivate and FilterRemove; an unknown id gives nxeNoSuchFilter.
    TnxResult FilterAddCustom(const QString& Text, bool Active, int& FilterId);
    TnxResult FilterActivate(int FilterId);
    TnxResult FilterDeactivate(int FilterId);
    TnxResult FilterRemove(int FilterId);

    // Table streams: named byte strings kept with the table. "DICT" is the dictionary, read only;
    // reading a stream that does not exist gives empty data.
    TnxResult TableStreamList(QStringList& Names);
    TnxResult TableStreamRead(const QString& Name, QByteArray& Data);
    TnxResult TableStreamWrite(const QString& Name, const QByteArray& Data);
    TnxResult TableStreamDelete(const QString& Name);

    // Locks of this process: a table lock, and write locks on records (taken by RecordGet with
    // nxltWriteLock). Another cursor's conflicting lock gives nxeTimeout.
    TnxResult TableLockAcquire(TnxLockType Lock);
    TnxResult TableLockRelease(TnxLockType Lock, bool AllLocks);
    TnxResult TableIsLocked(TnxLockType Lock, TnxLockPresent& Present);
    TnxResult RecordIsLocked(TnxLockType Lock, TnxLockPresent& Present);
    // Releases this cursor's record locks and drops its pending blob changes.
    TnxResult RecordRelLock(bool AllLocks);

    // Replaces the table's password (empty: none) and re-keys its file in one step; only while
    // this is the table's only cursor and the table is in no transaction (nxeTableOpen
    // otherwise). The change is not part of a transaction: a later rollback keeps it.
    TnxResult ChangePassword(const QString& NewPassword);

    // A second cursor on the same table, index and position (not range or filters).
    TnxResult Duplicate(TnxOpenMode OpenMode, std::unique_ptr<TnxCursor>& Cursor);

    struct TImpl;

private:
    explicit TnxCursor(std::unique_ptr<TImpl> Impl);
    friend TnxResult NxMakeCursor(const std::shared_ptr<TnxTableFile>& File, TnxOpenMode OpenMode,
        TnxShareMode ShareMode, quint32 Timeout, quint32 FilterTimeout, int IndexNo,
        std::unique_ptr<TnxCursor>& Cursor);

    std::unique_ptr<TImpl> FImpl;
};

// How a field type's stored value is read without a conversion (NxReadField): an integer stored
// as one, any number as a real, bytes stored as bytes; otherwise through a conversion.
enum TnxDirectRead : quint8 { nxdrInteger, nxdrReal, nxdrBytes, nxdrConverted };

// A field's value as a row holds it, for a reader that takes numbers and bytes without building
// a TnxValue: null, an integer, a real or bytes exactly where the record's value would be that
// (the bytes valid while the row is); rvOther where it would be anything else, which
// TnxRowView::Value gives.
struct TnxRowValue
{
    enum TKind : quint8 { rvNull, rvInteger, rvReal, rvBytes, rvOther };
    TKind Kind = rvOther;
    qint64 Integer = 0;
    double Real = 0;
    QByteArrayView Bytes;
};

// One record of a batch read where the walk meets it (TnxCursor::RecordGetBatch with a taker):
// its stored fields, valid during the taker's call only.
class TnxRowView
{
public:
    // Reads: how each field is read without a conversion, by field number (a blob field:
    // nxdrConverted).
    TnxRowView(const TnxCursor::TImpl& Cursor, sqlite3_stmt* Statement,
        const std::vector<TnxDirectRead>& Reads)
        : FCursor(Cursor)
        , FStatement(Statement)
        , FReads(Reads)
    {
    }
    // The field as the record of a batch without blobs holds it.
    TnxValue Value(int FieldNo) const;
    // The row's value of a field that is read without a conversion, and how it is read (Read):
    // null for a field that never is (nxdrConverted), whose value Value gives. The value is
    // valid during the taker's call only; read it by Read's rule, as Direct does.
    sqlite3_value* DirectValue(int FieldNo, TnxDirectRead& Read) const
    {
        Read = DirectRead(FieldNo);
        return Read == nxdrConverted ? nullptr : StoredValue(FieldNo);
    }
    // How a field is read without a conversion, the same for every row of a batch.
    TnxDirectRead DirectRead(int FieldNo) const
    {
        return size_t(FieldNo) < FReads.size() ? FReads[size_t(FieldNo)] : nxdrConverted;
    }
    // The row's value of a field that DirectRead reads without a conversion.
    sqlite3_value* StoredValue(int FieldNo) const
    {
        return sqlite3_column_value(FStatement, FieldNo + 1);
    }
    // The same without a TnxValue where it is a null, a number or bytes (see TnxRowValue).
    TnxRowValue Direct(int FieldNo) const
    {
        TnxRowValue Result;
        TnxDirectRead Read = nxdrConverted;
        sqlite3_value* Value = DirectValue(FieldNo, Read);
        if (Value == nullptr)
            return Result;
        const int Type = sqlite3_value_type(Value);
        if (Type == SQLITE_NULL) {
            Result.Kind = TnxRowValue::rvNull;
        } else if (Read == nxdrReal) {
            Result.Kind = TnxRowValue::rvReal;
            Result.Real = sqlite3_value_double(Value);
        } else if (Read == nxdrInteger && Type == SQLITE_INTEGER) {
            Result.Kind = TnxRowValue::rvInteger;
            Result.Integer = sqlite3_value_int64(Value);
        } else if (Read == nxdrBytes && Type == SQLITE_BLOB) {
            // The pointer first, then the size (SQLite's rule for a value it may convert).
            const auto* Data = static_cast<const char*>(sqlite3_value_blob(Value));
            Result.Kind = TnxRowValue::rvBytes;
            Result.Bytes = QByteArrayView(Data, sqlite3_value_bytes(Value));
        }
        return Result;
    }

private:
    const TnxCursor::TImpl& FCursor;
    sqlite3_stmt* FStatement;
    const std::vector<TnxDirectRead>& FReads;
};
