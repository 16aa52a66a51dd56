/*
 * Checks TStreetLap, a pair of integers, for its null and crossing states, its text form joined by
 * " - ", and its comparisons. A lap is null when both values are 0, and it is a crossing when only
 * the first value is 0. GreaterThan is true when either value of the left lap exceeds the matching
 * value of the right one.
 */
#include "gis/StreetNet.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

TEST(StreetNet, StreetLapStates)
{
    struct TCase
    {
        TStreetLap Lap;
        bool Null;
        bool Crossing;
        const char* Text;
    };
    const TCase Cases[] = {
        {{0, 0}, true, false, "0 - 0"},
        {{0, 5}, false, true, "0 - 5"},
        {{5, 0}, false, false, "5 - 0"},
        {{3, 7}, false, false, "3 - 7"},
        {{-1, 2}, false, false, "-1 - 2"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        EXPECT_EQ(Case.Lap.IsNull(), Case.Null);
        EXPECT_EQ(Case.Lap.NotNull(), !Case.Null);
        EXPECT_EQ(Case.Lap.IsCrossing(), Case.Crossing);
        EXPECT_EQ(Case.Lap.ToString(), QString::fromLatin1(Case.Text));
    }
}

TEST(StreetNet, StreetLapComparisons)
{
    const TStreetLap A {1, 9};
    const TStreetLap B {2, 0};
    EXPECT_TRUE(A == TStreetLap({1, 9}));
    EXPECT_TRUE(A != B);
    EXPECT_TRUE(A != TStreetLap({1, 8}));
    // Each crossing is tested on its own: both of these hold.
    EXPECT_TRUE(A.GreaterThan(B));
    EXPECT_TRUE(B.GreaterThan(A));
    EXPECT_FALSE(A.GreaterThan(A));
    EXPECT_FALSE(TStreetLap({1, 1}).GreaterThan(TStreetLap({1, 2})));
}
