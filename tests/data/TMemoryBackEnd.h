/*
 * TMemSession names TMemDatabase as its database class, which in turn names TMemTable and
 * TMemQuery. Each of these looks up its TMemTableData in the TMemStore singleton and keeps it by
 * shared pointer, so it stays usable after the store is reset or the table is recreated. Switches
 * are read at the moment of each operation and counters record what was asked. Tests must Reset
 * the store between cases because it lives for the whole process.
 */
#pragma once
#include "data/IdaTableHeader.h"
#include "data/TidaDatabase.h"
#include "data/TidaSession.h"
#include "data/TidaTable.h"
#include "foundation/Streams.h"
#include "foundation/TextRules.h"

#include <QStringList>

#include <map>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

// A fake back end over tables kept in memory, for the tests of the session, database, table and
// manager bases. Tables live in one store per process, addressed by database and table name
// (ignoring the case of A-Z); a row is the list of its field values (blobs as bytes). The store
// has switches that make single operations fail.

struct TMemTableData
{
    // These are the fields and indices given to TableCreate. An opened table derives its layout
    // from them, not from the fields the opener passes.
    TidaFields Fields;
    TidaIndices Indices;
    TidaTableInfo Info;
    // The password is compared exactly, letter case included, when a table is opened.
    QString Password;
    QString Params;
    // Each row holds one value per field, in the order of Fields. Blob values are kept as bytes
    // and turned into streams when read.
    std::vector<TidaValues> Rows;
    std::vector<std::pair<QString, QByteArray>> Streams;  // in the order written
    // Counts the live TMemTable objects on this data; TableDelete refuses while it is above 0.
    int Opened = 0;
};

struct TMemStore
{
    static TMemStore& Get()
    {
        static TMemStore Store;
        return Store;
    }
    // Only A-Z are lowercased. For example, database Data and table T give the key data\t.
    static QString Key(const QString& Database, const QString& Table)
    {
        return AsciiLowerCase(Database) + QLatin1Char('\\') + AsciiLowerCase(Table);
    }
    std::shared_ptr<TMemTableData> Find(const QString& Database, const QString& Table)
    {
        const auto It = Tables.find(Key(Database, Table));
        return It == Tables.end() ? nullptr : It->second;
    }
    // Replaces the whole store with a fresh one, clearing tables, switches and counters. Data
    // still held by open tables survives through their shared pointers.
    void Reset() { *this = TMemStore(); }

    std::map<QString, std::shared_ptr<TMemTableData>> Tables;
    // Switches.
    bool FailRecordsAdd = false;
    int FailingRecordsAdd = -1;  // the one RecordsAdd call that fails, counted from 0; -1: none
    // Counts only the RecordsAdd calls that reach the comparison. With FailingRecordsAdd = 1 the
    // first call passes, the second fails and the third passes.
    int RecordsAddCalls = 0;
    bool FailRecordsRead = false;
    bool FailStreamWrite = false;
    bool FailDelete = false;
    bool FailFilter = false;
    bool FailOpen = false;
    bool FailSession = false;
    // What the databases were asked.
    QString LastStatement;
    // LastStatement and LastPasswords are set by each query before it can refuse its statement, so
    // refused statements are recorded too.
    QString LastPasswords;
    int TableExistsCalls = 0;
    bool AllNamesExist = false;  // TableExists answers true for every name
};

// Blob and picture fields are stored as bytes and handed out as memory streams; long texts are not
// among them.
inline bool IsMemBlob(TidaFieldType Type)
{
    return Type == idaBlob || Type == idaPicture;
}

