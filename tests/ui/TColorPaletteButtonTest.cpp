/*
 * Drives the palette colour button through mouse and key events: a click near its right edge opens
 * the popup, keys and clicks in the popup choose an entry, and the handlers count colour changes
 * and drop changes. The fixture gives a 45 by 19 button ten colours whose red rises in steps of
 * 20, so every index has a known colour.
 */
#include "ui/TColorPaletteButton.h"

#include "tests/support/TestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

class TColorPaletteButtonTest : public testing::Test
{
protected:
    TColorPaletteButtonTest()
    {
        Button.resize(45, 19);
        Button.SetPaletteCount(10);
        // Index 8 gets red 160 at full alpha, the colour the Enter test expects.
        for (int Index = 0; Index < 10; ++Index)
            Button.SetPaletteColor(Index, 0xFF000000u | static_cast<std::uint32_t>(Index * 20) << 16);
        Button.OnChange = [this](QObject*) { ++Changes; };
        Button.OnDropChanged = [this](QObject*) { ++DropChanges; };
        Button.show();
    }
    // Closes the popup before the button is destroyed, so no test leaves it open.
    ~TColorPaletteButtonTest() override { Button.SetDroppedDown(false); }

    // x 40 lies in the right part of the 45-pixel button, which opens the popup, while the first
    // test shows a click at x 10 does not.
    void ClickDropZone() { QTest::mouseClick(&Button, Qt::LeftButton, Qt::NoModifier, QPoint(40, 9)); }

    TColorPaletteButton Button;
    int Changes = 0;
    int DropChanges = 0;
};

// OnDropChanging can refuse the drop; a refused drop neither opens the popup nor calls
// OnDropChanged.
TEST_F(TColorPaletteButtonTest, DropZoneOpensThePopupUnlessRefused)
{
    QTest::mouseClick(&Button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 9));
    EXPECT_FALSE(Button.DroppedDown());
    bool Allowed = false;
    Button.OnDropChanging = [&](QObject*, bool& Allow) { Allow = Allowed; };
    ClickDropZone();
    EXPECT_FALSE(Button.DroppedDown());
    EXPECT_EQ(DropChanges, 0);
    Allowed = true;
    ClickDropZone();
    EXPECT_TRUE(Button.DroppedDown());
    EXPECT_TRUE(Button.Popup()->isVisible());
    EXPECT_EQ(DropChanges, 1);
}

// Escape closes without taking the highlight, so the index stays 0 and OnChange is not called.
// Down moves one row of eight, so from box 0 it lands on 8, red 160, which Return takes.
TEST_F(TColorPaletteButtonTest, EnterAcceptsTheHighlightedBoxAndEscapeDoesNot)
{
    ClickDropZone();
    EXPECT_EQ(Button.Popup()->SelectedIndex(), 0);
    QTest::keyClick(Button.Popup(), Qt::Key_Right);
    QTest::keyClick(Button.Popup(), Qt::Key_Right);
    QTest::keyClick(Button.Popup(), Qt::Key_Escape);
    EXPECT_FALSE(Button.DroppedDown());
    EXPECT_EQ(Button.ColorIndex(), 0);
    EXPECT_EQ(Changes, 0);

    ClickDropZone();
    QTest::keyClick(Button.Popup(), Qt::Key_Down);
    QTest::keyClick(Button.Popup(), Qt::Key_Return);
    EXPECT_FALSE(Button.DroppedDown());
    EXPECT_EQ(Button.ColorIndex(), 8);
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(Button.IndicatorColor(), QColor(160, 0, 0));
}

// NextEntry treats the default entry, the ten boxes and the custom entry as one ring: steps of 1
// wrap between the ends, and a row step of 8 from a box with no box below goes to the custom
// entry, while from the default entry it goes to box 0. From kNoEntry a step forward starts at the
// default entry.
TEST_F(TColorPaletteButtonTest, ArrowKeysWalkAllEntriesAndWrap)
{
    Button.SetDefaultText(QStringLiteral("&Automaticky"));
    Button.SetCustomText(QStringLiteral("&Vlastní"));
    TColorPopup* Popup = Button.Popup();
    struct TCase
    {
        int From;
        int Step;
        int To;
    };
    const TCase Cases[] = {
        {kDefaultEntry, 1, 0},
        {kDefaultEntry, -1, kCustomEntry},
        {9, 1, kCustomEntry},
        {kCustomEntry, 1, kDefaultEntry},
        {3, 8, kCustomEntry},
        {9, -8, 1},
        {1, -8, kDefaultEntry},
        {kDefaultEntry, 8, 0},
        {kCustomEntry, -8, 9},
        {kNoEntry, 1, kDefaultEntry},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::to_string(Case.From) + " by " + std::to_string(Case.Step));
        EXPECT_EQ(Popup->NextEntry(Case.From, Case.Step), Case.To);
    }
    EXPECT_EQ(Popup->RowCount(), 2);
}

