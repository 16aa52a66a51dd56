#pragma once
#include "data/TidaTable.h"
#include "data/nexus/TNexusStatusPos.h"
#include "platform/nexus/NxCursor.h"
#include "platform/nexus/NxDictionary.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class TnxDatabase;

// What the back end itself needs of its tables besides IidaTable.
class IidaNexusTable
{
public:
    virtual ~IidaNexusTable() = default;
    // The XmlName of field Index; "" (and an error line in the log) outside the field list.
    virtual QString GetXmlNames(int Index) = 0;
    // Replaces it; nothing (and an error line in the log) outside the field list.
    virtual void SetXmlNames(int Index, const QString& Name) = 0;
    virtual QString GetTableParams() = 0;
};

// An open table of the embedded engine. The constructor opens an engine cursor, creates the table
// when it is missing and the options allow it, tests the stored header and structure against the
// expected ones, restructures an older table when allowed, and describes fields and indices; it
// raises EidaException (naming the failed check) when the table cannot be used.
//
// Record buffers and engine records: FFields gives for each field its engine field number
// (PhyIndex) and its place in the record buffer (LogOffset, LogSize). PhyToLog and LogToPhy map
// one to the other; blob and text fields travel as streams beside the engine record (TBlobStreams,
// one slot per engine field).
//
// Position model of the readers: FStatusPos (TNexusStatusPos) says whether the engine cursor
// stands on the current record and, when it does not, from which side it is reached.
//
// Operations report through the last error (and raise only when the source is switched to
// exceptions); Locate is not supported and raises. One thread, that of the session.
class TidaNexusTable : public TidaTable, public IidaNexusTable
{
public:
    TidaNexusTable(const std::shared_ptr<IidaDatabase>& Database, const QString& Name,
        const QString& Password, const TidaFields& Fields, const TidaIndices& Indices,
        const TidaTableInfo& TableInfo, const TidaTableOpenOptions& OpenOptions,
        const TidaStoredProcedure& StoredProc,
        const TidaBeforeRestructureProcedure& BeforeRestructure);
    // Closes; a temporary table is deleted and, once deleted, leaves the temporary registry.
    ~TidaNexusTable() override;

    TidaTableClass GetTableClass() override;

    // Releases the hold on the database and frees the engine cursor.
    void Close() override;
    // The cursor's time-out in milliseconds (60000 after the open).
    std::uint32_t GetTimeout() override;
    void SetTimeout(std::uint32_t Value) override;

    // Navigation and reading.
    int GetRecordCount() override;
    void SetActiveIndex(const QString& Name) override;
    int GetBookmarkSize() override;
    TRecReadProc GetOnCursorChange() override;
    void SetOnCursorChange(const TRecReadProc& Value) override;
    void First() override;
    void Last() override;
    bool Next() override;
    bool Prior() override;
    bool Move(int Count) override;
    bool Seek(const void* Rec, bool SearchEqual, int FieldCount,
        TidaTableReadingDirection Direction) override;
    bool SeekF(const TidaValues& Fields, bool SearchEqual) override;
    bool RecordFind(void* Rec, bool WithBlobs, int FieldCount) override;
    bool RecordFindF(const TidaValues& Fields, void* Rec, bool WithBlobs) override;
    bool RecordRead(void* Rec, bool WithBlobs) override;
    bool RecordReadBlobs(void* Rec, const QStringList& BlobFields) override;
    bool RecordsRead(void* Recs, int RecCount, int& RecRead, bool WithBlobs,
        TidaTableReadingDirection Direction) override;
    bool GetBookmark(QByteArray& Bookmark) override;
    bool SetToBookmark(const QByteArray& Bookmark) override;

    // Ranges and filters.
    bool RangeApply(const void* Rec1, const void* Rec2, int FieldCount1, int FieldCount2) override;
    bool RangeApplyF(const TidaValues& Fields1, const TidaValues& Fields2) override;
    void RangeClear() override;
    bool FilterApply(const QString& Name, const QString& Definition) override;
    bool FilterRemove(const QString& Name) override;

    // The header, with RecordSize the size of a record buffer.
    TidaTableInfo GetTableInfo() override;
    // Takes file type, version, owner, application and comment; keeps the stored creation time
    // (or sets the current time when there is none) and rewrites the header.
    void SetTableInfo(const TidaTableInfo& Value) override;

    // Writing.
    bool RecordAdd(const void* Rec) override;
    bool RecordsAdd(const void* Recs, int RecCount) override;
    bool RecordModify(const void* Rec, bool WithBlobs) override;
    bool RecordDelete() override;
    bool Clear() override;

    // Table streams, locks and the password.
    void TableStreamList(QStringList& List) override;
    bool TableStreamRead(const QString& Name, TStream& Stream) override;
    bool TableStreamWrite(const QString& Name, TStream& Stream) override;
    bool TableStreamDelete(const QString& Name) override;
    bool TableLockAcquire() override;
    bool TableLockRelease() override;
    TidaLockType TableIsLocked() override;
    bool TableChangePassword(const QString& NewPassword) override;
    bool RecordLockAcquire() override;
    bool RecordLockRelease() override;
    TidaLockType RecordIsLocked() override;
    // Not supported by this back end: raises a plain exception.
    bool Locate(const QStringList& Fields, const TidaValues& Values, bool CaseSensitiv) override;

