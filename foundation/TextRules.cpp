/*
 * Implements the run-time text and number rules: control-and-blank trimming, integer and float
 * parsing and formatting, half-even rounding, and the text comparisons and name keys. One
 * magnitude parser serves every integer entry point; each entry point then decides how the sign
 * and hexadecimal patterns map onto its type. Float formatting and float parsing both read the
 * decimal separator from the single FormatSettings object, so changing it affects both directions.
 * The locale comparisons go through a per-thread Czech collator, while CompareText, SameName and
 * NameKey never use it.
 */
#include "foundation/TextRules.h"

#include <QCollator>
#include <QLocale>

#include <cmath>
#include <cstdio>
#include <limits>

TFormatSettings& FormatSettings()
{
    // A function-local static, built on the first call; every caller gets and changes this same
    // object.
    static TFormatSettings Settings;
    return Settings;
}

QString TrimText(const QString& Text)
{
    return TrimTextRight(TrimTextLeft(Text));
}

QString TrimTextLeft(const QString& Text)
{
    qsizetype Start = 0;
    // An all-blank text runs Start up to the size and yields an empty result.
    while (Start < Text.size() && Text.at(Start).unicode() <= 0x20)
        ++Start;
    return Start == 0 ? Text : Text.mid(Start);
}

QString TrimTextRight(const QString& Text)
{
    qsizetype End = Text.size();
    while (End > 0 && Text.at(End - 1).unicode() <= 0x20)
        --End;
    return End == Text.size() ? Text : Text.left(End);
}

namespace {

// Parses into an unsigned magnitude no larger than Limit (hexadecimal may go up to HexLimit).
// Sets Negative; false on any fault.
bool ParseMagnitude(const QString& Text, std::uint64_t Limit, std::uint64_t HexLimit,
    std::uint64_t& Magnitude, bool& Negative, bool& Hex)
{
    // Only U+0020 is skipped at the start; any other character, including a trailing blank, later
    // fails the digit loop.
    qsizetype Index = 0;
    const qsizetype Size = Text.size();
    while (Index < Size && Text.at(Index) == QLatin1Char(' '))
        ++Index;
    Negative = false;
    if (Index < Size
        && (Text.at(Index) == QLatin1Char('-') || Text.at(Index) == QLatin1Char('+'))) {
        Negative = Text.at(Index) == QLatin1Char('-');
        ++Index;
    }
    Hex = false;
    // The prefix is read after the sign, so "-$10" is accepted; a bare "$" or "0x" leaves nothing
    // and fails at the next test.
    if (Index < Size && Text.at(Index) == QLatin1Char('$')) {
        Hex = true;
        ++Index;
    } else if (Index < Size
        && (Text.at(Index) == QLatin1Char('x') || Text.at(Index) == QLatin1Char('X'))) {
        Hex = true;
        ++Index;
    } else if (Index + 1 < Size && Text.at(Index) == QLatin1Char('0')
        && (Text.at(Index + 1) == QLatin1Char('x') || Text.at(Index + 1) == QLatin1Char('X'))) {
        Hex = true;
        Index += 2;
    }
    if (Index >= Size)
        return false;
    const std::uint64_t Base = Hex ? 16 : 10;
    const std::uint64_t Max = Hex ? HexLimit : Limit;
    std::uint64_t Value = 0;
    for (; Index < Size; ++Index) {
        const char16_t Unit = Text.at(Index).unicode();
        std::uint64_t Digit;
        if (Unit >= u'0' && Unit <= u'9')
            Digit = Unit - u'0';
        else if (Hex && Unit >= u'a' && Unit <= u'f')
            Digit = Unit - u'a' + 10;
        else if (Hex && Unit >= u'A' && Unit <= u'F')
            Digit = Unit - u'A' + 10;
        else
            return false;
        // Checks Value*Base+Digit <= Max without overflowing. For int32 decimal, Max is
        // 2147483648: with Value 214748364, a final 8 passes because (Max-8)/10 = 214748364, but a
        // final 9 fails because (Max-9)/10 = 214748363.
        if (Value > (Max - Digit) / Base)
            return false;
        Value = Value * Base + Digit;
    }
    // Magnitude is written only on success, so callers keep their value on failure.
    Magnitude = Value;
    return true;
}

template <typename TSigned, typename TUnsigned>
bool ParseSigned(const QString& Text, TSigned& Value)
{
    std::uint64_t Magnitude = 0;
    bool Negative = false;
    bool Hex = false;
    const std::uint64_t PositiveLimit
        = static_cast<std::uint64_t>(std::numeric_limits<TSigned>::max());
    // The decimal limit is one above the maximum so that the magnitude of the minimum
    // ("-2147483648") can be read; a positive value that large is rejected further down.
    if (!ParseMagnitude(Text, PositiveLimit + 1, std::numeric_limits<TUnsigned>::max(), Magnitude,
            Negative, Hex))
        return false;
    if (Hex) {
        // Hexadecimal covers the unsigned range and is taken as the two's complement pattern.
        const auto Pattern = static_cast<TUnsigned>(Magnitude);
        const auto Signed = static_cast<TSigned>(Pattern);
        // A minus sign negates the bit pattern, so "-$1" gives 0 - 1 = 0xFFFFFFFF, that is -1, and
        // "-$80000000" gives the minimum.
        Value = Negative ? static_cast<TSigned>(TUnsigned(0) - Pattern) : Signed;
        return true;
    }
    if (!Negative && Magnitude > PositiveLimit)
        return false;
    // Negation in the unsigned type keeps the minimum reachable: 0 - 0x80000000 is 0x80000000,
    // which is -2147483648.
    Value = Negative ? static_cast<TSigned>(TUnsigned(0) - static_cast<TUnsigned>(Magnitude))
                     : static_cast<TSigned>(Magnitude);
    return true;
}

}  // namespace

