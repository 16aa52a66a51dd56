#pragma once
#include "data/TidaTable.h"
#include "data/nexus/TNexusStatusPos.h"
#include "platform/nexus/NxCursor.h"
#include "platform/nexus/NxDictionary.h"
#include "platform/nexus/NxStatement.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

// The result of an SQL statement on a database of the embedded engine. The statement runs once,
// in the constructor (which raises EidaException with idaSqlCannotAlloc, idaSqlCannotPrepare or
// idaSqlCannotExec when it cannot); a statement that returns rows leaves a read-only cursor over
// them, any other only its count of changed rows. The rows are read forwards and backwards one
// at a time or in batches, with bookmarks and named filters; a result has no indices, so seeks
// and finds answer idaTblNoRecord and ranges raise.
//
// Position model (FStatusPos, TNexusStatusPos): after First or Last the engine cursor stands
// before the first or after the last record while the current record is the first or the last
// one; the first operation that needs the current record steps onto it.
//
// Operations report through the last error and raise only when the source is switched to
// exceptions. One thread, that of the session.
class TidaNexusQuery : public TidaQuery
{
public:
    TidaNexusQuery(const std::shared_ptr<IidaDatabase>& Database, const QString& Passwords,
        const QString& Query, std::uint32_t Timeout);
    // A second query on the same result with a cursor of its own (no name, passwords or
    // filters); raises when the engine cannot duplicate the cursor. Use Duplicate.
    explicit TidaNexusQuery(TidaNexusQuery& Source);
    ~TidaNexusQuery() override;

    std::uint32_t GetTimeout() override;
    void SetTimeout(std::uint32_t Value) override;
    // The exact number of rows; -1 when the engine fails, 0 without rows.
    int GetRecordCount() override;
    // Only "" is accepted; any other name raises.
    void SetActiveIndex(const QString& Name) override;
    // idaTblEmpty and nothing without rows.
    TidaDataSet* GetDataSet() override;
    int GetBookmarkSize() override;
    TRecReadProc GetOnCursorChange() override;
    void SetOnCursorChange(const TRecReadProc& Value) override;
    // Empty, with the failure in this query's last error, when the engine cannot duplicate.
    std::shared_ptr<IidaDataSource> Duplicate() override;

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
    bool RangeApply(const void* Rec1, const void* Rec2, int FieldCount1, int FieldCount2) override;
    bool RangeApplyF(const TidaValues& Fields1, const TidaValues& Fields2) override;
    void RangeClear() override;
    bool FilterApply(const QString& Name, const QString& Definition) override;
    bool FilterRemove(const QString& Name) override;

    // Not offered by this back end: false with idaNotImplemented.
    bool CopyToTable(const QString& Session, const QString& Database, const QString& Table,
        const TidaIndices& Indices, const TidaTableInfo& TableInfo) override;

private:
    // The field descriptions, record image and filter time-out of a new cursor; then First.
    void SetUpResult();
    // Registers the passwords (comma-separated) with the engine session; a no-op for none.
    void RegisterPasswords(const QString& Passwords);
    void ResetPasswords();
    // Without rows: false with idaTblUnknown; otherwise the last error is reset and true.
    bool BeginOperation();
    // First (ToEnd false) or Last.
    void Rewind(bool ToEnd);
    bool Step(bool Forward);
    // Reads the current record into Rec with all blobs (Names null) or the named ones.
    bool ReadCurrent(void* Rec, bool WithBlobs, const QStringList* Names);
    void ReadBlobs(const QStringList* Names, TBlobStreams& Blobs);

    std::unique_ptr<TnxStatement> FStatement;
    std::unique_ptr<TnxCursor> FCursor;  // empty when the statement returned no rows
    TnxDataDictionary FDict;
    TnxRecord FRecBuf;
    TnxRecordBatch FBatch;  // reused by the batch reads
    bool FHasBlobs = false;
    bool FHasCalcFld = false;
    bool FCanModify = false;
    bool FReadRecsStop = false;  // a batch read met the end of the result
    TNexusStatusPos FStatusPos;
};
