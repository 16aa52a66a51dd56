#pragma once
// Small pieces shared by the record operations of the back end's tables and queries: the
// boundary that turns exceptions into the last error, the checks of engine results, the status
// of a batch read and a temporary record buffer.
#include "data/IdaErrors.h"
#include "data/IdaTypes.h"
#include "platform/nexus/NxCursor.h"

#include <QStringList>

#include <exception>
#include <functional>
#include <memory>

class IidaDataSource;

// Runs Body; an exception of the class library becomes Error (ExceptionToIdaError). True when
// Body ran to its end.
template <class TBody> bool NexusGuard(TIdaError& Error, TBody&& Body)
{
    try {
        Body();
        return true;
    } catch (const std::exception& E) {
        Error = ExceptionToIdaError(E);
        return false;
    }
}

// Raises Number with the engine's text of Result when Result is a failure.
void NexusFail(TidaErrorNumber Number, const TnxResult& Result);
// Raises the layer's error of a failed Result (the mapping of NexusResultToIdaError).
void NexusCheck(const TnxResult& Result);
// The status of a batch read: the start or end met with records sets Stop; met without any
// raises idaTblBof or idaTblEof; any other status raises idaError.
void NexusBatchStatus(const TnxRecordBatch& Batch, bool& Stop);

// A zero-filled record buffer of a source, emptied (its references released) when it goes.
class TNexusKeyBuffer
{
public:
    explicit TNexusKeyBuffer(IidaDataSource& Source);
    ~TNexusKeyBuffer();
    TNexusKeyBuffer(const TNexusKeyBuffer&) = delete;
    TNexusKeyBuffer& operator=(const TNexusKeyBuffer&) = delete;

    void* Data() { return FData.data(); }

private:
    IidaDataSource& FSource;
    QByteArray FData;
};

// The position model of tables and queries: while Adjusted is false the cursor stands between
// records and the current record is the one that a step in Direction reaches.
// Steps onto the current record when the cursor is not on it (the step's result does not matter:
// at an end the cursor stays outside the records); Adjusted becomes true.
void NexusSettle(TnxCursor& Cursor, bool& Adjusted, TidaTableReadingDirection Direction);
// One step; a failed step raises idaTblEof (forwards) or idaTblBof.
void NexusStep(TnxCursor& Cursor, bool Forward);
// Count steps forwards (positive) or backwards, stopping at the first failed one; true when all
// were made.
bool NexusMove(TnxCursor& Cursor, int Count);
// Before a batch read: a cursor standing on the current record steps back over it (against
// Direction), so that the batch begins with it; Adjusted becomes false.
void NexusBatchStart(TnxCursor& Cursor, bool& Adjusted, TidaTableReadingDirection Direction);

// Record mapping and blob reading over a list of field descriptions, shared by tables and
// queries (the table's PhyToLog, ReadNamedBlobs, ReadBatchBlobs and ReadBlobStream).
// Fills Rec from the engine record; blob and text fields from Blobs (by engine field number).
// A failing field raises idaTblMapping.
void NexusPhyToLog(
    const TidaFieldsInfo& Fields, const TnxRecord& PhyRec, void* Rec, const TBlobStreams& Blobs);
// The contents of the blob and text data fields of the record (by blob number), of all of them
// when Names is null, else only of those named (ignoring case); idaTblCannotReadBlob on failure.
void NexusReadBlobs(TnxCursor& Cursor, const TidaFieldsInfo& Fields, const TnxRecord& PhyRec,
    const QStringList* Names, TBlobStreams& Blobs);
// Streams of the blob and text fields of a record that carries its blob contents in place.
void NexusBatchBlobs(const TidaFieldsInfo& Fields, const TnxRecord& PhyRec, TBlobStreams& Blobs);
// Reads a blob into Stream in chunks and rewinds it; the end of the blob counts as success.
TnxResult NexusReadBlobStream(
    TnxCursor& Cursor, int FieldNo, qint64 BlobNo, const std::shared_ptr<IStream>& Stream);

// First (ToEnd false) or Last: the cursor goes before the first or after the last record, the
// current record is reached from there, a finished batch read may read again. A failure raises
// idaTblEmpty.
void NexusRewind(TnxCursor& Cursor, bool ToEnd, bool& Adjusted,
    TidaTableReadingDirection& Direction, bool& ReadStop);

// Applies a named filter: the filter applied under that name (Applied, or none) is removed from
// the cursor and from the source's list (Unlist), a failure raising idaError (or, with
// MappedRemoveError, the mapped engine error); then a non-empty Definition is compiled by the
// engine's filter translator (field names checked, literals bound) and added to the cursor as an
// active filter, and its entry goes into the list (List). When the list refuses the entry, the
// engine filter is removed again.
void NexusFilterApply(TnxCursor& Cursor, const TidaFilterInfo* Applied, bool MappedRemoveError,
    const QString& Name, const QString& Definition, const std::function<void()>& Unlist,
    const std::function<void(const TidaFilterInfo&)>& List);
// Removes the filter applied under Name (Applied; nothing when there is none), or every filter
// for "*", from the cursor (deactivated first with Deactivate), then from the list (Unlist).
// Engine failures raise and leave the list as it was.
void NexusFilterRemove(TnxCursor& Cursor, const QString& Name, const TidaFilterInfo* Applied,
    bool Deactivate, const std::function<void()>& Unlist);
