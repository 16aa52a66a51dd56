/*
 * Checks that SameTelemetryPeriod groups two date-times by day, ISO week, month or year, and how
 * TTelemetryAccumulator sums one period's records. Start opens a period on its first record,
 * InPeriod asks whether a later record belongs to it, and Add folds that record in; Value then
 * reads each data index by its channel's statistic. The last test holds the accumulator's
 * per-period decision to the plain function over a wide spread of times.
 */
#include "pages/telemetry/TelemetryAccumulator.h"

#include "pages/telemetry/TelemetryChannels.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

TDateTime At(int Year, int Month, int Day, int Hour = 0)
{
    return EncodeDateTime(Year, Month, Day, Hour, 0, 0, 0);
}

// Every Data index gets the same Value, so each channel's expected result follows from the list of
// values alone.
TLumerixTelemetryRec Measurement(
    TDateTime Time, std::int32_t Value, bool Start = false, bool Stop = false)
{
    TLumerixTelemetryRec Rec;
    Rec.Time = Time;
    Rec.Start = Start;
    Rec.Stop = Stop;
    Rec.Data.fill(Value);
    return Rec;
}

}  // namespace

TEST(TelemetryPeriod, SplitsByCalendarUnitsOfTheSameYear)
{
    struct TCase
    {
        const char* Name;
        TTelemetryPeriod Period;
        TDateTime First;
        TDateTime Other;
        bool Same;
    };
    // Weeks run Monday to Sunday and belong to ISO years: 30 December 2024 already lies in week 1
    // of 2025, and 28 December 2020 to 3 January 2021 share week 53.
    const TCase Cases[] = {
        {"one day", tpDay, At(2024, 5, 6, 0), At(2024, 5, 6, 23), true},
        {"next day", tpDay, At(2024, 5, 6, 23), At(2024, 5, 7, 0), false},
        {"day of another month", tpDay, At(2024, 5, 6), At(2024, 6, 6), false},
        {"Monday to Sunday", tpWeek, At(2024, 5, 6), At(2024, 5, 12, 23), true},
        {"Sunday to Monday", tpWeek, At(2024, 5, 12, 23), At(2024, 5, 13), false},
        {"week 52 to week 1", tpWeek, At(2024, 12, 27), At(2024, 12, 30), false},
        {"week 1 over new year", tpWeek, At(2024, 12, 30), At(2025, 1, 5), true},
        {"week 53 over new year", tpWeek, At(2020, 12, 28), At(2021, 1, 3), true},
        {"week 10 of two years", tpWeek, At(2023, 3, 6), At(2024, 3, 4), false},
        {"one month", tpMonth, At(2023, 5, 1), At(2023, 5, 31, 23), true},
        {"next month", tpMonth, At(2023, 5, 31), At(2023, 6, 1), false},
        {"May of two years", tpMonth, At(2023, 5, 10), At(2024, 5, 10), false},
        {"one year", tpYear, At(2023, 1, 1), At(2023, 12, 31, 23), true},
        {"next year", tpYear, At(2023, 12, 31, 23), At(2024, 1, 1), false},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Each pair is tried both ways round, so the answer must not depend on which time comes
        // first.
        EXPECT_EQ(SameTelemetryPeriod(Case.First, Case.Other, Case.Period), Case.Same);
        EXPECT_EQ(SameTelemetryPeriod(Case.Other, Case.First, Case.Period), Case.Same);
    }
}

