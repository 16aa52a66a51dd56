/*
 * Describes the layout of a table: its fields and indices, the rules that make a layout valid, a
 * compact JSON text form of it, and a record that holds one value per field. A table indexed by
 * field type gives each type's name, its nominal size and whether a table may store it; sizing,
 * validation and name lookup all read from it. Index 0 is always the sequential index built by the
 * constructor: validation, key-field adding and the text form skip it, and FromText relies on the
 * constructor to recreate it. FromText fills a fresh dictionary, validates it, and replaces this
 * one only on success.
 */
#include "platform/nexus/NxDictionary.h"

#include "foundation/TextRules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

struct TnxTypeInfo
{
    const char* Name;
    // Names are matched exactly by NxFieldTypeName and NxFieldTypeFromName.
    int Size;  // bytes in the nominal record image; -1: from the field's units
    bool Storable;  // can be a field of a table
};

// Indexed by TnxFieldType.
constexpr TnxTypeInfo kTypeInfo[] = {
    {"nxtBoolean", 1, true},
    {"nxtChar", 1, true},
    {"nxtWideChar", 2, true},
    {"nxtByte", 1, true},
    {"nxtWord16", 2, true},
    {"nxtWord32", 4, true},
    {"nxtInt8", 1, true},
    {"nxtInt16", 2, true},
    {"nxtInt32", 4, true},
    {"nxtInt64", 8, true},
    {"nxtAutoInc", 4, true},
    {"nxtSingle", 4, true},
    {"nxtDouble", 8, true},
    {"nxtExtended", 10, true},
    {"nxtCurrency", 8, true},
    {"nxtDate", 4, true},
    {"nxtTime", 4, true},
    {"nxtDateTime", 8, true},
    {"nxtInterval", 12, false},
    {"nxtBlob", 8, true},
    {"nxtBlobMemo", 8, true},
    {"nxtBlobGraphic", 8, true},
    {"nxtByteArray", -1, true},
    {"nxtShortString", -1, true},
    {"nxtNullString", -1, true},
    {"nxtWideString", -1, true},
    {"nxtBlobWideMemo", 8, true},
    {"nxtRecRev", 4, false},
    {"nxtGuid", 16, false},
    {"nxtBCD", 17, false},
    {"nxtFmtBCD", 34, false},
    {"nxtRefNr", 8, false},
};
// Adding a field type without a row here fails to compile.
static_assert(std::size(kTypeInfo) == nxtRefNr + 1);

constexpr int kMaxFields
    = 1900;  // SQLite allows 2000 columns per table, the record number included

// Example: a ShortString with Units 10 takes 11 bytes, a WideString with Units 10 takes 22, and a
// ByteArray with Units 10 takes 10.
int TypeSize(const TnxFieldDescriptor& Field)
{
    const int Size = kTypeInfo[Field.Type].Size;
    if (Size >= 0)
        return Size;
    switch (Field.Type) {
    case nxtWideString:
        return int(Field.Units + 1) * 2;
    case nxtShortString:
    case nxtNullString:
        return int(Field.Units + 1);
    default:
        return int(Field.Units);
    }
}

TnxResult CheckField(const TnxFieldDescriptor& Field)
{
    const TnxResult Bad(nxeInvalidFieldDef, Field.Name);
    // Names starting with '$' are refused because "$rid" is the record-number column of every
    // table file.
    if (!NxIsValidObjectName(Field.Name) || Field.Name.front() == u'$')
        return Bad;
    // Types past the table, and types marked not storable, are refused.
    if (Field.Type > nxtRefNr || !kTypeInfo[Field.Type].Storable)
        return Bad;
    switch (Field.Type) {
    case nxtShortString:
        return Field.Units >= 1 && Field.Units <= 255 ? TnxResult() : Bad;
    case nxtByteArray:
    case nxtWideString:
    case nxtNullString:
        return Field.Units >= 1 && Field.Units <= 65535 ? TnxResult() : Bad;
    default:
        return {};
    }
}

}  // namespace

TnxDataDictionary::TnxDataDictionary()
{
    // Index 0 is a record-reference index with no key fields and no duplicates.
    TnxIndexDescriptor Sequential;
    Sequential.Name = QStringLiteral("Sequential Access Index");
    Sequential.KeyKind = nxkkRecordReference;
    Sequential.AllowDups = false;
    FIndices.push_back(std::move(Sequential));
}

int TnxDataDictionary::AddField(const QString& Name, const QString& Description, TnxFieldType Type,
    quint32 Units, quint32 Decimals, bool Required)
{
    // Fields are added unchecked; Validate checks them later.
    FFields.push_back({Name, Description, Type, Units, Decimals, Required});
    return int(FFields.size()) - 1;
}

int TnxDataDictionary::FieldByName(const QString& Name) const
{
    // The first name that SameName accepts wins; -1 means there is none.
    for (size_t FieldNo = 0; FieldNo < FFields.size(); ++FieldNo) {
        if (SameName(FFields[FieldNo].Name, Name))
            return int(FieldNo);
    }
    return -1;
}

