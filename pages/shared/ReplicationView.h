#pragma once
#include "pages/shared/ReplicationPoll.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QString>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

class IXmlNode;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSplitter;
class QVBoxLayout;
class QWidget;
class TCustomIniFile;
class TcrMemo;

// The parts the replication pages (synchronisation, transfer) build alike.

// Makes Tree a page's project list: flat rows (no root, lines or buttons) selected by the full
// row, no drops and no editing on a click, the shared pictures, one column per header with the
// width of the same index (right-aligned for the columns in RightAligned), and a visible header
// whose columns may be resized and dragged.
void SetupReplicationTree(TcrTreeView& Tree, std::span<const QString> Headers, std::span<const int> Widths,
    std::initializer_list<int> RightAligned);
template <std::size_t N>
void SetupReplicationTree(TcrTreeView& Tree, const std::array<QString, N>& Headers, const int (&Widths)[N],
    std::initializer_list<int> RightAligned)
{
    SetupReplicationTree(Tree, std::span<const QString>(Headers), std::span<const int>(Widths), RightAligned);
}

// Adds Members to the page's button column, each 112 wide, and a gap after them.
void AddReplicationButtonGroup(QVBoxLayout& Buttons, std::initializer_list<QPushButton*> Members);

// The lower part of a page, made in Parent: the read-only log memo "LogEdi" (at most
// TReplicationPoll::kMaxLogLines lines) above the message counters "LogCountEdi" and their reset
// button "LogClearBtn", in the row CountRow, to which a page may add its own controls.
struct TReplicationLogPanel
{
    QWidget* Panel = nullptr;
    TcrMemo* Log = nullptr;
    QLabel* Counters = nullptr;
    QPushButton* ClearBtn = nullptr;
    QHBoxLayout* CountRow = nullptr;
};
TReplicationLogPanel BuildReplicationLogPanel(QWidget* Parent);

// Gives Log, in the lower part of Split, the height stored in Cfg's Section (ReadLogEdiHeight),
// the height of Log itself that WriteLogEdiHeight keeps; nothing when none is stored or Split is
// not taller than that. A splitter not shown yet has no height to share: the height is then
// given when it is first shown.
void RestoreReplicationLogHeight(QSplitter& Split, TCustomIniFile& Cfg, const QString& Section, const QWidget& Log);
// Stores the height of Log in Cfg's Section (WriteLogEdiHeight) for the next
// RestoreReplicationLogHeight. A page not shown since its height was restored has no height of
// its own yet: it keeps the stored one (and stores none when none was stored).
void SaveReplicationLogHeight(const QSplitter& Split, TCustomIniFile& Cfg, const QString& Section, const QWidget& Log);

// What the replication pages (synchronisation, transfer, update) show of a tick besides their
// project rows: the tree's enabled flag, the log memo and the counter label under it.
void ApplyReplicationTickLog(const TReplicationTick& Tick, QWidget& Tree, TcrMemo& Log, QLabel& Counters);

// The index of the row of the project Name among Rows (any rows with a ProjectName): the exact
// name first, then ignoring letter case; -1 when there is none or Name is empty. The pages keep
// their focus on a project by this name from tick to tick.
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

// Selects and focuses the top-level row Index of Tree; -1 leaves no row selected or focused. A
// tree that shows that already is not touched.
void FocusReplicationRow(TcrTreeView& Tree, int Index);

// The row (of type TRow) of Tree's top-level node Index; null when there is none.
template <class TRow> TRow* ReplicationRowAt(TcrTreeView& Tree, int Index)
{
    const TVtNode Node = Tree.Store().Child(TVtNode(), std::uint32_t(Index));
    return Node ? &Tree.NodeData<TRow>(Node) : nullptr;
}

// The row (of type TRow) of Tree's focused node; null when no row has the focus.
template <class TRow> TRow* FocusedReplicationRow(TcrTreeView& Tree)
{
    const TVtNode Node = Tree.FocusedNode();
    return Node && Tree.Store().IsValid(Node) ? &Tree.NodeData<TRow>(Node) : nullptr;
}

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
    const TRow* Row = FocusedReplicationRow<TRow>(Tree);
    return Row ? Row->ProjectName : QString();
}

// Puts Rows into Tree's top-level nodes: the nodes stay, a row that differs from its node's data
// replaces it (and that node is drawn again), and the focus follows the project Focused by its
// name (none when it is gone); a tick that changes nothing changes nothing on the tree.
template <class TRow> void ShowReplicationRows(TcrTreeView& Tree, std::vector<TRow> Rows, const QString& Focused)
{
    TVtNodeStore& Store = Tree.Store();
    Store.BeginUpdate();
    Store.SetRootNodeCount(std::uint32_t(Rows.size()));
    const int Target = ReplicationRowOfProject(Rows, Focused);
    for (std::size_t Index = 0; Index < Rows.size(); ++Index) {
        const TVtNode Node = Store.Child(TVtNode(), std::uint32_t(Index));
        TRow& Shown = Store.NodeData<TRow>(Node);
        if (!(Shown == Rows[Index])) {
            Shown = std::move(Rows[Index]);
            Store.InvalidateNode(Node);
        }
    }
    FocusReplicationRow(Tree, Target);
    Store.EndUpdate();
}

// Shows Tick on a page: Rows, read from its projects, as Tree's rows (ShowReplicationRows, the
// focus staying on the project of the same name), then its log and counters
// (ApplyReplicationTickLog).
template <class TRow>
void ShowReplicationTick(TcrTreeView& Tree, const TReplicationTick& Tick, std::vector<TRow> Rows, TcrMemo& Log,
    QLabel& Counters)
{
    const QString Focused = FocusedReplicationProject<TRow>(Tree);
    ShowReplicationRows(Tree, std::move(Rows), Focused);
    ApplyReplicationTickLog(Tick, Tree, Log, Counters);
}
