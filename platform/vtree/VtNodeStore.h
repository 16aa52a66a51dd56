#pragma once
#include "platform/vtree/VtNode.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <unordered_set>
#include <vector>

// Told by a TVtNodeStore of every change, so that an item model can keep its views up to date.
// The "About" calls come before the store changes, the others after. Between BeginUpdate and
// EndUpdate the store reports structural changes as one reset (ResetBegins at the first one,
// ResetEnds at the last EndUpdate) and data changes as one AllNodesChanged at the end.
class IVtNodeObserver
{
public:
    virtual ~IVtNodeObserver() = default;
    virtual void NodesAboutToBeInserted(TVtNode Parent, std::uint32_t First, std::uint32_t Last) = 0;
    virtual void NodesInserted() = 0;
    virtual void NodesAboutToBeRemoved(TVtNode Parent, std::uint32_t First, std::uint32_t Last) = 0;
    virtual void NodesRemoved() = 0;
    // Nodes change place (move, sort) without any node being created or deleted.
    virtual void LayoutAboutToChange() = 0;
    virtual void LayoutChanged() = 0;
    virtual void ResetBegins() = 0;
    virtual void ResetEnds() = 0;
    virtual void NodeChanged(TVtNode Node) = 0;
    virtual void AllNodesChanged() = 0;
    virtual void ExpandedChanged(TVtNode Node, bool Expanded) = 0;
    // Node is nil when many nodes changed at once.
    virtual void SelectionChanged(TVtNode Node) = 0;
    virtual void FocusChanged(TVtNode Node) = 0;
};

// Per-node data of one type, kept in one flat vector beside the node arrays.
class TVtNodeDataColumn
{
public:
    virtual ~TVtNodeDataColumn() = default;
    virtual std::type_index Type() const = 0;
    virtual void Resize(std::size_t Count) = 0;
    // Gives the slot a default-constructed value again.
    virtual void Reset(std::uint32_t Id) = 0;
};

template <typename T> class TVtTypedNodeData final : public TVtNodeDataColumn
{
public:
    std::type_index Type() const override { return typeid(T); }
    void Resize(std::size_t Count) override { FValues.resize(Count); }
    void Reset(std::uint32_t Id) override { FValues[Id] = T(); }
    T& At(std::uint32_t Id) { return FValues[Id]; }

private:
    std::vector<T> FValues;
};

// The nodes of a tree, kept flat: every node is a number into a handful of parallel arrays
// (parent, index among its siblings, child list, states, check type and state) and into the
// vector of the node data type, so that a million nodes cost a few tens of bytes each. The child
// lists exist only for nodes that have children.
//
// Nodes may be created uninitialised (SetRootNodeCount, SetChildCount): the store calls
// OnInitNode the first time a node is asked for through InitNode, and OnInitChildren the first
// time the children of a node that has children but no child count yet are needed.
//
// Handles of other stores, of deleted nodes or of nodes past the arrays are refused: queries
// answer nil, 0 or false and changes do nothing. One thread; every event runs on the caller's
// stack and must not delete the node it is called for.
class TVtNodeStore
{
public:
    TVtNodeStore();
    ~TVtNodeStore();
    TVtNodeStore(const TVtNodeStore&) = delete;
    TVtNodeStore& operator=(const TVtNodeStore&) = delete;

    // Observer: borrowed; it must outlive the store or be unset first.
    void SetObserver(IVtNodeObserver* Observer) { FObserver = Observer; }

    // Events.
    std::function<void(TVtNode Parent, TVtNode Node, TVtInitStates& States)> OnInitNode;
    std::function<void(TVtNode Node, std::uint32_t& ChildCount)> OnInitChildren;
    std::function<void(TVtNode Node)> OnFreeNode;
    // Below zero when Node1 goes before Node2, zero when they are equal.
    std::function<int(TVtNode Node1, TVtNode Node2, int Column)> OnCompareNodes;
    // May change the new state or refuse the change by returning false.
    std::function<bool(TVtNode Node, TVtCheckState& NewState)> OnChecking;
    std::function<void(TVtNode Node)> OnChecked;

    // A user's check of a tri-state box also sets the boxes below it, and the boxes above follow
    // their children (all checked, all unchecked, otherwise mixed). On by default.
    bool AutoTristateTracking = true;

