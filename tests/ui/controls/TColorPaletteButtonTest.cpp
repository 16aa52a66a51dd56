/*
 * Tests the palette button's drop-down popup, key and mouse choice, palette bounds, button layout,
 * glyph strip and painting. The fixture builds a 45 x 19 button with ten palette colours and
 * counts the button's change events. The popup is opened through the drop zone at the button's
 * right edge and walked with arrow keys, mnemonics and clicks. Free functions and free-standing
 * tests cover CalcButtonLayout's placement arithmetic, the mapping from button state to strip
 * image, and the arrow and background colours.
 */
#include "ui/controls/TColorPaletteButton.h"

#include "tests/support/TestSupport.h"

#include <QPainter>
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
        for (int Index = 0; Index < 10; ++Index)
            Button.SetPaletteColor(Index, 0xFF000000u | static_cast<std::uint32_t>(Index * 20) << 16);
        Button.OnChange = [this](QObject*) { ++Changes; };
        Button.OnDropChanged = [this](QObject*) { ++DropChanges; };
        Button.show();
    }
    ~TColorPaletteButtonTest() override
    {
        // A test's handler may read its own locals, which are gone by now.
        Button.OnDropChanging = nullptr;
        // Closing the popup here, while the fixture's members still exist, lets a handler the test
        // installed run against valid state.
        Button.SetDroppedDown(false);
    }

    // The drop zone is the rightmost 13 pixels, x 32 to 44 on a 45-pixel button; x 40 lies inside
    // it, x 10 outside.
    void ClickDropZone() { QTest::mouseClick(&Button, Qt::LeftButton, Qt::NoModifier, QPoint(40, 9)); }

    TColorPaletteButton Button;
    int Changes = 0;
    int DropChanges = 0;
    // What a drop-change handler answers; a member, since the destructor closes the popup and
    // a handler that a test installs still runs then.
    bool Allowed = false;
};

TEST_F(TColorPaletteButtonTest, DropZoneOpensThePopupUnlessRefused)
{
    QTest::mouseClick(&Button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 9));
    EXPECT_FALSE(Button.DroppedDown());
    // Allowed starts false, so the first click is refused and no drop change is reported.
    Button.OnDropChanging = [this](QObject*, bool& Allow) { Allow = Allowed; };
    ClickDropZone();
    EXPECT_FALSE(Button.DroppedDown());
    EXPECT_EQ(DropChanges, 0);
    Allowed = true;
    ClickDropZone();
    EXPECT_TRUE(Button.DroppedDown());
    EXPECT_TRUE(Button.Popup()->isVisible());
    EXPECT_EQ(DropChanges, 1);
}

TEST_F(TColorPaletteButtonTest, EnterAcceptsTheHighlightedBoxAndEscapeDoesNot)
{
    ClickDropZone();
    EXPECT_EQ(Button.Popup()->SelectedIndex(), 0);
    QTest::keyClick(Button.Popup(), Qt::Key_Right);
    QTest::keyClick(Button.Popup(), Qt::Key_Right);
    // Escape discards the moved highlight, so the colour index stays 0 and no change is reported.
    QTest::keyClick(Button.Popup(), Qt::Key_Escape);
    EXPECT_FALSE(Button.DroppedDown());
    EXPECT_EQ(Button.ColorIndex(), 0);
    EXPECT_EQ(Changes, 0);

    ClickDropZone();
    // Down from box 0 lands on box 8, consistent with rows of eight; 10 colours give the 2 rows
    // checked below.
    QTest::keyClick(Button.Popup(), Qt::Key_Down);
    QTest::keyClick(Button.Popup(), Qt::Key_Return);
    EXPECT_FALSE(Button.DroppedDown());
    EXPECT_EQ(Button.ColorIndex(), 8);
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(Button.IndicatorColor(), QColor(160, 0, 0));
}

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
    // Entries run default, palette 0 to 9, then custom, and wrap both ways. A step of 8 past the
    // palette's end stops on custom, and a step of 8 before box 0 stops on default. kNoEntry steps
    // onto default.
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

