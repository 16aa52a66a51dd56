/*
 * Tests TVtNodeStore and TVtItemModel by mirroring random edits on a plain pointer tree.
 * TBruteForce applies each random step both to the store and to TRefNode objects, which apply by
 * hand the expected rules for positions, collapse of emptied parents, check propagation, sorting
 * and selection. Verify then compares the two trees node by node and in each traversal order. The
 * item-model test runs the same steps under QAbstractItemModelTester while holding persistent
 * indexes, and the remaining tests cover lazy initialisation, check events, change signals, radio
 * buttons, stale handles and taking a whole store's nodes.
 */
#include "platform/vtree/VtItemModel.h"
#include "platform/vtree/VtNodeStore.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

// A plain pointer tree doing by hand what the store must do.
struct TRefNode
{
    // A unique number, also written into the store as the node's data; unlike handles, labels are
    // never reused.
    int Label = 0;
    TVtNode Handle;
    TRefNode* Parent = nullptr;
    bool Expanded = false;
    bool Selected = false;
    TVtCheckType CheckType = ctNone;
    TVtCheckState CheckState = csUncheckedNormal;
    std::vector<std::unique_ptr<TRefNode>> Children;

    // Needs a parent, so it must not be called on the root; it returns Siblings.size() when the
    // node is not among them.
    std::size_t IndexInParent() const
    {
        const auto& Siblings = Parent->Children;
        for (std::size_t N = 0; N < Siblings.size(); ++N)
            if (Siblings[N].get() == this)
                return N;
        return Siblings.size();
    }
};

bool IsBox(TVtCheckType Type)
{
    return Type == ctCheckBox || Type == ctTriStateCheckBox;
}

// Copies State onto each check-box or tri-state child, but descends only below tri-state children,
// so boxes under a plain check box keep their own states.
void RefPropagateDown(TRefNode& Node, TVtCheckState State)
{
    for (auto& Child : Node.Children) {
        if (IsBox(Child->CheckType))
            Child->CheckState = State;
        if (Child->CheckType == ctTriStateCheckBox)
            RefPropagateDown(*Child, State);
    }
}

// Recomputes tri-state ancestors from their box children: a checked child counts as checked, a
// state up to csUncheckedPressed counts as unchecked, and any other state counts as both. Two box
// children, one checked and one unchecked, give csMixedNormal. The walk stops at the root, at a
// node that is not tri-state, at a node with no box children, or as soon as a node already holds
// the computed state.
void RefPropagateUp(TRefNode* Node)
{
    for (; Node && Node->Parent && Node->CheckType == ctTriStateCheckBox; Node = Node->Parent) {
        int Checked = 0, Unchecked = 0, Boxes = 0;
        for (auto& Child : Node->Children) {
            if (!IsBox(Child->CheckType))
                continue;
            ++Boxes;
            if (IsChecked(Child->CheckState))
                ++Checked;
            else if (Child->CheckState <= csUncheckedPressed)
                ++Unchecked;
            else
                ++Checked, ++Unchecked;
        }
        if (Boxes == 0)
            return;
        const TVtCheckState State = Checked && Unchecked ? csMixedNormal
                                    : Checked            ? csCheckedNormal
                                                         : csUncheckedNormal;
        if (Node->CheckState == State)
            return;
        Node->CheckState = State;
    }
}

// Qt's model tester reports through warnings; the tests collect them.
std::vector<std::string>* GWarnings = nullptr;

// Debug and info messages are dropped; all others are kept while GWarnings points at a vector.
void CollectWarnings(QtMsgType Type, const QMessageLogContext&, const QString& Message)
{
    if (GWarnings && Type != QtDebugMsg && Type != QtInfoMsg)
        GWarnings->push_back(Message.toStdString());
}

class TBruteForce
{
public:
    // Store comparisons use the label modulo 7, the same key SortRef uses, so both sides sort
    // alike. OnFreeNode counts frees per label for VerifyFreed.
    explicit TBruteForce(unsigned Seed)
        : FRandom(Seed)
    {
        FRoot.Parent = nullptr;
        FStore.SetNodeDataType<int>();
        FStore.OnCompareNodes = [this](TVtNode Left, TVtNode Right, int) {
            return FStore.NodeData<int>(Left) % 7 - FStore.NodeData<int>(Right) % 7;
        };
        FStore.OnFreeNode = [this](TVtNode Node) { ++FFreed[FStore.NodeData<int>(Node)]; };
    }

    // Members are destroyed in reverse order, so FFreed goes before FStore. Clearing the handler
    // first keeps the store, as it frees its remaining nodes, from writing into a destroyed map.
    ~TBruteForce() { FStore.OnFreeNode = nullptr; }
    TBruteForce(const TBruteForce&) = delete;
    TBruteForce& operator=(const TBruteForce&) = delete;

    TVtNodeStore& Store() { return FStore; }

