/*
 * In-memory test doubles for a record source: a database that only tallies ReferenceClose calls
 * and otherwise returns null, false or empty values; a record source whose rows are its own record
 * buffers; and a scoped record buffer. TMemoryDataSource lays out its fields and indices once at
 * construction, tests fill rows through AddRow and SetValue, and RecordsRead then walks Rows from
 * Cursor, copying each row into the caller's buffer. Both the source's destructor and
 * TRecordBuffer's destructor pass every buffer they own to RecordNull, so the references a record
 * holds are emptied before its bytes are freed.
 */
#pragma once
#include "data/IdaRecordSlots.h"
#include "data/IdaTableHeader.h"
#include "data/TidaDataSource.h"

#include <QStringList>

#include <cstdint>
#include <stdexcept>
#include <vector>

// A database that only counts how often its sources let go of it.
class TCountingDatabase : public IidaDatabase
{
public:
    // Raised by each ReferenceClose; tests read it to see how many times a source let go of the
    // database.
    int ReferenceCloses = 0;

    QString GetName() override { return QStringLiteral("db"); }
    void ReferenceClose() override { ++ReferenceCloses; }

    // The overrides from here to the end of the class return null, false or an empty value, or do
    // nothing.
    std::shared_ptr<IidaSession> GetSession() override { return nullptr; }
    TIdaError GetLastError() override { return EmptyIdaError; }
    QString GetLastErrorText() override { return QString(); }
    std::shared_ptr<IidaQuery> ExecQuery(const QString&, const QString&, std::uint32_t) override
    {
        return nullptr;
    }
    std::shared_ptr<IidaTable> TableOpen(const QString&, const QString&, const TidaFields&,
        const TidaIndices&, const TidaTableInfo&, const TidaTableOpenOptions&,
        const TidaStoredProcedure&, const TidaBeforeRestructureProcedure&) override
    {
        return nullptr;
    }
    bool TableCreate(const QString&, const QString&, const TidaFields&, const TidaIndices&,
        const TidaTableInfo&, bool, const QString&) override
    {
        return false;
    }
    bool TableRestructure(const QString&, const QString&, const TidaFields&, const TidaIndices&,
        TVersion, const QString&) override
    {
        return false;
    }
    bool TableDelete(const QString&) override { return false; }
    bool TablePack(const QString&, const QString&) override { return false; }
    bool TableEmpty(const QString&, const QString&) override { return false; }
    void TableList(QStringList&) override { }
    bool TableExists(const QString&) override { return false; }
    bool TableRename(const QString&, const QString&) override { return false; }
    bool TableChangePassword(const QString&, const QString&, const QString&) override
    {
        return false;
    }
    bool TableDuplicate(const QString&, const QString&, const QString&, const QString&) override
    {
        return false;
    }
    bool TransactionStart(bool) override { return false; }
    bool TransactionCommit() override { return false; }
    void TransactionRollback() override { }
    void TransactionMarkCorrupted() override { }
    bool TransactionInProgress() override { return false; }
    bool TableInfo(const QString&, const QString&, TidaTableInfo&) override { return false; }
    bool TableParams(const QString&, const QString&, QString&) override { return false; }
    QString GetUniqueTableName(const QString&, const QString&) override { return QString(); }
};

// An in-memory record source over a field and index list, laid out as a back end lays out an
// open table: stored fields one after another, calculated fields without storage. Its rows are
// record buffers of its own; RecordsRead copies them out in batches of at most BatchSize, and
// reports success without a record once the rows are exhausted when EmptySuccess is set.
class TMemoryDataSource : public TidaDataSource
{
public:
    // FFields comes from FieldsInfoOf; each index's Definition is split on ';' and every name is
    // looked up with FindFieldInfo, so a definition "Count;Data" gives an index over those two
    // field infos, in that order.
    TMemoryDataSource(const TidaFields& Fields, const TidaIndices& Indices = {},
        std::shared_ptr<IidaDatabase> Database = nullptr)
        : TidaDataSource(std::move(Database), QStringLiteral("mem"), QString())
    {
        FFields = FieldsInfoOf(Fields);
        for (const TidaIndex& Index : Indices) {
            TidaIndexInfo Info;
            Info.Def = Index;
            for (const QString& Name : Index.Definition.split(QLatin1Char(';')))
                Info.Fields.push_back(*FindFieldInfo(Name));
            FIndices.push_back(Info);
        }
    }
    // Without RecordNull, values stored with SetValue, such as streams, would keep their
    // references after the rows are freed, and payload counts checked by tests would not return to
    // their start.
    ~TMemoryDataSource() override
    {
        for (std::vector<std::uint8_t>& Row : Rows)
            RecordNull(Row.data());
    }

    using TidaDataSource::CheckLastError;
    using TidaDataSource::FilterInfoAdd;
    using TidaDataSource::FilterInfoRemove;
    using TidaDataSource::HasBlobFields;
    using TidaDataSource::HasCalculatedFields;

