// Writing, ranges, filters, table streams, locks and the password of TidaNexusTable.
#include "data/nexus/NexusResult.h"
#include "data/nexus/NexusTableOps.h"
#include "data/nexus/TidaNexusDatabase.h"
#include "data/nexus/TidaNexusTable.h"
#include "foundation/Log.h"
#include "foundation/TextRules.h"
#include "platform/nexus/NxEngine.h"

#include <QScopeGuard>

#include <algorithm>
#include <stdexcept>

namespace {

// The time-out under which Clear deletes the records at the least.
constexpr quint32 kClearTimeout = 60000;
// The records RecordsAdd maps and hands to the engine at a time inside its transaction: each
// hand-over is a savepoint of the engine and a statement prepared afresh, so a run must be long
// enough to spread them; the engine records of one run take a few MB at the most. Records with
// blobs carry the blobs' contents, so fewer of them go at a time.
constexpr int kRecordsAddRun = 8192;
// Used when the table has blobs. Example in an own transaction: 20000 records without blobs go in
// runs of 8192, 8192 and 3616, while with blobs the runs are 512 records long.
constexpr int kRecordsAddBlobRun = 512;

// SameText makes the check case-insensitive, so "dict" is reserved too. Writes and deletes under
// these names are refused, and TableStreamList hides them.
bool IsReservedStreamName(const QString& Name)
{
    return SameText(Name, QStringLiteral("DICT")) || SameText(Name, QStringLiteral("INFO"));
}

// Any value other than the two "yes" cases maps to ltNotAtAll.
TidaLockType LockTypeOf(TnxLockPresent Present)
{
    switch (Present) {
    case lpYesSelf:
        return ltYesByUs;
    case lpYesAnother:
        return ltYesByAnother;
    default:
        return ltNotAtAll;
    }
}

}  // namespace

// Callers prepare PhyRec first: RecordAdd and RecordsAdd initialise it, and RecordModify loads the
// current record into it.
void TidaNexusTable::MapForWrite(const void* Rec, TnxRecord& PhyRec, bool WithBlobs)
{
    TBlobStreams Blobs;
    LogToPhy(Rec, PhyRec, WithBlobs, Blobs);
    // Blob contents travel inside the engine record: a field with a stream gets its content, one
    // without becomes null, which frees a stored blob.
    if (WithBlobs)
        PutBatchBlobs(PhyRec, Blobs);
}

// Inserts without a lock and sets Adjusted only after success. FCursorChanged is left as it was.
bool TidaNexusTable::RecordAdd(const void* Rec)
{
    FLastError = EmptyIdaError;
    NexusGuard(FLastError, [&] {
        FRecBuf.InitRecord();
        MapForWrite(Rec, FRecBuf, FHasBlobs);
        NexusFail(idaTblCannotWriteRecord, FCursor->RecordInsert(nxltNoLock, FRecBuf));
        FStatusPos.Adjusted = true;
    });
    return CheckLastError();
}

