/*
 * Implements the back-end-independent parts of tables and queries on top of TidaDataSource. The
 * comment and application-data helpers read the whole table info through GetTableInfo, change only
 * its comment and write it back with SetTableInfo. Table streams are packed by listing their names
 * and reading each one into memory, and they are unpacked by parsing the whole input before any
 * write. Duplicate builds a second object through the back end's own table class and then copies
 * over the active index and the filters. The query's XML walks the result from First, reusing one
 * record buffer that is nulled after each row.
 */
#include "data/TidaTable.h"

#include "data/IdaNameValues.h"
#include "data/IdaTableHeader.h"
#include "foundation/Base64.h"
#include "foundation/StringListText.h"
#include "foundation/Streams.h"
#include "foundation/XmlDocument.h"

#include <atomic>
#include <limits>
#include <utility>
#include <vector>

// Table ------------------------------------------------------------------------------------------

TidaTable::TidaTable(const std::shared_ptr<IidaDatabase>& Database, const QString& Name,
    const QString& Password, const TidaFields& /*Fields*/, const TidaIndices& /*Indices*/,
    const TidaTableInfo& /*TableInfo*/, const TidaTableOpenOptions& /*OpenOptions*/,
    const TidaStoredProcedure& StoredProc,
    const TidaBeforeRestructureProcedure& /*BeforeRestructure*/)
    : TidaDataSource(Database, Name, Password)
{
    // The stored procedure is kept so that Duplicate can pass the same one to the copy's
    // constructor.
    FStoredProc = StoredProc;
}

TidaTableStateOptions TidaTable::GetStateOptions()
{
    return FStateOptions;
}

TVersion TidaTable::GetAuthenticVersion()
{
    return FAuthenticVersion;
}

QString TidaTable::GetComment()
{
    return GetTableInfo().Comment;
}

void TidaTable::SetComment(const QString& Value)
{
    // Reading the whole info and writing it back keeps every other header value as it was.
    TidaTableInfo Info = GetTableInfo();
    Info.Comment = Value;
    SetTableInfo(Info);
}

QString TidaTable::GetAppData(const QString& Name)
{
    return ListValue(SplitTextLines(GetComment()), Name);
}

void TidaTable::SetAppData(const QString& Name, const QString& Value)
{
    // The info is read again on each call, so a second SetAppData works on the comment the first
    // one wrote.
    TidaTableInfo Info = GetTableInfo();
    QStringList Lines = SplitTextLines(Info.Comment);
    SetListValue(Lines, Name, Value);
    Info.Comment = JoinTextLines(Lines);
    SetTableInfo(Info);
}

std::shared_ptr<IStream> TidaTable::GetTableStreams()
{
    QStringList Names;
    TableStreamList(Names);
    // The count is written as two bytes, so a list longer than 65535 names is cut to its first
    // 65535; with 70000 names, the last 4465 are not packed.
    if (Names.size() > std::numeric_limits<std::uint16_t>::max())
        Names.resize(std::numeric_limits<std::uint16_t>::max());
    auto Packed = std::make_shared<TMemoryStream>();
    IStreamWriteWord(*Packed, static_cast<std::uint16_t>(Names.size()));
    for (const QString& Name : Names) {
        // Each name gets a fresh stream, so one stream's bytes never carry over into the next
        // entry.
        TMemoryStream Content;
        TableStreamRead(Name, Content);
        IStreamWriteStr(*Packed, Name);
        IStreamWriteStream(*Packed, &Content);
    }
    return Packed;
}

