#pragma once
#include "platform/vtree/VtHeader.h"
#include "platform/vtree/VtItemModel.h"
#include "platform/vtree/VtNodeStore.h"
#include "platform/vtree/VtOptions.h"
#include "platform/vtree/VtRowMap.h"

#include <QIcon>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QAbstractItemView>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

enum TVtTextType { ttNormal, ttStatic };
// ikState2 asks for the image of the second state image list, drawn after the state image.
enum TVtImageKind { ikNormal, ikSelected, ikState, ikOverlay, ikState2 };

// How a cell's text is drawn; OnPaintText may change it.
struct TVtCellLook
{
    QFont Font;
    QColor Color;
};

// Where a point of the tree's viewport lies: on a part of a node's cell, in the indentation left
// of it, or outside every row and column.
enum TVtHitPosition {
    hiNowhere,  // below the last row, right of the last column or outside the viewport
    hiOnItemIndent,  // the indentation of the tree column, beside the node's own button
    hiOnItemButton,  // the expand button of a node that has children
    hiOnItemCheckbox,
    hiOnStateIcon,
    hiOnStateIcon2,
    hiOnNormalIcon,
    hiOnItemLabel,  // the rest of the cell: its text, the space beside it and between the parts
};

// The parts of one cell as the tree draws it, in viewport coordinates; a part the cell does not
// show has an empty rectangle. From the cell's left: the check box, the state image, the second
// state image and the image, each with a pixel of space on either side; the text takes the rest.
// Painting draws each part in its rectangle and every hit test asks PartAt, so that a press acts
// on the part drawn under it.
struct TVtCellLayout
{
    QRect Cell;  // right of the indentation in the tree column
    QRect CheckBox;
    QRect StateImage;
    QRect StateImage2;
    QRect Image;
    QRect Text;
    Qt::CheckState Check = Qt::Unchecked;  // what the check box shows
    QIcon StateIcon;
    QIcon StateIcon2;
    QIcon Icon;

    // The rectangle of a part (hiOnItemCheckbox to hiOnItemLabel); an empty one for the others.
    QRect PartRect(TVtHitPosition Part) const;
    // The part at Pt: hiNowhere outside the cell, hiOnItemLabel where no other part is.
    TVtHitPosition PartAt(QPoint Pt) const;
};

// What GetHitTestInfoAt found: the node of the row (nil below the last row), the column as the
// events see it (-1 for none) and the part of the cell.
struct TVtHitInfo
{
    TVtNode HitNode;
    int HitColumn = -1;
    TVtHitPosition HitPosition = hiNowhere;
};

class TVtTreeView;

// What a drag of nodes carries: the tree the nodes come from and the nodes, in tree order. Only
// trees of this program read it (under Format()); the nodes are handles of the source tree.
class TVtDragData : public QMimeData
{
    Q_OBJECT

public:
    static QString Format();

    TVtDragData(TVtTreeView& Source, std::vector<TVtNode> Nodes);

    // Null once the source tree is gone.
    TVtTreeView* Source() const { return FSource; }
    const std::vector<TVtNode>& Nodes() const { return FNodes; }

private:
    QPointer<TVtTreeView> FSource;
    std::vector<TVtNode> FNodes;
};

// A tree and list control: an item view over a node store of its own (TVtNodeStore, reachable
// through Store() and the forwarding members below) with columns in a TVtHeader above the rows.
// Rows have one height (DefaultNodeHeight) and are found from the store through a TVtRowMap, so
// the view keeps nothing per row: scrolling is by rows vertically and by pixels horizontally. Texts, images,
// fonts and colours come from the events at paint time, so a node costs only what the store
// keeps. Expansion, selection and focus live in the store and are mirrored by the view both
// ways. Cells show hints, may be edited in place, and selected nodes may be dragged to this or
// another tree, which decides through its events what a drop does; the tree draws dotted lines
// and plus/minus buttons itself. Events are plain callables that run on the main thread;
// derived controls override the Do... operations instead. The header and the item model are
// owned by the view.
class TVtTreeView : public QAbstractItemView
{
    Q_OBJECT

public:
    explicit TVtTreeView(QWidget* Parent = nullptr);
    ~TVtTreeView() override;

