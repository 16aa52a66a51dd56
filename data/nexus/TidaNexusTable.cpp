/*
 * Opens a table of the embedded engine in its constructor and describes it for the ida layer. Open
 * maps the options onto modes, opens an engine cursor (creating a missing table when allowed),
 * reads the table info from the INFO stream, checks type, version and application, restructures an
 * older table, then builds field and index descriptions against the caller's definitions. FCursor,
 * FDict, which points into the cursor's dictionary, and FRecBuf are the state later operations
 * share. A temporary table is deleted when the object is destroyed or its construction fails.
 */
#include "data/nexus/TidaNexusTable.h"

#include "data/IdaTableHeader.h"
#include "data/IdaTempFiles.h"
#include "data/nexus/NexusResult.h"
#include "data/nexus/TidaNexusDatabase.h"
#include "foundation/AnsiCodePage.h"
#include "foundation/DateTime.h"
#include "foundation/Log.h"
#include "foundation/StringListText.h"
#include "foundation/TextRules.h"
#include "platform/nexus/NxEngine.h"

#include <stdexcept>

namespace {

// Time-out for the first open and for the open that follows a create.
constexpr quint32 kOpenTimeout = 10000;
// Shorter time-out for reopening after a restructure.
constexpr quint32 kReopenTimeout = 1000;
// Filter time-out passed to every cursor open of this table.
constexpr quint32 kOpenFilterTimeout = 500;
// Set on the open cursor as both its filter and its work time-out.
constexpr quint32 kWorkTimeout = 60000;
// Name of the table stream that holds the table info as text.
const QString kInfoStream = QStringLiteral("INFO");

// "<name>": begins with "<" and its first ">" is its last character.
bool IsInMemoryName(const QString& Name)
{
    // "<tmp>" passes; "<a>b" fails because its first '>' is not last, and so does "<a>>", whose
    // first '>' stands at 2 while the size minus one is 3.
    return Name.startsWith(QLatin1Char('<')) && Name.indexOf(QLatin1Char('>')) == Name.size() - 1;
}

int LogSizeOf(TidaFieldType Type, int PhySize)
{
    // Byte arrays take their physical size; every other type takes the fixed size listed for it.
    return Type == idaByteArray ? PhySize : IdaFieldTypeSizes[Type];
}

bool SameEngineType(TidaFieldType A, TidaFieldType B)
{
    // Lets a stored field be accepted when its ida type differs from the expected one but both map
    // to the same engine type.
    return IdaToNexusFieldType(A) == IdaToNexusFieldType(B);
}

bool IsSizedType(TidaFieldType Type)
{
    // The types whose DataSize must also agree for a field to match.
    return Type == idaByteArray || Type == idaUniString || Type == idaAnsiString;
}

int FindByName(const TidaFieldsInfo& List, const QString& Name)
{
    // Index of the first entry whose name matches by SameText, or -1.
    for (size_t I = 0; I < List.size(); ++I)
        if (SameText(List[I].Def.Name, Name))
            return int(I);
    return -1;
}

}  // namespace

TidaNexusTable::TidaNexusTable(const std::shared_ptr<IidaDatabase>& Database, const QString& Name,
    const QString& Password, const TidaFields& Fields, const TidaIndices& Indices,
    const TidaTableInfo& TableInfo, const TidaTableOpenOptions& OpenOptions,
    const TidaStoredProcedure& StoredProc, const TidaBeforeRestructureProcedure& BeforeRestructure)
    : TidaTable(Database, Name, Password, Fields, Indices, TableInfo, OpenOptions, StoredProc,
        BeforeRestructure)
{
    try {
        // Open may already have created the table or registered it as temporary when it raises.
        Open(Fields, Indices, TableInfo, OpenOptions, BeforeRestructure);
    } catch (...) {
        // The destructor does not run for a failed construction: end the half-open state here.
        FCursor.reset();
        DeleteTemporary();
        throw;
    }
}

TidaNexusTable::~TidaNexusTable()
{
    Close();
    FRecBuf = TnxRecord();
    DeleteTemporary();
}

