/*
 * Declares the abstract interfaces of the data-access layer. The manager finds or opens a session
 * by name, a session opens databases, and a database opens tables and runs queries; each of these
 * lower objects can return the one above it (GetSession, GetDatabase). Tables and queries both
 * derive from IidaDataSource, so code that only reads records accepts either. That base is
 * inherited virtually, so a class implementing both IidaTable and IidaQuery holds a single
 * IidaDataSource. Errors are TIdaError values from IdaErrors.h.
 */
#pragma once
#include "data/IdaErrors.h"
#include "data/IdaTypes.h"
#include "data/TidaValue.h"
#include "foundation/Streams.h"
#include "foundation/Version.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

// Only pointers to these types are used here, so a declaration is enough.
class IXmlDocument;
class TidaDataSet;

// Declared up front because the interfaces refer to one another: a database returns its session,
// and a session returns its databases.
class IidaManager;
class IidaSession;
class IidaDatabase;
class IidaDataSource;
class IidaTable;
class IidaQuery;

// The six reference-counted interfaces through which every use of the data-access layer goes.
// Objects are held as std::shared_ptr. Every interface keeps a last error: operations with a
// Boolean result return false on failure, operations that return an interface return an empty
// one. "Rec" is a record buffer of GetRecordSize bytes owned by the caller, "Recs" a block of
// consecutive record buffers; a "list" is cleared and filled by the operation.

// The session registry and the table operations by name.
class IidaManager
{
public:
    // Virtual, so that an implementation is destroyed properly through a pointer to the interface.
    virtual ~IidaManager() = default;

