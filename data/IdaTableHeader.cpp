/*
 * Shared helpers for table headers and the record layout. They turn header info into comma text of
 * name=value pairs and back, lay out field offsets and sizes in the record buffer, derive XML
 * names for fields, and give the XML form of a record. FieldsInfoOf packs data fields one after
 * another and gives every other field offset -1; IsXmlRecordField relies on that offset to pick
 * stored fields. Values pass through XmlFieldValue on the way out and ValueFromXml on the way in,
 * and the code="3to4" attribute links the two for coded text.
 */
#include "data/IdaTableHeader.h"

#include "data/IdaNameValues.h"
#include "foundation/StringListText.h"
#include "data/TidaDataSource.h"
#include "foundation/Base64.h"
#include "foundation/Log.h"
#include "foundation/Streams.h"
#include "foundation/TextForms.h"
#include "foundation/TextRules.h"

#include <QStringList>

#include <limits>

namespace {

const QString kFileType = QStringLiteral("file-type");
const QString kVersion = QStringLiteral("version");
const QString kOwner = QStringLiteral("owner-public-id");
const QString kAppName = QStringLiteral("app-name");
const QString kCreated = QStringLiteral("created");
const QString kComment = QStringLiteral("comment");
const QString kRecord = QStringLiteral("record");
const QString kCode = QStringLiteral("code");
const QString kBase64Code = QStringLiteral("3to4");
// A description longer than 64 characters is cut to 61 and given "...", so the result never
// exceeds 64 characters.
constexpr int kDescriptionMax = 64;
constexpr int kDescriptionCut = 61;

// The value read from a "record" child by the field's type; null when empty or unreadable.
TidaValue ValueFromXml(const TidaField& Field, const IXmlNode& Node)
{
    // A missing value gives null before any parsing is tried.
    const Variant Stored = Node.GetValue();
    if (Stored.IsNull())
        return TidaValue();
    try {
        const QString Text = Stored.ToString();
        switch (Field.DataType) {
        case idaSingle:
        case idaDouble:
        case idaExtended:
            // Numbers and dates are parsed from the dot and ISO forms that XmlFieldValue writes.
            return TidaValue(StrDotToFloat(Text, 0));
        case idaDate:
        case idaTime:
        case idaDateTime:
            return TidaValue(IsoToDateTime(Text));
        case idaByteArray:
            // For binary types, empty text means no value rather than an empty array or stream.
            return Text.isEmpty() ? TidaValue() : TidaValue(DecodeTextToBytes(Text));
        case idaBlob:
        case idaPicture:
            return Text.isEmpty() ? TidaValue() : TidaValue(DecodeTextToNewIStream(Text));
        case idaUniText:
        case idaAnsiText:
            // Text fields are decoded only when they carry code="3to4"; otherwise the element text
            // is taken as it is.
            if (Node.GetAttributes(kCode).ToString() != kBase64Code)
                return TidaValue(Text);
            return TidaValue(
                Field.DataType == idaUniText ? DecodeTextToUniStr(Text) : DecodeTextToStr(Text));
        default:
            // Other types keep the raw Variant and leave the conversion to the field writer.
            return TidaValue(Stored);
        }
    } catch (const std::exception&) {
        // A parse failure yields null, which RecordFromXML writes as an empty field.
        return TidaValue();
    }
}

// The child of Root holding Field: under its name, else under one of its old names.
std::shared_ptr<IXmlNode> FieldNode(const IXmlNode& Root, const TidaField& Field)
{
    // OldName holds ";"-separated former names, tried in order after the current one, so XML saved
    // under an earlier name still loads.
    if (std::shared_ptr<IXmlNode> Node = Root.Find(XmlFieldName(Field.Name)))
        return Node;
    for (const QString& OldName : Field.OldName.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (std::shared_ptr<IXmlNode> Node = Root.Find(XmlFieldName(OldName)))
            return Node;
    return nullptr;
}

}  // namespace

bool IsReservedTableStream(const QString& Name)
{
    return SameText(Name, kInfoTableStream) || SameText(Name, kDictTableStream);
}

QString TableInfoToText(const TidaTableInfo& Info)
{
    QStringList List;
    // Entries are set in a fixed order. SetListValue skips empty values, so an empty AppName or
    // Comment leaves no entry at all.
    SetListValue(List, kFileType, QString::number(Info.FileType));
    SetListValue(List, kVersion, Info.Version.ToString());
    SetListValue(List, kOwner, QString::number(Info.Owner));
    SetListValue(List, kAppName, Info.AppName);
    SetListValue(List, kCreated, DateTimeToIso(Info.Created, true));
    SetListValue(List, kComment, Info.Comment);
    return GetCommaText(List);
}

TidaTableInfo TextToTableInfo(const QString& Text)
{
    TidaTableInfo Info;
    // Empty text gives a default-initialized TidaTableInfo.
    if (Text.isEmpty())
        return Info;
    try {
        QStringList List;
        SetCommaText(List, Text);
        // The file type is read as an integer and cut to its low byte, so 258 becomes 2; a missing
        // value passes 0 as the default.
        Info.FileType = static_cast<TidaFileType>(
            static_cast<std::uint8_t>(IntOrDefault(ListValue(List, kFileType), 0)));
        StrToVersion(Info.Version, ListValue(List, kVersion));
        std::uint64_t Owner = 0;
        // An owner that does not parse, or that exceeds the 32-bit range such as 4294967296,
        // leaves Info.Owner at its default.
        if (ParseUInt64(ListValue(List, kOwner), Owner)
            && Owner <= std::numeric_limits<std::uint32_t>::max())
            Info.Owner = static_cast<std::uint32_t>(Owner);
        Info.AppName = ListValue(List, kAppName);
        Info.Created = IsoToDateTime(ListValue(List, kCreated));
        Info.Comment = ListValue(List, kComment);
    } catch (const std::exception&) {
        // Any exception discards everything read so far.
        return TidaTableInfo();
    }
    return Info;
}

int FieldDataSize(const TidaField& Field)
{
    // Fields of any other mode take no room in the record.
    if (Field.Mode != fmData)
        return 0;
    if (Field.DataType == idaByteArray)
        return Field.DataSize;
    // Byte arrays use their declared size, other types use the per-type table, and a type beyond
    // the table gets 0 bytes.
    return Field.DataType < kIdaFieldTypeCount ? IdaFieldTypeSizes[Field.DataType] : 0;
}

TidaFieldsInfo FieldsInfoOf(const TidaFields& Fields)
{
    TidaFieldsInfo Infos;
    Infos.reserve(Fields.size());
    // Data fields are packed back to back without padding, so sizes 4, 8 and 4 get offsets 0, 4
    // and 12. LogIndex counts only data fields.
    int Offset = 0;
    int Stored = 0;
    for (const TidaField& Field : Fields) {
        TidaFieldInfo Info;
        Info.Def = Field;
        Info.Index = static_cast<int>(Infos.size());
        Info.XmlName = XmlFieldName(Field.Name);
        if (Field.Mode == fmData) {
            Info.LogIndex = Stored++;
            Info.LogOffset = Offset;
            Info.LogSize = FieldDataSize(Field);
            Offset += Info.LogSize;
        } else {
            // Non-data fields get -1 and Ignore, so the stream and XML conversions skip them.
            Info.LogIndex = Info.LogOffset = -1;
            Info.Ignore = true;
        }
        Infos.push_back(Info);
    }
    return Infos;
}

QString XmlFieldName(const QString& FieldName)
{
    // Lower-cases the name, keeps a-z and 0-9, turns "_" into "-" and any other character into
    // "_"; for example "Unit_Price 2" becomes "unit-price_2".
    QString Result = FieldName.toLower();
    for (QChar& Char : Result) {
        const char16_t Unit = Char.unicode();
        if ((Unit >= u'0' && Unit <= u'9') || (Unit >= u'a' && Unit <= u'z'))
            continue;
        Char = Unit == u'_' ? QLatin1Char('-') : QLatin1Char('_');
    }
    return Result;
}

QString DateTimeToSqlTimestamp(TDateTime Value)
{
    return QStringLiteral("TIMESTAMP '")
        + FormatDateTime(QStringLiteral("YYYY-MM-DD HH\":\"NN\":\"SS"), Value) + QLatin1Char('\'');
}

void CloseAndNil(std::shared_ptr<IidaDataSource>& Source)
{
    if (!Source)
        return;
    // Only a TidaDataObject is closed; any other source is logged as an error. The reference is
    // dropped in both cases.
    if (auto* Object = dynamic_cast<TidaDataObject*>(Source.get()))
        Object->Close();
    else
        WriteLog(mtErr, QStringLiteral("CloseAndNil: Source není potomek TidaDataObject"));
    Source.reset();
}

QByteArray BufferToBytes(const void* Buffer, int Count)
{
    // A zero or negative count, or a null buffer, gives an empty array.
    if (Count <= 0 || !Buffer)
        return QByteArray();
    return QByteArray(static_cast<const char*>(Buffer), Count);
}

Variant XmlFieldValue(TidaFieldType Type, const TidaValue& Value, bool& Coded)
{
    // Coded is reset first and set only for byte arrays, blobs and the two text types, whose
    // values are encoded to text; callers then add code="3to4".
    Coded = false;
    if (Value.IsNull())
        return Variant();
    try {
        switch (Type) {
        case idaSingle:
        case idaDouble:
        case idaExtended:
            return FloatToStrDot(Value.AsDouble(), 10, false);
        case idaDate:
        case idaTime:
        case idaDateTime:
            return DateTimeToIso(Value.AsDateTime(), true);
        case idaByteArray:
            Coded = true;
            return EncodeBinToText(Value.AsBytes());
        case idaBlob:
        case idaPicture:
            // A blob value that is not a stream, or that holds a null stream, is written as null.
            if (Value.Kind() != TidaValue::vkStream || !Value.AsStream())
                return Variant();
            Coded = true;
            return EncodeIStreamToText(Value.AsStream().get());
        case idaUniText:
            Coded = true;
            return EncodeUniStrToText(Value.AsString());
        case idaAnsiText:
            Coded = true;
            return EncodeStrToText(Value.AsString());
        default:
            return Value.AsString();
        }
    } catch (const std::exception&) {
        // A failed conversion resets Coded, so no code attribute is added to the null value.
        Coded = false;
        return Variant();
    }
}

std::shared_ptr<IXmlDocument> RecordToXML(
    const TidaFields& Fields, const void* Rec, bool WithBlobs, bool SaveCaptions)
{
    // Computes the layout from the bare field list on each call.
    return RecordToXML(FieldsInfoOf(Fields), Rec, WithBlobs, SaveCaptions);
}

std::shared_ptr<IXmlDocument> RecordToXML(
    const TidaFieldsInfo& Fields, const void* Rec, bool WithBlobs, bool SaveCaptions)
{
    std::shared_ptr<IXmlDocument> Document = TXmlDocument::Create(kRecord);
    const std::shared_ptr<IXmlNode> Root = Document->GetDocumentElement();
    for (const TidaFieldInfo& Info : Fields) {
        if (!IsXmlRecordField(Info, WithBlobs))
            continue;
        try {
            const TidaValue Stored = IdaFieldRead(Info, Rec);
            bool Coded = false;
            const Variant Value = XmlFieldValue(Info.Def.DataType, Stored, Coded);
            // The element name is derived from Def.Name here, not from the precomputed XmlName. A
            // null node skips the caption and code attributes.
            const std::shared_ptr<IXmlNode> Node = Root->Write(XmlFieldName(Info.Def.Name), Value);
            if (!Node)
                continue;
            if (SaveCaptions) {
                Node->SetCaption(Info.Def.Caption);
                // The display text is compared with the stored XML text, and a description is
                // written only when they differ.
                const QString Display = IdaDisplayText(Info.Def.DataType, Stored);
                if (Display != Value.ToString())
                    Node->SetDescription(XmlDescriptionText(Display));
            }
            if (Coded)
                Node->SetAttributes(kCode, kBase64Code);
        } catch (const std::exception&) {
            // a field that cannot be written is left out
        }
    }
    return Document;
}

void RecordFromXML(const TidaFields& Fields, void* Rec, const std::shared_ptr<IXmlDocument>& Xml)
{
    RecordFromXML(FieldsInfoOf(Fields), Rec, Xml);
}

void RecordFromXML(
    const TidaFieldsInfo& Fields, void* Rec, const std::shared_ptr<IXmlDocument>& Xml)
{
    // A missing document or an unnamed root returns quietly, while a root with another name is
    // logged.
    const std::shared_ptr<IXmlNode> Root = Xml ? Xml->GetDocumentElement() : nullptr;
    if (!Root || Root->GetName().isEmpty())
        return;
    if (Root->GetName() != kRecord) {
        WriteLog(mtErr,
            QStringLiteral("TidaDataSource.RecordFromXML: unexcepted document element name"));
        return;
    }
    for (const TidaFieldInfo& Info : Fields) {
        // Every stored field is visited, blobs and texts included, so a field absent from the XML
        // is cleared to null rather than left as it was.
        if (!IsXmlRecordField(Info, true))
            continue;
        const std::shared_ptr<IXmlNode> Node = FieldNode(*Root, Info.Def);
        const TidaValue Value = Node ? ValueFromXml(Info.Def, *Node) : TidaValue();
        try {
            IdaFieldWrite(Info, Rec, Value);
        } catch (const std::exception&) {
            // If the value cannot be written, the field is set to null instead, so one bad element
            // does not stop the rest.
            IdaFieldWrite(Info, Rec, TidaValue());
        }
    }
}

bool IsXmlRecordField(const TidaFieldInfo& Info, bool WithBlobs)
{
    // This repeats the stored-field test of the stream form. Without blobs, blob, picture and both
    // long text types are also left out.
    if (Info.Def.Mode != fmData || Info.Ignore || Info.LogOffset < 0)
        return false;
    const TidaFieldType Type = Info.Def.DataType;
    return WithBlobs
        || !(Type == idaBlob || Type == idaPicture || Type == idaUniText || Type == idaAnsiText);
}

QString XmlDescriptionText(const QString& Display)
{
    if (Display.size() > kDescriptionMax)
        return Display.left(kDescriptionCut) + QStringLiteral("...");
    return Display;
}
