/*
 * Exercises TVtTreeView through the Qt model/view interface together with its TVtNodeStore and
 * TVtHeader. It covers lazy child counts, expansion, selection and focus mirrored both ways,
 * checks, header columns, keys, mouse clicks, in-place editing, drag and drop, how cells, lines
 * and images are painted, hints, and sorting a large list off the window's thread. Most tests use
 * a fixture of five roots whose texts are set when each node is first initialised. TTextRecorder,
 * a paint device whose engine logs every text item, and TCellTextRecorder, a proxy style that logs
 * the item texts it is handed, let tests see what painting did. TDragSource subclasses the view to
 * record the drags it starts and to call DragFinished directly.
 */
#include "platform/vtree/VtTreeView.h"

#include "foundation/DrawnText.h"
#include "tests/ui/DrawnClicks.h"

#include <QApplication>
#include <QKeySequence>
#include <QDeadlineTimer>
#include <QHelpEvent>
#include <QLineEdit>
#include <QList>
#include <QMap>
#include <QPaintEngine>
#include <QPixmap>
#include <QProxyStyle>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <thread>

namespace {

// A tree of Roots top-level nodes with Children children each, texts "r.c".
class VtTreeViewTest : public testing::Test
{
protected:
    // The handlers are installed before SetRootNodeCount and show, so every root is created and
    // initialised through them.
    void SetUp() override
    {
        FTree.resize(400, 90);
        FTree.Store().SetNodeDataType<QString>();
        FTree.OnGetText = [this](TVtNode Node, int Column, TVtTextType, QString& Text) {
            // Column 0 shows the node's data alone; any other column appends "/column", so root 1
            // in column 2 reads "1/2".
            Text = FTree.NodeData<QString>(Node) + (Column > 0 ? QString("/%1").arg(Column) : QString());
        };
        FTree.Store().OnInitNode = [this](TVtNode Parent, TVtNode Node, TVtInitStates& States) {
            // A root's text is its index, such as "2"; a child's text is the parent's index and
            // its own, such as "2.1".
            FTree.NodeData<QString>(Node) =
                Parent ? QString("%1.%2").arg(FTree.Store().Index(Parent)).arg(FTree.Store().Index(Node))
                       : QString::number(FTree.Store().Index(Node));
            // Only roots are flagged as having children. Their three children come from
            // OnInitChildren when first counted.
            if (!Parent)
                States.Include(ivsHasChildren);
        };
        FTree.Store().OnInitChildren = [](TVtNode, std::uint32_t& Count) { Count = 3; };
        FTree.SetRootNodeCount(5);
        FTree.show();
    }

    // The root at Index in the current order, so indices shift after a delete or move.
    TVtNode Top(std::uint32_t Index) { return FTree.Store().Child(TVtNode(), Index); }
    // A node's text as the model gives it (initialising the node).
    QString Text(TVtNode Node) { return FTree.model()->data(IndexOf(Node)).toString(); }
    // Column selects the model column; 0 is the node's first cell.
    QModelIndex IndexOf(TVtNode Node, int Column = 0) { return FTree.Model().IndexOf(Node, Column); }
    // Three visible columns of 300 pixels, wider together than the tree.
    TVtHeader& AddWideColumns()
    {
        // Makes 900 pixels of columns against a 400-pixel tree. hoVisible shows the header above
        // the rows.
        TVtHeader& Header = FTree.Header();
        for (int N = 0; N < 3; ++N)
            Header.AddColumn().SetWidth(300);
        TVtHeaderOptions Options = Header.Options();
        Options.Include(hoVisible);
        Header.SetOptions(Options);
        return Header;
    }

