#pragma once
#include "platform/vtree/VtNodeStore.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

// The rows a tree view shows, computed from a node store without an item per row: a node whose
// ancestors are all expanded takes one row, in tree order, over the children created so far.
//
// Only expanded nodes (and the top level) keep a block: the indexes of their expanded children
// and, before each, the rows those children add below themselves. Finding the node of a row is
// a descent with a binary search per level; a flat list maps a row to the child of that index.
// Blocks are built when first needed and dropped or patched by the change calls below, which
// the view makes for the store's notifications; a patch costs at most the expanded children of
// the changed parent and its ancestors, a rebuild the children of one parent.
class TVtRowMap
{
public:
    // Store: borrowed; it must outlive the map.
    explicit TVtRowMap(const TVtNodeStore& Store)
        : FStore(Store)
    {
    }

    // Every row.
    std::int64_t RowCount() { return Block(TVtNode()).Rows; }
    // Nil when Row is past the last row or negative.
    TVtNode NodeAt(std::int64_t Row);
    // -1 when the node is not shown (an ancestor is collapsed) or not valid.
    std::int64_t RowOf(TVtNode Node);
    // The children of Parent from First on that take one row each with no rows in between: up
    // to and including the first expanded one. Returns the index of the last of them.
    std::uint32_t RunEnd(TVtNode Parent, std::uint32_t First);

    // Forgets everything (reset, nodes moved or sorted).
    void Clear() { FBlocks.clear(); }
    // Count nodes were inserted at First among Parent's children.
    void Inserted(TVtNode Parent, std::uint32_t First, std::uint32_t Count);
    // Parent's children First..Last were removed.
    void Removed(TVtNode Parent, std::uint32_t First, std::uint32_t Last);
    // Node was expanded or collapsed.
    void ExpansionChanged(TVtNode Node);

private:
    struct TBlock
    {
        std::vector<std::uint32_t> Expanded;  // indexes of the expanded children, ascending
        std::vector<std::uint64_t> Before;    // rows added by Expanded[0..k) (one more entry)
        std::uint64_t Rows = 0;               // rows below the node when it is expanded
        bool ListValid = false;
        bool RowsValid = false;
    };

    TBlock& Block(TVtNode Node);
    // The rows of Node and of every ancestor must be counted again.
    void RecountFrom(TVtNode Node);

    const TVtNodeStore& FStore;
    std::unordered_map<std::uint32_t, TBlock> FBlocks;  // by node number (nil: the top level)
};