    void Step()
    {
        // Out of 100 steps: 35 insert, 10 delete, 12 move, 13 check, 3 sort or arrange, 12 expand,
        // 8 select and 7 resize. While fewer than 10 nodes are live, every step inserts, so the
        // other operations find nodes to pick.
        const int Kind = Pick(100);
        if (Kind < 35 || FAll.size() < 10)
            Insert();
        else if (Kind < 45)
            Delete();
        else if (Kind < 57)
            Move();
        else if (Kind < 70)
            Check();
        else if (Kind < 73)
            Pick(2) ? Sort() : Arrange();
        else if (Kind < 85)
            Expand();
        else if (Kind < 93)
            Select();
        else
            Resize();
    }

    // Compares structure, states, visible order and tree order.
    void Verify()
    {
        // Walks the reference depth-first. Each node is compared only with its own parent, so the
        // order in which the stack is visited does not matter; the reference root stands for the
        // null handle.
        ASSERT_EQ(FStore.TotalCount(), FAll.size());
        std::uint32_t Selected = 0;
        std::vector<TRefNode*> Stack{&FRoot};
        while (!Stack.empty()) {
            TRefNode* Node = Stack.back();
            Stack.pop_back();
            const TVtNode Parent = Node == &FRoot ? TVtNode() : Node->Handle;
            ASSERT_EQ(FStore.CreatedChildCount(Parent), Node->Children.size()) << Node->Label;
            std::vector<std::uint32_t> ExpandedIndexes;
            for (std::size_t N = 0; N < Node->Children.size(); ++N)
                if (Node->Children[N]->Expanded)
                    ExpandedIndexes.push_back(static_cast<std::uint32_t>(N));
            std::vector<std::uint32_t> Indexes;
            FStore.GetExpandedChildIndexes(Parent, Indexes);
            ASSERT_EQ(Indexes, ExpandedIndexes) << Node->Label;
            for (std::size_t N = 0; N < Node->Children.size(); ++N) {
                TRefNode& Child = *Node->Children[N];
                const TVtNode Handle = FStore.Child(Parent, static_cast<std::uint32_t>(N));
                ASSERT_EQ(Handle, Child.Handle) << Child.Label;
                ASSERT_EQ(FStore.NodeData<int>(Handle), Child.Label);
                ASSERT_EQ(FStore.Parent(Handle), Parent);
                ASSERT_EQ(FStore.Index(Handle), N);
                ASSERT_EQ(FStore.Expanded(Handle), Child.Expanded) << Child.Label;
                ASSERT_EQ(FStore.Selected(Handle), Child.Selected) << Child.Label;
                ASSERT_EQ(FStore.CheckType(Handle), Child.CheckType);
                ASSERT_EQ(FStore.CheckState(Handle), Child.CheckState) << Child.Label;
                Selected += Child.Selected ? 1 : 0;
                Stack.push_back(&Child);
            }
        }
        ASSERT_EQ(FStore.SelectedCount(), Selected);

        // ExpandedNodes must list expanded nodes in tree order, including those hidden under
        // collapsed ancestors.
        std::vector<TVtNode> Opened;
        ExpandedOrder(FRoot, Opened);
        ASSERT_EQ(FStore.ExpandedNodes(), Opened);

        std::vector<TVtNode> Expected;
        VisibleOrder(FRoot, Expected);
        std::vector<TVtNode> Actual;
        // Forward and backward walks over the visible nodes must both match the reference's
        // visible order.
        for (TVtNode Node = FStore.GetFirstVisible(); Node; Node = FStore.GetNextVisible(Node))
            Actual.push_back(Node);
        ASSERT_EQ(Actual, Expected);
        std::vector<TVtNode> Backwards;
        for (TVtNode Node = FStore.GetLastVisible(); Node; Node = FStore.GetPreviousVisible(Node))
            Backwards.push_back(Node);
        std::reverse(Backwards.begin(), Backwards.end());
        ASSERT_EQ(Backwards, Expected);

        std::vector<TVtNode> All;
        // The full walks are checked by their count and by agreeing with each other in both
        // directions.
        for (TVtNode Node = FStore.GetFirst(); Node; Node = FStore.GetNext(Node))
            All.push_back(Node);
        std::vector<TVtNode> AllBackwards;
        for (TVtNode Node = FStore.GetLast(); Node; Node = FStore.GetPrevious(Node))
            AllBackwards.push_back(Node);
        std::reverse(AllBackwards.begin(), AllBackwards.end());
        ASSERT_EQ(All.size(), FAll.size());
        ASSERT_EQ(AllBackwards, All);
    }

    // Every node deleted so far was freed exactly once.
    void VerifyFreed() const
    {
        // Labels are unique, so any count other than 1 means a node was freed twice or never.
        for (const int Label : FDeleted)
            ASSERT_EQ(FFreed.count(Label) ? FFreed.at(Label) : 0, 1) << Label;
    }

