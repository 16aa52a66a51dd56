/*
 * Tests the parsers for dates and times typed by hand. They follow the short date format and the
 * separator in FormatSettings, and they take missing parts from the current date. The fixture
 * saves the settings and fixes the clock at 2026-06-15 10:00 in SetUp, then restores both in
 * TearDown, so a test may change the settings freely.
 */
#include "foundation/TypedDates.h"

#include "foundation/TextRules.h"

#include <gtest/gtest.h>

namespace {

constexpr double kNone = -1e9;  // the case's text is no date or time

class TypedDates : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FSaved = FormatSettings();
        // Today is 2026-06-15.
        SetNowFunction([] { return EncodeDateTime(2026, 6, 15, 10, 0, 0, 0); });
    }
    void TearDown() override
    {
        FormatSettings() = FSaved;
        SetNowFunction(nullptr);
    }
    static double Parsed(bool (*Parse)(const QString&, TDateTime&), const QString& Text)
    {
        // Starts at kNone and returns kNone on failure, so a failing parser can't pass by leaving
        // some other value behind.
        TDateTime Value(kNone);
        return Parse(Text, Value) ? Value.Value : kNone;
    }

private:
    TFormatSettings FSaved;
};

}  // namespace

TEST_F(TypedDates, DatesInTheShortDateFormat)
{
    const double June3 = EncodeDate(2026, 6, 3).Value;
    // One- and two-digit years fall in the current century, so 5 gives 2005, while four digits are
    // kept as written. An impossible day, a missing or extra part, a letter or a sign makes the
    // parse fail.
    const struct
    {
        const char* Text;
        double Serial;
    } Cases[] = {
        {"3.6.2026", June3},
        {" 03 . 06 . 2026 ", June3},
        {"3.6", June3},  // this year
        {"3.6.26", June3},  // this century
        {"3.6.5", EncodeDate(2005, 6, 3).Value},
        {"3.6.1899", EncodeDate(1899, 6, 3).Value},
        {"3.6.0026", EncodeDate(26, 6, 3).Value},  // four digits: the year as it stands
        {"29.2.2025", kNone},
        {"31.4", kNone},
        {"3", kNone},
        {"3.6.2026.1", kNone},
        {"a.6.2026", kNone},
        {"-3.6.2026", kNone},
        {"", kNone},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        EXPECT_EQ(Parsed(ParseTypedDate, QString::fromLatin1(Case.Text)), Case.Serial);
    }
}

TEST_F(TypedDates, DateOrderAndSeparatorComeFromTheFormatSettings)
{
    FormatSettings().ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    FormatSettings().DateSeparator = QLatin1Char('-');
    EXPECT_EQ(Parsed(ParseTypedDate, QStringLiteral("2026-06-03")), EncodeDate(2026, 6, 3).Value);
    // Without the year the others keep their order.
    EXPECT_EQ(Parsed(ParseTypedDate, QStringLiteral("6-3")), EncodeDate(2026, 6, 3).Value);
    // Once the separator is -, dots no longer separate the parts.
    EXPECT_EQ(Parsed(ParseTypedDate, QStringLiteral("3.6.2026")), kNone);
    FormatSettings().ShortDateFormat = QStringLiteral("dd.mm");
    EXPECT_EQ(Parsed(ParseTypedDate, QStringLiteral("3-6")), kNone);
}

TEST_F(TypedDates, TimesAndDatesWithTimes)
{
    const double Noon = 0.5;
    const double Time = EncodeTime(7, 30, 15, 0).Value;
    // A bare hour is accepted; 24:00, 60 minutes, an extra part or an empty part fails. A date
    // with a time adds the two, and 29.12.1899 is day -1, so adding 12:00 gives -1.5 and not -0.5.
    const struct
    {
        bool (*Parse)(const QString&, TDateTime&);
        const char* Text;
        double Serial;
    } Cases[] = {
        {ParseTypedTime, "12", Noon},
        {ParseTypedTime, "12:00", Noon},
        {ParseTypedTime, " 7 : 30 : 15 ", Time},
        {ParseTypedTime, "24:00", kNone},
        {ParseTypedTime, "7:60", kNone},
        {ParseTypedTime, "7:30:15:1", kNone},
        {ParseTypedTime, "7:", kNone},
        {ParseTypedTime, "", kNone},
        {ParseTypedDateTime, "3.6.2026", EncodeDate(2026, 6, 3).Value},
        {ParseTypedDateTime, "3.6.2026 7:30:15", EncodeDate(2026, 6, 3).Value + Time},
        {ParseTypedDateTime, " 3.6.2026 12 ", EncodeDate(2026, 6, 3).Value + Noon},
        // Before day 0 the time counts backwards.
        {ParseTypedDateTime, "29.12.1899 12:00", -1.5},
        {ParseTypedDateTime, "3.6.2026 25:00", kNone},
        {ParseTypedDateTime, "x 12:00", kNone},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        EXPECT_EQ(Parsed(Case.Parse, QString::fromLatin1(Case.Text)), Case.Serial);
    }
}