    // Returned by value, so the copy stays the same when later calls change the last error.
    virtual TIdaError GetLastError() = 0;
    virtual QString GetLastErrorText() = 0;
    virtual std::shared_ptr<IidaSession> GetSession(const QString& Name) = 0;
    virtual int GetSessionCount() = 0;
    // Takes a position among the sessions counted by GetSessionCount; GetSessionConfigByName takes
    // a name instead.
    virtual TidaSessionConfig GetSessionConfig(int Index) = 0;
    virtual TidaSessionConfig GetSessionConfigByName(const QString& Name) = 0;
    virtual QString GetDefaultSession() = 0;
    virtual void SetDefaultSession(const QString& Name) = 0;
    // SessionOpen and SessionClose take the registered name. SessionAdd registers either a
    // configuration or an existing session object.
    virtual std::shared_ptr<IidaSession> SessionOpen(const QString& Name) = 0;
    virtual void SessionClose(const QString& Name) = 0;
    virtual bool SessionAdd(const TidaSessionConfig& Cfg) = 0;
    virtual bool SessionAdd(const std::shared_ptr<IidaSession>& Sess) = 0;
    virtual void SessionList(QStringList& List) = 0;
    virtual bool SessionExists(const QString& Name) = 0;
    virtual void SessionInfo(const QString& Name, QStringList& Info) = 0;
    virtual void SessionInfo(int Index, QStringList& Info) = 0;
    virtual int SessionIndex(const QString& Name) = 0;
    virtual QString SessionFindByType(TidaSessionType DbType) = 0;
    // These forms take the names of the session and database instead of the interfaces, for
    // callers that hold only the names.
    virtual void DatabaseList(const QString& SessionName, QStringList& List) = 0;
    virtual void TableList(
        const QString& SessionName, const QString& DatabaseName, QStringList& List)
        = 0;
    virtual std::shared_ptr<IidaQuery> ExecQuery(const QString& Session, const QString& Database,
        const QString& Passwords, const QString& Query, std::uint32_t Timeout)
        = 0;
    // Tables can be opened by full name or by its parts. The long overload takes the same
    // definitions as IidaDatabase::TableOpen, and the overloads with Err hand the error to the
    // caller through that parameter.
    virtual std::shared_ptr<IidaTable> TableOpen(const QString& Session, const TIdaFullName& Table)
        = 0;
    virtual std::shared_ptr<IidaTable> TableOpen(const QString& Session, const QString& Database,
        const QString& Table, const QString& Password)
        = 0;
    virtual std::shared_ptr<IidaTable> TableOpen(const QString& Session, const QString& Database,
        const QString& Table, const QString& Password, const TidaFields& Fields,
        const TidaIndices& Indices, const TidaTableInfo& TableInfo,
        const TidaTableOpenOptions& OpenOptions, const TidaStoredProcedure& StoredProc,
        const TidaBeforeRestructureProcedure& BeforeRestructure)
        = 0;
    virtual std::shared_ptr<IidaTable> TableOpen(
        const QString& Session, const TIdaFullName& Table, TIdaError& Err)
        = 0;
    virtual std::shared_ptr<IidaTable> TableOpen(const QString& Session, const QString& Database,
        const QString& Table, const QString& Password, TIdaError& Err)
        = 0;
    // TableCreate creates the table and reports only success. TableNew also takes open options and
    // a stored procedure, and returns the opened table.
    virtual bool TableCreate(const QString& Session, const QString& Database, const QString& Table,
        const QString& Password, const TidaFields& Fields, const TidaIndices& Indices,
        const TidaTableInfo& TableInfo, bool CanOverwrite, const QString& Params)
        = 0;
    virtual std::shared_ptr<IidaTable> TableNew(const QString& Session, const QString& Database,
        const QString& Table, const QString& Password, const TidaFields& Fields,
        const TidaIndices& Indices, const TidaTableInfo& TableInfo, const QString& CreateParams,
        const TidaTableOpenOptions& OpenOptions, const TidaStoredProcedure& StoredProc)
        = 0;
    virtual bool TableDelete(const QString& Session, const QString& Database, const QString& Table)
        = 0;
    virtual bool TableExists(const QString& Session, const QString& Database, const QString& Table)
        = 0;
    virtual bool TableRename(const QString& Session, const QString& Database,
        const QString& OldName, const QString& NewName)
        = 0;
    virtual bool TableChangePassword(const QString& Session, const QString& Database,
        const QString& Name, const QString& OldPassword, const QString& NewPassword)
        = 0;
    virtual bool TableDuplicate(const QString& Session, const QString& Database,
        const QString& OldName, const QString& NewName, const QString& OldPassword,
        const QString& NewPassword)
        = 0;
    // The source can be any IidaDataSource, so a query result can be copied as well as a table.
    // The result is a TReadResult rather than a Boolean, and Cookie is an untyped pointer passed
    // next to CopyProc.
    virtual TReadResult TableCopy(const std::shared_ptr<IidaDataSource>& SrcTable,
        const QString& DestSessionName, const QString& DestDatabaseName,
        const QString& DestTableName, const QString& DestPassword, std::uint32_t DestOwner,
        const QString& DestAppName, bool CanOverwrite, const TidaCopyTableProcedure& CopyProc,
        void* Cookie)
        = 0;
    // Pack and Empty need the table's password, unlike Delete, Exists and Rename.
    virtual bool TablePack(const QString& Session, const QString& Database, const QString& Table,
        const QString& Password)
        = 0;
    virtual bool TableEmpty(const QString& Session, const QString& Database, const QString& Table,
        const QString& Password)
        = 0;
};

// One connection to a back end. Operations marked "back end" are the back end's to implement.
class IidaSession
{
public:
    virtual ~IidaSession() = default;

    virtual QString GetName() = 0;
    // The session type is stNexus3.
    virtual bool IsNexus3() = 0;
    virtual TIdaError GetLastError() = 0;
    virtual QString GetLastErrorText() = 0;
    virtual TidaSessionType GetSessionType() = 0;
    virtual TidaConnectionType GetConnectionType() = 0;
    // Id of the thread that created the session.
    virtual std::uint32_t GetThreadId() = 0;
    virtual std::shared_ptr<IidaDatabase> GetDatabase(const QString& Name) = 0;
    // Back end: the connection types it offers.
    virtual TidaConnectionTypes GetConnectionTypes() = 0;
    virtual void SetOnProgress(const TIdaOnProgress& Value) = 0;
    virtual TIdaOnProgress GetOnProgress() = 0;
    virtual std::shared_ptr<IidaDatabase> DatabaseOpen(const QString& Name) = 0;
    virtual bool DatabaseClose(const QString& Name) = 0;
    // Back end, as are the operations down to Close.
    virtual bool DatabaseCreate(const QString& Name, const TidaValues& Params) = 0;
    virtual bool DatabaseDelete(const QString& Name) = 0;
    virtual void DatabaseList(QStringList& List) = 0;
    virtual bool DatabaseExists(const QString& Name) = 0;
    virtual void DatabaseInfo(const QString& Name, QStringList& Info) = 0;
    virtual bool ValidTableName(const QString& TableName) = 0;
    // RequestData and RequestDataLen give the request as raw bytes. Reply and Error are output
    // parameters for the answer stream and the error.
    virtual bool ProcessRequest(std::uint32_t MsgID, std::uint32_t Timeout, const void* RequestData,
        std::uint32_t RequestDataLen, std::shared_ptr<IStream>& Reply, TIdaError& Error)
        = 0;
    virtual void Close() = 0;
};