    // A subtree collapsed whole, now and then the whole tree (the views see a reset).
    void FullCollapse()
    {
        // One time in four this collapses the whole tree. The reference clears Expanded on Top and
        // on every node below it.
        TRefNode* Top = Pick(4) == 0 ? &FRoot : RandomNode();
        FStore.FullCollapse(Top == &FRoot ? TVtNode() : Top->Handle);
        CollapseRef(*Top);
    }

    // A live node's label and handle.
    std::pair<int, TVtNode> RandomNodeLabel()
    {
        const TRefNode* Node = RandomNode();
        return {Node->Label, Node->Handle};
    }
    // Labels outlive handles, whose numbers the store gives to later nodes.
    bool IsAlive(int Label) const
    {
        return std::any_of(FAll.begin(), FAll.end(), [&](const TRefNode* Each) {
            return Each->Label == Label;
        });
    }

private:
    // Uniform over 0 to Count - 1.
    std::size_t Pick(std::size_t Count) { return std::uniform_int_distribution<std::size_t>(0, Count - 1)(FRandom); }
    TRefNode* RandomNode() { return FAll[Pick(FAll.size())]; }
    // Deleting mostly small subtrees lets the tree grow to thousands of nodes.
    TRefNode* MostlyLeaf()
    {
        // From a random node, moves down to a random child with probability 7/8 at each level, so
        // deletions mostly hit leaves.
        TRefNode* Node = RandomNode();
        while (!Node->Children.empty() && Pick(8) != 0)
            Node = Node->Children[Pick(Node->Children.size())].get();
        return Node;
    }

    void CollapseRef(TRefNode& Node)
    {
        Node.Expanded = false;
        for (auto& Child : Node.Children)
            CollapseRef(*Child);
    }

    // The expanded nodes in tree order, below collapsed ones too.
    void ExpandedOrder(TRefNode& Node, std::vector<TVtNode>& Out)
    {
        for (auto& Child : Node.Children) {
            if (Child->Expanded)
                Out.push_back(Child->Handle);
            ExpandedOrder(*Child, Out);
        }
    }

    void VisibleOrder(TRefNode& Node, std::vector<TVtNode>& Out)
    {
        for (auto& Child : Node.Children) {
            Out.push_back(Child->Handle);
            if (Child->Expanded)
                VisibleOrder(*Child, Out);
        }
    }

    // Gives the new node the next label and writes it as the store's data, so the compare and free
    // callbacks see it, then inserts it at Position. The node starts collapsed, unselected and
    // csUncheckedNormal, which the store must match. Its check type, one of the first three enum
    // values, is set on both sides.
    TRefNode& Adopt(TRefNode& Parent, std::size_t Position, TVtNode Handle)
    {
        auto Node = std::make_unique<TRefNode>();
        Node->Label = ++FLastLabel;
        Node->Handle = Handle;
        Node->Parent = &Parent;
        FStore.NodeData<int>(Handle) = Node->Label;
        TRefNode& Result = *Node;
        Parent.Children.insert(Parent.Children.begin() + static_cast<std::ptrdiff_t>(Position),
                               std::move(Node));
        FAll.push_back(&Result);
        const auto Type = static_cast<TVtCheckType>(Pick(3));
        FStore.SetCheckType(Handle, Type);
        Result.CheckType = Type;
        return Result;
    }

    void Insert()
    {
        // One insert in five, and every insert into an empty tree, goes to the top level, either
        // first or last.
        if (FAll.empty() || Pick(5) == 0) {
            const bool First = Pick(2) == 0;
            const TVtNode Handle = FStore.InsertNode(TVtNode(), First ? amAddChildFirst : amAddChildLast);
            Adopt(FRoot, First ? 0 : FRoot.Children.size(), Handle);
            return;
        }
        TRefNode* Target = RandomNode();
        // Modes are cast from 1 to 4. amInsertBefore and amInsertAfter make a sibling of Target,
        // amAddChildFirst makes a first child, and any other mode appends a last child. Neither
        // side expands Target when it gains a child.
        const auto Mode = static_cast<TVtAttachMode>(1 + Pick(4));
        const TVtNode Handle = FStore.InsertNode(Target->Handle, Mode);
        switch (Mode) {
        case amInsertBefore:
            Adopt(*Target->Parent, Target->IndexInParent(), Handle);
            break;
        case amInsertAfter:
            Adopt(*Target->Parent, Target->IndexInParent() + 1, Handle);
            break;
        case amAddChildFirst:
            Adopt(*Target, 0, Handle);
            break;
        default:
            Adopt(*Target, Target->Children.size(), Handle);
            break;
        }
    }

    // Records the subtree's labels in post-order and drops them from FAll. Ownership stays in
    // Children until the caller erases the node.
    void Forget(TRefNode& Node)
    {
        for (auto& Child : Node.Children)
            Forget(*Child);
        FDeleted.push_back(Node.Label);
        FAll.erase(std::find(FAll.begin(), FAll.end(), &Node));
    }

