/*
 * Keeps a lazily filled tree as parallel arrays indexed by node number, with number 0 as the
 * hidden root. Each array holds one field: parent, position among siblings, child-list slot, state
 * bits, check type or check state. Child lists live in a pooled vector whose emptied slots, like
 * freed node numbers, are reused before anything grows. Structural edits (InsertNewNodes,
 * RemoveChildren, MoveTo, Sort, Arrange) bump FEdits and tell the observer before and after, or
 * collapse into one reset between BeginUpdate and EndUpdate. Children are counted on demand
 * through OnInitChildren, and check states follow radio and tri-state rules.
 */
#include "platform/vtree/VtNodeStore.h"

#include <QScopeGuard>

#include <algorithm>
#include <unordered_map>
#include <utility>

// Pushes the root's entry into every per-node array, so node numbers and array positions line up
// from the start and the first real node gets number 1.
TVtNodeStore::TVtNodeStore()
{
    // Number 0 is the invisible root: always live, initialised and expanded.
    FParent.push_back(TVtNode::kNil);
    FIndex.push_back(0);
    FChildListOf.push_back(kNoList);
    FStates.push_back(kLive | kInitialized | kChildrenInitialized | kExpanded);
    FCheckType.push_back(ctNone);
    FCheckState.push_back(csUncheckedNormal);
}

// Without an OnFreeNode handler nothing is walked.
TVtNodeStore::~TVtNodeStore()
{
    // Handlers see every node go, children first, as when the tree is cleared; the arrays free
    // themselves.
    if (!OnFreeNode)
        return;
    std::vector<std::uint32_t> Order;
    Order.reserve(FLiveCount);
    WalkCreated(kRootId, [&](std::uint32_t Id) { Order.push_back(Id); });
    // WalkCreated lists parents before their children, so walking Order backwards reports every
    // child before its parent.
    for (auto It = Order.rbegin(); It != Order.rend(); ++It)
        OnFreeNode(TVtNode(*It));
}

// Returns the node's child list, giving it one on first use: a released slot from FFreeLists if
// there is one, otherwise a new slot at the end of the pool. Growing the pool moves the lists, so
// a reference returned earlier must not be kept past another call that may add a slot.
std::vector<std::uint32_t>& TVtNodeStore::ChildList(std::uint32_t Id)
{
    if (FChildListOf[Id] == kNoList) {
        if (FFreeLists.empty()) {
            FChildListOf[Id] = static_cast<std::uint32_t>(FChildLists.size());
            FChildLists.emplace_back();
        } else {
            FChildListOf[Id] = FFreeLists.back();
            FFreeLists.pop_back();
        }
    }
    return FChildLists[FChildListOf[Id]];
}

// Hands an emptied child list back to the pool and unlinks it from the node; a non-root node also
// loses its has-children and expanded state, while the root keeps its fixed flags.
void TVtNodeStore::ReleaseChildListIfEmpty(std::uint32_t Id)
{
    const std::uint32_t Slot = FChildListOf[Id];
    if (Slot == kNoList || !FChildLists[Slot].empty())
        return;
    // Swapping with a temporary frees the list's capacity, so a reused slot starts without memory
    // left from an old list.
    std::vector<std::uint32_t>().swap(FChildLists[Slot]);
    FFreeLists.push_back(Slot);
    FChildListOf[Id] = kNoList;
    if (Id != kRootId)
        DropChildState(Id);
}

// Counts lazy children at most once, and only for a node that announced children and was never
// counted. The counted flag is set before the handler runs, so a handler that calls back into
// ChildCount returns at once.
void TVtNodeStore::InitChildren(std::uint32_t Id)
{
    if ((FStates[Id] & kHasChildren) == 0 || (FStates[Id] & kChildrenInitialized) != 0)
        return;
    FStates[Id] |= kChildrenInitialized;
    std::uint32_t Count = 0;
    if (OnInitChildren)
        OnInitChildren(Handle(Id), Count);
    // A count from the handler is used only when the handler did not add children itself; for
    // example a count of 3 creates children at positions 0 to 2. With no children either way, the
    // node stops claiming children and is reported as changed.
    if (Count > 0 && ChildListSize(Id) == 0)
        InsertNewNodes(Id, 0, Count);
    else if (ChildListSize(Id) == 0) {
        DropChildState(Id);
        Changed(Id);
    }
}

// Creates Count fresh children of Parent at Position and returns the number of the first. Numbers
// come from the back of FFreeIds first, then from new array entries. With two freed numbers and
// Count 5, Reused is 2, the arrays grow by 3, and the slots get the two freed numbers followed by
// OldSize, OldSize+1 and OldSize+2.
std::uint32_t TVtNodeStore::InsertNewNodes(
    std::uint32_t Parent, std::uint32_t Position, std::uint32_t Count)
{
    // The observer hears of the range before any array changes, so a view can still read the old
    // layout.
    AboutToInsert(Parent, Position, Position + Count - 1);
    // Reuse freed numbers first, then grow every array once.
    const std::size_t Reused = std::min<std::size_t>(FFreeIds.size(), Count);
    const std::size_t OldSize = FParent.size();
    const std::size_t NewSize = OldSize + (Count - Reused);
    FParent.resize(NewSize);
    FIndex.resize(NewSize);
    FChildListOf.resize(NewSize, kNoList);
    FStates.resize(NewSize, 0);
    FCheckType.resize(NewSize, ctNone);
    FCheckState.resize(NewSize, csUncheckedNormal);
    // Per-node data is sized with the arrays so it can be indexed by the same node number.
    if (FData)
        FData->Resize(NewSize);

    auto& List = ChildList(Parent);
    // Placeholders go in first and the pointer is taken afterwards, because the insert may
    // reallocate the list.
    List.insert(List.begin() + Position, Count, 0);
    std::uint32_t* Slot = List.data() + Position;
    for (std::size_t N = 0; N < Reused; ++N) {
        *Slot++ = FFreeIds.back();
        FFreeIds.pop_back();
    }
    for (std::size_t Id = OldSize; Id < NewSize; ++Id)
        *Slot++ = static_cast<std::uint32_t>(Id);
    // Reused numbers still carry their old values until this loop runs; every new child starts as
    // live only, neither initialised nor counted.
    for (Slot = List.data() + Position; Slot != List.data() + Position + Count; ++Slot) {
        const std::uint32_t Id = *Slot;
        FParent[Id] = Parent;
        FChildListOf[Id] = kNoList;
        FStates[Id] = kLive;
        FCheckType[Id] = ctNone;
        FCheckState[Id] = csUncheckedNormal;
    }
    const std::uint32_t First = List[Position];
    // Every sibling after Position has shifted by Count, so positions are rewritten from Position
    // onwards.
    Renumber(Parent, Position);
    FLiveCount += Count;
    // The root is skipped because its flags never change.
    if (Parent != kRootId)
        FStates[Parent] |= kHasChildren | kChildrenInitialized;
    Inserted();
    return First;
}