    // Lets a test set the error the source holds in FLastError.
    void SetLastError(const TIdaError& Error) { FLastError = Error; }

    // A new empty row; its buffer is returned for filling with SetValue.
    void* AddRow()
    {
        // The row is GetRecordSize zero bytes, so a row that is added and never filled holds no
        // content in any field.
        Rows.emplace_back(static_cast<std::size_t>(GetRecordSize()), 0);
        return Rows.back().data();
    }

    // Row buffers in read order; Cursor is the index of the next row RecordsRead copies, and First
    // sets it back to 0.
    std::vector<std::vector<std::uint8_t>> Rows;
    int Cursor = 0;
    // Caps the records one RecordsRead call copies, whatever RecCount asks for, so a test can
    // force several calls.
    int BatchSize = 1000;
    // When set, a call that copies nothing still returns true.
    bool EmptySuccess = false;
    // Counts every RecordsRead call, including calls that copy nothing.
    int ReadCalls = 0;

    // Copies at most min(RecCount, BatchSize) rows, starting at Cursor, and ignores the direction.
    // With 5 rows, BatchSize 2 and RecCount 10, successive calls read 2, 2 and 1 rows, and a
    // fourth reads 0 and returns EmptySuccess.
    bool RecordsRead(
        void* Recs, int RecCount, int& RecRead, bool WithBlobs, TidaTableReadingDirection) override
    {
        ++ReadCalls;
        RecRead = 0;
        auto* Next = static_cast<std::uint8_t*>(Recs);
        while (
            RecRead < RecCount && RecRead < BatchSize && Cursor < static_cast<int>(Rows.size())) {
            RecordCopy(Rows[Cursor++].data(), Next, WithBlobs);
            // Slots are GetRecordSize bytes apart, so Recs must have room for RecCount records of
            // that size.
            Next += GetRecordSize();
            ++RecRead;
        }
        // True when at least one row was copied; otherwise EmptySuccess decides.
        return RecRead > 0 || EmptySuccess;
    }

    // Only stores the name; Rows keep their order.
    void SetActiveIndex(const QString& Name) override { FActiveIndex = Name; }

    // Not needed by the tests.
    std::uint32_t GetTimeout() override { return 0; }
    void SetTimeout(std::uint32_t) override { }
    // Counts all rows, wherever Cursor stands.
    int GetRecordCount() override { return static_cast<int>(Rows.size()); }
    int GetBookmarkSize() override { return 0; }
    TidaDataSet* GetDataSet() override { return nullptr; }
    TRecReadProc GetOnCursorChange() override { return nullptr; }
    void SetOnCursorChange(const TRecReadProc&) override { }
    std::shared_ptr<IidaDataSource> Duplicate() override { return nullptr; }
    // Rewinds RecordsRead to the first row; the other navigation calls do nothing.
    void First() override { Cursor = 0; }
    void Last() override { }
    bool Next() override { return false; }
    bool Prior() override { return false; }
    bool Move(int) override { return false; }
    bool Seek(const void*, bool, int, TidaTableReadingDirection) override { return false; }
    bool SeekF(const TidaValues&, bool) override { return false; }
    bool RecordFind(void*, bool, int) override { return false; }
    bool RecordFindF(const TidaValues&, void*, bool) override { return false; }
    bool RecordRead(void*, bool) override { return false; }
    bool RecordReadBlobs(void*, const QStringList&) override { return false; }
    bool GetBookmark(QByteArray&) override { return false; }
    bool SetToBookmark(const QByteArray&) override { return false; }
    bool RangeApply(const void*, const void*, int, int) override { return false; }
    bool RangeApplyF(const TidaValues&, const TidaValues&) override { return false; }
    void RangeClear() override { }
    bool FilterApply(const QString&, const QString&) override { return false; }
    bool FilterRemove(const QString&) override { return false; }
};

// A record buffer that empties its references when it goes.
class TRecordBuffer
{
public:
    // Zero-filled to the source's record size. The source must outlive the buffer, because the
    // destructor reaches it through the held reference.
    explicit TRecordBuffer(TidaDataSource& Source)
        : FSource(Source)
        , FBytes(static_cast<std::size_t>(Source.GetRecordSize()), 0)
    {
    }
    // Empties whatever a record copied into the buffer references.
    ~TRecordBuffer() { FSource.RecordNull(FBytes.data()); }
    // Copying is deleted because two buffers with the same contents would both pass those contents
    // to RecordNull.
    TRecordBuffer(const TRecordBuffer&) = delete;
    TRecordBuffer& operator=(const TRecordBuffer&) = delete;

    void* Data() { return FBytes.data(); }
    // Lets the buffer be passed directly where a record pointer is expected.
    operator void*() { return FBytes.data(); }
    std::vector<std::uint8_t>& Bytes() { return FBytes; }

private:
    TidaDataSource& FSource;
    std::vector<std::uint8_t> FBytes;
};
