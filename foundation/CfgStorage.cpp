/*
 * Implements the store's settings readers and writers on top of its sorted name-value entries.
 * Typed values pass through WriteString and ReadString. WriteString builds the key
 * section|identifier and turns line breaks into pairs of code-30 characters; it then either
 * appends the entry in bulk-write mode or sets the key's value. ReadString finds the key by name
 * and turns the pairs back into CR LF. Most typed readers parse that text and answer with Default
 * when it is missing or unreadable, often by passing Default through its own text form. Arrays and
 * byte sets are stored as ";"-separated text, points and rectangles as one integer entry per
 * coordinate, and binary, stream and XML values as Base64.
 */
#include "foundation/CfgStorage.h"

#include "foundation/Base64.h"
#include "foundation/Log.h"
#include "foundation/StringListText.h"
#include "foundation/TextForms.h"
#include "foundation/TextRules.h"
#include "foundation/Tokens.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// A stored line break is two code-30 characters, so a value never splits its INI line.
const QChar kRecordSeparator(30);
const QString kStoredLineBreak = QString(2, kRecordSeparator);
// Separator of array elements and byte-set members.
const QString kArraySeparator = QStringLiteral(";");

// "Main" and "Width" give "Main|Width", the name part of the entry "Main|Width=5".
QString KeyOf(const QString& Section, const QString& Ident)
{
    return Section + QLatin1Char('|') + Ident;
}

// Every line break (CR LF, a lone CR, a lone LF) becomes two code-30 characters.
QString EncodeLineBreaks(const QString& Value)
{
    QString Result;
    Result.reserve(Value.size());
    for (qsizetype Index = 0; Index < Value.size(); ++Index) {
        const QChar Char = Value.at(Index);
        if (Char == QLatin1Char('\r')) {
            Result += kStoredLineBreak;
            // A CR followed by LF is one break: "a\r\nb" and "a\nb" both store as a, two code-30s,
            // b, while "a\n\rb" stores two breaks.
            if (Index + 1 < Value.size() && Value.at(Index + 1) == QLatin1Char('\n'))
                ++Index;
        } else if (Char == QLatin1Char('\n')) {
            Result += kStoredLineBreak;
        } else {
            Result += Char;
        }
    }
    return Result;
}

QString DecodeLineBreaks(QString Value)
{
    // Every pair becomes CR LF, so a value written with lone LFs reads back with CR LF; four
    // code-30s in a row give two breaks.
    return Value.replace(kStoredLineBreak, QStringLiteral("\r\n"));
}

// The long time form of the format settings: hours, minutes and optionally seconds (with
// optional milliseconds after the decimal separator), blanks around it allowed.
bool TryTextToTime(const QString& Text, TDateTime& Result)
{
    // The text splits at the time separator: "12:30" gives two parts with seconds taken as "0",
    // "12:30:05" gives three; fewer or more parts fail.
    const QStringList Parts = TrimText(Text).split(FormatSettings().TimeSeparator);
    if (Parts.size() < 2 || Parts.size() > 3)
        return false;
    // Hours, minutes, seconds and milliseconds, in that order.
    int Fields[4] = {0, 0, 0, 0};
    auto ParseField = [](const QString& Digits, int& Value) {
        // At most four plain digits with no sign, so a field never overflows and cannot be
        // negative.
        if (Digits.isEmpty() || Digits.size() > 4)
            return false;
        Value = 0;
        for (const QChar Char : Digits) {
            if (Char < QLatin1Char('0') || Char > QLatin1Char('9'))
                return false;
            Value = Value * 10 + (Char.unicode() - '0');
        }
        return true;
    };
    QString Seconds = Parts.size() == 3 ? Parts.at(2) : QStringLiteral("0");
    const qsizetype Decimal = Seconds.indexOf(FormatSettings().DecimalSeparator);
    if (Decimal >= 0) {
        // At most three digits may follow the decimal separator; they are read into the
        // milliseconds field.
        if (!ParseField(Seconds.mid(Decimal + 1), Fields[3]) || Seconds.size() - Decimal - 1 > 3)
            return false;
        Seconds.truncate(Decimal);
    }
    // Range checks are left to TryEncodeTime, whose answer is the result.
    return ParseField(Parts.at(0), Fields[0]) && ParseField(Parts.at(1), Fields[1])
        && ParseField(Seconds, Fields[2])
        && TryEncodeTime(Fields[0], Fields[1], Fields[2], Fields[3], Result);
}

