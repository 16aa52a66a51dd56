/*
 * Checks the tab strip and the page control built on it. TcrCustomTabControl keeps captioned tabs
 * and a selected index; it asks OnChanging before the selection changes and reports through
 * OnChange and OnClick. GetTabWidths divides the strip's width among the tabs. TcrPageControl ties
 * a TcrPage to each visible tab, so selecting a tab shows its page in PageRect, and hiding, moving
 * or deleting pages moves the selection with them. Each page is a scroll box for its content, and
 * a page control that is a dock site can put a control on a page of its own and float it again.
 */
#include "ui/controls/TcrPageControl.h"

#include "foundation/Exception.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTestHelpers.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Tabs of given natural widths, so that the width rules can be checked by numbers.
class TFixedWidthTabs : public TcrCustomTabControl
{
public:
    std::vector<int> Natural;
    // Replaces the measured width so that the width tests do not depend on fonts; at() throws if a
    // tab has no entry in Natural.
    int NaturalTabWidth(int Index) const override { return Natural.at(Index); }
};

TEST(TcrTabControl, GetTabWidthsSharesWhatIsLeft)
{
    struct TCase
    {
        const char* Name;
        std::vector<int> Natural;
        int Available;
        std::vector<int> Widths;
        std::vector<int> Squeezed;
    };
    // Available is the room between the margins. Tabs that fit keep their natural width and the
    // rest goes to those that do not: 240 minus 40 and 60 leaves 140 for the third. Tabs that are
    // all squeezed share equally: 101 gives 50 each, 100 gives 33 each, and with 110 the first of
    // three gets 37 and the others 36. Fewer pixels than tabs gives no widths at all.
    const TCase Cases[] = {
        {"all fit", {40, 60}, 240, {40, 60}, {}},
        {"one squeezed", {40, 60, 200}, 240, {40, 60, 140}, {2}},
        {"two share 101", {80, 90}, 101, {50, 50}, {0, 1}},
        {"remainder by the share", {100, 100, 100}, 100, {33, 33, 33}, {0, 1, 2}},
        {"remainder widens the first", {100, 100, 100}, 110, {37, 36, 36}, {0, 1, 2}},
        {"fewer pixels than tabs", {10, 10, 10}, 2, {}, {}},
        {"no tabs", {}, 100, {}, {}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TFixedWidthTabs Tabs;
        Tabs.Natural = Case.Natural;
        for (size_t Index = 0; Index < Case.Natural.size(); ++Index)
            Tabs.AddTab(QString::number(Index));
        // Widened by the margins so that exactly Available pixels are left for the tabs.
        Tabs.resize(Case.Available + Tabs.LeftMargin() + Tabs.RightMargin(), 40);
        std::vector<int> Squeezed;
        EXPECT_EQ(Tabs.GetTabWidths(&Squeezed), Case.Widths);
        // Squeezed lists the indices of the tabs given less than their natural width.
        EXPECT_EQ(Squeezed, Case.Squeezed);
    }
}

struct TEvents
{
    int Change = 0;
    int Click = 0;
};

// The lambdas capture Events by reference, so Events must outlive any call to these callbacks.
void Watch(TcrCustomTabControl& Tabs, TEvents& Events)
{
    Tabs.OnChange = [&Events](QObject*) { ++Events.Change; };
    Tabs.OnClick = [&Events](QObject*) { ++Events.Click; };
}

TEST(TcrTabControl, DeletingTabsKeepsASelection)
{
    struct TCase
    {
        const char* Name;
        int Selected;
        int Deleted;
        int TabIndex;
        int Clicks;
    };
    // Deleting the selected tab selects the one before it, or stays at index 0 when the first is
    // deleted, and reports through OnClick but never OnChange. Deleting another tab only shifts
    // the index, so 3 becomes 2 when tab 1 goes. With nothing selected, the index afterwards is
    // expected to be 0, with no report.
    const TCase Cases[] = {
        {"selected third of five", 2, 2, 1, 1},
        {"selected first", 0, 0, 0, 1},
        {"before the selection", 3, 1, 2, 0},
        {"after the selection", 1, 3, 1, 0},
        {"none selected", -1, 2, 0, 0},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TcrCustomTabControl Tabs;
        for (int Index = 0; Index < 5; ++Index)
            Tabs.AddTab(QString::number(Index));
        if (Case.Selected >= 0)
            Tabs.SetTabIndex(Case.Selected);
        TEvents Events;
        Watch(Tabs, Events);
        Tabs.DeleteTab(Case.Deleted);
        EXPECT_EQ(Tabs.TabIndex(), Case.TabIndex);
        EXPECT_EQ(Events.Click, Case.Clicks);
        EXPECT_EQ(Events.Change, 0);
    }
}

TEST(TcrTabControl, SelectionAsksOnChangingThenReports)
{
    TcrCustomTabControl Tabs;
    Tabs.AddTab(QStringLiteral("A"));
    Tabs.AddTab(QStringLiteral("B"));
    TEvents Events;
    Watch(Tabs, Events);
    bool Allow = false;
    // OnChanging sees the index asked for and may refuse it; the first, refused call leaves the
    // selection at -1.
    Tabs.OnChanging = [&](QObject*, int NewIndex, bool& AllowChange) {
        EXPECT_EQ(NewIndex, 1);
        AllowChange = Allow;
    };
    Tabs.SetTabIndex(1);
    EXPECT_EQ(Tabs.TabIndex(), -1);
    Allow = true;
    Tabs.SetTabIndex(1);
    // Selecting the tab already selected reports nothing, so the one accepted change gives one
    // OnChange and one OnClick.
    Tabs.SetTabIndex(1);
    EXPECT_EQ(Tabs.TabIndex(), 1);
    EXPECT_EQ(Events.Change, 1);
    EXPECT_EQ(Events.Click, 1);
    // Index 2 is past the two tabs, so the call throws and tab 1 stays selected.
    EXPECT_THROW(Tabs.SetTabIndex(2), Exception);
    EXPECT_EQ(Tabs.TabIndex(), 1);
}

TEST(TcrTabControl, AcceleratorAndClickSelectTabs)
{
    TcrCustomTabControl Tabs;
    Tabs.resize(300, 40);
    Tabs.AddTab(QStringLiteral("&Obecné"));
    Tabs.AddTab(QStringLiteral("&Připojení"));
    // A doubled ampersand is a literal one and gives the tab no accelerator, while Alt+O reaches
    // the first tab through its "&O".
    Tabs.AddTab(QStringLiteral("A && B"));
    Tabs.show();
    QTest::mouseClick(&Tabs, Qt::LeftButton, Qt::NoModifier, Tabs.GetTabRect(2).center());
    EXPECT_EQ(Tabs.TabIndex(), 2);
    // A point at y 30 above a tab's left edge is below the strip, so it finds no tab.
    EXPECT_EQ(Tabs.TabAtPos(QPoint(Tabs.GetTabRect(1).left(), 30)), -1);  // below the strip
    QShortcutEvent Shortcut(QKeySequence(QStringLiteral("Alt+O")), 0);
    QApplication::sendEvent(&Tabs, &Shortcut);
    EXPECT_EQ(Tabs.TabIndex(), 0);
}

class TcrPageControlTest : public testing::Test
{
protected:
    // Each page is created with the page control as parent and with its caption; the callbacks are
    // attached only after page 0 is activated, so the counts start at zero.
    TcrPageControlTest()
    {
        Pages.resize(400, 200);
        for (int Index = 0; Index < 4; ++Index)
            Page[Index] = new TcrPage(&Pages, QStringLiteral("Strana %1").arg(Index));
        Pages.SetActivePageIndex(0);
        Watch(Pages, Events);
    }

    TcrPageControl Pages;
    TcrPage* Page[4];
    TEvents Events;
};

TEST_F(TcrPageControlTest, ActivePageFollowsTheSelectedTab)
{
    EXPECT_EQ(Pages.TabIndex(), 0);
    // isVisibleTo is used because the fixture's control is never shown, so isVisible would be
    // false for every page.
    EXPECT_TRUE(Page[0]->isVisibleTo(&Pages));
    Pages.SetTabIndex(2);
    EXPECT_EQ(Pages.ActivePage(), Page[2]);
    EXPECT_TRUE(Page[2]->isVisibleTo(&Pages));
    EXPECT_FALSE(Page[0]->isVisibleTo(&Pages));
    EXPECT_EQ(Page[2]->geometry(), Pages.PageRect());
    EXPECT_EQ(Events.Change, 1);
    // Selecting by page, like selecting by tab index, moves the tab and counts as a change.
    Pages.SetActivePage(Page[3]);
    EXPECT_EQ(Pages.TabIndex(), 3);
    EXPECT_EQ(Pages.ActivePageIndex(), 3);
    EXPECT_EQ(Events.Change, 2);
}

TEST_F(TcrPageControlTest, HidingTheActivePagesTabSelectsTheOneBefore)
{
    Pages.SetActivePageIndex(2);
    // Hiding the active page's tab drops one tab and activates the page before it. Shown again,
    // the tab returns at index 2 without taking the selection back, and the page count stays 4
    // throughout.
    Page[2]->SetTabVisible(false);
    EXPECT_EQ(Pages.TabCount(), 3);
    EXPECT_EQ(Pages.ActivePage(), Page[1]);
    EXPECT_EQ(Pages.TabIndex(), 1);
    Page[2]->SetTabVisible(true);
    EXPECT_EQ(Pages.TabCaption(2), QStringLiteral("Strana 2"));
    EXPECT_EQ(Pages.ActivePage(), Page[1]);
    EXPECT_EQ(Pages.PageCount(), 4);
}

TEST_F(TcrPageControlTest, DisabledPageIsSelectableOnlyWhenOnChangingAllows)
{
    Page[1]->setEnabled(false);
    // A disabled page's tab is refused unless OnChanging sets Allow, which then selects it.
    Pages.SetTabIndex(1);
    EXPECT_EQ(Pages.ActivePage(), Page[0]);
    Pages.OnChanging = [](QObject*, int, bool& Allow) { Allow = true; };
    Pages.SetTabIndex(1);
    EXPECT_EQ(Pages.ActivePage(), Page[1]);
}

TEST_F(TcrPageControlTest, DeletingPagesAndMovingThemKeepsTheActivePage)
{
    Pages.SetActivePageIndex(3);
    // Moving page 3 to the front keeps it active and makes its tab index 0. Deleting it then
    // activates Page[0], now the first page, and deleting every page leaves no selection, no
    // active page and a page area as large as the whole control.
    Page[3]->SetPageIndex(0);
    EXPECT_EQ(Pages.ActivePage(), Page[3]);
    EXPECT_EQ(Pages.TabIndex(), 0);
    EXPECT_EQ(Pages.TabCaption(0), QStringLiteral("Strana 3"));
    delete Page[3];
    EXPECT_EQ(Pages.PageCount(), 3);
    EXPECT_EQ(Pages.ActivePage(), Page[0]);
    delete Page[0];
    delete Page[1];
    delete Page[2];
    EXPECT_EQ(Pages.TabIndex(), -1);
    EXPECT_EQ(Pages.ActivePage(), nullptr);
    EXPECT_EQ(Pages.PageRect(), Pages.rect());
}

TEST_F(TcrPageControlTest, BottomTabsTakeTheStripFromTheBottom)
{
    Pages.SetOrientation(toBottom);
    // With tabs at the bottom, the page area loses the tab height plus 2 at its lower edge, and
    // the strip ends on the control's last row.
    EXPECT_EQ(Pages.PageRect(), Pages.rect().adjusted(0, 0, 0, -(Pages.TabHeight() + 2)));
    EXPECT_EQ(Pages.StripRect().bottom(), Pages.rect().bottom());
    EXPECT_EQ(Page[0]->geometry(), Pages.PageRect());
}

// A tab given the width its caption asks for shows the caption whole, whatever the font's
// fractional advances; a tab without caption gives the margins.
TEST_F(TcrPageControlTest, ATabOfItsNaturalWidthShowsItsCaptionWhole)
{
    // The empty caption of page 2 gives the width of a tab's margins alone, so the difference from
    // page 1 is the room its caption gets. At that width elidedText must return the caption
    // unchanged at every size, fractional ones included, and also for a caption with an
    // accelerator.
    Page[2]->SetCaption(QString());
    const QString Captions[] = {QStringLiteral("Podpora"), QStringLiteral("Aplikace a moduly"),
        QStringLiteral("Základní nastavení"), QStringLiteral("Wi&ll"), QStringLiteral("Ťžščř")};
    for (const double Size : {7.5, 8.25, 9.0, 10.5, 11.25, 13.0}) {
        QFont Font = Pages.font();
        Font.setPointSizeF(Size);
        Pages.setFont(Font);
        for (const QString& Caption : Captions) {
            SCOPED_TRACE(testing::Message() << Size << " " << Caption.toStdString());
            Page[1]->SetCaption(Caption);
            const int Content = Pages.NaturalTabWidth(1) - Pages.NaturalTabWidth(2);
            EXPECT_EQ(QFontMetrics(Pages.font())
                          .elidedText(Caption, Qt::ElideRight, Content, Qt::TextShowMnemonic),
                Caption);
        }
    }
}

TEST_F(TcrPageControlTest, TabImagesWidenTheirTabsAndTheStrip)
{
    TBtnImageList Images;
    // Three 24-pixel images in one strip; page 1 uses the last of them.
    Images.SetSize(24, 24);
    ASSERT_TRUE(Images.LoadStrip(TestStrip(3, 24)));
    const int Before = Pages.NaturalTabWidth(1);
    const int TextStrip = Pages.TabHeight();
    Page[1]->SetImageIndex(2);
    Pages.SetImages(&Images);
    EXPECT_EQ(Pages.NaturalTabWidth(1), Before + 24);
    EXPECT_EQ(Pages.NaturalTabWidth(0), Before);
    // The strip grows to fit the image: the text strip's height minus 3, or 24 if that is larger,
    // plus the same 3.
    EXPECT_EQ(Pages.TabHeight(), std::max(TextStrip - 3, 24) + 3);
    EXPECT_EQ(Page[0]->geometry(), Pages.PageRect());
}

}  // namespace