    void Detach(TRefNode& Node)
    {
        // Parent is read before Forget. The index is computed before erase destroys the node, and
        // the emptied parent then collapses.
        TRefNode* Parent = Node.Parent;
        Forget(Node);
        Parent->Children.erase(Parent->Children.begin()
                               + static_cast<std::ptrdiff_t>(Node.IndexInParent()));
        AfterChildrenLeft(*Parent);
    }

    // A node left with no children reads as collapsed, as the store reports it.
    void AfterChildrenLeft(TRefNode& Parent)
    {
        if (Parent.Children.empty())
            Parent.Expanded = false;
    }

    void Delete()
    {
        // One delete in four passes five handles to DeleteNodes: four mostly-leaf picks, which may
        // nest or repeat, plus the first handle again.
        if (Pick(4) == 0) {
            // Several at once, nested and repeated ones included.
            std::vector<TVtNode> Handles;
            std::vector<TRefNode*> Chosen;
            for (int N = 0; N < 4; ++N) {
                Chosen.push_back(MostlyLeaf());
                Handles.push_back(Chosen.back()->Handle);
            }
            Handles.push_back(Handles.front());
            FStore.DeleteNodes(Handles);
            // Drop the chosen nodes top-down: a node below another chosen one goes with it.
            for (TRefNode* Node : Chosen) {
                // Membership in FAll shows whether a chosen node is still live. Nodes already gone
                // are skipped, so each label enters FDeleted only once.
                if (std::find(FAll.begin(), FAll.end(), Node) == FAll.end())
                    continue;
                Detach(*Node);
            }
            return;
        }
        TRefNode* Node = MostlyLeaf();
        FStore.DeleteNode(Node->Handle);
        Detach(*Node);
    }

    void Move()
    {
        TRefNode* Source = RandomNode();
        // One move in eight targets the top level through the null handle. A move into Source
        // itself or into its subtree must be refused, even when only the children move, and then
        // nothing changes.
        TRefNode* Target = Pick(8) == 0 ? nullptr : RandomNode();
        const auto Mode = static_cast<TVtAttachMode>(1 + Pick(4));
        const bool ChildrenOnly = Pick(4) == 0;
        bool Inside = false;
        for (TRefNode* Up = Target; Up; Up = Up->Parent)
            Inside = Inside || Up == Source;
        const bool Done = FStore.MoveTo(Source->Handle, Target ? Target->Handle : TVtNode(), Mode,
                                        ChildrenOnly);
        ASSERT_EQ(Done, !Inside);
        if (Inside)
            return;
        // Take the moved nodes out, then find the place relative to the target.
        std::vector<std::unique_ptr<TRefNode>> Moved;
        TRefNode* From = ChildrenOnly ? Source : Source->Parent;
        // A vector left by move assignment is valid but unspecified, so it is cleared explicitly.
        if (ChildrenOnly)
            Moved = std::move(Source->Children), Source->Children.clear();
        else {
            const auto At = From->Children.begin() + static_cast<std::ptrdiff_t>(Source->IndexInParent());
            Moved.push_back(std::move(*At));
            From->Children.erase(At);
        }
        AfterChildrenLeft(*From);
        // The position is found after removal, so the index of a later sibling has already
        // shifted. For example, moving A after C among A, B, C gives C index 1, position 2, and
        // the order B, C, A. A null target with either insert mode appends at the top level.
        TRefNode* Parent = Target ? Target : &FRoot;
        std::size_t Position = 0;
        if (!Target)
            Position = Mode == amAddChildFirst ? 0 : FRoot.Children.size();
        else if (Mode == amInsertBefore || Mode == amInsertAfter) {
            Parent = Target->Parent;
            Position = Target->IndexInParent() + (Mode == amInsertAfter ? 1 : 0);
        } else
            Position = Mode == amAddChildFirst ? 0 : Target->Children.size();
        for (auto& Node : Moved)
            Node->Parent = Parent;
        Parent->Children.insert(Parent->Children.begin() + static_cast<std::ptrdiff_t>(Position),
                                std::make_move_iterator(Moved.begin()),
                                std::make_move_iterator(Moved.end()));
    }

    void Check()
    {
        TRefNode* Node = RandomNode();
        // SetCheckState must succeed exactly for nodes with a check type. A tri-state node pushes
        // the state down, and ancestors are recomputed upward from its parent.
        const TVtCheckState State = Pick(2) ? csCheckedNormal : csUncheckedNormal;
        const bool Done = FStore.SetCheckState(Node->Handle, State);
        ASSERT_EQ(Done, Node->CheckType != ctNone);
        if (!Done)
            return;
        Node->CheckState = State;
        if (Node->CheckType == ctTriStateCheckBox)
            RefPropagateDown(*Node, State);
        RefPropagateUp(Node->Parent);
    }