TEST(TelemetryAccumulator, SumsEachChannelByItsStatAndCountsStartsAndStops)
{
    TTelemetryAccumulator Period;
    EXPECT_TRUE(Period.IsEmpty());
    const TLumerixTelemetryRec First = Measurement(At(2024, 5, 6, 1), 10, true, false);
    // Before Start the accumulator holds no period, so no record lies in it.
    EXPECT_FALSE(Period.InPeriod(First, tpDay));

    Period.Start(First);
    for (const TLumerixTelemetryRec& Rec : {Measurement(At(2024, 5, 6, 2), 30, false, true),
             Measurement(At(2024, 5, 6, 3), -5, true, true),
             Measurement(At(2024, 5, 6, 4), 2000000000)}) {
        ASSERT_TRUE(Period.InPeriod(Rec, tpDay));
        Period.Add(Rec);
    }

    EXPECT_FALSE(Period.IsEmpty());
    EXPECT_EQ(Period.FirstTime(), At(2024, 5, 6, 1));
    // The first and third records set Start and the second and third set Stop, so each count is 2;
    // the opening record's flags count too.
    EXPECT_EQ(Period.Starts(), 2);
    EXPECT_EQ(Period.Stops(), 2);
    for (const TTelemetryChannel& Channel : TelemetryChannels) {
        SCOPED_TRACE(Channel.Caption.toStdString());
        // The sum 10 + 30 - 5 + 2000000000 = 2000000035 is worked in 64 bits; the minimum is -5
        // and the maximum 2000000000.
        const std::int64_t Expected = Channel.Stat == StatSum ? 10 + 30 - 5 + 2000000000LL
            : Channel.Stat == StatMin                         ? -5
                                                              : 2000000000;
        EXPECT_EQ(Period.Value(Channel.Kind), Expected);
    }
    // No channel shows these: they keep the first record's value.
    for (const int Index : {26, 48, 49})
        EXPECT_EQ(Period.Value(Index), 10);
}

TEST(TelemetryAccumulator, ANewPeriodStartsAfresh)
{
    TTelemetryAccumulator Period;
    Period.Start(Measurement(At(2023, 5, 10), 7, true, true));
    Period.Add(Measurement(At(2023, 5, 11), 7, true, true));
    const TLumerixTelemetryRec NextYear = Measurement(At(2024, 5, 10), 3);
    ASSERT_FALSE(Period.InPeriod(NextYear, tpMonth));

    // Start drops the old sums and counts; the new record has neither flag, so both counts fall to
    // 0 and Value shows only its 3.
    Period.Start(NextYear);
    EXPECT_EQ(Period.FirstTime(), At(2024, 5, 10));
    EXPECT_EQ(Period.Starts(), 0);
    EXPECT_EQ(Period.Stops(), 0);
    EXPECT_EQ(Period.Value(3), 3);
}

// A period's accumulator decides each record against its first day and calendar date, found
// once; the plain test decodes both date-times for every record. They must agree around the
// bounds of days, ISO weeks, months and years, the days of the clock changes, moments that
// round into the next day and the days before 30 December 1899.
TEST(TelemetryAccumulator, DecidesEachRecordsPeriodAsThePlainTestDoes)
{
    const TDateTime Bounds[] = {At(2024, 1, 1), At(2024, 2, 29), At(2024, 3, 31), At(2024, 10, 27),
        At(2024, 12, 30), At(2025, 1, 1), At(2026, 1, 1), At(2026, 12, 28), At(2021, 1, 4),
        TDateTime(0.0), TDateTime(-1.0), TDateTime(1.0)};
    // Offsets of -0.4 and -0.6 ms fall either side of half a millisecond before each bound; the
    // larger ones reach across days, weeks and months.
    const double Offsets[] = {0.0, -1e-9, -0.4 / 86400000.0, -0.6 / 86400000.0, 0.3, 0.999, -0.25,
        -1.5, 2.75, -7.0, 6.9, -31.2, 30.5};
    std::vector<TDateTime> Times;
    for (const TDateTime& Bound : Bounds) {
        for (const double Offset : Offsets)
            Times.push_back(TDateTime(Bound.Value + Offset));
    }
    // A fixed seed keeps the 100 extra times, all between day 43000 and 47000, the same in every
    // run.
    std::mt19937 Random(112);
    std::uniform_real_distribution<double> Any(43000.0, 47000.0);
    for (int Index = 0; Index < 100; ++Index)
        Times.push_back(TDateTime(Any(Random)));
    // 12 bounds by 13 offsets give 156 times, 256 with the random ones; each pair is compared for
    // all four periods, 262144 checks, and ASSERT stops at the first mismatch.
    for (const TTelemetryPeriod Period : {tpDay, tpWeek, tpMonth, tpYear}) {
        for (const TDateTime& First : Times) {
            TTelemetryAccumulator Sums;
            Sums.Start(Measurement(First, 1));
            for (const TDateTime& Other : Times) {
                ASSERT_EQ(Sums.InPeriod(Measurement(Other, 1), Period),
                    SameTelemetryPeriod(First, Other, Period))
                    << "period " << int(Period) << ": " << First.Value << " and " << Other.Value;
            }
        }
    }
}
