/*
 * Maps visible row numbers to nodes of a TVtNodeStore and back. It keeps one cached block per
 * parent: the sorted indexes of its expanded created children, and the rows their subtrees add.
 * Block fills a block on demand and recurses into expanded children. NodeAt walks down from the
 * top level by binary search; RowOf climbs up, summing offsets. Inserted, Removed and
 * ExpansionChanged patch the parent's index list in place, and RecountFrom marks row counts stale
 * up to the top, so only that path is summed again.
 */
#include "platform/vtree/VtRowMap.h"

#include <algorithm>

TVtRowMap::TBlock& TVtRowMap::Block(TVtNode Node)
{
    // Elements of an unordered_map keep their place when others are added.
    TBlock& Result = FBlocks[Node.Id()];
    if (!Result.ListValid) {
        FStore.GetExpandedChildIndexes(Node, Result.Expanded);
        Result.ListValid = true;
        Result.RowsValid = false;
    }
    if (!Result.RowsValid) {
        // Before[K] holds the rows below the first K expanded children; Rows counts each created
        // child once plus those rows. Example: five children, child 1 expanded with 3 rows below,
        // gives Expanded [1], Before [0,3], Rows 8.
        Result.Before.resize(Result.Expanded.size() + 1);
        Result.Before[0] = 0;
        for (std::size_t K = 0; K < Result.Expanded.size(); ++K) {
            const TVtNode Child = FStore.Child(Node, Result.Expanded[K]);
            Result.Before[K + 1] = Result.Before[K] + (Child ? Block(Child).Rows : 0);
        }
        Result.Rows = FStore.CreatedChildCount(Node) + Result.Before.back();
        Result.RowsValid = true;
    }
    return Result;
}

TVtNode TVtRowMap::NodeAt(std::int64_t Row)
{
    if (Row < 0)
        return TVtNode();
    TVtNode Parent;
    auto Rest = static_cast<std::uint64_t>(Row);
    for (;;) {
        const TBlock& Current = Block(Parent);
        if (Rest >= Current.Rows)
            return TVtNode();
        // The expanded children whose own row comes at or before Rest.
        const std::vector<std::uint32_t>& Expanded = Current.Expanded;
        std::size_t Low = 0;
        std::size_t High = Expanded.size();
        while (Low < High) {
            const std::size_t Mid = (Low + High) / 2;
            // The own row of expanded child Mid is its index plus the subtree rows of the expanded
            // children before it.
            if (Expanded[Mid] + Current.Before[Mid] <= Rest)
                Low = Mid + 1;
            else
                High = Mid;
        }
        if (Low == 0)
            return FStore.Child(Parent, static_cast<std::uint32_t>(Rest));
        const std::size_t K = Low - 1;
        const std::uint64_t Own = Expanded[K] + Current.Before[K];
        if (Rest == Own)
            return FStore.Child(Parent, Expanded[K]);
        // With the example above, row 2 meets child 1 at own row 1, lies inside its 3 rows and
        // descends with Rest 0. Row 5 lies past that subtree and gives child 5 − 3 = 2.
        if (Rest <= Own + Current.Before[K + 1] - Current.Before[K]) {
            Parent = FStore.Child(Parent, Expanded[K]);
            Rest -= Own + 1;
            continue;
        }
        return FStore.Child(Parent, static_cast<std::uint32_t>(Rest - Current.Before[K + 1]));
    }
}