    void SortRef(TRefNode& Node, TVtSortDirection Direction)
    {
        // The sort is stable, so children with equal keys keep their order; the store's sort must
        // do the same for the trees to match.
        std::stable_sort(Node.Children.begin(), Node.Children.end(), [&](const auto& Left, const auto& Right) {
            const int Result = Left->Label % 7 - Right->Label % 7;
            return Direction == sdAscending ? Result < 0 : Result > 0;
        });
        for (auto& Child : Node.Children)
            SortRef(*Child, Direction);
    }

    void Sort()
    {
        const auto Direction = Pick(2) ? sdAscending : sdDescending;
        FStore.SortTree(0, Direction);
        SortRef(FRoot, Direction);
    }

    // A parent's children put in a random order given by positions; now and then an order that
    // is no permutation, which changes nothing.
    void Arrange()
    {
        // Order[i] is the old index of the child placed at position i, so for A, B, C the order 2,
        // 0, 1 gives C, A, B. A repeated index or a short order must be rejected with the children
        // unchanged, which the next Verify confirms.
        TRefNode* Parent = Pick(3) == 0 ? &FRoot : RandomNode();
        const TVtNode Handle = Parent == &FRoot ? TVtNode() : Parent->Handle;
        const std::uint32_t Count = FStore.ChildCount(Handle);
        ASSERT_EQ(Count, Parent->Children.size());
        std::vector<std::uint32_t> Order(Count);
        std::iota(Order.begin(), Order.end(), 0);
        std::shuffle(Order.begin(), Order.end(), FRandom);
        if (Count >= 2 && Pick(5) == 0) {
            // One position twice, or one too few.
            Pick(2) ? void(Order.back() = Order.front()) : Order.pop_back();
            ASSERT_FALSE(FStore.Arrange(Handle, Order));
            return;
        }
        ASSERT_TRUE(FStore.Arrange(Handle, Order));
        std::vector<std::unique_ptr<TRefNode>> Arranged;
        for (const std::uint32_t From : Order)
            Arranged.push_back(std::move(Parent->Children[From]));
        Parent->Children = std::move(Arranged);
    }

    void Expand()
    {
        TRefNode* Node = RandomNode();
        // Two times in three the node is expanded. A childless node stays collapsed in the
        // reference, and the store must match that.
        const bool Value = Pick(3) != 0;
        FStore.SetExpanded(Node->Handle, Value);
        if (!Value || !Node->Children.empty())
            Node->Expanded = Value;
    }

    void Select()
    {
        // One time in twenty the selection of every live node is inverted.
        if (Pick(20) == 0) {
            FStore.InvertSelection();
            for (TRefNode* Node : FAll)
                Node->Selected = !Node->Selected;
            return;
        }
        TRefNode* Node = RandomNode();
        Node->Selected = Pick(2) == 0;
        FStore.SetSelected(Node->Handle, Node->Selected);
    }

    void Resize()
    {
        TRefNode* Node = Pick(4) == 0 ? &FRoot : RandomNode();
        const TVtNode Handle = Node == &FRoot ? TVtNode() : Node->Handle;
        const std::size_t Size = Node->Children.size();
        // Two times in three the child count grows by 0 to 7; otherwise it shrinks by 0 to
        // min(Size, 3) and never goes below zero. With Size 2, Pick(3) gives Count 2, 1 or 0.
        const std::size_t Count = Pick(3) != 0 ? Size + Pick(8) : Size - Pick(std::min<std::size_t>(Size, 3) + 1);
        FStore.SetChildCount(Handle, static_cast<std::uint32_t>(Count));
        // Removed children leave from the end. New ones are the store's own children at the end,
        // given labels and check types like inserted nodes.
        while (Node->Children.size() > Count)
            Detach(*Node->Children.back());
        AfterChildrenLeft(*Node);
        while (Node->Children.size() < Count)
            Adopt(*Node, Node->Children.size(),
                  FStore.Child(Handle, static_cast<std::uint32_t>(Node->Children.size())));
    }

    // FRoot stands for the null handle, FAll holds each live reference node, FDeleted holds
    // deleted labels, and FFreed counts frees per label.
    std::mt19937 FRandom;
    TVtNodeStore FStore;
    TRefNode FRoot;
    std::vector<TRefNode*> FAll;
    std::vector<int> FDeleted;
    std::map<int, int> FFreed;
    int FLastLabel = 0;
};

TEST(VtNodeStore, MatchesBruteForceTreeUnderRandomChanges)
{
    // Runs three seeds of 6000 steps each. A full collapse falls at steps 150, 450, and so on, and
    // Verify runs every 200 steps. The tree must end with over 1000 nodes, showing that
    // mostly-leaf deletions let it grow.
    for (const unsigned Seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(Seed);
        TBruteForce Run(Seed);
        for (int Step = 0; Step < 6000; ++Step) {
            ASSERT_NO_FATAL_FAILURE(Run.Step()) << "step " << Step;
            if (Step % 300 == 150)
                Run.FullCollapse();
            if (Step % 200 == 199) {
                ASSERT_NO_FATAL_FAILURE(Run.Verify()) << "step " << Step;
            }
        }
        ASSERT_GT(Run.Store().TotalCount(), 1000u);
        ASSERT_NO_FATAL_FAILURE(Run.Verify());
        Run.VerifyFreed();
    }
}

