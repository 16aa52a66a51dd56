/*
 * Checks the conversion from WGS84 latitude and longitude to grid coordinates and back.
 * Wgs84ToJtsk chains a datum step (Wgs84ToBessel) and a projection step (KrovakForward).
 * JtskToWgs84 inverts it through SearchInverse, which takes any forward function and adds the
 * number of forward calls it makes to a counter held by the caller. The cases pin down accuracy,
 * the latitude and longitude range, the null point given outside that range, outputs left alone on
 * failure, and exact call counts. Stub forward functions fix how the search moves.
 */
#include "gis/base/Wgs84.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// One forward case: latitude and longitude in degrees, and the Y and X the conversion must yield
// for them.
struct ForwardCase
{
    double Lat;
    double Lon;
    double Y;
    double X;
};

TEST(Wgs84, ForwardConversionGivesTheGridCoordinatesToTheCentimetre)
{
    const ForwardCase Cases[] = {
        {50, 14.5, 738542.95, 1053416.64},
        {50.087, 14.421, 742834.77, 1043061.76},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Lat << ", " << C.Lon);
        TMapCoord R;
        ASSERT_TRUE(Wgs84ToJtsk(C.Lat, C.Lon, R));
        // A tolerance of 0.005 in each axis means both values must round to the expected
        // centimetre.
        EXPECT_NEAR(R.Y, C.Y, 0.005);
        EXPECT_NEAR(R.X, C.X, 0.005);
        // The forward conversion always sets the height of its result to zero.
        EXPECT_EQ(R.H, 0);
    }
}

TEST(Wgs84, ProjectionStepMatchesThePublishedKrovakExample)
{
    // Bessel 50°12'32.442" N, 16°50'59.179" E.
    TMapCoord R;
    // KrovakForward takes Bessel degrees directly and bypasses the datum step. For example,
    // 50°12'32.442" becomes 50 + 0.2 + 0.0090117 = 50.2090117.
    ASSERT_TRUE(KrovakForward(50 + 12 / 60.0 + 32.442 / 3600, 16 + 50 / 60.0 + 59.179 / 3600, R));
    EXPECT_NEAR(R.Y, 568991.00, 0.01);
    EXPECT_NEAR(R.X, 1050538.63, 0.01);
}

struct RangeCase
{
    double Lat;
    double Lon;
    bool Inside;
};

TEST(Wgs84, OutsideTheRangeGivesTheNullPoint)
{
    // The range bounds are inclusive: latitude 40 to 60 and longitude 5 to 25 are inside. A value
    // 0.01 beyond either bound is outside, and so is any NaN or infinite input.
    const RangeCase Cases[] = {
        {40, 14, true},
        {60, 14, true},
        {50, 5, true},
        {50, 25, true},
        {39.99, 14, false},
        {60.01, 14, false},
        {50, 4.99, false},
        {50, 25.01, false},
        {kNaN, 14, false},
        {50, kNaN, false},
        {kInf, 14, false},
        {50, -kInf, false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Lat << ", " << C.Lon);
        // R starts as a non-null point, so a rejected input must actively replace it with the null
        // point.
        TMapCoord R = TMapCoord::Make(1, 2, 3);
        EXPECT_EQ(Wgs84ToJtsk(C.Lat, C.Lon, R), C.Inside);
        EXPECT_EQ(R.IsNull(), !C.Inside);
        // Even for NaN or infinite input, the result holds finite values, so nothing non-finite
        // reaches callers.
        EXPECT_TRUE(std::isfinite(R.Y) && std::isfinite(R.X));
    }
}

TEST(Wgs84, FailedStepsLeaveTheirOutputsAlone)
{
    TMapCoord R = TMapCoord::Make(1, 2, 3);
    // At the pole the isometric latitude is infinite.
    EXPECT_FALSE(KrovakForward(90, 15, R));
    EXPECT_FALSE(KrovakForward(kNaN, 15, R));
    // R still holds its initial value after both failed projections.
    EXPECT_EQ(R, TMapCoord::Make(1, 2, 3));

    double Lat = kNaN, Lon = 15, H = 7;
    // Only Lon and H are checked after the failed datum step, because Lat was the bad input.
    EXPECT_FALSE(Wgs84ToBessel(Lat, Lon, H));
    EXPECT_EQ(Lon, 15);
    EXPECT_EQ(H, 7);
}

