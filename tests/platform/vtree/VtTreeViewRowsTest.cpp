/*
 * Checks that the rows TVtTreeView shows and places agree with a depth-first walk of its
 * TVtNodeStore, first under random edits and then on a flat list of a million roots driven by
 * keys. WalkVisible lists the created nodes in display order, entering a child's subtree only when
 * the child is expanded. RowsAgree compares that list with indexAt and visualRect at the current
 * vertical scroll, and checks that no node outside it has a place. The random test replays a
 * seeded mix of edits, some batched between BeginUpdate and EndUpdate, and checks the rows after
 * each step once pending events are processed.
 */
#include "platform/vtree/VtTreeView.h"

#include <QApplication>
#include <QKeySequence>
#include <QTest>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// The nodes shown, in order, found by walking the store.
void WalkVisible(const TVtNodeStore& Store, TVtNode Parent, std::vector<TVtNode>& Rows)
{
    // Only children already created are visited, so the walk initialises nothing. Each child is
    // followed at once by its subtree when it is expanded. For roots A (expanded, children a1 and
    // a2) and B, the rows are A, a1, a2, B.
    for (std::uint32_t N = 0; N < Store.CreatedChildCount(Parent); ++N) {
        const TVtNode Child = Store.Child(Parent, N);
        Rows.push_back(Child);
        if (Store.Expanded(Child))
            WalkVisible(Store, Child, Rows);
    }
}

// Every created node in the store's order, collapsed subtrees included; RowsAgree relies on the
// visible rows appearing in this list in the same relative order.
std::vector<TVtNode> AllNodes(const TVtNodeStore& Store)
{
    std::vector<TVtNode> Result;
    // Starts at the first root and follows GetNextNoInit until it yields a null node.
    for (TVtNode Node = Store.Child(TVtNode(), 0); Node; Node = Store.GetNextNoInit(Node))
        Result.push_back(Node);
    return Result;
}

// Maps an index from the view back to a store node, so that it can be compared with the walk.
TVtNode Node(const TVtTreeView& Tree, const QModelIndex& Index)
{
    return Tree.Model().NodeOf(Index);
}

// Every row the view finds and places agrees with the walk; nodes not shown have no place.
::testing::AssertionResult RowsAgree(TVtTreeView& Tree)
{
    const TVtNodeStore& Store = Tree.Store();
    std::vector<TVtNode> Rows;
    WalkVisible(Store, TVtNode(), Rows);
    // Every row is taken to be DefaultNodeHeight tall, and the scroll bar counts rows. With value
    // 3 and height 20, Top is 60 and row 0 starts at y -60.
    const int Height = Tree.DefaultNodeHeight();
    const int Top = Tree.verticalScrollBar()->value() * Height;
    std::vector<bool> Shown(Store.TotalCount() * 2 + 2);
    for (std::size_t Row = 0; Row < Rows.size(); ++Row) {
        const int Y = static_cast<int>(Row) * Height - Top;
        // Probes half a row down, inside the row's band, at x 1 within the first column.
        const TVtNode At = Node(Tree, Tree.indexAt(QPoint(1, Y + Height / 2)));
        if (At != Rows[Row])
            return ::testing::AssertionFailure() << "row " << Row << " of " << Rows.size() << ": node " << At.Id()
                                                 << ", the walk has " << Rows[Row].Id();
        // Beyond finding the right node, the view must place it exactly at its row's y and at the
        // default height.
        const QRect Place = Tree.visualRect(Tree.Model().IndexOf(Rows[Row]));
        if (Place.top() != Y || Place.height() != Height)
            return ::testing::AssertionFailure() << "node " << Rows[Row].Id() << " of row " << Row << " is placed at "
                                                 << Place.top();
    }
    // The band just past the last row must hold no index, so the view shows no extra rows.
    const int End = static_cast<int>(Rows.size()) * Height - Top;
    if (Tree.indexAt(QPoint(1, End + Height / 2)).isValid())
        return ::testing::AssertionFailure() << "a node past the " << Rows.size() << " rows";
    // Visible nodes are a subsequence of AllNodes, so one cursor advances each time a node matches
    // the next row. Any node it skips is hidden and must have an empty rectangle.
    std::size_t Next = 0;
    for (const TVtNode Each : AllNodes(Store)) {
        const bool Visible = Next < Rows.size() && Rows[Next] == Each;
        Next += Visible;
        if (!Visible && !Tree.visualRect(Tree.Model().IndexOf(Each)).isEmpty())
            return ::testing::AssertionFailure() << "hidden node " << Each.Id() << " has a place";
    }
    return ::testing::AssertionSuccess();
}

