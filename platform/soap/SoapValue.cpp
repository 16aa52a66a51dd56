/*
 * Converts typed SOAP values between their in-memory form and their wire text. Each named
 * constructor pairs a type tag with one variant alternative: boolean, the small and 32-bit
 * integers, Int64 and enumeration ordinals as qint64, UInt64 as quint64, date and time as a double
 * day count, bytes, and string lists. FromText and FromUtf8 parse by the declared type and throw
 * ESoapError naming the type and the text, ToText writes the value back, and each As accessor
 * checks the tag through Expect before std::get. The date-time readers share a cursor, Pos, which
 * the small Read helpers advance only past what they matched, so a chain joined by && stops at the
 * first field that fails.
 */
#include "platform/soap/SoapValue.h"

#include "platform/soap/SoapError.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// 24 × 60 × 60 × 1000 milliseconds; it also marks the value 24:00:00 that the readers roll into
// the next day.
constexpr qint64 kMsPerDay = 86400000;
// 0001-01-01 and 9999-12-31 as day counts from 1899-12-30.
constexpr double kFirstDay = -693593;
// DateTimeToXsd accepts values above kFirstDay - 1, because truncation toward zero maps, for
// example, -693593.5 to day -693593 (0001-01-01) at 12:00.
constexpr double kLastDay = 2958466;  // exclusive: the day after 9999-12-31

// Day 0 of the in-memory count: the value 0.0 is this date at midnight.
QDate ZeroDate()
{
    return QDate(1899, 12, 30);
}

// At most 64 characters of the offending text are quoted, so a long wire value cannot swell the
// message.
QString InvalidValueText(TSoapType Type, const TSoapEnumInfo* Info, const QString& Text)
{
    return QStringLiteral("Neplatná hodnota „%1“ typu %2.")
        .arg(Text.left(64), SoapTypeName(Type, Info));
}

// Reads Count decimal digits at Pos; false when a character there is no digit.
bool ReadDigits(const QString& Text, qsizetype& Pos, int Count, int& Value)
{
    // A field running past the end fails before any character is read. In that case Value is left
    // untouched and Pos does not move.
    if (Pos + Count > Text.size())
        return false;
    Value = 0;
    for (int Index = 0; Index < Count; ++Index) {
        const QChar Char = Text[Pos + Index];
        if (Char < u'0' || Char > u'9')
            return false;
        Value = Value * 10 + (Char.unicode() - u'0');
    }
    // Pos moves only after all Count digits matched. On failure it still points at the start of
    // the field.
    Pos += Count;
    return true;
}

bool ReadChar(const QString& Text, qsizetype& Pos, char16_t Expected)
{
    if (Pos >= Text.size() || Text[Pos] != Expected)
        return false;
    ++Pos;
    return true;
}

// Reads "hh:nn:ss" with an optional fraction into milliseconds of the day (24:00:00 allowed).
bool ReadClock(const QString& Text, qsizetype& Pos, qint64& Ms)
{
    int Hour = 0, Minute = 0, Second = 0;
    if (!ReadDigits(Text, Pos, 2, Hour) || !ReadChar(Text, Pos, u':')
        || !ReadDigits(Text, Pos, 2, Minute) || !ReadChar(Text, Pos, u':')
        || !ReadDigits(Text, Pos, 2, Second))
        return false;
    // Any number of fraction digits is accepted, each weighted a tenth of the one before. For
    // example, ".1234" gives 0.1234 and so 123 ms after rounding.
    double Fraction = 0;
    if (Pos < Text.size() && Text[Pos] == u'.') {
        ++Pos;
        double Scale = 0.1;
        const qsizetype Start = Pos;
        while (Pos < Text.size() && Text[Pos] >= u'0' && Text[Pos] <= u'9') {
            Fraction += (Text[Pos].unicode() - u'0') * Scale;
            Scale /= 10;
            ++Pos;
        }
        // A dot with no digit after it is not a fraction and fails the whole clock.
        if (Pos == Start)
            return false;
    }
    // Ranges are checked only after the whole clock has been read. Hour 24 passes here and is
    // narrowed by the next check to exactly 24:00:00.
    if (Hour > 24 || Minute > 59 || Second > 59)
        return false;
    if (Hour == 24 && (Minute != 0 || Second != 0 || Fraction != 0))
        return false;
    // Rounding can reach a full day. Both 24:00:00 and 23:59:59.9996 (999.6 ms rounds to 1000)
    // give 86400000, which XsdToDateTime rolls into the next day and XsdToTime wraps to 0.
    Ms = ((Hour * 60 + Minute) * 60 + Second) * qint64(1000) + std::llround(Fraction * 1000);
    return true;
}

