// Navigation, seeking and batch reading of TidaNexusTable.
#include "data/nexus/NexusResult.h"
#include "data/nexus/TidaNexusSession.h"
#include "data/nexus/TidaNexusTable.h"
#include "data/nexus/NexusTableOps.h"
#include "foundation/TextRules.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace {

// Batch size limits: a client of a remote server moves less per call than the embedded engine.
constexpr qint64 kRemoteBatchLimit = 1048576;
// The embedded limit is ten times the remote one (10 × 1048576). RecordsRead chooses one of the
// two limits on each call, based on the session, and passes it to the cursor's batch read together
// with the wanted record count.
constexpr qint64 kEmbeddedBatchLimit = 10485760;

// Builds the message "TidaNexusTable.<Operation>: no active index". Seek and SeekF call this
// before entering any NexusGuard, so in those two callers the exception reaches their caller
// directly instead of landing in FLastError.
[[noreturn]] void ThrowNoActiveIndex(const char* Operation)
{
    throw std::runtime_error(std::string("TidaNexusTable.") + Operation + ": no active index");
}

}  // namespace

// Returns -1 when there is no cursor or the cursor cannot report a count, so callers must tell -1
// apart from a real count of 0. The 64-bit count is narrowed to int.
int TidaNexusTable::GetRecordCount()
{
    qint64 Count = 0;
    if (!FCursor || !FCursor->GetRecordCount(Count).Ok())
        return -1;
    return int(Count);
}

// SameText compares the names, so switching to the current index under a different letter case
// does nothing. FActiveIndex changes only after the cursor has switched. A failed switch throws
// and keeps the old name. Success clears FStatusPos.Adjusted, the flag that Seek and RecordFind
// set after placing the cursor themselves.
void TidaNexusTable::SetActiveIndex(const QString& Name)
{
    if (SameText(Name, FActiveIndex))
        return;
    if (!FCursor->SwitchToIndex(Name, 0, false).Ok())
        throw std::runtime_error(QStringLiteral("TidaNexusTable.SetActiveIndex: No such index (%1)")
                                     .arg(Name)
                                     .toStdString());
    FActiveIndex = Name;
    FStatusPos.Adjusted = false;
}

// GetBookmark treats a size of 0 or less as "no bookmark" and returns an empty array.
int TidaNexusTable::GetBookmarkSize()
{
    return FDict->BookmarkSize(FCursor->ActiveIndex());
}

TRecReadProc TidaNexusTable::GetOnCursorChange()
{
    return FOnCursorChange;
}

void TidaNexusTable::SetOnCursorChange(const TRecReadProc& Value)
{
    FOnCursorChange = Value;
}

void TidaNexusTable::First()
{
    Rewind(false);
}

void TidaNexusTable::Last()
{
    Rewind(true);
}

// Shared by First and Last. Clearing FReadRecsStop lets RecordsRead read again after an earlier
// batch has stopped it. The cursor is marked changed only when the guarded rewind succeeds. Errors
// are left in FLastError and never raised here, because CheckLastError is not called.
void TidaNexusTable::Rewind(bool ToEnd)
{
    FLastError = EmptyIdaError;
    FReadRecsStop = false;
    if (NexusGuard(FLastError, [&] { FStatusPos.Rewind(*FCursor, ToEnd); }))
        FCursorChanged = true;
}

// FCursorChanged is set inside the guard, after the step, so a step that throws leaves it
// untouched. The result then goes through CheckLastError.
bool TidaNexusTable::Step(bool Forward)
{
    FLastError = EmptyIdaError;
    NexusGuard(FLastError, [&] {
        FStatusPos.Step(*FCursor, Forward);
        FCursorChanged = true;
    });
    return CheckLastError();
}

bool TidaNexusTable::Next()
{
    return Step(true);
}

bool TidaNexusTable::Prior()
{
    return Step(false);
}

// Runs outside any NexusGuard, so an exception from FStatusPos.Move reaches the caller.
// FCursorChanged is set even when Move returns false.
bool TidaNexusTable::Move(int Count)
{
    FLastError = EmptyIdaError;
    const bool All = FStatusPos.Move(*FCursor, Count);
    FCursorChanged = true;
    return All;
}

