/*
 * Converts dates, times, numbers, GUIDs, booleans, byte sets, sizes and durations to and from
 * text. The ISO readers share one path: a fixed-width field table goes through ReadIsoFields,
 * TryReadIso turns its errors into a reason, and ReadIso logs that reason and gives 0. Number
 * output rounds with RoundToDigits and uses the decimal separator from FormatSettings.
 * IntervalElapsed keeps one static time stamp shared by all its callers.
 */
#include "foundation/TextForms.h"

#include "foundation/Log.h"
#include "foundation/TextRules.h"

#include <cmath>
#include <ctime>
#include <optional>

namespace {

QString Pad(int Value, int Width)
{
    // rightJustified pads but does not truncate: Pad(7, 2) gives "07", and Pad(12345, 4) stays
    // "12345".
    return QString::number(Value).rightJustified(Width, QLatin1Char('0'));
}

QString DatePart(TDateTime Value)
{
    int Year, Month, Day;
    DecodeDate(Value, Year, Month, Day);
    return Pad(Year, 4) + QLatin1Char('-') + Pad(Month, 2) + QLatin1Char('-') + Pad(Day, 2);
}

QString TimePart(TDateTime Value)
{
    int Hour, Minute, Second, MSec;
    DecodeTime(Value, Hour, Minute, Second, MSec);
    return Pad(Hour, 2) + QLatin1Char(':') + Pad(Minute, 2) + QLatin1Char(':') + Pad(Second, 2);
}

// The machine's offset from UTC now, in minutes east.
int LocalOffsetMinutes()
{
    const std::time_t Moment = std::time(nullptr);
    std::tm Local {};
    if (localtime_r(&Moment, &Local) == nullptr)
        return 0;
    // tm_gmtoff is in seconds east of UTC, so 7200 gives 120; a failed localtime_r counts as
    // offset 0.
    return static_cast<int>(Local.tm_gmtoff / 60);
}

// One fixed-width field of an ISO text and the character that must follow it (none for 0).
struct TIsoField
{
    int Width;
    char Terminator;
};

// Reads the fields from the start of Text; throws Exception with the reason.
void ReadIsoFields(const QString& Text, std::span<const TIsoField> Fields, int* Values)
{
    qsizetype Position = 0;
    for (const TIsoField& Field : Fields) {
        // Near the end of Text, mid returns a shorter piece, and Position moves by that piece's
        // real size. With the time fields, "1:2:3" fails because its first piece is "1:", which is
        // not a number.
        const QString Piece = Text.mid(Position, Field.Width);
        Position += Piece.size();
        std::int32_t Number = 0;
        if (!ParseInt(Piece, Number))
            RaiseError(QStringLiteral("'%1' is not a valid integer value").arg(Piece));
        *Values++ = Number;
        // Nothing is checked after the last field, so trailing text such as the zone that
        // DateTimeToIso may append is ignored.
        if (Field.Terminator == 0)
            continue;
        if (Position >= Text.size())
            RaiseError(QStringLiteral("Unexpacted end"));
        if (Text.at(Position) != QLatin1Char(Field.Terminator))
            RaiseError(QStringLiteral("Unknown terminator ") + Text.at(Position));
        ++Position;
    }
}

// Reads Text by Fields and builds the value; an empty text gives 0. Nothing, with the reason in
// Fault, for a text that cannot be read.
template <typename TBuild>
std::optional<TDateTime> TryReadIso(
    const QString& Text, std::span<const TIsoField> Fields, TBuild Build, QString& Fault)
{
    if (Text.isEmpty())
        return TDateTime();
    try {
        // Six slots cover the longest field table, kDateTimeFields; the shorter tables leave the
        // rest at 0.
        int Values[6] = {};
        ReadIsoFields(Text, Fields, Values);
        // Build runs inside the try, so exceptions of these two types from the Encode functions
        // also end up in Fault.
        return Build(Values);
    } catch (const Exception& Error) {
        Fault = Error.Message();
    } catch (const std::exception& Error) {
        Fault = QString::fromUtf8(Error.what());
    }
    return std::nullopt;
}

// TryReadIso that logs Caller with the reason and gives 0 on failure.
template <typename TBuild>
TDateTime ReadIso(
    const QString& Text, std::span<const TIsoField> Fields, const char* Caller, TBuild Build)
{
    QString Fault;
    if (const std::optional<TDateTime> Value = TryReadIso(Text, Fields, Build, Fault))
        return *Value;
    WriteLog(mtErr, QLatin1String(Caller) + QStringLiteral(": ") + Fault);
    return TDateTime();
}

constexpr TIsoField kDateTimeFields[]
    = {{4, '-'}, {2, '-'}, {2, 'T'}, {2, ':'}, {2, ':'}, {2, 0}};
constexpr TIsoField kDateFields[] = {{4, '-'}, {2, '-'}, {2, 0}};

TDateTime BuildDateTime(const int* V)
{
    return EncodeDateTime(V[0], V[1], V[2], V[3], V[4], V[5], 0);
}

TDateTime BuildDate(const int* V)
{
    return EncodeDate(V[0], V[1], V[2]);
}

double Frac(double Value)
{
    return Value - std::trunc(Value);
}

QString RoundText(double Value)
{
    return QString::number(RoundHalfEven(Value));
}

QString TruncText(double Value)
{
    return QString::number(static_cast<std::int64_t>(std::trunc(Value)));
}

// 10 to the power of Exponent, by repeated multiplication as the run-time does it.
double IntPower10(int Exponent)
{
    double Result = 1.0;
    for (int Step = std::abs(Exponent); Step > 0; --Step)
        Result *= 10.0;
    return Exponent < 0 ? 1.0 / Result : Result;
}

double RoundToDigits(double Value, int Digits)
{
    // Digits 2 gives Factor 0.01, so 3.14159 / 0.01 = 314.159 rounds to 314 and becomes 3.14. A
    // negative Digits such as -3 gives Factor 1000 and rounds to thousands.
    const double Factor = IntPower10(-Digits);
    return std::nearbyint(Value / Factor) * Factor;
}

// Pads Text with zeros to Digits decimals after Separator (at most 22 zeros).
void AppendFixedDigits(QString& Text, int Digits, QChar Separator)
{
    if (Digits <= 0)
        return;
    qsizetype Point = Text.indexOf(Separator);
    if (Point < 0) {
        Text += Separator;
        Point = Text.size() - 1;
    }
    // "3.1" with Digits 3 has one decimal, so Missing is 2 and the text becomes "3.100"; "5" first
    // becomes "5." and then "5.000".
    const qsizetype Missing = Digits - (Text.size() - Point - 1);
    if (Missing > 0)
        Text += QString(std::min<qsizetype>(Missing, 22), QLatin1Char('0'));
}

}  // namespace