// The row cursor FPos starts at -1, so First must be called before RecordRead or RecordsRead
// returns a row.
class TMemTable : public TidaTable
{
public:
    TMemTable(const std::shared_ptr<IidaDatabase>& Database, const QString& Name,
        const QString& Password, const TidaFields& Fields, const TidaIndices& Indices,
        const TidaTableInfo& TableInfo, const TidaTableOpenOptions& OpenOptions,
        const TidaStoredProcedure& StoredProc,
        const TidaBeforeRestructureProcedure& BeforeRestructure)
        : TidaTable(Database, Name, Password, Fields, Indices, TableInfo, OpenOptions, StoredProc,
            BeforeRestructure)
    {
        // The open fails, checked in this order, when switched off, when no table has the name, or
        // when the password differs.
        TMemStore& Store = TMemStore::Get();
        if (Store.FailOpen)
            RaiseIdaError(idaTblOpened, QStringLiteral("switched off"));
        FData = Store.Find(Database->GetName(), Name);
        if (!FData)
            RaiseIdaError(idaTblUnknown, Name);
        if (FData->Password != Password)
            RaiseIdaError(idaTblInvalidPassword);
        // The layout comes from the stored fields, whatever the caller passed.
        FFields = FieldsInfoOf(FData->Fields);
        for (const TidaIndex& Index : FData->Indices) {
            TidaIndexInfo Info;
            Info.Def = Index;
            // Index key names are split at ';'. A name matching no field is skipped, which leaves
            // the index with fewer key fields.
            for (const QString& Key : Index.Definition.split(QLatin1Char(';')))
                if (const TidaFieldInfo* Field = FindFieldInfo(Key))
                    Info.Fields.push_back(*Field);
            FIndices.push_back(Info);
        }
        // The two arrays run in parallel: each open option maps to the state option at the same
        // place.
        const TidaTableOpenOption Carried[] = {ooReadOnly, ooExclusive, ooInMemory, ooTemporary};
        const TidaTableStateOption States[] = {soReadOnly, soExclusive, soInMemory, soTemporary};
        for (int I = 0; I < 4; ++I)
            if (OpenOptions.Contains(Carried[I]))
                FStateOptions.Include(States[I]);
        FAuthenticVersion = FData->Info.Version;
        // Counted so TableDelete refuses while this table is open; the destructor counts it back
        // down.
        ++FData->Opened;
    }
    ~TMemTable() override
    {
        if (FData)
            --FData->Opened;
    }

    TidaTableClass GetTableClass() override { return IdaClassOf<TMemTable, TidaTableClass>(); }

