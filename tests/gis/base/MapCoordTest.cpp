/*
 * Checks TMapCoord, a point with Y, X and height H, together with TMapCoordI, TMapSize and
 * TMapRect. The equality and null tests compare each component within a tolerance of about 1e-4,
 * so values that are nearly equal count as equal. Arithmetic works component by component, and
 * converting to a float point keeps X and Y on their own axes.
 */
#include "gis/base/MapCoord.h"

#include <gtest/gtest.h>

namespace {

struct CoordEqualityCase
{
    TMapCoord Other;
    bool Equal;
};

TEST(MapCoord, EqualityUsesTheSharedToleranceOnEveryComponent)
{
    const TMapCoord Base = TMapCoord::Make(1, 2, 3);
    // 1.00005 lies within the tolerance and 1.0002 does not. A difference beyond it in any one
    // component breaks equality.
    const CoordEqualityCase Cases[] = {
        {TMapCoord::Make(1, 2, 3), true},
        {TMapCoord::Make(1.00005, 2, 3), true},
        // 1.0001 - 1 is just below 1e-4 in double precision.
        {TMapCoord::Make(1.0001, 2, 3), true},
        {TMapCoord::Make(1.0002, 2, 3), false},
        {TMapCoord::Make(1, 1.9998, 3), false},
        {TMapCoord::Make(1, 2, 3.0002), false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Other.Y << " " << C.Other.X << " " << C.Other.H);
        EXPECT_EQ(Base == C.Other, C.Equal);
        EXPECT_EQ(Base != C.Other, !C.Equal);
    }
}

TEST(MapCoord, NullTestsAllThreeComponents)
{
    EXPECT_TRUE(TMapCoord::Null().IsNull());
    // Every component here lies within the tolerance of zero, so the point is null, while 0.0002
    // in H alone makes a point not null.
    EXPECT_TRUE(TMapCoord::Make(0.00009, -0.00009, 0.00009).IsNull());
    EXPECT_TRUE(TMapCoord::Make(0, 0, 0.0002).NotNull());
    EXPECT_TRUE((TMapCoordI {0, 0}.IsNull()));
    EXPECT_FALSE((TMapCoordI {0, 1}.IsNull()));
}

TEST(MapCoord, ArithmeticAndAxisOperations)
{
    const TMapCoord A = TMapCoord::Make(-10, 20, 5);
    const TMapCoord B = TMapCoord::Make(1, 2, 3);
    EXPECT_EQ(A + B, TMapCoord::Make(-9, 22, 8));
    EXPECT_EQ(A - B, TMapCoord::Make(-11, 18, 2));
    EXPECT_EQ(-A, TMapCoord::Make(10, -20, -5));
    // Scale multiplies every component, the height included.
    EXPECT_EQ(A.Scale(0.5), TMapCoord::Make(-5, 10, 2.5));
    // Both keep the height of the source.
    EXPECT_EQ(A.SwapXY(), TMapCoord::Make(20, -10, 5));
    EXPECT_EQ(A.NegativXY(), TMapCoord::Make(-10, -20, 5));
}

TEST(MapCoord, PointConversionPutsYFirst)
{
    // Make takes Y before X, so Make(7, 5, 9) means Y 7 and X 5. The conversion maps a point's X
    // to X and its Y to Y in both directions.
    const TMapCoord FromPoint = TMapCoord::Make(TPointF {5, 7});
    EXPECT_EQ(FromPoint.Y, 7);
    EXPECT_EQ(FromPoint.X, 5);
    EXPECT_EQ(FromPoint.H, 0);
    const TPointF Back = TMapCoord::Make(7, 5, 9).asPoint();
    EXPECT_EQ(Back.X, 5.0f);
    EXPECT_EQ(Back.Y, 7.0f);
}

TEST(MapSize, EqualWithinToleranceInTheSameUnits)
{
    EXPECT_EQ((TMapSize {1, muMeter}), (TMapSize {1.00005, muMeter}));
    EXPECT_NE((TMapSize {1, muMeter}), (TMapSize {1, muPoint}));
    // Sizes in different units are unequal even with the same value, and multiplying or dividing
    // keeps the unit.
    EXPECT_NE((TMapSize {1, muMeter}), (TMapSize {1.0002, muMeter}));
    EXPECT_EQ((TMapSize {3, muPixel} * 2), (TMapSize {6, muPixel}));
    EXPECT_EQ((TMapSize {3, muPixel} / 2), (TMapSize {1.5, muPixel}));
}

TEST(MapRect, NullIgnoresTheAngle)
{
    TMapRect Rect;
    Rect.Angle = 45;
    // The angle plays no part in the null test, but a height of 1 in one corner is enough to make
    // the rectangle not null.
    EXPECT_TRUE(Rect.IsNull());
    Rect.P2.H = 1;
    EXPECT_FALSE(Rect.IsNull());
}

}  // namespace
