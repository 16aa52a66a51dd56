/*
 * Checks TLogCount, which keeps three weekly counts, current week first, with FUpdate keyed as ISO
 * week-year * 100 + ISO week. The fixture replaces the clock, so Update, Add and AsString see
 * whatever time SetNow sets. It also checks how counts are summed and shown, and their
 * backslash-separated text form.
 */
#include "foundation/LogCount.h"

#include <gtest/gtest.h>

#include <atomic>

class LogCountTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Reads FNow at each call, so SetNow can move the clock without installing a new function.
        SetNowFunction([this] { return TDateTime(FNow.load()); });
    }
    // Passing nullptr restores the real clock for later tests.
    void TearDown() override { SetNowFunction(nullptr); }
    void SetNow(int Year, int Month, int Day, int Hour = 12, int Minute = 0)
    {
        FNow = EncodeDateTime(Year, Month, Day, Hour, Minute, 0, 0).Value;
    }
    // W0 is the current week's count, W2 the oldest.
    static TLogCount Counts(std::int32_t W0, std::int32_t W1, std::int32_t W2, std::int32_t Key)
    {
        TLogCount Count;
        Count.FWeek = {W0, W1, W2};
        Count.FUpdate = Key;
        return Count;
    }

    std::atomic<double> FNow {0};
};

// Keys are ISO week-year * 100 + ISO week, so the turn of the year shifts by the weeks elapsed.
TEST_F(LogCountTest, UpdateShiftsByWeeksElapsed)
{
    // From 202551 to 22 December 2025 (week 52) is one week, so {5, 1, 2} becomes {0, 5, 1}. An
    // earlier week keeps the counts and moves the key back, and a key that names no week clears
    // them.
    const struct
    {
        const char* Title;
        std::int32_t From;
        int Year, Month, Day;
        std::int32_t Key;
        std::array<std::int32_t, 3> Weeks;
    } Cases[] = {
        {"same week", 202551, 2025, 12, 21, 202551, {5, 1, 2}},
        {"next week", 202551, 2025, 12, 22, 202552, {0, 5, 1}},
        {"over the new year", 202551, 2026, 1, 2, 202601, {0, 0, 5}},
        {"three weeks over the new year", 202551, 2026, 1, 5, 202602, {0, 0, 0}},
        {"29 December is week 1", 202552, 2025, 12, 29, 202601, {0, 5, 1}},
        {"1 January in the same week", 202601, 2026, 1, 1, 202601, {5, 1, 2}},
        {"after week 53", 202653, 2027, 1, 4, 202701, {0, 5, 1}},
        {"four weeks", 202510, 2025, 3, 31, 202514, {0, 0, 0}},
        {"clock set back", 202610, 2026, 2, 2, 202606, {5, 1, 2}},
        {"key of no week", 202560, 2026, 2, 2, 202606, {0, 0, 0}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Title);
        SetNow(Case.Year, Case.Month, Case.Day);
        TLogCount Count = Counts(5, 1, 2, Case.From);
        Count.Update();
        EXPECT_EQ(Count.FUpdate, Case.Key);
        EXPECT_EQ(Count.FWeek, Case.Weeks);
    }
}

TEST_F(LogCountTest, AddSumAndDisplay)
{
    SetNow(2025, 12, 18, 10, 0);
    TLogCount First;
    First.Null();
    EXPECT_EQ(First.AsString(), QStringLiteral("-"));
    First.Add(3);
    SetNow(2025, 12, 22, 10, 0);  // the next week
    First.Add(1233);
    // Keyed two weeks before the current week, 202552.
    TLogCount Second = Counts(1, 0, 12, 202550);
    SetNow(2025, 12, 22, 10, 5);
    // Thousands are grouped with a space, weeks are joined by '-', and the minutes count from the
    // last Add at 10:00 to the clock's 10:05.
    EXPECT_EQ(First.AsString(), QStringLiteral("1 233-3-0 (5 min)"));

    TLogCount Total;
    // Second is first aged by two weeks, {1, 0, 12} to {0, 0, 1}, then added to First's {1233, 3,
    // 0}.
    Total.Sum(First, Second);
    EXPECT_EQ(Total.FWeek, (std::array<std::int32_t, 3> {1233, 3, 1}));
    EXPECT_EQ(Total.FUpdate, 202552);
    // The total keeps the later of the two last-add times.
    EXPECT_EQ(Total.FLastTime, EncodeDateTime(2025, 12, 22, 10, 0, 0, 0));
    EXPECT_EQ(Second.FWeek, (std::array<std::int32_t, 3> {1, 0, 12}));
    // 1233 + 3 + 1.
    EXPECT_EQ(Total.TotalCount(), 1237);
}

TEST_F(LogCountTest, TextForm)
{
    SetNow(2025, 12, 10);
    TLogCount Count = Counts(3, 0, 12, 202550);
    // The text form is the three counts, the key and the last time, each ended by '\\'; only the
    // first four fields are compared.
    EXPECT_EQ(Count.Write().section(QLatin1Char('\\'), 0, 4), QStringLiteral("3\\0\\12\\202550\\"));
    Count.FLastTime = EncodeDateTime(2025, 12, 10, 8, 30, 15, 0);
    TLogCount Back;
    Back.Read(Count.Write());
    EXPECT_EQ(Back.FWeek, Count.FWeek);
    EXPECT_EQ(Back.FUpdate, 202550);
    EXPECT_EQ(Back.FLastTime, Count.FLastTime);

    TLogCount Malformed = Counts(1, 1, 1, 1);
    Malformed.Read(QStringLiteral("3\\0\\12\\202550"));
    // With no field after the key, the counts come back zero while the key is still read.
    EXPECT_EQ(Malformed.FWeek, (std::array<std::int32_t, 3> {0, 0, 0}));
    EXPECT_EQ(Malformed.FUpdate, 202550);
    Malformed.Read(QStringLiteral(" x \\ 4 \\5\\ 202549 \\"));
    // Spaces around numbers are accepted, a field that is no number reads as 0, and an empty time
    // field gives an empty TDateTime.
    EXPECT_EQ(Malformed.FWeek, (std::array<std::int32_t, 3> {0, 4, 5}));
    EXPECT_EQ(Malformed.FUpdate, 202549);
    EXPECT_EQ(Malformed.FLastTime, TDateTime());
}