    TidaTableInfo GetTableInfo() override { return FData->Info; }
    void SetTableInfo(const TidaTableInfo& Value) override { FData->Info = Value; }
    // An empty name clears the active index, and an unknown name throws.
    void SetActiveIndex(const QString& Name) override
    {
        if (!Name.isEmpty() && IndexIndex(Name) < 0)
            throw std::runtime_error("TMemTable.SetActiveIndex: No such index");
        FActiveIndex = Name;
    }
    int GetRecordCount() override { return static_cast<int>(FData->Rows.size()); }
    void First() override { FPos = 0; }
    // The cursor advances even past the end, so a later RecordRead reports idaTblNoRecord.
    bool Next() override { return ++FPos < static_cast<int>(FData->Rows.size()); }
    // Before First, or past the end, the read sets idaTblNoRecord. The result is CheckLastError's
    // judgement of the error just set.
    bool RecordRead(void* Rec, bool WithBlobs) override
    {
        FLastError = EmptyIdaError;
        if (FPos < 0 || FPos >= static_cast<int>(FData->Rows.size()))
            FLastError = TIdaError(idaTblNoRecord);
        else
            Fill(Rec, FData->Rows[FPos], WithBlobs);
        return CheckLastError();
    }
    // Fills up to RecCount buffers laid out at record-size steps, moving the cursor with each. For
    // example, 3 rows with the cursor at 1 and RecCount 5 read 2. Reading no row, as at the end or
    // with the switch on, sets an error.
    bool RecordsRead(
        void* Recs, int RecCount, int& RecRead, bool WithBlobs, TidaTableReadingDirection) override
    {
        FLastError = EmptyIdaError;
        RecRead = 0;
        if (TMemStore::Get().FailRecordsRead) {
            FLastError = TIdaError::Make(idaError, QStringLiteral("read switched off"));
            return CheckLastError();
        }
        auto* Next = static_cast<std::uint8_t*>(Recs);
        while (RecRead < RecCount && FPos < static_cast<int>(FData->Rows.size())) {
            Fill(Next, FData->Rows[FPos++], WithBlobs);
            Next += GetRecordSize();
            ++RecRead;
        }
        if (RecRead == 0)
            FLastError = TIdaError(idaTblEof);
        return CheckLastError();
    }
    // Moves the cursor to the first row whose active-index key fields equal those in Rec. Other
    // fields of Rec and the remaining parameters are ignored, and with no active index it throws.
    bool Seek(const void* Rec, bool, int, TidaTableReadingDirection) override
    {
        const int Index = IndexIndex(FActiveIndex);
        if (Index < 0)
            throw std::runtime_error("TMemTable.Seek: no active index");
        const TidaValues Key = Values(Rec);
        for (std::size_t Row = 0; Row < FData->Rows.size(); ++Row) {
            bool Equal = true;
            for (const TidaFieldInfo& Field : FIndices[Index].Fields)
                Equal = Equal && FData->Rows[Row][Field.Index] == Key[Field.Index];
            if (Equal) {
                FPos = static_cast<int>(Row);
                return true;
            }
        }
        return false;
    }
    bool RecordAdd(const void* Rec) override { return RecordsAdd(Rec, 1); }
    // Appends RecCount records read at record-size steps, storing blob streams as bytes. A switch
    // makes the call fail before anything is added.
    bool RecordsAdd(const void* Recs, int RecCount) override
    {
        FLastError = EmptyIdaError;
        TMemStore& Store = TMemStore::Get();
        if (Store.FailRecordsAdd || Store.RecordsAddCalls++ == Store.FailingRecordsAdd) {
            FLastError = TIdaError::Make(idaTblCannotWriteRecord, QStringLiteral("switched off"));
            return CheckLastError();
        }
        const auto* Next = static_cast<const std::uint8_t*>(Recs);
        for (int I = 0; I < RecCount; ++I, Next += GetRecordSize())
            FData->Rows.push_back(Values(Next));
        return true;
    }
    // Overwrites the row under the cursor; with no row there, at() throws std::out_of_range.
    bool RecordModify(const void* Rec, bool) override
    {
        FData->Rows.at(static_cast<std::size_t>(FPos)) = Values(Rec);
        return true;
    }
    bool Clear() override
    {
        FData->Rows.clear();
        return true;
    }
    void TableStreamList(QStringList& List) override
    {
        List.clear();
        for (const auto& [Name, Bytes] : FData->Streams)
            List.append(Name);
    }
    // Names match ignoring case. The target is emptied first, so after a failed read it holds
    // nothing.
    bool TableStreamRead(const QString& Name, TStream& Stream) override
    {
        FLastError = EmptyIdaError;
        Stream.SetSize(0);
        Stream.Seek(0, soBeginning);
        for (const auto& [Stored, Bytes] : FData->Streams)
            if (SameText(Stored, Name)) {
                Stream.Write(Bytes.constData(), Bytes.size());
                return true;
            }
        FLastError = TIdaError(idaTblCannotReadBlob);
        return false;
    }
    // Reserved names are refused like a switched-off write. An existing stream of the same name is
    // deleted first, so a rewritten stream moves to the end of the list.
    bool TableStreamWrite(const QString& Name, TStream& Stream) override
    {
        FLastError = EmptyIdaError;
        if (TMemStore::Get().FailStreamWrite || IsReservedTableStream(Name)) {
            FLastError = TIdaError(idaTblCannotWriteBlob);
            return false;
        }
        // The whole source stream is copied from its start, whatever its position.
        QByteArray Bytes(static_cast<qsizetype>(Stream.GetSize()), '\0');
        Stream.Seek(0, soBeginning);
        Stream.Read(Bytes.data(), Bytes.size());
        TableStreamDelete(Name);
        FData->Streams.emplace_back(Name, Bytes);
        return true;
    }
    // Removes the first stream whose name matches ignoring case; since writes delete before
    // adding, each name occurs at most once.
    bool TableStreamDelete(const QString& Name) override
    {
        auto& Streams = FData->Streams;
        for (auto It = Streams.begin(); It != Streams.end(); ++It)
            if (SameText(It->first, Name)) {
                Streams.erase(It);
                return true;
            }
        return false;
    }
    // The filter is only recorded through FilterInfoAdd; the rows themselves are never filtered.
    bool FilterApply(const QString& Name, const QString& Definition) override
    {
        FLastError = EmptyIdaError;
        if (TMemStore::Get().FailFilter)
            FLastError = TIdaError::Make(idaError, QStringLiteral("filter switched off"));
        else
            FilterInfoAdd(TidaFilterInfo {Name, 0, Definition});
        return CheckLastError();
    }
    bool FilterRemove(const QString& Name) override
    {
        FilterInfoRemove(Name);
        return true;
    }