// Reads an optional zone: "Z" or "+hh:mm" / "-hh:mm"; HasZone tells whether one was there.
bool ReadZone(const QString& Text, qsizetype& Pos, bool& HasZone, int& OffsetSeconds)
{
    // Reaching the end of the text means no zone, which is success. Any character other than "Z",
    // "+" or "-" fails. Offsets up to 14:59 are taken, so "-05:30" gives -19800 seconds.
    HasZone = false;
    OffsetSeconds = 0;
    if (Pos == Text.size())
        return true;
    if (Text[Pos] == u'Z') {
        ++Pos;
        HasZone = true;
        return true;
    }
    if (Text[Pos] != u'+' && Text[Pos] != u'-')
        return false;
    const int Sign = Text[Pos] == u'-' ? -1 : 1;
    ++Pos;
    int Hours = 0, Minutes = 0;
    if (!ReadDigits(Text, Pos, 2, Hours) || !ReadChar(Text, Pos, u':')
        || !ReadDigits(Text, Pos, 2, Minutes) || Hours > 14 || Minutes > 59)
        return false;
    HasZone = true;
    OffsetSeconds = Sign * (Hours * 3600 + Minutes * 60);
    return true;
}

// Before day 0 the time of day is subtracted rather than added, so the fraction of the absolute
// value stays the time. Days -2 with Ms 43200000 gives -2.5, which DateTimeToXsd reads back as
// 1899-12-28T12:00.
double ComposeDateTime(qint64 Days, qint64 Ms)
{
    const double Fraction = double(Ms) / kMsPerDay;
    return Days >= 0 ? double(Days) + Fraction : double(Days) - Fraction;
}

// The text is trimmed first, and blank text fails. Only the output matching Signed is written. The
// unsigned path refuses a leading minus on its own check, so "-0" also fails. Overflow of the
// 64-bit conversion fails through Ok.
bool ParseInteger(const QString& Text, bool Signed, qint64& SignedValue, quint64& UnsignedValue)
{
    const QString Trimmed = Text.trimmed();
    if (Trimmed.isEmpty())
        return false;
    bool Ok = false;
    if (Signed) {
        SignedValue = Trimmed.toLongLong(&Ok, 10);
        return Ok;
    }
    if (Trimmed.startsWith(u'-'))
        return false;
    UnsignedValue = Trimmed.toULongLong(&Ok, 10);
    return Ok;
}

}  // namespace

// Every named constructor passes through here, so the tag and the variant alternative always match
// as listed above. This is what lets the accessors and ToText call std::get without a second
// check.
TSoapValue::TSoapValue(TSoapType Type, const TSoapEnumInfo* Info,
    std::variant<std::monostate, QString, qint64, quint64, double, QByteArray, QStringList> Data)
    : FType(Type)
    , FEnum(Info)
    , FData(std::move(Data))
{
}

TSoapValue TSoapValue::String(QString Value)
{
    return TSoapValue(stString, nullptr, std::move(Value));
}

TSoapValue TSoapValue::Boolean(bool Value)
{
    // Stored as 0 or 1 in the qint64 alternative, which ToText and AsBoolean test against 0.
    return TSoapValue(stBoolean, nullptr, qint64(Value ? 1 : 0));
}

TSoapValue TSoapValue::SmallInt(qint16 Value)
{
    return TSoapValue(stSmallInt, nullptr, qint64(Value));
}

TSoapValue TSoapValue::Word(quint16 Value)
{
    // Word and Cardinal use the signed qint64 alternative (every quint32 fits), unlike UInt64,
    // which needs quint64.
    return TSoapValue(stWord, nullptr, qint64(Value));
}

TSoapValue TSoapValue::Integer(qint32 Value)
{
    return TSoapValue(stInteger, nullptr, qint64(Value));
}

TSoapValue TSoapValue::Cardinal(quint32 Value)
{
    return TSoapValue(stCardinal, nullptr, qint64(Value));
}

TSoapValue TSoapValue::Int64(qint64 Value)
{
    return TSoapValue(stInt64, nullptr, Value);
}

TSoapValue TSoapValue::UInt64(quint64 Value)
{
    return TSoapValue(stUInt64, nullptr, Value);
}