bool ParseInt(const QString& Text, std::int32_t& Value)
{
    return ParseSigned<std::int32_t, std::uint32_t>(Text, Value);
}

bool ParseInt64(const QString& Text, std::int64_t& Value)
{
    return ParseSigned<std::int64_t, std::uint64_t>(Text, Value);
}

bool ParseUInt64(const QString& Text, std::uint64_t& Value)
{
    std::uint64_t Magnitude = 0;
    bool Negative = false;
    bool Hex = false;
    const auto Max = std::numeric_limits<std::uint64_t>::max();
    if (!ParseMagnitude(Text, Max, Max, Magnitude, Negative, Hex))
        return false;
    // "-0" is accepted as 0; any other negative text is rejected.
    if (Negative && Magnitude != 0)
        return false;
    Value = Magnitude;
    return true;
}

std::int32_t IntOrDefault(const QString& Text, std::int32_t Default)
{
    std::int32_t Value = Default;
    return ParseInt(Text, Value) ? Value : Default;
}

std::int64_t Int64OrDefault(const QString& Text, std::int64_t Default)
{
    std::int64_t Value = Default;
    return ParseInt64(Text, Value) ? Value : Default;
}

QString FloatToText(double Value, int Precision)
{
    if (std::isnan(Value))
        return QStringLiteral("NAN");
    if (std::isinf(Value))
        return Value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // Covers -0.0 as well, so "-0" is never produced.
    if (Value == 0)
        return QStringLiteral("0");
    // Values outside 1 .. 17 are clamped into that range rather than rejected.
    Precision = std::clamp(Precision, 1, 17);

    // Precision significant digits, correctly rounded: "d.ddde±x".
    char Buffer[64];
    // %.*e with Precision-1 decimals gives Precision significant digits; the sign is added
    // separately, so the absolute value is formatted.
    std::snprintf(Buffer, sizeof Buffer, "%.*e", Precision - 1, std::fabs(Value));
    QString Digits;
    const char* Cursor = Buffer;
    for (; *Cursor != 'e'; ++Cursor) {
        if (*Cursor != '.')
            Digits.append(QLatin1Char(*Cursor));
    }
    // For 1234.5 at precision 15, the buffer is "1.23450000000000e+03", giving Digits
    // "123450000000000" and Exponent 3; the trailing zeros are then cut to "12345".
    const int Exponent = std::atoi(Cursor + 1);  // of the first digit
    while (Digits.size() > 1 && Digits.endsWith(QLatin1Char('0')))
        Digits.chop(1);

    const QChar Point = FormatSettings().DecimalSeparator;
    QString Result = Value < 0 ? QStringLiteral("-") : QString();
    // 1e15 has Exponent 15 and becomes "1E15"; 0.000015 has Exponent -5 and becomes "1.5E-5".
    if (Exponent >= Precision || Exponent < -4) {
        Result += Digits.at(0);
        if (Digits.size() > 1)
            Result += Point + Digits.mid(1);
        Result += QLatin1Char('E') + QString::number(Exponent);
    } else if (Exponent < 0) {
        // 0.00015 has Exponent -4: "0." plus three zeros plus "15".
        Result += QLatin1Char('0') + QString(Point) + QString(-Exponent - 1, QLatin1Char('0'))
            + Digits;
    } else {
        const int IntegerDigits = Exponent + 1;
        // 1200 gives Digits "12" and four integer digits, so two zeros are appended; 1234.5 splits
        // as "1234" + "." + "5".
        if (Digits.size() <= IntegerDigits)
            Result += Digits + QString(IntegerDigits - Digits.size(), QLatin1Char('0'));
        else
            Result += Digits.left(IntegerDigits) + Point + Digits.mid(IntegerDigits);
    }
    return Result;
}

