/*
 * Opens a database of the embedded engine and does table-level work on it: building and
 * restructuring tables from the layer's field and index descriptions, packing, emptying, deleting,
 * renaming, changing passwords and running transactions. BuildDataDictionary turns layer fields
 * and indices into the engine's dictionary, both for creation and for restructure. kIdaToNexus and
 * NexusToIdaFieldType translate field types in each direction. Tables created here keep their
 * header as ANSI text in the "INFO" table stream, which is written at creation, updated by
 * restructure and carried across an empty. Most operations reset FLastError first and turn engine
 * failures or exceptions into it.
 */
#include "data/nexus/TidaNexusDatabase.h"

#include "data/IdaNameValues.h"
#include "data/IdaTableHeader.h"
#include "data/nexus/NexusResult.h"
#include "data/nexus/TidaNexusSession.h"
#include "data/nexus/TidaNexusTable.h"
#include "foundation/AnsiCodePage.h"
#include "foundation/DateTime.h"
#include "foundation/Log.h"
#include "foundation/StringListText.h"
#include "foundation/TextRules.h"
#include "platform/nexus/NxEngine.h"

#include <array>

namespace {

// Time limit passed to DatabaseOpen, both for the alias attempt and for the folder attempt.
constexpr quint32 kDatabaseTimeout = 10000;
// Time limit and filter time limit of the cursors that are opened only to read or write the header
// stream.
constexpr quint32 kHeaderTimeout = 5000;
constexpr quint32 kHeaderFilterTimeout = 500;
// Name of the table stream that holds the header text; TableCreate, TableRestructure and
// TableEmpty all rely on it.
const QString kInfoStream = QStringLiteral("INFO");

// Indexed by TidaFieldType, so the entries must follow the order of that enum, one for each of
// kIdaFieldTypeCount values. The idaUnused slots still map to engine types, and idaUnknown maps to
// nxtNone.
constexpr std::array<int, kIdaFieldTypeCount> kIdaToNexus = {
    nxtNone,  // idaUnknown
    nxtAutoInc,
    nxtBoolean,
    nxtByte,
    nxtWord16,
    nxtWord32,
    nxtInt8,
    nxtInt16,
    nxtInt32,
    nxtInt64,
    nxtSingle,
    nxtDouble,
    nxtExtended,
    nxtDate,
    nxtTime,
    nxtDateTime,
    nxtChar,  // idaUnused1
    nxtByteArray,
    nxtShortString,  // idaUnused2
    nxtBlob,
    nxtBlobMemo,  // idaUnused3
    nxtBlobGraphic,
    nxtWideChar,
    nxtWideString,
    nxtBlobWideMemo,
    nxtChar,
    nxtShortString,
    nxtBlobMemo,
};

// Raises idaSessNotFound when the session is not of this back end. Otherwise it returns the engine
// session, which the constructor uses without a further null check.
TnxSession* NexusSessionOf(const std::shared_ptr<IidaSession>& Session)
{
    auto* Nexus = dynamic_cast<IidaNexusSession*>(Session.get());
    if (!Nexus)
        RaiseIdaError(idaSessNotFound);
    return Nexus->GetNexusSession();
}

// True only for a session of this back end that has a server engine; the constructor tries the
// folder fallback only then.
bool IsEmbeddedEngine(const std::shared_ptr<IidaSession>& Session)
{
    auto* Nexus = dynamic_cast<IidaNexusSession*>(Session.get());
    return Nexus && Nexus->GetServerEngine();
}

// The value of "Name=value" in a comma text of such lines, read as a number; Default when the
// line is missing or no number.
int ParamNumber(const QStringList& Lines, const QString& Name, int Default)
{
    return IntOrDefault(ListValue(Lines, Name), Default);
}

// Only 4, 16, 32 and 64 have their own sizes. Anything else, such as 12, gives 8 KiB, and so does
// a missing parameter, since it is read as 8.
TnxBlockSize BlockSizeOf(int KiB)
{
    switch (KiB) {
    case 4:
        return nxbs4k;
    case 16:
        return nxbs16k;
    case 32:
        return nxbs32k;
    case 64:
        return nxbs64k;
    default:
        return nxbs8k;
    }
}

// The status callback of an engine job that reports to Progress with Text while the job counts
// records. The engine runs the job on this thread; once Progress sets its first argument, it is
// not called again (the job itself goes on).
TnxTaskCallback JobProgress(const TIdaOnProgress& Progress, const QString& Text)
{
    // Without a progress receiver the engine gets a null callback and reports nothing.
    if (!Progress)
        return nullptr;
    // The flag lives in shared storage because the lambda is not mutable and Progress sets the
    // flag through its first argument; every copy of the callback sees the same flag.
    auto Completed = std::make_shared<bool>(false);
    return [Progress, Text, Completed](const TnxTaskStatus& Status) {
        // A job that has not yet counted its records (TotalRecs 0) is not reported, so Progress
        // never gets a total of zero.
        if (Status.TotalRecs > 0 && !*Completed)
            Progress(*Completed, Text, Status.RecsRead, Status.TotalRecs);
    };
}

// The result of TableDelete and TableRename as the layer's error.
TIdaError TableOperationError(quint32 Result)
{
    // A missing table and an invalid name both become idaTblUnknown; any code not listed here
    // becomes the generic idaError.
    switch (Result) {
    case nxeOk:
        return TIdaError();
    case nxeTableNotFound:
    case nxeInvalidTableName:
        return TIdaError(idaTblUnknown);
    case nxeTableOpen:
        return TIdaError(idaTblOpened);
    case nxeTableExists:
        return TIdaError(idaTblExists);
    default:
        return TIdaError(idaError);
    }
}

}  // namespace