TEST_F(TColorPaletteButtonTest, PaletteAccessOutsideThePaletteIsIgnored)
{
    // Indices 10 and -1 lie outside the ten-entry palette, so these writes change nothing, and
    // reads there give 0 or an empty name.
    Button.SetPaletteColor(10, 0xFFFFFFFF);
    Button.SetPaletteColor(-1, 0xFFFFFFFF);
    Button.SetPaletteName(99, QStringLiteral("x"));
    EXPECT_EQ(Button.PaletteColor(10), 0u);
    EXPECT_EQ(Button.PaletteName(99), QString());
    // A count of 0 is ignored; growing to 12 fills the new entries with opaque black.
    Button.SetPaletteCount(0);
    EXPECT_EQ(Button.PaletteCount(), 10);
    Button.SetPaletteCount(12);
    EXPECT_EQ(Button.PaletteColor(11), 0xFF000000u);
    // An index past the palette yields an invalid indicator colour and counts as one change;
    // setting the same index again reports nothing.
    Button.SetColorIndex(20);
    EXPECT_FALSE(Button.IndicatorColor().isValid());
    EXPECT_EQ(Changes, 1);
    Button.SetColorIndex(20);
    EXPECT_EQ(Changes, 1);
}

TEST_F(TColorPaletteButtonTest, CustomEntryUnfoldsTheHoneycomb)
{
    Button.SetCustomText(QStringLiteral("&Vlastní"));
    ClickDropZone();
    TColorPopup* Popup = Button.Popup();
    const int HeightBefore = Popup->height();
    // Alt+V matches the mnemonic in "&Vlastní" and selects the custom entry, which enlarges the
    // popup to show the honeycomb.
    QTest::keyClick(Popup, Qt::Key_V, Qt::AltModifier);
    EXPECT_EQ(Popup->SelectedIndex(), kCustomEntry);
    EXPECT_GT(Popup->height(), HeightBefore);
    ASSERT_EQ(Popup->CombCount(), 127 + 16);
    // Cell 63 is the honeycomb's centre: white at full intensity, mid-grey (128) at intensity 50.
    EXPECT_EQ(Popup->CombColor(63), QColor(255, 255, 255));  // the centre
    Popup->SetIntensity(50);
    EXPECT_EQ(Popup->CombColor(63), QColor(128, 128, 128));
    // CombAt inverts CombCentre, so a click at a cell's centre hits that cell.
    EXPECT_EQ(Popup->CombAt(Popup->CombCentre(63)), 63);

    // Clicking a cell chooses the custom entry, closes the popup and shows that cell's colour.
    QTest::mouseClick(Popup, Qt::LeftButton, Qt::NoModifier, Popup->CombCentre(63));
    EXPECT_FALSE(Button.DroppedDown());
    EXPECT_EQ(Button.ColorIndex(), kCustomEntry);
    EXPECT_EQ(Button.IndicatorColor(), QColor(128, 128, 128));
    EXPECT_EQ(Changes, 1);
}

