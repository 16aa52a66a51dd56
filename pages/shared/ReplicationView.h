#pragma once
#include "pages/shared/ReplicationPoll.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QString>

#include <cstdint>
#include <vector>

class QLabel;
class QWidget;
class TcrMemo;

// What the replication pages (synchronisation, transfer, update) show of a tick besides their
// project rows: the tree's enabled flag, the log memo and the counter label under it.
void ApplyReplicationTickLog(const TReplicationTick& Tick, QWidget& Tree, TcrMemo& Log, QLabel& Counters);

// The index of the row of the project Name among Rows (any rows with a ProjectName): the exact
// name first, then ignoring letter case; -1 when there is none or Name is empty. The pages keep
// their focus on a project by this name across the rebuild of every tick.
template <class TRow> int ReplicationRowOfProject(const std::vector<TRow>& Rows, const QString& Name)
{
    if (Name.isEmpty())
        return -1;
    for (std::size_t Index = 0; Index < Rows.size(); ++Index)
        if (Rows[Index].ProjectName == Name)
            return int(Index);
    for (std::size_t Index = 0; Index < Rows.size(); ++Index)
        if (Rows[Index].ProjectName.compare(Name, Qt::CaseInsensitive) == 0)
            return int(Index);
    return -1;
}

// Selects and focuses the top-level row Index of Tree; -1 leaves no row selected or focused.
void FocusReplicationRow(TcrTreeView& Tree, int Index);

// The rows (of type TRow) of Tree's top-level nodes, in order.
template <class TRow> std::vector<TRow> ReplicationRows(TcrTreeView& Tree)
{
    std::vector<TRow> Result;
    TVtNodeStore& Store = Tree.Store();
    for (std::uint32_t Index = 0; Index < Store.RootNodeCount(); ++Index)
        Result.push_back(Store.NodeData<TRow>(Store.Child(TVtNode(), Index)));
    return Result;
}

// The project name of Tree's focused row; empty when no row has the focus.
template <class TRow> QString FocusedReplicationProject(TcrTreeView& Tree)
{
    const TVtNode Node = Tree.FocusedNode();
    return Node && Tree.Store().IsValid(Node) ? Tree.NodeData<TRow>(Node).ProjectName : QString();
}

// Puts Rows into Tree's top-level nodes: the nodes stay (with their data replaced), and the focus
// follows the project Focused by its name (none when it is gone).
template <class TRow> void ShowReplicationRows(TcrTreeView& Tree, std::vector<TRow> Rows, const QString& Focused)
{
    TVtNodeStore& Store = Tree.Store();
    Store.BeginUpdate();
    Store.SetRootNodeCount(std::uint32_t(Rows.size()));
    const int Target = ReplicationRowOfProject(Rows, Focused);
    for (std::size_t Index = 0; Index < Rows.size(); ++Index)
        Store.NodeData<TRow>(Store.Child(TVtNode(), std::uint32_t(Index))) = std::move(Rows[Index]);
    FocusReplicationRow(Tree, Target);
    Store.EndUpdate();
}