TEST(VtItemModel, KeepsQtModelRulesAndPersistentIndexesUnderRandomChanges)
{
    std::vector<std::string> Warnings;
    GWarnings = &Warnings;
    // The tester reports rule breaks as warnings, which CollectWarnings gathers instead of
    // printing.
    const auto Previous = qInstallMessageHandler(CollectWarnings);
    {
        // The block ends before the old handler returns, so warnings raised while the model and
        // tester are destroyed are collected too.
        TBruteForce Run(7);
        TVtItemModel Model(Run.Store());
        Model.SetColumnCount(2);
        QAbstractItemModelTester Tester(&Model, QAbstractItemModelTester::FailureReportingMode::Warning);
        struct TKept
        {
            QPersistentModelIndex Index;
            int Label;
            TVtNode Node;
        };
        std::vector<TKept> Kept;
        for (int Step = 0; Step < 600; ++Step) {
            ASSERT_NO_FATAL_FAILURE(Run.Step());
            if (Step % 10 == 0) {
                const auto [Label, Node] = Run.RandomNodeLabel();
                // Every tenth step keeps a persistent index on column 1 of a random node. Each
                // step then checks that indexes of deleted nodes became invalid, and that live
                // ones still map to their node, its current row and column 1.
                Kept.push_back({QPersistentModelIndex(Model.IndexOf(Node, 1)), Label, Node});
            }
            for (const auto& [Index, Label, Node] : Kept) {
                if (!Run.IsAlive(Label)) {
                    ASSERT_FALSE(Index.isValid()) << "step " << Step;
                    continue;
                }
                ASSERT_EQ(Model.NodeOf(Index), Node) << "step " << Step;
                ASSERT_EQ(Index.row(), static_cast<int>(Run.Store().Index(Node)));
                ASSERT_EQ(Index.column(), 1);
            }
        }
        ASSERT_NO_FATAL_FAILURE(Run.Verify());
    }
    qInstallMessageHandler(Previous);
    GWarnings = nullptr;
    // The streamed message is evaluated only when the expectation fails, so front() is read only
    // from a non-empty vector.
    EXPECT_TRUE(Warnings.empty()) << Warnings.front();
}

TEST(VtNodeStore, InitialisesNodesAndChildrenOnlyWhenAsked)
{
    TVtNodeStore Store;
    Store.SetNodeDataType<QString>();
    int Inits = 0;
    // The init callback stores the node's index as text, gives top-level nodes the has-children
    // flag, and sets a check box. The child count is supplied lazily as 3.
    Store.OnInitNode = [&](TVtNode Parent, TVtNode Node, TVtInitStates& States) {
        ++Inits;
        Store.NodeData<QString>(Node) = QString::number(Store.Index(Node));
        if (!Parent)
            States.Include(ivsHasChildren);
        Store.SetCheckType(Node, ctCheckBox);
    };
    Store.OnInitChildren = [&](TVtNode, std::uint32_t& Count) { Count = 3; };
    // Creating 100000 top-level nodes calls no init callback.
    Store.SetRootNodeCount(100000);
    EXPECT_EQ(Inits, 0);

    const TVtNode Node = Store.Child(TVtNode(), 500);
    // A second InitNode on an initialised node does nothing.
    Store.InitNode(Node);
    Store.InitNode(Node);
    EXPECT_EQ(Inits, 1);
    EXPECT_EQ(Store.NodeData<QString>(Node), QString("500"));
    EXPECT_EQ(Store.CheckType(Node), ctCheckBox);
    // Before ChildCount, the children are flagged but not created. ChildCount asks OnInitChildren
    // and creates 3, which is why TotalCount later is 502 + 3 = 505.
    EXPECT_TRUE(Store.HasUncountedChildren(Node));
    EXPECT_EQ(Store.CreatedChildCount(Node), 0u);
    EXPECT_EQ(Store.ChildCount(Node), 3u);
    EXPECT_FALSE(Store.HasUncountedChildren(Node));

    // Shrinking keeps the first nodes with their data; growing adds fresh ones at the end.
    Store.SetRootNodeCount(501);
    EXPECT_EQ(Store.Child(TVtNode(), 500), Node);
    EXPECT_EQ(Store.NodeData<QString>(Node), QString("500"));
    Store.SetRootNodeCount(502);
    // The node added at index 501 is uninitialised and holds default QString data.
    EXPECT_FALSE(Store.IsInitialized(Store.Child(TVtNode(), 501)));
    EXPECT_EQ(Store.NodeData<QString>(Store.Child(TVtNode(), 501)), QString());
    EXPECT_EQ(Store.TotalCount(), 505u);
}