    // Not needed by the tests.
    std::uint32_t GetTimeout() override { return 0; }
    void SetTimeout(std::uint32_t) override { }
    QString GetTableParams() override { return FData->Params; }
    bool RecordDelete() override { return false; }
    bool TableLockAcquire() override { return false; }
    bool TableLockRelease() override { return false; }
    TidaLockType TableIsLocked() override { return ltNotAtAll; }
    bool TableChangePassword(const QString&) override { return false; }
    bool RecordLockAcquire() override { return false; }
    bool RecordLockRelease() override { return false; }
    TidaLockType RecordIsLocked() override { return ltNotAtAll; }
    bool Locate(const QStringList&, const TidaValues&, bool) override { return false; }
    int GetBookmarkSize() override { return 0; }
    TRecReadProc GetOnCursorChange() override { return nullptr; }
    void SetOnCursorChange(const TRecReadProc&) override { }
    // The rows stand in the order they were added.
    void Last() override { FPos = static_cast<int>(FData->Rows.size()) - 1; }
    bool Prior() override { return false; }
    bool Move(int) override { return false; }
    bool SeekF(const TidaValues&, bool) override { return false; }
    bool RecordFind(void*, bool, int) override { return false; }
    bool RecordFindF(const TidaValues&, void*, bool) override { return false; }
    bool RecordReadBlobs(void*, const QStringList&) override { return false; }
    bool GetBookmark(QByteArray&) override { return false; }
    bool SetToBookmark(const QByteArray&) override { return false; }
    bool RangeApply(const void*, const void*, int, int) override { return false; }
    bool RangeApplyF(const TidaValues&, const TidaValues&) override { return false; }
    void RangeClear() override { }

private:
    // The stored form of a record: its values, blobs as bytes.
    TidaValues Values(const void* Rec)
    {
        TidaValues Row;
        for (int I = 0; I < GetFieldCount(); ++I) {
            // A stream value is read whole from its start, which leaves it at its end, and is
            // stored as bytes so the row no longer depends on the stream.
            TidaValue Value = GetTrueValue(Rec, I);
            if (Value.Kind() == TidaValue::vkStream) {
                IStream& Stream = *Value.AsStream();
                QByteArray Bytes(static_cast<qsizetype>(Stream.GetSize()), '\0');
                Stream.Seek(0, soBeginning);
                Stream.Read(Bytes.data(), Bytes.size());
                Value = TidaValue(Bytes);
            }
            Row.push_back(Value);
        }
        return Row;
    }
    void Fill(void* Rec, const TidaValues& Row, bool WithBlobs)
    {
        // Nulling first leaves every field not set below null. Blob fields are set only with
        // WithBlobs and stored bytes, each time as a new memory stream. UniText and AnsiText stay
        // null without WithBlobs, and every other field is always set.
        RecordNull(Rec);
        for (int I = 0; I < GetFieldCount(); ++I) {
            const TidaFieldType Type = FFields[I].Def.DataType;
            if (IsMemBlob(Type)) {
                if (WithBlobs && Row[I].Kind() == TidaValue::vkBytes)
                    SetValue(Rec, I, TidaValue(std::make_shared<TMemoryStream>(Row[I].AsBytes())));
            } else if (WithBlobs || (Type != idaUniText && Type != idaAnsiText)) {
                SetValue(Rec, I, Row[I]);
            }
        }
    }

    std::shared_ptr<TMemTableData> FData;
    // -1 means no current row until First is called.
    int FPos = -1;
};

// A query that records its statement. "SELECT * FROM name" gives the fields and rows of that
// table; a statement naming "FailCopy" is refused; any other statement changes nothing.
class TMemQuery : public TidaQuery
{
public:
    // The statement and passwords are recorded before anything can fail. A statement starting
    // exactly with SELECT * FROM takes the rest as the table name and gets that table's fields and
    // row count; an unknown table raises idaTblUnknown.
    TMemQuery(const std::shared_ptr<IidaDatabase>& Database, const QString& Passwords,
        const QString& Query, std::uint32_t Timeout)
        : TidaQuery(Database, Passwords, Query, Timeout)
    {
        TMemStore& Store = TMemStore::Get();
        Store.LastStatement = Query;
        Store.LastPasswords = Passwords;
        if (Query.contains(QLatin1String("FailCopy")))
            RaiseIdaError(idaSqlCannotExec, QStringLiteral("statement refused"));
        const QString Select = QStringLiteral("SELECT * FROM ");
        if (Query.startsWith(Select)) {
            FData = Store.Find(Database->GetName(), Query.mid(Select.size()));
            if (!FData)
                RaiseIdaError(idaTblUnknown);
            FFields = FieldsInfoOf(FData->Fields);
            // All rows count as read at once, since they already sit in memory.
            FRowsReaded = static_cast<int>(FData->Rows.size());
        }
    }