int IdaToNexusFieldType(TidaFieldType Type)
{
    // A value outside the table gives nxtNone instead of reading past the array.
    return size_t(Type) < kIdaToNexus.size() ? kIdaToNexus[Type] : nxtNone;
}

TidaFieldType NexusToIdaFieldType(TnxFieldType Type)
{
    // This is not the exact inverse of kIdaToNexus. nxtCurrency also becomes idaDouble, so a
    // currency field comes back as a double, and the idaUnused types are never produced. Engine
    // types not listed give idaUnknown, and SetUpResult skips those fields.
    switch (Type) {
    case nxtBoolean:
        return idaBoolean;
    case nxtChar:
        return idaAnsiChar;
    case nxtWideChar:
        return idaUniChar;
    case nxtByte:
        return idaByte;
    case nxtWord16:
        return idaWord16;
    case nxtWord32:
        return idaWord32;
    case nxtInt8:
        return idaInt8;
    case nxtInt16:
        return idaInt16;
    case nxtInt32:
        return idaInt32;
    case nxtInt64:
        return idaInt64;
    case nxtAutoInc:
        return idaAutoInc;
    case nxtSingle:
        return idaSingle;
    case nxtDouble:
    case nxtCurrency:
        return idaDouble;
    case nxtExtended:
        return idaExtended;
    case nxtDate:
        return idaDate;
    case nxtTime:
        return idaTime;
    case nxtDateTime:
        return idaDateTime;
    case nxtBlob:
        return idaBlob;
    case nxtBlobMemo:
        return idaAnsiText;
    case nxtBlobGraphic:
        return idaPicture;
    case nxtByteArray:
        return idaByteArray;
    case nxtShortString:
        return idaAnsiString;
    case nxtWideString:
        return idaUniString;
    case nxtBlobWideMemo:
        return idaUniText;
    default:
        return idaUnknown;
    }
}