    TVtTreeView FTree;
};

// A root reports children through the model before any are created; expanding it through the view
// creates them.
TEST_F(VtTreeViewTest, CountsChildrenWhenTheViewExpandsAndMirrorsExpansion)
{
    EXPECT_EQ(FTree.model()->data(IndexOf(Top(2))).toString(), QString("2"));
    EXPECT_TRUE(FTree.model()->hasChildren(IndexOf(Top(2))));
    // Nothing has counted the children yet, so none exist.
    EXPECT_EQ(FTree.Store().CreatedChildCount(Top(2)), 0u);

    FTree.expand(IndexOf(Top(2)));
    EXPECT_TRUE(FTree.Store().Expanded(Top(2)));
    // Expanding counts the children, three from OnInitChildren, and the second one gets the text
    // "2.1".
    ASSERT_EQ(FTree.Store().CreatedChildCount(Top(2)), 3u);
    EXPECT_EQ(FTree.model()->data(IndexOf(FTree.Store().Child(Top(2), 1))).toString(), QString("2.1"));

    // Expansion set on the store side must show in the view, in both directions.
    FTree.Store().SetExpanded(Top(2), false);
    EXPECT_FALSE(FTree.isExpanded(IndexOf(Top(2))));
    FTree.Store().SetExpanded(Top(4), true);
    EXPECT_TRUE(FTree.isExpanded(IndexOf(Top(4))));
}

// Selection and focus must flow from the store to the selection model and back, with one event per
// change.
TEST_F(VtTreeViewTest, MirrorsSelectionAndFocusBothWays)
{
    TVtTreeOptions Options = FTree.TreeOptions();
    Options.SelectionOptions.Include(toMultiSelect);
    FTree.SetTreeOptions(Options);
    std::vector<TVtNode> Changes;
    std::vector<TVtNode> Focus;
    FTree.OnChange = [&](TVtNode Node) { Changes.push_back(Node); };
    FTree.OnFocusChanged = [&](TVtNode Node, int) { Focus.push_back(Node); };

    FTree.Store().SetSelected(Top(1), true);
    EXPECT_TRUE(FTree.selectionModel()->isRowSelected(1, QModelIndex()));
    FTree.selectionModel()->select(IndexOf(Top(3)),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_TRUE(FTree.Store().Selected(Top(3)));
    EXPECT_EQ(FTree.SelectedCount(), 2u);
    // OnChange fires for the store-side selection and for the one made through the selection
    // model.
    EXPECT_EQ(Changes, (std::vector<TVtNode>{Top(1), Top(3)}));

    // Two of the five roots were selected, so inverting leaves three; root 1 is among those
    // deselected.
    FTree.InvertSelection();
    EXPECT_EQ(FTree.selectionModel()->selectedRows().size(), 3);
    EXPECT_FALSE(FTree.selectionModel()->isRowSelected(1, QModelIndex()));

    FTree.setCurrentIndex(IndexOf(Top(4)));
    EXPECT_EQ(FTree.FocusedNode(), Top(4));
    FTree.SetFocusedNode(Top(0));
    EXPECT_EQ(FTree.currentIndex(), IndexOf(Top(0)));
    // Each focus change, whether it came from the view or the store, is reported once and in
    // order.
    EXPECT_EQ(Focus, (std::vector<TVtNode>{Top(4), Top(0)}));
}

// The view is told that a node without children has none, so that laying out many rows skips
// their expansion lookups; a child added later must still show.
TEST(VtTreeViewLeafTest, ALeafThatGetsAChildExpandsInTheView)
{
    // A tree without handlers, so its roots get no children from initialisation.
    TVtTreeView Tree;
    Tree.resize(300, 200);
    Tree.SetRootNodeCount(3);
    Tree.show();
    QApplication::processEvents();
    const TVtNode Leaf = Tree.Store().Child(TVtNode(), 1);
    const QModelIndex Index = Tree.Model().IndexOf(Leaf);
    // A root with no children is flagged as never having any, which lets the view skip lookups for
    // it.
    EXPECT_TRUE(Tree.model()->flags(Index) & Qt::ItemNeverHasChildren);

    const TVtNode Child = Tree.AddChild(Leaf);
    // The flag must be dropped as soon as a child exists, or the view would not show the new
    // child.
    EXPECT_FALSE(Tree.model()->flags(Index) & Qt::ItemNeverHasChildren);
    Tree.Store().SetExpanded(Leaf, true);
    QApplication::processEvents();
    EXPECT_TRUE(Tree.isExpanded(Index));
    EXPECT_FALSE(Tree.visualRect(Tree.Model().IndexOf(Child)).isEmpty());

    // Uninitialised nodes may get children from OnInitNode.
    Tree.Store().OnInitNode = [](TVtNode, TVtNode, TVtInitStates& States) { States.Include(ivsHasChildren); };
    // The fourth root is new and not yet initialised, so it must not be flagged as childless
    // before OnInitNode has run.
    Tree.SetRootNodeCount(4);
    EXPECT_FALSE(Tree.model()->flags(Tree.Model().IndexOf(Tree.Store().Child(TVtNode(), 3))) & Qt::ItemNeverHasChildren);
}

// Expansion, selection and focus are set on roots 1 and 3, then a batch deletes root 0 and grows
// the list to ten.
TEST_F(VtTreeViewTest, RestoresExpansionSelectionAndFocusAfterABatchOfChanges)
{
    FTree.Store().SetExpanded(Top(1), true);
    FTree.Store().SetSelected(Top(3), true);
    FTree.SetFocusedNode(Top(3));
    FTree.BeginUpdate();
    FTree.DeleteNode(Top(0));
    FTree.SetRootNodeCount(10);
    FTree.EndUpdate();

    // Top(0) is the former second node now.
    EXPECT_TRUE(FTree.isExpanded(IndexOf(Top(0))));
    // The former fourth root, selected before the batch, is now at row 2, and it must still be
    // selected and current after the batch resets the view.
    EXPECT_TRUE(FTree.selectionModel()->isRowSelected(2, QModelIndex()));
    EXPECT_EQ(FTree.currentIndex(), IndexOf(Top(2)));
    EXPECT_EQ(FTree.model()->rowCount(), 10);
}

// A tri-state parent over three plain check boxes, with checks set through the model.
TEST_F(VtTreeViewTest, ChecksByTheUserFollowTriStateAndReadOnly)
{
    TVtTreeOptions Options = FTree.TreeOptions();
    Options.MiscOptions.Include(toCheckSupport);
    FTree.SetTreeOptions(Options);
    const TVtNode Parent = Top(0);
    FTree.Store().SetCheckType(Parent, ctTriStateCheckBox);
    // The view initialises a node when it paints it; nothing is painted yet.
    FTree.Store().InitNode(Parent);
    // Counting the children creates the three children, so Child returns real nodes for the loop
    // below.
    FTree.Store().ChildCount(Parent);
    for (std::uint32_t N = 0; N < 3; ++N)
        FTree.Store().SetCheckType(FTree.Store().Child(Parent, N), ctCheckBox);

    const TVtNode Child = FTree.Store().Child(Parent, 1);
    EXPECT_TRUE(FTree.model()->setData(IndexOf(Child), Qt::Checked, Qt::CheckStateRole));
    // One checked child out of three leaves the tri-state parent partly checked.
    EXPECT_EQ(FTree.model()->data(IndexOf(Parent), Qt::CheckStateRole).toInt(), Qt::PartiallyChecked);
    EXPECT_TRUE(FTree.model()->setData(IndexOf(Parent), Qt::Checked, Qt::CheckStateRole));
    // Checking the parent checks its children, including child 2, which was never touched
    // directly.
    EXPECT_EQ(FTree.Store().CheckState(FTree.Store().Child(Parent, 2)), csCheckedNormal);

    Options.MiscOptions.Include(toReadOnly);
    FTree.SetTreeOptions(Options);
    // Read-only removes the user-checkable flag and makes setData refuse, so the child keeps its
    // check.
    EXPECT_FALSE(FTree.model()->flags(IndexOf(Child)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(FTree.model()->setData(IndexOf(Child), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(FTree.Store().CheckState(Child), csCheckedNormal);
}

TEST_F(VtTreeViewTest, GivesEventsColumnMinusOneWithoutHeaderColumns)
{
    // Only the questions asked here count, not those of painting.
    std::vector<int> Columns;
    // Records the column passed for root 4 only, so that painting of other rows cannot add
    // entries.
    FTree.OnGetText = [&](TVtNode Node, int Column, TVtTextType, QString& Text) {
        if (Node == Top(4))
            Columns.push_back(Column);
        Text = "x";
    };
    // With no header columns, model column 0 is reported to the event as column -1.
    FTree.model()->data(IndexOf(Top(4)));
    FTree.Header().AddColumn();
    FTree.Header().AddColumn();
    // Once columns exist, model column 1 reaches the event as 1.
    FTree.model()->data(IndexOf(Top(4), 1));
    EXPECT_EQ(Columns, (std::vector<int>{-1, 1}));
    // Even so, the focused column reads 0.
    EXPECT_EQ(FTree.FocusedColumn(), 0);
}

// Column widths, visibility and positions set on the header must apply to its sections, and clicks
// must be reported only where allowed.
TEST_F(VtTreeViewTest, HeaderColumnsApplyAndReportClicksAndCheckBoxes)
{
    TVtHeader& Header = FTree.Header();
    for (const char* Text : {"A", "B", "C"})
        Header.AddColumn().SetText(Text);
    ASSERT_EQ(FTree.model()->columnCount(), 3);
    Header.Column(1).SetWidth(120);
    Header.Column(2).SetVisible(false);
    // Moving column 0 to position 1 swaps the first two sections, so the order is 1, 0, 2.
    Header.Column(0).SetPosition(1);
    EXPECT_EQ(Header.sectionSize(1), 120);
    EXPECT_TRUE(Header.isSectionHidden(2));
    EXPECT_EQ(Header.Column(0).Position(), 1);
    EXPECT_EQ(Header.ColumnsInOrder(), (std::vector<int>{1, 0, 2}));
    Header.Column(2).SetVisible(true);
    // Column 2's width was never set, and its 50 pixels survive hiding and showing.
    EXPECT_EQ(Header.sectionSize(2), 50) << "a hidden column keeps its width";

    std::vector<int> Clicks;
    std::vector<int> Checks;
    Header.OnHeaderClick = [&](int Column, Qt::MouseButton, Qt::KeyboardModifiers) {
        Clicks.push_back(Column);
    };
    Header.OnColumnChecked = [&](int Column) { Checks.push_back(Column); };
    // Only column 1 allows clicks, so the click on column 0 below reports nothing.
    TVtColumnOptions Clickable = Header.Column(1).Options();
    Clickable.Include(coAllowClick);
    Header.Column(1).SetOptions(Clickable);
    Header.Column(2).SetCheckBox(true);
    QApplication::processEvents();
    const int Middle = Header.height() / 2;
    // Each click lands 8 pixels inside the right edge of its section, away from the check box area
    // at the left.
    for (const int Column : {0, 1})
        QTest::mouseClick(Header.viewport(), Qt::LeftButton, {},
                          QPoint(Header.sectionViewportPosition(Column) + Header.sectionSize(Column) - 8, Middle));
    // Eight pixels from the left of column 2 is taken as its check box, so this click checks the
    // column rather than clicking it.
    QTest::mouseClick(Header.viewport(), Qt::LeftButton, {},
                      QPoint(Header.sectionViewportPosition(2) + 8, Middle));
    EXPECT_EQ(Clicks, std::vector<int>{1});
    EXPECT_EQ(Checks, std::vector<int>{2});
    EXPECT_EQ(Header.Column(2).CheckState(), csCheckedNormal);
}

TEST_F(VtTreeViewTest, KeyHandlerCanSwallowAKey)
{
    FTree.setFocus();
    FTree.SetFocusedNode(Top(0));
    int Swallow = 0;
    // Setting Key to 0 swallows the key. Swallow counts how many Down presses to swallow before
    // letting them through.
    FTree.OnKeyDown = [&](int& Key, Qt::KeyboardModifiers) {
        if (Key == Qt::Key_Down && Swallow-- > 0)
            Key = 0;
    };
    // The first Down is swallowed and focus stays on root 0; the second moves it to root 1.
    Swallow = 1;
    QTest::keyClick(&FTree, Qt::Key_Down);
    EXPECT_EQ(FTree.FocusedNode(), Top(0));
    QTest::keyClick(&FTree, Qt::Key_Down);
    EXPECT_EQ(FTree.FocusedNode(), Top(1));
}

TEST_F(VtTreeViewTest, KeysExpandAndCollapseTheFocusedNode)
{
    // Tall enough for a root and its children to be laid out.
    FTree.resize(400, 300);
    FTree.setFocus();
    // The state expected after each key, pressed in order on root 1.
    struct TCase
    {
        Qt::Key Key;
        bool Top1Expanded;
        bool ChildExpanded;  // the first child of Top(1)
    };
    // The children of the top nodes have children themselves once counted.
    FTree.Store().OnInitNode = [this](TVtNode, TVtNode Node, TVtInitStates& States) {
        // Nodes at levels 0 and 1 are flagged as having children, so the children of a root can
        // expand but their own children cannot.
        FTree.NodeData<QString>(Node) = QString::number(Node.Id());
        if (FTree.Store().Level(Node) < 2)
            States.Include(ivsHasChildren);
    };
    // Right and Plus expand root 1, while Left and Minus collapse it. Asterisk expands it and its
    // children too. The final Left collapses root 1 alone, and its first child stays expanded.
    const TCase Cases[] = {
        {Qt::Key_Right, true, false}, {Qt::Key_Left, false, false}, {Qt::Key_Plus, true, false},
        {Qt::Key_Minus, false, false}, {Qt::Key_Asterisk, true, true}, {Qt::Key_Left, false, true},
    };
    FTree.SetFocusedNode(Top(1));
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(QKeySequence(Case.Key).toString().toStdString());
        QTest::keyClick(&FTree, Case.Key);
        EXPECT_EQ(FTree.Store().Expanded(Top(1)), Case.Top1Expanded);
        EXPECT_EQ(FTree.Store().Expanded(FTree.Store().Child(Top(1), 0)), Case.ChildExpanded);
        // Focus stays on root 1 through every key.
        EXPECT_EQ(FTree.FocusedNode(), Top(1));
    }
}

// Covers the expand button, a double click with and without toToggleOnDblClick, and a click on a
// check box.
TEST_F(VtTreeViewTest, MouseOpensNodesByTheirButtonOrByDoubleClickAndTogglesChecks)
{
    FTree.resize(400, 300);
    TVtTreeOptions Options = FTree.TreeOptions();
    Options.MiscOptions.Include(toCheckSupport);
    FTree.SetTreeOptions(Options);
    FTree.Store().SetCheckType(Top(2), ctCheckBox);
    QApplication::processEvents();
    // The button sits in the indentation left of the node's cell.
    const QRect Cell = FTree.visualRect(IndexOf(Top(1)));
    // The point is half an indentation left of the cell, on the row's vertical centre.
    const QPoint Button(Cell.left() - FTree.indentation() / 2, Cell.center().y());
    FTree.SetFocusedNode(Top(0));
    // Focus starts on root 0 so the test can tell whether the button click moved it.
    QTest::mouseClick(FTree.viewport(), Qt::LeftButton, {}, Button);
    EXPECT_TRUE(FTree.Store().Expanded(Top(1)));
    EXPECT_EQ(FTree.FocusedNode(), Top(0)) << "a button does not select its node";
    QTest::mouseClick(FTree.viewport(), Qt::LeftButton, {}, Button);
    EXPECT_FALSE(FTree.Store().Expanded(Top(1)));

    // A double click on the row toggles the node only with toToggleOnDblClick.
    for (const bool Toggle : {false, true}) {
        // The first pass runs without the option and the second with it, so root 3 ends collapsed,
        // then expanded.
        SCOPED_TRACE(Toggle);
        if (Toggle)
            Options.MiscOptions.Include(toToggleOnDblClick);
        else
            Options.MiscOptions.Exclude(toToggleOnDblClick);
        FTree.SetTreeOptions(Options);
        const QPoint Text = FTree.visualRect(IndexOf(Top(3))).center();
        // The single click makes root 3 current before the double click, and focus is checked
        // afterwards.
        QTest::mouseClick(FTree.viewport(), Qt::LeftButton, {}, Text);
        QTest::mouseDClick(FTree.viewport(), Qt::LeftButton, {}, Text);
        EXPECT_EQ(FTree.Store().Expanded(Top(3)), Toggle);
        EXPECT_EQ(FTree.FocusedNode(), Top(3));
    }

    // The check box is the first thing in the cell.
    const QRect Checked = FTree.visualRect(IndexOf(Top(2)));
    // Asks the current style for the check indicator's rectangle within the cell, so the click
    // lands where the style puts the box.
    QStyleOptionViewItem Item;
    Item.rect = Checked;
    Item.features = QStyleOptionViewItem::HasCheckIndicator;
    const QRect Box = FTree.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &Item, &FTree);
    QTest::mouseClick(FTree.viewport(), Qt::LeftButton, {}, Box.center());
    EXPECT_EQ(FTree.Store().CheckState(Top(2)), csCheckedNormal);
}

// The cells must move with the header's sections and with the horizontal scroll bar.
TEST_F(VtTreeViewTest, CellsFollowTheHeaderAndItsHorizontalScrolling)
{
    TVtHeader& Header = AddWideColumns();
    QApplication::processEvents();
    QScrollBar& Bar = *FTree.horizontalScrollBar();
    // The scroll range is the columns' 900 pixels minus the viewport's width.
    EXPECT_EQ(Bar.maximum(), 900 - FTree.viewport()->width());
    EXPECT_EQ(FTree.viewport()->geometry().top(), Header.geometry().bottom() + 1) << "the header sits above the rows";

    Bar.setValue(250);
    EXPECT_EQ(Header.offset(), 250);
    // Scrolled by 250, column 1 begins at 300 - 250 = 50, so x 60 on the row hits column 1.
    EXPECT_EQ(FTree.visualRect(IndexOf(Top(1), 1)).left(), 300 - 250);
    EXPECT_EQ(FTree.indexAt(QPoint(60, FTree.visualRect(IndexOf(Top(1))).center().y())), IndexOf(Top(1), 1));

    FTree.setColumnWidth(0, 200);
    // Narrowing column 0 to 200 moves column 1 to 200 - 250 = -50.
    EXPECT_EQ(FTree.visualRect(IndexOf(Top(1), 1)).left(), 200 - 250);
    Header.Column(1).SetVisible(false);
    EXPECT_TRUE(FTree.visualRect(IndexOf(Top(1), 1)).isEmpty());
    // The columns got narrower than the scrolled place: the scroll bar and the header go back.
    EXPECT_EQ(Bar.maximum(), 500 - FTree.viewport()->width());
    EXPECT_EQ(Header.offset(), Bar.value());
    // Column 2 now follows column 0 directly, so its left edge is 200 minus the scroll.
    EXPECT_EQ(FTree.visualRect(IndexOf(Top(1), 2)).left(), 200 - Bar.value());
}

// Setting the top node scrolls rows only; the horizontal scroll and the header offset stay at 250.
TEST_F(VtTreeViewTest, SetTopNodeScrollsVerticallyOnly)
{
    TVtHeader& Header = AddWideColumns();
    FTree.SetRootNodeCount(40);
    QApplication::processEvents();
    FTree.horizontalScrollBar()->setValue(250);
    FTree.SetTopNode(Top(20));
    EXPECT_EQ(FTree.TopNode(), Top(20));
    EXPECT_EQ(FTree.horizontalScrollBar()->value(), 250);
    EXPECT_EQ(Header.offset(), 250);
}

// Cell hints come from OnGetHint for each cell; header hints come from the column itself.
TEST_F(VtTreeViewTest, HintsComeFromTheEventPerCellAndFromTheColumns)
{
    TVtHeader& Header = FTree.Header();
    Header.AddColumn().SetText("A");
    Header.AddColumn().SetText("B");
    Header.Column(1).SetHint("the B column");
    TVtHeaderOptions HeaderOptions = Header.Options();
    HeaderOptions.Include(hoVisible);
    Header.SetOptions(HeaderOptions);
    Header.show();
    FTree.OnGetHint = [this](TVtNode Node, int Column, QString& Hint) {
        // Only root 1 gets a hint, for example "hint 1/1" for its column 1.
        if (Node == Top(1))
            Hint = QString("hint %1/%2").arg(FTree.NodeData<QString>(Node)).arg(Column);
    };
    QApplication::processEvents();

    // Hides any tooltip first so stale text cannot be read, then sends a ToolTip help event to the
    // widget. The shown text is returned only if the event was accepted.
    auto AskAt = [](QWidget* Widget, QPoint Pt) {
        QToolTip::hideText();
        QHelpEvent Help(QEvent::ToolTip, Pt, Widget->mapToGlobal(Pt));
        QApplication::sendEvent(Widget, &Help);
        return Help.isAccepted() ? QToolTip::text().toStdString() : std::string();
    };
    const QRect Cell = FTree.visualRect(IndexOf(Top(1), 1));
    EXPECT_EQ(AskAt(FTree.viewport(), Cell.center()), "hint 1/1");
    // Root 2 has no hint, so the event is not taken and nothing is returned.
    EXPECT_EQ(AskAt(FTree.viewport(), FTree.visualRect(IndexOf(Top(2), 1)).center()), "");
    const int Middle = Header.height() / 2;
    EXPECT_EQ(AskAt(Header.viewport(), QPoint(Header.sectionViewportPosition(1) + 5, Middle)),
              "the B column");
    EXPECT_EQ(AskAt(Header.viewport(), QPoint(Header.sectionViewportPosition(0) + 5, Middle)), "");
}

// Every text painted on it, as the painter hands it to the paint engine: the text, the font, the
// pen's colour and where (the start of the baseline on the device and the advance).
class TTextRecorder : public QPaintDevice
{
public:
    // One text item as the engine received it: the font, the current pen's colour, the baseline
    // origin in device coordinates, and the item's advance width.
    struct TDrawn
    {
        QString Text;
        QFont Font;
        QColor Color;
        QPointF Origin;
        qreal Width = 0;
    };

    // Size is what metric reports as the device's width and height, and so what the painter clips
    // to.
    explicit TTextRecorder(QSize Size)
        : FSize(Size)
    {
    }
    // The engine must no longer be painting when the device goes away.
    ~TTextRecorder() override { Q_ASSERT(!FEngine.isActive()); }

    // The engine is mutable because Qt asks for it through a const method.
    QPaintEngine* paintEngine() const override { return &FEngine; }
    // The draws of Text, in the order painted.
    QList<TDrawn> Of(const QString& Text) const
    {
        QList<TDrawn> Found;
        for (const TDrawn& Drawn : FEngine.Drawn)
            if (Drawn.Text == Text)
                Found << Drawn;
        return Found;
    }
    const QList<TDrawn>& Drawn() const { return FEngine.Drawn; }

protected:
    // Reports the given size and the screen pixmap's logical DPI at a pixel ratio of 1.
    // Millimetres come from pixels × 25.4 / DPI in integers: 400 pixels at 96 DPI give 101600 /
    // 960 = 105.
    int metric(PaintDeviceMetric Metric) const override
    {
        switch (Metric) {
        case PdmWidth:
            return FSize.width();
        case PdmHeight:
            return FSize.height();
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        case PdmDpiX:
        case PdmPhysicalDpiX:
            return FScreen.logicalDpiX();
        case PdmDpiY:
        case PdmPhysicalDpiY:
            return FScreen.logicalDpiY();
        case PdmWidthMM:
            return FSize.width() * 254 / (FScreen.logicalDpiX() * 10);
        case PdmHeightMM:
            return FSize.height() * 254 / (FScreen.logicalDpiY() * 10);
        case PdmNumColors:
            return INT_MAX;
        }
        return 0;
    }

private:
    // An engine that draws nothing and keeps only text items. It claims every feature, so the
    // painter hands it its transform rather than transforming coordinates itself.
    class TEngine : public QPaintEngine
    {
    public:
        TEngine()
            : QPaintEngine(AllFeatures)
        {
        }
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        Type type() const override { return User; }
        // Keeps the pen and transform only when the painter marks them changed, so each text item
        // is recorded with the state in force when it was drawn.
        void updateState(const QPaintEngineState& State) override
        {
            if (State.state() & DirtyPen)
                FPen = State.pen();
            if (State.state() & DirtyTransform)
                FTransform = State.transform();
        }
        // Maps the origin through the current transform, giving device coordinates that can be
        // compared with widget rectangles.
        void drawTextItem(const QPointF& Origin, const QTextItem& Item) override
        {
            Drawn << TDrawn{
                Item.text(), Item.font(), FPen.color(), FTransform.map(Origin), Item.width()};
        }
        // Pixmaps, polygons, paths and images are ignored, and so are other primitives that the
        // base engine routes to them.
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath&) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}

        // Public so that the owning recorder can read it.
        QList<TDrawn> Drawn;

    private:
        QPen FPen;
        QTransform FTransform;
    };

    QSize FSize;
    // Metric reads its DPI from this pixmap.
    QPixmap FScreen{1, 1};  // a device of the screen's resolution
    // Mutable because paintEngine is const.
    mutable TEngine FEngine;
};

// The cell texts that the style was given, to measure or to draw an item, or to place its parts.
class TCellTextRecorder : public QProxyStyle
{
public:
    // Records the option of each item drawn, then draws as usual.
    void drawControl(ControlElement Element, const QStyleOption* Option, QPainter* Painter,
                     const QWidget* Widget) const override
    {
        if (Element == CE_ItemViewItem)
            Record(Option);
        QProxyStyle::drawControl(Element, Option, Painter, Widget);
    }
    // Records the item options that the view asks the style to measure.
    QSize sizeFromContents(ContentsType Type, const QStyleOption* Option, const QSize& Size,
                           const QWidget* Widget) const override
    {
        if (Type == CT_ItemViewItem)
            Record(Option);
        return QProxyStyle::sizeFromContents(Type, Option, Size, Widget);
    }
    // Records options for every sub-element, including the ones that place check boxes, icons and
    // text inside an item.
    QRect subElementRect(SubElement Element, const QStyleOption* Option, const QWidget* Widget) const override
    {
        Record(Option);
        return QProxyStyle::subElementRect(Element, Option, Widget);
    }

    // Mutable because the style's overrides are const.
    mutable QStringList Texts;

private:
    // Only item-view options with a non-empty text are kept.
    void Record(const QStyleOption* Option) const
    {
        if (const auto* Cell = qstyleoption_cast<const QStyleOptionViewItem*>(Option);
            Cell && !Cell->text.isEmpty())
            Texts << Cell->text;
    }
};

// A user name of ten million characters froze the window for half a minute at every paint: the
// tree lays out and measures at most the bound of a text, and its model keeps the text and the
// hint whole (the application object shows a hint in its bounded plain form).
TEST_F(VtTreeViewTest, ALongTextIsDrawnCutAndKeptWhole)
{
    // A ten-million-character name starting with a markup tag, given as the text and the hint of
    // root 1.
    const QString Name = QStringLiteral("<b>") + QString(10'000'000, QLatin1Char('n'));
    FTree.OnGetText = [&](TVtNode Node, int, TVtTextType, QString& Text) {
        Text = Node == Top(1) ? Name : FTree.NodeData<QString>(Node);
    };
    FTree.OnGetHint = [&](TVtNode Node, int, QString& Hint) {
        if (Node == Top(1))
            Hint = Name;
    };
    // The style is removed again before Measured goes out of scope, since a style set this way is
    // not owned by the widget.
    TCellTextRecorder Measured;
    FTree.setStyle(&Measured);
    // Measuring for the column width must not hand the style anything longer than kMaxDrawnText.
    FTree.resizeColumnToContents(0);
    FTree.setStyle(nullptr);
    ASSERT_FALSE(Measured.Texts.isEmpty());
    for (const QString& Text : Measured.Texts)
        EXPECT_LE(Text.size(), kMaxDrawnText);
    // The column is as wide as the cut text: the whole cut is drawn, on one line.
    TTextRecorder Drawn(FTree.size());
    // Renders the whole widget into the recorder, without going through the screen.
    FTree.render(&Drawn);
    const QString Cut = DrawnText(Name);
    // The cut form of the name is drawn exactly once, which shows it was neither split into lines
    // nor elided further.
    EXPECT_EQ(Drawn.Of(Cut).size(), 1);
    for (const TTextRecorder::TDrawn& Text : Drawn.Drawn())
        EXPECT_LE(Text.Text.size(), kMaxDrawnText);
    // The model's display and tooltip roles still return the whole name.
    EXPECT_EQ(FTree.model()->data(IndexOf(Top(1))).toString(), Name);
    EXPECT_EQ(FTree.model()->data(IndexOf(Top(1)), Qt::ToolTipRole).toString(), Name);
}

// A cell is drawn from the tree's own events, for nodes first asked for by the paint: the text
// (a line break kept as a line break), the header column's alignment and the look of
// OnPaintText, elided to the column's width, in the colour of the text or of a selected text; its
// image is looked up once for each cell drawn.
TEST_F(VtTreeViewTest, ACellIsDrawnFromTheTreesEventsWithItsImageLookedUpOnce)
{
    // A cell's text, font, colour, alignment and image lookups are checked on one render.
    FTree.resize(800, 90);
    TVtHeader& Header = FTree.Header();
    // Columns are aligned left, right, centre, left and left. The first three are 200 wide and
    // column 3 is 60.
    for (const TVtAlignment Alignment : {taLeftJustify, taRightJustify, taCenter, taLeftJustify, taLeftJustify})
        Header.AddColumn().SetAlignment(Alignment);
    for (int Column = 0; Column < 3; ++Column)
        Header.Column(Column).SetWidth(200);
    Header.Column(3).SetWidth(60);
    // Too narrow for the ellipsis: no text at all.
    const int Margin = FTree.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &FTree) + 1;
    // Every cell gets an image here, so the text starts after this 18-pixel part.
    const int ImagePart = 16 + 2;  // before the text: the image, a pixel either side
    // Column 4 leaves 2 pixels for text after the image and margins, which is too little for an
    // ellipsis.
    Header.Column(4).SetWidth(ImagePart + 2 * Margin + 2);
    TVtHeaderOptions Options = Header.Options();
    Options.Include(hoVisible);
    Header.SetOptions(Options);
    const QString Long = QStringLiteral("a text longer than its column");
    // Column 0 gets two lines, column 3 a long text, and column 4 a text starting with "Z", which
    // must never be drawn.
    FTree.OnGetText = [&](TVtNode Node, int Column, TVtTextType, QString& Text) {
        const QString Name = FTree.NodeData<QString>(Node);
        Text = Column == 0 ? Name + QStringLiteral("\nx")
               : Column == 3 ? Name + Long
               : Column == 4 ? QStringLiteral("Z") + Name
                             : Name + QString("/%1").arg(Column);
    };
    // Root 1 is painted bold and red.
    FTree.OnPaintText = [this](TVtNode Node, int, TVtTextType, TVtCellLook& Look) {
        if (Node == Top(1)) {
            Look.Font.setBold(true);
            Look.Color = Qt::red;
        }
    };
    // Root 2 is selected, so its text must take the selected-text colour.
    FTree.Store().SetSelected(Top(2), true);
    QPixmap Solid(16, 16);
    Solid.fill(Qt::blue);
    FTree.Images = [Solid](int) { return QIcon(Solid); };
    // Counts lookups per node and column, for the normal and selected image kinds.
    QMap<std::pair<std::uint32_t, int>, int> Lookups;
    FTree.OnGetImageIndex = [&](TVtNode Node, TVtImageKind Kind, int Column, bool&, int& Index) {
        if (Kind == ikNormal || Kind == ikSelected) {
            ++Lookups[{Node.Id(), Column}];
            Index = 0;
        }
    };
    TTextRecorder Drawn(FTree.size());
    FTree.render(&Drawn);

    const QFont Plain = FTree.font();
    QFont Bold = Plain;
    Bold.setBold(true);
    const QPalette& Palette = FTree.palette();
    // The render draws an inactive window, so the expected colours come from the inactive palette
    // group.
    const QColor Selected = Palette.color(QPalette::Inactive, QPalette::HighlightedText);
    const QColor Text = Palette.color(QPalette::Inactive, QPalette::Text);
    // Recorded origins are in widget coordinates, and they include the header above the viewport.
    const QPoint Viewport = FTree.viewport()->mapTo(&FTree, QPoint(0, 0));
    struct TCell
    {
        QString Text;
        std::uint32_t Row;
        int Column;
        Qt::Alignment Alignment;
        QFont Font;
        QColor Color;
    };
    // Each entry is a text that must be drawn exactly once, with the row and column it belongs to
    // and the alignment, font and colour it must show.
    const TCell Cells[] = {
        // Two lines in a row of one: the first, elided.
        {QStringLiteral("0") + QChar(0x2026), 0, 0, Qt::AlignLeft, Plain, Text},
        {QStringLiteral("0/1"), 0, 1, Qt::AlignRight, Plain, Text},
        {QStringLiteral("0/2"), 0, 2, Qt::AlignHCenter, Plain, Text},
        {QStringLiteral("1/1"), 1, 1, Qt::AlignRight, Bold, Qt::red},
        {QStringLiteral("1/2"), 1, 2, Qt::AlignHCenter, Bold, Qt::red},
        {QStringLiteral("2/1"), 2, 1, Qt::AlignRight, Plain, Selected},
        {QStringLiteral("2/2"), 2, 2, Qt::AlignHCenter, Plain, Selected},
        {QFontMetrics(Plain).elidedText(
             QStringLiteral("0") + Long, Qt::ElideRight, 60 - ImagePart - 2 * Margin),
            0, 3, Qt::AlignLeft, Plain, Text},
    };
    // Column 0's first line is elided to "0" plus an ellipsis; column 3's text is elided to 60
    // minus the image part and both margins.
    for (const TCell& Cell : Cells) {
        SCOPED_TRACE(Cell.Text.toStdString());
        const QList<TTextRecorder::TDrawn> Draws = Drawn.Of(Cell.Text);
        ASSERT_EQ(Draws.size(), 1);
        const TTextRecorder::TDrawn& Draw = Draws.front();
        EXPECT_EQ(Draw.Font, Cell.Font);
        EXPECT_EQ(Draw.Color, Cell.Color);
        // Within the cell's row, and aligned as the column is, inside the margin.
        const QRect Rect = FTree.visualRect(IndexOf(Top(Cell.Row), Cell.Column))
                               .translated(Viewport)
                               .adjusted(ImagePart + Margin, 0, -Margin, 0);
        // The origin is on the baseline, so it must lie below the row's top and no lower than its
        // bottom.
        EXPECT_GT(Draw.Origin.y(), Rect.top());
        EXPECT_LE(Draw.Origin.y(), Rect.bottom());
        const qreal Left = Draw.Origin.x();
        const qreal Right = Draw.Origin.x() + Draw.Width;
        // The gap between the text and the side it is aligned to. For a centred text it is half
        // the difference of the midpoints: a rectangle from 218 to 399 and a text from 298 to 320
        // give (218 + 400 - 298 - 320) / 2 = 0.
        const qreal Edge = Cell.Alignment == Qt::AlignLeft    ? Left - Rect.left()
                           : Cell.Alignment == Qt::AlignRight ? Rect.right() + 1 - Right
                                                              : (Rect.left() + Rect.right() + 1 - Left - Right) / 2.0;
        EXPECT_LE(std::abs(Edge), 1.0) << Draw.Origin.x() << " " << Draw.Width;
    }
    // No part of column 4's text may appear, not even a cut one.
    for (const TTextRecorder::TDrawn& Draw : Drawn.Drawn())
        EXPECT_FALSE(Draw.Text.startsWith(QLatin1Char('Z'))) << Draw.Text.toStdString();
    // Each cell drawn looks up its image exactly once.
    ASSERT_FALSE(Lookups.isEmpty());
    for (auto Cell = Lookups.cbegin(); Cell != Lookups.cend(); ++Cell)
        EXPECT_EQ(Cell.value(), 1) << "node " << Cell.key().first << ", column " << Cell.key().second;
}

// The style lays out an item's text several times at each paint (to place the item's parts, to
// elide the text and to draw it), which made most of a list's first paint: a plain cell's line is
// laid out by the tree alone, and drawn once; a cell of two lines is still the style's.
TEST_F(VtTreeViewTest, APlainCellsTextIsLaidOutByTheTreeAndDrawnOnce)
{
    // Root 2's text has two lines; the others have one.
    FTree.OnGetText = [this](TVtNode Node, int, TVtTextType, QString& Text) {
        Text = FTree.NodeData<QString>(Node) + (Node == Top(2) ? QStringLiteral("\nx") : QString());
    };
    // The style is set only for the render and removed before it goes out of scope.
    TCellTextRecorder Style;
    FTree.setStyle(&Style);
    TTextRecorder Drawn(FTree.size());
    FTree.render(&Drawn);
    FTree.setStyle(nullptr);
    // Plain single-line texts never reach the style, and each is drawn exactly once.
    for (const QString Plain : {"0", "1", "3"}) {
        EXPECT_FALSE(Style.Texts.contains(Plain)) << Plain.toStdString();
        EXPECT_EQ(Drawn.Of(Plain).size(), 1) << Plain.toStdString();
    }
    // The two-line cell still reaches the style, with the line break turned into a line separator.
    const QString TwoLines = QStringLiteral("2") + QChar(QChar::LineSeparator) + QStringLiteral("x");
    EXPECT_TRUE(Style.Texts.contains(TwoLines));
}

// Edits of cell (Top(1), column 0) ended in different ways, and what the events saw.
TEST_F(VtTreeViewTest, EditsInPlaceAcceptOrCancelByHowTheEditorEnds)
{
    // The ways an edit can end; the last two only lose focus, without and with
    // toAutoAcceptEditChange.
    enum TEnd { Enter, Escape, EndEditNode, CancelEditNode, FocusOut, FocusOutAutoAccept };
    // The events expected for each ending. Without header columns the column reads -1, and the
    // node's text appears as "1".
    const struct
    {
        TEnd End;
        std::string Events;
    } Cases[] = {
        {Enter, "new 1/-1 x|edited 1/-1"},
        {Escape, "cancelled -1"},
        {EndEditNode, "new 1/-1 x|edited 1/-1"},
        {CancelEditNode, "cancelled -1"},
        {FocusOut, "cancelled -1"},
        {FocusOutAutoAccept, "new 1/-1 x|edited 1/-1"},
    };
    // Focus moves, including the editor losing it, need an active window.
    FTree.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&FTree));
    // Each case edits the same cell again, changing its text to "x".
    for (const auto& Case : Cases) {
        SCOPED_TRACE(static_cast<int>(Case.End));
        // The options are reset for each case; auto-accept is on for the last case only.
        TVtTreeOptions Options = FTree.TreeOptions();
        Options.MiscOptions.Include(toEditable);
        Options.StringOptions.Exclude(toAutoAcceptEditChange);
        if (Case.End == FocusOutAutoAccept)
            Options.StringOptions.Include(toAutoAcceptEditChange);
        FTree.SetTreeOptions(Options);
        QStringList Events;
        // Handlers are reassigned in every pass so that they capture this pass's Events list.
        FTree.OnNewText = [&](TVtNode Node, int Column, const QString& Text) {
            Events << QString("new %1/%2 %3").arg(FTree.NodeData<QString>(Node)).arg(Column).arg(Text);
        };
        FTree.OnEdited = [&](TVtNode Node, int Column) {
            Events << QString("edited %1/%2").arg(FTree.NodeData<QString>(Node)).arg(Column);
        };
        FTree.OnEditCancelled = [&](int Column) { Events << QString("cancelled %1").arg(Column); };

        ASSERT_TRUE(FTree.EditNode(Top(1), 0));
        EXPECT_EQ(FTree.EditedNode(), Top(1));
        // The editor sits on the cell's index, and it has taken the focus.
        EXPECT_EQ(QApplication::focusWidget(), FTree.indexWidget(IndexOf(Top(1))));
        auto* Editor = qobject_cast<QLineEdit*>(FTree.indexWidget(IndexOf(Top(1))));
        ASSERT_NE(Editor, nullptr);
        EXPECT_EQ(Editor->text(), QString("1"));
        Editor->setText("x");
        switch (Case.End) {
        case Enter:
            QTest::keyClick(Editor, Qt::Key_Return);
            break;
        case Escape:
            QTest::keyClick(Editor, Qt::Key_Escape);
            break;
        case EndEditNode:
            EXPECT_TRUE(FTree.EndEditNode());
            break;
        case CancelEditNode:
            FTree.CancelEditNode();
            break;
        // Giving the focus back to the tree takes it from the editor.
        default:
            FTree.setFocus();
            break;
        }
        // Lets a deferred close of the editor finish before the events are compared.
        QApplication::processEvents();
        EXPECT_FALSE(FTree.IsEditing());
        EXPECT_EQ(Events.join('|').toStdString(), Case.Events);
    }
}

