/*
 * Checks the day serial of DateTime, which counts days from 1899-12-30 with the time as the
 * fraction. It covers encoding, decoding of negative and out-of-range serials, text forms, the
 * replaceable clock and conversion through QDateTime.
 */
#include "foundation/DateTime.h"

#include "foundation/TextRules.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(DateTime, EncodeAndDecodeRoundTrip)
{
    // Serial 0 is 1899-12-30, so 1900-01-01 is 2; the last two rows reach years 1 and 9999.
    const struct
    {
        int Year, Month, Day;
        double Serial;
    } Cases[] = {
        {1899, 12, 30, 0},
        {1900, 1, 1, 2},
        {1899, 12, 29, -1},
        {2000, 2, 29, 36585},
        {2026, 12, 12, 46368},
        {1, 1, 1, -693593},
        {9999, 12, 31, 2958465},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Serial);
        EXPECT_EQ(EncodeDate(Case.Year, Case.Month, Case.Day).Value, Case.Serial);
        int Year = 0, Month = 0, Day = 0;
        // The time of day lies away from zero: the date part is the whole days towards zero.
        DecodeDate(TDateTime(Case.Serial + (Case.Serial < 0 ? -0.75 : 0.75)), Year, Month, Day);
        EXPECT_EQ(Year, Case.Year);
        EXPECT_EQ(Month, Case.Month);
        EXPECT_EQ(Day, Case.Day);
    }
    // 2023 has no leap day, so EncodeDate throws, while TryEncodeTime reports hour 24 by returning
    // false.
    EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
    TDateTime Unused;
    EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, Unused));
}

TEST(DateTime, TimeOfNegativeDatesIsTheAbsoluteFraction)
{
    int Hour = 0, Minute = 0, Second = 0, MSec = 0;
    // Only the fraction 0.25 counts, a quarter of a day, so 6 hours.
    DecodeTime(TDateTime(-1.25), Hour, Minute, Second, MSec);
    EXPECT_EQ(Hour, 6);
    DecodeTime(EncodeDateTime(2026, 12, 12, 23, 59, 59, 999), Hour, Minute, Second, MSec);
    EXPECT_EQ(Hour * 10000000 + Minute * 100000 + Second * 1000 + MSec, 235959999);
    // A time that rounds up to midnight moves to the next calendar day, before 1899-12-30 too.
    int Year = 0, Month = 0, Day = 0;
    // The date part is -1 and the fraction falls just short of a day; rounded to 24:00 it becomes
    // 00:00 of serial 0, which is 1899-12-30.
    DecodeDate(TDateTime(-1.9999999999), Year, Month, Day);
    DecodeTime(TDateTime(-1.9999999999), Hour, Minute, Second, MSec);
    EXPECT_EQ(Year * 10000 + Month * 100 + Day, 18991230);
    EXPECT_EQ(Hour + Minute + Second + MSec, 0);
    DecodeDate(TDateTime(5.9999999999), Year, Month, Day);
    EXPECT_EQ(Year * 10000 + Month * 100 + Day, 19000105);
    // Weeks run from 1 on Sunday to 7 on Saturday.
    EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 12)), 7);  // Saturday
    EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 13)), 1);  // Sunday
}

TEST(DateTime, TextFormsAndInjectedClock)
{
    const TDateTime Moment = EncodeDateTime(2026, 3, 5, 7, 8, 9, 45);
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), Moment),
        QStringLiteral("2026-03-05 07:08:09.045"));
    // Quoted text is copied as is, the slash prints as a dot, and one-letter forms drop leading
    // zeros.
    EXPECT_EQ(FormatDateTime(QStringLiteral("d/m/yy 'h' h"), Moment), QStringLiteral("5.3.26 h 7"));
    EXPECT_EQ(DateTimeToFullStr(Moment), QStringLiteral("05.03.2026 7:08:09"));
    EXPECT_EQ(DateTimeToStr(EncodeDate(2026, 3, 5)), QStringLiteral("05.03.2026"));

    // Now and Today follow the injected function, Today without the time; nullptr goes back to the
    // system clock.
    SetNowFunction([Moment] { return Moment; });
    EXPECT_EQ(Now(), Moment);
    EXPECT_EQ(Today(), EncodeDate(2026, 3, 5));
    SetNowFunction(nullptr);
    EXPECT_GT(Now().Value, 46000);
}

TEST(DateTime, QtConversionKeepsMilliseconds)
{
    const TDateTime Moment = EncodeDateTime(2024, 2, 29, 13, 14, 15, 678);
    // A tenth of a millisecond as the tolerance shows that the milliseconds survive the round
    // trip.
    EXPECT_NEAR(FromQDateTime(ToQDateTime(Moment)).Value, Moment.Value, kOneMillisecond / 10);
}

TEST(DateTime, ValuesOutsideTheCalendarDecodeAsNoDate)
{
    const double Cases[] = {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300, -1e300, 1e12};
    for (const double Value : Cases) {
        SCOPED_TRACE(Value);
        // Outputs start at -1 so that the zeros checked below come from the calls.
        int Year = -1, Month = -1, Day = -1, Hour = -1, Minute = -1, Second = -1, MSec = -1;
        DecodeDate(TDateTime(Value), Year, Month, Day);
        DecodeTime(TDateTime(Value), Hour, Minute, Second, MSec);
        EXPECT_EQ(Year, 0);
        EXPECT_EQ(Month, 0);
        EXPECT_EQ(Day, 0);
        EXPECT_EQ(Hour * 3600000 + Minute * 60000 + Second * 1000 + MSec, 0);
        const int WeekDay = DayOfWeek(TDateTime(Value));
        EXPECT_TRUE(WeekDay >= 1 && WeekDay <= 7);
    }
}