    // Derived controls that give their own header call this from their constructor.
    void SetHeader(TVtHeader* Header);
    TVtHeader* header() const { return FHeader; }

    // Expansion, as the store keeps it; expanding counts lazy children first.
    void expand(const QModelIndex& Index) { setExpanded(Index, true); }
    void collapse(const QModelIndex& Index) { setExpanded(Index, false); }
    void setExpanded(const QModelIndex& Index, bool Expanded);
    bool isExpanded(const QModelIndex& Index) const { return FStore->Expanded(FModel->NodeOf(Index)); }
    // The width of one level of the tree.
    int indentation() const { return FIndentation; }
    void setIndentation(int Width);
    // The top level has lines and buttons too.
    bool rootIsDecorated() const { return FRootDecorated; }
    int columnWidth(int Column) const { return FHeader->sectionSize(Column); }
    void setColumnWidth(int Column, int Width) { FHeader->resizeSection(Column, Width); }
    bool isColumnHidden(int Column) const { return FHeader->isSectionHidden(Column); }
    // How long (ms) a drag rests on a collapsed node before it expands; below zero: never.
    int autoExpandDelay() const { return FAutoExpandDelay; }
    void setAutoExpandDelay(int Delay) { FAutoExpandDelay = Delay; }

    // The item view.
    QRect visualRect(const QModelIndex& Index) const override;
    void scrollTo(const QModelIndex& Index, ScrollHint Hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& Point) const override;
    void doItemsLayout() override;
    // The widest cell of the column among the rows in view (the tree column with its indentation).
    int sizeHintForColumn(int Column) const override;
    // Fits the column to its header caption and the cells in view.
    void resizeColumnToContents(int Column);
    void reset() override;

    TVtNodeStore& Store() const { return *FStore; }
    TVtItemModel& Model() const { return *FModel; }
    TVtHeader& Header() const { return *FHeader; }

    // Events (see TVtNodeStore for the node events, which the store raises).
    std::function<void(TVtNode Node, int Column, TVtTextType TextType, QString& Text)> OnGetText;
    std::function<void(TVtNode Node, int Column, TVtTextType TextType, TVtCellLook& Look)> OnPaintText;
    std::function<void(TVtNode Node, TVtImageKind Kind, int Column, bool& Ghosted, int& ImageIndex)>
        OnGetImageIndex;
    std::function<void(TVtNode Node, int Column)> OnFocusChanged;
    // The selection changed (Node nil: several nodes at once).
    std::function<void(TVtNode Node)> OnChange;
    std::function<void()> OnDblClick;
    // Setting Key to 0 skips the tree's own handling.
    std::function<void(int& Key, Qt::KeyboardModifiers Modifiers)> OnKeyDown;
    // The hint shown as text over a cell (none while empty).
    std::function<void(TVtNode Node, int Column, QString& HintText)> OnGetHint;

    // Drag and drop. A drag takes the selected nodes; it starts from a press on a node when
    // DragMode is dmAutomatic, or when OnDragAllowed allows it for that node and column.
    std::function<void(TVtNode Node, int Column, bool& Allowed)> OnDragAllowed;
    // Asked while a drag enters, moves over and leaves the tree (the answer to dsDragLeave does
    // not count). Source is the tree the nodes come from, null for other data; Mode tells where
    // the drop would go relative to DropTargetNode(). Accept comes in false: without the event
    // the tree takes no drop. Effect comes in as the action the keys propose and may become
    // another action the drag allows.
    std::function<void(TVtTreeView* Source, const QMimeData& Data, Qt::KeyboardModifiers Shift,
                       TVtDragState DragState, QPoint Pt, TVtDropMode Mode, Qt::DropAction& Effect,
                       bool& Accept)>
        OnDragOver;
    // The drop itself, at DropTargetNode(); the handler does the work (MoveTo, copies). Effect
    // tells the source what happened: a move to another tree lets it delete the dragged nodes
    // (toAutoDeleteMovedNodes); Qt::IgnoreAction refuses the drop.
    std::function<void(TVtTreeView* Source, const QMimeData& Data, Qt::KeyboardModifiers Shift,
                       QPoint Pt, Qt::DropAction& Effect, TVtDropMode Mode)>
        OnDragDrop;