int TnxDataDictionary::AddIndex(const QString& Name, bool AllowDups, const QString& Description)
{
    TnxIndexDescriptor Index;
    Index.Name = Name;
    Index.Description = Description;
    Index.AllowDups = AllowDups;
    FIndices.push_back(std::move(Index));
    return int(FIndices.size()) - 1;
}

void TnxDataDictionary::AddKeyField(int IndexNo, const TnxKeyFieldDescriptor& KeyField)
{
    // Index 0 and out-of-range numbers are ignored silently, so the sequential index never gains
    // key fields.
    if (IndexNo > 0 && IndexNo < IndexCount())
        FIndices[size_t(IndexNo)].KeyFields.push_back(KeyField);
}

int TnxDataDictionary::IndexByName(const QString& Name) const
{
    for (size_t IndexNo = 0; IndexNo < FIndices.size(); ++IndexNo) {
        if (SameName(FIndices[IndexNo].Name, Name))
            return int(IndexNo);
    }
    return -1;
}

int TnxDataDictionary::BookmarkSize(int IndexNo) const
{
    // Each existing index gives an 8-byte bookmark, and any other number gives 0.
    return IndexNo >= 0 && IndexNo < IndexCount() ? 8 : 0;
}

int TnxDataDictionary::RecordLength() const
{
    // Example: an Int32 and a ShortString with Units 10 give offsets 1 and 5 and a record length
    // of 5 + 11 = 16.
    return FieldCount() == 0 ? 0 : FieldOffset(FieldCount() - 1) + FieldLength(FieldCount() - 1);
}

int TnxDataDictionary::FieldOffset(int FieldNo) const
{
    // A leading area of one bit per field, rounded up to whole bytes (9 fields take 2), comes
    // before the field images.
    int Offset = (FieldCount() + 7) / 8;
    for (int Before = 0; Before < FieldNo && Before < FieldCount(); ++Before)
        Offset += FieldLength(Before);
    return Offset;
}

int TnxDataDictionary::FieldLength(int FieldNo) const
{
    return FieldNo >= 0 && FieldNo < FieldCount() ? TypeSize(Field(FieldNo)) : 0;
}

TnxResult TnxDataDictionary::Validate() const
{
    // A table needs between 1 and kMaxFields fields.
    if (FFields.empty() || FFields.size() > size_t(kMaxFields))
        return nxeInvalidFieldDef;
    int AutoIncCount = 0;
    for (size_t FieldNo = 0; FieldNo < FFields.size(); ++FieldNo) {
        const TnxFieldDescriptor& Field = FFields[FieldNo];
        if (const TnxResult Result = CheckField(Field); !Result.Ok())
            return Result;
        // A lookup that finds an earlier field means the name is a duplicate under SameName.
        if (FieldByName(Field.Name) != int(FieldNo))
            return {nxeInvalidFieldDef, Field.Name};
        AutoIncCount += Field.Type == nxtAutoInc ? 1 : 0;
    }
    if (AutoIncCount > 1)
        return nxeInvalidFieldDef;
    for (size_t IndexNo = 1; IndexNo < FIndices.size(); ++IndexNo) {
        const TnxIndexDescriptor& Index = FIndices[IndexNo];
        const TnxResult Bad(nxeInvalidIndexDef, Index.Name);
        if (!NxIsValidObjectName(Index.Name) || IndexByName(Index.Name) != int(IndexNo))
            return Bad;
        // User indices must be composite, with at least one key field, and each key field must be
        // an existing non-blob field.
        if (Index.KeyKind != nxkkComposite || Index.KeyFields.empty())
            return Bad;
        for (const TnxKeyFieldDescriptor& Key : Index.KeyFields) {
            if (Key.FieldNo < 0 || Key.FieldNo >= FieldCount()
                || NxIsBlobType(Field(Key.FieldNo).Type))
                return Bad;
        }
    }
    // The default index may be any existing index, the sequential one included.
    if (FDefaultIndex < 0 || FDefaultIndex >= IndexCount())
        return nxeInvalidIndexDef;
    return {};
}

QByteArray TnxDataDictionary::ToText() const
{
    // Key fields are written by field name rather than by number, and index 0 is left out.
    QJsonObject File {{"blockSize", int(FFile.BlockSize)},
        {"initialSize", qint64(FFile.InitialSize)}, {"growSize", qint64(FFile.GrowSize)},
        {"description", FFile.Description}};
    QJsonArray Fields;
    for (const TnxFieldDescriptor& Field : FFields) {
        Fields.append(QJsonObject {{"name", Field.Name}, {"description", Field.Description},
            {"type", NxFieldTypeName(Field.Type)}, {"units", qint64(Field.Units)},
            {"decimals", qint64(Field.Decimals)}, {"required", Field.Required}});
    }
    QJsonArray Indices;
    for (size_t IndexNo = 1; IndexNo < FIndices.size(); ++IndexNo) {
        const TnxIndexDescriptor& Index = FIndices[IndexNo];
        QJsonArray Keys;
        for (const TnxKeyFieldDescriptor& Key : Index.KeyFields) {
            Keys.append(
                QJsonObject {{"field", Field(Key.FieldNo).Name}, {"ascending", Key.Ascending},
                    {"ignoreCase", Key.IgnoreCase}, {"locale", qint64(Key.LocaleId)}});
        }
        Indices.append(QJsonObject {{"name", Index.Name}, {"description", Index.Description},
            {"allowDups", Index.AllowDups}, {"keyFields", Keys}});
    }
    const QJsonObject Root {{"file", File}, {"encryptionEngine", FEncryptionEngine},
        {"recordEngine", FRecordEngine}, {"fields", Fields}, {"indices", Indices},
        {"defaultIndex", FDefaultIndex}};
    return QJsonDocument(Root).toJson(QJsonDocument::Compact);
}

