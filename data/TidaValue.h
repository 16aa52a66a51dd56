#pragma once
#include "foundation/DateTime.h"
#include "foundation/Variant.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class IStream;

// A field value as it crosses the data-access interfaces: null, a Boolean, an integer of a stated
// width and signedness, a float, a date-time, a text, a byte array or a stream. The scalar kinds
// convert among themselves by the program's variant rules; byte arrays and streams convert to
// nothing else (EVariantError).
class TidaValue
{
public:
    enum TKind : std::uint8_t {
        vkNull,
        vkBoolean,
        vkInteger,
        vkFloat,
        vkDateTime,
        vkString,
        vkBytes,
        vkStream
    };
    // Width and signedness of an integer value.
    enum TIntType : std::uint8_t { itInt8, itUInt8, itInt16, itUInt16, itInt32, itUInt32, itInt64 };

    TidaValue() = default;
    TidaValue(const Variant& Value);
    TidaValue(bool Value)
        : TidaValue(Variant(Value))
    {
    }
    TidaValue(int Value)
        : TidaValue(Variant(Value))
    {
        FIntType = itInt32;
    }
    TidaValue(unsigned Value)
        : TidaValue(Variant(Value))
    {
        FIntType = itUInt32;
    }
    TidaValue(long Value)
        : TidaValue(Variant(Value))
    {
    }
    TidaValue(long long Value)
        : TidaValue(Variant(Value))
    {
    }
    TidaValue(double Value)
        : TidaValue(Variant(Value))
    {
    }
    TidaValue(TDateTime Value)
        : TidaValue(Variant(Value))
    {
    }
    TidaValue(const QString& Value)
        : TidaValue(Variant(Value))
    {
    }
    TidaValue(const char* Utf8)
        : TidaValue(Variant(Utf8))
    {
    }
    explicit TidaValue(const QByteArray& Bytes);
    // A missing stream gives the null value.
    explicit TidaValue(std::shared_ptr<IStream> Stream);

    static TidaValue Null() { return TidaValue(); }
    // An integer value of the given width; Value is kept as given.
    static TidaValue Integer(std::int64_t Value, TIntType Type);

    TKind Kind() const { return FKind; }
    bool IsNull() const { return FKind == vkNull; }
    bool IsString() const { return FKind == vkString; }
    bool IsNumeric() const { return FKind == vkInteger || FKind == vkFloat; }
    // Meaningful for integer values only.
    TIntType IntType() const { return FIntType; }

    // Conversions by the variant rules (foundation/Variant.h); EVariantError where there is none.
    std::int64_t AsInt64() const;
    int AsInteger() const;
    double AsDouble() const;
    bool AsBool() const;
    TDateTime AsDateTime() const;
    // The text form ("" for null); EVariantError for byte arrays and streams.
    QString AsString() const;
    // EVariantError unless the value is a byte array, respectively a stream.
    const QByteArray& AsBytes() const;
    const std::shared_ptr<IStream>& AsStream() const;
    // The scalar as the program's variant; EVariantError for byte arrays and streams.
    const Variant& AsVariant() const;

    // Same kind and same value; streams are equal when they are the same object.
    bool operator==(const TidaValue& Other) const;

private:
    void CheckScalar(const char* To) const;

    TKind FKind = vkNull;
    TIntType FIntType = itInt64;
    Variant FScalar;  // the kinds vkNull to vkString
    QByteArray FBytes;
    std::shared_ptr<IStream> FStream;
};

using TidaValues = std::vector<TidaValue>;