template <typename TArray>
TArray ReadArray(
    const TCfgStorage& Store, const QString& Section, const QString& Ident, const TArray& Default)
{
    // Default goes in as text, so a missing key parses Default's own text form; only a parse that
    // throws falls back to Default itself.
    const QString Text = Store.ReadString(Section, Ident, ArrayToStr(Default, kArraySeparator));
    TArray Result;
    try {
        StrToArray(Text, Result, kArraySeparator);
    } catch (const std::exception&) {
        return Default;
    }
    return Result;
}

}  // namespace

TCfgStorage::TCfgStorage()
    : FInternalIniFile(std::make_unique<TcfgIniFileWrapper>(*this))
{
}

TCfgStorage::~TCfgStorage() = default;

bool TCfgStorage::KeyExists(const QString& Section, const QString& Ident) const
{
    return Exists(KeyOf(Section, Ident));
}

Variant TCfgStorage::Read(
    const QString& Section, const QString& Ident, const Variant& Default) const
{
    // Default reaches ReadString as its text, so the result is always a string variant.
    return Variant(ReadString(Section, Ident, VarToStr(Default)));
}

QString TCfgStorage::ReadString(
    const QString& Section, const QString& Ident, const QString& Default) const
{
    const int Index = IndexOfName(KeyOf(Section, Ident));
    // The decoding applies to Default too, because it happens after the choice.
    return DecodeLineBreaks(Index < 0 ? Default : GetValueOfIndex(Index));
}

void TCfgStorage::Write(const QString& Section, const QString& Ident, const Variant& Value)
{
    WriteString(Section, Ident, VarToStr(Value));
}

void TCfgStorage::WriteString(const QString& Section, const QString& Ident, const QString& Value)
{
    const QString Key = KeyOf(Section, Ident);
    const QString Stored = EncodeLineBreaks(Value);
    // Bulk-write mode appends without searching, so writing one key twice there leaves two entries
    // until duplicates are removed, as SaveToFile does.
    if (FBlockWrite)
        Add(Key + QLatin1Char('=') + Stored);
    else
        SetValues(Key, Stored);
}

void TCfgStorage::WriteString(const QString& Section, const QString& Ident, const QString& Fmt,
    std::initializer_list<TFormatArg> Args)
{
    WriteString(Section, Ident, FormatText(Fmt, Args));
}

std::uint8_t TCfgStorage::ReadByte(
    const QString& Section, const QString& Ident, std::uint8_t Default) const
{
    // The integer is cut to its low byte: 300 reads as 44, and -1 as 255.
    return static_cast<std::uint8_t>(ReadInteger(Section, Ident, Default));
}

std::uint16_t TCfgStorage::ReadWord(
    const QString& Section, const QString& Ident, std::uint16_t Default) const
{
    return static_cast<std::uint16_t>(ReadInteger(Section, Ident, Default));
}