// Writes each child's list position into FIndex, from From to the end of the list. It must follow
// every insert, erase or reorder, since Index, sibling navigation, DeleteNode and MoveTo read
// FIndex rather than searching the list.
void TVtNodeStore::Renumber(std::uint32_t Parent, std::uint32_t From)
{
    if (FChildListOf[Parent] == kNoList)
        return;
    const auto& List = FChildLists[FChildListOf[Parent]];
    for (std::size_t N = From; N < List.size(); ++N)
        FIndex[List[N]] = static_cast<std::uint32_t>(N);
}

// Visits every created descendant of Id in pre-order (a parent before its children, siblings in
// list order), leaving out Id itself and never calling OnInitChildren. Each stack entry pairs a
// parent with the index of its next child to visit.
template <typename Visit> void TVtNodeStore::WalkCreated(std::uint32_t Id, Visit&& Action) const
{
    // Explicit stack: trees may be far deeper than the call stack allows.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> Stack;  // (parent, next child index)
    Stack.emplace_back(Id, 0);
    while (!Stack.empty()) {
        auto& [Parent, Next] = Stack.back();
        if (Next >= ChildListSize(Parent)) {
            Stack.pop_back();
            continue;
        }
        // Next is advanced here, before the push further down may reallocate the stack that the
        // Parent and Next references point into.
        const std::uint32_t Child = FChildLists[FChildListOf[Parent]][Next++];
        Action(Child);
        if (ChildListSize(Child) > 0)
            Stack.emplace_back(Child, 0);
    }
}

// Frees a node together with its created descendants, calling OnFreeNode for each just before its
// entries are reset. Removing the node from its parent's list is left to the caller. A leaf takes
// the short path without building an order.
void TVtNodeStore::FreeSubtree(std::uint32_t Id)
{
    if (ChildListSize(Id) == 0) {
        if (OnFreeNode)
            OnFreeNode(TVtNode(Id));
        FreeOne(Id);
        return;
    }
    std::vector<std::uint32_t> Order{Id};
    WalkCreated(Id, [&](std::uint32_t Child) { Order.push_back(Child); });
    // Children before their parents.
    for (auto It = Order.rbegin(); It != Order.rend(); ++It) {
        if (OnFreeNode)
            OnFreeNode(TVtNode(*It));
        FreeOne(*It);
    }
}

// Resets one node's entries and puts its number on FFreeIds, keeping the selection count, the
// focus and the expanded set in step. A focus lost here is only flagged; RemoveChildren reports
// it.
void TVtNodeStore::FreeOne(std::uint32_t Id)
{
    if ((FStates[Id] & kSelected) != 0)
        --FSelectedCount;
    if (FFocused == Id) {
        FFocused = TVtNode::kNil;
        FFocusChangedInUpdate = true;
    }
    if (FChildListOf[Id] != kNoList) {
        // The children in this list were already freed, because FreeSubtree works children first,
        // so only the slot is given back.
        FChildLists[FChildListOf[Id]].clear();
        ReleaseChildListIfEmpty(Id);
    }
    if (FData)
        FData->Reset(Id);
    // Taken out of FExpandedIds before the flags are zeroed; afterwards SetExpandedState would see
    // nothing to clear and the set would keep a dead number.
    SetExpandedState(Id, false);
    FParent[Id] = TVtNode::kNil;
    FStates[Id] = 0;
    FCheckType[Id] = ctNone;
    FCheckState[Id] = csUncheckedNormal;
    FFreeIds.push_back(Id);
    --FLiveCount;
}

// Removes Count neighbouring children of Parent starting at First, together with their subtrees;
// Parent must already have a child list. With children [a,b,c,d], First 1 and Count 2, b and c are
// freed, the list becomes [a,d], and d's index becomes 1.
void TVtNodeStore::RemoveChildren(std::uint32_t Parent, std::uint32_t First, std::uint32_t Count)
{
    if (Count == 0)
        return;
    // Remembering the focus lets a focus lost inside any freed subtree be reported once, after the
    // removal.
    const bool FocusBefore = FFocused != TVtNode::kNil;
    AboutToRemove(Parent, First, First + Count - 1);
    auto& List = FChildLists[FChildListOf[Parent]];
    for (std::uint32_t N = First; N < First + Count; ++N)
        FreeSubtree(List[N]);
    List.erase(List.begin() + First, List.begin() + First + Count);
    Renumber(Parent, First);
    // If the parent is left with no children, it also loses its expanded and has-children state.
    ReleaseChildListIfEmpty(Parent);
    Removed();
    if (FocusBefore && FFocused == TVtNode::kNil)
        ChangedFocus();
}

// Counts lazy children first, so asking for the count can create nodes.
std::uint32_t TVtNodeStore::ChildCount(TVtNode Node)
{
    if (!IsValidParent(Node))
        return 0;
    InitChildren(IdOrRoot(Node));
    return ChildListSize(IdOrRoot(Node));
}

// Grows or trims the list at its end, so going from 5 children to 2 removes positions 2 to 4.
void TVtNodeStore::SetChildCount(TVtNode Node, std::uint32_t Count)
{
    if (!IsValidParent(Node))
        return;
    const std::uint32_t Id = IdOrRoot(Node);
    // Marked as counted first, so a later ChildCount does not run OnInitChildren and replace the
    // count set here.
    FStates[Id] |= kChildrenInitialized;
    const std::uint32_t Current = ChildListSize(Id);
    if (Count > Current)
        InsertNewNodes(Id, Current, Count - Current);
    else if (Count < Current)
        RemoveChildren(Id, Count, Current - Count);
    else if (Count == 0 && Id != kRootId && (FStates[Id] & kHasChildren) != 0) {
        DropChildState(Id);
        Changed(Id);
    }
}

// Appends one child, after any lazy children.
TVtNode TVtNodeStore::AddChild(TVtNode Parent)
{
    if (!IsValidParent(Parent))
        return TVtNode();
    const std::uint32_t Id = IdOrRoot(Parent);
    // Lazy children are counted first; otherwise InsertNewNodes would mark the parent as counted
    // and they would never be created.
    InitChildren(Id);
    return TVtNode(InsertNewNodes(Id, ChildListSize(Id), 1));
}

TVtNode TVtNodeStore::InsertNode(TVtNode Target, TVtAttachMode Mode)
{
    if (!IsValidParent(Target) || Mode == amNoWhere)
        return TVtNode();
    // An empty target means the top level: amAddChildFirst puts the node first there, and every
    // other mode appends it.
    if (!Target)
        return Mode == amAddChildFirst ? TVtNode(InsertNewNodes(kRootId, 0, 1)) : AddChild(Target);
    switch (Mode) {
    case amInsertBefore:
        // amInsertBefore takes the target's own position among its siblings, while amInsertAfter
        // takes the position after it.
        return TVtNode(InsertNewNodes(FParent[Target.Id()], FIndex[Target.Id()], 1));
    case amInsertAfter:
        return TVtNode(InsertNewNodes(FParent[Target.Id()], FIndex[Target.Id()] + 1, 1));
    case amAddChildFirst:
        // Same reason as in AddChild: lazy children must exist before the parent is marked as
        // counted.
        InitChildren(Target.Id());
        return TVtNode(InsertNewNodes(Target.Id(), 0, 1));
    default:
        return AddChild(Target);
    }
}