    // "record-engine=..." (unless the default engine), "block-size=", "init-size=",
    // "grow-size=", joined by ","; "" without a dictionary.
    QString GetTableParams() override;
    QString GetXmlNames(int Index) override;
    void SetXmlNames(int Index, const QString& Name) override;

protected:
    // The engine database of the table's database.
    TnxDatabase* NexusDatabase() const;

    // Opening.
    // Opens an engine cursor on the table with the open's modes and the given time-out.
    TnxResult OpenCursor(quint32 Timeout, std::unique_ptr<TnxCursor>& Cursor) const;
    // Restructures the stored table towards the expected fields, indices and version.
    bool AutoRestructure(
        const TidaFields& Fields, const TidaIndices& Indices, const TidaTableInfo& TableInfo);
    bool BuildAndCheckFieldInfo(const TidaFields& Fields, bool Test);
    bool BuildAndCheckIndexInfo(const TidaIndices& Indices, bool Test);
    // The header from the table stream "INFO" (the empty header without it), and back.
    void ReadTableInfo();
    void WriteTableInfo();

    // Mapping between record buffers and engine records.
    // Fills Rec from the engine record; blob and text fields from Blobs (by engine field number).
    void PhyToLog(const TnxRecord& PhyRec, void* Rec, const TBlobStreams& Blobs);
    // Fills the engine record from Rec; with WithBlobs the contents of blob and text fields go
    // into Blobs (one slot per engine field), else Blobs stays empty.
    void LogToPhy(const void* Rec, TnxRecord& PhyRec, bool WithBlobs, TBlobStreams& Blobs);
    // The contents of the blob and text fields of the current engine record (by blob number),
    // of all of them or of those named.
    void ReadAllBlobs(const TnxRecord& PhyRec, TBlobStreams& Blobs);
    void ReadNamedBlobs(const TnxRecord& PhyRec, const QStringList& Names, TBlobStreams& Blobs);
    // Streams of the blob and text fields of a record that carries blob contents in place (batch
    // reads with blobs); one slot per engine field.
    void ReadBatchBlobs(const TnxRecord& PhyRec, TBlobStreams& Blobs);
    // Puts the non-empty streams of Blobs into the record's blob fields as contents (batch
    // inserts); the other blob fields become null.
    void PutBatchBlobs(TnxRecord& PhyRec, const TBlobStreams& Blobs);
    // Blobs of a record that is being written: a new, empty blob whose number goes into the
    // field (Stream is not read); the field's blob overwritten with the whole of Stream; the
    // field's blob freed (the field becomes null). Failures raise idaTblCannotWriteBlob.
    void CreateBlob(TnxRecord& PhyRec, int FieldNo, const std::shared_ptr<IStream>& Stream);
    void WriteBlob(TnxRecord& PhyRec, int FieldNo, const std::shared_ptr<IStream>& Stream);
    void FreeBlob(TnxRecord& PhyRec, int FieldNo);
    // Chunked transfers (131072 bytes) between a blob and a stream; the engine's result.
    TnxResult ReadBlobStream(int FieldNo, qint64 BlobNo, const std::shared_ptr<IStream>& Stream);
    TnxResult WriteBlobStream(int FieldNo, const std::shared_ptr<IStream>& Stream, qint64 BlobNo);
    // Writes Values into the key fields of IndexInfo in Rec, value i into key field i.
    void SetKeyFields(void* Rec, const TidaValues& Values, const TidaIndexInfo& IndexInfo);

    std::unique_ptr<TnxCursor> FCursor;  // owned; freed by Close
    const TnxDataDictionary* FDict = nullptr;  // the cursor's
    TnxRecord FRecBuf;  // the engine record every record operation works through
    TidaTableInfo FTblInfo;
    bool FHasBlobs = false;
    bool FHasCalcFld = false;
    bool FReadRecsStop = false;  // a batch read met the end of the table
    TNexusStatusPos FStatusPos;
    bool FCursorChanged = false;  // the position changed since the last RecordRead
    TRecReadProc FOnCursorChange;

private:
    // The open's steps after the base constructor; raises when the table cannot be used.
    void Open(const TidaFields& Fields, const TidaIndices& Indices, const TidaTableInfo& TableInfo,
        const TidaTableOpenOptions& OpenOptions,
        const TidaBeforeRestructureProcedure& BeforeRestructure);
    // For a temporary table: deletes it and, once deleted, removes it from the registry; once.
    void DeleteTemporary();

    TnxOpenMode FOpenMode = omReadWrite;
    TnxShareMode FShareMode = smShared;

    // Helpers of navigation and reading (TidaNexusTableRead.cpp).
    // First (ToEnd false) or Last.
    void Rewind(bool ToEnd);
    // Next (Forward) or Prior.
    bool Step(bool Forward);
    // Reads the current record into Rec with all blobs, or with the named ones (BlobFields).
    bool ReadCurrent(void* Rec, bool WithBlobs, const QStringList* BlobFields);
    TnxRecordBatch FBatch;  // reused by the batch reads

    // Helpers of writing, ranges, filters, locks and streams (TidaNexusTableWrite.cpp).
    // Maps Rec into the engine record; with WithBlobs the blob contents go into it as well.
    void MapForWrite(const void* Rec, TnxRecord& PhyRec, bool WithBlobs);
    bool ApplyRange(const void* Rec1, const void* Rec2, int FieldCount1, int FieldCount2);
};