bool TidaNexusTable::RecordsAdd(const void* Recs, int RecCount)
{
    // A count of zero or less succeeds at once and leaves FLastError untouched.
    if (RecCount <= 0)
        return true;
    FLastError = EmptyIdaError;
    TnxDatabase* Engine = NexusDatabase();
    // The level is read before and after TransactionStart, so only a level actually opened by this
    // call selects runs and a later rollback.
    int OuterLevel = -1;
    (void)Engine->TransactionGetLevel(OuterLevel);
    const bool Started = FDatabase->TransactionStart(false);
    int Level = -1;
    (void)Engine->TransactionGetLevel(Level);
    // Inside the transaction begun here the records go to the engine in runs, each mapped just
    // before it is written (one set of engine records reused); the transaction keeps the whole
    // batch all or nothing. Without one the batch is a single engine write, which is all or
    // nothing by itself.
    const int Run = Started && Level > OuterLevel
        ? std::min(RecCount, FHasBlobs ? kRecordsAddBlobRun : kRecordsAddRun)
        : RecCount;
    const bool Done = NexusGuard(FLastError, [&] {
        // The vector is sized once for a full run, and resize shrinks it only for the shorter last
        // run.
        std::vector<TnxRecord> Records(size_t(Run), TnxRecord {*FDict});
        const int Size = GetRecordSize();
        const auto* Source = static_cast<const char*>(Recs);
        for (int First = 0; First < RecCount; First += Run) {
            // Example: for RecCount 20000 and Run 8192, First takes 0, 8192 and 16384, and Count
            // takes 8192, 8192 and 3616.
            const int Count = std::min(Run, RecCount - First);
            Records.resize(size_t(Count), TnxRecord {*FDict});
            for (int I = 0; I < Count; ++I) {
                TnxRecord& Record = Records[size_t(I)];
                // Each reused record is reinitialised, so no field carries over from the previous
                // run.
                Record.InitRecord();
                MapForWrite(Source + qint64(First + I) * Size, Record, FHasBlobs);
            }
            NexusFail(idaTblCannotWriteRecord, FCursor->RecordInsertBatch(Records));
        }
        FStatusPos.Adjusted = true;
        // A batch counts as added only once its transaction is committed.
        if (!FDatabase->TransactionCommit())
            RaiseNexusError(idaTblCannotWriteRecord, 0, FDatabase->GetLastErrorText());
    });
    (void)Engine->TransactionGetLevel(Level);
    // Roll back only the level begun here: a failed commit has already ended it.
    if (!Done && Level > OuterLevel)
        FDatabase->TransactionRollback();
    return CheckLastError();
}

bool TidaNexusTable::RecordModify(const void* Rec, bool WithBlobs)
{
    FLastError = EmptyIdaError;
    NexusGuard(FLastError, [&] {
        // The current record is loaded first, so the mapped fields are written over its stored
        // contents. Blobs are mapped only when both WithBlobs and FHasBlobs hold.
        FStatusPos.Settle(*FCursor);
        NexusFail(idaTblNoRecord, FCursor->RecordGet(nxltNoLock, &FRecBuf));
        MapForWrite(Rec, FRecBuf, WithBlobs && FHasBlobs);
        NexusFail(idaTblCannotWriteRecord, FCursor->RecordModify(FRecBuf, true));
    });
    return CheckLastError();
}

bool TidaNexusTable::RecordDelete()
{
    FLastError = EmptyIdaError;
    NexusGuard(FLastError, [&] {
        FStatusPos.Settle(*FCursor);
        // Any delete failure is reported as the generic idaError.
        NexusFail(idaError, FCursor->RecordDelete());
    });
    return CheckLastError();
}

bool TidaNexusTable::Clear()
{
    FLastError = EmptyIdaError;
    const quint32 Former = FCursor->GetTimeout();
    // Example: a time-out of 10000 is raised to 60000 for the delete and set back to 10000
    // afterwards, while 90000 stays as it is. The scope guard restores the value on every exit,
    // exceptions included.
    if (Former < kClearTimeout)
        FCursor->SetTimeout(kClearTimeout);
    const auto Restore = qScopeGuard([&] { FCursor->SetTimeout(Former); });
    NexusGuard(FLastError, [&] {
        const TnxResult Result = FCursor->DeleteRecords();
        // Adjusted is cleared only when the delete succeeded.
        if (Result.Ok())
            FStatusPos.Adjusted = false;
        NexusCheck(Result);
    });
    return CheckLastError();
}

bool TidaNexusTable::ApplyRange(
    const void* Rec1, const void* Rec2, int FieldCount1, int FieldCount2)
{
    FLastError = EmptyIdaError;
    // Two null bounds reset the range and succeed without a guard. A single null bound leaves that
    // end open, because nullptr is passed for it.
    if (!Rec1 && !Rec2) {
        (void)FCursor->RangeReset();
        return true;
    }
    NexusGuard(FLastError, [&] {
        TnxRecord Start(*FDict);
        TnxRecord End(*FDict);
        TBlobStreams Blobs;
        if (Rec1)
            LogToPhy(Rec1, Start, false, Blobs);
        if (Rec2)
            LogToPhy(Rec2, End, false, Blobs);
        NexusFail(idaError,
            FCursor->RangeSet(Rec1 ? &Start : nullptr, FieldCount1, 0, true, Rec2 ? &End : nullptr,
                FieldCount2, 0, true));
    });
    return CheckLastError();
}