TEST(VtNodeStore, UserChecksRaiseEventsAndDirectWritesDoNot)
{
    // A tri-state parent with two tri-state children, with both check events recorded.
    TVtNodeStore Store;
    const TVtNode Parent = Store.AddChild(TVtNode());
    const TVtNode First = Store.AddChild(Parent);
    const TVtNode Second = Store.AddChild(Parent);
    for (const TVtNode Node : {Parent, First, Second})
        Store.SetCheckType(Node, ctTriStateCheckBox);
    std::vector<TVtNode> Checking;
    std::vector<TVtNode> Checked;
    bool Allow = true;
    Store.OnChecking = [&](TVtNode Node, TVtCheckState&) {
        Checking.push_back(Node);
        return Allow;
    };
    Store.OnChecked = [&](TVtNode Node) { Checked.push_back(Node); };

    // A user check asks OnChecking, then raises OnChecked only for the checked node, although
    // propagation turns Parent mixed.
    EXPECT_TRUE(Store.SetCheckState(First, csCheckedNormal));
    EXPECT_EQ(Store.CheckState(Parent), csMixedNormal);
    EXPECT_EQ(Checking, std::vector<TVtNode>{First});
    EXPECT_EQ(Checked, std::vector<TVtNode>{First});

    Allow = false;
    // A vetoed check leaves the state unchanged and raises no OnChecked.
    EXPECT_FALSE(Store.SetCheckState(Second, csCheckedNormal));
    EXPECT_EQ(Store.CheckState(Second), csUncheckedNormal);
    EXPECT_EQ(Checked.size(), 1u);

    // Direct writes skip OnChecking, OnChecked and propagation, so Parent stays mixed although
    // both children are now checked.
    Store.SetCheckStateDirect(Second, csCheckedNormal);
    EXPECT_EQ(Store.CheckState(Second), csCheckedNormal);
    EXPECT_EQ(Store.CheckState(Parent), csMixedNormal) << "a direct write does not propagate";
    EXPECT_EQ(Checking.size(), 2u);
}

// A user's check is told to the views once, however many boxes it reaches (a box over ten
// thousand, the boxes above one); a check that changed one box alone is told as that node's.
TEST(VtNodeStore, AUserCheckIsToldToTheViewsOnce)
{
    TVtNodeStore Store;
    TVtItemModel Model(Store);
    Model.SetColumnCount(3);
    const TVtNode Top = Store.AddChild(TVtNode());
    Store.SetCheckType(Top, ctTriStateCheckBox);
    TVtNode Table;
    // 2000 sections of four leaves give 10000 boxes under Top; Table ends up as the last leaf
    // created.
    for (int Section = 0; Section < 2000; ++Section) {
        const TVtNode Each = Store.AddChild(Top);
        Store.SetCheckType(Each, ctTriStateCheckBox);
        for (int Leaf = 0; Leaf < 4; ++Leaf) {
            Table = Store.AddChild(Each);
            Store.SetCheckType(Table, ctTriStateCheckBox);
        }
    }
    const TVtNode Lone = Store.AddChild(TVtNode());
    Store.SetCheckType(Lone, ctCheckBox);
    QSignalSpy Told(&Model, &QAbstractItemModel::dataChanged);

    ASSERT_TRUE(Store.SetCheckState(Top, csCheckedNormal));
    EXPECT_EQ(Told.count(), 1);
    int Unchecked = 0;
    // GetNext visits Top and all its 10000 descendants in tree order before reaching Lone, and
    // each one must be checked.
    for (TVtNode Each = Top; Each != Lone; Each = Store.GetNext(Each))
        Unchecked += Store.CheckState(Each) == csCheckedNormal ? 0 : 1;
    EXPECT_EQ(Unchecked, 0);

    Told.clear();
    // Unchecking one leaf turns its section and Top mixed, and is still told in one signal.
    ASSERT_TRUE(Store.SetCheckState(Table, csUncheckedNormal));
    EXPECT_EQ(Told.count(), 1);
    EXPECT_EQ(Store.CheckState(Store.Parent(Table)), csMixedNormal);
    EXPECT_EQ(Store.CheckState(Top), csMixedNormal);

    Told.clear();
    ASSERT_TRUE(Store.SetCheckState(Lone, csCheckedNormal));
    ASSERT_EQ(Told.count(), 1);
    // A change confined to one node is told as that node's row, from column 0 through column 2.
    EXPECT_EQ(Told[0][0].value<QModelIndex>(), Model.IndexOf(Lone, 0));
    EXPECT_EQ(Told[0][1].value<QModelIndex>(), Model.IndexOf(Lone, 2));
}