QString DateTimeToIso(TDateTime Value, bool WithZone)
{
    // Values within a millisecond of zero give an empty text, which the readers map back to 0.
    if (std::fabs(Value.Value) < kOneMillisecond)
        return QString();
    QString Result = DatePart(Value) + QLatin1Char('T') + TimePart(Value);
    if (WithZone) {
        const int Offset = LocalOffsetMinutes();
        Result += (Offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) + Pad(std::abs(Offset) / 60, 2)
            + QLatin1Char(':') + Pad(std::abs(Offset) % 60, 2);
    }
    return Result;
}

QString DateToIso(TDateTime Value)
{
    if (std::fabs(Value.Value) < kOneMillisecond)
        return QString();
    return DatePart(Value);
}

QString TimeToIso(TDateTime Value)
{
    // Unlike the date forms, zero is written here as a time of all zeros rather than an empty
    // text.
    return TimePart(Value);
}

TDateTime IsoToDateTime(const QString& Text)
{
    return ReadIso(Text, kDateTimeFields, "IsoToDateTime", BuildDateTime);
}

TDateTime IsoToDate(const QString& Text)
{
    return ReadIso(Text, kDateFields, "IsoToDate", BuildDate);
}

std::optional<TDateTime> TryIsoToDateTime(const QString& Text)
{
    QString Fault;
    return TryReadIso(Text, kDateTimeFields, BuildDateTime, Fault);
}