bool TidaNexusTable::RangeApply(
    const void* Rec1, const void* Rec2, int FieldCount1, int FieldCount2)
{
    if (FActiveIndex.isEmpty())
        throw std::runtime_error("TidaNexusTable.Seek: no active index");
    return ApplyRange(Rec1, Rec2, FieldCount1, FieldCount2);
}

// An empty value list leaves its end of the range open. Example: one value in Fields1 and none in
// Fields2 bound the range only at its start, on one key field.
bool TidaNexusTable::RangeApplyF(const TidaValues& Fields1, const TidaValues& Fields2)
{
    const TidaIndexInfo* Index = FActiveIndex.isEmpty() ? nullptr : FindIndexInfo(FActiveIndex);
    if (!Index)
        throw std::runtime_error("TidaNexusTable.RangeApplyF: no active index");
    TNexusKeyBuffer Key1(*this);
    TNexusKeyBuffer Key2(*this);
    FLastError = EmptyIdaError;
    if (!NexusGuard(FLastError, [&] {
            if (!Fields1.empty())
                SetKeyFields(Key1.Data(), Fields1, *Index);
            if (!Fields2.empty())
                SetKeyFields(Key2.Data(), Fields2, *Index);
        }))
        return CheckLastError();
    return ApplyRange(Fields1.empty() ? nullptr : Key1.Data(),
        Fields2.empty() ? nullptr : Key2.Data(), int(Fields1.size()), int(Fields2.size()));
}

void TidaNexusTable::RangeClear()
{
    FLastError = EmptyIdaError;
    (void)FCursor->RangeReset();
}

bool TidaNexusTable::FilterApply(const QString& Name, const QString& Definition)
{
    FLastError = EmptyIdaError;
    // NexusFilterApply gets the stored info for Name, if any, plus callbacks that remove or add
    // this table's filter entry, which keeps the table's filter list in step with the cursor.
    NexusGuard(FLastError, [&] {
        NexusFilterApply(
            *FCursor, FindFilterInfo(Name), false, Name, Definition,
            [&] { FilterInfoRemove(Name); },
            [&](const TidaFilterInfo& Info) { FilterInfoAdd(Info); });
    });
    return CheckLastError();
}

bool TidaNexusTable::FilterRemove(const QString& Name)
{
    FLastError = EmptyIdaError;
    NexusGuard(FLastError, [&] {
        NexusFilterRemove(
            *FCursor, Name, FindFilterInfo(Name), true, [&] { FilterInfoRemove(Name); });
    });
    return CheckLastError();
}

void TidaNexusTable::TableStreamList(QStringList& List)
{
    // Listing errors are ignored and give an empty list. For each reserved name, only the first
    // case-insensitive match is dropped.
    QStringList Names;
    (void)FCursor->TableStreamList(Names);
    for (const QString& Reserved : {QStringLiteral("DICT"), QStringLiteral("INFO")}) {
        const auto Found = std::find_if(Names.begin(), Names.end(),
            [&](const QString& Entry) { return SameText(Entry, Reserved); });
        if (Found != Names.end())
            Names.erase(Found);
    }
    List = Names;
}

bool TidaNexusTable::TableStreamRead(const QString& Name, TStream& Stream)
{
    FLastError = EmptyIdaError;
    NexusGuard(FLastError, [&] {
        try {
            // The stream is emptied before the read, so a failed read can leave it empty. Any
            // std::exception becomes an idaError naming the stream.
            Stream.Seek(0, soBeginning);
            Stream.SetSize(0);
            QByteArray Data;
            NexusCheck(FCursor->TableStreamRead(Name, Data));
            IStreamWriteBuffer(Stream, Data.constData(), Data.size());
        } catch (const std::exception&) {
            RaiseIdaError(idaError, QStringLiteral("Chyba při čtení streamu ") + Name);
        }
    });
    return CheckLastError();
}