void TVtNodeStore::DeleteNode(TVtNode Node)
{
    if (IsValid(Node))
        RemoveChildren(FParent[Node.Id()], FIndex[Node.Id()], 1);
}

// Removes every created child of the node, or of the top level when the handle is empty.
void TVtNodeStore::DeleteChildren(TVtNode Node)
{
    if (!IsValidParent(Node))
        return;
    const std::uint32_t Id = IdOrRoot(Node);
    RemoveChildren(Id, 0, ChildListSize(Id));
    // A node that announced children but was never counted has no list, so RemoveChildren did
    // nothing and the flag is cleared here.
    if (Id != kRootId && (FStates[Id] & kHasChildren) != 0) {
        // Children announced but never counted.
        DropChildState(Id);
        Changed(Id);
    }
}

// Deletes a set of nodes, skipping invalid handles and duplicates. A node that lies inside another
// listed node's subtree is left to that node's removal. Each parent's marked children are gathered
// into runs of neighbouring positions. For children [a,b,c,d,e] with b, c and e marked, the runs
// are (1,2) and (4,1); removing (4,1) first keeps position 1 correct for the other run.
void TVtNodeStore::DeleteNodes(const std::vector<TVtNode>& Nodes)
{
    std::vector<char> Marked(FParent.size(), 0);
    std::vector<std::uint32_t> Parents;
    for (const TVtNode Node : Nodes)
        if (IsValid(Node) && !Marked[Node.Id()]) {
            Marked[Node.Id()] = 1;
            Parents.push_back(FParent[Node.Id()]);
        }
    if (Parents.empty())
        return;
    // A node inside a marked subtree goes with it.
    auto InsideMarked = [&](std::uint32_t Id) {
        // Climbs from the node's parent up to the root, so the node's own mark is not counted.
        for (std::uint32_t Up = FParent[Id]; Up != kRootId; Up = FParent[Up])
            if (Marked[Up])
                return true;
        return false;
    };
    // Sorting and removing duplicates makes each parent's list get scanned only once.
    std::sort(Parents.begin(), Parents.end());
    Parents.erase(std::unique(Parents.begin(), Parents.end()), Parents.end());
    // Runs of neighbouring siblings are removed one by one, last first, so that views keep
    // everything else; with many runs one reset is cheaper than renumbering for each.
    struct TRun
    {
        std::uint32_t Parent, First, Count;
    };
    std::vector<TRun> Runs;
    for (const std::uint32_t Parent : Parents) {
        // Children of a parent that will itself be freed are skipped here; that parent's subtree
        // removal takes them.
        if (Parent != kRootId && InsideMarked(Parent))
            continue;
        if (Parent != kRootId && Marked[Parent])
            continue;
        const std::uint32_t Count = ChildListSize(Parent);
        for (std::uint32_t N = 0; N < Count; ++N) {
            if (!Marked[FChildLists[FChildListOf[Parent]][N]])
                continue;
            if (!Runs.empty() && Runs.back().Parent == Parent
                && Runs.back().First + Runs.back().Count == N)
                ++Runs.back().Count;
            else
                Runs.push_back({Parent, N, 1});
        }
    }
    constexpr std::size_t kRunsBeforeReset = 64;
    // Above 64 runs, the removals happen inside one update, so each one turns into a request for a
    // single reset instead of its own pair of notices.
    const bool Reset = Runs.size() > kRunsBeforeReset;
    if (Reset)
        BeginUpdate();
    for (auto Run = Runs.rbegin(); Run != Runs.rend(); ++Run)
        RemoveChildren(Run->Parent, Run->First, Run->Count);
    if (Reset)
        EndUpdate();
}

// Empties the whole tree as one reset; the root's list slot is released as well.
void TVtNodeStore::Clear()
{
    BeginUpdate();
    RemoveChildren(kRootId, 0, ChildListSize(kRootId));
    EndUpdate();
}

// Replaces this tree with Built's nodes by swapping every array and counter, so Built is left with
// this store's former contents. Handlers, the observer, the update depth and FEdits stay with each
// store. The observer sees a single reset.
void TVtNodeStore::TakeNodes(TVtNodeStore& Built)
{
    if (&Built == this)
        return;
    BeginUpdate();
    // With a free handler, the old nodes are freed and reported here first, which leaves Built
    // holding an empty tree after the swap.
    if (OnFreeNode)
        Clear();
    RequestReset();
    // Taken before the swap, so a focus or selection on either side counts as changed.
    const bool HadFocus = FFocused != TVtNode::kNil || Built.FFocused != TVtNode::kNil;
    const bool HadSelection = FSelectedCount > 0 || Built.FSelectedCount > 0;
    std::swap(FParent, Built.FParent);
    std::swap(FIndex, Built.FIndex);
    std::swap(FChildListOf, Built.FChildListOf);
    std::swap(FStates, Built.FStates);
    std::swap(FCheckType, Built.FCheckType);
    std::swap(FCheckState, Built.FCheckState);
    std::swap(FData, Built.FData);
    std::swap(FFreeIds, Built.FFreeIds);
    std::swap(FChildLists, Built.FChildLists);
    std::swap(FFreeLists, Built.FFreeLists);
    std::swap(FLiveCount, Built.FLiveCount);
    std::swap(FSelectedCount, Built.FSelectedCount);
    std::swap(FFocused, Built.FFocused);
    std::swap(FExpandedIds, Built.FExpandedIds);
    if (HadFocus)
        ChangedFocus();
    if (HadSelection)
        ChangedSelection(kRootId);
    EndUpdate();
}