bool ParseFloat(const QString& Text, double& Value)
{
    const QString Trimmed = TrimText(Text);
    if (Trimmed.isEmpty())
        return false;
    const QChar Point = FormatSettings().DecimalSeparator;
    // Builds an ASCII copy with "." as the point, so strtod always receives one fixed form
    // whatever the configured separator.
    QByteArray Ascii;
    Ascii.reserve(Trimmed.size());
    qsizetype Index = 0;
    // Past the end this yields a null QChar, which is neither a digit, a sign nor the separator,
    // so every loop stops there.
    auto Peek = [&]() { return Index < Trimmed.size() ? Trimmed.at(Index) : QChar(); };
    if (Peek() == QLatin1Char('+') || Peek() == QLatin1Char('-'))
        Ascii.append(static_cast<char>(Trimmed.at(Index++).unicode()));
    bool AnyDigit = false;
    // isDigit also accepts digits of other scripts; the < 0x80 test keeps only 0-9.
    while (Peek().isDigit() && Peek().unicode() < 0x80) {
        Ascii.append(static_cast<char>(Trimmed.at(Index++).unicode()));
        AnyDigit = true;
    }
    if (Peek() == Point) {
        Ascii.append('.');
        ++Index;
        while (Peek().isDigit() && Peek().unicode() < 0x80) {
            Ascii.append(static_cast<char>(Trimmed.at(Index++).unicode()));
            AnyDigit = true;
        }
    }
    // "5." and ".5" pass, but "." alone or a bare sign fails.
    if (!AnyDigit)
        return false;
    if (Peek() == QLatin1Char('e') || Peek() == QLatin1Char('E')) {
        Ascii.append('e');
        ++Index;
        if (Peek() == QLatin1Char('+') || Peek() == QLatin1Char('-'))
            Ascii.append(static_cast<char>(Trimmed.at(Index++).unicode()));
        bool ExponentDigit = false;
        while (Peek().isDigit() && Peek().unicode() < 0x80) {
            Ascii.append(static_cast<char>(Trimmed.at(Index++).unicode()));
            ExponentDigit = true;
        }
        // "1e" and "1e+" are rejected.
        if (!ExponentDigit)
            return false;
    }
    if (Index != Trimmed.size())
        return false;
    const double Parsed = std::strtod(Ascii.constData(), nullptr);
    // Overflow to infinity is rejected; underflow to zero is accepted.
    if (std::isinf(Parsed))
        return false;
    Value = Parsed;
    return true;
}

std::int64_t RoundHalfEven(double Value)
{
    // NaN gives 0.
    if (std::isnan(Value))
        return 0;
    const double Rounded = std::nearbyint(Value);  // the default mode rounds halves to even
    // The constant is 2^63; casting it or anything larger would be undefined, so the result is
    // clamped. Infinities take one of these two branches.
    if (Rounded >= 9.2233720368547758e18)
        return std::numeric_limits<std::int64_t>::max();
    if (Rounded <= -9.2233720368547758e18)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(Rounded);
}

namespace {

// One collator per thread and kind: QCollator prepares itself lazily and is not to be shared.
const QCollator& CzechCollator(Qt::CaseSensitivity Sensitivity)
{
    // Both collators are built once per thread, on that thread's first call.
    thread_local const QCollator Insensitive = [] {
        QCollator Collator(QLocale(QLocale::Czech, QLocale::CzechRepublic));
        Collator.setCaseSensitivity(Qt::CaseInsensitive);
        return Collator;
    }();
    thread_local const QCollator Sensitive = [] {
        QCollator Collator(QLocale(QLocale::Czech, QLocale::CzechRepublic));
        Collator.setCaseSensitivity(Qt::CaseSensitive);
        return Collator;
    }();
    return Sensitivity == Qt::CaseInsensitive ? Insensitive : Sensitive;
}

int Sign(int Value)
{
    // Maps any int to -1, 0 or 1.
    return (Value > 0) - (Value < 0);
}

char16_t AsciiUpper(char16_t Unit)
{
    // Letters outside a-z, such as "á", stay unchanged.
    return Unit >= u'a' && Unit <= u'z' ? char16_t(Unit - 32) : Unit;
}

char16_t AsciiLower(char16_t Unit)
{
    return Unit >= u'A' && Unit <= u'Z' ? char16_t(Unit + 32) : Unit;
}

}  // namespace