// One database of a session. It closes itself when the last table or query opened through it
// is released (ReferenceClose).
class IidaDatabase
{
public:
    virtual ~IidaDatabase() = default;

    virtual QString GetName() = 0;
    virtual std::shared_ptr<IidaSession> GetSession() = 0;
    virtual TIdaError GetLastError() = 0;
    virtual QString GetLastErrorText() = 0;
    // Unlike the manager's forms, these need no session or database name.
    virtual std::shared_ptr<IidaQuery> ExecQuery(
        const QString& Passwords, const QString& Query, std::uint32_t Timeout)
        = 0;
    virtual std::shared_ptr<IidaTable> TableOpen(const QString& Name, const QString& Password,
        const TidaFields& Fields, const TidaIndices& Indices, const TidaTableInfo& TableInfo,
        const TidaTableOpenOptions& OpenOptions, const TidaStoredProcedure& StoredProc,
        const TidaBeforeRestructureProcedure& BeforeRestructure)
        = 0;
    virtual void ReferenceClose() = 0;
    // Back end, except TableDuplicate and GetUniqueTableName, which a back end may replace.
    virtual bool TableCreate(const QString& Name, const QString& Password, const TidaFields& Fields,
        const TidaIndices& Indices, const TidaTableInfo& TableInfo, bool CanOverwrite,
        const QString& Params)
        = 0;
    // FieldMapping: comma text of lines NewName=OldName.
    virtual bool TableRestructure(const QString& Name, const QString& Password,
        const TidaFields& NewFields, const TidaIndices& NewIndices, TVersion NewVersion,
        const QString& FieldMapping)
        = 0;
    virtual bool TableDelete(const QString& Name) = 0;
    virtual bool TablePack(const QString& Name, const QString& Password) = 0;
    virtual bool TableEmpty(const QString& Name, const QString& Password) = 0;
    virtual void TableList(QStringList& List) = 0;
    virtual bool TableExists(const QString& Name) = 0;
    virtual bool TableRename(const QString& OldName, const QString& NewName) = 0;
    virtual bool TableChangePassword(
        const QString& Name, const QString& OldPassword, const QString& NewPassword)
        = 0;
    virtual bool TableDuplicate(const QString& OldName, const QString& NewName,
        const QString& OldPassword, const QString& NewPassword)
        = 0;
    // Start, commit, rollback and the corrupted mark cover a transaction's life. Only
    // TransactionCommit reports failure through its result; TransactionRollback and
    // TransactionMarkCorrupted return nothing.
    virtual bool TransactionStart(bool Snapshot) = 0;
    virtual bool TransactionCommit() = 0;
    virtual void TransactionRollback() = 0;
    virtual void TransactionMarkCorrupted() = 0;
    virtual bool TransactionInProgress() = 0;
    // TableInfo and TableParams fill their last argument and return false on failure.
    virtual bool TableInfo(const QString& Table, const QString& Password, TidaTableInfo& Info) = 0;
    virtual bool TableParams(const QString& Table, const QString& Password, QString& Params) = 0;
    virtual QString GetUniqueTableName(const QString& Prefix, const QString& Suffix) = 0;
};