// Moves Source, or with ChildrenOnly all of its children, under or beside Target, keeping subtrees
// whole. It returns false for an invalid source or target, amNoWhere, or a target inside the
// source's subtree, which includes the source itself. When there are no children to move, it
// returns true and changes nothing.
bool TVtNodeStore::MoveTo(TVtNode Source, TVtNode Target, TVtAttachMode Mode, bool ChildrenOnly)
{
    if (!IsValid(Source) || !IsValidParent(Target) || Mode == amNoWhere)
        return false;
    if (Target && IsInSubtree(Target, Source))
        return false;
    std::uint32_t NewParent;
    std::uint32_t Position;
    if (!Target) {
        NewParent = kRootId;
        Position = Mode == amAddChildFirst ? 0 : ChildListSize(kRootId);
    } else if (Mode == amInsertBefore || Mode == amInsertAfter) {
        NewParent = FParent[Target.Id()];
        // Before and after are positions in the target's parent; the child modes use the target's
        // own list, counting lazy children first.
        Position = FIndex[Target.Id()] + (Mode == amInsertAfter ? 1 : 0);
    } else {
        NewParent = Target.Id();
        InitChildren(NewParent);
        Position = Mode == amAddChildFirst ? 0 : ChildListSize(NewParent);
    }
    std::uint32_t OldParent = FParent[Source.Id()];
    std::uint32_t First = FIndex[Source.Id()];
    std::uint32_t Count = 1;
    if (ChildrenOnly) {
        InitChildren(Source.Id());
        OldParent = Source.Id();
        First = 0;
        Count = ChildListSize(Source.Id());
        if (Count == 0)
            return true;
    }

    AboutToChangeLayout();
    auto& OldList = FChildLists[FChildListOf[OldParent]];
    // Moved keeps a copy because the old list may be released below and its slot reused for the
    // new list.
    std::vector<std::uint32_t> Moved(OldList.begin() + First, OldList.begin() + First + Count);
    OldList.erase(OldList.begin() + First, OldList.begin() + First + Count);
    // In the same parent, erasing shifts later positions down. For example, with [a,b,c,d], moving
    // b after d gives Position 4; minus min(1,3) that is 3, and inserting into [a,c,d] gives
    // [a,c,d,b].
    if (OldParent == NewParent && Position > First)
        Position -= std::min(Count, Position - First);
    Renumber(OldParent, First);
    // The old list is released before the new one is fetched, so an emptied old parent loses its
    // expanded and has-children state and its slot can be taken at once.
    ReleaseChildListIfEmpty(OldParent);
    auto& NewList = ChildList(NewParent);
    NewList.insert(NewList.begin() + Position, Moved.begin(), Moved.end());
    for (const std::uint32_t Id : Moved)
        FParent[Id] = NewParent;
    Renumber(NewParent, Position);
    if (NewParent != kRootId)
        FStates[NewParent] |= kHasChildren | kChildrenInitialized;
    ChangedLayout();
    return true;
}

TVtNode TVtNodeStore::Parent(TVtNode Node) const
{
    return IsValid(Node) ? Handle(FParent[Node.Id()]) : TVtNode();
}

std::uint32_t TVtNodeStore::Index(TVtNode Node) const
{
    return IsValid(Node) ? FIndex[Node.Id()] : 0;
}

// Counts ancestors below the root, so a top-level node is level 0 and a grandchild of one is level
// 2.
std::uint32_t TVtNodeStore::Level(TVtNode Node) const
{
    if (!IsValid(Node))
        return 0;
    std::uint32_t Result = 0;
    for (std::uint32_t Up = FParent[Node.Id()]; Up != kRootId; Up = FParent[Up])
        ++Result;
    return Result;
}

// Fills Indexes with the ascending positions of the expanded created children; a node with no
// child list gives none.
void TVtNodeStore::GetExpandedChildIndexes(TVtNode Parent, std::vector<std::uint32_t>& Indexes) const
{
    Indexes.clear();
    if (!IsValidParent(Parent))
        return;
    const std::uint32_t Slot = FChildListOf[IdOrRoot(Parent)];
    if (Slot == kNoList)
        return;
    const std::vector<std::uint32_t>& Children = FChildLists[Slot];
    // Whichever is shorter: the list of expanded nodes (a parent of a hundred thousand children
    // few of which are expanded) or the children.
    if (FExpandedIds.size() < Children.size()) {
        const std::uint32_t Id = IdOrRoot(Parent);
        for (const std::uint32_t Each : FExpandedIds)
            if (FParent[Each] == Id)
                Indexes.push_back(FIndex[Each]);
        std::sort(Indexes.begin(), Indexes.end());
        return;
    }
    for (std::uint32_t Index = 0; Index < Children.size(); ++Index)
        if ((FStates[Children[Index]] & kExpanded) != 0)
            Indexes.push_back(Index);
}

TVtNode TVtNodeStore::GetFirstChild(TVtNode Node)
{
    return ChildCount(Node) > 0 ? Child(Node, 0) : TVtNode();
}

TVtNode TVtNodeStore::GetLastChild(TVtNode Node)
{
    const std::uint32_t Count = ChildCount(Node);
    return Count > 0 ? Child(Node, Count - 1) : TVtNode();
}

TVtNode TVtNodeStore::GetNextSibling(TVtNode Node) const
{
    return IsValid(Node) ? Child(Parent(Node), FIndex[Node.Id()] + 1) : TVtNode();
}

TVtNode TVtNodeStore::GetPreviousSibling(TVtNode Node) const
{
    if (!IsValid(Node) || FIndex[Node.Id()] == 0)
        return TVtNode();
    return Child(Parent(Node), FIndex[Node.Id()] - 1);
}

// Follows last children down from the top level, counting lazy children on the way, so the result
// is the last node in pre-order.
TVtNode TVtNodeStore::GetLast()
{
    TVtNode Result;
    for (TVtNode Next = GetLastChild(TVtNode()); Next; Next = GetLastChild(Next))
        Result = Next;
    return Result;
}

// Finds the pre-order successor: the first child if there is one, otherwise the next sibling of
// the node or of its nearest ancestor that has one. Lazy children are counted along the way.
TVtNode TVtNodeStore::GetNext(TVtNode Node)
{
    if (!IsValid(Node))
        return TVtNode();
    if (ChildCount(Node) > 0)
        return Child(Node, 0);
    for (TVtNode Up = Node; Up; Up = Parent(Up))
        if (const TVtNode Sibling = GetNextSibling(Up))
            return Sibling;
    return TVtNode();
}

// Finds the pre-order predecessor: the deepest last descendant of the previous sibling, otherwise
// the parent.
TVtNode TVtNodeStore::GetPrevious(TVtNode Node)
{
    if (!IsValid(Node))
        return TVtNode();
    TVtNode Result = GetPreviousSibling(Node);
    if (!Result)
        return Parent(Node);
    while (const TVtNode Last = GetLastChild(Result))
        Result = Last;
    return Result;
}

// Same walk as GetNext, but it only follows children that were already created and never calls
// OnInitChildren.
TVtNode TVtNodeStore::GetNextNoInit(TVtNode Node) const
{
    if (!IsValid(Node))
        return TVtNode();
    if (ChildListSize(Node.Id()) > 0)
        return Child(Node, 0);
    for (TVtNode Up = Node; Up; Up = Parent(Up))
        if (const TVtNode Sibling = GetNextSibling(Up))
            return Sibling;
    return TVtNode();
}

TVtNode TVtNodeStore::GetPreviousNoInit(TVtNode Node) const
{
    if (!IsValid(Node))
        return TVtNode();
    TVtNode Result = GetPreviousSibling(Node);
    if (!Result)
        return Parent(Node);
    while (ChildListSize(Result.Id()) > 0)
        Result = Child(Result, ChildListSize(Result.Id()) - 1);
    return Result;
}

// Walks down the last created children from the top level; it returns an empty handle when the top
// level has no children.
TVtNode TVtNodeStore::GetLastNoInit() const
{
    TVtNode Result;
    for (std::uint32_t Count = ChildListSize(kRootId); Count > 0; Count = ChildListSize(Result.Id()))
        Result = Child(Result, Count - 1);
    return Result;
}

