/*
 * Runs one statement on the engine and, when it yields rows, exposes them as a read-only data
 * source. The constructor allocates, prepares and executes the statement, offering the caller's
 * passwords for that run only. SetUpResult then builds the field list from the result dictionary
 * and moves before the first row. Movement and reads go through FStatusPos, the lazy position, and
 * through the shared record operations of NexusTableOps. Seeks and finds always fail with
 * idaTblNoRecord and ranges raise, since a result has no indices. Duplicate gives a second query
 * over a read-only copy of the cursor.
 */
#include "data/nexus/TidaNexusQuery.h"

#include "data/IdaTableHeader.h"
#include "data/nexus/NexusResult.h"
#include "data/nexus/NexusTableOps.h"
#include "data/nexus/TidaNexusDatabase.h"
#include "data/nexus/TidaNexusSession.h"
#include "foundation/TextRules.h"
#include "platform/nexus/NxEngine.h"

#include <QScopeGuard>

#include <stdexcept>

namespace {

// Time limit of the queries that evaluate filters on the result.
constexpr quint32 kFilterTimeout = 60000;
// Batch limits passed to RecordGetBatch. The smaller one is used for a session of this back end
// with no server engine; the larger one is used otherwise, including when the session is of
// another back end.
constexpr qint64 kRemoteBatchLimit = 1048576;
constexpr qint64 kEmbeddedBatchLimit = 10485760;

// Null when the database's session is not of this back end; every caller checks for that.
IidaNexusSession* NexusSessionOf(IidaDatabase& Database)
{
    return dynamic_cast<IidaNexusSession*>(Database.GetSession().get());
}

}  // namespace

TidaQueryClass NexusQueryClass()
{
    // Each call of the returned factory builds a new query, which runs its statement in the
    // constructor.
    return [](const std::shared_ptr<IidaDatabase>& Database, const QString& Passwords,
               const QString& Query, std::uint32_t Timeout) -> std::shared_ptr<IidaQuery> {
        return std::make_shared<TidaNexusQuery>(Database, Passwords, Query, Timeout);
    };
}

TidaNexusQuery::TidaNexusQuery(const std::shared_ptr<IidaDatabase>& Database,
    const QString& Passwords, const QString& Query, std::uint32_t Timeout)
    : TidaQuery(Database, Passwords, Query, Timeout)
{
    // Without an engine database behind it no statement can be made, so this raises
    // idaSqlCannotAlloc.
    auto* NexusDatabase = dynamic_cast<IidaNexusDatabase*>(Database.get());
    if (!NexusDatabase || !NexusDatabase->GetNexusDatabase())
        RaiseIdaError(idaSqlCannotAlloc);
    TnxResult Result = NexusDatabase->GetNexusDatabase()->StatementAlloc(Timeout, FStatement);
    NexusFail(idaSqlCannotAlloc, Result);
    // This engine opens the tables of a statement when it compiles it, so their passwords are
    // offered before that and taken back after the run.
    const auto Reset = qScopeGuard([this] { ResetPasswords(); });
    RegisterPasswords(Passwords);
    // Each failing stage raises its own layer code, idaSqlCannotPrepare or idaSqlCannotExec, and
    // the guard still takes the passwords back.
    NexusFail(idaSqlCannotPrepare, FStatement->Prepare(Query));
    qint64 RowsAffected = 0;
    NexusFail(idaSqlCannotExec, FStatement->Exec(FCursor, RowsAffected));
    // A statement without a result set leaves FCursor empty: FRowsReaded becomes -1 and
    // FRowsAffected takes the engine's count, cut to int.
    if (FCursor) {
        FDict = FCursor->Dictionary();
        FRowsReaded = GetRecordCount();
        SetUpResult();
    } else {
        FRowsReaded = -1;
        FRowsAffected = int(RowsAffected);
    }
}

TidaNexusQuery::TidaNexusQuery(TidaNexusQuery& Source)
    : TidaQuery(Source.FDatabase, Source.FQuery)
{
    FRowsAffected = Source.FRowsAffected;
    FRowsReaded = Source.FRowsReaded;
    FCanModify = Source.FCanModify;
    // A source without a cursor fails as nxeInvalidHandle; the copy's cursor is opened read-only.
    TnxResult Result = Source.FCursor ? Source.FCursor->Duplicate(omReadOnly, FCursor)
                                      : TnxResult(nxeInvalidHandle);
    if (!Result.Ok()) {
        // The error is put on the source and also raised, so Duplicate, which catches the
        // exception on the source, keeps the engine's text.
        Source.FLastError = TIdaError::Make(NexusResultToIdaError(Result), Result.UserText());
        NexusCheck(Result);
    }
    FDict = FCursor->Dictionary();
    SetUpResult();
}