// Anything that yields records: an open table or a query result. Navigation and reading are the
// back end's; record buffers and values are the base class's (TidaDataSource).
class IidaDataSource
{
public:
    virtual ~IidaDataSource() = default;

    virtual QString GetName() = 0;
    virtual QString GetPassword() = 0;
    virtual TIdaFullName GetFullName() = 0;
    virtual std::shared_ptr<IidaDatabase> GetDatabase() = 0;
    // These are the counts for the by-position getters GetFields and GetIndices.
    virtual int GetFieldCount() = 0;
    virtual int GetIndexCount() = 0;
    virtual TidaField GetFields(int Index) = 0;
    virtual TidaIndex GetIndices(int Index) = 0;
    // The Defs and Info getters return a whole collection at once, while the by-position getters
    // return a single item.
    virtual TidaFields GetFieldDefs() = 0;
    virtual TidaIndices GetIndexDefs() = 0;
    virtual TidaFieldsInfo GetFieldsInfo() = 0;
    virtual TidaIndicesInfo GetIndicesInfo() = 0;
    virtual bool HasFilters() = 0;
    virtual int GetFilterCount() = 0;
    virtual TidaFilter GetFilters(int Index) = 0;
    virtual TidaFilters GetFilterDefs() = 0;
    virtual int GetRecordSize() = 0;
    virtual TIdaError GetLastError() = 0;
    virtual QString GetLastErrorText() = 0;
    virtual int GetRecordCount() = 0;
    virtual QString GetActiveIndex() = 0;
    virtual void SetActiveIndex(const QString& Name) = 0;
    virtual QString GetPrimaryIndexName() = 0;
    virtual bool GetExceptionOnError() = 0;
    virtual void SetExceptionOnError(bool Value) = 0;
    virtual QString GetIndexFields(int Index, int FieldIndex) = 0;
    virtual int GetIndexFieldCount(int Index) = 0;
    virtual int GetBookmarkSize() = 0;
    // A raw pointer, outside the reference counting that the interfaces use.
    virtual TidaDataSet* GetDataSet() = 0;
    virtual TidaStoredProcedure GetStoredProc() = 0;
    virtual void SetStoredProc(const TidaStoredProcedure& Value) = 0;
    virtual QString GetFieldCaption(int Index) = 0;
    virtual void SetFieldCaption(int Index, const QString& Value) = 0;
    virtual TRecReadProc GetOnCursorChange() = 0;
    virtual void SetOnCursorChange(const TRecReadProc& Value) = 0;
    virtual std::shared_ptr<IidaDataSource> Duplicate() = 0;
    // First and Last have no Boolean result, unlike Next, Prior and Move.
    virtual void First() = 0;
    virtual void Last() = 0;
    virtual bool Next() = 0;
    virtual bool Prior() = 0;
    virtual bool Move(int Count) = 0;
    // Seek and RecordFind take their values in a record buffer together with a FieldCount. The F
    // forms take a TidaValues list instead of the buffer.
    virtual bool Seek(
        const void* Rec, bool SearchEqual, int FieldCount, TidaTableReadingDirection Direction)
        = 0;
    virtual bool SeekF(const TidaValues& Fields, bool SearchEqual) = 0;
    virtual bool RecordFind(void* Rec, bool WithBlobs, int FieldCount) = 0;
    virtual bool RecordFindF(const TidaValues& Fields, void* Rec, bool WithBlobs) = 0;
    virtual bool RecordRead(void* Rec, bool WithBlobs) = 0;
    virtual bool RecordReadBlobs(void* Rec, const QStringList& BlobFields) = 0;
    // RecordsRead fills up to RecCount consecutive buffers of Recs and reports in RecRead how many
    // it filled; RecordsReadAll gives no such count.
    virtual bool RecordsRead(
        void* Recs, int RecCount, int& RecRead, bool WithBlobs, TidaTableReadingDirection Direction)
        = 0;
    virtual bool RecordsReadAll(
        void* Recs, int RecCount, bool WithBlobs, TidaTableReadingDirection Direction)
        = 0;
    virtual bool GetBookmark(QByteArray& Bookmark) = 0;
    virtual bool SetToBookmark(const QByteArray& Bookmark) = 0;
    // A range is given by two records and a field count for each; RangeClear removes it.
    virtual bool RangeApply(const void* Rec1, const void* Rec2, int FieldCount1, int FieldCount2)
        = 0;
    virtual bool RangeApplyF(const TidaValues& Fields1, const TidaValues& Fields2) = 0;
    virtual void RangeClear() = 0;
    // Filters are named, so several can be applied at once and each one removed on its own.
    virtual bool FilterApply(const QString& Name, const QString& Definition) = 0;
    virtual bool FilterRemove(const QString& Name) = 0;
    virtual void RecordNull(void* Rec) = 0;
    virtual bool RecordIsNull(const void* Rec) = 0;
    virtual void RecordNullField(void* Rec, int Field) = 0;
    virtual void RecordNullField(void* Rec, const QString& Field) = 0;
    // Releases the references held in Rec's slots, namely those for which IdaFieldHoldsReference
    // is true.
    virtual void RecordNullDynFields(void* Rec) = 0;
    virtual void RecordCopy(const void* Src, void* Dest, bool WithBlobs) = 0;
    // Unlike RecordCopy, Src is not const here, so the move may change the source buffer.
    virtual void RecordMove(void* Src, void* Dest) = 0;
    // The comparisons return a TValueRelationship. FieldCompare and RecordCompare take
    // CaseSensitive, while RecordCompareIndexFields compares only the fields of the named index.
    virtual TValueRelationship FieldCompare(
        const void* Rec1, const void* Rec2, int FieldIndex, bool CaseSensitive)
        = 0;
    virtual TValueRelationship RecordCompare(const void* Rec1, const void* Rec2, bool CaseSensitive)
        = 0;
    virtual TValueRelationship RecordCompareIndexFields(
        const void* Rec1, const void* Rec2, const QString& IndexName)
        = 0;
    // One overload takes a braced list of values written at the call site; the other takes a
    // TidaValues collection.
    virtual void RecordSetIndexFields(
        void* Rec, std::initializer_list<TidaValue> Values, const QString& IndexName)
        = 0;
    virtual void RecordSetIndexFields(void* Rec, const TidaValues& Values, const QString& IndexName)
        = 0;
    // The XML, stream and text forms each turn one record buffer into another form; WithBlobs and
    // SaveCaptions choose what is included.
    virtual std::shared_ptr<IXmlDocument> RecordToXML(
        const void* Rec, bool WithBlobs, bool SaveCaptions)
        = 0;
    virtual QString RecordToXMLText(const void* Rec, bool WithBlobs, bool SaveCaptions) = 0;
    virtual void RecordFromXML(void* Rec, const std::shared_ptr<IXmlDocument>& Xml) = 0;
    virtual std::shared_ptr<IStreamAdapter> RecordToStream(const void* Rec, bool WithBlobs) = 0;
    virtual void RecordToStream(
        const void* Rec, const std::shared_ptr<IStream>& Data, bool WithBlobs)
        = 0;
    virtual bool RecordFromStream(void* Rec, const std::shared_ptr<IStream>& Data) = 0;
    virtual QString RecordToText(const void* Rec, bool UseCaptions) = 0;
    virtual QString GetRecordPrimaryFields(const void* Rec) = 0;
    virtual void SetRecordPrimaryFields(void* Rec, const QString& Value) = 0;
    // Every value getter and setter has a by-position and a by-name form, and FieldIndex turns a
    // field name into its position.
    virtual TidaValue GetValue(const void* Rec, int Field) = 0;
    virtual TidaValue GetValue(const void* Rec, const QString& Field) = 0;
    virtual TidaValue GetValueDef(const void* Rec, const QString& Field, const TidaValue& Default)
        = 0;
    virtual TidaValue GetTrueValue(const void* Rec, int Field) = 0;
    virtual TidaValue GetTrueValue(const void* Rec, const QString& Field) = 0;
    virtual QString GetValueAsString(const void* Rec, int Field) = 0;
    virtual QString GetValueAsString(const void* Rec, const QString& Field) = 0;
    virtual TidaValue GetXMLValue(const void* Rec, int Field) = 0;
    virtual TidaValue GetXMLValue(const void* Rec, const QString& Field) = 0;
    virtual void SetValue(void* Rec, int Field, const TidaValue& Value) = 0;
    virtual void SetValue(void* Rec, const QString& Field, const TidaValue& Value) = 0;
    virtual void SetXMLValue(void* Rec, int Field, const TidaValue& Value) = 0;
    virtual void SetXMLValue(void* Rec, const QString& Field, const TidaValue& Value) = 0;
    virtual int FieldIndex(const QString& FieldName) = 0;
    virtual int IndexIndex(const QString& IndexName) = 0;
    virtual void ActivatePrimaryIndex() = 0;
    virtual void Close() = 0;
};

