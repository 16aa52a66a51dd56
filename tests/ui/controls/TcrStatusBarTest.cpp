/*
 * Tests the status bar's panel layout and behaviour. The bar gives fixed, auto-width and auto-size
 * panels their widths and part edges, within their minimum and maximum, and turns at most 128
 * panels into parts. It positions each panel's embedded control, routes application hints to the
 * simple text or a chosen panel, and shows its size grip only on a resizable window. It also
 * paints owner-drawn panels in their panel rectangle and copies panel settings with Assign.
 * Finally, it mirrors panels with FlipChildren, asks a panel before its menus on a context
 * request, and applies colour and right-to-left reading.
 */
#include "ui/controls/TcrStatusBar.h"

#include "tests/support/TestSupport.h"
#include "tests/ui/UiTestHelpers.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QSizeGrip>
#include <QStatusTipEvent>

#include <gtest/gtest.h>

namespace {

// A text whose width in Font is Width pixels or just over.
QString TextOfWidth(const QFont& Font, int Width)
{
    // Rounds the count of 'x' characters up. For example, with 7-pixel characters, a width of 80
    // gives (80 + 6) / 7 = 12 characters, or 84 pixels.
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
    // An auto-width panel is expected to be its text's advance plus 8 pixels. The indent of 3 does
    // not enter this width.
    const int AutoWidth = QFontMetrics(Bar.font()).horizontalAdvance(Auto->Text()) + 8;
    Bar.AddPanel()->SetAutoSize(true);
    Bar.AddPanel()->SetAutoSize(true);
    // The two auto-size panels split what is left after the 16 pixels kept for the grip, the fixed
    // panel and the auto-width panel. For example, with AutoWidth 90: (600 - 16 - 200 - 90) / 2 =
    // 147 each.
    const int Share = (600 - 16 - 200 - AutoWidth) / 2;
    // At 300 pixels nothing is left, so the auto-size panels get 0 and never go negative. The last
    // part's edge is -1, meaning it reaches the bar's right end.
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
    // Without the grip, the 16 pixels are no longer kept back and go to the auto-size panels.
    EXPECT_EQ(Bar.ComputePanelWidths()[2], (600 - 200 - AutoWidth) / 2);
}

TEST(TcrStatusBar, WidthsStayWithinTheirBounds)
{
    TcrStatusBar Bar;
    Bar.resize(600, 20);
    auto* Panel = Bar.AddPanel();
    Panel->SetMinWidth(40);
    // A new panel is 50 wide, so a minimum of 40 leaves it alone. The next width of 30 is raised
    // to the minimum.
    EXPECT_EQ(Panel->Width(), 50);
    Panel->SetWidth(30);
    EXPECT_EQ(Panel->Width(), 40);
    Panel->SetMaxWidth(45);
    // A maximum above the current width leaves 40 as it is. The later request for 1000 is cut to
    // 45.
    EXPECT_EQ(Panel->Width(), 40);
    Panel->SetWidth(1000);
    EXPECT_EQ(Panel->Width(), 45);

    auto* Wide = Bar.AddPanel();
    Wide->SetAutoWidth(true);
    Wide->SetText(TextOfWidth(Bar.font(), 12000));
    Wide->SetWidth(70);  // ignored while AutoWidth is on
    // A text of about 12000 pixels is capped at 10000 for an auto-width panel.
    EXPECT_EQ(Bar.ComputePanelWidths()[1], 10000);
    auto* Empty = Bar.AddPanel();
    Empty->SetAutoWidth(true);
    Empty->SetMinWidth(40);
    // An empty auto-width panel measures to less than 40, so its minimum width applies.
    EXPECT_EQ(Bar.ComputePanelWidths()[2], 40);
}

TEST(TcrStatusBar, OnlyTheFirst128PanelsBecomeParts)
{
    TcrStatusBar Bar;
    Bar.resize(600, 20);
    for (int Index = 0; Index < 130; ++Index)
        Bar.AddPanel();
    // Index 129 is accepted while such a panel exists, even though only 128 panels become parts.
    Bar.SetAutoHintPanelIndex(129);
    EXPECT_EQ(Bar.AutoHintPanelIndex(), 129);
    EXPECT_EQ(Bar.ComputePanelWidths().size(), 128u);
    EXPECT_EQ(Bar.PartEdges().size(), 128u);
    Bar.UpdatePanels();
    // UpdatePanels resets a hint index that lies beyond the parts to 0.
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
    // The control is reparented to the bar and fills its part, inset by one pixel on each side.
    EXPECT_EQ(Label->geometry(), Bar.PartRect(0).adjusted(1, 1, -1, -1));
    Second->SetControl(Label);
    // A control belongs to only one panel, so moving it clears the first panel's reference.
    EXPECT_EQ(First->Control(), nullptr);
    EXPECT_EQ(Label->geometry(), Bar.PartRect(1).adjusted(1, 1, -1, -1));
    Bar.SetSimplePanel(true);
    // In simple mode the parts are not shown, so the control gets an empty geometry. Leaving
    // simple mode gives its place back.
    EXPECT_TRUE(Label->geometry().isEmpty());
    Bar.SetSimplePanel(false);
    EXPECT_EQ(Label->geometry(), Bar.PartRect(1).adjusted(1, 1, -1, -1));
    delete Label;
    // Deleting the control clears the panel's reference to it.
    EXPECT_EQ(Second->Control(), nullptr);
}

TEST(TcrStatusBar, AutoHintShowsApplicationHintsOnOneLine)
{
    QWidget Window;
    auto* Bar = new TcrStatusBar(&Window);
    Bar->SetAutoHint(true);
    QStatusTipEvent Tip(QStringLiteral("První řádek\r\nDruhý řádek"));
    // A status tip sent to the bar's window reaches the bar. The CR LF pair becomes one space, so
    // the hint reads on one line.
    QApplication::sendEvent(&Window, &Tip);
    EXPECT_EQ(Bar->SimpleText(), QStringLiteral("První řádek Druhý řádek"));
    Bar->AddPanel();
    Bar->AddPanel();
    Bar->SetAutoHintPanelIndex(1);
    Bar->ShowApplicationHint(QStringLiteral("Uložit\nsoubor"));
    // With a hint panel index set, the hint goes to that panel's text instead of the simple text.
    EXPECT_EQ(Bar->Panel(1)->Text(), QStringLiteral("Uložit soubor"));
    int Hints = 0;
    Bar->OnHint = [&](QObject*) { ++Hints; };
    Bar->ShowApplicationHint(QStringLiteral("jinak"));
    // Once OnHint is assigned, the handler receives the hint, and the panel keeps its old text.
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
    // The image adds its 16-pixel width plus 2 pixels of gap.
    EXPECT_EQ(Bar.ComputePanelWidths()[0], TextOnly + 16 + 2);
    Panel->SetImageIndex(2);  // beyond the list: no image
    EXPECT_EQ(Bar.ComputePanelWidths()[0], TextOnly);
}

// The grip resizes the bar's window: it shows only where that window's size may change.
TEST(TcrStatusBar, TheSizeGripShowsOnlyOnAResizableWindow)
{
    for (bool Fixed : {false, true}) {
        SCOPED_TRACE(Fixed);
        QWidget Window;
        auto* Bar = new TcrStatusBar(&Window);
        Bar->setGeometry(0, 80, 300, 20);
        if (Fixed)
            Window.setFixedSize(300, 100);
        else
            Window.resize(300, 100);
        Window.show();
        auto* Grip = Bar->findChild<QSizeGrip*>();
        ASSERT_TRUE(Grip);
        // On a window of fixed size the grip stays hidden, and SizeGripShown reports the same.
        EXPECT_EQ(Grip->isVisible(), !Fixed);
        EXPECT_EQ(Bar->SizeGripShown(), !Fixed);
        Bar->SetSizeGrip(false);
        // Turning SizeGrip off hides the grip on either kind of window.
        EXPECT_FALSE(Grip->isVisible());
    }
}

// A panel is painted in PanelRect: its part within the border, and the last one short of the
// grip's room while SizeGrip is on.
TEST(TcrStatusBar, PanelsArePaintedInTheirPanelRect)
{
    for (const bool Grip : {true, false}) {
        SCOPED_TRACE(Grip);
        TcrStatusBar Bar;
        Bar.SetSizeGrip(Grip);
        Bar.resize(400, 22);
        QList<QRect> Painted;
        Bar.OnDrawPanel = [&](TcrStatusBar*, TStatusPanelPro*, QPainter&, const QRect& Rect) { Painted << Rect; };
        for (const int Width : {120, 50}) {
            TStatusPanelPro* Panel = Bar.AddPanel();
            Panel->SetWidth(Width);
            Panel->SetStyle(psOwnerDraw);
        }
        // Grabbing paints the bar, which calls OnDrawPanel once for each owner-drawn panel.
        Bar.grab();
        ASSERT_EQ(Painted.size(), 2);
        EXPECT_EQ(Painted[0], Bar.PanelRect(0));
        EXPECT_EQ(Painted[1], Bar.PanelRect(1));
        EXPECT_EQ(Bar.PanelRect(0), Bar.PartRect(0).adjusted(1, 1, -1, -1));
        // The last panel ends one pixel inside its part, and a further kSizeGripWidth short while
        // the grip is on.
        EXPECT_EQ(Bar.PanelRect(1).right(), Bar.PartRect(1).right() - 1 - (Grip ? TcrStatusBar::kSizeGripWidth : 0));
        // There is no third panel, so its rectangle is null.
        EXPECT_TRUE(Bar.PanelRect(2).isNull());
    }
}

TEST(TcrStatusBar, AssignCopiesThePanelsSettingsButNotItsControlOrIndent)
{
    TcrStatusBar Bar;
    Bar.resize(600, 20);
    QMenu Menu;
    QLabel Label;
    auto* Source = Bar.AddPanel();
    Source->SetText(QStringLiteral("Stav"));
    Source->SetMinWidth(30);
    Source->SetWidth(120);
    Source->SetColor(Qt::yellow);
    Source->SetAlignment(Qt::AlignRight);
    Source->SetBevel(pbRaised);
    Source->SetBiDiMode(bdRightToLeft);
    QFont Font(QStringLiteral("DejaVu Serif"));
    Font.setBold(true);
    Source->SetFont(Font);
    Source->SetFontColor(Qt::red);
    Source->SetHint(QStringLiteral("nápověda"));
    Source->SetImageIndex(3);
    Source->SetPopupMenu(&Menu);
    Source->SetIndent(7);
    Source->SetControl(&Label);
    int Clicks = 0;
    Source->OnClick = [&](TStatusPanelPro*) { ++Clicks; };
    Source->OnContextPopup = [](TStatusPanelPro*, QPoint, bool&) {};

    auto* Copy = Bar.AddPanel();
    // Assign copies the explicit colour, bidi mode and font, so the copy's Parent flags stay
    // false. Indent, control and OnContextPopup are not copied, which the checks below confirm.
    Copy->Assign(*Source);
    EXPECT_EQ(Copy->Text(), QStringLiteral("Stav"));
    EXPECT_EQ(Copy->MinWidth(), 30);
    EXPECT_EQ(Copy->Width(), 120);
    EXPECT_EQ(Copy->Color(), QColor(Qt::yellow));
    EXPECT_FALSE(Copy->ParentColor());
    EXPECT_EQ(Copy->Alignment(), Qt::AlignRight);
    EXPECT_EQ(Copy->Bevel(), pbRaised);
    EXPECT_EQ(Copy->BiDiMode(), bdRightToLeft);
    EXPECT_FALSE(Copy->ParentBiDiMode());
    EXPECT_EQ(Copy->Font(), Font);
    EXPECT_EQ(Copy->FontColor(), QColor(Qt::red));
    EXPECT_FALSE(Copy->ParentFont());
    EXPECT_EQ(Copy->Hint(), QStringLiteral("nápověda"));
    EXPECT_EQ(Copy->ImageIndex(), 3);
    EXPECT_EQ(Copy->PopupMenu(), &Menu);
    ASSERT_TRUE(Copy->OnClick);
    // The copied OnClick still counts into the source's Clicks variable.
    Copy->OnClick(Copy);
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(Copy->Indent(), 0);
    EXPECT_EQ(Copy->Control(), nullptr);
    EXPECT_FALSE(Copy->OnContextPopup);
    EXPECT_EQ(Source->Control(), &Label);
    Source->SetControl(nullptr);
}

TEST(TcrStatusBar, FlipChildrenMirrorsThePanels)
{
    TcrStatusBar Bar;
    Bar.resize(600, 20);
    const QStringList Texts = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    const int Widths[] = {100, 150, 200};
    for (int Index = 0; Index < 3; ++Index) {
        auto* Panel = Bar.AddPanel();
        Panel->SetText(Texts[Index]);
        Panel->SetWidth(Widths[Index]);
    }
    Bar.Panel(0)->SetColor(Qt::green);
    Bar.FlipChildren(true);
    EXPECT_EQ(Bar.Panel(0)->Text(), QStringLiteral("C"));
    EXPECT_EQ(Bar.Panel(1)->Text(), QStringLiteral("B"));
    EXPECT_EQ(Bar.Panel(2)->Text(), QStringLiteral("A"));
    EXPECT_EQ(Bar.Panel(2)->Color(), QColor(Qt::green));
    // Flipping moves the green colour with its panel, so the new first panel still follows the
    // bar's colour.
    EXPECT_TRUE(Bar.Panel(0)->ParentColor());
    // The old last panel took what the others left: 600 - 16 - 100 - 150.
    EXPECT_EQ(Bar.Panel(0)->Width(), 334);
    EXPECT_EQ(Bar.Panel(1)->Width(), 150);
    EXPECT_EQ(Bar.Panel(2)->Width(), 100);

    Bar.SetSimplePanel(true);
    Bar.FlipChildren(true);
    // The flip in simple mode leaves the order as the first flip set it.
    EXPECT_EQ(Bar.Panel(0)->Text(), QStringLiteral("C")) << "simple mode flips nothing";
}

// A panel's own handler answers the context-menu request first; a panel without one shows its
// menu, and a panel without a menu the bar's.
TEST(TcrStatusBar, ContextPopupAsksThePanelFirst)
{
    TcrStatusBar Bar;
    Bar.resize(600, 20);
    auto* First = Bar.AddPanel();
    First->SetWidth(200);
    auto* Second = Bar.AddPanel();
    Second->SetWidth(200);
    QMenu PanelMenu;
    QMenu BarMenu;
    PanelMenu.addAction(QStringLiteral("panel"));
    BarMenu.addAction(QStringLiteral("bar"));
    Second->SetPopupMenu(&PanelMenu);
    Bar.SetPopupMenu(&BarMenu);
    QPoint Asked;
    First->OnContextPopup = [&](TStatusPanelPro* Panel, QPoint Pos, bool& Handled) {
        EXPECT_EQ(Panel, First);
        Asked = Pos;
        Handled = true;
    };
    auto Request = [&](QPoint Pos) {
        // Builds a mouse context request at a bar-local point, with its matching global position.
        QContextMenuEvent Event(QContextMenuEvent::Mouse, Pos, Bar.mapToGlobal(Pos));
        QApplication::sendEvent(&Bar, &Event);
    };
    // x = 50 falls in the first panel (0 to 200), whose handler marks the request handled, so
    // neither menu opens.
    Request(QPoint(50, 10));
    EXPECT_EQ(Asked, QPoint(50, 10));
    EXPECT_FALSE(PanelMenu.isVisible());
    EXPECT_FALSE(BarMenu.isVisible());
    // x = 250 falls in the second panel, which has no handler but has a menu of its own.
    Request(QPoint(250, 10));
    EXPECT_TRUE(PanelMenu.isVisible());
    PanelMenu.hide();
    Second->SetPopupMenu(nullptr);
    // With the panel's menu removed, the same request falls through to the bar's menu.
    Request(QPoint(250, 10));
    EXPECT_TRUE(BarMenu.isVisible());
    BarMenu.hide();
}

// Text colour and reading order of a panel: its own font colour, and right to left only under
// a right-to-left locale, where a right-to-left panel also mirrors its alignment.
TEST(TcrStatusBar, PanelsDrawTheirFontColourAndReadRightToLeftOnlyInSuchALocale)
{
    TcrStatusBar Bar;
    Bar.SetSizeGrip(false);
    Bar.resize(300, 22);
    auto* Panel = Bar.AddPanel();
    Panel->SetAutoSize(true);
    Panel->SetBevel(pbNone);
    Panel->SetText(QStringLiteral("XXXXXXXX"));
    Panel->SetFontColor(QColor(200, 0, 0));
    // Where the red text lies: its leftmost and rightmost columns.
    auto RedColumns = [&] {
        const QImage Image = Bar.grab().toImage();
        int Left = Image.width();
        int Right = -1;
        for (int X = 0; X < Image.width(); ++X)
            for (int Y = 0; Y < Image.height(); ++Y)
                if (Image.pixelColor(X, Y).red() > 150 && Image.pixelColor(X, Y).green() < 100) {
                    Left = std::min(Left, X);
                    Right = std::max(Right, X);
                }
        return std::pair(Left, Right);
    };
    const auto [Left, Right] = RedColumns();
    ASSERT_GE(Right, 0) << "the text is drawn in the panel's font colour";
    // Left alignment puts the text near the bar's left edge.
    EXPECT_LT(Left, 20);

    Panel->SetBiDiMode(bdRightToLeft);
    EXPECT_FALSE(Panel->UseRightToLeftReading());
    EXPECT_EQ(RedColumns().first, Left) << "a left-to-right locale keeps the alignment";
    // Keeps the default locale so the end of the test can restore it for later tests.
    const QLocale Before;
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    EXPECT_TRUE(Panel->UseRightToLeftReading());
    EXPECT_TRUE(Panel->UseRightToLeftAlignment());
    // The right-to-left locale mirrors left alignment, so the text ends past x = 260 in the
    // 300-pixel bar.
    EXPECT_GT(RedColumns().second, 260) << "left alignment mirrored to the right edge";
    Panel->SetBiDiMode(bdRightToLeftReadingOnly);
    EXPECT_TRUE(Panel->UseRightToLeftReading());
    EXPECT_FALSE(Panel->UseRightToLeftAlignment());
    Bar.SetBiDiMode(bdRightToLeft);
    // A panel with its own mode ignores the bar's mode until ParentBiDiMode is set again.
    EXPECT_EQ(Panel->BiDiMode(), bdRightToLeftReadingOnly) << "the panel has its own mode";
    Panel->SetParentBiDiMode(true);
    EXPECT_EQ(Panel->BiDiMode(), bdRightToLeft);
    QLocale::setDefault(Before);
}

}  // namespace
