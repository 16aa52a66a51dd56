#pragma once
#include "foundation/TextRules.h"

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <span>

// One argument of FormatText: an integer (with its width, for "%u" and "%x" of negative
// values), a float or a text.
class TFormatArg
{
public:
    enum TKind { fkInteger, fkFloat, fkText };

    TFormatArg(int Value)
        : FKind(fkInteger)
        , FInteger(Value)
        , FBits(32)
    {
    }
    TFormatArg(unsigned Value)
        : FKind(fkInteger)
        , FInteger(Value)
        , FBits(64)
    {
    }
    TFormatArg(long Value)
        : FKind(fkInteger)
        , FInteger(Value)
        , FBits(64)
    {
    }
    TFormatArg(long long Value)
        : FKind(fkInteger)
        , FInteger(Value)
        , FBits(64)
    {
    }
    TFormatArg(unsigned long Value);
    TFormatArg(unsigned long long Value);
    TFormatArg(double Value)
        : FKind(fkFloat)
        , FFloat(Value)
    {
    }
    TFormatArg(const QString& Value)
        : FKind(fkText)
        , FText(Value)
    {
    }
    TFormatArg(const char* Utf8)
        : FKind(fkText)
        , FText(QString::fromUtf8(Utf8))
    {
    }
    TFormatArg(QChar Value)
        : FKind(fkText)
        , FText(Value)
    {
    }

    TKind Kind() const { return FKind; }
    std::int64_t Integer() const { return FInteger; }
    int Bits() const { return FBits; }
    double Float() const { return FFloat; }
    const QString& Text() const { return FText; }

private:
    TKind FKind;
    std::int64_t FInteger = 0;
    int FBits = 64;  // 32 for int arguments: "%x" of -1 is "FFFFFFFF"
    double FFloat = 0;
    QString FText;
};

// Formats like the program's run-time format routine. Placeholders:
//   "%" ["index:"] ["-"] [width] ["." precision] type,  index, width and precision may be "*"
// with the types d (integer; precision = minimum digits), u, x (upper-case hexadecimal), e
// ("1.23450000000000E+003", precision = significant digits, 15 by default), f (fixed, 2 decimals
// by default), g (general, 15 digits), n (fixed with thousand separators), s (text; precision =
// maximum length) and "%%". Decimal rounding of f and n takes halves away from zero.
// Throws EConvertError when a placeholder is malformed or does not match its argument.
// Fmt must come from the program, never from outside input.
QString FormatText(const QString& Fmt, std::initializer_list<TFormatArg> Args);
// The same with the arguments in an array.
QString FormatText(const QString& Fmt, std::span<const TFormatArg> Args);
