/*
 * Tests TcrComboBox: keyboard selection and its OnChange event, silent selection by the program,
 * read-only blocking of every input path, drop-down events, background colours, Sorted mode, and
 * items longer than the drawn bound. The fixture adds four items, selects the first, counts
 * OnChange calls and shows the widget, so each fixture test starts at "Brno" with zero changes.
 * The sorted and long-item tests build their own combo instead.
 */
#include "ui/controls/TcrComboBox.h"

#include "foundation/DrawnText.h"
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
        // The handler is hooked after setCurrentIndex(0), so the initial selection does not count
        // toward Changes.
        Combo.OnChange = [this](QObject*) { ++Changes; };
        Combo.show();
    }

    TcrComboBox Combo;
    int Changes = 0;
};

TEST_F(TcrComboBoxTest, TypingSelectsTheItemAndFiresOnChange)
{
    // Typing "p" selects "Praha", the only item beginning with that letter; Up then moves to the
    // item before it, and each user move adds one change.
    TypeText(&Combo, QStringLiteral("p"));
    EXPECT_EQ(Combo.currentText(), QStringLiteral("Praha"));
    EXPECT_EQ(Changes, 1);
    QTest::keyClick(&Combo, Qt::Key_Up);
    EXPECT_EQ(Combo.currentText(), QStringLiteral("Opava"));
    EXPECT_EQ(Changes, 2);
}

TEST_F(TcrComboBoxTest, ProgramSelectionFiresNothing)
{
    // SetItemIndex changes the selection without firing OnChange, and repeating it with the same
    // index also fires nothing.
    Combo.SetItemIndex(2);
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
    // These keys cover navigation, deletion and type-ahead, and none of them may move the
    // selection.
    const Qt::Key Keys[] = {Qt::Key_Down, Qt::Key_Up, Qt::Key_End, Qt::Key_Home, Qt::Key_PageDown,
        Qt::Key_Delete, Qt::Key_P};
    for (const Qt::Key Key : Keys)
        QTest::keyClick(&Combo, Key);
    // One wheel notch, with an angle delta of -120, is delivered straight to the combo as one more
    // attempt to change the selection.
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
    // The colours are checked in order of precedence: read-only overrides required, and disabled
    // overrides both.
    Combo.SetIndicateAsRequired(true);
    EXPECT_EQ(Combo.Color(), ProfileColor(ceFillRequired));
    Combo.SetReadOnly(true);
    EXPECT_EQ(Combo.Color(), ProfileColor(ceFillReadOnly));
    Combo.setEnabled(false);
    EXPECT_EQ(Combo.Color(), ProfileColor(ceFillDisabled));
}

// Collects the item texts in list order so they can be compared with an expected list.
QStringList ItemTexts(const QComboBox& Combo)
{
    QStringList Texts;
    for (int Index = 0; Index < Combo.count(); ++Index)
        Texts << Combo.itemText(Index);
    return Texts;
}

TEST(TcrComboBoxSorted, KeepsItemsInCzechOrderIgnoringCase)
{
    TcrComboBox Combo;
    Combo.addItems({QStringLiteral("Praha"), QStringLiteral("Chrudim"), QStringLiteral("brno"),
        QStringLiteral("Hradec"), QStringLiteral("Čáslav")});
    Combo.setCurrentIndex(1);  // Chrudim
    int Changes = 0;
    Combo.OnChange = [&](QObject*) { ++Changes; };
    // Sorting uses Czech order and ignores case: "Čáslav" follows "brno", and "Ch" sorts after
    // "H", which puts "Chrudim" after "Hradec". The current item follows its text to index 3, and
    // no OnChange fires.
    Combo.SetSorted(true);
    EXPECT_EQ(ItemTexts(Combo), (QStringList {QStringLiteral("brno"), QStringLiteral("Čáslav"),
        QStringLiteral("Hradec"), QStringLiteral("Chrudim"), QStringLiteral("Praha")}));
    EXPECT_EQ(Combo.currentText(), QStringLiteral("Chrudim"));
    EXPECT_EQ(Combo.ItemIndex(), 3);

    // New items go to their place with their data, an added equal text after the one already there.
    Combo.addItem(QStringLiteral("Cheb"), 7);
    // While the combo is sorted, the index 0 passed to insertItem is not kept, so "Zlín" lands at
    // the end. "PRAHA" equals "Praha" when case is ignored, so it goes after it.
    Combo.insertItem(0, QStringLiteral("Zlín"));
    Combo.addItems({QStringLiteral("Aš"), QStringLiteral("PRAHA")});
    EXPECT_EQ(ItemTexts(Combo), (QStringList {QStringLiteral("Aš"), QStringLiteral("brno"),
        QStringLiteral("Čáslav"), QStringLiteral("Hradec"), QStringLiteral("Cheb"),
        QStringLiteral("Chrudim"), QStringLiteral("Praha"), QStringLiteral("PRAHA"), QStringLiteral("Zlín")}));
    // "Cheb" sits at index 4, between "Hradec" and "Chrudim", and its data 7 moved with it.
    EXPECT_EQ(Combo.itemData(4).toInt(), 7);
    EXPECT_EQ(Combo.currentText(), QStringLiteral("Chrudim"));
    EXPECT_EQ(Changes, 0);

    // Switched off, the items keep their order and new ones stay where they are put.
    Combo.SetSorted(false);
    // With sorting off, the index passed to insertItem is honoured again.
    Combo.insertItem(0, QStringLiteral("Zruč"));
    EXPECT_EQ(Combo.itemText(0), QStringLiteral("Zruč"));
}

// An item of a million characters: everything Qt measures and draws of an item (the box, the
// list, the size hints) reads its display text, which is the drawn bound of it; the program
// reads and finds the item's text whole.
TEST(TcrComboBoxLongItems, LayOutAtMostTheBoundAndKeepTheirTextsWhole)
{
    const QString Long = OneWord(1'000'000);
    TcrComboBox Combo;
    Combo.addItems({QStringLiteral("Brno"), Long});
    Combo.SetItemIndex(1);
    Combo.show();
    // Grabbing the widget and opening the popup make Qt lay out and paint both the box and the
    // list while the long item is current.
    Combo.grab();
    Combo.showPopup();
    Combo.view()->grab();
    Combo.hidePopup();
    // QComboBox::currentText and itemText are not virtual, so calls through this reference reach
    // Qt's versions, which see the display text. Calls through the TcrComboBox return the whole
    // text.
    const QComboBox& AsQt = Combo;
    EXPECT_TRUE(AsQt.currentText() == DrawnText(Long));
    EXPECT_TRUE(AsQt.itemText(1) == DrawnText(Long));
    EXPECT_TRUE(Combo.currentText() == Long);
    EXPECT_TRUE(Combo.itemText(1) == Long);
    EXPECT_EQ(Combo.findText(Long), 1);
    // findText matches whole texts only, so the drawn bound on its own is not found.
    EXPECT_EQ(Combo.findText(DrawnText(Long)), -1);
}

}  // namespace