    // Per-node data: a value of T for every node, default-constructed on creation and reset on
    // deletion. Choosing a type drops the values of the type chosen before.
    template <typename T> void SetNodeDataType()
    {
        auto Column = std::make_unique<TVtTypedNodeData<T>>();
        Column->Resize(FParent.size());
        FData = std::move(Column);
    }
    // REQUIRES: T is the type given to SetNodeDataType and Node is valid.
    template <typename T> T& NodeData(TVtNode Node)
    {
        if (!FData || FData->Type() != typeid(T) || !IsValid(Node))
            throw std::logic_error("TVtNodeStore::NodeData: no such node or data type");
        return static_cast<TVtTypedNodeData<T>&>(*FData).At(Node.Id());
    }
    bool HasNodeData() const { return FData != nullptr; }

    bool IsValid(TVtNode Node) const
    {
        return Node && Node.Id() != kRootId && Node.Id() < FStates.size()
               && (FStates[Node.Id()] & kLive) != 0;
    }
    std::uint32_t TotalCount() const { return FLiveCount; }

    // Structure. Growing a count adds uninitialised nodes at the end, shrinking deletes the last
    // ones; the nodes that remain keep their data and states.
    std::uint32_t RootNodeCount() const { return ChildListSize(kRootId); }
    void SetRootNodeCount(std::uint32_t Count) { SetChildCount(TVtNode(), Count); }
    // The number of children; initialises them first when the node has children not yet counted.
    std::uint32_t ChildCount(TVtNode Node);
    void SetChildCount(TVtNode Node, std::uint32_t Count);
    // A new uninitialised node at the end of Parent's children (nil: the top level).
    TVtNode AddChild(TVtNode Parent);
    // A new uninitialised node placed by Mode relative to Target (nil Target: the top level;
    // amNoWhere gives nil).
    TVtNode InsertNode(TVtNode Target, TVtAttachMode Mode);
    // Deletes the node and everything below it; OnFreeNode runs for each, children first.
    void DeleteNode(TVtNode Node);
    void DeleteChildren(TVtNode Node);
    // Deletes several nodes (and their subtrees) at once; nodes below another listed node and
    // repeated nodes are allowed.
    void DeleteNodes(const std::vector<TVtNode>& Nodes);
    void Clear();
    // Takes every node of Built in place of this store's own (which are deleted, OnFreeNode
    // running for each when set): their structure, states, check boxes, focus, selection and
    // data, with the data type. Built is left with what this store held (no nodes when
    // OnFreeNode is set), to be freed where that suits. The views see one reset; the events and
    // observers of both stores stay theirs. For a tree built on another thread (in a store of its
    // own, without an observer) and shown at once.
    void TakeNodes(TVtNodeStore& Built);
    // Moves Source (or, with ChildrenOnly, its children) to the place Mode gives relative to
    // Target (nil Target: the top level, at its start for amAddChildFirst, else at its end).
    // False, with nothing changed, for amNoWhere, a nil Source, or a Target in the moved subtree.
    bool MoveTo(TVtNode Source, TVtNode Target, TVtAttachMode Mode, bool ChildrenOnly);

