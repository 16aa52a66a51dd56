// Record conversions of the data source: XML document and text, the binary stream form, text
// lines and the primary key text.
#include "data/TidaDataSource.h"

#include "data/IdaNameValues.h"
#include "data/IdaRecordSlots.h"
#include "data/IdaTableHeader.h"
#include "foundation/Streams.h"
#include "foundation/Tokens.h"
#include "foundation/Version.h"
#include "foundation/XmlDocument.h"

#include <cstring>

namespace {

// Offsets are byte offsets into the record buffer, taken from the field's LogOffset.
void* SlotAt(void* Rec, int Offset)
{
    return static_cast<std::uint8_t*>(Rec) + Offset;
}

const void* SlotAt(const void* Rec, int Offset)
{
    return static_cast<const std::uint8_t*>(Rec) + Offset;
}

bool IsStoredField(const TidaFieldInfo& Info)
{
    // Only data fields that have a laid-out offset go into the binary stream; FieldsInfoOf gives
    // every other mode offset -1 and sets Ignore.
    return Info.Def.Mode == fmData && !Info.Ignore && Info.LogOffset >= 0;
}

// Throws EStreamError unless Count more bytes remain in the stream of size Size.
void NeedBytes(IStream& Data, std::int64_t Size, std::int64_t Count)
{
    // Compares against the bytes remaining rather than adding to the position. For example, with
    // Size 100 and position 96, a Count of 4 passes and a Count of 8 throws.
    if (Count > Size - Data.GetPosition())
        throw EStreamError("TidaDataSource.RecordFromStream: the stream ends inside the record");
}

// Text in the XML text form: escaped, then its UTF-8 bytes as ANSI characters.
QString XmlTextEscape(const QString& Text)
{
    return BytesToString(StringToUtf8Bytes(HtmlEncode(Text)), 0);
}

QString FileTypeDescription(TidaFileType Type)
{
    // A type at or beyond kIdaFileTypeCount gives the empty text instead of indexing past
    // IdaFileTypeDescriptions.
    return Type < kIdaFileTypeCount ? IdaFileTypeDescriptions[Type] : QString();
}

// The primary index whose key text is used: the last one marked primary.
const TidaIndexInfo* KeyIndex(const TidaIndicesInfo& Indices)
{
    const TidaIndexInfo* Found = nullptr;
    for (const TidaIndexInfo& Index : Indices)
        if (Index.Def.Primary)
            Found = &Index;
    return Found;
}

}  // namespace

std::shared_ptr<IXmlDocument> TidaDataSource::RecordToXML(
    const void* Rec, bool WithBlobs, bool SaveCaptions)
{
    // The free RecordToXML builds the field elements. When this source is also a table and
    // captions are wanted, the root then gets the table's file-type description and version.
    std::shared_ptr<IXmlDocument> Document = ::RecordToXML(FFields, Rec, WithBlobs, SaveCaptions);
    if (auto* Table = dynamic_cast<IidaTable*>(this); Table && SaveCaptions) {
        const TidaTableInfo Header = Table->GetTableInfo();
        const std::shared_ptr<IXmlNode> Root = Document->GetDocumentElement();
        Root->SetCaption(FileTypeDescription(Header.FileType));
        Root->SetAttributes(QStringLiteral("version"), Header.Version.ToString());
    }
    return Document;
}