bool TidaNexusTable::Seek(
    const void* Rec, bool SearchEqual, int FieldCount, TidaTableReadingDirection Direction)
{
    if (FActiveIndex.isEmpty())
        ThrowNoActiveIndex("Seek");
    FLastError = EmptyIdaError;
    FReadRecsStop = false;
    NexusGuard(FLastError, [&] {
        FRecBuf.InitRecord();
        TBlobStreams Blobs;
        // Rec is a logical record. It is mapped without blobs into the cleared FRecBuf, which then
        // serves as the key for the first FieldCount index fields.
        LogToPhy(Rec, FRecBuf, false, Blobs);
        TnxSearchKeyAction Action;
        // Example: forward with SearchEqual gives skaEqualFirst, and forward without it gives
        // skaGreaterEqual. Backward gives skaEqualLast or skaSmallerEqual.
        if (Direction == rdForward)
            Action = SearchEqual ? skaEqualFirst : skaGreaterEqual;
        else
            Action = SearchEqual ? skaEqualLast : skaSmallerEqual;
        NexusCheck(FCursor->SetToKey(Action, FieldCount, 0, FRecBuf));
        // After SetToKey, a read without a buffer moves the cursor onto a record in Direction. If
        // there is none, the result becomes idaTblNoRecord.
        if (Direction == rdForward)
            NexusFail(idaTblNoRecord, FCursor->RecordGetNext(nxltNoLock, nullptr));
        else
            NexusFail(idaTblNoRecord, FCursor->RecordGetPrior(nxltNoLock, nullptr));
        // Both flags are set only once a record was reached. FCursorChanged makes the next
        // successful RecordRead call FOnCursorChange.
        FStatusPos.Adjusted = true;
        FCursorChanged = true;
    });
    return CheckLastError();
}

bool TidaNexusTable::SeekF(const TidaValues& Fields, bool SearchEqual)
{
    const TidaIndexInfo* Index = FActiveIndex.isEmpty() ? nullptr : FindIndexInfo(FActiveIndex);
    if (!Index)
        ThrowNoActiveIndex("Seek");
    // The key buffer is laid out for this table. SetKeyFields fills the active index's fields from
    // Fields. Example: two values seek on the first two key fields. A failure while building the
    // key returns through CheckLastError without seeking.
    TNexusKeyBuffer Key(*this);
    FLastError = EmptyIdaError;
    if (!NexusGuard(FLastError, [&] { SetKeyFields(Key.Data(), Fields, *Index); }))
        return CheckLastError();
    return Seek(Key.Data(), SearchEqual, int(Fields.size()), rdForward);
}

bool TidaNexusTable::RecordFind(void* Rec, bool WithBlobs, int FieldCount)
{
    FLastError = EmptyIdaError;
    bool Missing = false;
    NexusGuard(FLastError, [&] {
        if (FActiveIndex.isEmpty())
            ThrowNoActiveIndex("RecordFind");
        FRecBuf.InitRecord();
        TBlobStreams Blobs;
        LogToPhy(Rec, FRecBuf, false, Blobs);
        // FRecBuf is both the key source and the output of RecordGetForKey, so the key is copied
        // first and the lookup writes over FRecBuf freely.
        const TnxRecord Key = FRecBuf;
        const TnxResult Result = FCursor->RecordGetForKey(FieldCount, 0, Key, &FRecBuf, true);
        // A missing key is only flagged here and handled after the guard.
        if (Result == nxeRecordNotFound) {
            Missing = true;
            return;
        }
        NexusCheck(Result);
        FStatusPos.Adjusted = true;
        FCursorChanged = true;
        if (WithBlobs && FHasBlobs)
            ReadAllBlobs(FRecBuf, Blobs);
        PhyToLog(FRecBuf, Rec, Blobs);
    });
    if (Missing) {
        // A key that is not there is an answer, not a failure: no exception even when the
        // source raises on errors.
        FLastError = TIdaError(idaTblNoRecord);
        return false;
    }
    return CheckLastError();
}

bool TidaNexusTable::RecordFindF(const TidaValues& Fields, void* Rec, bool WithBlobs)
{
    // Nulling Rec first leaves every field outside Fields null, both in the key and in Rec after a
    // failed find. Without an active index no key is set, and RecordFind reports the missing
    // index.
    RecordNull(Rec);
    if (const TidaIndexInfo* Index
        = FActiveIndex.isEmpty() ? nullptr : FindIndexInfo(FActiveIndex)) {
        FLastError = EmptyIdaError;
        if (!NexusGuard(FLastError, [&] { SetKeyFields(Rec, Fields, *Index); }))
            return CheckLastError();
    }
    return RecordFind(Rec, WithBlobs, int(Fields.size()));
}

// Shared by RecordRead and RecordReadBlobs. It returns success directly instead of through
// CheckLastError, so each caller decides when to raise. A non-null BlobFields overrides WithBlobs:
// an empty list reads no blobs at all.
bool TidaNexusTable::ReadCurrent(void* Rec, bool WithBlobs, const QStringList* BlobFields)
{
    FLastError = EmptyIdaError;
    NexusGuard(FLastError, [&] {
        FStatusPos.Settle(*FCursor);
        NexusFail(idaTblNoRecord, FCursor->RecordGet(nxltNoLock, &FRecBuf));
        TBlobStreams Blobs;
        if (BlobFields) {
            if (FHasBlobs && !BlobFields->isEmpty())
                ReadNamedBlobs(FRecBuf, *BlobFields, Blobs);
        } else if (WithBlobs && FHasBlobs) {
            ReadAllBlobs(FRecBuf, Blobs);
        }
        PhyToLog(FRecBuf, Rec, Blobs);
    });
    return FLastError.Number == idaNone;
}