    // Navigation. Parent is nil for a top-level node.
    TVtNode Parent(TVtNode Node) const;
    std::uint32_t Index(TVtNode Node) const;
    std::uint32_t Level(TVtNode Node) const;
    // The children created so far, without asking OnInitChildren.
    std::uint32_t CreatedChildCount(TVtNode Node) const
    {
        return IsValidParent(Node) ? ChildListSize(IdOrRoot(Node)) : 0;
    }
    // The node has children that OnInitChildren has not yet counted.
    bool HasUncountedChildren(TVtNode Node) const
    {
        return IsValid(Node) && (FStates[Node.Id()] & (kHasChildren | kChildrenInitialized))
                                    == kHasChildren;
    }
    // The child at Index of Parent (nil: the top level), nil when there is none. Does not
    // initialise children.
    TVtNode Child(TVtNode Parent, std::uint32_t Index) const
    {
        if (!IsValidParent(Parent))
            return TVtNode();
        const std::uint32_t Slot = FChildListOf[IdOrRoot(Parent)];
        if (Slot == kNoList || Index >= FChildLists[Slot].size())
            return TVtNode();
        return TVtNode(FChildLists[Slot][Index]);
    }
    // The indexes, in order, of the children of Parent (nil: the top level) that are expanded,
    // among the children created so far.
    void GetExpandedChildIndexes(TVtNode Parent, std::vector<std::uint32_t>& Indexes) const;
    TVtNode GetFirstChild(TVtNode Node);
    TVtNode GetLastChild(TVtNode Node);
    TVtNode GetNextSibling(TVtNode Node) const;
    TVtNode GetPreviousSibling(TVtNode Node) const;
    // Tree order (parent before children), initialising children on the way.
    TVtNode GetFirst() { return GetFirstChild(TVtNode()); }
    TVtNode GetLast();
    TVtNode GetNext(TVtNode Node);
    TVtNode GetPrevious(TVtNode Node);
    // Tree order over the nodes created so far; counts and initialises nothing.
    TVtNode GetNextNoInit(TVtNode Node) const;
    TVtNode GetPreviousNoInit(TVtNode Node) const;
    TVtNode GetLastNoInit() const;
    // Tree order over the nodes whose ancestors are all expanded.
    TVtNode GetFirstVisible() { return GetFirst(); }
    TVtNode GetNextVisible(TVtNode Node);
    TVtNode GetPreviousVisible(TVtNode Node);
    TVtNode GetLastVisible();
    bool IsVisible(TVtNode Node) const;
    // Node or one of its ancestors is Ancestor.
    bool IsInSubtree(TVtNode Node, TVtNode Ancestor) const;

    // States.
    bool IsInitialized(TVtNode Node) const { return HasState(Node, kInitialized); }
    // Runs OnInitNode once for a node created uninitialised. The handler sets states and data;
    // it must not add, delete or move nodes (views may be asking for the node's text).
    void InitNode(TVtNode Node);
    bool HasChildren(TVtNode Node) const { return HasState(Node, kHasChildren); }
    // The node has children, or may get them from OnInitNode (false for a nil or invalid node).
    bool MayHaveChildren(TVtNode Node) const
    {
        TRowState State;
        return GetRowState(Node, State) && State.MayHaveChildren;
    }
    // What a view asks about a node for every row it lays out, read in one look; false for a nil
    // or invalid node. Initialises nothing.
    struct TRowState
    {
        bool Disabled = false;
        bool MayHaveChildren = false;
        TVtCheckType CheckType = ctNone;
    };
    bool GetRowState(TVtNode Node, TRowState& State) const
    {
        if (!IsValid(Node))
            return false;
        const std::uint16_t States = FStates[Node.Id()];
        State.Disabled = (States & kDisabled) != 0;
        State.MayHaveChildren = (States & kHasChildren) != 0 || ((States & kInitialized) == 0 && OnInitNode);
        State.CheckType = static_cast<TVtCheckType>(FCheckType[Node.Id()]);
        return true;
    }
    // Marks a node as having children that OnInitChildren counts when they are needed; false
    // deletes the children it has.
    void SetHasChildren(TVtNode Node, bool Value);
    bool Expanded(TVtNode Node) const { return HasState(Node, kExpanded); }
    // Expanding initialises the node and counts its children first; a node without children
    // stays collapsed.
    void SetExpanded(TVtNode Node, bool Value);
    // The expanded nodes, below collapsed ones too, in tree order: the store keeps them listed,
    // so that this costs the expanded nodes and their ancestors, not a walk of the tree.
    std::vector<TVtNode> ExpandedNodes() const;
    // A node of ExpandedLinks, with what places it in the tree.
    struct TExpandedLink
    {
        TVtNode Node;
        TVtNode Parent;        // nil at the top level
        std::uint32_t Index;   // among its parent's children
        bool Listed;           // an expanded node that Wanted took, else only an ancestor of one
    };
    // The expanded nodes that Wanted takes (every one without it) and their ancestors, each once
    // and in no order: the part of ExpandedNodes that reads the store. TreeOrder puts them in
    // tree order on any thread, apart from the store.
    std::vector<TExpandedLink> ExpandedLinks(const std::function<bool(TVtNode)>& Wanted = {}) const;
    // The positions of Links in tree order: each parent before its children, the children of a
    // parent by their index.
    static std::vector<std::size_t> TreeOrder(const std::vector<TExpandedLink>& Links);
    void FullExpand(TVtNode Node = TVtNode());
    void FullCollapse(TVtNode Node = TVtNode());
    bool Disabled(TVtNode Node) const { return HasState(Node, kDisabled); }
    void SetDisabled(TVtNode Node, bool Value);