TEST_F(VtTreeViewTest, EditingNeedsTheOptionAndTheEventsConsent)
{
    // Editing needs toEditable, the consent of OnEditing, and no toReadOnly.
    EXPECT_FALSE(FTree.EditNode(Top(1), 0)) << "not editable";
    TVtTreeOptions Options = FTree.TreeOptions();
    Options.MiscOptions.Include(toEditable);
    FTree.SetTreeOptions(Options);
    // OnEditing refuses root 2 only.
    FTree.OnEditing = [this](TVtNode Node, int, bool& Allowed) { Allowed = Node != Top(2); };
    EXPECT_FALSE(FTree.EditNode(Top(2), 0));
    Options.MiscOptions.Include(toReadOnly);
    FTree.SetTreeOptions(Options);
    EXPECT_FALSE(FTree.EditNode(Top(1), 0));
    Options.MiscOptions.Exclude(toReadOnly);
    FTree.SetTreeOptions(Options);

    // F2 edits the focused node.
    FTree.setFocus();
    FTree.SetFocusedNode(Top(3));
    // F2 opens an editor on the focused node.
    QTest::keyClick(&FTree, Qt::Key_F2);
    EXPECT_EQ(FTree.EditedNode(), Top(3));
    // Closes the editor so that none is left open when the test ends.
    FTree.CancelEditNode();
}

