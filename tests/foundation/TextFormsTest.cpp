/*
 * Checks the text conversions of foundation/TextForms.h with tables of inputs and expected
 * outputs: ISO date writers and readers, number formatting and reading, GUID and boolean text,
 * named byte sets, byte sizes and durations, the interval timer and RaiseError. Failed reads are
 * checked through TLogCapture, which collects the log lines written while a case runs, so every
 * case must call Take right after its read. Tests that change the time zone or the clock restore
 * them. TZoneGuard does this when it leaves scope, and IntervalElapsed clears the now function
 * itself at its end.
 */
#include "foundation/TextForms.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A fixed noon on 2026-01-01 shared by the ISO tests. A whole-hour value gives exact seconds in
// each written form and in every zone offset below.
const TDateTime Noon = EncodeDateTime(2026, 1, 1, 12, 0, 0, 0);

}  // namespace

TEST(TextForms, IsoWriters)
{
    // A zero date-time is written as empty text rather than as day 0, and the next line shows that
    // half a millisecond is written as empty too.
    EXPECT_EQ(DateTimeToIso(TDateTime(0), true), QString());
    EXPECT_EQ(DateTimeToIso(TDateTime(kOneMillisecond / 2), false), QString());
    EXPECT_EQ(DateTimeToIso(Noon, false), QStringLiteral("2026-01-01T12:00:00"));
    // Years below 1000 are padded to four digits, so year 987 gives 0987.
    EXPECT_EQ(DateTimeToIso(EncodeDateTime(987, 11, 3, 7, 8, 9, 0), false),
        QStringLiteral("0987-11-03T07:08:09"));
    EXPECT_EQ(DateToIso(Noon), QStringLiteral("2026-01-01"));
    // Unlike DateToIso, TimeToIso writes 0 as midnight rather than as empty text.
    EXPECT_EQ(DateToIso(TDateTime(0)), QString());
    EXPECT_EQ(TimeToIso(TDateTime(0)), QStringLiteral("00:00:00"));
    EXPECT_EQ(TimeToIso(Noon), QStringLiteral("12:00:00"));

    // Each TZ value is paired with the suffix expected when the zone is included. POSIX TZ signs
    // run opposite to ISO ones, so CET-1 is one hour east (+01:00) and XYZ+3:30 is three and a
    // half hours west (-03:30).
    const struct
    {
        const char* Zone;
        const char* Suffix;
    } Zones[] = {{"UTC0", "+00:00"}, {"CET-1", "+01:00"}, {"XYZ+3:30", "-03:30"}};
    for (const auto& Zone : Zones) {
        SCOPED_TRACE(Zone.Zone);
        // Sets TZ and calls tzset for this pass only; the previous zone comes back when the guard
        // leaves scope at the end of the iteration.
        TZoneGuard Guard(Zone.Zone);
        EXPECT_EQ(DateTimeToIso(Noon, true),
            QStringLiteral("2026-01-01T12:00:00") + QLatin1String(Zone.Suffix));
    }
}