    bool Selected(TVtNode Node) const { return HasState(Node, kSelected); }
    void SetSelected(TVtNode Node, bool Value);
    std::uint32_t SelectedCount() const { return FSelectedCount; }
    void ClearSelection();
    // Selects every node (below collapsed nodes too, as the tree knows them).
    void SelectAll();
    void InvertSelection();
    std::vector<TVtNode> GetSortedSelection() const;
    TVtNode FocusedNode() const { return TVtNode(FFocused); }
    void SetFocusedNode(TVtNode Node);

    TVtCheckType CheckType(TVtNode Node) const;
    void SetCheckType(TVtNode Node, TVtCheckType Type);
    // Gives every child of Parent (nil: the top level) the check type Type and the state that
    // StateOf gives for its index, as SetCheckType and SetCheckStateDirect do, with one notice of
    // changed data for them all.
    void SetChildChecks(
        TVtNode Parent, TVtCheckType Type, const std::function<TVtCheckState(std::uint32_t Index)>& StateOf);
    TVtCheckState CheckState(TVtNode Node) const;
    // Writes the state as it stands: no event, nothing else changes.
    void SetCheckStateDirect(TVtNode Node, TVtCheckState State);
    // A user's change: OnChecking may refuse it (false), then radio groups and tri-state
    // tracking follow and OnChecked runs. The views are told once, before OnChecked: of the node
    // when it alone changed, of every node when the change reached others (a box over a subtree
    // of any size costs one notice, not one per node).
    bool SetCheckState(TVtNode Node, TVtCheckState State);

    // Orders the children of Parent (and, with Recursive, of every node below) by
    // OnCompareNodes; nodes that compare equal keep their order. Nothing without the event.
    void Sort(TVtNode Parent, int Column, TVtSortDirection Direction, bool Recursive);
    void SortTree(int Column, TVtSortDirection Direction) { Sort(TVtNode(), Column, Direction, true); }
    // Puts the children of Parent in the order Order gives: child N becomes the one at position
    // Order[N] before. The views see a new order, as after Sort: an order found elsewhere (off the
    // window's thread, from copies of the nodes' data) is carried out without a compare event.
    // False, and nothing changes, when Order is no permutation of Parent's children.
    bool Arrange(TVtNode Parent, const std::vector<std::uint32_t>& Order);

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }
    // Counts every change that the views are told of, or would be (nodes inserted, removed or
    // put in another order, a node's data changed, a reset): a store whose count is the same
    // holds the same nodes in the same order with the same data, so that what was found from a
    // copy of them (an order, off the window's thread) still holds.
    std::uint64_t Edits() const { return FEdits; }
    // Tells the views to draw the node again.
    void InvalidateNode(TVtNode Node);