// Builds a wide, deep tree, then applies 300 steps of random edits and checks the rows after each
// step.
TEST(VtTreeViewRows, FollowTheStoreThroughRandomChanges)
{
    TVtTreeView Tree;
    Tree.resize(300, 200);
    Tree.show();
    TVtNodeStore& Store = Tree.Store();
    // A fixed seed replays the same edits on every run, so the step and edit names in a failure
    // message are enough to reproduce it.
    std::mt19937 Random(19);
    // A null node is returned for an empty list, so no index is drawn from an empty range.
    auto Pick = [&](const std::vector<TVtNode>& Nodes) {
        return Nodes.empty() ? TVtNode()
                             : Nodes[std::uniform_int_distribution<std::size_t>(0, Nodes.size() - 1)(Random)];
    };
    // Wide levels, so that most changes have expanded siblings after them.
    Tree.SetRootNodeCount(30);
    // Each of 2500 children goes under one of the first 300 nodes in store order, or under any
    // node while there are fewer, so the tree grows several levels deep.
    for (int N = 0; N < 2500; ++N) {
        const std::vector<TVtNode> Nodes = AllNodes(Store);
        Tree.AddChild(Nodes[Random() % std::min<std::size_t>(Nodes.size(), 300)]);
    }
    // Roughly two in three nodes end up expanded, leaving collapsed subtrees for the hidden-node
    // check.
    for (const TVtNode Each : AllNodes(Store))
        if (Random() % 3 != 0)
            Store.SetExpanded(Each, true);
    ASSERT_TRUE(RowsAgree(Tree));

    const TVtAttachMode Modes[] = {amInsertBefore, amInsertAfter, amAddChildFirst, amAddChildLast};
    // Applies one edit of the given kind to a random node and returns a description that the
    // failing assertion prints.
    auto Change = [&](unsigned Kind) {
        const std::vector<TVtNode> Nodes = AllNodes(Store);
        const TVtNode Target = Pick(Nodes);
        switch (Kind) {
        case 0:
            Store.SetExpanded(Target, !Store.Expanded(Target));
            return std::string("toggle ") + std::to_string(Target.Id());
        case 2:
            Tree.AddChild(Target);
            return std::string("add below ") + std::to_string(Target.Id());
        case 3:
            Store.InsertNode(Target, Modes[Random() % 4]);
            return std::string("insert at ") + std::to_string(Target.Id());
        case 4:
            Tree.DeleteNode(Target);
            return std::string("delete ") + std::to_string(Target.Id());
        case 5: {
            const TVtNode To = Pick(Nodes);
            // The last argument is true for about one move in four.
            Tree.MoveTo(Target, To, Modes[Random() % 4], Random() % 4 == 0);
            return std::string("move ") + std::to_string(Target.Id()) + " to " + std::to_string(To.Id());
        }
        case 6:
            // Sets between zero and five children.
            Tree.SetChildCount(Target, Random() % 6);
            return std::string("child count of ") + std::to_string(Target.Id());
        case 7:
            if (Random() % 2 == 0)
                Store.FullCollapse(Target);
            else
                Store.FullExpand(Target);
            return std::string("full expand or collapse ") + std::to_string(Target.Id());
        default:
            return std::string("nothing");
        }
    };
    // Mostly changes the view follows in place; moves and whole-subtree expansion reset it.
    const unsigned Kinds[] = {0, 0, 0, 2, 2, 3, 3, 3, 3, 4, 4, 4, 6, 6, 5, 7};
    // The Kinds array weights the edits: out of 16 picks, 4 are inserts, 3 toggles, 3 deletes, 2
    // adds, 2 child counts, 1 move and 1 full expand or collapse.
    for (int Step = 0; Step < 300; ++Step) {
        std::string Done;
        // Steps 9, 19, 29 and so on batch four edits, testing the reset path of EndUpdate rather
        // than the per-edit path.
        if (Step % 10 == 9) {
            // A batch of changes reaches the view as one reset.
            Tree.BeginUpdate();
            for (int N = 0; N < 4; ++N)
                Done += Change(Kinds[Random() % std::size(Kinds)]) + "; ";
            Tree.EndUpdate();
        } else
            Done = Change(Kinds[Random() % std::size(Kinds)]);
        // Lets any deferred layout or reset reach the view before it is compared with the store.
        QApplication::processEvents();
        ASSERT_TRUE(RowsAgree(Tree)) << "step " << Step << ": " << Done;
    }
}