// Indexes outside the palette are ignored on write and read back as 0 or an empty name; a count of
// 0 is refused, and growing to 12 gives the new entries opaque black. An out-of-range colour index
// is still taken, leaving the indicator colour invalid and calling OnChange once; the same index
// again calls nothing.
TEST_F(TColorPaletteButtonTest, PaletteAccessOutsideThePaletteIsIgnored)
{
    Button.SetPaletteColor(10, 0xFFFFFFFF);
    Button.SetPaletteColor(-1, 0xFFFFFFFF);
    Button.SetPaletteName(99, QStringLiteral("x"));
    EXPECT_EQ(Button.PaletteColor(10), 0u);
    EXPECT_EQ(Button.PaletteName(99), QString());
    Button.SetPaletteCount(0);
    EXPECT_EQ(Button.PaletteCount(), 10);
    Button.SetPaletteCount(12);
    EXPECT_EQ(Button.PaletteColor(11), 0xFF000000u);
    Button.SetColorIndex(20);
    EXPECT_FALSE(Button.IndicatorColor().isValid());
    EXPECT_EQ(Changes, 1);
    Button.SetColorIndex(20);
    EXPECT_EQ(Changes, 1);
}

// Alt with the underlined letter of the custom text selects the custom entry and grows the popup
// to show the honeycomb of 127 + 16 cells; cell 63, the centre, is white at full intensity and mid
// grey at 50. CombAt maps a cell's centre back to that cell, so the click takes the scaled grey
// and closes the popup.
TEST_F(TColorPaletteButtonTest, CustomEntryUnfoldsTheHoneycomb)
{
    Button.SetCustomText(QStringLiteral("&Vlastní"));
    ClickDropZone();
    TColorPopup* Popup = Button.Popup();
    const int HeightBefore = Popup->height();
    QTest::keyClick(Popup, Qt::Key_V, Qt::AltModifier);
    EXPECT_EQ(Popup->SelectedIndex(), kCustomEntry);
    EXPECT_GT(Popup->height(), HeightBefore);
    ASSERT_EQ(Popup->CombCount(), 127 + 16);
    EXPECT_EQ(Popup->CombColor(63), QColor(255, 255, 255));  // the centre
    Popup->SetIntensity(50);
    EXPECT_EQ(Popup->CombColor(63), QColor(128, 128, 128));
    EXPECT_EQ(Popup->CombAt(Popup->CombCentre(63)), 63);

    QTest::mouseClick(Popup, Qt::LeftButton, Qt::NoModifier, Popup->CombCentre(63));
    EXPECT_FALSE(Button.DroppedDown());
    EXPECT_EQ(Button.ColorIndex(), kCustomEntry);
    EXPECT_EQ(Button.IndicatorColor(), QColor(128, 128, 128));
    EXPECT_EQ(Changes, 1);
}

// The default entry calls OnDefaultSelect and closes the popup, but counts as no colour change.
TEST_F(TColorPaletteButtonTest, DefaultEntryCallsOnDefaultSelect)
{
    Button.SetDefaultText(QStringLiteral("&Automaticky"));
    int Defaults = 0;
    Button.OnDefaultSelect = [&](QObject*) { ++Defaults; };
    ClickDropZone();
    QTest::keyClick(Button.Popup(), Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(Defaults, 1);
    EXPECT_FALSE(Button.DroppedDown());
    EXPECT_EQ(Changes, 0);
}

// With rows of eight, 120 colours make 15 rows; an empty palette is refused and the 120 colours
// stay.
TEST_F(TColorPaletteButtonTest, TakesTheDrawingPalettes)
{
    Button.SetPalette(TButtonPalette(BasicPalette.begin(), BasicPalette.end()));
    EXPECT_EQ(Button.PaletteCount(), 120);
    EXPECT_EQ(Button.PaletteName(5), BasicPalette[5].Name);
    EXPECT_EQ(Button.Popup()->RowCount(), 15);
    Button.SetPalette({});
    EXPECT_EQ(Button.PaletteCount(), 120);
}

}  // namespace