std::int64_t TVtRowMap::RowOf(TVtNode Node)
{
    if (!FStore.IsValid(Node))
        return -1;
    std::int64_t Row = 0;
    for (TVtNode Each = Node;;) {
        const TVtNode Parent = FStore.Parent(Each);
        const TBlock& Current = Block(Parent);
        const std::uint32_t Index = FStore.Index(Each);
        // K counts the expanded siblings before this node, whose subtrees push its row down.
        const auto K = static_cast<std::size_t>(
            std::lower_bound(Current.Expanded.begin(), Current.Expanded.end(), Index) - Current.Expanded.begin());
        Row += static_cast<std::int64_t>(Index + Current.Before[K]);
        if (!Parent)
            return Row;
        // The parent must be one of the expanded children of its own parent.
        const TBlock& Above = Block(FStore.Parent(Parent));
        // A parent missing from its own parent's expanded list is collapsed, so the node has no
        // row.
        if (!std::binary_search(Above.Expanded.begin(), Above.Expanded.end(), FStore.Index(Parent)))
            return -1;
        Row += 1;
        Each = Parent;
    }
}

std::uint32_t TVtRowMap::RunEnd(TVtNode Parent, std::uint32_t First)
{
    // The last index of the run from First whose rows follow one another with no subtree between
    // them. This is the first expanded child at or after First, else the last child, or 0 when
    // there are none.
    const TBlock& Current = Block(Parent);
    const auto Next = std::lower_bound(Current.Expanded.begin(), Current.Expanded.end(), First);
    const std::uint32_t Count = FStore.CreatedChildCount(Parent);
    const std::uint32_t Last = Count == 0 ? 0 : Count - 1;
    return Next == Current.Expanded.end() ? Last : std::min(*Next, Last);
}

void TVtRowMap::RecountFrom(TVtNode Node)
{
    // Only row counts go stale; the index lists stay valid because the callers patch them. The
    // loop stops after the nil top-level handle.
    for (TVtNode Each = Node;; Each = FStore.Parent(Each)) {
        const auto Found = FBlocks.find(Each.Id());
        if (Found != FBlocks.end())
            Found->second.RowsValid = false;
        if (!Each)
            return;
    }
}

void TVtRowMap::Inserted(TVtNode Parent, std::uint32_t First, std::uint32_t Count)
{
    // New nodes may reuse the numbers of deleted ones: whatever was kept for those goes.
    for (std::uint32_t Index = First; Index < First + Count; ++Index)
        FBlocks.erase(FStore.Child(Parent, Index).Id());
    const auto Found = FBlocks.find(Parent.Id());
    if (Found != FBlocks.end() && Found->second.ListValid)
        for (std::uint32_t& Each : Found->second.Expanded)
            if (Each >= First)
                Each += Count;
    RecountFrom(Parent);
}

void TVtRowMap::Removed(TVtNode Parent, std::uint32_t First, std::uint32_t Last)
{
    const auto Found = FBlocks.find(Parent.Id());
    if (Found != FBlocks.end() && Found->second.ListValid) {
        std::vector<std::uint32_t>& Expanded = Found->second.Expanded;
        // Expanded children in the removed range go; later ones shift down by the range's length.
        std::erase_if(Expanded, [&](std::uint32_t Each) { return Each >= First && Each <= Last; });
        for (std::uint32_t& Each : Expanded)
            if (Each > Last)
                Each -= Last - First + 1;
    }
    RecountFrom(Parent);
}

void TVtRowMap::ExpansionChanged(TVtNode Node)
{
    if (!FStore.IsValid(Node))
        return;
    const TVtNode Parent = FStore.Parent(Node);
    const auto Found = FBlocks.find(Parent.Id());
    if (Found != FBlocks.end() && Found->second.ListValid) {
        std::vector<std::uint32_t>& Expanded = Found->second.Expanded;
        const std::uint32_t Index = FStore.Index(Node);
        const auto Place = std::lower_bound(Expanded.begin(), Expanded.end(), Index);
        const bool Listed = Place != Expanded.end() && *Place == Index;
        // Only the parent's list changes; the node's own block keeps its count, because collapsing
        // only drops its rows from the parent's sums.
        if (FStore.Expanded(Node) && !Listed)
            Expanded.insert(Place, Index);
        else if (!FStore.Expanded(Node) && Listed)
            Expanded.erase(Place);
    }
    RecountFrom(Parent);
}