// A drag of nodes over the tree: the place under the mouse, the answers of OnDragOver and the
// drop, which moves the dragged nodes there.
TEST_F(VtTreeViewTest, DragsOverTheTreeAskWhereAndDropMovesNodes)
{
    // A drag of root 0 is moved over root 3 and dropped at root 3's bottom edge.
    TVtTreeOptions Options = FTree.TreeOptions();
    Options.MiscOptions.Include(toAcceptOLEDrop);
    FTree.SetTreeOptions(Options);
    // The texts name the nodes by where they were first shown.
    for (std::uint32_t N = 0; N < 5; ++N)
        Text(Top(N));
    // Initialising every root first fixes each text to its original index, so the order check
    // below can tell the roots apart after the move.
    TVtDragData Data(FTree, {Top(0)});
    const QRect Row = FTree.visualRect(IndexOf(Top(3)));
    // Sends a drag move to the viewport and reports whether it was accepted.
    auto Move = [&](QPoint Pt) {
        QDragMoveEvent Event(Pt, Qt::CopyAction | Qt::MoveAction, &Data, Qt::LeftButton, {});
        QApplication::sendEvent(FTree.viewport(), &Event);
        return Event.isAccepted();
    };

    // The drag has to enter the view before moves over it are considered.
    QDragEnterEvent Enter(Row.center(), Qt::CopyAction | Qt::MoveAction, &Data, Qt::LeftButton, {});
    QApplication::sendEvent(FTree.viewport(), &Enter);
    EXPECT_FALSE(Move(Row.center())) << "without OnDragOver nothing is taken";

    QStringList Asked;
    // Logs each query as: whether the source is this tree, the state, the drop mode, and the
    // target's text.
    FTree.OnDragOver = [&](TVtTreeView* Source, const QMimeData&, Qt::KeyboardModifiers,
                           TVtDragState State, QPoint, TVtDropMode Mode, Qt::DropAction& Effect,
                           bool& Accept) {
        Asked << QString("%1 %2 %3 %4").arg(Source == &FTree).arg(State).arg(Mode)
                     .arg(FTree.DropTargetNode() ? Text(FTree.DropTargetNode()) : "-");
        // Drops onto the node are refused and drops beside it accepted. Only the centre of the row
        // was refused, so mode 2 at the centre is the on-node mode.
        Accept = Mode != dmOnNode;
        Effect = Qt::MoveAction;
    };
    // The centre, the top edge and the bottom edge of root 3 give modes 2, 1 and 3, all with root
    // 3 as the target.
    EXPECT_FALSE(Move(Row.center()));
    EXPECT_TRUE(Move(QPoint(Row.center().x(), Row.top() + 1)));
    EXPECT_TRUE(Move(QPoint(Row.center().x(), Row.bottom())));
    EXPECT_EQ(Asked.join('|'), QString("1 1 2 3|1 1 1 3|1 1 3 3"));

    QStringList Dropped;
    FTree.OnDragDrop = [&](TVtTreeView* Source, const QMimeData& Dragged, Qt::KeyboardModifiers,
                           QPoint, Qt::DropAction& Effect, TVtDropMode Mode) {
        Dropped << QString("%1 %2 %3").arg(Source == &FTree).arg(Mode).arg(Effect);
        // Each dragged node moves after the drop target, which is read while the drop is still in
        // progress.
        for (const TVtNode Node : qobject_cast<const TVtDragData*>(&Dragged)->Nodes())
            FTree.MoveTo(Node, FTree.DropTargetNode(), amInsertAfter, false);
    };
    // Dropping at the row's bottom edge gives the same mode 3 as the last move.
    QDropEvent Drop(QPointF(Row.center().x(), Row.bottom()), Qt::CopyAction | Qt::MoveAction, &Data,
                    Qt::LeftButton, {});
    Drop.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(FTree.viewport(), &Drop);
    EXPECT_TRUE(Drop.isAccepted());
    EXPECT_EQ(Dropped.join('|'), QString("1 3 %1").arg(Qt::MoveAction));
    QStringList Order;
    for (TVtNode Node = FTree.GetFirst(); Node; Node = FTree.Store().GetNextSibling(Node))
        Order << Text(Node);
    // Root 0 now follows root 3, giving the order 1 2 3 0 4.
    EXPECT_EQ(Order.join(' '), QString("1 2 3 0 4"));
    EXPECT_FALSE(FTree.DropTargetNode()) << "the drag is over";
}