TSoapValue TSoapValue::DateTime(TDateTime Value)
{
    return TSoapValue(stDateTime, nullptr, Value.Value);
}

TSoapValue TSoapValue::Time(TDateTime Value)
{
    return TSoapValue(stTime, nullptr, Value.Value);
}

TSoapValue TSoapValue::Enum(const TSoapEnumInfo& Info, int Ordinal)
{
    // Only a pointer to Info is kept, so Info must outlive the value. The ordinal is not checked
    // here; ToText refuses one without a name.
    return TSoapValue(stEnum, &Info, qint64(Ordinal));
}

TSoapValue TSoapValue::Bytes(QByteArray Value)
{
    return TSoapValue(stBytes, nullptr, std::move(Value));
}

TSoapValue TSoapValue::Strings(QStringList Value)
{
    return TSoapValue(stStringArray, nullptr, std::move(Value));
}

// The default branch covers Boolean, SmallInt, Word, Integer, Cardinal and Int64 with qint64 0,
// the alternative their constructors use. An enumeration without Info cannot be made and throws.
// stVoid gives a default value holding monostate.
TSoapValue TSoapValue::Zero(TSoapType Type, const TSoapEnumInfo* Info)
{
    switch (Type) {
    case stVoid:
        return TSoapValue();
    case stString:
        return String(QString());
    case stUInt64:
        return UInt64(0);
    case stDateTime:
        return DateTime(TDateTime());
    case stTime:
        return Time(TDateTime());
    case stEnum:
        if (Info == nullptr)
            throw ESoapError(QStringLiteral("TSoapValue.Zero: výčtový typ bez popisu"));
        return Enum(*Info, 0);
    case stBytes:
        return Bytes(QByteArray());
    case stStringArray:
        return Strings(QStringList());
    default:
        return TSoapValue(Type, nullptr, qint64(0));
    }
}

// Each integer type parses into 64 bits and is then range-checked. For example, SmallInt "40000"
// parses but exceeds 32767, falls through break and throws below. Strings are returned untrimmed,
// and Boolean accepts only "1", "0", "true" or "false" in any case. Date and time parsing throws
// its own error.
TSoapValue TSoapValue::FromText(TSoapType Type, const TSoapEnumInfo* Info, const QString& Text)
{
    qint64 Signed = 0;
    quint64 Unsigned = 0;
    switch (Type) {
    case stString:
        return String(Text);
    case stBoolean: {
        const QString Trimmed = Text.trimmed();
        if (Trimmed == u"1" || Trimmed.compare(u"true", Qt::CaseInsensitive) == 0)
            return Boolean(true);
        if (Trimmed == u"0" || Trimmed.compare(u"false", Qt::CaseInsensitive) == 0)
            return Boolean(false);
        break;
    }
    case stSmallInt:
        if (ParseInteger(Text, true, Signed, Unsigned) && Signed >= -32768 && Signed <= 32767)
            return SmallInt(qint16(Signed));
        break;
    case stWord:
        if (ParseInteger(Text, false, Signed, Unsigned) && Unsigned <= 0xFFFF)
            return Word(quint16(Unsigned));
        break;
    case stInteger:
        if (ParseInteger(Text, true, Signed, Unsigned)
            && Signed >= std::numeric_limits<qint32>::min()
            && Signed <= std::numeric_limits<qint32>::max())
            return Integer(qint32(Signed));
        break;
    case stCardinal:
        if (ParseInteger(Text, false, Signed, Unsigned) && Unsigned <= 0xFFFFFFFFu)
            return Cardinal(quint32(Unsigned));
        break;
    case stInt64:
        if (ParseInteger(Text, true, Signed, Unsigned))
            return Int64(Signed);
        break;
    case stUInt64:
        if (ParseInteger(Text, false, Signed, Unsigned))
            return UInt64(Unsigned);
        break;
    case stDateTime:
        return DateTime(XsdToDateTime(Text));
    case stTime:
        return Time(XsdToTime(Text));
    case stEnum: {
        if (Info == nullptr)
            throw ESoapError(QStringLiteral("TSoapValue.FromText: výčtový typ bez popisu"));
        const QString Trimmed = Text.trimmed();
        // An exact match wins over a case-insensitive one. Only when no name matches exactly does
        // the first name in ordinal order that differs only in case get taken.
        for (int Ordinal = 0; Ordinal < int(Info->Names.size()); ++Ordinal)
            if (Trimmed == QLatin1StringView(Info->Names[Ordinal]))
                return Enum(*Info, Ordinal);
        for (int Ordinal = 0; Ordinal < int(Info->Names.size()); ++Ordinal)
            if (Trimmed.compare(QLatin1StringView(Info->Names[Ordinal]), Qt::CaseInsensitive) == 0)
                return Enum(*Info, Ordinal);
        break;
    }
    case stBytes: {
        // XML blanks may break base64 lines and are dropped before decoding.
        // AbortOnBase64DecodingErrors makes any other stray character fail rather than be skipped.
        QByteArray Encoded = Text.toLatin1();
        Encoded.removeIf(
            [](char Char) { return Char == ' ' || Char == '\t' || Char == '\r' || Char == '\n'; });
        auto Decoded
            = QByteArray::fromBase64Encoding(Encoded, QByteArray::AbortOnBase64DecodingErrors);
        // toLatin1 turns characters above U+00FF into "?", which the decoder refuses.
        if (Decoded)
            return Bytes(std::move(Decoded.decoded));
        break;
    }
    case stVoid:
    case stStringArray:
        throw ESoapError(QStringLiteral("TSoapValue.FromText: typ %1 nemá textový tvar")
                             .arg(SoapTypeName(Type, Info)));
    }
    // Every break above lands here: text that did not form a value of its type.
    throw ESoapError(InvalidValueText(Type, Info, Text));
}