TEST(VtNodeStore, RadioButtonsUncheckTheirSiblings)
{
    TVtNodeStore Store;
    std::vector<TVtNode> Nodes;
    for (int N = 0; N < 3; ++N) {
        Nodes.push_back(Store.AddChild(TVtNode()));
        Store.SetCheckType(Nodes.back(), N < 2 ? ctRadioButton : ctCheckBox);
    }
    // The check box is checked directly. Checking the second radio button unchecks the first, but
    // the check-box sibling keeps its state.
    Store.SetCheckStateDirect(Nodes[2], csCheckedNormal);
    Store.SetCheckState(Nodes[0], csCheckedNormal);
    Store.SetCheckState(Nodes[1], csCheckedNormal);
    EXPECT_EQ(Store.CheckState(Nodes[0]), csUncheckedNormal);
    EXPECT_EQ(Store.CheckState(Nodes[1]), csCheckedNormal);
    EXPECT_EQ(Store.CheckState(Nodes[2]), csCheckedNormal);
}

TEST(VtNodeStore, StaleAndForeignHandlesChangeNothing)
{
    TVtNodeStore Store;
    const TVtNode Node = Store.AddChild(TVtNode());
    Store.DeleteNode(Node);
    // 12345 was never handed out by this store.
    const TVtNode Far(12345);
    for (const TVtNode Bad : {Node, Far}) {
        EXPECT_FALSE(Store.IsValid(Bad));
        // Each operation on a stale or foreign handle fails or does nothing, a second delete
        // included, so the selection count and total stay 0.
        EXPECT_FALSE(Store.AddChild(Bad));
        EXPECT_FALSE(Store.MoveTo(Bad, TVtNode(), amAddChildLast, false));
        EXPECT_FALSE(Store.SetCheckState(Bad, csCheckedNormal));
        Store.SetSelected(Bad, true);
        Store.DeleteNode(Bad);
        EXPECT_EQ(Store.ChildCount(Bad), 0u);
    }
    EXPECT_EQ(Store.SelectedCount(), 0u);
    EXPECT_EQ(Store.TotalCount(), 0u);
    // NodeData on the deleted handle throws std::logic_error.
    EXPECT_THROW(Store.NodeData<int>(Node), std::logic_error);
}

}  // namespace

// A tree built in a store of its own (on another thread) is taken whole: structure, data, check
// boxes, focus and selection; the store it came from keeps what the other held.
TEST(VtNodeStore, TakesTheNodesOfAStoreBuiltApart)
{
    TVtNodeStore Built;
    Built.SetNodeDataType<int>();
    // Built holds one top node with three children carrying 1, 2 and 3, check states from the
    // array, focus and selection on the third child, and the top node expanded.
    const TVtNode Parent = Built.AddChild(TVtNode());
    Built.SetChildCount(Parent, 3);
    for (std::uint32_t Index = 0; Index < 3; ++Index)
        Built.NodeData<int>(Built.Child(Parent, Index)) = int(Index) + 1;
    const TVtCheckState States[] = {csCheckedNormal, csUncheckedNormal, csMixedNormal};
    Built.SetChildChecks(Parent, ctTriStateCheckBox, [&States](std::uint32_t Index) { return States[Index]; });
    Built.SetFocusedNode(Built.Child(Parent, 2));
    Built.SetSelected(Built.Child(Parent, 2), true);
    Built.SetExpanded(Parent, true);

    TVtNodeStore Shown;
    Shown.SetNodeDataType<int>();
    // Shown holds a different tree: a selected node with data 99 and one child, expanded.
    const TVtNode Former = Shown.AddChild(TVtNode());
    Shown.NodeData<int>(Former) = 99;
    Shown.SetSelected(Former, true);
    Shown.AddChild(Former);
    Shown.SetExpanded(Former, true);
    // After TakeNodes the stores have swapped contents. Shown holds Built's four nodes with all
    // their states, and Built holds Shown's former two, still selected and expanded.
    Shown.TakeNodes(Built);

    ASSERT_EQ(Shown.TotalCount(), 4u);
    const TVtNode Taken = Shown.Child(TVtNode(), 0);
    ASSERT_EQ(Shown.ChildCount(Taken), 3u);
    for (std::uint32_t Index = 0; Index < 3; ++Index) {
        SCOPED_TRACE(Index);
        const TVtNode Child = Shown.Child(Taken, Index);
        EXPECT_EQ(Shown.NodeData<int>(Child), int(Index) + 1);
        EXPECT_EQ(Shown.CheckType(Child), ctTriStateCheckBox);
        EXPECT_EQ(Shown.CheckState(Child), States[Index]);
    }
    EXPECT_EQ(Shown.FocusedNode(), Shown.Child(Taken, 2));
    EXPECT_EQ(Shown.GetSortedSelection(), std::vector<TVtNode> {Shown.Child(Taken, 2)});
    EXPECT_EQ(Shown.ExpandedNodes(), std::vector<TVtNode> {Taken});
    ASSERT_EQ(Built.TotalCount(), 2u);
    EXPECT_EQ(Built.NodeData<int>(Built.Child(TVtNode(), 0)), 99);
    EXPECT_EQ(Built.SelectedCount(), 1u);
    EXPECT_EQ(Built.ExpandedNodes(), std::vector<TVtNode> {Built.Child(TVtNode(), 0)});
}