TEST_F(VtTreeViewTest, DragRestingOnACollapsedNodeExpandsIt)
{
    TVtTreeOptions Options = FTree.TreeOptions();
    Options.MiscOptions.Include(toAcceptOLEDrop);
    FTree.SetTreeOptions(Options);
    // With no delay, the timer that expands a node under a resting drag fires on the next turn of
    // the event loop.
    FTree.setAutoExpandDelay(0);
    TVtDragData Data(FTree, {Top(0)});
    const QPoint Pt = FTree.visualRect(IndexOf(Top(2))).center();
    QDragEnterEvent Enter(Pt, Qt::MoveAction, &Data, Qt::LeftButton, {});
    QApplication::sendEvent(FTree.viewport(), &Enter);
    // Waits up to five seconds, pumping events, for root 2 to expand.
    EXPECT_TRUE(QTest::qWaitFor([&] { return FTree.Store().Expanded(Top(2)); }, 5000));
    // Ends the drag so that no drag state is left in the tree.
    QDragLeaveEvent Leave;
    QApplication::sendEvent(FTree.viewport(), &Leave);
}

// Exposes the end of a drag, which a real drag reaches only through the platform, and keeps
// the nodes of every drag that starts.
class TDragSource : public TVtTreeView
{
public:
    using TVtTreeView::DragFinished;
    // The nodes of each drag started, in order.
    std::vector<std::vector<TVtNode>> Drags;

protected:
    // Keeps a copy of the nodes, then moves them into the base class's drag data.
    TVtDragData* CreateDragData(std::vector<TVtNode> Nodes) override
    {
        Drags.push_back(Nodes);
        return TVtTreeView::CreateDragData(std::move(Nodes));
    }
};

