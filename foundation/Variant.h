#pragma once
#include "foundation/Exception.h"
#include "foundation/DateTime.h"

#include <QString>

#include <cstdint>
#include <stdexcept>
#include <variant>
#include <vector>

// A variant value cannot be converted to the type asked for.
class EVariantError : public Exception
{
public:
    using Exception::Exception;
};

// The program's variant: Null, Boolean, integer, float, date-time or text. Its text form follows
// the program's run-time: Null gives "", Booleans "True"/"False", floats 15 significant digits.
class Variant
{
public:
    enum TType { vtNull, vtBoolean, vtInteger, vtFloat, vtDateTime, vtString };

    Variant() = default;
    Variant(bool Value)
        : FValue(Value)
    {
    }
    Variant(int Value)
        : FValue(std::int64_t(Value))
    {
    }
    Variant(unsigned Value)
        : FValue(std::int64_t(Value))
    {
    }
    Variant(long Value)
        : FValue(std::int64_t(Value))
    {
    }
    Variant(long long Value)
        : FValue(std::int64_t(Value))
    {
    }
    Variant(double Value)
        : FValue(Value)
    {
    }
    Variant(TDateTime Value)
        : FValue(Value)
    {
    }
    Variant(const QString& Value)
        : FValue(Value)
    {
    }
    Variant(const char* Utf8)
        : FValue(QString::fromUtf8(Utf8))
    {
    }

    static Variant Null() { return Variant(); }

    TType Type() const { return static_cast<TType>(FValue.index()); }
    bool IsNull() const { return Type() == vtNull; }

    // Text form; never throws.
    QString ToString() const;
    // Conversions by the run-time's rules; false (Value unchanged) where there is none:
    // Null converts to nothing, True is -1 as a number, texts are parsed ("True"/"False" in any
    // letter case or a number for Booleans), floats round halves to even into integers.
    bool TryToInt64(std::int64_t& Value) const;
    bool TryToDouble(double& Value) const;
    bool TryToBool(bool& Value) const;
    bool TryToDateTime(TDateTime& Value) const;
    // The same, throwing EVariantError.
    std::int64_t AsInt64() const;
    int AsInteger() const;
    double AsDouble() const;
    bool AsBool() const;
    TDateTime AsDateTime() const;

    // Same type and same value.
    bool operator==(const Variant& Other) const { return FValue == Other.FValue; }

private:
    std::variant<std::monostate, bool, std::int64_t, double, TDateTime, QString> FValue;
};

using TVariantDynArray = std::vector<Variant>;

// The text of a variant ("" for Null).
inline QString VarToStr(const Variant& Value)
{
    return Value.ToString();
}