void TidaTable::SetTableStreams(const std::shared_ptr<IStream>& Value)
{
    // The last error is reset first, so a successful call, or a null Value, leaves it empty.
    FLastError = EmptyIdaError;
    std::vector<std::pair<QString, std::shared_ptr<IStream>>> Entries;
    try {
        if (!Value)
            return;
        IStream& Packed = *Value;
        const std::int64_t Size = Packed.GetSize();
        // Need checks only that a length prefix is still present in the bytes left; a stream of 3
        // bytes read from position 0 passes Need(2) for the count, then throws at Need(4) with 1
        // byte left.
        const auto Need = [&Packed, Size](std::int64_t Count) {
            if (Count > Size - Packed.GetPosition())
                throw EStreamError("the packed table streams end early");
        };
        Need(2);
        const std::uint16_t Count = IStreamReadWord(Packed);
        for (std::uint16_t I = 0; I < Count; ++I) {
            Need(4);
            QString Name = IStreamReadStr(Packed);
            Need(8);
            std::shared_ptr<IStream> Content = IStreamReadStream(Packed);
            // A read that yields no stream becomes an empty memory stream, so TableStreamWrite
            // always gets an object.
            if (!Content)
                Content = std::make_shared<TMemoryStream>();
            Entries.emplace_back(std::move(Name), std::move(Content));
        }
    } catch (const std::exception& E) {
        // Any exception from the parse, including those from the read helpers, becomes idaError
        // with its text after the method name.
        FLastError = TIdaError::Make(idaError,
            QStringLiteral("TidaTable.SetTableStreams: %1").arg(QString::fromUtf8(E.what())));
        CheckLastError();
        return;
    }
    // The writes run outside the try, in packed order; a name that appears twice is written twice,
    // and the later content is written last.
    for (auto& [Name, Content] : Entries)
        TableStreamWrite(Name, *Content);
}

void TidaTable::TableStreamClear()
{
    // The names are listed in full before any delete, so the deletes do not change the list being
    // walked.
    QStringList Names;
    TableStreamList(Names);
    for (const QString& Name : Names)
        TableStreamDelete(Name);
}

bool TidaTable::RecordWrite(const void* Rec)
{
    // A found key means the record exists, so RecordModify replaces it; otherwise RecordAdd
    // inserts Rec. The result is that of whichever call ran.
    if (Seek(Rec, true, 0, rdForward))
        return RecordModify(Rec, true);
    return RecordAdd(Rec);
}

std::shared_ptr<IidaDataSource> TidaTable::Duplicate()
{
    FLastError = EmptyIdaError;
    // Only three state flags carry over, one to one: a read-only, in-memory table gives a copy
    // opened with ooReadOnly and ooInMemory.
    TidaTableOpenOptions Options;
    if (FStateOptions.Contains(soReadOnly))
        Options.Include(ooReadOnly);
    if (FStateOptions.Contains(soInMemory))
        Options.Include(ooInMemory);
    if (FStateOptions.Contains(soTemporary))
        Options.Include(ooTemporary);
    try {
        const TidaTableClass TableClass = GetTableClass();
        std::shared_ptr<IidaTable> Copy = TableClass(FDatabase, FName, FPassword, GetFieldDefs(),
            GetIndexDefs(), TidaTableInfo(), Options, FStoredProc, nullptr);
        // A class that returns no object is reported as idaTblUnknown through the catch below.
        if (!Copy)
            throw EidaException(TIdaError(idaTblUnknown));
        // For a TidaDatabase, its reference count is raised for the copy, and the copy is marked
        // as holding that reference.
        if (auto* Counted = dynamic_cast<TidaDatabase*>(FDatabase.get())) {
            Counted->ReferenceOpen();
            if (auto* Source = dynamic_cast<TidaDataSource*>(Copy.get()))
                Source->DatabaseReferenced();
        }
        Copy->SetActiveIndex(FActiveIndex);
        // Filters are applied again in list order. The first that fails closes the copy and
        // returns empty with the copy's error, or idaError when the copy left none; this path adds
        // no database or table name.
        for (const TidaFilterInfo& Filter : FFilters) {
            if (!Copy->FilterApply(Filter.Name, Filter.Definition)) {
                FLastError = Copy->GetLastError();
                if (FLastError.Number == idaNone)
                    FLastError = TIdaError(idaError);
                Copy->Close();
                return nullptr;
            }
        }
        return Copy;
    } catch (const std::exception& E) {
        FLastError = ExceptionToIdaError(E);
    } catch (...) {
        FLastError = TIdaError(idaError);
    }
    // Exceptions arrive here; an error number of idaNone becomes idaError, and the database and
    // table names are added.
    if (FLastError.Number == idaNone)
        FLastError = TIdaError(idaError);
    FLastError.DatabaseName = FDatabase ? FDatabase->GetName() : QString();
    FLastError.TableName = FName;
    return nullptr;
}