// Cases cover manual mode without a handler, a handler allowing only row 1 and asked at rows 1 and
// 2, and automatic mode without a handler.
TEST(VtTreeViewDragTest, ADragStartsByTheDragModeOrWhereOnDragAllowedAllows)
{
    const struct
    {
        TVtDragMode Mode;
        bool Handler;
        int Row;
        std::size_t Drags;
    } Cases[] = {
        {dmManual, false, 1, 0},
        {dmManual, true, 1, 1},
        {dmManual, true, 2, 0},
        {dmAutomatic, false, 2, 1},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.Mode << Case.Handler << Case.Row);
        TDragSource Tree;
        Tree.resize(300, 200);
        Tree.SetRootNodeCount(4);
        Tree.show();
        // Each case builds a fresh tree, so no drag state carries over between cases.
        Tree.SetDragMode(Case.Mode);
        if (Case.Handler)
            Tree.OnDragAllowed = [&](TVtNode Node, int, bool& Allowed) {
                Allowed = Tree.Store().Index(Node) == 1;
            };
        const TVtNode Node = Tree.Store().Child(TVtNode(), static_cast<std::uint32_t>(Case.Row));
        const QPoint From = Tree.visualRect(Tree.Model().IndexOf(Node)).center();
        QTest::mousePress(Tree.viewport(), Qt::LeftButton, {}, From);
        // Two moves, at twice and then four times the start distance, pass the threshold for
        // starting a drag.
        QTest::mouseMove(Tree.viewport(), From + QPoint(5, 2 * QApplication::startDragDistance()));
        QTest::mouseMove(Tree.viewport(), From + QPoint(10, 4 * QApplication::startDragDistance()));
        QTest::mouseRelease(Tree.viewport(), Qt::LeftButton, {}, From);
        ASSERT_EQ(Tree.Drags.size(), Case.Drags);
        if (Case.Drags > 0) {
            // The drag carries exactly the pressed node.
            EXPECT_EQ(Tree.Drags[0], std::vector<TVtNode>{Node});
        }
    }
}

// Finishes a drag of roots 1 and 3 out of four, varying the effect, the target tree and
// auto-deletion.
TEST(VtTreeViewDragTest, MovedNodesLeaveTheSourceOnlyWhenTheyWentElsewhere)
{
    const struct
    {
        Qt::DropAction Effect;
        bool ToOtherTree;
        bool AutoDelete;
        std::uint32_t Left;
    } Cases[] = {
        {Qt::MoveAction, true, true, 2},
        {Qt::MoveAction, false, true, 4},
        {Qt::CopyAction, true, true, 4},
        {Qt::MoveAction, true, false, 4},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.Effect << Case.ToOtherTree << Case.AutoDelete);
        TDragSource Source;
        TVtTreeView Other;
        TVtTreeOptions Options = Source.TreeOptions();
        // Auto-deletion of moved nodes is switched off only for the last case.
        if (!Case.AutoDelete)
            Options.AutoOptions.Exclude(toAutoDeleteMovedNodes);
        Source.SetTreeOptions(Options);
        Source.SetRootNodeCount(4);
        const TVtDragData Data(Source, {Source.Store().Child(TVtNode(), 1), Source.Store().Child(TVtNode(), 3)});
        // Only a move to another tree with auto-deletion on removes the two nodes, leaving 2; a
        // move within the tree, a copy, or auto-deletion off keeps all 4.
        Source.DragFinished(Data, Case.Effect, Case.ToOtherTree ? &Other : &Source);
        EXPECT_EQ(Source.RootNodeCount(), Case.Left);
    }
}