    // Editing in place (toEditable). OnEditing may refuse to start; OnNewText gets a changed
    // text when the editor is accepted, and OnEdited follows every accepted edit;
    // OnEditCancelled tells of an edit that ended without its text.
    std::function<void(TVtNode Node, int Column, bool& Allowed)> OnEditing;
    std::function<void(TVtNode Node, int Column, const QString& NewText)> OnNewText;
    std::function<void(TVtNode Node, int Column)> OnEdited;
    std::function<void(int Column)> OnEditCancelled;

    // Image lists: the picture of an image index (a null icon for none).
    std::function<QIcon(int ImageIndex)> Images;
    std::function<QIcon(int ImageIndex)> StateImages;
    std::function<QIcon(int ImageIndex)> StateImages2;

    const TVtTreeOptions& TreeOptions() const { return FOptions; }
    virtual void SetTreeOptions(const TVtTreeOptions& Options);
    int DefaultNodeHeight() const { return FNodeHeight; }
    void SetDefaultNodeHeight(int Height);

    // Structure (forwarded to the store).
    std::uint32_t RootNodeCount() const { return FStore->RootNodeCount(); }
    void SetRootNodeCount(std::uint32_t Count) { FStore->SetRootNodeCount(Count); }
    std::uint32_t ChildCount(TVtNode Node) { return FStore->ChildCount(Node); }
    void SetChildCount(TVtNode Node, std::uint32_t Count) { FStore->SetChildCount(Node, Count); }
    TVtNode AddChild(TVtNode Parent) { return FStore->AddChild(Parent); }
    void DeleteNode(TVtNode Node) { FStore->DeleteNode(Node); }
    void DeleteChildren(TVtNode Node) { FStore->DeleteChildren(Node); }
    void DeleteSelectedNodes() { FStore->DeleteNodes(FStore->GetSortedSelection()); }
    void Clear() { FStore->Clear(); }
    bool MoveTo(TVtNode Source, TVtNode Target, TVtAttachMode Mode, bool ChildrenOnly)
    {
        return FStore->MoveTo(Source, Target, Mode, ChildrenOnly);
    }
    template <typename T> T& NodeData(TVtNode Node) { return FStore->NodeData<T>(Node); }
    TVtNode GetFirst() { return FStore->GetFirst(); }
    TVtNode GetNext(TVtNode Node) { return FStore->GetNext(Node); }

    void BeginUpdate() { FStore->BeginUpdate(); }
    void EndUpdate() { FStore->EndUpdate(); }
    bool IsUpdating() const { return FStore->UpdateCount() != 0; }
    void InvalidateNode(TVtNode Node) { FStore->InvalidateNode(Node); }

    TVtNode FocusedNode() const { return FStore->FocusedNode(); }
    void SetFocusedNode(TVtNode Node);
    int FocusedColumn() const;
    virtual void SetFocusedColumn(int Column);
    // The node in the top row of the view. Setting it scrolls vertically only (expanding the
    // node's ancestors); the horizontal scroll position stays.
    TVtNode TopNode() const;
    void SetTopNode(TVtNode Node);
    void ScrollIntoView(TVtNode Node, bool Center);
    void SelectAll() { FStore->SelectAll(); }
    void InvertSelection() { FStore->InvertSelection(); }
    std::vector<TVtNode> Selection() const { return FStore->GetSortedSelection(); }
    std::uint32_t SelectedCount() const { return FStore->SelectedCount(); }
    void SortTree(int Column, TVtSortDirection Direction);

