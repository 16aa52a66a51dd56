/*
 * Tests the numeric spin edit: arrow keys and buttons step the value by its increment, clamped to
 * the maximum and to the limits of the number type. A value that cannot be read stays null when
 * stepped. The edit ignores stepping when read-only and drops typing without a beep unless user
 * input is allowed. It opens a context menu only when it has user input or an assigned menu.
 */
#include "ui/controls/TcrSpinEdit.h"

#include "tests/support/TestSupport.h"
#include "tests/ui/UiTestHelpers.h"
#include "ui/controls/TcrInlineEditButton.h"

#include <QTest>

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(TcrSpinEdit, StepsByTheIncrementWithinTheLimits)
{
    struct TCase
    {
        const char* Name;
        TNumberType Type;
        double Increment;
        Variant Max;
        Variant Start;
        bool Up;
        const char* Shown;
    };
    // The integer cases expect the increment rounded half to even, so 2.5 steps by 2 and 3.5 by 4.
    // A step past the maximum lands on the maximum: 10 + 5 becomes 12. Stepping up from 2147483647
    // leaves it unchanged. The int64 case steps below 4294967296, outside the 32-bit range.
    const TCase Cases[] = {
        {"integer 2.5 adds 2", ntInteger, 2.5, Variant(), Variant(10), true, "12"},
        {"integer 3.5 adds 4", ntInteger, 3.5, Variant(), Variant(10), true, "14"},
        {"float", ntFloat, 0.25, Variant(), Variant(1.0), false, "0.75"},
        {"at the maximum", ntInteger, 1, Variant(10), Variant(10), true, "10"},
        {"past the maximum", ntFloat, 5, Variant(12.0), Variant(10.0), true, "12"},
        {"end of the integer range", ntInteger, 1, Variant(), Variant(2147483647), true, "2147483647"},
        {"int64", ntInt64, 1, Variant(), Variant(4294967296LL), false, "4294967295"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TcrSpinEdit Edit;
        Edit.SetNumberType(Case.Type);
        Edit.SetIncrement(Case.Increment);
        Edit.SetMaxValue(Case.Max);
        Edit.SetValue(Case.Start);
        QTest::keyClick(&Edit, Case.Up ? Qt::Key_Up : Qt::Key_Down);
        EXPECT_EQ(Edit.text(), QString::fromUtf8(Case.Shown));
    }
}

TEST(TcrSpinEdit, ButtonsStepAndANullValueStaysNull)
{
    TcrSpinEdit Edit;
    Edit.SetNumberType(ntInteger);
    Edit.SetValue(Variant(5));
    QTest::mouseClick(Edit.UpButton(), Qt::LeftButton);
    EXPECT_EQ(Edit.text(), QStringLiteral("6"));
    QTest::mouseClick(Edit.DownButton(), Qt::LeftButton);
    QTest::mouseClick(Edit.DownButton(), Qt::LeftButton);
    EXPECT_EQ(Edit.text(), QStringLiteral("4"));

    Edit.SetNumberType(ntFloat);
    // The float edit's text "x" is not a number, so StepUp leaves the value null and does not
    // overwrite the text.
    Edit.setText(QStringLiteral("x"));
    Edit.StepUp();
    EXPECT_TRUE(Edit.Value().IsNull());
    EXPECT_EQ(Edit.text(), QStringLiteral("x"));
}

TEST(TcrSpinEdit, ReadOnlyEditIgnoresButtonsAndArrowKeys)
{
    TcrSpinEdit Edit;
    Edit.SetValue(Variant(5));
    Edit.setReadOnly(true);
    QTest::mouseClick(Edit.UpButton(), Qt::LeftButton);
    QTest::keyClick(&Edit, Qt::Key_Up);
    QTest::keyClick(&Edit, Qt::Key_Down);
    EXPECT_EQ(Edit.text(), QStringLiteral("5"));
}

TEST(TcrSpinEdit, WithoutUserInputTypingIsDroppedSilently)
{
    TBeepCounter Beeps;
    TcrSpinEdit Edit;
    Edit.SetValue(Variant(5));
    // The cursor is put at the end, so once input is allowed the typed "7" appends to make "57".
    Edit.end(false);
    QTest::keyClicks(&Edit, QStringLiteral("7x"));
    QTest::keyClick(&Edit, Qt::Key_Backspace);
    QTest::keyClick(&Edit, Qt::Key_Delete);
    EXPECT_EQ(Edit.text(), QStringLiteral("5"));
    EXPECT_EQ(Beeps.Count(), 0);

    Edit.SetAllowUserInput(true);
    QTest::keyClicks(&Edit, QStringLiteral("7x"));
    EXPECT_EQ(Edit.text(), QStringLiteral("57"));
    // Only the rejected "x" beeps; while input was not allowed, the keys were dropped without any
    // beep.
    EXPECT_EQ(Beeps.Count(), 1);
}

TEST(TcrSpinEdit, ContextMenuOnlyWithUserInputOrAnAssignedMenu)
{
    TcrSpinEdit Edit;
    // A fresh edit has neither user input nor a menu, so no menu opens.
    EXPECT_EQ(ContextMenuOpened(&Edit), nullptr);
    QMenu Assigned;
    Assigned.addAction(QStringLiteral("Výchozí hodnota"));
    Edit.SetPopupMenu(&Assigned);
    EXPECT_EQ(ContextMenuOpened(&Edit), &Assigned);
    Edit.SetPopupMenu(nullptr);
    Edit.SetAllowUserInput(true);
    // With user input and no assigned menu, the edit shows a standard menu of its own.
    QMenu* Standard = ContextMenuOpened(&Edit);
    EXPECT_NE(Standard, nullptr);
    EXPECT_NE(Standard, &Assigned);
}

}  // namespace