TidaNexusDatabase::TidaNexusDatabase(
    const std::shared_ptr<IidaSession>& Session, const QString& Name)
    : TidaDatabase(Session, Name)
{
    // An empty name is refused before any engine call.
    if (Name.isEmpty())
        RaiseIdaError(idaDbInvalidName);
    TnxSession* Engine = NexusSessionOf(Session);
    // The first attempt treats Name as an alias of the engine.
    TnxResult Result
        = Engine->DatabaseOpen(nxakName, Name, omReadWrite, smShared, kDatabaseTimeout, FDatabase);
    // A name that is no alias names a folder of the engine's data folder; the engine takes only a
    // plain folder name there (no separators, no "..", no absolute path).
    if ((Result.Code() == nxeUnknownDatabase || Result.Code() == nxeInvalidAliasName)
        && IsEmbeddedEngine(Session))
        Result = Engine->DatabaseOpen(
            nxakPath, Name, omReadWrite, smShared, kDatabaseTimeout, FDatabase);
    // Raises for whichever attempt ran last, so when the folder attempt also fails, the alias
    // error is not the one reported.
    CheckNexusResult(Result);
}

TidaNexusDatabase::~TidaNexusDatabase()
{
    FDatabase.reset();
}

TidaTableClass TidaNexusDatabase::GetTableClass()
{
    return IdaClassOf<TidaNexusTable, TidaTableClass>();
}

TidaQueryClass TidaNexusDatabase::GetQueryClass()
{
    return NexusQueryClass();
}

TnxDatabase* TidaNexusDatabase::GetNexusDatabase()
{
    return FDatabase.get();
}

TnxDataDictionary TidaNexusDatabase::BuildDataDictionary(const TidaFields& Fields,
    const TidaIndices& Indices, TnxBlockSize BlockSize, quint32 InitialSize, quint32 GrowSize,
    const QString& RecordEngine)
{
    try {
        TnxDataDictionary Dict;
        TnxFileDescriptor& File = Dict.FileDescriptor();
        File.BlockSize = BlockSize;
        // Only the low 8 bits count, and 0 becomes 1: 10 stays 10, 300 gives 44 and 256 gives 1.
        File.InitialSize = InitialSize & 0xFF ? InitialSize & 0xFF : 1;
        File.GrowSize = GrowSize & 0xFF ? GrowSize & 0xFF : 1;
        File.Description.clear();
        Dict.SetEncryptionEngine(QStringLiteral("Orvinel"));

        for (const TidaField& Field : Fields) {
            // Non-data fields are not stored, so they get no engine field, and index definitions
            // cannot name them.
            if (Field.Mode != fmData)
                continue;
            const int Type = IdaToNexusFieldType(Field.DataType);
            // Only these types carry their own length; every other type passes 0 and takes the
            // engine's size for its type.
            const bool Sized = Field.DataType == idaByteArray || Field.DataType == idaUniString
                || Field.DataType == idaAnsiString;
            Dict.AddField(Field.Name, Field.Caption, TnxFieldType(Type), Sized ? Field.DataSize : 0,
                0, false);
        }

        bool HasDefault = false;
        for (const TidaIndex& Index : Indices) {
            // The engine takes a duplicates-allowed flag, which is the opposite of Unique.
            const int IndexNo = Dict.AddIndex(Index.Name, !Index.Unique, Index.Caption);
            // Definition lists field names separated by ';'. For example, "Name;Date" gives two
            // key fields in that order, and each part must name a data field already added to
            // Dict.
            for (const QString& Name : Index.Definition.split(QLatin1Char(';'))) {
                const int FieldNo = Dict.FieldByName(Name);
                if (FieldNo < 0)
                    RaiseNexusError(idaTblInvalidIndexDef, 0,
                        QStringLiteral("invalide index definition ") + Index.Name);
                TnxKeyFieldDescriptor Key;
                Key.FieldNo = FieldNo;
                Key.Ascending = !Index.Descending;
                // Case is ignored only for text fields of an index that is not case-sensitive;
                // other fields compare exactly.
                Key.IgnoreCase = NxIsTextType(Dict.Field(FieldNo).Type) && !Index.CaseSensitive;
                Key.LocaleId = 5;
                Dict.AddKeyField(IndexNo, Key);
            }
            // At most one primary index is accepted, and it becomes the table's default index.
            if (Index.Primary) {
                if (HasDefault) {
                    WriteLogFmt(mtDbg,
                        QStringLiteral(
                            "TidaNexusDatabase.TableCreate: duplicate primary index [%s]"),
                        {Index.Name});
                    RaiseNexusError(idaTblInvalidIndexDef, 0,
                        QStringLiteral("duplicate primary index ") + Index.Name);
                }
                Dict.SetDefaultIndex(IndexNo);
                HasDefault = true;
            }
        }

        // Only "static" and "variable" (in any case) choose a record engine; any other value,
        // empty included, sets none.
        if (SameText(RecordEngine, QStringLiteral("static")))
            Dict.SetRecordEngine(QStringLiteral("Static"));
        else if (SameText(RecordEngine, QStringLiteral("variable")))
            Dict.SetRecordEngine(QStringLiteral("Variable"));
        return Dict;
    } catch (const std::exception& E) {
        WriteLogFmt(mtErr, QStringLiteral("TidaNexusDatabase.BuildDataDictionary: %s"),
            {QString::fromUtf8(E.what())});
        throw;
    }
}