    bool CopyToTable(const QString&, const QString&, const QString&, const TidaIndices&,
        const TidaTableInfo&) override
    {
        return false;
    }
    void SetActiveIndex(const QString&) override { }
    std::uint32_t GetTimeout() override { return 0; }
    void SetTimeout(std::uint32_t) override { }
    int GetRecordCount() override { return 0; }
    int GetBookmarkSize() override { return 0; }
    TRecReadProc GetOnCursorChange() override { return nullptr; }
    void SetOnCursorChange(const TRecReadProc&) override { }
    std::shared_ptr<IidaDataSource> Duplicate() override { return nullptr; }
    void First() override { FPos = 0; }
    // A statement other than SELECT leaves FData empty, so there is nothing to step through.
    bool Next() override { return FData && ++FPos < static_cast<int>(FData->Rows.size()); }
    // The cursor starts at 0, so no First is needed. Blobs stored as bytes become streams, and
    // long texts are read whatever the second parameter says. With no table, or past the end, it
    // returns false without setting an error.
    bool RecordRead(void* Rec, bool) override
    {
        if (!FData || FPos >= static_cast<int>(FData->Rows.size()))
            return false;
        RecordNull(Rec);
        for (int I = 0; I < GetFieldCount(); ++I) {
            const TidaValue& Value = FData->Rows[FPos][I];
            SetValue(Rec, I,
                Value.Kind() == TidaValue::vkBytes && IsMemBlob(FFields[I].Def.DataType)
                    ? TidaValue(std::make_shared<TMemoryStream>(Value.AsBytes()))
                    : Value);
        }
        return true;
    }
    void Last() override { }
    bool Prior() override { return false; }
    bool Move(int) override { return false; }
    bool Seek(const void*, bool, int, TidaTableReadingDirection) override { return false; }
    bool SeekF(const TidaValues&, bool) override { return false; }
    bool RecordFind(void*, bool, int) override { return false; }
    bool RecordFindF(const TidaValues&, void*, bool) override { return false; }
    bool RecordReadBlobs(void*, const QStringList&) override { return false; }
    bool RecordsRead(void*, int, int& RecRead, bool, TidaTableReadingDirection) override
    {
        RecRead = 0;
        return false;
    }
    bool GetBookmark(QByteArray&) override { return false; }
    bool SetToBookmark(const QByteArray&) override { return false; }
    bool RangeApply(const void*, const void*, int, int) override { return false; }
    bool RangeApplyF(const TidaValues&, const TidaValues&) override { return false; }
    void RangeClear() override { }
    bool FilterApply(const QString&, const QString&) override { return false; }
    bool FilterRemove(const QString&) override { return false; }

private:
    std::shared_ptr<TMemTableData> FData;
    // Starts on the first row, unlike TMemTable's -1.
    int FPos = 0;
};

class TMemDatabase : public TidaDatabase
{
public:
    // Only a database named exactly missing fails to open; any other name is accepted.
    TMemDatabase(const std::shared_ptr<IidaSession>& Session, const QString& Name)
        : TidaDatabase(Session, Name)
    {
        if (Name == QLatin1String("missing"))
            RaiseIdaError(idaDbUnknown, Name);
    }

    TidaTableClass GetTableClass() override { return IdaClassOf<TMemTable, TidaTableClass>(); }
    TidaQueryClass GetQueryClass() override { return IdaClassOf<TMemQuery, TidaQueryClass>(); }