void TidaNexusTable::Open(const TidaFields& Fields, const TidaIndices& Indices,
    const TidaTableInfo& TableInfo, const TidaTableOpenOptions& OpenOptions,
    const TidaBeforeRestructureProcedure& BeforeRestructure)
{
    // The options set the open and share modes that OpenCursor passes to the engine, so they are
    // decided before the first open.
    if (OpenOptions.Contains(ooReadOnly)) {
        FStateOptions.Include(soReadOnly);
        FOpenMode = omReadOnly;
    }
    if (OpenOptions.Contains(ooExclusive)) {
        FStateOptions.Include(soExclusive);
        FShareMode = smExclusive;
    }
    // Registered as a temporary file before anything can fail, so DeleteTemporary can remove the
    // table even when the open stops halfway.
    if (OpenOptions.Contains(ooTemporary)) {
        FStateOptions.Include(soTemporary);
        TempFileAdd(FDatabase->GetSession()->GetName(), FDatabase->GetName(), FName);
    }
    if (FName.isEmpty())
        RaiseNexusError(idaTblInvalidName, 0, QString());
    // An in-memory table needs a name of the form "<name>".
    if (OpenOptions.Contains(ooInMemory)) {
        FStateOptions.Include(soInMemory);
        if (!IsInMemoryName(FName))
            RaiseNexusError(idaTblInvalidName, 0, QString());
    }

    const TnxResult Result = OpenCursor(kOpenTimeout, FCursor);
    // A missing table is created only with ooCanCreate and a non-empty field list; otherwise
    // idaTblUnknown carries the engine code. After creation the cursor is opened again and must
    // succeed.
    if (Result.Code() == nxeTableNotFound) {
        if (!OpenOptions.Contains(ooCanCreate) || Fields.empty())
            RaiseNexusError(idaTblUnknown, Result.Code(), QString());
        if (!FDatabase->TableCreate(FName, FPassword, Fields, Indices, TableInfo, false, QString()))
            RaiseNexusError(idaTblCreate, 0, FDatabase->GetLastError().Info);
        FStateOptions.Include(soCreated);
        CheckNexusResult(OpenCursor(kOpenTimeout, FCursor));
    } else if (Result.Code() == nxeNotExclusive) {
        RaiseNexusError(idaTblOpened, 0, QString());
    } else {
        CheckNexusResult(Result);
    }

    // FDict points into the cursor's dictionary and is valid only while FCursor lives, which is
    // why it is cleared each time the cursor is dropped.
    FDict = &FCursor->Dictionary();
    ReadTableInfo();

    if (OpenOptions.Contains(ooTestType) && FTblInfo.FileType != TableInfo.FileType)
        RaiseNexusError(idaTblTestTypeFailed, 0, QString());
    // A table newer than the program is refused; an older one is restructured below when that is
    // allowed, else refused as old data.
    if (OpenOptions.Contains(ooTestVersion) && FTblInfo.Version > TableInfo.Version)
        RaiseNexusError(idaTblTestVersionProgramFailed, 0, QString());
    if (OpenOptions.Contains(ooTestApp) && !SameText(FTblInfo.AppName, TableInfo.AppName))
        RaiseNexusError(idaTblTestAppFailed, 0, QString());
    // The stored version before any restructure; it is what BeforeRestructure receives.
    FAuthenticVersion = FTblInfo.Version;

    // Example: stored version 3, program version 5, ooCanRestructure set: the cursor is closed,
    // BeforeRestructure may veto, the table is restructured to version 5 and reopened, and the
    // info is read again so later checks see the new version.
    if (FTblInfo.Version < TableInfo.Version && OpenOptions.Contains(ooCanRestructure)) {
        FDict = nullptr;
        FCursor.reset();
        if (BeforeRestructure
            && !BeforeRestructure(FDatabase->GetSession()->GetName(), FDatabase->GetName(), FName,
                FPassword, FAuthenticVersion))
            RaiseNexusError(idaTblTestVersionDataFailed, 0, QString());
        if (!AutoRestructure(Fields, Indices, TableInfo))
            RaiseNexusError(idaTblRestructureFailed, 0, FDatabase->GetLastError().Info);
        CheckNexusResult(OpenCursor(kReopenTimeout, FCursor));
        FStateOptions.Include(soRestructured);
        FDict = &FCursor->Dictionary();
        ReadTableInfo();
    }

    // Without a restructure an older table reaches this check unchanged, so with ooTestVersion a
    // stored 3 against a program 5 fails here.
    if (OpenOptions.Contains(ooTestVersion) && FTblInfo.Version != TableInfo.Version)
        RaiseNexusError(idaTblTestVersionDataFailed, 0, QString());
    if (!BuildAndCheckFieldInfo(Fields, OpenOptions.Contains(ooTestFields)))
        RaiseNexusError(idaTblTestStructureField, 0, QString());
    if (!BuildAndCheckIndexInfo(Indices, OpenOptions.Contains(ooTestIndices)))
        RaiseNexusError(idaTblTestStructureIndex, 0, QString());
    if (OpenOptions.Contains(ooTestRecordSize) && GetRecordSize() != TableInfo.RecordSize)
        RaiseNexusError(idaTblTestRecSizeFailed, 0,
            QStringLiteral("Db %1<> Rec %2").arg(GetRecordSize()).arg(TableInfo.RecordSize));

    // The record buffer is laid out from the dictionary, so it is built after the last reopen.
    FRecBuf = TnxRecord(*FDict);
    FHasBlobs = HasBlobFields();
    FHasCalcFld = HasCalculatedFields();

    // The cursor is switched to the dictionary's default index; a default index of 0 leaves the
    // active index name empty.
    const int DefaultIndex = FDict->DefaultIndex();
    CheckNexusResult(FCursor->SwitchToIndex(QString(), DefaultIndex, false));
    FActiveIndex = DefaultIndex > 0 ? FDict->Index(DefaultIndex).Name : QString();

    FCursor->FilterSetTimeout(kWorkTimeout);
    FCursor->SetTimeout(kWorkTimeout);
}