// Every operation that needs the cursor starts here: without one it fails as idaTblUnknown,
// otherwise the last error is cleared.
bool TidaNexusQuery::BeginOperation()
{
    if (!FCursor) {
        FLastError = TIdaError(idaTblUnknown);
        return false;
    }
    FLastError = EmptyIdaError;
    return true;
}

TidaNexusQuery::~TidaNexusQuery()
{
    // The cursor goes before the statement that produced it.
    FCursor.reset();
    FStatement.reset();
}

void TidaNexusQuery::SetUpResult()
{
    FFields.clear();
    int LogOffset = 0;
    // Engine fields whose type the layer does not use are skipped. Index and LogIndex therefore
    // count only kept fields, while PhyIndex keeps the engine number: with an unknown type at
    // engine field 1, engine field 2 gets Index 1 and PhyIndex 2.
    for (int FieldNo = 0; FieldNo < FDict.FieldCount(); ++FieldNo) {
        const TnxFieldDescriptor& Field = FDict.Field(FieldNo);
        const TidaFieldType Type = NexusToIdaFieldType(Field.Type);
        if (Type == idaUnknown)
            continue;
        TidaFieldInfo Info;
        Info.Def = TidaField::Make(
            Field.Name, {}, Type, quint16(Field.Units), fmData, Field.Description);
        Info.Index = Info.LogIndex = int(FFields.size());
        Info.PhyIndex = FieldNo;
        Info.PhyOffset = FDict.FieldOffset(FieldNo);
        Info.PhySize = FDict.FieldLength(FieldNo);
        // Byte arrays take their declared length and every other type a fixed size per type, so
        // LogOffset packs the kept fields back to back in the layer record.
        Info.LogSize = Type == idaByteArray ? int(Field.Units) : IdaFieldTypeSizes[Type];
        Info.LogOffset = LogOffset;
        LogOffset += Info.LogSize;
        Info.XmlName = XmlFieldName(Field.Name);
        FFields.push_back(Info);
    }
    FHasBlobs = HasBlobFields();
    FHasCalcFld = HasCalculatedFields();
    FIndices.clear();
    // Record buffer for this dictionary, used by ReadCurrent and ReadBlobs.
    FRecBuf = TnxRecord(FDict);
    FCursor->FilterSetTimeout(kFilterTimeout);
    // Leaves the position before the first row, so a later read or Next settles onto that row.
    First();
}

void TidaNexusQuery::RegisterPasswords(const QString& Passwords)
{
    IidaNexusSession* Session = NexusSessionOf(*FDatabase);
    // Nothing is offered for a session of another back end or for an empty list, and the results
    // of PasswordAdd are ignored.
    if (!Session || Passwords.isEmpty())
        return;
    // Passwords are comma separated, so "a,b" offers two.
    for (const QString& Password : Passwords.split(u','))
        (void)Session->GetNexusSession()->PasswordAdd(Password);
}

void TidaNexusQuery::ResetPasswords()
{
    if (IidaNexusSession* Session = NexusSessionOf(*FDatabase))
        Session->ResetTablePasswords();
}

std::uint32_t TidaNexusQuery::GetTimeout()
{
    return FCursor ? FCursor->GetTimeout() : 0;
}

void TidaNexusQuery::SetTimeout(std::uint32_t Value)
{
    if (FCursor)
        FCursor->SetTimeout(Value);
}

int TidaNexusQuery::GetRecordCount()
{
    // Gives 0 without a cursor and -1 when the engine cannot count; otherwise the count is cut to
    // int.
    qint64 Count = 0;
    if (!FCursor)
        return 0;
    return FCursor->GetRecordCount(Count).Ok() ? int(Count) : -1;
}

void TidaNexusQuery::SetActiveIndex(const QString& Name)
{
    // A result has no indices (SetUpResult clears them), so only an empty name is accepted and any
    // other name raises.
    if (!Name.isEmpty())
        throw std::runtime_error(QStringLiteral("TidaNexusQuery.SetActiveIndex: No such index (%1)")
                                     .arg(Name)
                                     .toStdString());
}

TidaDataSet* TidaNexusQuery::GetDataSet()
{
    // A statement without rows has no data set and reports idaTblEmpty.
    if (!FCursor) {
        FLastError = TIdaError(idaTblEmpty);
        return nullptr;
    }
    return TidaQuery::GetDataSet();
}