// Types other than bytes decode the UTF-8 and go through FromText. Bytes skip the QString step and
// decode base64 from the raw bytes.
TSoapValue TSoapValue::FromUtf8(TSoapType Type, const TSoapEnumInfo* Info, QByteArrayView Text)
{
    if (Type != stBytes)
        return FromText(Type, Info, QString::fromUtf8(Text));
    // The view is wrapped without a copy. The blank scan before it lets the array be modified only
    // when it actually contains blanks.
    QByteArray Encoded = QByteArray::fromRawData(Text.data(), Text.size());
    const bool HasBlanks = Text.contains(' ') || Text.contains('\t') || Text.contains('\r')
        || Text.contains('\n');
    if (HasBlanks)
        Encoded.removeIf(
            [](char Char) { return Char == ' ' || Char == '\t' || Char == '\r' || Char == '\n'; });
    auto Decoded = QByteArray::fromBase64Encoding(
        std::move(Encoded), QByteArray::AbortOnBase64DecodingErrors);
    if (Decoded)
        return Bytes(std::move(Decoded.decoded));
    // The quoted text is cut to 256 bytes before decoding, and InvalidValueText then cuts it
    // further to 64 characters.
    throw ESoapError(
        InvalidValueText(Type, Info, QString::fromUtf8(Text.first(std::min<qsizetype>(Text.size(), 256)))));
}

// The integer types up to Int64 share the qint64 alternative and print the same way, while UInt64
// reads its own quint64. Bytes are written as base64 with no line breaks.
QString TSoapValue::ToText() const
{
    switch (FType) {
    case stString:
        return std::get<QString>(FData);
    case stBoolean:
        return std::get<qint64>(FData) != 0 ? QStringLiteral("true") : QStringLiteral("false");
    case stSmallInt:
    case stWord:
    case stInteger:
    case stCardinal:
    case stInt64:
        return QString::number(std::get<qint64>(FData));
    case stUInt64:
        return QString::number(std::get<quint64>(FData));
    case stDateTime:
        return DateTimeToXsd(TDateTime(std::get<double>(FData)));
    case stTime:
        return TimeToXsd(TDateTime(std::get<double>(FData)));
    case stEnum: {
        const qint64 Ordinal = std::get<qint64>(FData);
        // An ordinal outside the Names list has no wire form and throws, naming the enumeration's
        // type. Such an ordinal can arrive through Enum, which does not check.
        if (Ordinal < 0 || Ordinal >= qint64(FEnum->Names.size()))
            throw ESoapError(QStringLiteral("Hodnota %1 typu %2 nemá jméno.")
                                 .arg(Ordinal)
                                 .arg(QLatin1StringView(FEnum->TypeName)));
        return QLatin1StringView(FEnum->Names[Ordinal]).toString();
    }
    case stBytes:
        return QString::fromLatin1(std::get<QByteArray>(FData).toBase64());
    case stVoid:
    case stStringArray:
        break;
    }
    throw ESoapError(QStringLiteral("TSoapValue.ToText: typ %1 nemá textový tvar")
                         .arg(SoapTypeName(FType, FEnum)));
}