void TidaNexusTable::DeleteTemporary()
{
    if (!FStateOptions.Contains(soTemporary) || !FDatabase)
        return;
    // Cleared before deleting, so later calls do nothing; the temp-file entry is removed only when
    // the deletion succeeded.
    FStateOptions.Exclude(soTemporary);
    if (FDatabase->TableDelete(FName))
        TempFileRemove(FDatabase->GetSession()->GetName(), FDatabase->GetName(), FName);
}

TidaTableClass TidaNexusTable::GetTableClass()
{
    return IdaClassOf<TidaNexusTable, TidaTableClass>();
}

TnxDatabase* TidaNexusTable::NexusDatabase() const
{
    // The database must implement IidaNexusDatabase; any other raises idaDbUnknown.
    auto* Database = dynamic_cast<IidaNexusDatabase*>(FDatabase.get());
    if (!Database)
        RaiseNexusError(idaDbUnknown, 0, QString());
    return Database->GetNexusDatabase();
}

TnxResult TidaNexusTable::OpenCursor(quint32 Timeout, std::unique_ptr<TnxCursor>& Cursor) const
{
    return NexusDatabase()->CursorOpen(FName, FPassword, FOpenMode, FShareMode, Timeout, QString(),
        -1, kOpenFilterTimeout, Cursor);
}