bool TidaNexusDatabase::TableCreate(const QString& Name, const QString& Password,
    const TidaFields& Fields, const TidaIndices& Indices, const TidaTableInfo& TableInfo,
    bool CanOverwrite, const QString& Params)
{
    // Cleared first so that the return value reflects only this call.
    FLastError = EmptyIdaError;
    try {
        QStringList Lines;
        SetCommaText(Lines, Params);
        // Params such as "block-size=16,init-size=20" give 16 KiB blocks, 20 initial blocks and
        // the default growth of 10.
        const TnxBlockSize BlockSize
            = BlockSizeOf(ParamNumber(Lines, QStringLiteral("block-size"), 8));
        const int InitSize = std::max(1, ParamNumber(Lines, QStringLiteral("init-size"), 10));
        const int GrowSize = std::max(1, ParamNumber(Lines, QStringLiteral("grow-size"), 10));
        const TnxDataDictionary Dict
            = BuildDataDictionary(Fields, Indices, BlockSize, quint32(InitSize), quint32(GrowSize),
                ListValue(Lines, QStringLiteral("record-engine")));
        // CanOverwrite lets the engine replace an existing table of the same name.
        CheckNexusResult(FDatabase->TableBuild(CanOverwrite, Name, Password, Dict));

        std::unique_ptr<TnxCursor> Cursor;
        // Opened exclusively just to write the header; the cursor closes when the try block ends.
        CheckNexusResult(FDatabase->CursorOpen(Name, Password, omReadWrite, smExclusive,
            kHeaderTimeout, QString(), -1, kHeaderFilterTimeout, Cursor));
        // The caller's header is copied so that its creation time can be set without changing
        // TableInfo.
        TidaTableInfo Info = TableInfo;
        Info.Created = Now();
        // If this write fails, the table built above stays in place and only the last error
        // reports the failure.
        CheckNexusResult(Cursor->TableStreamWrite(kInfoStream, AnsiEncode(TableInfoToText(Info))));
    } catch (const std::exception& E) {
        FLastError = ExceptionToIdaError(E);
    }
    return FLastError.Number == idaNone;
}

