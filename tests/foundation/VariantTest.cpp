/*
 * Checks how each kind of Variant prints as text and how values convert between kinds, including
 * which conversions throw EVariantError and that equality compares the kind as well as the value.
 */
#include "foundation/Variant.h"

#include <gtest/gtest.h>

TEST(Variant, TextForms)
{
    EXPECT_EQ(Variant().ToString(), QString());
    EXPECT_EQ(Variant(true).ToString(), QStringLiteral("True"));
    EXPECT_EQ(Variant(false).ToString(), QStringLiteral("False"));
    EXPECT_EQ(Variant(-42).ToString(), QStringLiteral("-42"));
    EXPECT_EQ(Variant(1e15).ToString(), QStringLiteral("1E15"));
    EXPECT_EQ(Variant(QStringLiteral("žluť")).ToString(), QStringLiteral("žluť"));
    EXPECT_EQ(Variant(EncodeDate(2026, 1, 2)).ToString(), QStringLiteral("02.01.2026"));
}

TEST(Variant, ConversionsFollowTheRunTime)
{
    // True converts to -1, not 1.
    EXPECT_EQ(Variant(true).AsInt64(), -1);
    EXPECT_EQ(Variant(2.5).AsInt64(), 2);
    EXPECT_EQ(Variant("$10").AsInteger(), 16);
    // 2.5 gives 2 and 3.5 gives 4, so halves round to the even neighbour, whether from a number or
    // from text with a leading space.
    EXPECT_EQ(Variant(" 3.5").AsInt64(), 4);
    EXPECT_TRUE(Variant("tRUE").AsBool());
    EXPECT_FALSE(Variant("0").AsBool());
    EXPECT_TRUE(Variant(7).AsBool());
    EXPECT_DOUBLE_EQ(Variant("1.25").AsDouble(), 1.25);
    EXPECT_THROW(Variant().AsInt64(), EVariantError);
    EXPECT_THROW(Variant("x").AsBool(), EVariantError);
    EXPECT_THROW(Variant(5e18 * 4).AsInteger(), EVariantError);
    EXPECT_EQ(Variant(1), Variant(1LL));
    EXPECT_FALSE(Variant(1) == Variant(1.0));
}