bool TidaNexusTable::AutoRestructure(
    const TidaFields& Fields, const TidaIndices& Indices, const TidaTableInfo& TableInfo)
{
    // Collects one "New=Old" entry per data field found in the stored table, sent to the
    // restructure as comma text.
    QStringList Mapping;
    {
        // A separate cursor reads the stored dictionary; it closes at the end of the block, before
        // the restructure runs.
        std::unique_ptr<TnxCursor> Stored;
        if (!NexusDatabase()
                 ->CursorOpen(FName, FPassword, omReadWrite, smShared, kOpenTimeout, QString(), -1,
                     kOpenFilterTimeout, Stored)
                 .Ok())
            return false;
        const TnxDataDictionary& Dict = Stored->Dictionary();
        for (const TidaField& Field : Fields) {
            if (Field.Mode != fmData)
                continue;
            // A field still stored under its own name maps to itself; otherwise the ';'-separated
            // OldName entries are tried in order and the first stored one wins. For Name "Amount",
            // OldName "Sum; Total" and a stored "Total", the entry is "Amount=Total"; a field with
            // no match gets no entry.
            if (Dict.FieldByName(Field.Name) >= 0) {
                Mapping.append(Field.Name + QLatin1Char('=') + Field.Name);
                continue;
            }
            const QStringList OldNames = TrimText(Field.OldName).split(QLatin1Char(';'));
            for (const QString& OldName : OldNames) {
                const QString Old = TrimText(OldName);
                if (!Old.isEmpty() && Dict.FieldByName(Old) >= 0) {
                    Mapping.append(Field.Name + QLatin1Char('=') + Old);
                    break;
                }
            }
        }
    }
    return FDatabase->TableRestructure(
        FName, FPassword, Fields, Indices, TableInfo.Version, GetCommaText(Mapping));
}

