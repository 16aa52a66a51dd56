/*
 * Implements the conversions of Variant. TryToDouble is the common base: TryToInt64, TryToBool and
 * TryToDateTime first handle their own type and texts, then fall back to it. Each As method calls
 * its Try partner and throws EVariantError through CannotConvert when that partner fails. ToString
 * is the only conversion that never fails.
 */
#include "foundation/Variant.h"

#include "foundation/TextRules.h"

#include <cmath>
#include <limits>

namespace {

// Gives the type names used in the error messages of CannotConvert.
const char* TypeName(Variant::TType Type)
{
    switch (Type) {
    case Variant::vtNull:
        return "Null";
    case Variant::vtBoolean:
        return "Boolean";
    case Variant::vtInteger:
        return "Int64";
    case Variant::vtFloat:
        return "Double";
    case Variant::vtDateTime:
        return "Date";
    case Variant::vtString:
        return "String";
    }
    return "Unknown";
}

[[noreturn]] void CannotConvert(Variant::TType From, const char* To)
{
    throw EVariantError(std::string("Could not convert variant of type (") + TypeName(From)
        + ") into type (" + To + ")");
}

}  // namespace

QString Variant::ToString() const
{
    switch (Type()) {
    case vtNull:
        return QString();
    case vtBoolean:
        return std::get<bool>(FValue) ? QStringLiteral("True") : QStringLiteral("False");
    case vtInteger:
        return QString::number(std::get<std::int64_t>(FValue));
    case vtFloat:
        return FloatToText(std::get<double>(FValue));
    case vtDateTime:
        return DateTimeToStr(std::get<TDateTime>(FValue));
    case vtString:
        return std::get<QString>(FValue);
    }
    return QString();
}

bool Variant::TryToDouble(double& Value) const
{
    switch (Type()) {
    case vtBoolean:
        // True is -1, not 1.
        Value = std::get<bool>(FValue) ? -1.0 : 0.0;
        return true;
    case vtInteger:
        Value = static_cast<double>(std::get<std::int64_t>(FValue));
        return true;
    case vtFloat:
        Value = std::get<double>(FValue);
        return true;
    case vtDateTime:
        Value = std::get<TDateTime>(FValue).Value;
        return true;
    case vtString:
        // Only a text can fail to parse here; Null falls through to false.
        return ParseFloat(std::get<QString>(FValue), Value);
    case vtNull:
        break;
    }
    return false;
}

bool Variant::TryToInt64(std::int64_t& Value) const
{
    if (Type() == vtInteger) {
        Value = std::get<std::int64_t>(FValue);
        return true;
    }
    // A text is tried as an integer first, so "9007199254740993" keeps digits that a double would
    // lose. Other numeric texts go through the float path.
    if (Type() == vtString && ParseInt64(std::get<QString>(FValue), Value))
        return true;
    double Float = 0;
    // 9.2233720368547758e18 is 2^63, so any magnitude at or beyond it lies outside the range of
    // int64 and is refused, as are NaN and infinity.
    if (!TryToDouble(Float) || !std::isfinite(Float) || std::fabs(Float) >= 9.2233720368547758e18)
        return false;
    // Halves round to even: 2.5 gives 2 and 3.5 gives 4.
    Value = RoundHalfEven(Float);
    return true;
}

bool Variant::TryToBool(bool& Value) const
{
    if (Type() == vtBoolean) {
        Value = std::get<bool>(FValue);
        return true;
    }
    if (Type() == vtString) {
        const QString Text = TrimText(std::get<QString>(FValue));
        if (SameText(Text, QStringLiteral("True"))) {
            Value = true;
            return true;
        }
        if (SameText(Text, QStringLiteral("False"))) {
            Value = false;
            return true;
        }
    }
    double Float = 0;
    // Texts other than "True"/"False" become numbers, so "0" gives false and "2" gives true. NaN
    // has no truth value.
    if (!TryToDouble(Float) || std::isnan(Float))
        return false;
    Value = Float != 0;
    return true;
}

bool Variant::TryToDateTime(TDateTime& Value) const
{
    // A text is refused even when it holds a number. Only numbers, Booleans and dates convert,
    // with the number taken as the serial.
    if (Type() == vtString)
        return false;
    double Float = 0;
    if (!TryToDouble(Float))
        return false;
    Value = TDateTime(Float);
    return true;
}

std::int64_t Variant::AsInt64() const
{
    std::int64_t Value = 0;
    if (!TryToInt64(Value))
        CannotConvert(Type(), "Int64");
    return Value;
}

int Variant::AsInteger() const
{
    const std::int64_t Value = AsInt64();
    // The value is first converted to Int64 and then range-checked, so 3e9 fails with "Integer"
    // rather than wrapping.
    if (Value < std::numeric_limits<int>::min() || Value > std::numeric_limits<int>::max())
        CannotConvert(Type(), "Integer");
    return static_cast<int>(Value);
}

double Variant::AsDouble() const
{
    double Value = 0;
    if (!TryToDouble(Value))
        CannotConvert(Type(), "Double");
    return Value;
}

bool Variant::AsBool() const
{
    bool Value = false;
    if (!TryToBool(Value))
        CannotConvert(Type(), "Boolean");
    return Value;
}

TDateTime Variant::AsDateTime() const
{
    TDateTime Value;
    if (!TryToDateTime(Value))
        CannotConvert(Type(), "Date");
    return Value;
}