    // A flat list's order found off the window's thread: a list at its bound takes longer than a
    // frame to sort. Set, the automatic sort (toAutoSort) of a store of kOrderOffThreadFrom
    // top-level nodes and more, none with children, asks it on the window's thread for a job made
    // of copies of what the order depends on (OrderOfRecords). The job runs on a thread of its
    // own and returns the new order as positions (TVtNodeStore::Arrange); the order is carried
    // out on the window's thread while the store has not changed since the job was made
    // (TVtNodeStore::Edits), and a store changed meanwhile is sorted anew. A later sort drops
    // one still under way; a smaller list sorts at once.
    using TOrderJob = std::function<std::vector<std::uint32_t>()>;
    std::function<TOrderJob(int Column, TVtSortDirection Direction)> OnOrderOffThread;
    static constexpr std::uint32_t kOrderOffThreadFrom = 1000;
    // Orders the tree as its header asks (toAutoSort): at once, or off the window's thread.
    void SortByHeader();
    // Whether an order asked off the window's thread is still to be carried out.
    bool OrderPending() const { return FOrderAsked != FOrderDone; }
    // The job of OnOrderOffThread for a flat list whose node data is TRecord: the order the
    // store's compare event gives when it compares as Compare(Left, Right, Column) does, found on
    // copies of the records (nodes that compare equal keep their order).
    template <class TRecord>
    TOrderJob OrderOfRecords(
        int Column, TVtSortDirection Direction, int (*Compare)(const TRecord&, const TRecord&, int))
    {
        std::vector<TRecord> Records;
        Records.reserve(FStore->RootNodeCount());
        for (TVtNode Node = FStore->GetFirstChild(TVtNode()); Node; Node = FStore->GetNextSibling(Node))
            Records.push_back(FStore->NodeData<TRecord>(Node));
        return [Records = std::move(Records), Column, Direction, Compare] {
            std::vector<std::uint32_t> Order(Records.size());
            for (std::uint32_t Position = 0; Position < Order.size(); ++Position)
                Order[Position] = Position;
            std::stable_sort(Order.begin(), Order.end(), [&](std::uint32_t Left, std::uint32_t Right) {
                const int Result = Compare(Records[Left], Records[Right], Column);
                return Direction == sdAscending ? Result < 0 : Result > 0;
            });
            return Order;
        };
    }

    // A node's visible rectangle in viewport coordinates (empty when not shown).
    QRect NodeRect(TVtNode Node) const;
    // The parts of Node's cell in Column (as the events see it) as they are drawn now; every
    // rectangle is empty while the cell is not shown.
    TVtCellLayout CellLayout(TVtNode Node, int Column);
    // The node, column and part of a cell at Pt of the viewport.
    TVtHitInfo GetHitTestInfoAt(QPoint Pt);
    // The column as the events see it: -1 when the header has no columns.
    int EventColumn(int ModelColumn) const { return FHeader->Count() == 0 ? -1 : ModelColumn; }

    TVtDragMode DragMode() const { return FDragMode; }
    void SetDragMode(TVtDragMode Mode) { FDragMode = Mode; }
    // While a drag is over the tree: the node under the mouse and where a drop would go.
    TVtNode DropTargetNode() const { return FDropTarget; }
    TVtDropMode DropMode() const { return FDropMode; }

    // Opens the editor of a cell (Column -1: the first) when the tree is editable and OnEditing
    // allows it; true when an editor is open afterwards.
    bool EditNode(TVtNode Node, int Column);
    bool IsEditing() const;
    TVtNode EditedNode() const { return IsEditing() ? FEdit.Node : TVtNode(); }
    int EditedColumn() const { return FEdit.Column; }
    // Ends the edit keeping the editor's text; false when nothing was being edited.
    bool EndEditNode();
    // Ends the edit dropping the editor's text.
    void CancelEditNode();