QString TidaDataSource::RecordToXMLText(const void* Rec, bool WithBlobs, bool SaveCaptions)
{
    // Builds the same record as RecordToXML, but directly as text without a document object;
    // values go through XmlFieldValue and then XmlTextEscape.
    QString Text = QStringLiteral("<?xml version=\"1.0\"?>");
    auto* Table = dynamic_cast<IidaTable*>(this);
    if (Table && SaveCaptions) {
        const TidaTableInfo Header = Table->GetTableInfo();
        Text += QStringLiteral("<record caption=\"")
            + XmlTextEscape(FileTypeDescription(Header.FileType)) + QStringLiteral("\" version=\"")
            + Header.Version.ToString() + QStringLiteral("\">");
    } else {
        Text += QStringLiteral("<record>");
    }
    // Iterates by index because GetValueAsString needs the field number.
    for (int I = 0; I < GetFieldCount(); ++I) {
        const TidaFieldInfo& Info = FFields[I];
        if (!IsXmlRecordField(Info, WithBlobs))
            continue;
        try {
            bool Coded = false;
            const QString Value
                = XmlFieldValue(Info.Def.DataType, IdaFieldRead(Info, Rec), Coded).ToString();
            // A precomputed XmlName wins. Otherwise the name is derived, for example "Unit_Price"
            // becomes "unit-price".
            const QString Name
                = Info.XmlName.isEmpty() ? XmlFieldName(Info.Def.Name) : Info.XmlName;
            // The element is appended to Text only once it is complete, so a throw partway leaves
            // no half-written element in the output.
            QString Element = QLatin1Char('<') + Name;
            if (SaveCaptions) {
                Element += QStringLiteral(" caption=\"") + XmlTextEscape(Info.Def.Caption)
                    + QLatin1Char('"');
                const QString Display = GetValueAsString(Rec, I);
                // A desc attribute appears only when the displayed text differs from the stored
                // XML value.
                if (Display != Value)
                    Element += QStringLiteral(" desc=\"")
                        + XmlTextEscape(XmlDescriptionText(Display)) + QLatin1Char('"');
            }
            // ValueFromXml checks this attribute only for the two text types; byte arrays and
            // blobs are decoded without it.
            if (Coded)
                Element += QStringLiteral(" code=\"3to4\"");
            Element += QLatin1Char('>') + XmlTextEscape(Value) + QStringLiteral("</") + Name
                + QLatin1Char('>');
            Text += Element;
        } catch (const std::exception&) {
            // a field that cannot be written is left out
        }
    }
    return Text + QStringLiteral("</record>");
}

void TidaDataSource::RecordFromXML(void* Rec, const std::shared_ptr<IXmlDocument>& Xml)
{
    ::RecordFromXML(FFields, Rec, Xml);
}

std::shared_ptr<IStreamAdapter> TidaDataSource::RecordToStream(const void* Rec, bool WithBlobs)
{
    // Writes into a new memory stream wrapped by the adapter, using the overload below.
    auto Adapter = std::make_shared<TStreamAdapter2>(std::make_shared<TMemoryStream>());
    RecordToStream(Rec, Adapter, WithBlobs);
    return Adapter;
}

void TidaDataSource::RecordToStream(
    const void* Rec, const std::shared_ptr<IStream>& Data, bool WithBlobs)
{
    // A null stream writes nothing and raises no error.
    if (!Data)
        return;
    IStream& Out = *Data;
    // Field order and types must match RecordFromStream exactly, since the stream carries no names
    // or tags.
    for (const TidaFieldInfo& Info : FFields) {
        if (!IsStoredField(Info))
            continue;
        const void* Slot = SlotAt(Rec, Info.LogOffset);
        switch (Info.Def.DataType) {
        case idaUniString:
            IStreamWriteUniStr(Out, IdaSlotString(Slot));
            break;
        case idaUniText:
            // Without blobs, a text field still takes its place in the stream as an empty string,
            // so the reader stays in step with the field layout.
            IStreamWriteUniStr(Out, WithBlobs ? IdaSlotString(Slot) : QString());
            break;
        case idaAnsiString:
            IStreamWriteStr(Out, IdaSlotString(Slot));
            break;
        case idaAnsiText:
            IStreamWriteStr(Out, WithBlobs ? IdaSlotString(Slot) : QString());
            break;
        case idaBlob:
        case idaPicture:
            // For the same reason, a blob is replaced by a null stream entry rather than skipped.
            IStreamWriteStream(Out, WithBlobs ? IdaSlotStream(Slot).get() : nullptr);
            break;
        default:
            // Fixed-size fields are copied as LogSize raw bytes of the record buffer.
            IStreamWriteBuffer(Out, Slot, Info.LogSize);
            break;
        }
    }
}

