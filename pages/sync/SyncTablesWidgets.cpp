/*
 * Builds the list widgets of the synchronisation dialogs on TcrTreeView. NewSyncList sets up the
 * columns, sorting, selection and search. NewSyncServerTree builds on it, gives its rows
 * TSyncServerLicence data and attaches handlers that read each row through SyncServerOf, CellText
 * and Compare. FillSyncServerTree then clears, fills and sorts those rows. The handlers and
 * SyncServerOf all read a row as a TSyncServerLicence, the type NewSyncServerTree sets on the
 * tree's store.
 */
#include "pages/sync/SyncTablesWidgets.h"

#include "foundation/TextForms.h"
#include "foundation/TextRules.h"
#include "ui/style/AplikRes.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QAction>

namespace {

// The enumerators are the column numbers that the handlers receive and that index kServerColumns,
// and kServerColumnCount sizes that array, so a new column needs an entry in both.
enum TServerColumn { scId, scName, scDesc, scOwner, scComment, kServerColumnCount };
// The index in SharedImage drawn in the Id cell of ThisServer's row.
constexpr int kThisServerImage = 70;

// The number, name, description and owner sort the list; typing searches in every column.
constexpr TListColumn kServerColumns[kServerColumnCount] = {
    {.Caption = "Id", .Width = 70, .Alignment = taRightJustify, .Sortable = true, .IncSearch = ismText},
    {.Caption = "Server", .Width = 150, .Sortable = true, .IncSearch = ismText},
    {.Caption = "Popis", .Width = 150, .Sortable = true, .IncSearch = ismText},
    {.Caption = "Vlastník", .Width = 120, .Sortable = true, .IncSearch = ismText},
    {.Caption = "Poznámka", .Width = 200, .IncSearch = ismText},
};

QString CellText(const TSyncServerLicence& Server, int Column)
{
    switch (Column) {
    case scId:
        // This text is for display only; sorting by Id does not use it.
        return FormatNumber(static_cast<double>(Server.Id), 0, false);
    case scName:
        return Server.Name;
    case scDesc:
        return Server.Desc;
    case scOwner:
        return Server.Owner;
    case scComment:
        return Server.Comment;
    default:
        return QString();
    }
}

int Compare(const TSyncServerLicence& Left, const TSyncServerLicence& Right, int Column)
{
    if (Column == scId)
        return Left.Id < Right.Id ? -1 : Left.Id > Right.Id ? 1 : 0;
    // The other columns compare their cell texts with AnsiCompareText.
    return AnsiCompareText(CellText(Left, Column), CellText(Right, Column));
}

}  // namespace

QAction* SyncMenuItem(QWidget* Owner, const char* Name, const QString& Caption, const QList<QKeySequence>& Shortcuts)
{
    auto* Action = new QAction(Caption, Owner);
    Action->setObjectName(QString::fromLatin1(Name));
    Action->setShortcuts(Shortcuts);
    // Under Qt's default window-wide context, the shortcut would also fire while the focus is in
    // another widget of the window.
    Action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    Owner->addAction(Action);
    return Action;
}

TcrTreeView* NewSyncList(QWidget* Parent, std::span<const TListColumn> Columns, int SortColumn, bool GridLines)
{
    auto* Tree = new TcrTreeView(Parent);
    Tree->setObjectName(QStringLiteral("Tree"));
    Tree->Images = SharedImage;
    Tree->StateImages = SharedImage;

    TcrTreeViewHeader& Header = Tree->Header();
    Header.Images = SharedImage;
    AddListColumns(*Tree, Columns);
    Header.SetMainColumn(SortColumn);
    Header.SetSortColumn(SortColumn);

    TVtTreeOptions Options = Tree->TreeOptions();
    Options.AutoOptions.Include(toAutoSort);
    Options.MiscOptions.Exclude(toEditOnClick);
    Options.MiscOptions.Exclude(toToggleOnDblClick);
    // PaintOptions and SelectionOptions are assigned whole, which replaces any flags they held.
    // The auto and misc options change only the single flags named.
    Options.PaintOptions = {toShowDropmark, toHideFocusRect};
    if (GridLines) {
        Options.PaintOptions.Include(toShowHorzGridLines);
        Options.PaintOptions.Include(toShowVertGridLines);
    }
    Options.SelectionOptions = {toFullRowSelect, toMultiSelect};
    Tree->SetTreeOptions(Options);
    Tree->IncrementalSearch = isAll;
    return Tree;
}

TcrTreeView* NewSyncServerTree(QWidget* Parent, std::optional<std::uint32_t> ThisServer)
{
    TcrTreeView* Tree = NewSyncList(Parent, kServerColumns, scId, false);
    Tree->Store().SetNodeDataType<TSyncServerLicence>();

    Tree->OnGetText = [Tree](TVtNode Node, int Column, TVtTextType, QString& Text) {
        Text = CellText(SyncServerOf(*Tree, Node), Column);
    };
    Tree->OnGetImageIndex = [Tree, ThisServer](TVtNode Node, TVtImageKind Kind, int Column, bool&, int& Index) {
        // Only the normal and selected images of the Id cell change, and only when ThisServer is
        // given; every other cell keeps the Index it was passed.
        if ((Kind == ikNormal || Kind == ikSelected) && Column == scId && ThisServer
            && SyncServerOf(*Tree, Node).Id == *ThisServer)
            Index = kThisServerImage;
    };
    Tree->Store().OnCompareNodes = [Tree](TVtNode Left, TVtNode Right, int Column) {
        return Compare(SyncServerOf(*Tree, Left), SyncServerOf(*Tree, Right), Column);
    };
    Tree->OnGetNodeName = [Tree](TVtNode Node, QString& Name) { Name = SyncServerOf(*Tree, Node).Name; };
    Tree->Header().OnHeaderClick = [Tree](int Column, Qt::MouseButton Button, Qt::KeyboardModifiers) {
        TcrTreeViewHeader& Columns = Tree->Header();
        // A click on the current sort column returns here, so it neither re-sorts nor changes the
        // sort direction.
        if (Button != Qt::LeftButton || !Columns.IsValidColumn(Column) || !Columns.Column(Column).Sortable()
            || Column == Columns.SortColumn())
            return;
        Columns.SetMainColumn(Column);
        Columns.SetSortColumn(Column);
        Tree->SetFocusedColumn(Column);
    };
    return Tree;
}

void FillSyncServerTree(TcrTreeView& Tree, const TSyncServerLicences& Servers)
{
    Tree.BeginUpdate();
    // Clearing first keeps a refill from adding the rows a second time.
    Tree.Clear();
    for (const TSyncServerLicence& Server : Servers)
        SyncServerOf(Tree, Tree.AddChild(TVtNode())) = Server;
    const TcrTreeViewHeader& Header = Tree.Header();
    // The rows go in in Servers order and are then sorted once by the header's column and
    // direction; with a negative sort column they stay in Servers order.
    if (Header.SortColumn() >= 0)
        Tree.SortTree(Header.SortColumn(), Header.SortDirection());
    Tree.EndUpdate();
}

TSyncServerLicence& SyncServerOf(TcrTreeView& Tree, TVtNode Node)
{
    return Tree.NodeData<TSyncServerLicence>(Node);
}