TEST_F(VtTreeViewTest, TreeLinesJoinSiblingsPastTheirChildren)
{
    FTree.resize(400, 300);
    FTree.Store().SetExpanded(Top(1), true);
    QApplication::processEvents();
    // The row of root 1's second child, which the root-level line must cross on its way from root
    // 1 to root 2.
    const QRect Child = FTree.visualRect(IndexOf(FTree.Store().Child(Top(1), 1)));
    // The root level's line runs down the middle of the first indentation.
    const int X = FTree.indentation() / 2;
    // Repaints the viewport, then counts pixels in the child's row at the line's x that differ
    // from the base colour.
    auto MarkedPixels = [&] {
        FTree.viewport()->repaint();
        const QImage Image = FTree.viewport()->grab().toImage();
        int Count = 0;
        const QRgb Base = FTree.palette().color(QPalette::Base).rgb();
        for (int Y = Child.top(); Y <= Child.bottom(); ++Y)
            Count += Image.pixel(X, Y) != Base;
        return Count;
    };
    TVtTreeOptions Options = FTree.TreeOptions();
    // Root and buttons alone leave the column at x clear.
    Options.PaintOptions = {toShowRoot, toShowButtons};
    FTree.SetTreeOptions(Options);
    EXPECT_EQ(MarkedPixels(), 0);
    Options.PaintOptions.Include(toShowTreeLines);
    FTree.SetTreeOptions(Options);
    // With tree lines on, the root-level line passes through the child's row.
    EXPECT_GT(MarkedPixels(), 0);
}

// Grid lines in the button face colour: along the bottom of every row and at the right edge of
// every column; with toFullVertGridLines the column lines go on below the last row.
TEST_F(VtTreeViewTest, GridLinesFollowRowsAndColumns)
{
    FTree.resize(400, 300);
    TVtHeader& Header = FTree.Header();
    for (int N = 0; N < 2; ++N)
        Header.AddColumn().SetWidth(150);
    QPalette Palette = FTree.palette();
    // A distinctive button colour, so that grid-line pixels can be told from everything else.
    Palette.setColor(QPalette::Button, QColor(0, 200, 0));
    FTree.setPalette(Palette);
    QApplication::processEvents();
    // Column 1's cell on root 1, 150 pixels wide.
    const QRect Row = FTree.visualRect(IndexOf(Top(1), 1));
    // Five collapsed rows, so Bottom is the first y below the last row.
    const int Bottom = static_cast<int>(FTree.Store().RootNodeCount()) * Row.height();
    // Repaints the viewport and tests one pixel for the grid colour.
    const auto Grid = [&](int X, int Y) {
        FTree.viewport()->repaint();
        return FTree.viewport()->grab().toImage().pixelColor(X, Y) == QColor(0, 200, 0);
    };
    struct TCase
    {
        TVtPaintOptions Paint;
        bool Horizontal, Vertical, Full;
    };
    // No grid, horizontal lines only, vertical lines only, and vertical lines carried on below the
    // rows.
    const TCase Cases[] = {
        {{}, false, false, false},
        {{toShowHorzGridLines}, true, false, false},
        {{toShowVertGridLines}, false, true, false},
        {{toShowVertGridLines, toFullVertGridLines}, false, true, true},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.Horizontal << Case.Vertical << Case.Full);
        TVtTreeOptions Options = FTree.TreeOptions();
        Options.PaintOptions = Case.Paint;
        FTree.SetTreeOptions(Options);
        // Tests the row's bottom pixel, the column's last pixel at 149, and that same x 20 pixels
        // below the last row.
        EXPECT_EQ(Grid(Row.center().x(), Row.bottom()), Case.Horizontal);
        EXPECT_EQ(Grid(Row.left() + 149, Row.center().y()), Case.Vertical);
        EXPECT_EQ(Grid(Row.left() + 149, Bottom + 20), Case.Full);
    }
}

TEST_F(VtTreeViewTest, HeaderShowsCaptionImagesOnlyWithTheOption)
{
    TVtHeader& Header = FTree.Header();
    Header.AddColumn().SetText("A");
    Header.AddColumn().SetText("B");
    Header.Column(0).SetWidth(150);
    Header.Column(1).SetImageIndex(3);
    Header.Column(1).SetLayout(blGlyphRight);
    // Index 3 is drawn red and any other index blue, so red pixels can only come from column 1's
    // image.
    Header.Images = [](int Index) {
        QPixmap Pixmap(16, 16);
        Pixmap.fill(Index == 3 ? Qt::red : Qt::blue);
        return QIcon(Pixmap);
    };
    QApplication::processEvents();
    // Counts pure red pixels within a column's section after a repaint.
    auto RedPixelsIn = [&](int Column) {
        Header.viewport()->repaint();
        const QImage Image = Header.viewport()->grab().toImage();
        const int Left = Header.sectionViewportPosition(Column);
        int Count = 0;
        for (int X = Left; X < Left + Header.sectionSize(Column); ++X)
            for (int Y = 0; Y < Image.height(); ++Y)
                Count += Image.pixel(X, Y) == qRgb(255, 0, 0);
        return Count;
    };
    EXPECT_EQ(RedPixelsIn(1), 0);
    TVtHeaderOptions Options = Header.Options();
    Options.Include(hoShowImages);
    Header.SetOptions(Options);
    EXPECT_GT(RedPixelsIn(1), 0);
    // Column 0 has no image index, so it shows no red.
    EXPECT_EQ(RedPixelsIn(0), 0);
}

// A cell shows, from its left, the check box, the state image, the second state image, the image
// and the text; each part is drawn where the hit test finds it, and a click through the window
// acts on the part drawn under it: the box alone changes the check, any other part selects the
// row. Rows 0 to 4 show the parts of their case; a column fitted to its contents shows the whole
// text beside them.
TEST_F(VtTreeViewTest, AClickActsOnThePartOfTheCellDrawnUnderIt)
{
    // Which parts a row shows besides its text.
    struct TParts
    {
        bool Check, State, State2, Image;
    };
    const TParts Rows[] = {
        {true, true, true, true},
        {true, false, false, true},
        {false, true, false, true},
        {true, true, false, false},
        {false, false, false, false},
    };
    // One 380-pixel column, with whole-row selection so that a click anywhere on the row can
    // select it.
    FTree.resize(400, 300);
    FTree.Header().AddColumn().SetWidth(380);
    TVtTreeOptions Options = FTree.TreeOptions();
    Options.MiscOptions.Include(toCheckSupport);
    Options.SelectionOptions.Include(toFullRowSelect);
    FTree.SetTreeOptions(Options);
    const auto Solid = [](QColor Color) {
        QPixmap Pixmap(16, 16);
        Pixmap.fill(Color);
        return QIcon(Pixmap);
    };
    // State images red, second state images green, normal images blue.
    FTree.StateImages = [=](int) { return Solid(Qt::red); };
    FTree.StateImages2 = [=](int) { return Solid(Qt::green); };
    FTree.Images = [=](int) { return Solid(Qt::blue); };
    // Only roots get images. A part a row does not show keeps its index unset.
    FTree.OnGetImageIndex = [&](TVtNode Node, TVtImageKind Kind, int, bool&, int& Index) {
        if (FTree.Store().Parent(Node))
            return;
        const TParts& Row = Rows[FTree.Store().Index(Node)];
        const bool Shown = Kind == ikState ? Row.State : Kind == ikState2 ? Row.State2 : Row.Image;
        if (Shown)
            Index = 0;
    };
    for (std::uint32_t N = 0; N < 5; ++N)
        FTree.Store().SetCheckType(Top(N), Rows[N].Check ? ctCheckBox : ctNone);
    // The clicks below travel through the window, so it must be exposed first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&FTree));

    for (std::uint32_t N = 0; N < 5; ++N) {
        SCOPED_TRACE(N);
        const TVtNode Node = Top(N);
        // The parts from left to right; every row shows its label.
        const std::pair<TVtHitPosition, bool> Parts[] = {{hiOnItemCheckbox, Rows[N].Check},
            {hiOnStateIcon, Rows[N].State}, {hiOnStateIcon2, Rows[N].State2},
            {hiOnNormalIcon, Rows[N].Image}, {hiOnItemLabel, true}};
        // Each part shown must start at or after the right edge of the one before it.
        int Right = FTree.visualRect(IndexOf(Node)).left();
        for (const auto& [Part, Shown] : Parts) {
            SCOPED_TRACE(int(Part));
            const QRect Drawn = DrawnRect(FTree, Node, 0, Part);
            ASSERT_EQ(!Drawn.isEmpty(), Shown);
            if (!Shown)
                continue;
            EXPECT_GE(Drawn.left(), Right) << "drawn after the parts before it";
            Right = Drawn.right();
            // The hit test at a part's centre must find the same node and part.
            const TVtHitInfo Hit = FTree.GetHitTestInfoAt(Drawn.center());
            EXPECT_EQ(Hit.HitNode, Node);
            EXPECT_EQ(Hit.HitPosition, Part);

            // Focus is first moved to another row, so that a click which focuses the row can be
            // told apart from one that leaves focus where it was.
            FTree.SetFocusedNode(Top(N == 0 ? 1 : 0));
            const TVtCheckState Before = FTree.Store().CheckState(Node);
            ClickThroughWindow(*FTree.viewport(), Drawn.center());
            // The box flips the check and leaves focus elsewhere; any other part selects the row
            // and leaves the check as it was.
            if (Part == hiOnItemCheckbox) {
                EXPECT_NE(IsChecked(FTree.Store().CheckState(Node)), IsChecked(Before));
                EXPECT_NE(FTree.FocusedNode(), Node) << "the box selects nothing";
            } else {
                EXPECT_EQ(FTree.Store().CheckState(Node), Before);
                EXPECT_EQ(FTree.FocusedNode(), Node);
            }
        }
    }

    // Gives root 0 a longer text to fit the column to.
    FTree.OnGetText = [&](TVtNode Node, int, TVtTextType, QString& Text) {
        Text = Node == Top(0) ? QStringLiteral("Vodovody a kanalizace") : FTree.NodeData<QString>(Node);
    };
    // Fitting the column to its contents narrows it below 380 yet keeps the label's full width, so
    // the whole text still shows beside the parts.
    const int Whole = DrawnRect(FTree, Top(0), 0, hiOnItemLabel).width();
    FTree.resizeColumnToContents(0);
    EXPECT_LT(FTree.columnWidth(0), 380);
    EXPECT_EQ(DrawnRect(FTree, Top(0), 0, hiOnItemLabel).width(), Whole);
}