TEST_F(TColorPaletteButtonTest, DefaultEntryCallsOnDefaultSelect)
{
    Button.SetDefaultText(QStringLiteral("&Automaticky"));
    int Defaults = 0;
    Button.OnDefaultSelect = [&](QObject*) { ++Defaults; };
    ClickDropZone();
    // Alt+A matches "&Automaticky"; the default entry calls its handler and closes the popup
    // without a change event.
    QTest::keyClick(Button.Popup(), Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(Defaults, 1);
    EXPECT_FALSE(Button.DroppedDown());
    EXPECT_EQ(Changes, 0);
}

TEST_F(TColorPaletteButtonTest, TakesTheDrawingPalettes)
{
    Button.SetPalette(TButtonPalette(BasicPalette.begin(), BasicPalette.end()));
    EXPECT_EQ(Button.PaletteCount(), 120);
    EXPECT_EQ(Button.PaletteName(5), BasicPalette[5].Name);
    // 120 colours in rows of eight give 15 rows.
    EXPECT_EQ(Button.Popup()->RowCount(), 15);
    // An empty palette is ignored and the previous 120 entries stay.
    Button.SetPalette({});
    EXPECT_EQ(Button.PaletteCount(), 120);
}

TEST(CalcButtonLayout, PlacesGlyphAndCaptionAsASpeedButton)
{
    struct TCase
    {
        const char* Name;
        TButtonLayout Layout;
        int Margin;
        int Spacing;
        QSize Glyph;
        QSize Text;
        QPoint GlyphPos;
        QPoint TextPos;
    };
    // Client 100 x 30 at (2, 2); glyph 16 x 16, caption 30 x 13.
    const TCase Cases[] = {
        {"left, centred pair", blGlyphLeft, -1, 4, {16, 16}, {30, 13}, {27, 9}, {47, 11}},
        {"right, centred pair", blGlyphRight, -1, 4, {16, 16}, {30, 13}, {61, 9}, {27, 11}},
        {"left, thirds", blGlyphLeft, -1, -1, {16, 16}, {30, 13}, {20, 9}, {54, 11}},
        {"left, margin, centred caption", blGlyphLeft, 5, -1, {16, 16}, {30, 13}, {7, 9}, {47, 11}},
        {"top, margin", blGlyphTop, 2, 4, {16, 16}, {30, 13}, {44, 4}, {37, 24}},
        {"bottom, spacing below zero", blGlyphBottom, 3, -1, {16, 16}, {30, 13}, {44, 13}, {37, 1}},
        {"no caption: spacing does not count", blGlyphLeft, -1, 4, {12, 12}, {0, 0}, {46, 11}, {58, 17}},
        {"no room: the glyph leaves the client", blGlyphLeft, -1, 4, {16, 16}, {120, 13}, {-17, 9}, {3, 11}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Example: "left, thirds" has 100 - 16 - 30 = 54 spare pixels, split into thirds of 18.
        // The glyph goes to 2 + 18 = 20 and the caption to 20 + 16 + 18 = 54.
        const TButtonPlacement Placement = CalcButtonLayout(
            QRect(2, 2, 100, 30), Case.Glyph, Case.Text, Case.Layout, Case.Margin, Case.Spacing, QPoint());
        EXPECT_EQ(Placement.GlyphPos, Case.GlyphPos);
        EXPECT_EQ(Placement.TextBounds, QRect(Case.TextPos, Case.Text));
    }
    // The pressed look moves both.
    const TButtonPlacement Pressed =
        CalcButtonLayout(QRect(2, 2, 100, 30), {16, 16}, {30, 13}, blGlyphLeft, -1, 4, QPoint(1, 1));
    // The pressed offset (1, 1) is added to both positions: (27, 9) becomes (28, 10).
    EXPECT_EQ(Pressed.GlyphPos, QPoint(28, 10));
    EXPECT_EQ(Pressed.TextBounds.topLeft(), QPoint(48, 12));
}

// A strip of Count 16 x 16 images, image n filled with Colors[n].
QPixmap GlyphStrip(const std::vector<QColor>& Colors)
{
    QPixmap Strip(16 * static_cast<int>(Colors.size()), 16);
    QPainter Painter(&Strip);
    for (std::size_t Index = 0; Index < Colors.size(); ++Index)
        Painter.fillRect(static_cast<int>(Index) * 16, 0, 16, 16, Colors[Index]);
    return Strip;
}

TEST(TColorPaletteButtonGlyph, EachStateShowsItsImageOfTheStrip)
{
    const std::vector<QColor> Colors = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    TColorPaletteButton Button;
    Button.resize(60, 40);
    Button.SetGlyph(GlyphStrip(Colors));
    EXPECT_EQ(Button.NumGlyphs(), 4);
    Button.SetGroupIndex(1);
    Button.SetAllowAllUp(true);
    auto ShownColor = [&](TButtonState State) { return Button.GlyphImage(State).toImage().pixelColor(8, 8); };
    // In a group that allows all up, pressing gives bsExclusive; the strip's images 0 to 3 serve
    // up, disabled, down and exclusive.
    EXPECT_EQ(Button.State(), bsUp);
    EXPECT_EQ(ShownColor(Button.State()), QColor(Qt::red));
    Button.SetDown(true);
    EXPECT_EQ(Button.State(), bsExclusive);
    EXPECT_EQ(ShownColor(Button.State()), QColor(Qt::yellow));
    Button.setEnabled(false);
    EXPECT_EQ(Button.State(), bsDisabled);
    EXPECT_EQ(ShownColor(Button.State()), QColor(Qt::green));
    EXPECT_EQ(ShownColor(bsDown), QColor(Qt::blue));

    // Images the strip lacks: the up image, greyed when disabled.
    Button.SetNumGlyphs(2);
    // With two images the exclusive state has none of its own and shows the up image.
    EXPECT_EQ(ShownColor(bsExclusive), QColor(Qt::red));
    Button.SetNumGlyphs(1);
    // With one image the whole 64-pixel strip is that image, and the disabled state greys it (red
    // equals green).
    EXPECT_EQ(Button.GlyphImage(bsUp).width(), 64);
    const QColor Greyed = ShownColor(bsDisabled);
    EXPECT_NE(Greyed, QColor(Qt::red));
    EXPECT_EQ(Greyed.red(), Greyed.green());

    // Counts are clamped: 0 becomes 1 and 9 becomes 4.
    Button.SetNumGlyphs(0);
    EXPECT_EQ(Button.NumGlyphs(), 1);
    Button.SetNumGlyphs(9);
    EXPECT_EQ(Button.NumGlyphs(), 4);
    // Only a strip of 2 to 4 square images sets the count.
    Button.SetGlyph(QPixmap(20, 16));
    EXPECT_EQ(Button.NumGlyphs(), 4);
    Button.SetGlyph(GlyphStrip({Qt::red, Qt::red, Qt::red, Qt::red, Qt::red}));
    EXPECT_EQ(Button.NumGlyphs(), 1);
}

TEST(TColorPaletteButtonPaint, ArrowColourAndTransparentFlatBackground)
{
    QWidget Parent;
    Parent.resize(80, 30);
    Parent.setAutoFillBackground(true);
    QPalette Back = Parent.palette();
    Back.setColor(QPalette::Window, QColor(10, 200, 10));
    Parent.setPalette(Back);
    auto* Button = new TColorPaletteButton(&Parent);
    Button->setGeometry(0, 0, 45, 19);
    Button->SetDropDownArrowColor(QColor(200, 0, 200));
    // The arrow's centre column in the 13-pixel drop zone.
    const QPoint Arrow(45 - 13 + 6, 9);
    EXPECT_EQ(Parent.grab().toImage().pixelColor(Arrow), QColor(200, 0, 200));
    Button->setEnabled(false);
    EXPECT_NE(Parent.grab().toImage().pixelColor(Arrow), QColor(200, 0, 200));
    Button->setEnabled(true);

    const QPoint Background(3, 2);
    // A flat button paints its palette's button colour; a transparent one lets the parent's green
    // show through.
    Button->SetFlat(true);
    EXPECT_EQ(Parent.grab().toImage().pixelColor(Background), Button->palette().color(QPalette::Button));
    Button->SetTransparent(true);
    EXPECT_EQ(Parent.grab().toImage().pixelColor(Background), QColor(10, 200, 10));
    // A pressed transparent button paints its background.
    Button->SetGroupIndex(1);
    Button->SetDown(true);
    EXPECT_NE(Parent.grab().toImage().pixelColor(Background), QColor(10, 200, 10));
}

}  // namespace