// Every accessor calls this first. Reading a Word as an Integer, for example, throws with both
// type names rather than converting.
void TSoapValue::Expect(TSoapType Type) const
{
    if (FType != Type)
        throw ESoapError(QStringLiteral("TSoapValue: hodnota typu %1 čtena jako %2")
                             .arg(SoapTypeName(FType, FEnum), SoapTypeName(Type)));
}

QString TSoapValue::AsString() const
{
    Expect(stString);
    return std::get<QString>(FData);
}

bool TSoapValue::AsBoolean() const
{
    Expect(stBoolean);
    return std::get<qint64>(FData) != 0;
}

qint16 TSoapValue::AsSmallInt() const
{
    Expect(stSmallInt);
    // The narrowing casts lose nothing, since FromText range-checked the value and the typed
    // constructors received it already in range.
    return qint16(std::get<qint64>(FData));
}

quint16 TSoapValue::AsWord() const
{
    Expect(stWord);
    return quint16(std::get<qint64>(FData));
}

qint32 TSoapValue::AsInteger() const
{
    Expect(stInteger);
    return qint32(std::get<qint64>(FData));
}

quint32 TSoapValue::AsCardinal() const
{
    Expect(stCardinal);
    return quint32(std::get<qint64>(FData));
}

qint64 TSoapValue::AsInt64() const
{
    Expect(stInt64);
    return std::get<qint64>(FData);
}

quint64 TSoapValue::AsUInt64() const
{
    Expect(stUInt64);
    return std::get<quint64>(FData);
}

TDateTime TSoapValue::AsDateTime() const
{
    Expect(stDateTime);
    return TDateTime(std::get<double>(FData));
}

TDateTime TSoapValue::AsTime() const
{
    Expect(stTime);
    return TDateTime(std::get<double>(FData));
}

int TSoapValue::AsEnum() const
{
    Expect(stEnum);
    return int(std::get<qint64>(FData));
}

QByteArray TSoapValue::AsBytes() const
{
    Expect(stBytes);
    return std::get<QByteArray>(FData);
}

QStringList TSoapValue::AsStrings() const
{
    Expect(stStringArray);
    return std::get<QStringList>(FData);
}

// Enumerations compare by the address of their Info, so equal ordinals of two different infos are
// unequal. Date values compare as doubles.
bool TSoapValue::operator==(const TSoapValue& Other) const
{
    return FType == Other.FType && FEnum == Other.FEnum && FData == Other.FData;
}

QString SoapTypeName(TSoapType Type, const TSoapEnumInfo* Info)
{
    switch (Type) {
    case stVoid:
        return QStringLiteral("void");
    case stString:
        return QStringLiteral("string");
    case stBoolean:
        return QStringLiteral("Boolean");
    case stSmallInt:
        return QStringLiteral("SmallInt");
    case stWord:
        return QStringLiteral("Word");
    case stInteger:
        return QStringLiteral("Integer");
    case stCardinal:
        return QStringLiteral("Cardinal");
    case stInt64:
        return QStringLiteral("Int64");
    case stUInt64:
        return QStringLiteral("UInt64");
    case stDateTime:
        return QStringLiteral("TDateTime");
    case stTime:
        return QStringLiteral("TTime");
    case stEnum:
        return Info != nullptr ? QString::fromLatin1(Info->TypeName)
                               : QStringLiteral("enumeration");
    case stBytes:
        return QStringLiteral("array of bytes");
    case stStringArray:
        return QStringLiteral("array of strings");
    }
    // Reached only for a tag outside the enumeration's listed values.
    return QStringLiteral("?");
}