bool TidaNexusTable::RecordRead(void* Rec, bool WithBlobs)
{
    // FOnCursorChange fires at most once per cursor move. It fires only after a successful read,
    // and the flag is cleared before the call, so a callback that reads again does not fire it a
    // second time.
    if (ReadCurrent(Rec, WithBlobs, nullptr) && FCursorChanged && FOnCursorChange) {
        FCursorChanged = false;
        FOnCursorChange(Rec);
    }
    return CheckLastError();
}

bool TidaNexusTable::RecordReadBlobs(void* Rec, const QStringList& BlobFields)
{
    // Reads only the named blobs and leaves FCursorChanged and the callback alone.
    ReadCurrent(Rec, false, &BlobFields);
    return CheckLastError();
}

bool TidaNexusTable::RecordsRead(
    void* Recs, int RecCount, int& RecRead, bool WithBlobs, TidaTableReadingDirection Direction)
{
    // Recs must hold RecCount records of GetRecordSize bytes each. After a batch has set
    // FReadRecsStop, later calls return false with no error until Rewind or Seek clears the flag.
    RecRead = 0;
    if (FReadRecsStop) {
        FLastError = EmptyIdaError;
        return false;
    }
    const bool Blobs = WithBlobs && FHasBlobs;
    auto* NexusSession = dynamic_cast<IidaNexusSession*>(FDatabase->GetSession().get());
    // A session that is an IidaNexusSession without a server engine gets the 1048576 limit. Any
    // other session, including one that is not a Nexus session, gets 10485760.
    const qint64 Limit = NexusSession && !NexusSession->GetServerEngine() ? kRemoteBatchLimit
                                                                          : kEmbeddedBatchLimit;
    const bool Forward = Direction == rdForward;
    FLastError = EmptyIdaError;
    NexusGuard(FLastError, [&] {
        FStatusPos.BatchStart(*FCursor, Direction);
        const int Size = GetRecordSize();
        auto* Target = static_cast<char*>(Recs);
        // Without blobs, rows are mapped straight into Recs during the walk. With blobs, the
        // engine collects whole records in FBatch, and each record is mapped together with its
        // blob streams.
        if (!Blobs) {
            // The way of each field kept in the record buffer, found once for the batch.
            TNexusRowMapping Mapping(FFields);
            // Each record goes from its row straight into its buffer where the walk meets it. A
            // record that cannot be mapped ends the batch; those before it stay read.
            std::exception_ptr Unmapped;
            int Count = 0;
            quint32 Status = nxeOk;
            const TnxResult Result = FCursor->RecordGetBatch(
                RecCount, Limit, Forward,
                [&](const TnxRowView& Row) {
                    try {
                        // Example: with a record size of 40, the fourth row (RecRead 3) is written
                        // at byte offset 120 of Recs.
                        Mapping.Map(Row, Target + qint64(RecRead) * Size);
                    } catch (...) {
                        Unmapped = std::current_exception();
                        // Returning false stops the engine's walk at this row.
                        return false;
                    }
                    ++RecRead;
                    return true;
                },
                Count, Status);
            // The error is rethrown only after RecordGetBatch has returned. RecRead still counts
            // the records mapped before it.
            if (Unmapped)
                std::rethrow_exception(Unmapped);
            if (!Result.Ok())
                RecRead = 0;  // a failed batch gives none of its records
            NexusCheck(Result);
            // The stop flag follows the engine's batch status and the number of rows it reported.
            FReadRecsStop = NexusBatchStatus(Status, size_t(Count));
            return;
        }
        // This path is reached only when blobs are wanted. Passing Blobs makes the records in
        // FBatch carry the data that ReadBatchBlobs turns into streams.
        NexusCheck(FCursor->RecordGetBatch(RecCount, Limit, Blobs, Forward, FBatch));
        // The stop flag is set before any record is mapped, so a mapping failure in the loop keeps
        // it.
        FReadRecsStop = NexusBatchStatus(FBatch);
        for (const TnxRecord& Record : FBatch.Records) {
            TBlobStreams Streams;
            if (Blobs)
                ReadBatchBlobs(Record, Streams);
            NexusPhyToLog(FFields, Record, Target + qint64(RecRead) * Size, Streams);
            ++RecRead;
        }
    });
    return CheckLastError();
}

bool TidaNexusTable::GetBookmark(QByteArray& Bookmark)
{
    // Returns false without touching FLastError.
    if (GetBookmarkSize() <= 0) {
        Bookmark.clear();
        return false;
    }
    // The cursor reuses the bookmark's buffer.
    return FCursor->GetBookmark(Bookmark).Ok();
}

bool TidaNexusTable::SetToBookmark(const QByteArray& Bookmark)
{
    // A read without a buffer after positioning confirms that a record stands at the bookmark.
    // Failure is reported only through the return value.
    return FCursor->SetToBookmark(Bookmark).Ok() && FCursor->RecordGet(nxltNoLock, nullptr).Ok();
}
