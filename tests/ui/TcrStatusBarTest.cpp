/*
 * Tests how TcrStatusBar lays out its panels: how fixed, auto-width and auto-size panels share the
 * bar's width, how widths are kept within their bounds, how many panels become parts, where
 * embedded controls sit, where application hints go and how much room a panel image takes. Widths
 * are read through ComputePanelWidths and the right edges of the parts through PartEdges. Most
 * tests resize a bar that is never shown and check the computed values.
 */
#include "ui/TcrStatusBar.h"

#include "tests/support/TestSupport.h"
#include "tests/ui/UiTestHelpers.h"

#include <QApplication>
#include <QLabel>
#include <QStatusTipEvent>

#include <gtest/gtest.h>

namespace {

// A text whose width in Font is Width pixels or just over.
QString TextOfWidth(const QFont& Font, int Width)
{
    // The count of 'x' characters is rounded up: with Each = 7 and Width = 80 it is (80 + 6) / 7 =
    // 12 characters, which is 84 pixels.
    const int Each = QFontMetrics(Font).horizontalAdvance(QLatin1Char('x'));
    return QString((Width + Each - 1) / Each, QLatin1Char('x'));
}

TEST(TcrStatusBar, PanelWidthsAndPartEdges)
{
    struct TCase
    {
        int BarWidth;
        std::vector<int> Widths;
        std::vector<int> Edges;
    };
    TcrStatusBar Bar;
    auto* Fixed = Bar.AddPanel();
    Fixed->SetWidth(200);
    auto* Auto = Bar.AddPanel();
    Auto->SetAutoWidth(true);
    Auto->SetIndent(3);
    Auto->SetText(TextOfWidth(Bar.font(), 80));
    // The test expects an auto-width panel to be as wide as its text plus 8 pixels.
    const int AutoWidth = QFontMetrics(Bar.font()).horizontalAdvance(Auto->Text()) + 8;
    Bar.AddPanel()->SetAutoSize(true);
    Bar.AddPanel()->SetAutoSize(true);
    // With the size grip on, the two auto-size panels split what is left of 600 pixels after 16
    // for the grip, the fixed 200 and the auto-width panel: with AutoWidth = 92 each gets (600 -
    // 16 - 200 - 92) / 2 = 146.
    const int Share = (600 - 16 - 200 - AutoWidth) / 2;
    const TCase Cases[] = {
        {600, {200, AutoWidth, Share, Share}, {200, 200 + AutoWidth, 200 + AutoWidth + Share, -1}},
        {300, {200, AutoWidth, 0, 0}, {200, 200 + AutoWidth, 200 + AutoWidth, -1}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.BarWidth);
        Bar.resize(Case.BarWidth, 20);
        EXPECT_EQ(Bar.ComputePanelWidths(), Case.Widths);
        EXPECT_EQ(Bar.PartEdges(), Case.Edges);
    }
    Bar.SetSizeGrip(false);
    Bar.resize(600, 20);
    // Without the grip its 16 pixels are no longer held back, so each share grows by 8.
    EXPECT_EQ(Bar.ComputePanelWidths()[2], (600 - 200 - AutoWidth) / 2);
}

TEST(TcrStatusBar, WidthsStayWithinTheirBounds)
{
    TcrStatusBar Bar;
    Bar.resize(600, 20);
    auto* Panel = Bar.AddPanel();
    Panel->SetMinWidth(40);
    // The test expects a new panel to be 50 wide, so a minimum of 40 leaves it as it is; from here
    // on every width is clamped into [MinWidth, MaxWidth].
    EXPECT_EQ(Panel->Width(), 50);
    Panel->SetWidth(30);
    EXPECT_EQ(Panel->Width(), 40);
    Panel->SetMaxWidth(45);
    EXPECT_EQ(Panel->Width(), 40);
    Panel->SetWidth(1000);
    EXPECT_EQ(Panel->Width(), 45);

    auto* Wide = Bar.AddPanel();
    Wide->SetAutoWidth(true);
    Wide->SetText(TextOfWidth(Bar.font(), 12000));
    Wide->SetWidth(70);  // ignored while AutoWidth is on
    // The width of an auto-width panel is capped at 10000 however long its text is, and SetWidth
    // has no effect on it.
    EXPECT_EQ(Bar.ComputePanelWidths()[1], 10000);
    auto* Empty = Bar.AddPanel();
    Empty->SetAutoWidth(true);
    Empty->SetMinWidth(40);
    // An auto-width panel with no text still gets its minimum width.
    EXPECT_EQ(Bar.ComputePanelWidths()[2], 40);
}

TEST(TcrStatusBar, OnlyTheFirst128PanelsBecomeParts)
{
    TcrStatusBar Bar;
    Bar.resize(600, 20);
    for (int Index = 0; Index < 130; ++Index)
        Bar.AddPanel();
    // Index 129 is accepted while that panel exists, but only 128 panels become parts;
    // UpdatePanels then brings the index back to 0.
    Bar.SetAutoHintPanelIndex(129);
    EXPECT_EQ(Bar.AutoHintPanelIndex(), 129);
    EXPECT_EQ(Bar.ComputePanelWidths().size(), 128u);
    EXPECT_EQ(Bar.PartEdges().size(), 128u);
    Bar.UpdatePanels();
    EXPECT_EQ(Bar.AutoHintPanelIndex(), 0);
    Bar.ClearPanels();
    Bar.SetAutoHintPanelIndex(5);  // no such panel: ignored
    EXPECT_EQ(Bar.AutoHintPanelIndex(), 0);
}

TEST(TcrStatusBar, EmbeddedControlsFollowTheirPanel)
{
    TcrStatusBar Bar;
    Bar.resize(600, 22);
    auto* First = Bar.AddPanel();
    First->SetWidth(100);
    auto* Second = Bar.AddPanel();
    auto* Label = new QLabel(QStringLiteral("x"));
    First->SetControl(Label);
    EXPECT_EQ(Label->parentWidget(), &Bar);
    // An embedded control becomes a child of the bar and fills its part less one pixel on each
    // side.
    EXPECT_EQ(Label->geometry(), Bar.PartRect(0).adjusted(1, 1, -1, -1));
    // A control can belong to only one panel, so handing it to the second panel clears it from the
    // first.
    Second->SetControl(Label);
    EXPECT_EQ(First->Control(), nullptr);
    EXPECT_EQ(Label->geometry(), Bar.PartRect(1).adjusted(1, 1, -1, -1));
    Bar.SetSimplePanel(true);
    // In simple-panel mode there are no parts to place the control in, so it gets an empty
    // geometry until the panels come back.
    EXPECT_TRUE(Label->geometry().isEmpty());
    Bar.SetSimplePanel(false);
    EXPECT_EQ(Label->geometry(), Bar.PartRect(1).adjusted(1, 1, -1, -1));
    delete Label;
    // Deleting the label clears the panel's pointer, so the panel follows the destruction of its
    // control.
    EXPECT_EQ(Second->Control(), nullptr);
}

TEST(TcrStatusBar, AutoHintShowsApplicationHintsOnOneLine)
{
    QWidget Window;
    auto* Bar = new TcrStatusBar(&Window);
    Bar->SetAutoHint(true);
    QStatusTipEvent Tip(QStringLiteral("První řádek\r\nDruhý řádek"));
    // The status tip is sent to the window, not to the bar, so the bar has to catch its parent
    // window's hints; the CR LF becomes a single blank.
    QApplication::sendEvent(&Window, &Tip);
    EXPECT_EQ(Bar->SimpleText(), QStringLiteral("První řádek Druhý řádek"));
    Bar->AddPanel();
    Bar->AddPanel();
    Bar->SetAutoHintPanelIndex(1);
    Bar->ShowApplicationHint(QStringLiteral("Uložit\nsoubor"));
    EXPECT_EQ(Bar->Panel(1)->Text(), QStringLiteral("Uložit soubor"));
    int Hints = 0;
    Bar->OnHint = [&](QObject*) { ++Hints; };
    // With OnHint set, the hint goes to the handler instead of the panel, and the panel keeps its
    // earlier text.
    Bar->ShowApplicationHint(QStringLiteral("jinak"));
    EXPECT_EQ(Hints, 1);
    EXPECT_EQ(Bar->Panel(1)->Text(), QStringLiteral("Uložit soubor"));
}

TEST(TcrStatusBar, AutoWidthMakesRoomForAnExistingImage)
{
    TBtnImageList Images;
    ASSERT_TRUE(Images.LoadStrip(TestStrip(2, 16)));
    TcrStatusBar Bar;
    Bar.resize(600, 22);
    Bar.SetImages(&Images);
    auto* Panel = Bar.AddPanel();
    Panel->SetAutoWidth(true);
    Panel->SetText(QStringLiteral("Připojeno"));
    const int TextOnly = Bar.ComputePanelWidths()[0];
    Panel->SetImageIndex(1);
    // An image in range adds its 16-pixel width plus 2 pixels of space; index 2 on a two-image
    // strip is out of range and adds nothing.
    EXPECT_EQ(Bar.ComputePanelWidths()[0], TextOnly + 16 + 2);
    Panel->SetImageIndex(2);  // beyond the list: no image
    EXPECT_EQ(Bar.ComputePanelWidths()[0], TextOnly);
}

}  // namespace