    // The text of a cell as the events give it.
    virtual QString DoGetText(TVtNode Node, int Column, TVtTextType TextType);
    virtual void DoPaintText(TVtNode Node, int Column, TVtTextType TextType, TVtCellLook& Look);
    virtual int DoGetImageIndex(TVtNode Node, TVtImageKind Kind, int Column, bool& Ghosted);

    virtual QString DoGetHint(TVtNode Node, int Column);
    virtual bool DoDragAllowed(TVtNode Node, int Column);
    virtual bool DoDragOver(TVtTreeView* Source, const QMimeData& Data, Qt::KeyboardModifiers Shift,
                            TVtDragState DragState, QPoint Pt, TVtDropMode Mode, Qt::DropAction& Effect);
    virtual void DoDragDrop(TVtTreeView* Source, const QMimeData& Data, Qt::KeyboardModifiers Shift,
                            QPoint Pt, Qt::DropAction& Effect, TVtDropMode Mode);
    virtual bool DoEditing(TVtNode Node, int Column);
    virtual void DoNewText(TVtNode Node, int Column, const QString& Text);

protected:
    // The data a drag of Nodes carries.
    virtual TVtDragData* CreateDragData(std::vector<TVtNode> Nodes);
    // A drag from this tree ended with Effect; Target is the tree it was dropped on (null:
    // another program or none).
    void DragFinished(const TVtDragData& Data, Qt::DropAction Effect, const TVtTreeView* Target);
    // The focused column changed, by the user or by SetFocusedColumn.
    virtual void FocusedColumnChanged(int) {}
    // Typed text searches nothing here; derived controls bring their own incremental search.
    void keyboardSearch(const QString&) override {}
    void keyPressEvent(QKeyEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void startDrag(Qt::DropActions SupportedActions) override;
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dragMoveEvent(QDragMoveEvent* Event) override;
    void dragLeaveEvent(QDragLeaveEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    // One row: the background, the branches of the tree column and every visible cell.
    virtual void drawRow(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const;
    // The dotted lines and the plus/minus button of a row, in Rect: the indentation left of the
    // tree column's cell.
    virtual void drawBranches(QPainter* Painter, const QRect& Rect, const QModelIndex& Index) const;
    void closeEditor(QWidget* Editor, QAbstractItemDelegate::EndEditHint Hint) override;
    QModelIndex moveCursor(CursorAction Action, Qt::KeyboardModifiers Modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& Index) const override;
    void setSelection(const QRect& Rect, QItemSelectionModel::SelectionFlags Command) override;
    QRegion visualRegionForSelection(const QItemSelection& Selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int Dx, int Dy) override;
    // The view's own cell roles beyond text and check state.
    virtual QVariant CellRole(TVtNode Node, int Column, int Role);

private:
    class TDelegate;

    void ConnectHeader();
    void ConnectModel();
    // The rows changed: the scroll range follows later, what is shown now.
    void RowsChanged();
    int RowHeight() const { return FNodeHeight; }
    // Lays Node's cell in the model column Column out in Cell: the one layout that painting,
    // sizing, editing and the hit tests use.
    TVtCellLayout LayoutCell(TVtNode Node, int Column, const QRect& Cell);
    // The picture of Kind that a cell shows, a null icon for none: ikState and ikState2 from
    // their lists, any other kind the image as the node's selection picks it (ikSelected for a
    // selected node, else or when it has none ikNormal).
    QIcon CellIcon(TVtNode Node, int Column, TVtImageKind Kind);
    // How the text of a cell in the model column Column lies (its header column's alignment,
    // vertically centred); nullopt for a column the header does not have.
    std::optional<Qt::Alignment> CellAlignment(int Column) const;
    // Rows that fit in the viewport (at least one).
    int PageRows() const;
    std::int64_t TopRow() const { return verticalScrollBar()->value(); }
    // Scrolls vertically as Hint says so that Node's row shows, expanding its ancestors; false
    // when Node has no row.
    bool ScrollToRow(TVtNode Node, ScrollHint Hint);
    // The node of a row; nil past the rows.
    TVtNode NodeAtRow(std::int64_t Row) const { return FRows.NodeAt(Row); }
    std::int64_t RowOfNode(TVtNode Node) const { return FRows.RowOf(Node); }
    // The node of the row at Y of the viewport.
    TVtNode NodeAtY(int Y) const;
    // Left of the tree column's cell: the lines and buttons of the node's level and above.
    int IndentOf(TVtNode Node) const;
    // The button of a node at a point of the viewport (nil: no button there).
    TVtNode DecorationAt(QPoint Pt) const;
    // The next row from Row in Step direction whose node is enabled; Row when there is none.
    std::int64_t EnabledRow(std::int64_t Row, int Step) const;
    void SelectRows(std::int64_t First, std::int64_t Last, QItemSelectionModel::SelectionFlags Command);
    void PaintRows(const QPaintEvent& Event);
    // The grid lines of one row: toShowHorzGridLines along its bottom, toShowVertGridLines at
    // the right edge of each of Columns (the visible ones, left to right).
    void PaintGridLines(QPainter& Painter, const std::vector<int>& Columns, int Y, int Height) const;
    void ApplyOptions();
    void SyncAllFromStore();
    void SyncSelectionFromStore(TVtNode Node);
    void OnViewSelectionChanged(const QItemSelection& Selected, const QItemSelection& Deselected);
    void OnViewCurrentChanged(const QModelIndex& Current);
    QModelIndex IndexOf(TVtNode Node, int Column = 0) const { return FModel->IndexOf(Node, Column); }
    // The drop target and mode at a point of the viewport.
    std::pair<TVtNode, TVtDropMode> DropPlace(QPoint Pt) const;
    // Asks OnDragOver about a drag event and answers the event; false when refused.
    bool AnswerDrag(QDropEvent& Event, TVtDragState DragState);
    void EndDragOver();
    bool Editable() const;

    // The cell being edited, as the editor was opened.
    struct TEdit
    {
        QPointer<QWidget> Editor;
        TVtNode Node;
        int Column = -1;
        QString Original;
        bool Committed = false;   // the editor's text was taken
        bool DropOnFocusOut = false;
    };

    void OrderOffThread(int Column, TVtSortDirection Direction);
    void OrderFound(std::uint64_t Asked, std::uint64_t Edits, const std::vector<std::uint32_t>& Order);
    // What an order found off the thread is delivered to: the view while it lives.
    struct TOrderMail
    {
        TVtTreeView* Tree;
    };
    std::shared_ptr<TOrderMail> FOrderMail;
    std::uint64_t FOrderAsked = 0;
    std::uint64_t FOrderDone = 0;

    std::unique_ptr<TVtNodeStore> FStore;
    TVtItemModel* FModel;   // child object
    TVtHeader* FHeader;     // owned by the view as its header
    TVtTreeOptions FOptions;
    int FNodeHeight = 18;
    int FIndentation = 20;
    int FAutoExpandDelay = 1000;
    bool FRootDecorated = true;
    bool FInGeometries = false;  // updateGeometries is placing the header
    // Rows are found lazily from the store; lookups from const members fill its caches.
    mutable TVtRowMap FRows;
    int FFocusedColumn = 0;
    bool FSyncing = false;  // a change is being mirrored between the store and the view
    TVtDragMode FDragMode = dmManual;
    TVtNode FDropTarget;
    TVtDropMode FDropMode = dmNowhere;
    QTimer FDropExpandTimer;  // expands the drop target when the drag rests on it
    TEdit FEdit;
    QPersistentModelIndex FPressedIndex;  // where the last press went
};