TEST(TextForms, IsoReadersAndTheirErrors)
{
    // Created before the cases so that each reader's log lines land in its scratch file. Take
    // deletes the file after reading, so each case sees only its own lines.
    TLogCapture Log;
    // Each row gives the reader, the input, the expected value and the single log line expected,
    // which carries the ERR kind and the reader's name.
    const struct
    {
        TDateTime (*Read)(const QString&);
        const char* Text;
        TDateTime Result;
        const char* LogLine;  // nullptr for none
    } Cases[] = {
        {IsoToDateTime, "2026-01-01T12:00:00+01:00", Noon, nullptr},
        {IsoToDateTime, "2026-01-01T12:00:00", Noon, nullptr},
        {IsoToDateTime, "", TDateTime(), nullptr},
        {IsoToDate, "2026-01-01T12:00:00", EncodeDate(2026, 1, 1), nullptr},
        {IsoToTime, "12:00:00", TDateTime(0.5), nullptr},
        {IsoToDateTime, "2026-01-01", TDateTime(), "ERR: IsoToDateTime: Unexpacted end"},
        {IsoToDate, "2026-01", TDateTime(), "ERR: IsoToDate: Unexpacted end"},
        {IsoToDate, "2026/01/01", TDateTime(), "ERR: IsoToDate: Unknown terminator /"},
        {IsoToTime, "ab:00:00", TDateTime(), "ERR: IsoToTime: 'ab' is not a valid integer value"},
        {IsoToDate, "2026-", TDateTime(), "ERR: IsoToDate: '' is not a valid integer value"},
        {IsoToDate, "2026-02-30", TDateTime(), "ERR: IsoToDate: Invalid argument to date encode"},
        {IsoToTime, "24:00:00", TDateTime(), "ERR: IsoToTime: Invalid argument to time encode"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        // A failing read returns the default TDateTime instead of throwing, and the reason appears
        // only in the log. Empty text also returns the default, but logs nothing.
        EXPECT_EQ(Case.Read(QString::fromLatin1(Case.Text)), Case.Result);
        // Taken after every case, including those that expect no line, so a stray line is never
        // charged to the next case.
        const QStringList Lines = Log.Take();
        if (Case.LogLine == nullptr)
            EXPECT_TRUE(Lines.isEmpty()) << Lines.join(QLatin1Char('|')).toStdString();
        else
            EXPECT_EQ(Lines, QStringList {QString::fromLatin1(Case.LogLine)});
    }
}

TEST(TextForms, Numbers)
{
    // FormatNumber groups thousands with a space, and FloatToStrDot writes the same digits without
    // grouping; both use a point. Fixed keeps trailing zeros to Digits places, otherwise they are
    // dropped. Halves round to even, so 0.125 to 2 places gives 0.12 and 2.5 to 0 gives 2. Past 15
    // digits the text switches to an exponent, and a request for 30 places is cut to the shorter
    // string shown.
    const struct
    {
        double Value;
        int Digits;
        bool Fixed;
        const char* Display;
        const char* Dot;
    } Cases[] = {
        {1234567.891, 2, false, "1 234 567.89", "1234567.89"},
        {1234.5, 2, true, "1 234.50", "1234.50"},
        {-123456, 0, false, "-123 456", "-123456"},
        {-1234, 0, false, "-1 234", "-1234"},
        {-123, 0, false, "-123", "-123"},
        {0.125, 2, false, "0.12", "0.12"},
        {2.5, 0, false, "2", "2"},
        {3.5, 0, true, "4", "4"},
        {12, 3, true, "12.000", "12.000"},
        {123456789012345.0, 0, false, "123 456 789 012 345", "123456789012345"},
        {1234567890123456.0, 0, false, "1.23456789012346E15", "1.23456789012346E15"},
        {1.0, 30, true, "1.0000000000000000000000", "1.0000000000000000000000"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Display);
        EXPECT_EQ(
            FormatNumber(Case.Value, Case.Digits, Case.Fixed), QString::fromUtf8(Case.Display));
        EXPECT_EQ(FloatToStrDot(Case.Value, Case.Digits, Case.Fixed), QString::fromUtf8(Case.Dot));
    }
    // Called without digits, FormatNumberHtml gives three places for this value and groups with
    // &nbsp; instead of a plain space.
    EXPECT_EQ(FormatNumberHtml(1234.56789), QStringLiteral("1&nbsp;234.568"));

    // Both readers are given 7 as the default. StrDotToFloat takes a comma or a point.
    // DecStrToInt64Def reads decimal only, so 0x10, $10 and fractions fall back to 7. Both accept
    // a leading space, and both reject trailing letters and empty text.
    const struct
    {
        const char* Text;
        double Float;
        std::int64_t Integer;
    } Readers[] = {
        {"1,5", 1.5, 7},
        {"1.5", 1.5, 7},
        {"-12", -12, -12},
        {" 42", 42, 42},
        {"0x10", 7, 7},
        {"$10", 7, 7},
        {"12a", 7, 7},
        {"", 7, 7},
    };
    for (const auto& Case : Readers) {
        SCOPED_TRACE(Case.Text);
        EXPECT_EQ(StrDotToFloat(QString::fromLatin1(Case.Text), 7), Case.Float);
        EXPECT_EQ(DecStrToInt64Def(QString::fromLatin1(Case.Text), 7), Case.Integer);
    }
    // Values closer than the tolerance count as equal: 1.0 and 1.05 differ by 0.05 < 0.1, which
    // gives 0, while a gap of 0.2 gives -1 or 1 by order.
    EXPECT_EQ(CompareFloat(1.0, 1.05, 0.1), 0);
    EXPECT_EQ(CompareFloat(1.0, 1.2, 0.1), -1);
    EXPECT_EQ(CompareFloat(1.2, 1.0, 0.1), 1);
}

TEST(TextForms, GuidsAndBooleans)
{
    const QString Guid = QStringLiteral("{20AF794A-78CA-412A-B2C7-F7A986F182C6}");
    // The braced form parses. The cases below show that missing braces, a missing hyphen, a
    // non-hex digit, empty text or empty braces each give the null GUID instead of an error.
    EXPECT_EQ(StrToGuidDef(Guid), QUuid::fromString(Guid));
    EXPECT_FALSE(StrToGuidDef(Guid).isNull());
    for (const char* Bad :
        {"20AF794A-78CA-412A-B2C7-F7A986F182C6", "{20AF794A-78CA-412A-B2C7F7A986F182C6}",
            "{20AF794A-78CA-412A-B2C7-F7A986F182CG}", "", "{}"}) {
        SCOPED_TRACE(Bad);
        EXPECT_TRUE(StrToGuidDef(QString::fromLatin1(Bad)).isNull());
    }

    // BoolToYesNo gives Czech words, while BoolToText gives lower-case English.
    EXPECT_EQ(BoolToYesNo(true), QStringLiteral("Ano"));
    EXPECT_EQ(BoolToYesNo(false), QStringLiteral("Ne"));
    EXPECT_EQ(BoolToText(true), QStringLiteral("true"));
    // True and false are read in any letter case, -1 reads as true and 0 as false. Text it doesn't
    // know, such as yes or empty text, gives the default.
    const struct
    {
        const char* Text;
        bool Default;
        bool Result;
    } Cases[] = {
        {"TRUE", false, true},
        {"-1", false, true},
        {"False", true, false},
        {"0", true, false},
        {"yes", false, false},
        {"1", true, true},
        {"", true, true},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        EXPECT_EQ(TextToBool(QString::fromLatin1(Case.Text), Case.Default), Case.Result);
    }
}

TEST(TextForms, Sets)
{
    const QString Names[] = {QStringLiteral("po"), QStringLiteral("út"), QStringLiteral("st")};
    // Only members that have a name are written, in index order. 200 lies past the three names and
    // is left out, so {0, 2, 200} gives po, st.
    EXPECT_EQ(
        SetToText(TByteSet {0, 2, 200}, Names, QStringLiteral(", ")), QStringLiteral("po, st"));
    EXPECT_EQ(SetToText(TByteSet {}, Names, QStringLiteral(",")), QString());

    // The starting set mixes a named member (1) with an unnamed one (200) to show which members
    // TextToSet replaces.
    TByteSet Set {1, 200};
    // Items are trimmed and matched regardless of case, so ÚT matches út, and unknown or empty
    // items are skipped. Named members are replaced and 200, which has no name, is kept; the next
    // call with only st therefore clears 0 and 1 but leaves 200.
    TextToSet(QStringLiteral(" PO ,ÚT,xx,,st"), Set, Names, QStringLiteral(","));
    EXPECT_EQ(Set, (TByteSet {0, 1, 2, 200}));
    TextToSet(QStringLiteral("st"), Set, Names, QStringLiteral(","));
    EXPECT_EQ(Set, (TByteSet {2, 200}));
}

TEST(TextForms, SizesAndDurations)
{
    // Below 1024 the count stays in B. Above that, the unit comes from the raw count before
    // rounding, so 1048575 (1023.999 KB) becomes 1 024 KB instead of moving to MB. Under 10 of a
    // unit at most one decimal is shown (1536 gives 1.5 KB); from 10 upward none is shown (10239
    // gives 10 KB).
    const struct
    {
        std::int64_t Bytes;
        const char* Text;
    } Sizes[] = {
        {1023, "1023 B"},
        {-5, "-5 B"},
        {1024, "1 KB"},
        {1536, "1.5 KB"},
        {10239, "10 KB"},
        {10240, "10 KB"},
        {102400, "100 KB"},
        {1048575, "1 024 KB"},
        {1048576, "1 MB"},
        {15728640, "15 MB"},
        {1073741824, "1 GB"},
        {1099511627776, "1 TB"},
        {1099511627776 * 150, "150 TB"},
    };
    for (const auto& Case : Sizes) {
        SCOPED_TRACE(Case.Text);
        EXPECT_EQ(SizeToText(Case.Bytes), QString::fromUtf8(Case.Text));
    }

    // Each result is a single rounded unit with halves going to even, so 2.5 days gives 2 d.
    // 1/2048 of a day is 42.1875 seconds and gives 42 sec.
    const struct
    {
        double Days;
        const char* Text;
    } Durations[] = {
        {0.5, "12 hod"},
        {45, "2 měs"},
        {300, "1 let"},
        {255, "8 měs"},
        {2.5, "2 d"},
        {1.0 / 64, "22 min"},  // 22.5 minutes, half to even
        {1.0 / 2048, "42 sec"},
    };
    for (const auto& Case : Durations) {
        SCOPED_TRACE(Case.Text);
        EXPECT_EQ(DurationToText(Case.Days), QString::fromUtf8(Case.Text));
    }

    const double Second = 1.0 / 86400;
    // Precision picks the smallest unit written: 0 gives seconds with two decimals, 1 seconds, 2
    // minutes, 3 hours, 4 days. That last unit is rounded, so 42 seconds become 1 min and 12 hours
    // make a second day. A zero middle unit is left out, but the smallest unit is written even
    // when it is 0 sec.
    const struct
    {
        double Days;
        int Precision;
        const char* Text;
    } Elapsed[] = {
        {1.5, 1, "1 d 12 hod 0 sec"},
        {1.5, 4, "2 d"},
        {1.5, 3, "1 d 12 hod"},
        {1.5 + 1.0 / 2048, 2, "1 d 12 hod 1 min"},
        {0.25 + 61.25 * Second, 1, "6 hod 1 min 1 sec"},
        {1.0 / 2048, 0, "42.19 sec"},
    };
    for (const auto& Case : Elapsed) {
        SCOPED_TRACE(Case.Text);
        EXPECT_EQ(ElapsedToText(Case.Days, Case.Precision), QString::fromUtf8(Case.Text));
    }
}

TEST(TextForms, IntervalElapsed)
{
    // IntervalElapsed keeps the time of its last true result and is true once the interval has
    // passed since then. The first call is true; 500 ms later it is false; 1100 ms after the start
    // it is true again, which shows the false call did not move the mark; an immediate repeat is
    // false.
    double Clock = EncodeDate(2026, 1, 1).Value;
    // Captures Clock by reference, so each change below moves the time the function sees.
    SetNowFunction([&Clock] { return TDateTime(Clock); });
    EXPECT_TRUE(IntervalElapsed(1000));
    // Dividing by kMillisecondsPerDay turns 500 ms into a fraction of a day, the unit of
    // TDateTime.
    Clock += 500 / kMillisecondsPerDay;
    EXPECT_FALSE(IntervalElapsed(1000));
    Clock += 600 / kMillisecondsPerDay;
    EXPECT_TRUE(IntervalElapsed(1000));
    EXPECT_FALSE(IntervalElapsed(1000));
    // Clears the override so that later tests use the normal clock.
    SetNowFunction(nullptr);
}

TEST(TextForms, RaiseError)
{
    // The message, non-ASCII letters included, must come back unchanged from Exception::Message;
    // FAIL is reached only if nothing is thrown.
    try {
        RaiseError(QStringLiteral("Chyba č. 1"));
        FAIL();
    } catch (const Exception& Error) {
        EXPECT_EQ(Error.Message(), QStringLiteral("Chyba č. 1"));
    }
}
