/*
 * Formats values into text by a pattern of literal characters and % directives, each of which
 * takes arguments from a list of TFormatArg in turn. FormatText walks the pattern once: it copies
 * literal text, reads a directive's optional index, alignment, width and precision, then turns one
 * argument into a piece by its type letter and pads that piece to the width. Fixed and grouped
 * numbers go through FixedDigits and GroupThousands, and scientific ones through ScientificDigits;
 * all three take their separators from FormatSettings. A malformed directive, a missing argument
 * or an argument of the wrong kind throws through Invalid.
 */
#include "foundation/FormatText.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

// The value is held as its 64-bit pattern in FInteger, which %u and %x read back as unsigned.
TFormatArg::TFormatArg(unsigned long Value)
    : FKind(fkInteger)
    , FInteger(static_cast<std::int64_t>(Value))
{
}

TFormatArg::TFormatArg(unsigned long long Value)
    : FKind(fkInteger)
    , FInteger(static_cast<std::int64_t>(Value))
{
}

namespace {

// Every failure of FormatText ends here, with the whole pattern in the message.
[[noreturn]] void Invalid(const QString& Fmt)
{
    throw EConvertError(
        QStringLiteral("Format '%1' invalid or incompatible with argument").arg(Fmt).toStdString());
}

// The decimal digits of |Value| with Decimals digits after the point, rounded half away from
// zero on the exact decimal expansion. Returns e.g. "1234.57" (no sign).
QString FixedDigits(double Value, int Decimals)
{
    // glibc prints the exact expansion; 25 spare digits decide the half.
    std::vector<char> Buffer(static_cast<std::size_t>(std::max(400, Decimals + 360)));
    // Buffer has room for the 309 integer digits of the largest double, the point and Decimals +
    // 25 fraction digits.
    std::snprintf(Buffer.data(), Buffer.size(), "%.*f", Decimals + 25, std::fabs(Value));
    QString Text = QString::fromLatin1(Buffer.data());
    const qsizetype Point = Text.indexOf(QLatin1Char('.'));
    QString IntegerPart = Text.left(Point);
    QString Fraction = Text.mid(Point + 1);
    // Only the first dropped digit decides the rounding. For 1234.5678 at 2 decimals, Kept is
    // "123456", the dropped digit is '7', and Kept becomes "123457".
    const bool RoundUp = Fraction.at(Decimals) >= QLatin1Char('5');
    QString Kept = IntegerPart + Fraction.left(Decimals);
    // The carry turns trailing 9s into 0s. If every digit is 9, a 1 is put in front: 99.996 at 2
    // decimals gives "9999", then "10000".
    if (RoundUp) {
        qsizetype Index = Kept.size() - 1;
        while (Index >= 0) {
            if (Kept.at(Index) == QLatin1Char('9')) {
                Kept[Index] = QLatin1Char('0');
                --Index;
            } else {
                Kept[Index] = QChar(Kept.at(Index).unicode() + 1);
                break;
            }
        }
        if (Index < 0)
            Kept.prepend(QLatin1Char('1'));
    }
    // This is counted after rounding because a carry may add an integer digit. In the example
    // above, "10000" splits as "100" and "00".
    const qsizetype IntegerDigits = Kept.size() - Decimals;
    QString Result = Kept.left(IntegerDigits);
    if (Decimals > 0)
        Result += FormatSettings().DecimalSeparator + Kept.mid(IntegerDigits);
    return Result;
}

// Splits the integer part into threes from the right. For "1234567.89" it builds "567", "234" and
// "1" with a ThousandSeparator between each. The fraction and its separator are kept as they are.
QString GroupThousands(const QString& Fixed)
{
    const QChar Point = FormatSettings().DecimalSeparator;
    qsizetype End = Fixed.indexOf(Point);
    if (End < 0)
        End = Fixed.size();
    QString Result = Fixed.mid(End);
    for (qsizetype Index = End; Index > 0; Index -= 3) {
        const qsizetype Start = std::max<qsizetype>(0, Index - 3);
        Result.prepend(Fixed.mid(Start, Index - Start));
        if (Start > 0)
            Result.prepend(FormatSettings().ThousandSeparator);
    }
    return Result;
}

QString ScientificDigits(double Value, int Precision)
{
    // Precision counts significant digits, so %.*e gets Precision - 1 digits after the point. The
    // result carries no sign.
    Precision = std::clamp(Precision, 1, 17);
    if (std::isnan(Value) || std::isinf(Value))
        return FloatToText(Value);
    char Buffer[64];
    std::snprintf(Buffer, sizeof Buffer, "%.*e", Precision - 1, std::fabs(Value));
    QString Text = QString::fromLatin1(Buffer);
    const qsizetype E = Text.indexOf(QLatin1Char('e'));
    const int Exponent = Text.mid(E + 1).toInt();
    QString Mantissa = Text.left(E);
    Mantissa.replace(QLatin1Char('.'), FormatSettings().DecimalSeparator);
    // The exponent always has a sign and at least three digits: 1234.5 at precision 3 prints
    // "1.23e+03", which becomes "1.23E+003".
    const QString ExponentDigits
        = QString::number(std::abs(Exponent)).rightJustified(3, QLatin1Char('0'));
    return Mantissa + QLatin1Char('E') + (Exponent < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        + ExponentDigits;
}

QString UnsignedText(std::uint64_t Value, int Base)
{
    // Upper case makes hexadecimal digits A to F.
    return QString::number(Value, Base).toUpper();
}

}  // namespace

QString FormatText(const QString& Fmt, std::initializer_list<TFormatArg> Args)
{
    return FormatText(Fmt, std::span<const TFormatArg>(Args.begin(), Args.size()));
}

QString FormatText(const QString& Fmt, std::span<const TFormatArg> Args)
{
    const std::span<const TFormatArg> List = Args;
    std::size_t NextArg = 0;
    QString Result;
    const qsizetype Size = Fmt.size();
    qsizetype Index = 0;

    // NextArg is a cursor over the arguments. An "n:" index moves it, so later directives go on
    // from argument n + 1.
    auto TakeArg = [&]() -> const TFormatArg& {
        if (NextArg >= List.size())
            Invalid(Fmt);
        return List[NextArg++];
    };
    // A '*' takes an integer argument, which may be negative. Otherwise only ASCII digits count,
    // and values above 100000 are rejected before they can overflow. Number is 0 when nothing is
    // read.
    auto ReadNumber = [&](int& Number) -> bool {
        if (Index < Size && Fmt.at(Index) == QLatin1Char('*')) {
            const TFormatArg& Arg = TakeArg();
            if (Arg.Kind() != TFormatArg::fkInteger)
                Invalid(Fmt);
            Number = static_cast<int>(Arg.Integer());
            ++Index;
            return true;
        }
        bool Any = false;
        Number = 0;
        while (Index < Size && Fmt.at(Index).isDigit() && Fmt.at(Index).unicode() < 0x80) {
            Number = Number * 10 + (Fmt.at(Index).unicode() - u'0');
            if (Number > 100000)
                Invalid(Fmt);
            ++Index;
            Any = true;
        }
        return Any;
    };

    while (Index < Size) {
        const QChar Unit = Fmt.at(Index);
        if (Unit != QLatin1Char('%')) {
            Result += Unit;
            ++Index;
            continue;
        }
        ++Index;
        if (Index < Size && Fmt.at(Index) == QLatin1Char('%')) {
            Result += QLatin1Char('%');
            ++Index;
            continue;
        }
        // Optional index "n:", then "-", width, ".precision".
        int Number = 0;
        // A leading number is an index only when ':' follows; "%1:s" takes the second argument,
        // since indices start at 0. Otherwise the number is the width, and a '-' may not follow
        // it.
        bool HaveNumber = ReadNumber(Number);
        if (HaveNumber && Index < Size && Fmt.at(Index) == QLatin1Char(':')) {
            // A number can be negative only when it came from '*'.
            if (Number < 0)
                Invalid(Fmt);
            NextArg = static_cast<std::size_t>(Number);
            ++Index;
            HaveNumber = false;
        }
        bool LeftAlign = false;
        if (!HaveNumber && Index < Size && Fmt.at(Index) == QLatin1Char('-')) {
            LeftAlign = true;
            ++Index;
        }
        int Width = 0;
        if (HaveNumber)
            Width = Number;
        else
            ReadNumber(Width);
        // A negative width from '*' left-aligns: with -5, the piece is padded to 5 on the right.
        if (Width < 0) {
            LeftAlign = true;
            Width = -Width;
        }
        int Precision = -1;
        if (Index < Size && Fmt.at(Index) == QLatin1Char('.')) {
            ++Index;
            // A '.' with no digits after it means precision 0.
            if (!ReadNumber(Precision))
                Precision = 0;
        }
        if (Index >= Size)
            Invalid(Fmt);
        // The type letter is matched without regard to case.
        const char16_t Type = Fmt.at(Index).toLower().unicode();
        ++Index;

        // The value argument comes after any '*' arguments of the same directive.
        const TFormatArg& Arg = TakeArg();
        QString Piece;
        switch (Type) {
        case u'd':
        case u'u':
        case u'x': {
            if (Arg.Kind() != TFormatArg::fkInteger)
                Invalid(Fmt);
            const std::int64_t Value = Arg.Integer();
            QString Digits;
            bool Negative = false;
            if (Type == u'd') {
                Negative = Value < 0;
                // The magnitude is negated as unsigned, so the smallest int64 still gets its 2^63
                // digits.
                Digits = UnsignedText(Negative ? 0 - static_cast<std::uint64_t>(Value)
                                               : static_cast<std::uint64_t>(Value),
                    10);
            } else {
                std::uint64_t Pattern = static_cast<std::uint64_t>(Value);
                // An argument whose Bits() is 32 prints only its low 32 bits. A value of -1 then
                // gives "FFFFFFFF" for %x and "4294967295" for %u.
                if (Arg.Bits() == 32)
                    Pattern &= 0xFFFFFFFFu;
                Digits = UnsignedText(Pattern, Type == u'x' ? 16 : 10);
            }
            // For integers, precision is a minimum digit count, and the zeros go after the sign:
            // %.5d with -42 gives "-00042".
            if (Precision > Digits.size())
                Digits = Digits.rightJustified(Precision, QLatin1Char('0'));
            Piece = Negative ? QLatin1Char('-') + Digits : Digits;
            break;
        }
        case u'e':
        case u'f':
        case u'g':
        case u'n': {
            double Value;
            // Integer arguments are accepted here and converted to double.
            if (Arg.Kind() == TFormatArg::fkFloat)
                Value = Arg.Float();
            else if (Arg.Kind() == TFormatArg::fkInteger)
                Value = static_cast<double>(Arg.Integer());
            else
                Invalid(Fmt);
            if (Type == u'g') {
                Piece = FloatToText(Value, Precision < 0 ? 15 : std::clamp(Precision, 1, 17));
            } else if (std::isnan(Value) || std::isinf(Value)) {
                Piece = FloatToText(Value);
            } else if (Type == u'e') {
                Piece = ScientificDigits(Value, Precision < 0 ? 15 : Precision);
                // The sign is added here because ScientificDigits formats only the magnitude.
                if (Value < 0)
                    Piece.prepend(QLatin1Char('-'));
            } else {
                QString Digits
                    = FixedDigits(Value, std::clamp(Precision < 0 ? 2 : Precision, 0, 18));
                if (Type == u'n')
                    Digits = GroupThousands(Digits);
                // A negative value that rounds to zero loses its sign: -0.004 with %.2f prints
                // "0.00". Separators are not digits, so they are skipped.
                bool AllZero = true;
                for (const QChar Digit : Digits)
                    AllZero = AllZero && (!Digit.isDigit() || Digit == QLatin1Char('0'));
                Piece = Value < 0 && !AllZero ? QLatin1Char('-') + Digits : Digits;
            }
            break;
        }
        case u's':
            if (Arg.Kind() != TFormatArg::fkText)
                Invalid(Fmt);
            // Precision cuts the text to that many UTF-16 units.
            Piece = Precision >= 0 ? Arg.Text().left(Precision) : Arg.Text();
            break;
        default:
            Invalid(Fmt);
        }
        // Width only pads with spaces and never shortens a piece.
        if (Piece.size() < Width)
            Piece = LeftAlign ? Piece.leftJustified(Width) : Piece.rightJustified(Width);
        Result += Piece;
    }
    return Result;
}
