#pragma once
// Small pieces shared by the record operations of the back end's tables and queries: the
// boundary that turns exceptions into the last error, the checks of engine results, the status
// of a batch read and a temporary record buffer. Their position model is TNexusStatusPos.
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
// The status of a batch read: true when it met the start or end with records; met without any
// raises idaTblBof or idaTblEof; any other status raises idaError.
bool NexusBatchStatus(const TnxRecordBatch& Batch);
bool NexusBatchStatus(quint32 Status, size_t Count);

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

// Record mapping and blob reading over a list of field descriptions, shared by tables and
// queries (the table's PhyToLog, ReadNamedBlobs, ReadBatchBlobs and ReadBlobStream).
// Fills Rec from the engine record; blob and text fields from Blobs (by engine field number).
// A failing field raises idaTblMapping.
void NexusPhyToLog(
    const TidaFieldsInfo& Fields, const TnxRecord& PhyRec, void* Rec, const TBlobStreams& Blobs);
// The same for the rows of a batch read without blobs, where the batch meets each: the way of
// each field is found once for the batch, and the numbers and bytes that a row holds as the
// record takes them are read from the row without building a value.
class TNexusRowMapping
{
public:
    // Fields (borrowed; they must outlive the mapping): the source's field descriptions.
    explicit TNexusRowMapping(const TidaFieldsInfo& Fields);
    // Rows of one batch (of one cursor) only.
    void Map(const TnxRowView& Row, void* Rec);

private:
    struct TStep
    {
        const TidaFieldInfo* Info;
        int FieldNo;  // the engine's
        int At;  // the offset in the record
        TidaFieldType Type;
        quint8 Form;  // how the record takes the value
        TnxDirectRead Read;  // how the row gives it, known from the first row on
    };
    std::vector<TStep> FSteps;  // the stored fields in order
    bool FReadsKnown = false;
};
// The contents of the blob and text data fields of the record (by blob number), of all of them
// when Names is null, else only of those named (ignoring case); idaTblCannotReadBlob on failure.
void NexusReadBlobs(TnxCursor& Cursor, const TidaFieldsInfo& Fields, const TnxRecord& PhyRec,
    const QStringList* Names, TBlobStreams& Blobs);
// Streams of the blob and text fields of a record that carries its blob contents in place.
void NexusBatchBlobs(const TidaFieldsInfo& Fields, const TnxRecord& PhyRec, TBlobStreams& Blobs);
// Reads a blob into Stream in chunks and rewinds it; the end of the blob counts as success.
TnxResult NexusReadBlobStream(
    TnxCursor& Cursor, int FieldNo, qint64 BlobNo, const std::shared_ptr<IStream>& Stream);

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