// For example, 1.75 gives Days 1 and Ms 64800000, written as 1899-12-31T18:00:00.000. A negative
// value such as -1.25 gives day -1 (1899-12-29) at 06:00.
QString DateTimeToXsd(TDateTime DateTime)
{
    const double Value = DateTime.Value;
    if (!std::isfinite(Value) || Value <= kFirstDay - 1 || Value >= kLastDay)
        throw ESoapError(QStringLiteral("Datum a čas %1 nelze zapsat.").arg(Value, 0, 'g', 17));
    const double Days = std::trunc(Value);
    qint64 Ms = std::llround(std::fabs(Value - Days) * kMsPerDay);
    QDate Date = ZeroDate().addDays(qint64(Days));
    // Rounding the fraction can give a full day. 0.9999999999 rounds to 86400000 ms and is written
    // as midnight of the next day.
    if (Ms >= kMsPerDay) {
        Ms -= kMsPerDay;
        Date = Date.addDays(1);
    }
    // The rollover above can push the last allowed day into year 10000, which throws here. This
    // check also keeps the year within the four digits that the buffer format expects.
    if (!Date.isValid() || Date.year() < 1 || Date.year() > 9999)
        throw ESoapError(QStringLiteral("Datum a čas %1 nelze zapsat.").arg(Value, 0, 'g', 17));
    char Buffer[40];
    std::snprintf(Buffer, sizeof Buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", Date.year(),
        Date.month(), Date.day(), int(Ms / 3600000), int(Ms / 60000 % 60), int(Ms / 1000 % 60),
        int(Ms % 1000));
    return QString::fromLatin1(Buffer);
}

// A date alone is valid, the clock follows only after "T", and a zone may follow either. The whole
// trimmed text must be consumed, and QDate rejects impossible days such as 02-30. For example,
// "1900-01-01T12:00:00" gives 2 days plus 43200000 ms, so 2.5.
TDateTime XsdToDateTime(const QString& Source)
{
    const QString Text = Source.trimmed();
    qsizetype Pos = 0;
    int Year = 0, Month = 0, Day = 0;
    qint64 Ms = 0;
    bool HasZone = false;
    int Offset = 0;
    bool Ok = ReadDigits(Text, Pos, 4, Year) && ReadChar(Text, Pos, u'-')
        && ReadDigits(Text, Pos, 2, Month) && ReadChar(Text, Pos, u'-')
        && ReadDigits(Text, Pos, 2, Day);
    if (Ok && Pos < Text.size() && Text[Pos] == u'T') {
        ++Pos;
        Ok = ReadClock(Text, Pos, Ms);
    }
    Ok = Ok && ReadZone(Text, Pos, HasZone, Offset) && Pos == Text.size();
    QDate Date(Year, Month, Day);
    if (!Ok || !Date.isValid() || Year < 1)
        throw ESoapError(InvalidValueText(stDateTime, nullptr, Source));
    // A clock of 24:00:00 means midnight at the start of the next day.
    if (Ms >= kMsPerDay) {
        Ms -= kMsPerDay;
        Date = Date.addDays(1);
    }
    // A zoned value is moved to the machine's local time. One without a zone is taken as local
    // time already.
    if (HasZone) {
        const QDateTime Local
            = QDateTime(Date, QTime::fromMSecsSinceStartOfDay(int(Ms)), Qt::OffsetFromUTC, Offset)
                  .toLocalTime();
        Date = Local.date();
        Ms = Local.time().msecsSinceStartOfDay();
    }
    return TDateTime(ComposeDateTime(ZeroDate().daysTo(Date), Ms));
}

// Only the time of day is written: the fraction of the absolute value, wrapped so rounding never
// prints 24. For example, 3.25 and 0.25 both give 06:00:00.000, and -0.75 gives 18:00:00.000.
QString TimeToXsd(TDateTime Time)
{
    const double Value = Time.Value;
    if (!std::isfinite(Value))
        throw ESoapError(QStringLiteral("Čas %1 nelze zapsat.").arg(Value));
    qint64 Ms = std::llround(std::fabs(Value - std::trunc(Value)) * kMsPerDay) % kMsPerDay;
    char Buffer[20];
    std::snprintf(Buffer, sizeof Buffer, "%02d:%02d:%02d.%03d", int(Ms / 3600000),
        int(Ms / 60000 % 60), int(Ms / 1000 % 60), int(Ms % 1000));
    return QString::fromLatin1(Buffer);
}

// The zone is parsed only to be skipped, never applied. "06:00:00+02:00" gives 0.25, and 24:00:00
// wraps to 0.
TDateTime XsdToTime(const QString& Source)
{
    const QString Text = Source.trimmed();
    qsizetype Pos = 0;
    qint64 Ms = 0;
    bool HasZone = false;
    int Offset = 0;
    if (!ReadClock(Text, Pos, Ms) || !ReadZone(Text, Pos, HasZone, Offset) || Pos != Text.size())
        throw ESoapError(InvalidValueText(stTime, nullptr, Source));
    return TDateTime(double(Ms % kMsPerDay) / kMsPerDay);
}