int AnsiCompareText(const QString& Left, const QString& Right)
{
    return Sign(CzechCollator(Qt::CaseInsensitive).compare(Left, Right));
}

namespace {

bool IsPrintableAscii(const QString& Text)
{
    for (const QChar Unit : Text) {
        if (Unit.unicode() < 0x20 || Unit.unicode() > 0x7E)
            return false;
    }
    return true;
}

}  // namespace

bool AnsiSameText(const QString& Left, const QString& Right)
{
    // Identical texts return at once, without any scan or collation.
    if (Left == Right)
        return true;
    if (IsPrintableAscii(Left) && IsPrintableAscii(Right))
        return CompareText(Left, Right) == 0;
    return AnsiCompareText(Left, Right) == 0;
}

int AnsiCompareStr(const QString& Left, const QString& Right)
{
    return Sign(CzechCollator(Qt::CaseSensitive).compare(Left, Right));
}

bool SameName(const QString& Left, const QString& Right)
{
    return Left.compare(Right, Qt::CaseInsensitive) == 0;
}

void NameKeyInto(QStringView Name, QString& Key)
{
    // Qt compares ignoring case by the simple folding of each code point, which keeps a text's
    // length in UTF-16 units.
    Key.resize(Name.size());
    QChar* Out = Key.data();
    for (qsizetype At = 0; At < Name.size(); ++At) {
        const char16_t Unit = Name[At].unicode();
        // A valid surrogate pair is folded as one code point and written back as a pair; ++At then
        // steps over its low half.
        if (QChar::isHighSurrogate(Unit) && At + 1 < Name.size()
            && QChar::isLowSurrogate(Name[At + 1].unicode())) {
            const char32_t Point
                = QChar::toCaseFolded(QChar::surrogateToUcs4(Unit, Name[At + 1].unicode()));
            Out[At] = QChar(QChar::highSurrogate(Point));
            Out[++At] = QChar(QChar::lowSurrogate(Point));
        } else
            Out[At] = QChar(char16_t(QChar::toCaseFolded(char32_t(Unit))));
    }
}

QString NameKey(QStringView Name)
{
    QString Key;
    NameKeyInto(Name, Key);
    return Key;
}

int CompareText(const QString& Left, const QString& Right)
{
    const qsizetype Common = std::min(Left.size(), Right.size());
    // Compares UTF-16 unit values after raising a-z, with no collation: "_" (0x5F) sorts after "A"
    // (0x41) and after "a" too. CompareText("abc", "ABD") is -1.
    for (qsizetype Index = 0; Index < Common; ++Index) {
        const char16_t A = AsciiUpper(Left.at(Index).unicode());
        const char16_t B = AsciiUpper(Right.at(Index).unicode());
        if (A != B)
            return A < B ? -1 : 1;
    }
    // When one text is a prefix of the other, the shorter one sorts first: "ab" < "abc".
    return Sign(static_cast<int>(Left.size() - Right.size()));
}

QString AsciiUpperCase(const QString& Text)
{
    QString Result = Text;
    for (QChar& Unit : Result)
        Unit = QChar(AsciiUpper(Unit.unicode()));
    return Result;
}

QString AsciiLowerCase(const QString& Text)
{
    QString Result = Text;
    for (QChar& Unit : Result)
        Unit = QChar(AsciiLower(Unit.unicode()));
    return Result;
}

qsizetype UnnameableCharAt(QStringView Text)
{
    for (qsizetype Index = 0; Index < Text.size(); ++Index) {
        const QChar Unit = Text[Index];
        // A valid pair is passed over whole, so only an unpaired surrogate reaches the test below;
        // a high surrogate in the last position is reported.
        if (Unit.isHighSurrogate() && Index + 1 < Text.size() && Text[Index + 1].isLowSurrogate()) {
            ++Index;
            continue;
        }
        // Other_Control covers C0, DEL and C1; units >= 0xFFFE are exactly U+FFFE and U+FFFF.
        if (Unit.isSurrogate() || Unit.category() == QChar::Other_Control || Unit.unicode() >= 0xFFFE)
            return Index;
    }
    return -1;
}

QString CharCodeText(QChar Unit)
{
    // A UTF-16 unit has at most four hex digits, so the padding gives exactly four: 0x1F becomes
    // "U+001F".
    return QStringLiteral("U+") + QString::number(Unit.unicode(), 16).toUpper().rightJustified(4, u'0');
}
