/*
 * Tests TcrDateEdit. Typed digits are checked as real calendar dates, and an emptied text counts
 * as valid with a zero date. Picking a date in the drop-down calendar closes the calendar, sets
 * the text and fires OnChange once.
 */
#include "ui/controls/TcrDateEdit.h"

#include "tests/support/TestSupport.h"
#include "tests/ui/UiTestHelpers.h"

#include <QCalendarWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(TcrDateEdit, TypedDatesAreCheckedAgainstTheCalendar)
{
    struct TCase
    {
        const char* Typed;
        bool Valid;
        const char* Date;  // Date afterwards; it stays 01.06.2020 for an invalid text
    };
    // The cases cover an ordinary date, 31 February, 29 February in the leap year 2024 and in the
    // common year 2025, month 13, and day 0.
    const TCase Cases[] = {
        {"24122025", true, "24.12.2025"},
        {"31022025", false, "01.06.2020"},
        {"29022024", true, "29.02.2024"},
        {"29022025", false, "01.06.2020"},
        {"01132025", false, "01.06.2020"},
        {"00012025", false, "01.06.2020"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Typed);
        TcrDateEdit Edit;
        Edit.SetDate(EncodeDate(2020, 6, 1));
        // The text is cleared and the caret put at the start, so the eight digits fill day, month
        // and year in order.
        Edit.selectAll();
        QTest::keyClick(&Edit, Qt::Key_Delete);
        Edit.home(false);
        TypeText(&Edit, QString::fromUtf8(Case.Typed));
        EXPECT_EQ(Edit.ValidDate(), Case.Valid);
        EXPECT_EQ(FormatDateTime(QStringLiteral("dd.mm.yyyy"), Edit.Date()), QString::fromUtf8(Case.Date));
    }
}

TEST(TcrDateEdit, EmptyTextIsNoDate)
{
    TcrDateEdit Edit;
    Edit.SetDate(EncodeDate(2020, 6, 1));
    Edit.selectAll();
    QTest::keyClick(&Edit, Qt::Key_Delete);
    EXPECT_TRUE(Edit.ValidDate());
    // An empty text gives the zero date value and still reports itself as valid.
    EXPECT_EQ(Edit.Date().Value, 0.0);
}

TEST(TcrDateEdit, CalendarPickSetsTheDate)
{
    TcrDateEdit Edit;
    int Changes = 0;
    Edit.OnChange = [&](QObject*) { ++Changes; };
    Edit.DropDown();
    ASSERT_TRUE(Edit.PopupVisible());
    Edit.Calendar()->setSelectedDate(QDate(2025, 3, 14));
    // Emitting activated stands in for the user choosing this date in the calendar.
    emit Edit.Calendar()->activated(QDate(2025, 3, 14));
    EXPECT_FALSE(Edit.PopupVisible());
    EXPECT_EQ(Edit.text(), QStringLiteral("14.03.2025"));
    EXPECT_EQ(Changes, 1);
}

}  // namespace