bool TnxDataDictionary::FromText(const QByteArray& Text)
{
    QJsonParseError Error;
    const QJsonDocument Document = QJsonDocument::fromJson(Text, &Error);
    if (Error.error != QJsonParseError::NoError || !Document.isObject())
        return false;
    const QJsonObject Root = Document.object();
    TnxDataDictionary Result;
    const QJsonObject File = Root.value("file").toObject();
    const int BlockSize = File.value("blockSize").toInt();
    // Any false return leaves this dictionary untouched, because all work goes into the local
    // Result.
    if (BlockSize < nxbs4k || BlockSize > nxbs64k)
        return false;
    Result.FFile.BlockSize = TnxBlockSize(BlockSize);
    // Missing numbers read as 0 and are cast to quint32.
    Result.FFile.InitialSize = quint32(File.value("initialSize").toInteger());
    Result.FFile.GrowSize = quint32(File.value("growSize").toInteger());
    Result.FFile.Description = File.value("description").toString();
    Result.FEncryptionEngine = Root.value("encryptionEngine").toString();
    Result.FRecordEngine = Root.value("recordEngine").toString();
    for (const QJsonValue& Value : Root.value("fields").toArray()) {
        const QJsonObject Field = Value.toObject();
        const int Type = NxFieldTypeFromName(Field.value("type").toString());
        if (Type < 0)
            return false;
        Result.AddField(Field.value("name").toString(), Field.value("description").toString(),
            TnxFieldType(Type), quint32(Field.value("units").toInteger()),
            quint32(Field.value("decimals").toInteger()), Field.value("required").toBool());
    }
    for (const QJsonValue& Value : Root.value("indices").toArray()) {
        const QJsonObject Index = Value.toObject();
        const int IndexNo = Result.AddIndex(Index.value("name").toString(),
            Index.value("allowDups").toBool(), Index.value("description").toString());
        for (const QJsonValue& KeyValue : Index.value("keyFields").toArray()) {
            const QJsonObject Key = KeyValue.toObject();
            const int FieldNo = Result.FieldByName(Key.value("field").toString());
            if (FieldNo < 0)
                return false;
            Result.AddKeyField(IndexNo,
                {FieldNo, Key.value("ascending").toBool(), Key.value("ignoreCase").toBool(),
                    quint32(Key.value("locale").toInteger())});
        }
    }
    // A missing default index reads as 0, the sequential index.
    Result.FDefaultIndex = Root.value("defaultIndex").toInt();
    if (!Result.Validate().Ok())
        return false;
    *this = std::move(Result);
    return true;
}

QString NxFieldTypeName(TnxFieldType Type)
{
    // A type past the table gives an empty name.
    return Type <= nxtRefNr ? QString::fromLatin1(kTypeInfo[Type].Name) : QString();
}

int NxFieldTypeFromName(const QString& Name)
{
    for (int Type = 0; Type <= nxtRefNr; ++Type) {
        // The comparison is exact and case-sensitive; -1 means no type has that name.
        if (Name == QLatin1String(kTypeInfo[Type].Name))
            return Type;
    }
    return -1;
}

bool NxIsBlobType(TnxFieldType Type)
{
    return Type == nxtBlob || Type == nxtBlobMemo || Type == nxtBlobGraphic
        || Type == nxtBlobWideMemo;
}

bool NxIsTextType(TnxFieldType Type)
{
    return Type == nxtChar || Type == nxtWideChar || Type == nxtShortString || Type == nxtNullString
        || Type == nxtWideString;
}

TnxRecord::TnxRecord(const TnxDataDictionary& Dictionary)
    : FValues(size_t(Dictionary.FieldCount()))
{
}

// A negative count gives an empty record.
TnxRecord::TnxRecord(int FieldCount)
    : FValues(size_t(std::max(FieldCount, 0)))
{
}

void TnxRecord::InitRecord()
{
    for (TnxValue& Value : FValues)
        Value = std::monostate();
}

bool TnxRecord::IsRecordFieldNull(int FieldNo) const
{
    return NxIsNull(GetRecordField(FieldNo));
}

const TnxValue TnxRecord::kNullValue;

void TnxRecord::SetRecordField(int FieldNo, TnxValue Value)
{
    // Writes to out-of-range field numbers are ignored.
    if (FieldNo >= 0 && FieldNo < FieldCount())
        FValues[size_t(FieldNo)] = std::move(Value);
}