bool TidaNexusTable::TableStreamWrite(const QString& Name, TStream& Stream)
{
    // The reserved-name failure is set directly and bypasses CheckLastError, so it never raises.
    if (IsReservedStreamName(Name)) {
        FLastError = TIdaError::Make(
            idaError, QStringLiteral("TableStreamWrite: use of reserved stream name ") + Name);
        return false;
    }
    FLastError = EmptyIdaError;
    NexusGuard(FLastError, [&] {
        try {
            // The stream is read from its start in 64 KiB chunks into memory and then handed to
            // the cursor in a single write.
            Stream.Seek(0, soBeginning);
            QByteArray Data;
            char Chunk[65536];
            for (std::int64_t Got; (Got = Stream.Read(Chunk, sizeof(Chunk))) > 0;)
                Data.append(Chunk, qsizetype(Got));
            NexusCheck(FCursor->TableStreamWrite(Name, Data));
        } catch (const std::exception&) {
            RaiseIdaError(idaError, QStringLiteral("Chyba při zápisu streamu ") + Name);
        }
    });
    return CheckLastError();
}

bool TidaNexusTable::TableStreamDelete(const QString& Name)
{
    // A reserved name is only logged. FLastError keeps its earlier value.
    if (IsReservedStreamName(Name)) {
        WriteLog(
            mtErr, QStringLiteral("TidaNexusTable.TableStreamDelete: use of reserved stream name"));
        return false;
    }
    FLastError = EmptyIdaError;
    NexusGuard(FLastError, [&] { NexusCheck(FCursor->TableStreamDelete(Name)); });
    return CheckLastError();
}

bool TidaNexusTable::TableLockAcquire()
{
    FLastError = EmptyIdaError;
    NexusGuard(FLastError, [&] { NexusCheck(FCursor->TableLockAcquire(nxltWriteLock)); });
    return CheckLastError();
}

bool TidaNexusTable::TableLockRelease()
{
    FLastError = EmptyIdaError;
    NexusGuard(FLastError, [&] { NexusCheck(FCursor->TableLockRelease(nxltWriteLock, true)); });
    return CheckLastError();
}

TidaLockType TidaNexusTable::TableIsLocked()
{
    TnxLockPresent Read = lpNotAtAll;
    TnxLockPresent Write = lpNotAtAll;
    (void)FCursor->TableIsLocked(nxltReadLock, Read);
    (void)FCursor->TableIsLocked(nxltWriteLock, Write);
    // A lock held by another party wins over our own: a read lock of ours combined with someone
    // else's write lock gives ltYesByAnother. Query errors leave lpNotAtAll.
    if (Read == lpYesAnother || Write == lpYesAnother)
        return ltYesByAnother;
    if (Read == lpYesSelf || Write == lpYesSelf)
        return ltYesByUs;
    return ltNotAtAll;
}

bool TidaNexusTable::RecordLockAcquire()
{
    FLastError = EmptyIdaError;
    // The write lock is taken by reading the current record with nxltWriteLock and no buffer.
    NexusGuard(FLastError, [&] { NexusCheck(FCursor->RecordGet(nxltWriteLock, nullptr)); });
    return CheckLastError();
}

bool TidaNexusTable::RecordLockRelease()
{
    FLastError = EmptyIdaError;
    NexusGuard(FLastError, [&] { NexusCheck(FCursor->RecordRelLock(true)); });
    return CheckLastError();
}

TidaLockType TidaNexusTable::RecordIsLocked()
{
    TnxLockPresent Present = lpNotAtAll;
    // Any query error is reported as ltNotAtAll.
    if (!FCursor->RecordIsLocked(nxltWriteLock, Present).Ok())
        return ltNotAtAll;
    return LockTypeOf(Present);
}

bool TidaNexusTable::TableChangePassword(const QString& NewPassword)
{
    FLastError = EmptyIdaError;
    NexusGuard(FLastError, [&] { NexusCheck(FCursor->ChangePassword(NewPassword)); });
    return CheckLastError();
}
