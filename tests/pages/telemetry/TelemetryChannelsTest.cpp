/*
 * Checks the channel table that maps report columns to data indices, and the display helpers built
 * on it. Each TTelemetryChannel names a Kind, its index in a record's Data; fields before
 * kTelemetryFirstChannelField are not channels, and each later field is one channel row. From a
 * record and a field, TelemetryDisplayValue gives the text, TelemetryHighlight the colour, and
 * TelemetryImageIndex the image for the Start and Stop flags.
 */
#include "pages/telemetry/TelemetryChannels.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// A measurement whose only value is Value at the data index of channel Row.
TLumerixTelemetryRec WithChannelValue(int Row, std::int32_t Value)
{
    TLumerixTelemetryRec Rec;
    // Row is a position in TelemetryChannels, not a data index; its Kind says where in Data the
    // value goes.
    Rec.Data[TelemetryChannels[static_cast<std::size_t>(Row)].Kind] = Value;
    return Rec;
}

}  // namespace

TEST(TelemetryChannels, ShowEveryDataIndexButThreeExactlyOnce)
{
    std::multiset<int> Kinds;
    for (const TTelemetryChannel& Channel : TelemetryChannels)
        Kinds.insert(Channel.Kind);
    for (int Index = 0; Index < kTelemetryDataCount; ++Index) {
        SCOPED_TRACE(Index);
        // Every index except 26 and those from 48 up appears exactly once; with row 46 the last,
        // that makes 47 rows.
        EXPECT_EQ(Kinds.count(Index), Index == 26 || Index >= 48 ? 0u : 1u);
    }
}

TEST(TelemetryChannels, FieldsFiveOnAreTheChannelRows)
{
    struct TCase
    {
        int Field;
        std::optional<int> Row;
    };
    // Field 5 is row 0 and field 51 row 46; fields below 5 and from 52 up have no channel.
    const TCase Cases[] = {{-1, std::nullopt}, {0, std::nullopt}, {4, std::nullopt}, {5, 0}, {9, 4},
        {51, 46}, {52, std::nullopt}};
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Field);
        EXPECT_EQ(TelemetryChannelOfField(Case.Field), Case.Row);
    }
}

TEST(TelemetryChannels, DisplayValueByKind)
{
    struct TCase
    {
        int Row;
        std::int32_t Value;
        std::optional<QString> Text;
    };
    // Row 0 reads its value as a day number, rows 1 and 2 as milliseconds after midnight shown as
    // h:mm:ss, and the rest as integers with a space between thousands, keeping the sign.
    const TCase Cases[] = {
        {0, 45000, QStringLiteral("15.03.2023")},  // a day number
        {0, 0, QStringLiteral("30.12.1899")},
        {1, 3600000, QStringLiteral("1:00:00")},  // milliseconds after midnight
        {2, 86399000, QStringLiteral("23:59:59")},
        {3, 1234567, QStringLiteral("1 234 567")},
        {4, 999, QStringLiteral("999")},  // Kind 47, the last shown index
        {46, -20000, QStringLiteral("-20 000")},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Row);
        EXPECT_EQ(TelemetryDisplayValue(WithChannelValue(Case.Row, Case.Value),
                      kTelemetryFirstChannelField + Case.Row),
            Case.Text);
    }
    TLumerixTelemetryRec Rec;
    // Field 4 lies before the channels and 52 after them, so neither has a display value.
    EXPECT_EQ(TelemetryDisplayValue(Rec, 4), std::nullopt);
    EXPECT_EQ(TelemetryDisplayValue(Rec, 52), std::nullopt);
}

TEST(TelemetryChannels, HighlightAtOrBeyondALimitAboveZero)
{
    const TTelemetryHighlight Plain;
    const TTelemetryHighlight Red {clRed, true};
    ASSERT_EQ(Red.Color, 0x000000FFu);
    struct TCase
    {
        int Row;
        std::int32_t Value;
        bool Highlighted;
    };
    // A Min limit highlights values at or below it, a Max limit values at or above it; a row with
    // both limits 0 never highlights, even at the int32 extremes.
    const TCase Cases[] = {
        {5, 9999, true},  // "Volný disk [MB]", Min 10000
        {5, 10000, true},
        {5, 10001, false},
        {3, 20000, true},  // Max 20000
        {3, 19999, false},
        {6, 0, false},  // both limits 0
        {6, -1, false},
        {6, 2147483647, false},
        {9, 0, false},  // "Zprávy (Bezpečnost)", Max 1
        {9, 1, true},
        {9, 5, true},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << "row " << Case.Row << " value " << Case.Value);
        EXPECT_EQ(TelemetryHighlight(WithChannelValue(Case.Row, Case.Value),
                      kTelemetryFirstChannelField + Case.Row),
            Case.Highlighted ? Red : Plain);
    }
    // The stored fields and what lies beyond the channels are never highlighted.
    TLumerixTelemetryRec Rec;
    // -5 in every index would meet any Min limit, so a plain result shows these fields are not
    // looked at.
    Rec.Data.fill(-5);
    EXPECT_EQ(TelemetryHighlight(Rec, 4), Plain);
    EXPECT_EQ(TelemetryHighlight(Rec, 52), Plain);
}

TEST(TelemetryChannels, StartAndStopImagesInTheirColumns)
{
    TLumerixTelemetryRec Both;
    Both.Start = Both.Stop = true;
    const TLumerixTelemetryRec Neither;
    struct TCase
    {
        int Field;
        int WithFlags;
        int WithoutFlags;
    };
    // Fields 6 and 7 give their image only with the flags set and 0 without; fields 1, 5 and 8
    // give -1 either way.
    const TCase Cases[] = {{5, -1, -1}, {6, 347, 0}, {7, 345, 0}, {8, -1, -1}, {1, -1, -1}};
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Field);
        EXPECT_EQ(TelemetryImageIndex(Both, Case.Field), Case.WithFlags);
        EXPECT_EQ(TelemetryImageIndex(Neither, Case.Field), Case.WithoutFlags);
    }
}
