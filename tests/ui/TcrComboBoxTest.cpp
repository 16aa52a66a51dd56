/*
 * Tests TcrComboBox through a fixture that fills it with four town names, selects the first one
 * and counts OnChange calls in Changes. Each test drives the combo with simulated keys, mouse
 * clicks, a wheel event or direct calls, then checks the current item, the change count, the
 * drop-down state or the fill colour.
 */
#include "ui/TcrComboBox.h"

#include "tests/support/TestSupport.h"
#include "tests/ui/UiTestHelpers.h"

#include <QAbstractItemView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class TcrComboBoxTest : public testing::Test
{
protected:
    TcrComboBoxTest()
    {
        Combo.addItems({QStringLiteral("Brno"), QStringLiteral("Olomouc"), QStringLiteral("Opava"),
            QStringLiteral("Praha")});
        Combo.setCurrentIndex(0);
        // Changes counts only OnChange calls, so a test can tell selections the user makes, which
        // must fire, from selections the program makes, which must not.
        Combo.OnChange = [this](QObject*) { ++Changes; };
        Combo.show();
    }

    TcrComboBox Combo;
    int Changes = 0;
};

TEST_F(TcrComboBoxTest, TypingSelectsTheItemAndFiresOnChange)
{
    // Praha is the only item that starts with the typed letter, so it is picked; Key_Up then steps
    // back one item to Opava, and each of the two user steps counts one change.
    TypeText(&Combo, QStringLiteral("p"));
    EXPECT_EQ(Combo.currentText(), QStringLiteral("Praha"));
    EXPECT_EQ(Changes, 1);
    QTest::keyClick(&Combo, Qt::Key_Up);
    EXPECT_EQ(Combo.currentText(), QStringLiteral("Opava"));
    EXPECT_EQ(Changes, 2);
}

TEST_F(TcrComboBoxTest, ProgramSelectionFiresNothing)
{
    Combo.SetItemIndex(2);
    // The same index is set twice, so neither a real program selection nor a repeated one may
    // count as a change.
    Combo.SetItemIndex(2);
    EXPECT_EQ(Combo.currentText(), QStringLiteral("Opava"));
    EXPECT_EQ(Changes, 0);
}

TEST_F(TcrComboBoxTest, ReadOnlyComboKeepsItsSelection)
{
    Combo.SetReadOnly(true);
    QTest::mouseClick(&Combo, Qt::LeftButton);
    EXPECT_FALSE(Combo.DroppedDown());
    QTest::keyClick(&Combo, Qt::Key_Down, Qt::AltModifier);
    EXPECT_FALSE(Combo.view()->isVisible());
    // Every key that moves the selection is tried, plus a letter that would otherwise pick Praha;
    // index 0 must survive them all.
    const Qt::Key Keys[] = {Qt::Key_Down, Qt::Key_Up, Qt::Key_End, Qt::Key_Home, Qt::Key_PageDown,
        Qt::Key_Delete, Qt::Key_P};
    for (const Qt::Key Key : Keys)
        QTest::keyClick(&Combo, Key);
    // One wheel notch down (-120) at a point inside the widget; the read-only combo must not
    // change its item for it either.
    QWheelEvent Wheel(QPointF(5, 5), Combo.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&Combo, &Wheel);
    EXPECT_EQ(Combo.currentIndex(), 0);
    EXPECT_EQ(Changes, 0);
    // The program still changes it.
    Combo.SetItemIndex(3);
    EXPECT_EQ(Combo.currentText(), QStringLiteral("Praha"));
}

TEST_F(TcrComboBoxTest, ListOpensAndClosesWithItsEvents)
{
    int Drops = 0;
    int CloseUps = 0;
    Combo.OnDropDown = [&](QObject*) { ++Drops; };
    Combo.OnCloseUp = [&](QObject*) { ++CloseUps; };
    Combo.showPopup();
    EXPECT_TRUE(Combo.DroppedDown());
    Combo.hidePopup();
    EXPECT_FALSE(Combo.DroppedDown());
    EXPECT_EQ(Drops, 1);
    EXPECT_EQ(CloseUps, 1);
}

TEST_F(TcrComboBoxTest, BackgroundFollowsRequiredAndReadOnly)
{
    Combo.SetIndicateAsRequired(true);
    // Each later state takes over the fill: required, then read-only over required, then disabled
    // over both.
    EXPECT_EQ(Combo.Color(), ProfileColor(ceFillRequired));
    Combo.SetReadOnly(true);
    EXPECT_EQ(Combo.Color(), ProfileColor(ceFillReadOnly));
    Combo.setEnabled(false);
    EXPECT_EQ(Combo.Color(), ProfileColor(ceFillDisabled));
}

}  // namespace