std::optional<TDateTime> TryIsoToDate(const QString& Text)
{
    QString Fault;
    return TryReadIso(Text, kDateFields, BuildDate, Fault);
}

TDateTime IsoToTime(const QString& Text)
{
    static constexpr TIsoField Fields[] = {{2, ':'}, {2, ':'}, {2, 0}};
    return ReadIso(
        Text, Fields, "IsoToTime", [](const int* V) { return EncodeTime(V[0], V[1], V[2], 0); });
}

QString FormatNumber(double Value, int Digits, bool FixedDigits)
{
    const QChar Separator = FormatSettings().DecimalSeparator;
    const QString Plain = FloatToText(RoundToDigits(Value, Digits));
    // Only the leading run of digits, after any minus sign, is grouped; everything after it is
    // copied unchanged.
    const qsizetype Start = Plain.startsWith(QLatin1Char('-')) ? 1 : 0;
    qsizetype End = Start;
    while (End < Plain.size() && Plain.at(End).unicode() >= '0' && Plain.at(End).unicode() <= '9')
        ++End;
    QString Result = Plain.left(Start);
    for (qsizetype Index = Start; Index < End; ++Index) {
        const qsizetype FromRight = End - Index;
        // A space goes before the digit that has 3, 6, 9 or 12 digits left counting to the right
        // end: "-1234567.5" becomes "-1 234 567.5". Digits further left than that are not grouped.
        if (Index > Start
            && (FromRight == 3 || FromRight == 6 || FromRight == 9 || FromRight == 12))
            Result += QLatin1Char(' ');
        Result += Plain.at(Index);
    }
    Result += Plain.mid(End);
    if (FixedDigits)
        AppendFixedDigits(Result, Digits, Separator);
    return Result;
}

QString FormatNumberHtml(double Value)
{
    // The non-breaking space entity keeps the digit groups of a number on one line in HTML.
    return FormatNumber(Value, 3, false).replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
}

QString FloatToStrDot(double Value, int Digits, bool FixedDigits)
{
    QString Result = FloatToText(RoundToDigits(Value, Digits));
    const QChar Separator = FormatSettings().DecimalSeparator;
    // The output always uses '.', whatever the locale's separator is, and padding then counts
    // decimals after '.'.
    if (Separator != QLatin1Char('.'))
        Result.replace(Separator, QLatin1Char('.'));
    if (FixedDigits)
        AppendFixedDigits(Result, Digits, QLatin1Char('.'));
    return Result;
}

double StrDotToFloat(const QString& Text, double Default)
{
    QString Dotted = Text;
    // Both ',' and '.' are accepted as the decimal mark: all commas become dots, then all dots
    // become the locale's separator before ParseFloat, so "1,5" and "1.5" read alike.
    Dotted.replace(QLatin1Char(','), QLatin1Char('.'));
    const QChar Separator = FormatSettings().DecimalSeparator;
    if (Separator != QLatin1Char('.'))
        Dotted.replace(QLatin1Char('.'), Separator);
    double Value = 0;
    return ParseFloat(Dotted, Value) ? Value : Default;
}

std::int64_t DecStrToInt64Def(const QString& Text, std::int64_t Default)
{
    // Any text containing '$', 'x' or 'X' gives Default, whatever Int64OrDefault would make of it.
    if (Text.isEmpty() || Text.contains(QLatin1Char('$')) || Text.contains(QLatin1Char('x'))
        || Text.contains(QLatin1Char('X')))
        return Default;
    return Int64OrDefault(Text, Default);
}

