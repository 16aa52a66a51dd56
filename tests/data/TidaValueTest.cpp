/*
 * Checks how a TidaValue keeps its kind and converts: integer width follows the C++ type, true
 * reads as -1, and equality needs the same kind. Byte-array and stream values refuse every scalar
 * conversion with EVariantError and give only their own kind; streams compare by object identity.
 */
#include "data/TidaValue.h"

#include "foundation/Streams.h"

#include <gtest/gtest.h>

TEST(TidaValue, KindsAndConversions)
{
    EXPECT_TRUE(TidaValue().IsNull());
    // A null stream pointer makes a null value, not a stream value.
    EXPECT_TRUE(TidaValue(std::shared_ptr<IStream>()).IsNull());
    EXPECT_EQ(TidaValue(7u).IntType(), TidaValue::itUInt32);
    EXPECT_EQ(TidaValue(7).IntType(), TidaValue::itInt32);
    EXPECT_EQ(TidaValue(7LL).IntType(), TidaValue::itInt64);
    EXPECT_EQ(TidaValue(true).AsInt64(), -1);
    EXPECT_EQ(TidaValue(QStringLiteral("12")).AsInteger(), 12);
    EXPECT_EQ(TidaValue(2.5).AsString(), QStringLiteral("2.5"));
    EXPECT_EQ(TidaValue(), TidaValue::Null());
    // An integer and a double never compare equal, even with the same number.
    EXPECT_FALSE(TidaValue(1) == TidaValue(1.0));

    const TidaValue Bytes(QByteArray("ab"));
    const auto Stream = std::make_shared<TMemoryStream>(QByteArray("ab"));
    const TidaValue Streamed {std::shared_ptr<IStream>(Stream)};
    for (const TidaValue& Value : {Bytes, Streamed}) {
        SCOPED_TRACE(int(Value.Kind()));
        // Each of the two values must throw, not convert.
        EXPECT_THROW(Value.AsString(), EVariantError);
        EXPECT_THROW(Value.AsInt64(), EVariantError);
        EXPECT_THROW(Value.AsDouble(), EVariantError);
        EXPECT_THROW(Value.AsBool(), EVariantError);
        EXPECT_THROW(Value.AsVariant(), EVariantError);
    }
    EXPECT_EQ(Bytes.AsBytes(), QByteArray("ab"));
    EXPECT_THROW(Bytes.AsStream(), EVariantError);
    EXPECT_EQ(Streamed.AsStream(), Stream);
    EXPECT_THROW(Streamed.AsBytes(), EVariantError);
    EXPECT_THROW(TidaValue(1).AsBytes(), EVariantError);
    // Streams are the same value only when they are the same object.
    EXPECT_FALSE(Streamed
        == TidaValue(std::shared_ptr<IStream>(std::make_shared<TMemoryStream>(QByteArray("ab")))));
}
