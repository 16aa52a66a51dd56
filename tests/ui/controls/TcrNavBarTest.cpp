/*
 * Checks the navigation bar's layout and scrolling by numbers. The fixture bar is 145 wide and 250
 * tall and holds fifteen items of height 30. Each test drives it through its setters, mouse clicks
 * and resizes, then reads back which item is shown first, which is active and how many times
 * OnChanged fired. At that height eight items of 30 take 240 pixels, so fifteen do not fit and the
 * strips leave room for seven; scrolling to the end therefore shows items 8 to 14.
 */
#include "ui/controls/TcrNavBar.h"

#include "foundation/Exception.h"
#include "tests/support/TestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

class TcrNavBarTest : public testing::Test
{
protected:
    TcrNavBarTest()
    {
        Bar.resize(145, 250);
        Bar.SetItemHeight(30);
        for (int Index = 0; Index < 15; ++Index)
            Bar.AddItem(QStringLiteral("Stránka %1").arg(Index));
        // Counts every report, so the tests can tell a real change of the active item from a
        // repeated or refused one.
        Bar.OnChanged = [this](QObject*) { ++Changes; };
    }

    // The centre of the item shown at Position.
    QPoint ItemCentre(int Position) const { return Bar.ItemBox(Position).center(); }

    TcrNavBar Bar;
    int Changes = 0;
};

TEST_F(TcrNavBarTest, StripsAppearWhenTheItemsDoNotFit)
{
    struct TCase
    {
        TnbScrollType Type;
        int Items;
        bool Strips;
        int Visible;
    };
    // With automatic scrolling, eight items fit in 250 pixels and nine do not; once the strips
    // show, seven fit, and stAlways keeps both the strips and the seven even for two items.
    const TCase Cases[] = {
        {stAutomatic, 15, true, 7},
        {stAutomatic, 8, false, 8},
        {stAutomatic, 9, true, 7},
        {stNone, 15, false, 8},
        {stAlways, 2, true, 7},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Items);
        Bar.ClearItems();
        for (int Index = 0; Index < Case.Items; ++Index)
            Bar.AddItem(QString::number(Index));
        Bar.SetScrollType(Case.Type);
        EXPECT_EQ(Bar.StripsShown(), Case.Strips);
        EXPECT_EQ(Bar.VisibleCount(), Case.Visible);
    }
}

TEST_F(TcrNavBarTest, ActiveItemIsCheckedAndScrolledIntoView)
{
    // A negative index clears the selection without a report, while an index past the last item
    // throws and leaves the selection as it was.
    Bar.SetActiveItem(-5);
    EXPECT_EQ(Bar.ActiveItem(), -1);
    EXPECT_EQ(Bar.FirstItem(), 0);
    EXPECT_EQ(Changes, 0);
    try {
        Bar.SetActiveItem(15);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& Error) {
        EXPECT_EQ(Error.Message(), QStringLiteral("ActiveIndex out of bounds (15)"));
    }
    EXPECT_EQ(Bar.ActiveItem(), -1);
    Bar.SetActiveItem(10);
    // Item 10 becomes the last of seven shown, so the first is 10 - 7 + 1 = 4; setting it again
    // reports nothing.
    EXPECT_EQ(Bar.FirstItem(), 4);  // the last shown item
    Bar.SetActiveItem(10);
    EXPECT_EQ(Changes, 1);
    Bar.SetActiveItem(2);
    EXPECT_EQ(Bar.FirstItem(), 2);  // the first shown item
    EXPECT_EQ(Changes, 2);
}

TEST_F(TcrNavBarTest, ClickActivatesOnlyWhenPressedAndReleasedOnOneItem)
{
    Bar.SetActiveItem(0);
    Changes = 0;
    // Pressing the item that is already active does not mark it pressed, so its release reports no
    // change.
    QTest::mousePress(&Bar, Qt::LeftButton, Qt::NoModifier, ItemCentre(0));
    EXPECT_EQ(Bar.PressedItem(), -1);
    QTest::mouseRelease(&Bar, Qt::LeftButton, Qt::NoModifier, ItemCentre(0));
    EXPECT_EQ(Changes, 0);

    QTest::mousePress(&Bar, Qt::LeftButton, Qt::NoModifier, ItemCentre(1));
    QTest::mouseRelease(&Bar, Qt::LeftButton, Qt::NoModifier, ItemCentre(2));
    EXPECT_EQ(Bar.ActiveItem(), 0);
    EXPECT_EQ(Changes, 0);

    QTest::mouseClick(&Bar, Qt::LeftButton, Qt::NoModifier, ItemCentre(3));
    EXPECT_EQ(Bar.ActiveItem(), 3);
    EXPECT_EQ(Changes, 1);
}

TEST_F(TcrNavBarTest, StripsScrollByOneItemWithinTheList)
{
    // A click 3 pixels below the top hits the upper strip and one 3 pixels above the bottom hits
    // the lower; at the top of the list the upper strip does nothing.
    QTest::mouseClick(&Bar, Qt::LeftButton, Qt::NoModifier, QPoint(70, 3));
    EXPECT_EQ(Bar.FirstItem(), 0);
    for (int Click = 0; Click < 10; ++Click)
        QTest::mouseClick(&Bar, Qt::LeftButton, Qt::NoModifier, QPoint(70, Bar.height() - 3));
    // Ten clicks would pass the end, but with 15 items and 7 shown the first item stops at 15 - 7
    // = 8.
    EXPECT_EQ(Bar.FirstItem(), 8);  // 15 items, 7 shown
    QTest::mouseClick(&Bar, Qt::LeftButton, Qt::NoModifier, QPoint(70, 3));
    EXPECT_EQ(Bar.FirstItem(), 7);
    EXPECT_EQ(Bar.ItemAt(ItemCentre(0)), 7);

    // Without strips the same point is no longer a strip, so the list stays put.
    Bar.SetScrollType(stNone);
    QTest::mouseClick(&Bar, Qt::LeftButton, Qt::NoModifier, QPoint(70, 3));
    EXPECT_EQ(Bar.FirstItem(), 7);
}

TEST_F(TcrNavBarTest, ABarMadeTallerScrollsBackAsFarAsItsItemsLeaveRoom)
{
    struct TCase
    {
        int Height;
        int First;  // the first item shown after a scroll to the end at the height of 250
    };
    // Each case first scrolls to the end at height 250, which gives first item 8, then makes the
    // bar taller: ten shown leaves the first at 15 - 10 = 5, and room for all fifteen goes back to
    // 0.
    const TCase Cases[] = {
        {250, 8},
        {24 + 10 * 30 + 2, 5},  // ten items shown
        {15 * 30 + 2, 0},  // every item fits, no strips
    };
    Bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Bar));
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Height);
        Bar.resize(145, 250);
        // A resize of a shown window takes effect only once the window system reports it, so the
        // test waits for the height before clicking.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Bar.height() == 250; }, 60000));
        for (int Click = 0; Click < 10; ++Click)
            QTest::mouseClick(&Bar, Qt::LeftButton, Qt::NoModifier, QPoint(70, Bar.height() - 3));
        ASSERT_EQ(Bar.FirstItem(), 8);
        Bar.resize(145, Case.Height);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Bar.height() == Case.Height; }, 60000));
        EXPECT_EQ(Bar.FirstItem(), Case.First);
        EXPECT_EQ(Bar.ItemAt(ItemCentre(0)), Case.First);
    }
}

}  // namespace