bool TidaNexusDatabase::TableRestructure(const QString& Name, const QString& Password,
    const TidaFields& NewFields, const TidaIndices& NewIndices, TVersion NewVersion,
    const QString& FieldMapping)
{
    FLastError = EmptyIdaError;
    try {
        TnxDataDictionary Stored;
        // The stored dictionary supplies the block, initial and growth sizes that the rebuilt
        // table keeps.
        CheckNexusResult(FDatabase->TableGetDictionary(Name, Password, Stored));

        QStringList Lines;
        SetCommaText(Lines, FieldMapping);
        std::vector<TnxFieldMapping> Mapping;
        for (const QString& Line : Lines) {
            // Lines without "=", or with nothing before it, are skipped. "Total=Amount" fills the
            // new field Total from the old field Amount.
            const qsizetype Eq = Line.indexOf(QLatin1Char('='));
            if (Eq <= 0)
                continue;
            TnxFieldMapping Item;
            Item.NewField = Line.left(Eq);
            Item.OldField = Line.mid(Eq + 1);
            // New text fields get the dlaNull action instead of dlaBestFit.
            Item.Action = dlaBestFit;
            for (const TidaField& Field : NewFields)
                if (SameText(Field.Name, Item.NewField)
                    && (Field.DataType == idaUniText || Field.DataType == idaAnsiText)) {
                    Item.Action = dlaNull;
                    break;
                }
            Mapping.push_back(Item);
        }

        const TnxFileDescriptor& File = Stored.FileDescriptor();
        // No record engine is passed, so the rebuilt dictionary sets none, and BuildDataDictionary
        // masks the stored sizes to their low 8 bits again.
        const TnxDataDictionary Dict = BuildDataDictionary(
            NewFields, NewIndices, File.BlockSize, File.InitialSize, File.GrowSize, QString());

        // Progress goes to the session's callback, and its text carries the table name and the new
        // version as Major.Minor.
        CheckNexusResult(FDatabase->TableRestructure(Name, Password, Dict, Mapping,
            JobProgress(FSession->GetOnProgress(),
                QStringLiteral("Restrukturalizace tabulky ") + Name
                    + QStringLiteral(" na ver. %1.%2")
                          .arg(NewVersion.Major)
                          .arg(NewVersion.Minor))));

        std::unique_ptr<TnxCursor> Cursor;
        CheckNexusResult(FDatabase->CursorOpen(Name, Password, omReadWrite, smExclusive,
            kHeaderTimeout, QString(), -1, kHeaderFilterTimeout, Cursor));
        // The header is read back, its version replaced and the header written again; the results
        // of these two stream calls do not affect the returned value.
        QByteArray Data;
        (void)Cursor->TableStreamRead(kInfoStream, Data);
        TidaTableInfo Info = TextToTableInfo(AnsiDecode(Data));
        Info.Version = NewVersion;
        (void)Cursor->TableStreamWrite(kInfoStream, AnsiEncode(TableInfoToText(Info)));
    } catch (const std::exception& E) {
        FLastError = ExceptionToIdaError(E);
    }
    return FLastError.Number == idaNone;
}

bool TidaNexusDatabase::TablePack(const QString& Name, const QString& Password)
{
    FLastError = EmptyIdaError;
    try {
        CheckNexusResult(FDatabase->TablePack(Name, Password,
            JobProgress(FSession->GetOnProgress(), QStringLiteral("Pakuji tabulku ") + Name)));
    } catch (const std::exception& E) {
        FLastError = ExceptionToIdaError(E);
    }
    return FLastError.Number == idaNone;
}

bool TidaNexusDatabase::TableEmpty(const QString& Name, const QString& Password)
{
    FLastError = EmptyIdaError;
    (void)FDatabase->TransactionStart(false, false);
    try {
        QByteArray Info;
        {
            std::unique_ptr<TnxCursor> Cursor;
            CheckNexusResult(FDatabase->CursorOpen(Name, Password, omReadWrite, smShared,
                kHeaderTimeout, QString(), -1, kHeaderFilterTimeout, Cursor));
            CheckNexusResult(Cursor->TableStreamRead(kInfoStream, Info));
        }
        CheckNexusResult(FDatabase->TableEmpty(Name, Password));
        {
            std::unique_ptr<TnxCursor> Cursor;
            CheckNexusResult(FDatabase->CursorOpen(Name, Password, omReadWrite, smShared,
                kHeaderTimeout, QString(), -1, kHeaderFilterTimeout, Cursor));
            // The header saved above is written back unchanged, so the table keeps its creation
            // time and version.
            CheckNexusResult(Cursor->TableStreamWrite(kInfoStream, Info));
        }
        CheckNexusResult(FDatabase->TransactionCommit());
    } catch (const std::exception& E) {
        (void)FDatabase->TransactionRollback();
        FLastError = ExceptionToIdaError(E);
    }
    return FLastError.Number == idaNone;
}