// A flat million rows with a few children expanded at row 10.
TEST(VtTreeViewRows, KeysPageAndJumpOverAMillionRows)
{
    constexpr std::uint32_t kRoots = 1'000'000;
    TVtTreeView Tree;
    Tree.SetRootNodeCount(kRoots);
    // Root 10 gets five children and is expanded, so rows 11 to 15 are its children and root 11
    // moves down to row 16.
    const TVtNode Opened = Tree.Store().Child(TVtNode(), 10);
    Tree.SetChildCount(Opened, 5);
    Tree.Store().SetExpanded(Opened, true);
    Tree.resize(300, 300);
    Tree.show();
    Tree.setFocus();
    QApplication::processEvents();
    const int Height = Tree.DefaultNodeHeight();
    // Counts whole rows only. A 290-pixel viewport with 20-pixel rows gives 14.
    const int Page = Tree.viewport()->height() / Height;
    const int Rows = kRoots + 5;
    ASSERT_GT(Page, 2);
    // The scroll range counts rows, and it ends where the last page shows exactly Page whole rows.
    EXPECT_EQ(Tree.verticalScrollBar()->maximum(), Rows - Page);

    // The row of the current node, from where the view places it.
    auto CurrentRow = [&] {
        // The scroll value gives the top row; the current index's offset from the viewport top, in
        // rows, is added to it.
        return Tree.verticalScrollBar()->value() + Tree.visualRect(Tree.currentIndex()).top() / Height;
    };
    auto NodeAtRow = [&](int Row) {
        const auto Index = static_cast<std::uint32_t>(Row);
        // Inverts the layout set up above. Row 10 is root 10, row 13 is child 2 of Opened, and row
        // 16 is root 11.
        return Row <= 10 ? Tree.Store().Child(TVtNode(), Index)
               : Row <= 15 ? Tree.Store().Child(Opened, Index - 11)
                           : Tree.Store().Child(TVtNode(), Index - 5);
    };
    Tree.setCurrentIndex(Tree.Model().IndexOf(Tree.Store().Child(TVtNode(), 0)));
    struct TCase
    {
        Qt::Key Key;
        int Row;       // of the current node afterwards
        TVtNode Node;  // the current node afterwards
        int Top;       // the top row afterwards
    };
    // Rows minus one, minus the number of rows that even partly fit the viewport. With a 290-pixel
    // viewport and 20-pixel rows that number is 15, so Page Up from the last row lands on row Rows
    // - 16 and scrolls it to the top.
    const int UpFromEnd = Rows - 1 - (Tree.viewport()->height() + Height - 1) / Height;
    // The keys run in order from row 0. Page Down lands on row Page and scrolls by one row, so
    // that this row is the last whole one shown. End shows the final page. Up from the top row
    // scrolls along with it. Home returns to row 0. Down to row 1 needs no scroll.
    const TCase Cases[] = {
        {Qt::Key_PageDown, Page, NodeAtRow(Page), 1},
        {Qt::Key_End, Rows - 1, NodeAtRow(Rows - 1), Rows - Page},
        {Qt::Key_PageUp, UpFromEnd, NodeAtRow(UpFromEnd), UpFromEnd},
        {Qt::Key_Up, UpFromEnd - 1, NodeAtRow(UpFromEnd - 1), UpFromEnd - 1},
        {Qt::Key_Home, 0, NodeAtRow(0), 0},
        {Qt::Key_Down, 1, NodeAtRow(1), 0},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(QKeySequence(Case.Key).toString().toStdString());
        QTest::keyClick(&Tree, Case.Key);
        EXPECT_EQ(CurrentRow(), Case.Row);
        EXPECT_EQ(Tree.FocusedNode(), Case.Node);
        EXPECT_EQ(Tree.verticalScrollBar()->value(), Case.Top);
    }

    // Selecting to the end takes one range per run of siblings, however many rows it spans.
    TVtTreeOptions Options = Tree.TreeOptions();
    // Multi-selection lets the Shift+End below extend from the current row, which is row 1 after
    // Key_Down.
    Options.SelectionOptions.Include(toMultiSelect);
    Tree.SetTreeOptions(Options);
    QTest::keyClick(&Tree, Qt::Key_End, Qt::ShiftModifier);
    // Rows 1 to the end are roots 1 to 10, the five children of Opened, and roots 11 onwards:
    // three sibling runs, so three selection ranges.
    EXPECT_EQ(Tree.selectionModel()->selection().size(), 3);
    // Every row but row 0 is selected, which is Rows - 1 nodes.
    EXPECT_EQ(Tree.SelectedCount(), static_cast<std::uint32_t>(Rows - 1));
    EXPECT_FALSE(Tree.Store().Selected(NodeAtRow(0)));
}

}  // namespace

// InitGoogleTest runs first and removes its own flags; the QApplication then stays alive for every
// test, since the widgets need it.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    QApplication Application(argc, argv);
    return RUN_ALL_TESTS();
}