// Descends only into an expanded node. The climb does not look at the ancestors' expansion, so the
// result follows the given node's own visibility.
TVtNode TVtNodeStore::GetNextVisible(TVtNode Node)
{
    if (!IsValid(Node))
        return TVtNode();
    if (Expanded(Node) && ChildCount(Node) > 0)
        return Child(Node, 0);
    for (TVtNode Up = Node; Up; Up = Parent(Up))
        if (const TVtNode Sibling = GetNextSibling(Up))
            return Sibling;
    return TVtNode();
}

// The previous sibling's last children are followed only while each node on the way is expanded
// and has a child.
TVtNode TVtNodeStore::GetPreviousVisible(TVtNode Node)
{
    if (!IsValid(Node))
        return TVtNode();
    TVtNode Result = GetPreviousSibling(Node);
    if (!Result)
        return Parent(Node);
    while (Expanded(Result))
        if (const TVtNode Last = GetLastChild(Result))
            Result = Last;
        else
            break;
    return Result;
}

TVtNode TVtNodeStore::GetLastVisible()
{
    TVtNode Result = GetLastChild(TVtNode());
    while (Result && Expanded(Result))
        if (const TVtNode Last = GetLastChild(Result))
            Result = Last;
        else
            break;
    return Result;
}

// True when every ancestor below the root is expanded; the node's own expanded state does not
// matter.
bool TVtNodeStore::IsVisible(TVtNode Node) const
{
    if (!IsValid(Node))
        return false;
    for (std::uint32_t Up = FParent[Node.Id()]; Up != kRootId; Up = FParent[Up])
        if ((FStates[Up] & kExpanded) == 0)
            return false;
    return true;
}

// A node counts as inside its own subtree.
bool TVtNodeStore::IsInSubtree(TVtNode Node, TVtNode Ancestor) const
{
    if (!IsValid(Node) || !IsValid(Ancestor))
        return false;
    for (std::uint32_t Up = Node.Id(); Up != kRootId; Up = FParent[Up])
        if (Up == Ancestor.Id())
            return true;
    return false;
}

// Initialises a node at most once; the flag is set before the handler runs, so re-entry does
// nothing. States starts with ivsHasChildren when created children exist. The handler may add lazy
// children, disabled, selected or expanded, and the last two go through the normal setters so
// counts and notices follow.
void TVtNodeStore::InitNode(TVtNode Node)
{
    if (!IsValid(Node) || (FStates[Node.Id()] & kInitialized) != 0)
        return;
    const std::uint32_t Id = Node.Id();
    FStates[Id] |= kInitialized;
    TVtInitStates States;
    if (ChildListSize(Id) > 0)
        States.Include(ivsHasChildren);
    if (OnInitNode)
        OnInitNode(Parent(Node), Node, States);
    if (States.Contains(ivsHasChildren))
        FStates[Id] |= kHasChildren;
    if (States.Contains(ivsDisabled))
        FStates[Id] |= kDisabled;
    if (States.Contains(ivsSelected))
        SetSelected(Node, true);
    if (States.Contains(ivsExpanded))
        SetExpanded(Node, true);
}

// Setting the flag announces lazy children and marks them as uncounted, so the next ChildCount
// asks OnInitChildren; clearing it deletes every created child.
void TVtNodeStore::SetHasChildren(TVtNode Node, bool Value)
{
    if (!IsValid(Node) || HasChildren(Node) == Value)
        return;
    if (Value) {
        FStates[Node.Id()] |= kHasChildren;
        FStates[Node.Id()] &= static_cast<std::uint16_t>(~kChildrenInitialized);
        Changed(Node.Id());
    } else
        DeleteChildren(Node);
}

// Expanding a node whose count, lazy or not, comes out as 0 does nothing; such a node also loses
// its has-children mark in InitChildren.
void TVtNodeStore::SetExpanded(TVtNode Node, bool Value)
{
    if (!IsValid(Node))
        return;
    // Whether a node has children is known once it is initialised.
    if (Value)
        InitNode(Node);
    if (Expanded(Node) == Value)
        return;
    if (Value && ChildCount(Node) == 0)
        return;
    ChangedExpansion(Node.Id(), Value);
}

// Expands the node and every descendant, or the whole tree for an empty handle, as one reset.
// GetNext counts lazy children, so each newly created child is visited too; the loop stops at the
// first node outside the subtree.
void TVtNodeStore::FullExpand(TVtNode Node)
{
    if (!IsValidParent(Node))
        return;
    BeginUpdate();
    RequestReset();
    // Expanding counts lazy children, so walk in tree order rather than over the created lists.
    if (Node)
        SetExpanded(Node, true);
    for (TVtNode Each = Node ? GetFirstChild(Node) : GetFirst();
         Each && (!Node || IsInSubtree(Each, Node)); Each = GetNext(Each))
        SetExpanded(Each, true);
    EndUpdate();
}

// Collapses the node and its created descendants, or every node for an empty handle, as one reset.
void TVtNodeStore::FullCollapse(TVtNode Node)
{
    if (!IsValidParent(Node))
        return;
    BeginUpdate();
    RequestReset();
    if (Node)
        ChangedExpansion(Node.Id(), false);
    if (Node)
        WalkCreated(Node.Id(), [this](std::uint32_t Id) { SetExpandedState(Id, false); });
    else {
        // Every expanded node is below the root: the list names them all.
        for (const std::uint32_t Id : FExpandedIds)
            FStates[Id] &= static_cast<std::uint16_t>(~kExpanded);
        FExpandedIds.clear();
    }
    EndUpdate();
}

void TVtNodeStore::SetDisabled(TVtNode Node, bool Value)
{
    if (!IsValid(Node) || Disabled(Node) == Value)
        return;
    // Toggling is enough because the early return has already ensured the flag differs from Value.
    FStates[Node.Id()] ^= kDisabled;
    Changed(Node.Id());
}

// Changes only the flag and FSelectedCount, sending no notice; callers report the change, once per
// bulk operation.
void TVtNodeStore::SetSelectedRaw(std::uint32_t Id, bool Value)
{
    if (((FStates[Id] & kSelected) != 0) == Value)
        return;
    FStates[Id] ^= kSelected;
    if (Value)
        ++FSelectedCount;
    else
        --FSelectedCount;
}

void TVtNodeStore::SetSelected(TVtNode Node, bool Value)
{
    if (!IsValid(Node) || Selected(Node) == Value)
        return;
    SetSelectedRaw(Node.Id(), Value);
    ChangedSelection(Node.Id());
}

// Only created nodes are walked; the root number in the notice stands for the whole tree.
void TVtNodeStore::ClearSelection()
{
    if (FSelectedCount == 0)
        return;
    WalkCreated(kRootId, [this](std::uint32_t Id) { SetSelectedRaw(Id, false); });
    ChangedSelection(kRootId);
}