bool TidaNexusTable::BuildAndCheckFieldInfo(const TidaFields& Fields, bool Test)
{
    try {
        TidaFieldsInfo List;
        // First the stored fields in physical order, skipping engine types with no ida type; a
        // byte array's physical size is its unit count, other types take the engine's field
        // length.
        for (int FieldNo = 0; FieldNo < FDict->FieldCount(); ++FieldNo) {
            const TnxFieldDescriptor& Field = FDict->Field(FieldNo);
            const TidaFieldType Type = NexusToIdaFieldType(Field.Type);
            if (Type == idaUnknown)
                continue;
            TidaFieldInfo Info;
            Info.Def.Name = Field.Name;
            Info.Def.Caption = Field.Description;
            Info.Def.DataType = Type;
            Info.Def.DataSize = std::uint16_t(Field.Units);
            Info.Def.Mode = fmData;
            Info.PhyIndex = FieldNo;
            Info.PhyOffset = FDict->FieldOffset(FieldNo);
            Info.PhySize = Type == idaByteArray ? int(Field.Units) : FDict->FieldLength(FieldNo);
            Info.LogSize = LogSizeOf(Type, Info.PhySize);
            Info.XmlName = XmlFieldName(Field.Name);
            List.push_back(Info);
        }

        int Position = 0;
        for (const TidaField& Expected : Fields) {
            int Found = FindByName(List, Expected.Name);
            // A non-data field must not exist in the table; it is appended as an ignored entry
            // with no physical index or offset.
            if (Expected.Mode != fmData) {
                if (Found >= 0)
                    return false;
                TidaFieldInfo Info;
                Info.Def = Expected;
                Info.PhyIndex = Info.LogIndex = Info.PhyOffset = -1;
                Info.Ignore = true;
                Info.XmlName = XmlFieldName(Expected.Name);
                List.push_back(Info);
                Found = int(List.size()) - 1;
            }
            TidaField Def = Expected;
            bool Match = Found >= 0;
            if (Match && Expected.Mode == fmData) {
                const TidaFieldInfo& Stored = List[size_t(Found)];
                // A stored ansi string is accepted for an expected unicode string and kept as
                // ansi; beyond that the engine types must agree and, for sized types, the declared
                // sizes too.
                if (Stored.Def.DataType == idaAnsiString && Def.DataType == idaUniString)
                    Def.DataType = idaAnsiString;
                Match = SameEngineType(Stored.Def.DataType, Def.DataType)
                    && (!IsSizedType(Def.DataType) || Stored.Def.DataSize == Def.DataSize);
            }
            if (Match) {
                TidaFieldInfo Info = List[size_t(Found)];
                Info.Def = Def;
                if (Def.Mode == fmData)
                    Info.LogSize = LogSizeOf(Def.DataType, Info.PhySize);
                // A matched entry is moved to the position of its expected field, so expected
                // fields come first in the caller's order and unmatched stored fields follow;
                // Position advances for every expected field, matched or not.
                List.erase(List.begin() + Found);
                List.insert(List.begin() + std::min<int>(Position, int(List.size())), Info);
            } else if (Test) {
                WriteLogFmt(mtWrn,
                    QStringLiteral(
                        "TidaNexusTable.BuildAndCheckFieldInfo: error on user-def field [%s]"),
                    {Expected.Name});
                return false;
            }
            ++Position;
        }

        // Logical offsets run over the non-ignored entries: sizes 4, an ignored field, then 2 give
        // offsets 0, -1 and 4.
        int LogIndex = 0;
        int LogOffset = 0;
        for (size_t I = 0; I < List.size(); ++I) {
            TidaFieldInfo& Info = List[I];
            Info.Index = int(I);
            if (Info.Ignore) {
                Info.LogIndex = Info.LogOffset = -1;
                Info.LogSize = 0;
            } else {
                Info.LogIndex = LogIndex++;
                Info.LogOffset = LogOffset;
            }
            LogOffset += Info.LogSize;
            if (Info.Def.Name.isEmpty()) {
                WriteLog(mtErr,
                    QStringLiteral(
                        "TidaNexusTable.BuildAndCheckFieldInfo: FFields[I].Def.Name = \"\""));
                return false;
            }
        }
        // FFields is replaced only when every check passed; any exception answers false and leaves
        // it unchanged.
        FFields = std::move(List);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TidaNexusTable::BuildAndCheckIndexInfo(const TidaIndices& Indices, bool Test)
{
    try {
        TidaIndicesInfo List;
        for (int IndexNo = 0; IndexNo < FDict->IndexCount(); ++IndexNo) {
            const TnxIndexDescriptor& Index = FDict->Index(IndexNo);
            // Record-reference keys are skipped; any other kind besides composite fails the whole
            // build.
            if (Index.KeyKind == nxkkRecordReference)
                continue;
            if (Index.KeyKind != nxkkComposite)
                return false;
            TidaIndexInfo Info;
            Info.Def.Name = Index.Name;
            Info.Def.Caption = Index.Description;
            // Primary means the dictionary's default index; descending comes from the first key
            // field, case sensitivity from the first text key field.
            Info.Def.Primary = IndexNo == FDict->DefaultIndex();
            Info.Def.Unique = !Index.AllowDups;
            QStringList Names;
            bool TextKeySeen = false;
            for (size_t Key = 0; Key < Index.KeyFields.size(); ++Key) {
                const TnxKeyFieldDescriptor& KeyField = Index.KeyFields[Key];
                const QString FieldName = FDict->Field(KeyField.FieldNo).Name;
                Names.append(FieldName);
                // Key fields without a field description still count in Definition, the ';'-joined
                // names compared with the expected definition.
                if (const TidaFieldInfo* Field = FindFieldInfo(FieldName))
                    Info.Fields.push_back(*Field);
                if (Key == 0)
                    Info.Def.Descending = !KeyField.Ascending;
                if (!TextKeySeen && NxIsTextType(FDict->Field(KeyField.FieldNo).Type)) {
                    TextKeySeen = true;
                    Info.Def.CaseSensitive = !KeyField.IgnoreCase;
                }
            }
            Info.Def.Definition = Names.join(QLatin1Char(';'));
            List.push_back(Info);
        }
        // With Test there must be at least as many stored indices as expected ones.
        if (Test && List.size() < Indices.size())
            return false;
        for (const TidaIndex& Expected : Indices) {
            TidaIndexInfo* Found = nullptr;
            for (TidaIndexInfo& Info : List)
                if (SameText(Info.Def.Name, Expected.Name)) {
                    Found = &Info;
                    break;
                }
            // Expected indices are found by name and must agree in definition and the four flags;
            // a match takes the expected caption.
            const bool Match = Found && SameText(Found->Def.Definition, Expected.Definition)
                && Found->Def.Primary == Expected.Primary && Found->Def.Unique == Expected.Unique
                && Found->Def.CaseSensitive == Expected.CaseSensitive
                && Found->Def.Descending == Expected.Descending;
            if (Match)
                Found->Def.Caption = Expected.Caption;
            else if (Test)
                return false;
        }
        // Appended to FIndices, not replacing what it already holds.
        FIndices.insert(FIndices.end(), List.begin(), List.end());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TidaNexusTable::ReadTableInfo()
{
    QByteArray Data;
    // Without a cursor or a readable stream the info is parsed from empty text.
    if (!FCursor || !FCursor->TableStreamRead(kInfoStream, Data).Ok())
        Data.clear();
    FTblInfo = TextToTableInfo(AnsiDecode(Data));
}

void TidaNexusTable::WriteTableInfo()
{
    if (FCursor)
        (void)FCursor->TableStreamWrite(kInfoStream, AnsiEncode(TableInfoToText(FTblInfo)));
}

void TidaNexusTable::Close()
{
    TidaTable::Close();
    // FDict is cleared before the cursor it points into is released.
    FDict = nullptr;
    FCursor.reset();
}

std::uint32_t TidaNexusTable::GetTimeout()
{
    // 0 when no cursor is open.
    return FCursor ? FCursor->GetTimeout() : 0;
}

void TidaNexusTable::SetTimeout(std::uint32_t Value)
{
    if (FCursor)
        FCursor->SetTimeout(Value);
}

TidaTableInfo TidaNexusTable::GetTableInfo()
{
    TidaTableInfo Info = FTblInfo;
    // The record size comes from GetRecordSize on each call rather than from the stored info.
    Info.RecordSize = GetRecordSize();
    return Info;
}

void TidaNexusTable::SetTableInfo(const TidaTableInfo& Value)
{
    FTblInfo.FileType = Value.FileType;
    FTblInfo.Version = Value.Version;
    FTblInfo.Owner = Value.Owner;
    FTblInfo.AppName = Value.AppName;
    FTblInfo.Comment = Value.Comment;
    // A creation time whose value is 0 becomes the current time; any other is kept. Only the five
    // fields copied above come from Value.
    if (FTblInfo.Created.Value == 0)
        FTblInfo.Created = Now();
    WriteTableInfo();
}

QString TidaNexusTable::GetTableParams()
{
    if (!FDict)
        return QString();
    QStringList Items;
    // The record engine is listed only when its name does not contain "DEFAULT" in any letter
    // case.
    if (!FDict->RecordEngine().toUpper().contains(QStringLiteral("DEFAULT")))
        Items.append(QStringLiteral("record-engine=") + FDict->RecordEngine());
    static const int KiB[] = {4, 8, 16, 32, 64};
    const TnxFileDescriptor& File = FDict->FileDescriptor();
    // BlockSize selects from the table: 0 gives 4, 2 gives 16, 4 gives 64, and 5 or more gives 8;
    // the result reads like "block-size=16,init-size=N,grow-size=M".
    const int Block = int(File.BlockSize) < 5 ? KiB[File.BlockSize] : 8;
    Items.append(QStringLiteral("block-size=%1").arg(Block));
    Items.append(QStringLiteral("init-size=%1").arg(File.InitialSize));
    Items.append(QStringLiteral("grow-size=%1").arg(File.GrowSize));
    return Items.join(QLatin1Char(','));
}

QString TidaNexusTable::GetXmlNames(int Index)
{
    // An out-of-range index is logged and answers empty text.
    if (Index < 0 || Index >= int(FFields.size())) {
        WriteLogFmt(
            mtErr, QStringLiteral("TidaNexusTable.GetXmlNames: Index out of bounds (%d)"), {Index});
        return QString();
    }
    return FFields[size_t(Index)].XmlName;
}

void TidaNexusTable::SetXmlNames(int Index, const QString& Name)
{
    // An out-of-range index is logged and changes nothing.
    if (Index < 0 || Index >= int(FFields.size())) {
        WriteLogFmt(
            mtErr, QStringLiteral("TidaNexusTable.SetXmlNames: Index out of bounds (%d)"), {Index});
        return;
    }
    FFields[size_t(Index)].XmlName = Name;
}

bool TidaNexusTable::Locate(const QStringList&, const TidaValues&, bool)
{
    // Always raises; this table offers no Locate.
    throw std::logic_error("Abstract Error");
}