std::int32_t TCfgStorage::ReadInteger(
    const QString& Section, const QString& Ident, std::int32_t Default) const
{
    // "err" is no number, so a missing key gives Default.
    QString Text = ReadString(Section, Ident, QStringLiteral("err"));
    // A "0x" prefix becomes "$" before parsing, so "0x1F" turns into "$1F"; "0x" alone is left as
    // it is.
    if (Text.size() > 2 && Text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        Text = QLatin1Char('$') + Text.mid(2);
    return IntOrDefault(Text, Default);
}

std::uint32_t TCfgStorage::ReadCardinal(
    const QString& Section, const QString& Ident, std::uint32_t Default) const
{
    const QString Text = ReadString(Section, Ident, QString());
    // Empty text, missing or stored, gives Default; any other text that does not parse throws.
    if (Text.isEmpty())
        return Default;
    std::int64_t Value = 0;
    if (!ParseInt64(Text, Value))
        throw EConvertError(
            (QLatin1Char('\'') + Text + QStringLiteral("' is not a valid integer value"))
                .toStdString());
    // Out-of-range values wrap: -1 gives 4294967295 and 5000000000 gives 705032704.
    return static_cast<std::uint32_t>(Value);
}

std::int64_t TCfgStorage::ReadInt64(
    const QString& Section, const QString& Ident, std::int64_t Default) const
{
    const QString Text = ReadString(Section, Ident, QString());
    return Text.isEmpty() ? Default : Int64OrDefault(Text, Default);
}

bool TCfgStorage::ReadBoolean(const QString& Section, const QString& Ident, bool Default) const
{
    const QString Text = ReadString(Section, Ident, QString());
    // Only these exact spellings count; "true" or "1" give Default.
    if (Text == QLatin1String("True"))
        return true;
    if (Text == QLatin1String("False"))
        return false;
    return Default;
}

TDateTime TCfgStorage::ReadDateTime(
    const QString& Section, const QString& Ident, TDateTime Default) const
{
    try {
        // A missing key returns Default through its ISO text; any parse exception gives Default.
        return IsoToDateTime(ReadString(Section, Ident, DateTimeToIso(Default, true)));
    } catch (const std::exception&) {
        return Default;
    }
}

TDateTime TCfgStorage::ReadDate(
    const QString& Section, const QString& Ident, TDateTime Default) const
{
    try {
        // DateOf drops the time of day from the parsed value.
        return DateOf(IsoToDate(ReadString(Section, Ident, DateToIso(Default))));
    } catch (const std::exception&) {
        return Default;
    }
}

TDateTime TCfgStorage::ReadTime(
    const QString& Section, const QString& Ident, TDateTime Default) const
{
    TDateTime Result;
    // A missing key gives empty text, which has fewer than two parts and so gives Default.
    return TryTextToTime(ReadString(Section, Ident, QString()), Result) ? Result : Default;
}

double TCfgStorage::ReadFloat(const QString& Section, const QString& Ident, double Default) const
{
    try {
        // A missing key passes Default through text with three decimals, so 1.23456 comes back as
        // 1.235.
        return StrDotToFloat(ReadString(Section, Ident, FloatToStrDot(Default, 3, false)), 0);
    } catch (const std::exception&) {
        return Default;
    }
}

double TCfgStorage::ReadExtended(const QString& Section, const QString& Ident, double Default) const
{
    return ReadFloat(Section, Ident, Default);
}

TByteSet TCfgStorage::ReadByteSet(
    const QString& Section, const QString& Ident, const TByteSet& Default) const
{
    const QString Text = ReadString(Section, Ident, QStringLiteral("error"));
    // The sentinel also matches a stored text "error", which reads as Default.
    if (Text == QLatin1String("error"))
        return Default;
    TByteSet Result;
    const int Count = TokenCount(Text, kArraySeparator);
    for (int Index = 0; Index < Count; ++Index) {
        std::int32_t Member = 0;
        // One token that is not an integer makes the whole result Default; a member outside 0..255
        // is cut to its low byte, so 256 becomes 0.
        if (!ParseInt(GetToken(Text, Index, kArraySeparator), Member))
            return Default;
        Result.Include(static_cast<std::uint8_t>(Member));
    }
    return Result;
}

TPoint TCfgStorage::ReadPoint(const QString& Section, const QString& Ident, TPoint Default) const
{
    // Each coordinate lives in its own entry, Ident\X and Ident\Y, and falls back to Default
    // independently.
    return TPoint {ReadInteger(Section, Ident + QStringLiteral("\\X"), Default.X),
        ReadInteger(Section, Ident + QStringLiteral("\\Y"), Default.Y)};
}

TRect TCfgStorage::ReadRect(const QString& Section, const QString& Ident, TRect Default) const
{
    return TRect {ReadInteger(Section, Ident + QStringLiteral("\\L"), Default.Left),
        ReadInteger(Section, Ident + QStringLiteral("\\T"), Default.Top),
        ReadInteger(Section, Ident + QStringLiteral("\\R"), Default.Right),
        ReadInteger(Section, Ident + QStringLiteral("\\B"), Default.Bottom)};
}

TByteDynArray TCfgStorage::ReadByteArray(
    const QString& Section, const QString& Ident, const TByteDynArray& Default) const
{
    return ReadArray(*this, Section, Ident, Default);
}

TWordDynArray TCfgStorage::ReadWordArray(
    const QString& Section, const QString& Ident, const TWordDynArray& Default) const
{
    return ReadArray(*this, Section, Ident, Default);
}

TIntegerDynArray TCfgStorage::ReadIntegerArray(
    const QString& Section, const QString& Ident, const TIntegerDynArray& Default) const
{
    return ReadArray(*this, Section, Ident, Default);
}

TDoubleDynArray TCfgStorage::ReadDoubleArray(
    const QString& Section, const QString& Ident, const TDoubleDynArray& Default) const
{
    return ReadArray(*this, Section, Ident, Default);
}

TStringDynArray TCfgStorage::ReadstringArray(
    const QString& Section, const QString& Ident, const TStringDynArray& Default) const
{
    return ReadArray(*this, Section, Ident, Default);
}

void TCfgStorage::ReadList(const QString& Section, const QString& Ident, QStringList& List) const
{
    SetCommaText(List, ReadString(Section, Ident, QString()));
}

void TCfgStorage::WriteByte(const QString& Section, const QString& Ident, std::uint8_t Value)
{
    WriteString(Section, Ident, QString::number(Value));
}

void TCfgStorage::WriteWord(const QString& Section, const QString& Ident, std::uint16_t Value)
{
    WriteString(Section, Ident, QString::number(Value));
}

void TCfgStorage::WriteInteger(const QString& Section, const QString& Ident, std::int32_t Value)
{
    WriteString(Section, Ident, QString::number(Value));
}

void TCfgStorage::WriteCardinal(const QString& Section, const QString& Ident, std::uint32_t Value)
{
    WriteString(Section, Ident, QString::number(Value));
}

void TCfgStorage::WriteInt64(const QString& Section, const QString& Ident, std::int64_t Value)
{
    WriteString(Section, Ident, QString::number(Value));
}

void TCfgStorage::WriteBoolean(const QString& Section, const QString& Ident, bool Value)
{
    WriteString(Section, Ident, Value ? QStringLiteral("True") : QStringLiteral("False"));
}

void TCfgStorage::WriteDateTime(const QString& Section, const QString& Ident, TDateTime Value)
{
    WriteString(Section, Ident, DateTimeToIso(Value, true));
}

void TCfgStorage::WriteDate(const QString& Section, const QString& Ident, TDateTime Value)
{
    WriteString(Section, Ident, DateToIso(DateOf(Value)));
}

void TCfgStorage::WriteTime(const QString& Section, const QString& Ident, TDateTime Value)
{
    WriteString(Section, Ident, TimeToStr(Value));
}

void TCfgStorage::WriteFloat(
    const QString& Section, const QString& Ident, double Value, int DecPlaces)
{
    // DecPlaces is clamped to 0..15: 20 becomes 15 and -1 becomes 0.
    WriteString(Section, Ident, FloatToStrDot(Value, std::clamp(DecPlaces, 0, 15), false));
}

void TCfgStorage::WriteExtended(const QString& Section, const QString& Ident, double Value)
{
    WriteFloat(Section, Ident, Value, 3);
}

void TCfgStorage::WriteByteSet(const QString& Section, const QString& Ident, const TByteSet& Value)
{
    QString Text;
    // Members are tested in rising order: {7, 3} is stored as "3;7;", and an empty set as empty
    // text.
    for (int Member = 0; Member <= 255; ++Member) {
        if (Value.Contains(static_cast<std::uint8_t>(Member)))
            Text += QString::number(Member) + kArraySeparator;
    }
    WriteString(Section, Ident, Text);
}

void TCfgStorage::WritePoint(const QString& Section, const QString& Ident, TPoint Value)
{
    WriteInteger(Section, Ident + QStringLiteral("\\X"), Value.X);
    WriteInteger(Section, Ident + QStringLiteral("\\Y"), Value.Y);
}

void TCfgStorage::WriteRect(const QString& Section, const QString& Ident, TRect Value)
{
    WriteInteger(Section, Ident + QStringLiteral("\\L"), Value.Left);
    WriteInteger(Section, Ident + QStringLiteral("\\T"), Value.Top);
    WriteInteger(Section, Ident + QStringLiteral("\\R"), Value.Right);
    WriteInteger(Section, Ident + QStringLiteral("\\B"), Value.Bottom);
}

void TCfgStorage::WriteByteArray(
    const QString& Section, const QString& Ident, const TByteDynArray& Value)
{
    WriteString(Section, Ident, ByteArrayToStr(Value, kArraySeparator));
}

void TCfgStorage::WriteWordArray(
    const QString& Section, const QString& Ident, const TWordDynArray& Value)
{
    WriteString(Section, Ident, WordArrayToStr(Value, kArraySeparator));
}

void TCfgStorage::WriteIntegerArray(
    const QString& Section, const QString& Ident, const TIntegerDynArray& Value)
{
    WriteString(Section, Ident, IntegerArrayToStr(Value, kArraySeparator));
}

void TCfgStorage::WriteDoubleArray(
    const QString& Section, const QString& Ident, const TDoubleDynArray& Value)
{
    WriteString(Section, Ident, DoubleArrayToStr(Value, kArraySeparator));
}

void TCfgStorage::WritestringArray(
    const QString& Section, const QString& Ident, const TStringDynArray& Value)
{
    WriteString(Section, Ident, StringArrayToStr(Value, kArraySeparator));
}

void TCfgStorage::WriteList(const QString& Section, const QString& Ident, const QStringList& List)
{
    WriteString(Section, Ident, GetCommaText(List));
}

QByteArray TCfgStorage::ReadBytes(const QString& Section, const QString& Ident) const
{
    try {
        // Empty stored text decodes to no bytes, so a missing key also gives an empty array.
        return DecodeTextToBytes(ReadString(Section, Ident, QString()));
    } catch (const std::exception&) {
        // Unreadable stored text counts as no value.
        return QByteArray();
    }
}

int TCfgStorage::GetDataSize(const QString& Section, const QString& Ident) const
{
    const qsizetype Size = ReadBytes(Section, Ident).size();
    // Capped at the int range so the size fits the return type.
    return static_cast<int>(std::min<qsizetype>(Size, std::numeric_limits<int>::max()));
}

void TCfgStorage::ReadData(const QString& Section, const QString& Ident, void* pData, int Len) const
{
    if (pData == nullptr || Len <= 0)
        return;
    const QByteArray Bytes = ReadBytes(Section, Ident);
    // Only as many bytes as both Len and the value allow are copied.
    std::memcpy(
        pData, Bytes.constData(), static_cast<std::size_t>(std::min<qsizetype>(Len, Bytes.size())));
}

void TCfgStorage::ReadData(const QString& Section, const QString& Ident, TStream* Strm) const
{
    if (Strm == nullptr)
        return;
    const QByteArray Bytes = ReadBytes(Section, Ident);
    if (!Bytes.isEmpty())
        Strm->Write(Bytes.constData(), Bytes.size());
}

void TCfgStorage::ReadStream(const QString& Section, const QString& Ident, IStream& Stream) const
{
    const QByteArray Bytes = ReadBytes(Section, Ident);
    // The stream is rewound even when there is nothing to write.
    Stream.Seek(0, soBeginning);
    if (!Bytes.isEmpty())
        Stream.Write(Bytes.constData(), Bytes.size());
}

void TCfgStorage::WriteData(const QString& Section, const QString& Ident, const void* Data, int Len)
{
    if (Data != nullptr && Len > 0)
        WriteString(Section, Ident, EncodeBinToText(Data, Len));
}

void TCfgStorage::WriteData(const QString& Section, const QString& Ident, TStream* Strm)
{
    if (Strm != nullptr && Strm->GetSize() > 0)
        WriteString(Section, Ident, EncodeStreamToText(*Strm));
}

void TCfgStorage::WriteStream(const QString& Section, const QString& Ident, IStream& Stream)
{
    // A larger stream would be cut; refuse it rather than store a part.
    if (Stream.GetSize() > std::numeric_limits<std::int32_t>::max())
        throw EStreamError("TCfgStorage.WriteStream: stream too large to store");
    // The stream goes to the TStream overload, which skips an empty stream and encodes it from
    // position 0.
    WriteData(Section, Ident, &Stream);
}

void TCfgStorage::WriteXml(
    const QString& Section, const QString& Ident, const std::shared_ptr<IXmlDocument>& Xml)
{
    try {
        // Only a document with a root is stored; its text goes through the ANSI code page before
        // Base64.
        if (Xml && Xml->GetDocumentElement())
            WriteString(Section, Ident, EncodeStrToText(Xml->GetText()));
        else
            WriteString(Section, Ident, QString());
    } catch (const std::exception& Error) {
        WriteLog(mtErr, QStringLiteral("TCfgStorage.WriteXml: ") + QString::fromUtf8(Error.what()));
    }
}

std::shared_ptr<IXmlDocument> TCfgStorage::ReadXml(
    const QString& Section, const QString& Ident, const QString& DefaultDocumentElementName) const
{
    // The document is created before reading, so the caller gets one even when the stored value is
    // missing or fails to load.
    auto Document = TXmlDocument::Create(DefaultDocumentElementName);
    try {
        // The stored Base64 is turned back into text through the ANSI code page, the reverse of
        // WriteXml.
        const QString Text = DecodeTextToStr(ReadString(Section, Ident, QString()));
        if (!Text.isEmpty())
            Document->LoadFromXml(Text, false);
    } catch (const std::exception& Error) {
        WriteLog(mtErr, QStringLiteral("TCfgStorage.ReadXml: ") + QString::fromUtf8(Error.what()));
    }
    return Document;
}