    // An existing table stays and idaTblExists is set unless CanOverwrite is true. Overwriting
    // puts a new data object in the store, so tables already open keep the old one.
    bool TableCreate(const QString& Name, const QString& Password, const TidaFields& Fields,
        const TidaIndices& Indices, const TidaTableInfo& TableInfo, bool CanOverwrite,
        const QString& Params) override
    {
        FLastError = EmptyIdaError;
        TMemStore& Store = TMemStore::Get();
        if (Store.Find(FName, Name) && !CanOverwrite) {
            FLastError = TIdaError(idaTblExists, QString(), FName, Name);
            return false;
        }
        auto Data = std::make_shared<TMemTableData>();
        Data->Fields = Fields;
        Data->Indices = Indices;
        Data->Info = TableInfo;
        Data->Password = Password;
        Data->Params = Params;
        Store.Tables[TMemStore::Key(FName, Name)] = Data;
        return true;
    }
    // Fails with idaTblUnknown for an unknown table, and with idaTblOpened when switched off or
    // while a TMemTable is open on it. The result is whether no error was set.
    bool TableDelete(const QString& Name) override
    {
        FLastError = EmptyIdaError;
        TMemStore& Store = TMemStore::Get();
        const std::shared_ptr<TMemTableData> Data = Store.Find(FName, Name);
        if (!Data)
            FLastError = TIdaError(idaTblUnknown);
        else if (Store.FailDelete || Data->Opened > 0)
            FLastError = TIdaError(idaTblOpened);
        else
            Store.Tables.erase(TMemStore::Key(FName, Name));
        return FLastError.Number == idaNone;
    }
    // Every call is counted, and AllNamesExist answers true even for tables never created.
    bool TableExists(const QString& Name) override
    {
        FLastError = EmptyIdaError;
        TMemStore& Store = TMemStore::Get();
        ++Store.TableExistsCalls;
        return Store.AllNamesExist || Store.Find(FName, Name) != nullptr;
    }
    // Params is cleared when the table is missing; the password argument is not checked.
    bool TableParams(const QString& Table, const QString&, QString& Params) override
    {
        const std::shared_ptr<TMemTableData> Data = TMemStore::Get().Find(FName, Table);
        Params = Data ? Data->Params : QString();
        return Data != nullptr;
    }
    // Lists this database's tables from the store keys, so the names come back lowercased and in
    // key order.
    void TableList(QStringList& List) override
    {
        List.clear();
        for (const auto& [Key, Data] : TMemStore::Get().Tables)
            if (Key.startsWith(AsciiLowerCase(FName) + QLatin1Char('\\')))
                List.append(Key.section(QLatin1Char('\\'), 1));
    }

    // Not needed by the tests.
    bool TableRestructure(const QString&, const QString&, const TidaFields&, const TidaIndices&,
        TVersion, const QString&) override
    {
        return false;
    }
    // Packing and emptying report success without touching the rows.
    bool TablePack(const QString&, const QString&) override { return true; }
    bool TableEmpty(const QString&, const QString&) override { return true; }
    bool TableRename(const QString&, const QString&) override
    {
        FLastError = EmptyIdaError;
        return false;
    }
    bool TableChangePassword(const QString&, const QString&, const QString&) override
    {
        return false;
    }
    bool TransactionStart(bool) override { return false; }
    bool TransactionCommit() override { return false; }
    void TransactionRollback() override { }
    void TransactionMarkCorrupted() override { }
    bool TransactionInProgress() override { return false; }
    bool TableInfo(const QString&, const QString&, TidaTableInfo&) override { return false; }
};

// The session of the fake back end; Type is the session type it reports.
template <TidaSessionType Type> class TMemSession : public TidaSession
{
public:
    // Fails with idaConnNotEstablished when the switch is on; otherwise it reports Type as its
    // session type.
    TMemSession(const std::shared_ptr<IidaManager>& Mgr, const QString& Name,
        TidaConnectionType ConnectionType, const QString& Host, std::uint16_t Port,
        const QString& User, const QString& Password, const QString& TablePassword,
        const QString& Params)
        : TidaSession(Mgr, Name, ConnectionType, Host, Port, User, Password, TablePassword, Params)
    {
        if (TMemStore::Get().FailSession)
            RaiseIdaError(idaConnNotEstablished, QStringLiteral("switched off"));
        FType = Type;
    }

    TidaDatabaseClass GetDatabaseClass() override
    {
        return IdaClassOf<TMemDatabase, TidaDatabaseClass>();
    }
    // A table name without path characters.
    bool ValidTableName(const QString& TableName) override
    {
        return !TableName.isEmpty() && !TableName.contains(QLatin1Char('/'))
            && !TableName.contains(QLatin1Char('\\'));
    }

    // Not needed by the tests.
    TidaConnectionTypes GetConnectionTypes() override { return TidaConnectionTypes(); }
    bool DatabaseCreate(const QString&, const TidaValues&) override { return false; }
    bool DatabaseDelete(const QString&) override { return false; }
    // Always lists the one database DATA.
    void DatabaseList(QStringList& List) override { List = {QStringLiteral("DATA")}; }
    bool DatabaseExists(const QString&) override { return true; }
    void DatabaseInfo(const QString&, QStringList&) override { }
    bool ProcessRequest(std::uint32_t, std::uint32_t, const void*, std::uint32_t,
        std::shared_ptr<IStream>&, TIdaError& Error) override
    {
        // Every request is answered with idaNotImplemented.
        Error = TIdaError(idaNotImplemented);
        return false;
    }
};