// An open table. The operations it shares with IidaDataSource are inherited.
class IidaTable : public virtual IidaDataSource
{
public:
    // Time-out of the table's cursor in milliseconds.
    virtual std::uint32_t GetTimeout() = 0;
    virtual void SetTimeout(std::uint32_t Value) = 0;
    virtual TidaTableInfo GetTableInfo() = 0;
    virtual void SetTableInfo(const TidaTableInfo& Value) = 0;
    virtual QString GetComment() = 0;
    virtual void SetComment(const QString& Value) = 0;
    virtual TidaTableStateOptions GetStateOptions() = 0;
    virtual TVersion GetAuthenticVersion() = 0;
    virtual QString GetAppData(const QString& Name) = 0;
    virtual void SetAppData(const QString& Name, const QString& Value) = 0;
    virtual std::shared_ptr<IStream> GetTableStreams() = 0;
    virtual void SetTableStreams(const std::shared_ptr<IStream>& Value) = 0;
    virtual QString GetTableParams() = 0;
    // RecordAdd inserts from one buffer, and RecordsAdd from RecCount consecutive buffers of Recs.
    virtual bool RecordAdd(const void* Rec) = 0;
    virtual bool RecordsAdd(const void* Recs, int RecCount) = 0;
    virtual bool RecordModify(const void* Rec, bool WithBlobs) = 0;
    virtual bool RecordWrite(const void* Rec) = 0;
    // RecordDelete and the record locks take no buffer, so they work on the record under the
    // cursor.
    virtual bool RecordDelete() = 0;
    virtual void RecordInfo(const void* Rec, QStringList& Strings) = 0;
    virtual bool Clear() = 0;
    virtual void TableStreamList(QStringList& List) = 0;
    // Empties Stream and fills it with the named table stream.
    virtual bool TableStreamRead(const QString& Name, TStream& Stream) = 0;
    // Stores the whole content of Stream as the named table stream.
    virtual bool TableStreamWrite(const QString& Name, TStream& Stream) = 0;
    virtual bool TableStreamDelete(const QString& Name) = 0;
    virtual void TableStreamClear() = 0;
    // Acquire and release return false on failure, while TableIsLocked and RecordIsLocked return a
    // TidaLockType rather than a Boolean.
    virtual bool TableLockAcquire() = 0;
    virtual bool TableLockRelease() = 0;
    virtual TidaLockType TableIsLocked() = 0;
    virtual bool TableChangePassword(const QString& NewPassword) = 0;
    virtual bool RecordLockAcquire() = 0;
    virtual bool RecordLockRelease() = 0;
    virtual TidaLockType RecordIsLocked() = 0;
    // Fields and Values go in pairs: the value for each named field sits at the same position in
    // Values.
    virtual bool Locate(const QStringList& Fields, const TidaValues& Values, bool CaseSensitiv) = 0;
};

// The result of an SQL statement. The operations it shares with IidaDataSource are inherited.
class IidaQuery : public virtual IidaDataSource
{
public:
    // The SQL text.
    virtual QString GetQuery() = 0;
    virtual int GetRowsAffected() = 0;
    // Returns the result set as an XML document whose root is named RootNodeName.
    virtual std::shared_ptr<IXmlDocument> XML(
        const QString& RootNodeName, bool FldDesc, bool BinRec)
        = 0;
    // IidaTable declares the same signature, so a class implementing both interfaces overrides
    // both with one function.
    virtual void RecordInfo(const void* Rec, QStringList& Strings) = 0;
};
