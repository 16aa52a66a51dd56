/*
 * Tests the time edit and its drop-down clock. The edit reads its text as three fixed
 * two-character places, hour, minute and second, with blanks counted as zero, and keeps an invalid
 * text as typed, shown in red once focus leaves. The popup clock has an hour grid and a minute
 * grid, which is either compact, with five-minute marks, or full, with every minute. A chosen
 * minute sets the time and closes the popup with one change event. Escape closes it and keeps the
 * time.
 */
#include "ui/controls/TcrTimeEdit.h"

#include "tests/support/TestSupport.h"
#include "tests/ui/UiTestHelpers.h"
#include "ui/controls/TcrClockGrid.h"
#include "ui/controls/TcrPopupClock.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

QString TimeText(TDateTime Value)
{
    // Formats a time as hours, minutes and seconds, so checks compare text rather than
    // floating-point values.
    return FormatDateTime(QStringLiteral("hh:nn:ss"), Value);
}

TEST(TcrTimeEdit, ValidTimeReadsTheFixedPlaces)
{
    struct TCase
    {
        const char* Text;
        bool Valid;
        const char* Time;  // Time afterwards; it stays 08:30:00 for an invalid text
    };
    // Hour 24 and minute 60 are out of range, so the time keeps its 08:30:00. Blanks in a place
    // count as nothing, so " 7" reads as 7 and "5 " as 5.
    const TCase Cases[] = {
        {"10:15:30", true, "10:15:30"},
        {"25:00:00", false, "08:30:00"},
        {"24:00:00", false, "08:30:00"},
        {"12:60:00", false, "08:30:00"},
        {"23:59:59", true, "23:59:59"},
        {"10:  :05", true, "10:00:05"},
        {" 7:5 :  ", true, "07:05:00"},
        {"  :  :  ", true, "00:00:00"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        TcrTimeEdit Edit;
        Edit.SetTime(EncodeTime(8, 30, 0, 0));
        Edit.setText(QString::fromUtf8(Case.Text));
        EXPECT_EQ(Edit.ValidTime(), Case.Valid);
        EXPECT_EQ(TimeText(Edit.Time()), QString::fromUtf8(Case.Time));
    }
}

TEST(TcrTimeEdit, InvalidTimeStaysAsTypedAndShowsRedWhenLeft)
{
    TcrTimeEdit Edit;
    Edit.home(false);
    // Typing the six digits into the fixed places shows "25:00:00".
    TypeText(&Edit, QStringLiteral("250000"));
    LeaveWidget(&Edit);
    EXPECT_EQ(Edit.displayText(), QStringLiteral("25:00:00"));
    // Leaving the edit with an invalid time colours its text pure red; coming back restores the
    // normal colour.
    EXPECT_EQ(Edit.palette().color(QPalette::Active, QPalette::Text), QColor(255, 0, 0));
    EXPECT_FALSE(Edit.ValidTime());
    EnterWidget(&Edit);
    EXPECT_NE(Edit.palette().color(QPalette::Active, QPalette::Text), QColor(255, 0, 0));
}

TEST(TcrMinuteGrid, FiveMinuteFormSelectsTheNearestMark)
{
    struct TCase
    {
        int Minute;
        int Col;
        int Row;
    };
    // The five-minute grid rows look like 0 to 25 and 30 to 55 in six columns, and a minute
    // selects the nearest mark. For example, 28 goes to 30 (row 1, column 0), 53 to 55 (row 1,
    // column 5), 58 and 59 round on to 00, 2 goes to 00, and 3 goes to 05.
    const TCase Cases[] = {{28, 0, 1}, {53, 5, 1}, {58, 0, 0}, {59, 0, 0}, {2, 0, 0}, {3, 1, 0}, {15, 3, 0}};
    TcrMinuteGrid Grid;
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Minute);
        Grid.SetMinute(Case.Minute);
        EXPECT_EQ(Grid.Col(), Case.Col);
        EXPECT_EQ(Grid.Row(), Case.Row);
    }
    Grid.SetGridFormat(gfUp1Minutes);
    Grid.SetMinute(17);
    EXPECT_EQ(Grid.Col(), 2);
    // In the one-minute form, 17 lands at row 3, column 2, which fits rows of five minutes.
    EXPECT_EQ(Grid.Row(), 3);
}