int TidaNexusQuery::GetBookmarkSize()
{
    // The size comes from the dictionary, for the cursor's active index.
    return FCursor ? FDict.BookmarkSize(FCursor->ActiveIndex()) : 0;
}

TRecReadProc TidaNexusQuery::GetOnCursorChange()
{
    return {};
}

// Queries do not report cursor changes, and the value passed in is dropped.
void TidaNexusQuery::SetOnCursorChange(const TRecReadProc& /*Value*/) { }

std::shared_ptr<IidaDataSource> TidaNexusQuery::Duplicate()
{
    try {
        auto Copy = std::make_shared<TidaNexusQuery>(*this);
        // Only a database that derives from TidaDatabase gets a new reference, and the copy is
        // marked as holding it through DatabaseReferenced.
        if (auto* Database = dynamic_cast<TidaDatabase*>(FDatabase.get())) {
            Database->ReferenceOpen();
            Copy->DatabaseReferenced();
        }
        return Copy;
    } catch (const std::exception& E) {
        // An error already put on this query by the copy constructor is kept; otherwise the
        // exception becomes the last error.
        if (FLastError.Number == idaNone)
            FLastError = ExceptionToIdaError(E);
        return nullptr;
    }
}

void TidaNexusQuery::First()
{
    Rewind(false);
}

void TidaNexusQuery::Last()
{
    Rewind(true);
}

void TidaNexusQuery::Rewind(bool ToEnd)
{
    if (!FCursor) {
        FLastError = TIdaError(idaTblUnknown);
        return;
    }
    FLastError = EmptyIdaError;
    // A new start clears the end flag of batch reads, so RecordsRead works again.
    FReadRecsStop = false;
    // A failed rewind, for example on a result with no rows, leaves idaTblEmpty in FLastError.
    NexusGuard(FLastError, [&] { FStatusPos.Rewind(*FCursor, ToEnd); });
}

bool TidaNexusQuery::Step(bool Forward)
{
    if (!BeginOperation())
        return false;
    NexusGuard(FLastError, [&] { FStatusPos.Step(*FCursor, Forward); });
    return CheckLastError();
}

bool TidaNexusQuery::Next()
{
    return Step(true);
}

bool TidaNexusQuery::Prior()
{
    return Step(false);
}

bool TidaNexusQuery::Move(int Count)
{
    if (!BeginOperation())
        return false;
    // Reports only true or false: a failed step sets no last error here.
    return FStatusPos.Move(*FCursor, Count);
}

bool TidaNexusQuery::Seek(const void*, bool, int, TidaTableReadingDirection)
{
    // A result has no index to seek on, so seeks and finds always fail with idaTblNoRecord.
    FLastError = TIdaError(idaTblNoRecord);
    return CheckLastError();
}

bool TidaNexusQuery::SeekF(const TidaValues&, bool)
{
    FLastError = TIdaError(idaTblNoRecord);
    return CheckLastError();
}

bool TidaNexusQuery::RecordFind(void*, bool, int)
{
    FLastError = TIdaError(idaTblNoRecord);
    return CheckLastError();
}

bool TidaNexusQuery::RecordFindF(const TidaValues&, void*, bool)
{
    FLastError = TIdaError(idaTblNoRecord);
    return CheckLastError();
}

void TidaNexusQuery::ReadBlobs(const QStringList* Names, TBlobStreams& Blobs)
{
    // The statement's passwords are offered to the engine for the blob reads only.
    const auto Reset = qScopeGuard([this] { ResetPasswords(); });
    RegisterPasswords(FPassword);
    NexusReadBlobs(*FCursor, FFields, FRecBuf, Names, Blobs);
}

bool TidaNexusQuery::ReadCurrent(void* Rec, bool WithBlobs, const QStringList* Names)
{
    if (!BeginOperation())
        return false;
    NexusGuard(FLastError, [&] {
        // Settles first, because while the position is between rows the current row is one step
        // away.
        FStatusPos.Settle(*FCursor);
        NexusFail(idaTblNoRecord, FCursor->RecordGet(nxltNoLock, &FRecBuf));
        TBlobStreams Blobs;
        // With Names, blobs are read only when the list is non-empty, and only the named ones.
        // Without Names, WithBlobs reads all of them. Either way, blobs are read only when the
        // result has blob fields.
        if (Names ? FHasBlobs && !Names->isEmpty() : WithBlobs && FHasBlobs)
            ReadBlobs(Names, Blobs);
        NexusPhyToLog(FFields, FRecBuf, Rec, Blobs);
    });
    return CheckLastError();
}