void TVtNodeStore::SelectAll()
{
    WalkCreated(kRootId, [this](std::uint32_t Id) { SetSelectedRaw(Id, true); });
    ChangedSelection(kRootId);
}

void TVtNodeStore::InvertSelection()
{
    WalkCreated(kRootId, [this](std::uint32_t Id) {
        SetSelectedRaw(Id, (FStates[Id] & kSelected) == 0);
    });
    ChangedSelection(kRootId);
}

// Returns the selected nodes in pre-order; there are exactly FSelectedCount of them, which sizes
// the reservation.
std::vector<TVtNode> TVtNodeStore::GetSortedSelection() const
{
    std::vector<TVtNode> Result;
    Result.reserve(FSelectedCount);
    if (FSelectedCount > 0)
        WalkCreated(kRootId, [&](std::uint32_t Id) {
            if ((FStates[Id] & kSelected) != 0)
                Result.emplace_back(Id);
        });
    return Result;
}

void TVtNodeStore::SetFocusedNode(TVtNode Node)
{
    // An empty handle passes this check; any other handle must be a valid node.
    if ((Node && !IsValid(Node)) || Node.Id() == FFocused)
        return;
    FFocused = Node.Id();
    ChangedFocus();
}

TVtCheckType TVtNodeStore::CheckType(TVtNode Node) const
{
    return IsValid(Node) ? static_cast<TVtCheckType>(FCheckType[Node.Id()]) : ctNone;
}

void TVtNodeStore::SetCheckType(TVtNode Node, TVtCheckType Type)
{
    if (!IsValid(Node) || CheckType(Node) == Type)
        return;
    FCheckType[Node.Id()] = Type;
    Changed(Node.Id());
}

// Sets the check type of every created child of Parent and the state that StateOf gives for each
// index. A state above csMixedPressed leaves that child's state unchanged. No OnChecking,
// OnChecked or propagation runs; the observer gets one data change, or the flag is reported when
// an enclosing update ends.
void TVtNodeStore::SetChildChecks(
    TVtNode Parent, TVtCheckType Type, const std::function<TVtCheckState(std::uint32_t Index)>& StateOf)
{
    if (!IsValidParent(Parent) || FChildListOf[IdOrRoot(Parent)] == kNoList)
        return;
    const std::vector<std::uint32_t>& Children = FChildLists[FChildListOf[IdOrRoot(Parent)]];
    for (std::uint32_t Index = 0; Index < Children.size(); ++Index) {
        const TVtCheckState State = StateOf(Index);
        FCheckType[Children[Index]] = Type;
        if (State <= csMixedPressed)
            FCheckState[Children[Index]] = State;
    }
    if (Children.empty())
        return;
    BeginUpdate();
    FDataChangedInUpdate = true;
    EndUpdate();
}

TVtCheckState TVtNodeStore::CheckState(TVtNode Node) const
{
    return IsValid(Node) ? static_cast<TVtCheckState>(FCheckState[Node.Id()]) : csUncheckedNormal;
}

// Sets the state with a change notice but without OnChecking, radio or tri-state rules.
void TVtNodeStore::SetCheckStateDirect(TVtNode Node, TVtCheckState State)
{
    if (IsValid(Node) && State <= csMixedPressed)
        SetCheckAndNotify(Node.Id(), State);
}

void TVtNodeStore::SetCheckAndNotify(std::uint32_t Id, TVtCheckState State)
{
    if (FCheckState[Id] == State)
        return;
    FCheckState[Id] = State;
    Changed(Id);
}

// Returns false for an invalid node, a node with no check type, a state out of range or a veto
// from OnChecking, which may also change the state to set. Checking a radio button unchecks its
// radio siblings. With AutoTristateTracking, a tri-state box with a definite state pushes that
// state down, and boxes recompute their tri-state ancestors.
bool TVtNodeStore::SetCheckState(TVtNode Node, TVtCheckState State)
{
    if (!IsValid(Node) || CheckType(Node) == ctNone || State > csMixedPressed)
        return false;
    TVtCheckState NewState = State;
    if (OnChecking && !OnChecking(Node, NewState))
        return false;
    const std::uint32_t Id = Node.Id();
    const TVtCheckType Type = CheckType(Node);
    {
        // The boxes that follow this one are told of together, also when a handler of OnInitNode
        // throws on the way.
        BeginChangeBatch();
        // The guard ends the batch when the block is left, by return or by exception, so the batch
        // depth cannot stay raised. One changed box is reported as NodeChanged and several as
        // AllNodesChanged.
        const auto Told = qScopeGuard([this] { EndChangeBatch(); });
        SetCheckAndNotify(Id, NewState);
        // Checking may visit a lazy parent whose children were never created; only created
        // siblings are unchecked.
        if (Type == ctRadioButton && IsChecked(NewState)) {
            const std::uint32_t Parent = FParent[Id];
            for (std::uint32_t N = 0; N < ChildListSize(Parent); ++N) {
                const std::uint32_t Sibling = FChildLists[FChildListOf[Parent]][N];
                if (Sibling != Id && FCheckType[Sibling] == ctRadioButton)
                    SetCheckAndNotify(Sibling, csUncheckedNormal);
            }
        }
        if (AutoTristateTracking && (Type == ctCheckBox || Type == ctTriStateCheckBox)) {
            if (Type == ctTriStateCheckBox && NewState != csMixedNormal
                && NewState != csMixedPressed)
                PropagateDown(Id, IsChecked(NewState) ? csCheckedNormal : csUncheckedNormal);
            PropagateUp(FParent[Id]);
        }
    }
    if (OnChecked)
        OnChecked(Node);
    return true;
}

// Gives State to every created check-box descendant. The descent passes only through tri-state
// children, so a plain box child is set but its own children are not.
void TVtNodeStore::PropagateDown(std::uint32_t Id, TVtCheckState State)
{
    std::vector<std::uint32_t> Stack{Id};
    while (!Stack.empty()) {
        const std::uint32_t Parent = Stack.back();
        Stack.pop_back();
        for (std::uint32_t N = 0; N < ChildListSize(Parent); ++N) {
            const std::uint32_t Child = FChildLists[FChildListOf[Parent]][N];
            // The handler gives the child its check type; run it before the state is set.
            InitNode(TVtNode(Child));
            if (FCheckType[Child] == ctCheckBox || FCheckType[Child] == ctTriStateCheckBox)
                SetCheckAndNotify(Child, State);
            if (FCheckType[Child] == ctTriStateCheckBox)
                Stack.push_back(Child);
        }
    }
}