private:
    static constexpr std::uint32_t kRootId = 0;
    static constexpr std::uint32_t kNoList = 0xFFFFFFFFu;
    enum : std::uint16_t {
        kInitialized = 1 << 0,
        kHasChildren = 1 << 1,
        kChildrenInitialized = 1 << 2,
        kExpanded = 1 << 3,
        kSelected = 1 << 4,
        kDisabled = 1 << 5,
        kLive = 1 << 6,
    };

    bool HasState(TVtNode Node, std::uint16_t State) const
    {
        return IsValid(Node) && (FStates[Node.Id()] & State) != 0;
    }
    std::uint32_t IdOrRoot(TVtNode Node) const { return Node ? Node.Id() : kRootId; }
    bool IsValidParent(TVtNode Node) const { return !Node || IsValid(Node); }
    std::uint32_t ChildListSize(std::uint32_t Id) const
    {
        const std::uint32_t Slot = FChildListOf[Id];
        return Slot == kNoList ? 0 : static_cast<std::uint32_t>(FChildLists[Slot].size());
    }
    std::vector<std::uint32_t>& ChildList(std::uint32_t Id);
    void ReleaseChildListIfEmpty(std::uint32_t Id);
    void InitChildren(std::uint32_t Id);
    // Inserts Count new uninitialised nodes at Position of Parent's children, renumbering the
    // ones after; returns the first new number.
    std::uint32_t InsertNewNodes(std::uint32_t Parent, std::uint32_t Position, std::uint32_t Count);
    void Renumber(std::uint32_t Parent, std::uint32_t From);
    // Frees Id and its subtree (events, data, states); does not touch Id's place in its parent.
    void FreeSubtree(std::uint32_t Id);
    void FreeOne(std::uint32_t Id);
    void RemoveChildren(std::uint32_t Parent, std::uint32_t First, std::uint32_t Count);
    void SetCheckAndNotify(std::uint32_t Id, TVtCheckState State);
    // Between the two (nested), Changed only notes the nodes that changed; the last end tells the
    // views of them at once (outside an update): of the one node, or of every node.
    void BeginChangeBatch() { ++FChangeBatch; }
    void EndChangeBatch();
    void PropagateDown(std::uint32_t Id, TVtCheckState State);
    void PropagateUp(std::uint32_t Parent);
    void SortChildren(std::uint32_t Parent, int Column, TVtSortDirection Direction, bool Recursive);
    void SetSelectedRaw(std::uint32_t Id, bool Value);
    // Sets or clears the expanded state and keeps FExpandedIds with it; the root stays as it is.
    void SetExpandedState(std::uint32_t Id, bool Value);
    // The node has no children (to count) any more, and so is not expanded.
    void DropChildState(std::uint32_t Id);
    // The nodes of the subtrees below Id in tree order, as created (nothing is initialised).
    template <typename Visit> void WalkCreated(std::uint32_t Id, Visit&& Action) const;

    // Notifications, shaped by the update state.
    void AboutToInsert(std::uint32_t Parent, std::uint32_t First, std::uint32_t Last);
    void Inserted();
    void AboutToRemove(std::uint32_t Parent, std::uint32_t First, std::uint32_t Last);
    void Removed();
    void AboutToChangeLayout();
    void ChangedLayout();
    void Changed(std::uint32_t Id);
    void ChangedSelection(std::uint32_t Id);
    void ChangedFocus();
    void ChangedExpansion(std::uint32_t Id, bool Expanded);
    // Inside an update: starts the reset that EndUpdate ends.
    void RequestReset();
    TVtNode Handle(std::uint32_t Id) const { return Id == kRootId ? TVtNode() : TVtNode(Id); }

    // Node arrays, indexed by node number; number 0 is the invisible root.
    std::vector<std::uint32_t> FParent;
    std::vector<std::uint32_t> FIndex;
    std::vector<std::uint32_t> FChildListOf;  // slot in FChildLists, or kNoList
    std::vector<std::uint16_t> FStates;
    std::vector<std::uint8_t> FCheckType;
    std::vector<std::uint8_t> FCheckState;
    std::unique_ptr<TVtNodeDataColumn> FData;
    std::vector<std::uint32_t> FFreeIds;

    std::vector<std::vector<std::uint32_t>> FChildLists;
    std::vector<std::uint32_t> FFreeLists;

    std::uint32_t FLiveCount = 0;  // nodes without the root
    std::uint32_t FSelectedCount = 0;
    std::uint32_t FFocused = TVtNode::kNil;
    std::unordered_set<std::uint32_t> FExpandedIds;  // the expanded nodes but the root
    IVtNodeObserver* FObserver = nullptr;
    int FUpdateCount = 0;
    std::uint64_t FEdits = 0;
    bool FResetBegun = false;
    bool FDataChangedInUpdate = false;
    bool FSelectionChangedInUpdate = false;
    bool FFocusChangedInUpdate = false;
    int FChangeBatch = 0;  // BeginChangeBatch depth
    std::uint32_t FBatchChanges = 0;  // the nodes Changed noted in the batch
    std::uint32_t FBatchChanged = kRootId;  // the first of them
};