void TidaTable::RecordInfo(const void* Rec, QStringList& Strings)
{
    TidaDataSource::RecordInfo(Rec, Strings);
}

// Query ------------------------------------------------------------------------------------------

TidaQuery::TidaQuery(const std::shared_ptr<IidaDatabase>& Database, const QString& Passwords,
    const QString& Query, std::uint32_t /*Timeout*/)
    : TidaDataSource(Database, QString(), Passwords)
    , FQuery(Query)
{
    // The counter is atomic and shared by every query made with this constructor, so the first
    // gets "TidaQuery(1)" and the next "TidaQuery(2)", even across threads.
    static std::atomic<std::uint64_t> Serial {0};
    FName = QStringLiteral("TidaQuery(%1)").arg(++Serial);
}

// This constructor does not touch the counter, so FName stays empty.
TidaQuery::TidaQuery(const std::shared_ptr<IidaDatabase>& Database, const QString& Query)
    : TidaDataSource(Database, QString(), QString())
    , FQuery(Query)
{
}

QString TidaQuery::GetQuery()
{
    return FQuery;
}

int TidaQuery::GetRowsAffected()
{
    return FRowsAffected;
}

std::shared_ptr<IXmlDocument> TidaQuery::XML(const QString& RootNodeName, bool FldDesc, bool BinRec)
{
    std::shared_ptr<IXmlDocument> Document = TXmlDocument::Create(RootNodeName);
    const std::shared_ptr<IXmlNode> Root = Document->GetDocumentElement();
    if (FldDesc) {
        Root->Write(QStringLiteral("query-text"), FQuery);
        const std::shared_ptr<IXmlNode> Fields = Root->Write(QStringLiteral("fields"), Variant());
        for (const TidaFieldInfo& Info : FFields) {
            const std::shared_ptr<IXmlNode> Field
                = Fields->Write(QStringLiteral("field"), Variant());
            Field->Write(QStringLiteral("name"),
                Info.XmlName.isEmpty() ? XmlFieldName(Info.Def.Name) : Info.XmlName);
            const TidaFieldType Type = Info.Def.DataType;
            // A type number outside the name table is written as empty text rather than read past
            // IdaFieldTypeNames.
            const std::shared_ptr<IXmlNode> DataType = Field->Write(QStringLiteral("data-type"),
                Type < kIdaFieldTypeCount ? IdaFieldTypeNames[Type] : QString());
            if (Info.Def.DataSize != 0)
                DataType->SetAttributes(QStringLiteral("size"), Info.Def.DataSize);
        }
    }
    const std::shared_ptr<IXmlNode> Records = Root->Write(QStringLiteral("records"), Variant());
    Records->SetAttributes(QStringLiteral("readed"), FRowsReaded);
    Records->SetAttributes(QStringLiteral("affected"), FRowsAffected);
    // The counts are written even for an empty result. With FRowsReaded at 0 or below, the
    // document ends after them and the cursor is not moved.
    if (FRowsReaded <= 0)
        return Document;
    // The buffer has at least one byte, so data() points to storage even when the record size is
    // 0.
    std::vector<std::uint8_t> Rec(static_cast<std::size_t>(std::max(GetRecordSize(), 1)), 0);
    auto Images = std::make_shared<TMemoryStream>();
    First();
    while (RecordRead(Rec.data(), true)) {
        if (BinRec)
            RecordToStream(Rec.data(), Images, true);
        else
            Records->Add(RecordToXML(Rec.data(), true, false)->GetDocumentElement());
        // The buffer is nulled after each row, so each read starts from a null buffer.
        RecordNull(Rec.data());
        if (!Next())
            break;
    }
    RecordNull(Rec.data());
    // With BinRec, every row goes into one memory stream, which is encoded once, after the loop,
    // as the text of "records".
    if (BinRec)
        Records->SetValue(EncodeBinToText(Images->Bytes()));
    return Document;
}

void TidaQuery::RecordInfo(const void* Rec, QStringList& Strings)
{
    TidaDataSource::RecordInfo(Rec, Strings);
}
