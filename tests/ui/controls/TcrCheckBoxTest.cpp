/*
 * Tests TcrCheckBox and TcrRadioButton through their program setters and through simulated mouse
 * clicks and key presses, counting OnClick calls to show when the event fires. Each test builds
 * its own widgets, so no state carries over between tests. The radio test checks that exclusion
 * depends on both the parent widget and the group index.
 */
#include "ui/controls/TcrCheckBox.h"
#include "ui/controls/TcrRadioButton.h"

#include "tests/support/TestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(TcrCheckBox, OnClickFiresOncePerChangeByUserOrProgram)
{
    TcrCheckBox Check(QStringLiteral("Volba"));
    // The widget is sized so that the click at (5, 10) lands inside it.
    Check.resize(120, 20);
    int Clicks = 0;
    Check.OnClick = [&](QObject* Sender) {
        EXPECT_EQ(Sender, &Check);
        ++Clicks;
    };
    // A change made by the program fires OnClick just as a user click does, but setting the same
    // value again fires nothing.
    Check.SetChecked(true);
    EXPECT_EQ(Clicks, 1);
    Check.SetChecked(true);
    EXPECT_EQ(Clicks, 1);
    // The box starts checked, so this click unchecks it (Clicks becomes 2), and the space key then
    // checks it again (Clicks becomes 3).
    QTest::mouseClick(&Check, Qt::LeftButton, Qt::NoModifier, QPoint(5, 10));
    EXPECT_FALSE(Check.Checked());
    EXPECT_EQ(Clicks, 2);
    QTest::keyClick(&Check, Qt::Key_Space);
    EXPECT_TRUE(Check.Checked());
    EXPECT_EQ(Clicks, 3);
}

TEST(TcrCheckBox, ReadOnlyCheckBoxRefusesTheUserButNotTheProgram)
{
    TcrCheckBox Check(QStringLiteral("Volba"));
    Check.resize(120, 20);
    // Read-only blocks both the mouse and the keyboard, while SetChecked still applies.
    Check.SetReadOnly(true);
    QTest::mouseClick(&Check, Qt::LeftButton, Qt::NoModifier, QPoint(5, 10));
    QTest::keyClick(&Check, Qt::Key_Space);
    EXPECT_FALSE(Check.Checked());
    Check.SetChecked(true);
    EXPECT_TRUE(Check.Checked());
}

TEST(TcrCheckBox, RightToLeftDrawsTheBoxAtTheRight)
{
    for (const Qt::LayoutDirection Direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(Direction);
        TcrCheckBox Check(QStringLiteral("Aktivní"));
        Check.setLayoutDirection(Direction);
        Check.resize(160, 20);
        Check.SetChecked(true);
        const QImage Image = Check.grab().toImage();
        const QColor Background = Image.pixelColor(Image.width() / 2, 0);
        const int Middle = Image.height() / 2;
        // The box is found by sampling one pixel near each edge at mid-height and comparing it
        // with the top-centre pixel, which is taken as the background.
        const bool BoxLeft = Image.pixelColor(1, Middle) != Background;
        const bool BoxRight = Image.pixelColor(Image.width() - 2, Middle) != Background;
        EXPECT_EQ(BoxLeft, Direction == Qt::LeftToRight);
        EXPECT_EQ(BoxRight, Direction == Qt::RightToLeft);
    }
}

TEST(TcrRadioButton, CheckingUnchecksTheSameGroupOnTheSameParentOnly)
{
    QWidget Parent;
    QWidget Other;
    auto* A = new TcrRadioButton(QStringLiteral("A"), &Parent);
    auto* B = new TcrRadioButton(QStringLiteral("B"), &Parent);
    auto* C = new TcrRadioButton(QStringLiteral("C"), &Parent);
    auto* Elsewhere = new TcrRadioButton(QStringLiteral("D"), &Other);
    // C gets group index 1, A and B keep the default, and Elsewhere has another parent, so
    // clicking B should uncheck only A.
    C->SetGroupIndex(1);
    for (TcrRadioButton* Radio : {A, B, C, Elsewhere})
        Radio->resize(60, 20);
    A->SetChecked(true);
    C->SetChecked(true);
    Elsewhere->SetChecked(true);
    int Clicks = 0;
    B->OnClick = [&](QObject*) { ++Clicks; };
    QTest::mouseClick(B, Qt::LeftButton, Qt::NoModifier, QPoint(5, 10));
    EXPECT_FALSE(A->Checked());
    EXPECT_TRUE(B->Checked());
    EXPECT_TRUE(C->Checked());
    EXPECT_TRUE(Elsewhere->Checked());
    EXPECT_EQ(Clicks, 1);
    // A click on the checked button changes nothing.
    QTest::mouseClick(B, Qt::LeftButton, Qt::NoModifier, QPoint(5, 10));
    EXPECT_TRUE(B->Checked());
    EXPECT_EQ(Clicks, 1);
    // Checking A from the program also unchecks B, so exclusion is not limited to user clicks.
    A->SetChecked(true);
    EXPECT_FALSE(B->Checked());
}

}  // namespace