void TidaNexusDatabase::TableList(QStringList& List)
{
    // The engine's result is ignored and FLastError is not set, so on failure the caller cannot
    // tell an error from an empty database.
    List.clear();
    (void)FDatabase->TableGetList(List);
}

bool TidaNexusDatabase::TableExists(const QString& Name)
{
    bool Exists = false;
    // An engine failure reads as false and leaves FLastError untouched.
    if (!FDatabase->TableExists(Name, QString(), Exists).Ok())
        return false;
    return Exists;
}

bool TidaNexusDatabase::TableDelete(const QString& Name)
{
    FLastError = TableOperationError(FDatabase->TableDelete(Name, QString()));
    return FLastError.Number == idaNone;
}

bool TidaNexusDatabase::TableRename(const QString& OldName, const QString& NewName)
{
    FLastError = TableOperationError(FDatabase->TableRename(OldName, NewName, QString()));
    return FLastError.Number == idaNone;
}

bool TidaNexusDatabase::TableChangePassword(
    const QString& Name, const QString& OldPassword, const QString& NewPassword)
{
    FLastError = EmptyIdaError;
    try {
        CheckNexusResult(FDatabase->TableChangePassword(Name, OldPassword, NewPassword));
    } catch (const std::exception& E) {
        FLastError = ExceptionToIdaError(E);
    }
    return FLastError.Number == idaNone;
}

bool TidaNexusDatabase::TransactionStart(bool Snapshot)
{
    // Engine failures become the generic idaError, and the engine's own code is not kept; the
    // commit, rollback and corruption calls below do the same.
    FLastError
        = FDatabase->TransactionStart(false, Snapshot).Ok() ? TIdaError() : TIdaError(idaError);
    return FLastError.Number == idaNone;
}

bool TidaNexusDatabase::TransactionCommit()
{
    FLastError = FDatabase->TransactionCommit().Ok() ? TIdaError() : TIdaError(idaError);
    return FLastError.Number == idaNone;
}

void TidaNexusDatabase::TransactionRollback()
{
    FLastError = FDatabase->TransactionRollback().Ok() ? TIdaError() : TIdaError(idaError);
}

void TidaNexusDatabase::TransactionMarkCorrupted()
{
    FLastError = FDatabase->TransactionCorrupted().Ok() ? TIdaError() : TIdaError(idaError);
}

bool TidaNexusDatabase::TransactionInProgress()
{
    FLastError = EmptyIdaError;
    // A level of 0 already counts as a transaction in progress. nxeNoTransaction means there is
    // none and is not an error, while other failures set idaError and also return false.
    int Level = -1;
    const quint32 Result = FDatabase->TransactionGetLevel(Level);
    if (Result == nxeOk)
        return Level >= 0;
    if (Result != nxeNoTransaction)
        FLastError = TIdaError(idaError);
    return false;
}

bool TidaNexusDatabase::TableInfo(
    const QString& Table, const QString& Password, TidaTableInfo& Info)
{
    Info = TidaTableInfo();
    // Opens the table as stored, with no expected fields, indices or header, just to read its
    // header; the opened table is released on return, and a failed open gives false.
    const std::shared_ptr<IidaTable> Opened = TableOpen(Table, Password, TidaFields(),
        TidaIndices(), EmptyTableInfo, TidaTableOpenOptions(), nullptr, nullptr);
    if (!Opened)
        return false;
    Info = Opened->GetTableInfo();
    return true;
}

bool TidaNexusDatabase::TableParams(const QString& Table, const QString& Password, QString& Params)
{
    Params.clear();
    // The same open as in TableInfo, used here for the creation parameters.
    const std::shared_ptr<IidaTable> Opened = TableOpen(Table, Password, TidaFields(),
        TidaIndices(), EmptyTableInfo, TidaTableOpenOptions(), nullptr, nullptr);
    if (!Opened)
        return false;
    Params = Opened->GetTableParams();
    return true;
}
