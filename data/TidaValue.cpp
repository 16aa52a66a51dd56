/*
 * Implements TidaValue by keeping scalar values in one Variant and byte arrays and streams in
 * their own members, with FKind choosing which member is live. Scalar conversions go through the
 * Variant after CheckScalar rejects the two non-scalar kinds. AsBytes and AsStream accept only
 * their own kind. Equality compares the kinds first and then only the live member.
 */
#include "data/TidaValue.h"

#include <string>

TidaValue::TidaValue(const Variant& Value)
    : FScalar(Value)
{
    // A variant type not listed here leaves FKind at vkNull, while FScalar still holds the value.
    switch (Value.Type()) {
    case Variant::vtNull:
        FKind = vkNull;
        break;
    case Variant::vtBoolean:
        FKind = vkBoolean;
        break;
    case Variant::vtInteger:
        FKind = vkInteger;
        break;
    case Variant::vtFloat:
        FKind = vkFloat;
        break;
    case Variant::vtDateTime:
        FKind = vkDateTime;
        break;
    case Variant::vtString:
        FKind = vkString;
        break;
    }
}

TidaValue::TidaValue(const QByteArray& Bytes)
    : FKind(vkBytes)
    , FBytes(Bytes)
{
}

// A null stream gives vkNull, so IsNull is true and AsStream throws.
TidaValue::TidaValue(std::shared_ptr<IStream> Stream)
    : FKind(Stream ? vkStream : vkNull)
    , FStream(std::move(Stream))
{
}

// The width is only recorded and not checked against the value: Integer(300, itUInt8) keeps 300.
TidaValue TidaValue::Integer(std::int64_t Value, TIntType Type)
{
    TidaValue Result {Variant(static_cast<long long>(Value))};
    Result.FIntType = Type;
    return Result;
}

void TidaValue::CheckScalar(const char* To) const
{
    // The message names the source kind as "Array Byte" for byte arrays and "Unknown" for streams.
    if (FKind == vkBytes || FKind == vkStream)
        throw EVariantError(std::string("Could not convert variant of type (")
            + (FKind == vkBytes ? "Array Byte" : "Unknown") + ") into type (" + To + ")");
}

std::int64_t TidaValue::AsInt64() const
{
    CheckScalar("Int64");
    return FScalar.AsInt64();
}

int TidaValue::AsInteger() const
{
    CheckScalar("Integer");
    return FScalar.AsInteger();
}

double TidaValue::AsDouble() const
{
    CheckScalar("Double");
    return FScalar.AsDouble();
}

bool TidaValue::AsBool() const
{
    CheckScalar("Boolean");
    return FScalar.AsBool();
}

TDateTime TidaValue::AsDateTime() const
{
    CheckScalar("Date");
    return FScalar.AsDateTime();
}

QString TidaValue::AsString() const
{
    CheckScalar("String");
    return FScalar.ToString();
}

const QByteArray& TidaValue::AsBytes() const
{
    if (FKind != vkBytes)
        throw EVariantError("Could not convert variant into type (Array Byte)");
    return FBytes;
}

const std::shared_ptr<IStream>& TidaValue::AsStream() const
{
    if (FKind != vkStream)
        throw EVariantError("Could not convert variant into type (IStream)");
    return FStream;
}

const Variant& TidaValue::AsVariant() const
{
    CheckScalar("Variant");
    return FScalar;
}

bool TidaValue::operator==(const TidaValue& Other) const
{
    // Values of different kinds are never equal, so an integer and a float never match; FIntType
    // is not compared.
    if (FKind != Other.FKind)
        return false;
    switch (FKind) {
    case vkBytes:
        return FBytes == Other.FBytes;
    case vkStream:
        return FStream == Other.FStream;
    default:
        return FScalar == Other.FScalar;
    }
}