// Space toggles the box of the focused row, whichever of the row's cells a click made current,
// and no other row's; a disabled row's box stays as it is.
TEST_F(VtTreeViewTest, SpaceTogglesTheFocusedRowsBoxWhicheverColumnWasClicked)
{
    FTree.resize(400, 300);
    TVtHeader& Header = AddWideColumns();
    // Three columns of 120 pixels, so all three fit the 400-pixel tree.
    for (int Column = 0; Column < 3; ++Column)
        Header.Column(Column).SetWidth(120);
    TVtTreeOptions Options = FTree.TreeOptions();
    Options.MiscOptions.Include(toCheckSupport);
    Options.SelectionOptions.Include(toFullRowSelect);
    Options.SelectionOptions.Include(toMultiSelect);
    FTree.SetTreeOptions(Options);
    for (std::uint32_t N = 0; N < 5; ++N)
        FTree.Store().SetCheckType(Top(N), ctCheckBox);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&FTree));
    // The check of each root, as ticked or not.
    const auto Ticks = [this] {
        std::vector<bool> Result;
        for (std::uint32_t N = 0; N < 5; ++N)
            Result.push_back(IsChecked(FTree.Store().CheckState(Top(N))));
        return Result;
    };

    // Clicks the label of root c + 1 in column c, so each column makes a different row current.
    for (int Column = 0; Column < 3; ++Column) {
        SCOPED_TRACE(Column);
        const std::uint32_t Row = std::uint32_t(Column) + 1;
        ClickDrawn(FTree, Top(Row), Column, hiOnItemLabel);
        ASSERT_EQ(FTree.FocusedNode(), Top(Row));
        ASSERT_EQ(FTree.FocusedColumn(), Column);
        std::vector<bool> Expected = Ticks();
        // Two presses toggle the row's box and then restore it; every other row stays as it was.
        for (int Press = 0; Press < 2; ++Press) {
            SCOPED_TRACE(Press);
            Expected[Row] = !Expected[Row];
            // Sent to the window, so the key reaches the focused tree as a real key press would.
            QTest::keyClick(FTree.windowHandle(), Qt::Key_Space);
            EXPECT_EQ(Ticks(), Expected);
        }
    }

    // A disabled row ignores Space, even when focused.
    FTree.Store().SetDisabled(Top(4), true);
    FTree.SetFocusedNode(Top(4));
    const std::vector<bool> Before = Ticks();
    QTest::keyClick(FTree.windowHandle(), Qt::Key_Space);
    EXPECT_EQ(Ticks(), Before);
}

// A flat list at its bound is sorted on a header's change off the window's thread: the order
// comes from the job's copies on a thread of its own, is carried out by the window's loop, and
// is found anew when the list changed meanwhile; a newer sort drops an older one, and a smaller
// list sorts at once.
int CompareByTens(const int& Left, const int& Right, int Column)
{
    // Column 1 compares by tens, so 23 and 27 are equal there (2 - 2 = 0), while column 0 compares
    // plain values (23 - 27 = -4). Equal keys test that the order keeps ties as listed.
    return Column == 1 ? Left / 10 - Right / 10 : Left - Right;
}

TEST(VtTreeViewOrder, ALargeFlatListIsOrderedOffTheWindowsThread)
{
    TVtTreeView Tree;
    Tree.Store().SetNodeDataType<int>();
    // Used by the store's own sort on the window's thread.
    Tree.Store().OnCompareNodes = [&Tree](TVtNode Left, TVtNode Right, int Column) {
        return CompareByTens(Tree.NodeData<int>(Left), Tree.NodeData<int>(Right), Column);
    };
    // Atomic because the job increments it on a worker thread.
    std::atomic<int> OffThread {0};
    const std::thread::id Window = std::this_thread::get_id();
    // Builds the job from OrderOfRecords and wraps it to count runs off the window's thread.
    Tree.OnOrderOffThread = [&](int Column, TVtSortDirection Direction) -> TVtTreeView::TOrderJob {
        TVtTreeView::TOrderJob Job = Tree.OrderOfRecords<int>(Column, Direction, &CompareByTens);
        return [Job, &OffThread, Window] {
            OffThread += std::this_thread::get_id() != Window;
            return Job();
        };
    };
    TVtTreeOptions Options = Tree.TreeOptions();
    Options.AutoOptions.Include(toAutoSort);
    Tree.SetTreeOptions(Options);
    for (int N = 0; N < 2; ++N)
        Tree.Header().AddColumn();
    // Clears the tree, then sets the roots' values to (index × 7919) mod Count, so the list does
    // not start in sorted order.
    const auto Fill = [&Tree](std::uint32_t Count) {
        Tree.Clear();
        Tree.SetRootNodeCount(Count);
        int Value = 0;
        for (TVtNode Node = Tree.GetFirst(); Node; Node = Tree.Store().GetNextSibling(Node))
            Tree.NodeData<int>(Node) = (Value++ * 7919) % int(Count);
    };
    const auto Listed = [&Tree] {
        std::vector<int> Values;
        for (TVtNode Node = Tree.GetFirst(); Node; Node = Tree.Store().GetNextSibling(Node))
            Values.push_back(Tree.NodeData<int>(Node));
        return Values;
    };
    // What the store's own sort makes of the list as it stands.
    const auto Sorted = [&](int Column, TVtSortDirection Direction) {
        // The expected order uses stable_sort, so equal keys keep their listed order; the tree's
        // order must do the same to match.
        std::vector<int> Values = Listed();
        std::stable_sort(Values.begin(), Values.end(), [&](int Left, int Right) {
            const int Result = CompareByTens(Left, Right, Column);
            return Direction == sdAscending ? Result < 0 : Result > 0;
        });
        return Values;
    };
    // Pumps events in waits of up to 50 ms, for at most a minute, until no order is pending, and
    // reports whether it finished.
    const auto Carried = [&Tree] {
        const QDeadlineTimer Limit(60000);
        while (Tree.OrderPending() && !Limit.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return !Tree.OrderPending();
    };

    // Below the bound: at once, on the window's thread.
    Fill(TVtTreeView::kOrderOffThreadFrom - 1);
    // One record below the bound sorts at once on the window's thread, with no job run.
    std::vector<int> Expected = Sorted(0, sdAscending);
    Tree.Header().SetSortColumn(0);
    EXPECT_FALSE(Tree.OrderPending());
    EXPECT_EQ(Listed(), Expected);
    EXPECT_EQ(OffThread, 0);

    // At it: the list stays as it is until the window's loop carries the order out.
    Fill(3 * TVtTreeView::kOrderOffThreadFrom);
    // Three times the bound goes to the job, and the list stays as it is until the loop applies
    // the result.
    Expected = Sorted(1, sdAscending);
    const std::vector<int> Before = Listed();
    Tree.Header().SetSortColumn(1);
    EXPECT_TRUE(Tree.OrderPending());
    EXPECT_EQ(Listed(), Before);
    ASSERT_TRUE(Carried());
    EXPECT_EQ(Listed(), Expected);
    // The job ran once, on another thread.
    EXPECT_EQ(OffThread, 1);

    // A record changed before the order arrives: the order is found anew, with it.
    Tree.Header().SetSortDirection(sdDescending);
    // The direction change starts a job. Root 5 then becomes the largest value and is invalidated
    // before the result arrives, so the order is worked out again and this root comes first in the
    // descending list.
    const TVtNode Changed = Tree.Store().Child(TVtNode(), 5);
    Tree.NodeData<int>(Changed) = 100000;
    Tree.InvalidateNode(Changed);
    Expected = Sorted(1, sdDescending);
    ASSERT_TRUE(Carried());
    EXPECT_EQ(Listed(), Expected);
    EXPECT_EQ(Tree.GetFirst(), Changed);

    // Two changes of the order in a row: the last one holds.
    Tree.Header().SetSortColumn(0);
    // A second change follows before the first is carried out, and only the later order must be
    // applied.
    Tree.Header().SetSortDirection(sdAscending);
    Expected = Sorted(0, sdAscending);
    ASSERT_TRUE(Carried());
    EXPECT_EQ(Listed(), Expected);
}

}  // namespace

// InitGoogleTest runs first and removes its own flags; the QApplication stays alive for every
// test.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    QApplication Application(argc, argv);
    return RUN_ALL_TESTS();
}