bool TidaDataSource::RecordFromStream(void* Rec, const std::shared_ptr<IStream>& Data)
{
    // Clears the last error first, so CheckLastError reports only this call's failure.
    FLastError = EmptyIdaError;
    try {
        if (!Data)
            throw EStreamError("TidaDataSource.RecordFromStream: no stream");
        IStream& In = *Data;
        const std::int64_t Size = In.GetSize();
        for (const TidaFieldInfo& Info : FFields) {
            if (!IsStoredField(Info))
                continue;
            void* Slot = SlotAt(Rec, Info.LogOffset);
            switch (Info.Def.DataType) {
            case idaBlob:
            case idaPicture:
                // Only the fixed leading part of an entry is checked here: 8 bytes for a stream
                // entry and 4 for a string entry. The variable part that follows is left to the
                // read functions.
                NeedBytes(In, Size, 8);
                IdaSlotSetStream(Slot, IStreamReadStream(In));
                break;
            case idaUniString:
            case idaUniText:
                NeedBytes(In, Size, 4);
                IdaSlotSetString(Slot, IStreamReadUniStr(In));
                break;
            case idaAnsiString:
            case idaAnsiText:
                NeedBytes(In, Size, 4);
                IdaSlotSetString(Slot, IStreamReadStr(In));
                break;
            default:
                NeedBytes(In, Size, Info.LogSize);
                IStreamReadBuffer(In, Slot, Info.LogSize);
                break;
            }
        }
    } catch (const std::exception& E) {
        // Every failure, including a short stream, is recorded as idaTblCannotReadBlob with the
        // exception text. Fields read before the failure keep their new values.
        FLastError = TIdaError::Make(idaTblCannotReadBlob, QString::fromUtf8(E.what()));
    }
    return CheckLastError();
}

QString TidaDataSource::RecordToText(const void* Rec, bool UseCaptions)
{
    QString Text;
    for (int I = 0; I < GetFieldCount(); ++I) {
        const TidaField& Def = FFields[I].Def;
        // Each field becomes one "name=value" line ending in CR LF; with UseCaptions the caption
        // replaces the name.
        Text += (UseCaptions ? Def.Caption : Def.Name) + QLatin1Char('=') + GetValueAsString(Rec, I)
            + QStringLiteral("\r\n");
    }
    return Text;
}

void TidaDataSource::RecordInfo(const void* Rec, QStringList& Strings)
{
    // Because SetListValue is used, an existing entry of the same name is replaced in place, and
    // an empty value removes the entry instead of writing "Name=".
    for (int I = 0; I < GetFieldCount(); ++I)
        SetListValue(Strings, FFields[I].Def.Name, GetValueAsString(Rec, I));
}

QString TidaDataSource::GetRecordPrimaryFields(const void* Rec)
{
    const TidaIndexInfo* Index = KeyIndex(FIndices);
    if (!Index)
        return QString();
    QStringList Texts;
    // Key.Index gives the record position of each key part. A null value becomes an empty part so
    // later parts keep their places: a key (Code, Year) with Year null gives "A1;".
    for (const TidaFieldInfo& Key : Index->Fields) {
        const TidaValue Value = GetXMLValue(Rec, Key.Index);
        Texts.append(Value.IsNull() ? QString() : Value.AsString());
    }
    return Texts.join(QLatin1Char(';'));
}

void TidaDataSource::SetRecordPrimaryFields(void* Rec, const QString& Value)
{
    const TidaIndexInfo* Index = KeyIndex(FIndices);
    if (!Index)
        return;
    const QString Separator = QStringLiteral(";");
    // The I-th ";"-separated token goes to the I-th key field, so "A1;7" sets the first key field
    // from "A1" and the second from "7".
    for (std::size_t I = 0; I < Index->Fields.size(); ++I) {
        try {
            SetXMLValue(Rec, Index->Fields[I].Index,
                TidaValue(GetToken(Value, static_cast<int>(I), Separator)));
        } catch (const std::exception&) {
            // The first field that rejects its token stops the loop. Fields before it keep their
            // new values, and later ones stay unchanged.
            break;
        }
    }
}