bool TidaNexusQuery::RecordRead(void* Rec, bool WithBlobs)
{
    return ReadCurrent(Rec, WithBlobs, nullptr);
}

bool TidaNexusQuery::RecordReadBlobs(void* Rec, const QStringList& BlobFields)
{
    return ReadCurrent(Rec, false, &BlobFields);
}

bool TidaNexusQuery::RecordsRead(
    void* Recs, int RecCount, int& RecRead, bool WithBlobs, TidaTableReadingDirection Direction)
{
    RecRead = 0;
    // After a batch met the end with rows, the next call stops here and returns false with no
    // error, until First or Last clears the flag.
    if (FReadRecsStop) {
        FLastError = EmptyIdaError;
        return false;
    }
    if (!BeginOperation())
        return false;
    const bool Blobs = WithBlobs && FHasBlobs;
    IidaNexusSession* Session = NexusSessionOf(*FDatabase);
    const qint64 Limit
        = Session && !Session->GetServerEngine() ? kRemoteBatchLimit : kEmbeddedBatchLimit;
    NexusGuard(FLastError, [&] {
        // Steps back over a settled current row so that the batch starts with that row.
        FStatusPos.BatchStart(*FCursor, Direction);
        NexusCheck(FCursor->RecordGetBatch(RecCount, Limit, Blobs, Direction == rdForward, FBatch));
        // A batch that met the end without rows raises idaTblEof or idaTblBof here and leaves
        // RecRead at 0. One that met it with rows sets the flag, and its rows are still copied.
        FReadRecsStop = NexusBatchStatus(FBatch);
        const int Size = GetRecordSize();
        for (const TnxRecord& Record : FBatch.Records) {
            TBlobStreams Streams;
            if (Blobs)
                NexusBatchBlobs(FFields, Record, Streams);
            // Recs must hold RecCount records of GetRecordSize bytes each. The offset is computed
            // in 64 bits, so with a size of 100 the third record (RecRead 2) starts at byte 200.
            NexusPhyToLog(
                FFields, Record, static_cast<char*>(Recs) + qint64(RecRead) * Size, Streams);
            ++RecRead;
        }
    });
    return CheckLastError();
}

bool TidaNexusQuery::GetBookmark(QByteArray& Bookmark)
{
    if (!FCursor) {
        Bookmark.clear();
        return false;
    }
    return FCursor->GetBookmark(Bookmark).Ok();
}

bool TidaNexusQuery::SetToBookmark(const QByteArray& Bookmark)
{
    // After moving to the bookmark, the row is fetched without a buffer to confirm that it exists;
    // FStatusPos is not changed.
    return FCursor && FCursor->SetToBookmark(Bookmark).Ok()
        && FCursor->RecordGet(nxltNoLock, nullptr).Ok();
}

bool TidaNexusQuery::RangeApply(const void*, const void*, int, int)
{
    // Ranges need an active index, which a result never has, so both range calls raise instead of
    // returning false.
    throw std::runtime_error("TidaNexusQuery.RangeApply: no active index");
}

bool TidaNexusQuery::RangeApplyF(const TidaValues&, const TidaValues&)
{
    throw std::runtime_error("TidaNexusQuery.RangeApplyF: no active index");
}

void TidaNexusQuery::RangeClear()
{
    // No range can be set, so clearing only resets the last error.
    FLastError = EmptyIdaError;
}

bool TidaNexusQuery::FilterApply(const QString& Name, const QString& Definition)
{
    if (!BeginOperation())
        return false;
    NexusGuard(FLastError, [&] {
        // true asks for the mapped engine error when the filter applied before cannot be removed.
        NexusFilterApply(
            *FCursor, FindFilterInfo(Name), true, Name, Definition, [&] { FilterInfoRemove(Name); },
            [&](const TidaFilterInfo& Info) { FilterInfoAdd(Info); });
    });
    return CheckLastError();
}

bool TidaNexusQuery::FilterRemove(const QString& Name)
{
    if (!BeginOperation())
        return false;
    NexusGuard(FLastError, [&] {
        // Filters are removed from the cursor without being deactivated first.
        NexusFilterRemove(
            *FCursor, Name, FindFilterInfo(Name), false, [&] { FilterInfoRemove(Name); });
    });
    return CheckLastError();
}

bool TidaNexusQuery::CopyToTable(
    const QString&, const QString&, const QString&, const TidaIndices&, const TidaTableInfo&)
{
    // This back end cannot copy a result into a table, so the call always fails with
    // idaNotImplemented.
    FLastError = TIdaError(idaNotImplemented);
    return false;
}