TEST(TcrPopupClock, OpensInTheFormThatShowsTheMinute)
{
    TcrTimeEdit Edit;
    Edit.SetTime(EncodeTime(10, 15, 30, 0));
    Edit.DropDown();
    TcrPopupClock* Clock = Edit.Clock();
    EXPECT_EQ(Clock->HourGrid()->Hour(), 10);
    EXPECT_TRUE(Clock->Compact());
    // Minute 15 is a five-minute mark, so the clock opens compact, 99 pixels high, with mark :15
    // in column 3.
    EXPECT_EQ(Clock->height(), 99);
    EXPECT_EQ(Clock->MinuteGrid()->Col(), 3);
    Edit.ClosePopup(false);

    Edit.SetTime(EncodeTime(10, 17, 0, 0));
    Edit.DropDown();
    EXPECT_FALSE(Clock->Compact());
    // Minute 17 is not a mark, so the clock opens in the full form, 243 pixels high. The more/less
    // button switches back to compact.
    EXPECT_EQ(Clock->height(), 243);
    QTest::mouseClick(Clock->MoreLessButton(), Qt::LeftButton);
    EXPECT_TRUE(Clock->Compact());
    Edit.ClosePopup(false);
}

TEST(TcrPopupClock, PickingAMinuteSetsTheTimeOnceAndCancelKeepsIt)
{
    TcrTimeEdit Edit;
    Edit.SetTime(EncodeTime(10, 15, 30, 0));
    int Changes = 0;
    Edit.OnChange = [&](QObject*) { ++Changes; };
    Edit.DropDown();
    TcrPopupClock* Clock = Edit.Clock();
    // The hour 14 (row 1, column 2), then the mark :20 (row 0, column 4).
    TcrHourGrid* Hours = Clock->HourGrid();
    // The hour grid is taken as 12 columns by 2 rows, so hour 14 sits in row 1, column 2. The
    // click lands a few pixels inside that cell.
    const int HourWidth = Hours->width() / 12;
    const int HourHeight = Hours->height() / 2;
    QTest::mouseClick(Hours, Qt::LeftButton, Qt::NoModifier, QPoint(2 * HourWidth + 2, HourHeight + 3));
    // Picking an hour alone keeps the popup open.
    EXPECT_TRUE(Edit.PopupVisible());
    TcrMinuteGrid* Minutes = Clock->MinuteGrid();
    const int MinuteWidth = Minutes->width() / 6;
    QTest::mouseClick(Minutes, Qt::LeftButton, Qt::NoModifier, QPoint(4 * MinuteWidth + 2, 3));
    EXPECT_FALSE(Edit.PopupVisible());
    EXPECT_EQ(TimeText(Edit.Time()), QStringLiteral("14:20:00"));
    EXPECT_EQ(Edit.text(), QStringLiteral("14:20:00"));
    // The pick clears the seconds, updates the text and fires OnChange only once.
    EXPECT_EQ(Changes, 1);

    Edit.DropDown();
    QTest::mouseClick(Hours, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    QTest::keyClick(Clock, Qt::Key_Escape);
    EXPECT_FALSE(Edit.PopupVisible());
    EXPECT_EQ(TimeText(Edit.Time()), QStringLiteral("14:20:00"));
    // Escape after picking an hour leaves the time and the change count as they were.
    EXPECT_EQ(Changes, 1);
}

TEST(TcrTimeEdit, ReadOnlyEditDoesNotOpenTheClock)
{
    TcrTimeEdit Edit;
    Edit.setReadOnly(true);
    QTest::keyClick(&Edit, Qt::Key_Down, Qt::AltModifier);
    EXPECT_FALSE(Edit.PopupVisible());
}

}  // namespace