TEST(Wgs84, InverseSearchFindsTheForwardImageAgain)
{
    const double Points[][2] = {
        {49.5, 16.2}, {50.087, 14.421}, {48.6, 12.2}, {51.05, 18.85}, {48.15, 17.11}, {49.0, 22.5}};
    for (const auto& Point : Points) {
        SCOPED_TRACE(testing::Message() << Point[0] << ", " << Point[1]);
        TMapCoord Image;
        ASSERT_TRUE(Wgs84ToJtsk(Point[0], Point[1], Image));
        double Lat = 0, Lon = 0;
        EXPECT_TRUE(JtskToWgs84(Image, Lat, Lon));
        EXPECT_NEAR(Lat, Point[0], 1e-6);
        EXPECT_NEAR(Lon, Point[1], 1e-6);
    }

    TMapCoord Image;
    ASSERT_TRUE(Wgs84ToJtsk(49.5, 16.2, Image));
    double Lat = 0, Lon = 0;
    int Counter = 0;
    // Counter counts forward calls. 172 is the exact number for this point, so any change to the
    // search's step pattern or stop rule shows up here.
    EXPECT_TRUE(SearchInverse(Image, Wgs84ToJtsk, Lat, Lon, Counter));
    EXPECT_EQ(Counter, 172);
}

TEST(Wgs84, InverseRefusesTheNullPointAndNonFiniteInputWithoutSearching)
{
    // A point with zero Y and X is refused even when its height is not zero, just like the null
    // point and points with non-finite axes.
    const TMapCoord Inputs[] = {TMapCoord::Null(), TMapCoord::Make(0, 0, 5),
        TMapCoord::Make(kNaN, 1043061), TMapCoord::Make(742834, kInf)};
    for (const auto& P : Inputs) {
        SCOPED_TRACE(testing::Message() << P.Y << ", " << P.X);
        double Lat = 1, Lon = 1;
        EXPECT_FALSE(JtskToWgs84(P, Lat, Lon));
        // On refusal both outputs are set to 0, overwriting their initial value of 1.
        EXPECT_EQ(Lat, 0);
        EXPECT_EQ(Lon, 0);
    }
}

TEST(Wgs84, InverseOfAPointFarOutsideTheGridFails)
{
    double Lat = 0, Lon = 0;
    // A target far off the grid makes the search give up, and the outputs it leaves behind stay
    // finite.
    EXPECT_FALSE(JtskToWgs84(TMapCoord::Make(-5e6, 9e6), Lat, Lon));
    EXPECT_TRUE(std::isfinite(Lat) && std::isfinite(Lon));
}

// An image that depends on the latitude only: the two corners of each side always tie.
bool LatitudeOnly(double Lat, double, TMapCoord& R)
{
    // Y takes the latitude and X is always 0, so only the latitude moves the image.
    R = TMapCoord::Make(Lat, 0);
    return true;
}

TEST(Wgs84, TiedCornersMoveOneAfterTheOther)
{
    // The two southern corners of the first round (latitude 46) hit the target; both moves
    // apply: south and west, then south and east.
    double Lat = 0, Lon = 0;
    int Counter = 0;
    EXPECT_TRUE(SearchInverse(TMapCoord::Make(46, 0), LatitudeOnly, Lat, Lon, Counter));
    // Four forward calls mean the search stopped after its first round of corner evaluations.
    // After the two moves it ends at latitude 43 and longitude 18.
    EXPECT_EQ(Counter, 4);
    EXPECT_DOUBLE_EQ(Lat, 43);
    EXPECT_DOUBLE_EQ(Lon, 18);
}

// Counts the calls to LateTarget; the test that uses it resets it first.
int ForwardCalls = 0;

// Reaches the target only from the 197th call on, that is in the 50th round.
bool LateTarget(double, double, TMapCoord& R)
{
    ++ForwardCalls;
    // Calls 1 to 196 miss and every call from 197 on hits. At four calls a round, calls 197 to 200
    // form round 50.
    R = ForwardCalls > 196 ? TMapCoord::Make(1, 1) : TMapCoord::Make(2, 1);
    return true;
}

bool AlwaysFails(double, double, TMapCoord&)
{
    return false;
}

TEST(Wgs84, SearchReportsConvergenceAlsoInTheLastRoundOfItsBudget)
{
    ForwardCalls = 0;
    double Lat = 0, Lon = 0;
    int Counter = 0;
    EXPECT_TRUE(SearchInverse(TMapCoord::Make(1, 1), LateTarget, Lat, Lon, Counter));
    // 200 calls are 50 rounds of 4, so a hit found only in the final round of the budget is still
    // reported as success.
    EXPECT_EQ(Counter, 200);

    EXPECT_FALSE(SearchInverse(TMapCoord::Make(1, 1), AlwaysFails, Lat, Lon, Counter));
    // SearchInverse adds to Counter rather than resetting it: starting from 200 it reaches 204. A
    // failing forward function therefore stops the search after one round of four calls.
    EXPECT_EQ(Counter, 204);
}

TEST(Wgs84, CoordDistanceIsPlanarAndZeroBelowTheTolerance)
{
    // A Y difference of 0.00005 counts as zero distance, and heights never enter the distance.
    EXPECT_EQ(CoordDistance(TMapCoord::Make(1, 1, 0), TMapCoord::Make(1.00005, 1, 9)), 0);
    // Only Y and X count: a 3 by 4 offset gives 5 whatever the heights are.
    EXPECT_DOUBLE_EQ(CoordDistance(TMapCoord::Make(0, 0, 0), TMapCoord::Make(3, 4, 100)), 5);
}

}  // namespace