// Recomputes each tri-state ancestor from its box children, climbing while the parents are
// tri-state. For example, one checked and one unchecked child give mixed; all checked give
// checked. A child that is neither checked nor unchecked counts as both.
void TVtNodeStore::PropagateUp(std::uint32_t Parent)
{
    for (; Parent != kRootId && FCheckType[Parent] == ctTriStateCheckBox; Parent = FParent[Parent]) {
        bool AnyChecked = false;
        bool AnyUnchecked = false;
        bool AnyBox = false;
        for (std::uint32_t N = 0; N < ChildListSize(Parent); ++N) {
            const std::uint32_t Child = FChildLists[FChildListOf[Parent]][N];
            const auto Type = FCheckType[Child];
            if (Type != ctCheckBox && Type != ctTriStateCheckBox)
                continue;
            AnyBox = true;
            const auto State = static_cast<TVtCheckState>(FCheckState[Child]);
            if (IsChecked(State))
                AnyChecked = true;
            else if (State == csUncheckedNormal || State == csUncheckedPressed)
                AnyUnchecked = true;
            else
                AnyChecked = AnyUnchecked = true;
        }
        // A parent with no box children keeps its state, and the climb stops there.
        if (!AnyBox)
            return;
        const TVtCheckState State = AnyChecked && AnyUnchecked ? csMixedNormal
                                    : AnyChecked               ? csCheckedNormal
                                                               : csUncheckedNormal;
        // An unchanged parent means nothing above it can change either, so the climb stops.
        if (FCheckState[Parent] == State)
            return;
        SetCheckAndNotify(Parent, State);
    }
}

// Orders the created children of Parent, and with Recursive of every created descendant that has
// at least two children, using OnCompareNodes. It does nothing without a compare handler.
// stable_sort keeps nodes that compare equal in their old order, and descending order uses Result
// > 0.
void TVtNodeStore::Sort(TVtNode Parent, int Column, TVtSortDirection Direction, bool Recursive)
{
    if (!OnCompareNodes || !IsValidParent(Parent))
        return;
    const std::uint32_t Top = IdOrRoot(Parent);
    std::vector<std::uint32_t> Parents{Top};
    if (Recursive)
        WalkCreated(Top, [&](std::uint32_t Id) {
            if (ChildListSize(Id) > 1)
                Parents.push_back(Id);
        });
    // The compare event reads node data: initialise every node it will see first.
    for (const std::uint32_t Id : Parents)
        for (std::uint32_t N = 0; N < ChildListSize(Id); ++N)
            InitNode(TVtNode(FChildLists[FChildListOf[Id]][N]));
    // Initialising runs before the layout notice, so any changes the init handlers make are
    // reported outside it.
    AboutToChangeLayout();
    for (const std::uint32_t Id : Parents) {
        if (ChildListSize(Id) < 2)
            continue;
        auto& List = FChildLists[FChildListOf[Id]];
        std::stable_sort(List.begin(), List.end(), [&](std::uint32_t Left, std::uint32_t Right) {
            const int Result = OnCompareNodes(TVtNode(Left), TVtNode(Right), Column);
            return Direction == sdAscending ? Result < 0 : Result > 0;
        });
        Renumber(Id, 0);
    }
    ChangedLayout();
}

// Reorders the created children of Parent: Order[N] is the old position of the node that goes to
// position N, so [a,b,c] with Order {2,0,1} becomes [c,a,b]. Order must be a permutation of 0 to
// Count-1; otherwise the result is false and the tree is left untouched.
bool TVtNodeStore::Arrange(TVtNode Parent, const std::vector<std::uint32_t>& Order)
{
    if (!IsValidParent(Parent))
        return false;
    const std::uint32_t Id = IdOrRoot(Parent);
    const std::uint32_t Count = ChildListSize(Id);
    if (Order.size() != Count)
        return false;
    std::vector<bool> Taken(Count, false);
    for (const std::uint32_t From : Order) {
        if (From >= Count || Taken[From])
            return false;
        Taken[From] = true;
    }
    if (Count < 2)
        return true;
    AboutToChangeLayout();
    auto& List = FChildLists[FChildListOf[Id]];
    std::vector<std::uint32_t> Arranged(Count);
    for (std::uint32_t N = 0; N < Count; ++N)
        Arranged[N] = List[Order[N]];
    List = std::move(Arranged);
    Renumber(Id, 0);
    ChangedLayout();
    return true;
}

// Updates nest; only the outermost EndUpdate reports anything.
void TVtNodeStore::BeginUpdate()
{
    ++FUpdateCount;
}

// Surplus calls at depth zero are ignored. The flags are cleared even without an observer. A reset
// replaces every other notice, because views reload everything after ResetEnds.
void TVtNodeStore::EndUpdate()
{
    if (FUpdateCount == 0 || --FUpdateCount > 0)
        return;
    const bool Reset = FResetBegun;
    const bool Data = FDataChangedInUpdate;
    const bool Selection = FSelectionChangedInUpdate;
    const bool Focus = FFocusChangedInUpdate;
    FResetBegun = FDataChangedInUpdate = FSelectionChangedInUpdate = FFocusChangedInUpdate = false;
    if (!FObserver)
        return;
    if (Reset) {
        FObserver->ResetEnds();
        return;
    }
    if (Data)
        FObserver->AllNodesChanged();
    if (Selection)
        FObserver->SelectionChanged(TVtNode());
    if (Focus)
        FObserver->FocusChanged(FocusedNode());
}

void TVtNodeStore::InvalidateNode(TVtNode Node)
{
    if (IsValid(Node))
        Changed(Node.Id());
}

// Always counts an edit. Inside an update it sends ResetBegins once, which EndUpdate pairs with
// ResetEnds; outside an update it only counts.
void TVtNodeStore::RequestReset()
{
    ++FEdits;
    if (FUpdateCount > 0 && !FResetBegun) {
        FResetBegun = true;
        if (FObserver)
            FObserver->ResetBegins();
    }
}

// Inside an update, an insert becomes part of a reset and the matching Inserted stays silent.
void TVtNodeStore::AboutToInsert(std::uint32_t Parent, std::uint32_t First, std::uint32_t Last)
{
    ++FEdits;
    if (FUpdateCount > 0)
        RequestReset();
    else if (FObserver)
        FObserver->NodesAboutToBeInserted(Handle(Parent), First, Last);
}

void TVtNodeStore::Inserted()
{
    if (FUpdateCount == 0 && FObserver)
        FObserver->NodesInserted();
}

// Removals follow the same rule as inserts: a reset inside an update, a begin and end pair
// outside.
void TVtNodeStore::AboutToRemove(std::uint32_t Parent, std::uint32_t First, std::uint32_t Last)
{
    ++FEdits;
    if (FUpdateCount > 0)
        RequestReset();
    else if (FObserver)
        FObserver->NodesAboutToBeRemoved(Handle(Parent), First, Last);
}

void TVtNodeStore::Removed()
{
    if (FUpdateCount == 0 && FObserver)
        FObserver->NodesRemoved();
}

// Reordering follows the same rule: a reset inside an update, a layout begin and end pair outside.
void TVtNodeStore::AboutToChangeLayout()
{
    ++FEdits;
    if (FUpdateCount > 0)
        RequestReset();
    else if (FObserver)
        FObserver->LayoutAboutToChange();
}

void TVtNodeStore::ChangedLayout()
{
    if (FUpdateCount == 0 && FObserver)
        FObserver->LayoutChanged();
}