int CompareFloat(double A, double B, double Epsilon)
{
    // Values are equal only when their difference is strictly below Epsilon.
    if (std::fabs(A - B) < Epsilon)
        return 0;
    return A < B ? -1 : 1;
}

QUuid StrToGuidDef(const QString& Text)
{
    if (Text.size() != 38 || Text.front() != QLatin1Char('{') || Text.back() != QLatin1Char('}'))
        return QUuid();
    for (qsizetype Index = 1; Index < 37; ++Index) {
        const char16_t Unit = Text.at(Index).unicode();
        // The form checked is 38 characters in braces, with dashes after 8, 12, 16 and 20 hex
        // digits and hex digits everywhere else; anything else gives the null QUuid.
        const bool Dash = Index == 9 || Index == 14 || Index == 19 || Index == 24;
        const bool Hex = (Unit >= '0' && Unit <= '9') || (Unit >= 'a' && Unit <= 'f')
            || (Unit >= 'A' && Unit <= 'F');
        if (Dash ? Unit != '-' : !Hex)
            return QUuid();
    }
    return QUuid::fromString(Text);
}

QString BoolToYesNo(bool Value)
{
    return YesNoWords[Value ? 1 : 0];
}

QString BoolToText(bool Value)
{
    return BoolWords[Value ? 1 : 0];
}

bool TextToBool(const QString& Text, bool Default)
{
    // Words compare with SameText and numbers exactly; the true forms are checked first, and any
    // other text gives Default.
    if (SameText(Text, BoolWords[1]) || Text == BoolNumbers[1])
        return true;
    if (SameText(Text, BoolWords[0]) || Text == BoolNumbers[0])
        return false;
    return Default;
}

QString SetToText(const TByteSet& Set, std::span<const QString> Names, const QString& Separator)
{
    QString Result;
    // Only indexes below both the number of names and the set's capacity take part; with bits 0
    // and 2 and names A, B, C joined by ",", the result is "A,C".
    const std::size_t Count = std::min<std::size_t>(Names.size(), TByteSet::Capacity());
    for (std::size_t Index = 0; Index < Count; ++Index) {
        if (Set.Contains(static_cast<std::uint8_t>(Index)))
            Result += Names[Index] + Separator;
    }
    if (!Result.isEmpty())
        Result.chop(Separator.size());
    return Result;
}

void TextToSet(
    const QString& Text, TByteSet& Set, std::span<const QString> Names, const QString& Separator)
{
    const std::size_t Count = std::min<std::size_t>(Names.size(), TByteSet::Capacity());
    // Only the bits that have names are cleared, so any other bits of Set keep their state.
    for (std::size_t Index = 0; Index < Count; ++Index)
        Set.Exclude(static_cast<std::uint8_t>(Index));
    QString Rest = Text;
    while (!Rest.isEmpty()) {
        // An empty Separator makes the whole text one piece; pieces are trimmed, unknown ones are
        // skipped, and the first name that matches wins.
        const qsizetype Next = Separator.isEmpty() ? -1 : Rest.indexOf(Separator);
        const QString Piece = TrimText(Next < 0 ? Rest : Rest.left(Next));
        Rest = Next < 0 ? QString() : Rest.mid(Next + Separator.size());
        for (std::size_t Index = 0; Index < Count; ++Index) {
            if (AnsiSameText(Piece, Names[Index])) {
                Set.Include(static_cast<std::uint8_t>(Index));
                break;
            }
        }
    }
}