namespace {

// A page is a scroll box: content larger than the page scrolls, content that fits fills it.
TEST_F(TcrPageControlTest, PagesScrollWhatDoesNotFit)
{
    Pages.show();
    TcrPage& First = *Page[0];
    QScrollArea& Box = *First.ScrollBox();
    // The scroll box covers the page, and content that fits is stretched to the viewport.
    EXPECT_EQ(Box.geometry(), First.rect());
    EXPECT_EQ(First.Client()->size(), Box.viewport()->size()) << "content that fits fills the page";

    // Controls placed by position: the page's extent reaches the farthest one.
    auto* Far = new QLabel(QStringLiteral("Daleko"), First.Client());
    // The label ends at y 620, so the client grows to at least that height and gets a vertical
    // bar, while its width of 80 needs no horizontal bar.
    Far->setGeometry(20, 600, 80, 20);
    Far->show();
    QApplication::processEvents();
    EXPECT_TRUE(Box.verticalScrollBar()->isVisible());
    EXPECT_FALSE(Box.horizontalScrollBar()->isVisible());
    EXPECT_GE(First.Client()->height(), 620);
    Box.verticalScrollBar()->setValue(Box.verticalScrollBar()->maximum());
    // The label's last row, y 19 in its own coordinates, must lie inside the viewport at the
    // scroll maximum.
    EXPECT_TRUE(Box.viewport()->rect().contains(Far->mapTo(Box.viewport(), QPoint(0, 19))))
        << "scrolled to the end, the far control is in view";

    // A layout: its minimum size is the content's extent.
    auto* Wide = new QLabel(QString(200, QLatin1Char('W')), Page[1]->Client());
    // Laid out, the 200 W's make the client's minimum width larger than the page, so page 1
    // scrolls sideways once it is active.
    auto* Layout = new QVBoxLayout(Page[1]->Client());
    Layout->addWidget(Wide);
    Pages.SetActivePage(Page[1]);
    QApplication::processEvents();
    EXPECT_TRUE(Page[1]->ScrollBox()->horizontalScrollBar()->isVisible());

    // The frame is drawn around the scroll box.
    Pages.SetShowFrame(true);
    // With the frame on, the scroll box shrinks by one pixel on each side.
    EXPECT_EQ(Page[1]->ScrollBox()->geometry(), Page[1]->rect().adjusted(1, 1, -1, -1));
}

// Docking: a control gets a page of its own, named by its title, which follows its title and
// visibility; undocking gives back what the control had and frees the page.
TEST_F(TcrPageControlTest, DockedControlsGetAPageOfTheirOwn)
{
    Pages.show();
    auto* Map = new QLabel(QStringLiteral("mapa"));
    Map->setWindowTitle(QStringLiteral("Mapa\nvrstvy"));
    // Both properties change while the control is docked and come back when it floats, as checked
    // at the end.
    Map->setProperty("DragMode", 1);
    Map->setProperty("DockSite", true);
    const QPoint OnStrip = Pages.StripRect().center();
    // Docking is refused until the page control is a dock site, and then it is allowed only over
    // the tab strip, not over the page area.
    EXPECT_FALSE(Pages.CanDock(Map, OnStrip)) << "not a dock site";
    Pages.SetDockSite(true);
    EXPECT_TRUE(Pages.CanDock(Map, OnStrip));
    EXPECT_FALSE(Pages.CanDock(Map, Pages.PageRect().center())) << "only over the tabs";

    TcrPage* Docked = Pages.DockControl(Map);
    ASSERT_TRUE(Docked);
    EXPECT_EQ(Pages.PageCount(), 5);
    // The caption is the title's first line, DragMode becomes 0 while docked, and the new page is
    // made active.
    EXPECT_EQ(Docked->Caption(), QStringLiteral("Mapa"));
    EXPECT_EQ(Docked->DockedControl(), Map);
    EXPECT_EQ(Pages.ActivePage(), Docked);
    EXPECT_TRUE(Docked->Client()->isAncestorOf(Map));
    EXPECT_EQ(Map->property("DragMode").toInt(), 0);
    EXPECT_FALSE(Pages.CanDock(Map, OnStrip)) << "docked here already";
    // Docking the same control twice throws and adds no page.
    EXPECT_THROW(Pages.DockControl(Map), Exception);
    EXPECT_EQ(Pages.PageCount(), 5);

    Map->setWindowTitle(QStringLiteral("Letecká mapa\r\n2024"));
    // A new title updates the tab, cut before "\r\n" just as before a lone "\n".
    EXPECT_EQ(Pages.TabCaption(4), QStringLiteral("Letecká mapa"));
    Map->hide();
    // Hiding the control hides its tab and moves the selection elsewhere; showing it brings the
    // tab back and selects it again.
    EXPECT_EQ(Pages.TabCount(), 4);
    EXPECT_NE(Pages.ActivePage(), Docked);
    Map->show();
    EXPECT_EQ(Pages.TabCount(), 5);
    EXPECT_EQ(Pages.ActivePage(), Docked);

    QWidget* Dragged = nullptr;
    Pages.OnStartDock = [&](QWidget* Control) { Dragged = Control; };
    // Pressing the docked control's tab and moving off the strip hands the control to OnStartDock.
    QTest::mousePress(&Pages, Qt::LeftButton, {}, Pages.GetTabRect(4).center());
    QTest::mouseMove(&Pages, Pages.PageRect().center());
    QTest::mouseRelease(&Pages, Qt::LeftButton, {}, Pages.PageRect().center());
    EXPECT_EQ(Dragged, Map) << "leaving the strip starts dragging the docked control";

    // A double click floats it.
    QTest::mouseDClick(&Pages, Qt::LeftButton, {}, Pages.GetTabRect(4).center());
    // Floated, the control loses its page and its parent and becomes a window, with DragMode and
    // DockSite as they were before docking.
    EXPECT_EQ(Pages.PageCount(), 4);
    EXPECT_EQ(Map->parentWidget(), nullptr);
    EXPECT_TRUE(Map->isWindow());
    EXPECT_EQ(Map->property("DragMode").toInt(), 1);
    EXPECT_TRUE(Map->property("DockSite").toBool());
    // With no parent left, the label is no longer owned by the page control and has to be deleted
    // here.
    delete Map;
}

}  // namespace