// Inside an update, every change is folded into one data flag. Outside, root changes are not
// reported, and inside a change batch only the count and the first changed number are kept; two
// changes in one batch end as AllNodesChanged.
void TVtNodeStore::Changed(std::uint32_t Id)
{
    ++FEdits;
    if (FUpdateCount > 0)
        FDataChangedInUpdate = true;
    else if (Id == kRootId)
        return;
    else if (FChangeBatch > 0) {
        if (FBatchChanges++ == 0)
            FBatchChanged = Id;
    } else if (FObserver)
        FObserver->NodeChanged(TVtNode(Id));
}

// Only the outermost end reports, and FBatchChanged goes back to the root number for the next
// batch.
void TVtNodeStore::EndChangeBatch()
{
    if (FChangeBatch == 0 || --FChangeBatch > 0)
        return;
    const std::uint32_t Changes = std::exchange(FBatchChanges, 0);
    const std::uint32_t First = std::exchange(FBatchChanged, kRootId);
    if (!FObserver || Changes == 0)
        return;
    if (Changes == 1)
        FObserver->NodeChanged(TVtNode(First));
    else
        FObserver->AllNodesChanged();
}

void TVtNodeStore::ChangedSelection(std::uint32_t Id)
{
    if (FUpdateCount > 0)
        FSelectionChangedInUpdate = true;
    else if (FObserver)
        FObserver->SelectionChanged(Handle(Id));
}

void TVtNodeStore::ChangedFocus()
{
    if (FUpdateCount > 0)
        FFocusChangedInUpdate = true;
    else if (FObserver)
        FObserver->FocusChanged(FocusedNode());
}

// Inside an update, an expansion change becomes part of a reset. The state is set before the
// notice so the observer reads the new value.
void TVtNodeStore::ChangedExpansion(std::uint32_t Id, bool Expanded)
{
    if (FUpdateCount > 0)
        RequestReset();
    SetExpandedState(Id, Expanded);
    if (FUpdateCount == 0 && FObserver)
        FObserver->ExpandedChanged(TVtNode(Id), Expanded);
}

// The root is never stored; for every other node FExpandedIds is kept equal to the set of nodes
// whose expanded bit is set.
void TVtNodeStore::SetExpandedState(std::uint32_t Id, bool Value)
{
    if (Id == kRootId || ((FStates[Id] & kExpanded) != 0) == Value)
        return;
    FStates[Id] ^= kExpanded;
    if (Value)
        FExpandedIds.insert(Id);
    else
        FExpandedIds.erase(Id);
}

void TVtNodeStore::DropChildState(std::uint32_t Id)
{
    SetExpandedState(Id, false);
    FStates[Id] &= static_cast<std::uint16_t>(~kHasChildren);
}

// Returns the listed expanded nodes in tree order; the ancestors that ExpandedLinks adds only to
// keep the path are left out.
std::vector<TVtNode> TVtNodeStore::ExpandedNodes() const
{
    const std::vector<TExpandedLink> Links = ExpandedLinks();
    std::vector<TVtNode> Result;
    Result.reserve(FExpandedIds.size());
    for (const std::size_t Position : TreeOrder(Links))
        if (Links[Position].Listed)
            Result.push_back(Links[Position].Node);
    return Result;
}

// For each wanted expanded node, adds a link for it and for each ancestor up to the first one
// already seen. A link carries the node, its parent (empty at top level), its index and whether it
// was wanted. With A > B > C where B and C are expanded and C comes first, the links are C, B
// (listed) and A (not listed); visiting B later adds nothing.
std::vector<TVtNodeStore::TExpandedLink> TVtNodeStore::ExpandedLinks(
    const std::function<bool(TVtNode)>& Wanted) const
{
    // Listing a node lists its ancestors too, so the climb ends at the first node listed before;
    // a listed node may have been reached first as an ancestor of another.
    std::vector<bool> Listed(FParent.size());
    for (const std::uint32_t Id : FExpandedIds)
        Listed[Id] = (FStates[Id] & kExpanded) != 0 && (!Wanted || Wanted(TVtNode(Id)));
    std::vector<TExpandedLink> Links;
    std::vector<bool> Seen(FParent.size());
    for (const std::uint32_t Id : FExpandedIds) {
        if (!Listed[Id])
            continue;
        for (std::uint32_t Node = Id; Node != kRootId && !Seen[Node]; Node = FParent[Node]) {
            Seen[Node] = true;
            const std::uint32_t Parent = FParent[Node];
            Links.push_back(
                {TVtNode(Node), Parent == kRootId ? TVtNode() : TVtNode(Parent), FIndex[Node], Listed[Node]});
        }
    }
    return Links;
}

// Sorts link positions by parent number and then by index, groups them into one range per parent,
// and walks from the top level down with an explicit stack, which gives pre-order. A link is
// reached only if its parent is the top level or another link, which ExpandedLinks ensures.
std::vector<std::size_t> TVtNodeStore::TreeOrder(const std::vector<TExpandedLink>& Links)
{
    // Each parent's children in their order, then from the top level down.
    std::vector<std::size_t> ByParent(Links.size());
    for (std::size_t Position = 0; Position < Links.size(); ++Position)
        ByParent[Position] = Position;
    std::sort(ByParent.begin(), ByParent.end(), [&Links](std::size_t Left, std::size_t Right) {
        const TExpandedLink& A = Links[Left];
        const TExpandedLink& B = Links[Right];
        return A.Parent.Id() != B.Parent.Id() ? A.Parent.Id() < B.Parent.Id() : A.Index < B.Index;
    });
    std::unordered_map<std::uint32_t, std::pair<std::size_t, std::size_t>> Children;  // by parent
    for (std::size_t Begin = 0; Begin < ByParent.size();) {
        std::size_t End = Begin + 1;
        const TVtNode Parent = Links[ByParent[Begin]].Parent;
        while (End < ByParent.size() && Links[ByParent[End]].Parent == Parent)
            ++End;
        // Maps a parent number to its range [Begin, End) in ByParent.
        Children.emplace(Parent.Id(), std::make_pair(Begin, End));
        Begin = End;
    }
    std::vector<std::size_t> Result;
    Result.reserve(Links.size());
    std::vector<std::pair<std::size_t, std::size_t>> Stack;
    const auto Enter = [&](std::uint32_t Parent) {
        if (const auto Found = Children.find(Parent); Found != Children.end())
            Stack.push_back(Found->second);
    };
    // Top-level links carry the empty handle as their parent, so entering with its number starts
    // at the top level.
    Enter(TVtNode().Id());
    while (!Stack.empty()) {
        auto& [Next, End] = Stack.back();
        if (Next == End) {
            Stack.pop_back();
            continue;
        }
        const std::size_t Position = ByParent[Next++];
        Result.push_back(Position);
        // Pushing the node's own children right after emitting it puts them before its later
        // siblings; Next was advanced before this push can move the stack.
        Enter(Links[Position].Node.Id());
    }
    return Result;
}