QString SizeToText(std::int64_t Bytes)
{
    constexpr double KB = 1024.0;
    constexpr double MB = KB * 1024;
    constexpr double GB = MB * 1024;
    constexpr double TB = GB * 1024;
    const auto Value = static_cast<double>(Bytes);
    const struct
    {
        double Below;  // the row applies below this many bytes
        double Unit;
        int Digits;
        const char* Name;
    } Rows[] = {
        {10 * KB, KB, 2, " KB"},
        {100 * KB, KB, 1, " KB"},
        {MB, KB, 0, " KB"},
        {10 * MB, MB, 2, " MB"},
        {100 * MB, MB, 1, " MB"},
        {GB, MB, 0, " MB"},
        {10 * GB, GB, 2, " GB"},
        {100 * GB, GB, 1, " GB"},
        {TB, GB, 0, " GB"},
        {10 * TB, TB, 2, " TB"},
        {100 * TB, TB, 1, " TB"},
    };
    if (Bytes < 1024)
        return QString::number(Bytes) + QStringLiteral(" B");
    // The first row whose limit exceeds the size is used, and its Digits keep about three
    // significant digits. 5000 bytes gives 4.88 KB (about 4.8828), and 150000 bytes gives 146 KB.
    for (const auto& Row : Rows) {
        if (Value < Row.Below)
            return FormatNumber(Value / Row.Unit, Row.Digits, false) + QLatin1String(Row.Name);
    }
    // Sizes of 100 TB and above are shown in whole TB.
    return FormatNumber(Value / TB, 0, false) + QStringLiteral(" TB");
}

QString DurationToText(double Days)
{
    // The thresholds overlap the units: 300 days gives 300 / 365, about 0.82, which rounds to 1
    // year, and 200 days gives about 6.67 months, which rounds to 7.
    if (Days >= 256)
        return RoundText(Days / 365) + QStringLiteral(" let");
    if (Days >= 30)
        return RoundText(Days / 30) + QStringLiteral(" měs");
    if (Days >= 1)
        return RoundText(Days) + QStringLiteral(" d");
    // Below a day, Frac(Days) is Days itself, so 0.5 gives 12 hours.
    const double Hours = Frac(Days) * 24;
    if (Hours >= 1)
        return RoundText(Hours) + QStringLiteral(" hod");
    const double Minutes = Frac(Hours) * 60;
    if (Minutes >= 1)
        return RoundText(Minutes) + QStringLiteral(" min");
    return RoundText(Frac(Minutes) * 60) + QStringLiteral(" sec");
}

QString ElapsedToText(double Days, int Precision)
{
    // Precision 4 gives days only, 3 stops at hours, 2 at minutes, 1 at seconds, and any other
    // value shows seconds with two decimals. Every unit above the last is truncated and shown only
    // when it is at least 1; the last unit is rounded.
    if (Precision == 4)
        return RoundText(Days) + QStringLiteral(" d");
    QString Result;
    if (Days >= 1)
        Result += TruncText(Days) + QStringLiteral(" d ");
    const double Hours = Frac(Days) * 24;
    // Days 1.5 with Precision 3 gives "1 d " plus 12 hours, that is "1 d 12 hod".
    if (Precision == 3)
        return Result + RoundText(Hours) + QStringLiteral(" hod");
    if (Hours >= 1)
        Result += TruncText(Hours) + QStringLiteral(" hod ");
    const double Minutes = Frac(Hours) * 60;
    if (Precision == 2)
        return Result + RoundText(Minutes) + QStringLiteral(" min");
    if (Minutes >= 1)
        Result += TruncText(Minutes) + QStringLiteral(" min ");
    const double Seconds = Frac(Minutes) * 60;
    if (Precision == 1)
        return Result + RoundText(Seconds) + QStringLiteral(" sec");
    return Result + FloatToText(static_cast<double>(RoundHalfEven(Seconds * 100)) / 100)
        + QStringLiteral(" sec");
}

bool IntervalElapsed(std::int64_t Milliseconds)
{
    // One stamp is shared by every caller, whatever interval each one passes. It starts at 0, so
    // the first call returns true once Now is past the interval.
    static double Stamp = 0;
    const double Moment = Now().Value;
    // The interval is converted to days, the unit of TDateTime. The stamp moves only when true is
    // returned, so it marks the last time an interval ended.
    if (Moment - Stamp > static_cast<double>(Milliseconds) / kMillisecondsPerDay) {
        Stamp = Moment;
        return true;
    }
    return false;
}
