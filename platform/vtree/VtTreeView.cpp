/*
 * A Qt item view that shows a tree kept in a node store without holding an item per row: the row
 * map turns row numbers into nodes and back, and positions, hit tests, scrolling and painting are
 * worked out from a row number times the row height. The store owns expansion, selection and
 * focus; the view's selection model mirrors them, and the FSyncing flag keeps each side's change
 * handler from echoing the other side's change back. Texts, images, hints, edits and drags are
 * asked of the On… handlers through the Do… methods, which give defaults when no handler is set.
 * The header supplies the columns, their order and the sort requests; sorting a large flat list
 * may run on another thread, and its answer is applied only while it is still the newest request.
 */
#include "platform/vtree/VtTreeView.h"

#include "platform/vtree/VtAlignment.h"
#include "platform/vtree/VtTreeDelegate.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <thread>
#include <tuple>
#include <utility>

namespace {

constexpr int kButtonSize = 9;          // the expand button's square
constexpr int kImageSize = 16;          // the pictures of the image lists, at most the row's height

}  // namespace

// Members are built in declaration order: the store first, then the model and the row map, which
// both borrow it.
TVtTreeView::TVtTreeView(QWidget* Parent)
    : QAbstractItemView(Parent)
    , FStore(std::make_unique<TVtNodeStore>())
    , FModel(new TVtItemModel(*FStore, this))
    , FHeader(new TVtHeader(this))
    , FRows(*FStore)
{
    // The starting indentation is the style's own tree indentation; setIndentation changes it
    // later.
    FIndentation = style()->pixelMetric(QStyle::PM_TreeViewIndentation, nullptr, this);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setItemDelegate(new TDelegate(*this));
    // The row map hears of a change before the item view's own handlers look at the rows.
    ConnectModel();
    setModel(FModel);
    SetHeader(FHeader);

    // Model columns become the handlers' column numbers through EventColumn before every handler
    // call made here.
    FModel->TextProvider = [this](TVtNode Node, int Column) {
        return DoGetText(Node, EventColumn(Column), ttNormal);
    };
    FModel->RoleProvider = [this](TVtNode Node, int Column, int Role) {
        return CellRole(Node, Column, Role);
    };
    // Every view of the model (the header too) has forgotten expansion, selection and the current
    // row by the end of a reset; the store still knows them.
    FModel->OnResetEnded = [this] { SyncAllFromStore(); };
    // Expansion does not come through rowsInserted or rowsRemoved, so the row map is patched here
    // directly and a relayout is scheduled.
    FModel->OnExpandedChanged = [this](TVtNode Node, bool) {
        FRows.ExpansionChanged(Node);
        RowsChanged();
    };
    // A store change made by the view itself (FSyncing set) is neither mirrored back nor reported,
    // because OnViewSelectionChanged reports those changes itself.
    FModel->OnSelectionChanged = [this](TVtNode Node) {
        if (FSyncing)
            return;
        SyncSelectionFromStore(Node);
        if (OnChange)
            OnChange(Node);
    };
    // The current index follows the store's focused node in the column last focused; NoUpdate
    // moves it without touching the selection.
    FModel->OnFocusChanged = [this](TVtNode Node) {
        if (FSyncing)
            return;
        FSyncing = true;
        selectionModel()->setCurrentIndex(IndexOf(Node, FFocusedColumn), QItemSelectionModel::NoUpdate);
        FSyncing = false;
        if (OnFocusChanged)
            OnFocusChanged(Node, FocusedColumn());
    };
    FModel->TextSetter = [this](TVtNode Node, int Column, const QString& Text) {
        DoNewText(Node, EventColumn(Column), Text);
    };
    // The expand timer opens the node the mouse rests on during a drag. When it fires, the option
    // and the presence of children are checked again, because either may have changed since it
    // started.
    FDropExpandTimer.setSingleShot(true);
    connect(&FDropExpandTimer, &QTimer::timeout, this, [this] {
        if (FDropTarget && FOptions.AutoOptions.Contains(toAutoDropExpand)
            && FStore->HasChildren(FDropTarget))
            FStore->SetExpanded(FDropTarget, true);
    });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TVtTreeView::OnViewSelectionChanged);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& Current) { OnViewCurrentChanged(Current); });
    // The option-dependent settings (selection mode, drops, edit triggers, check boxes) are
    // applied once here with the default options.
    ApplyOptions();
}

// Clearing Tree makes any sort answer still queued from another thread find no view and be
// dropped.
TVtTreeView::~TVtTreeView()
{
    if (FOrderMail)
        FOrderMail->Tree = nullptr;
    // Nodes go before the model and the header, while the handlers can still look at the view.
    FHeader->disconnect(this);
    FModel->disconnect(this);
    // The callbacks are emptied so that nothing the model does while it is torn down reaches back
    // into the view being destroyed.
    FModel->TextProvider = nullptr;
    FModel->RoleProvider = nullptr;
    FModel->TextSetter = nullptr;
    FModel->OnExpandedChanged = nullptr;
    FModel->OnSelectionChanged = nullptr;
    FModel->OnFocusChanged = nullptr;
    FModel->OnResetEnded = nullptr;
    setModel(nullptr);
    delete FModel;
    FStore.reset();
}

// A different header replaces the old one, which is deleted; the view owns its header by being its
// parent widget.
void TVtTreeView::SetHeader(TVtHeader* Header)
{
    if (Header != FHeader) {
        delete FHeader;
        FHeader = Header;
    }
    if (Header->parentWidget() != this)
        Header->setParent(this);
    // The header keeps a selection model of its own: it highlights no sections, and following
    // the view's current row would lay its sections out again at every move.
    Header->setModel(FModel);
    Header->setFirstSectionMovable(false);
    // A size or count change moves every column to its right, so the scroll ranges are recomputed
    // and everything is repainted; a section move only shifts open editors.
    const auto Relayout = [this] {
        updateGeometries();
        viewport()->update();
    };
    connect(Header, &QHeaderView::sectionResized, this, Relayout);
    connect(Header, &QHeaderView::sectionCountChanged, this, Relayout);
    connect(Header, &QHeaderView::sectionMoved, this, [this] {
        updateEditorGeometries();
        viewport()->update();
    });
    connect(Header, &QHeaderView::geometriesChanged, this, &TVtTreeView::updateGeometries);
    connect(Header, &QHeaderView::sectionHandleDoubleClicked, this, &TVtTreeView::resizeColumnToContents);
    ConnectHeader();
    scheduleDelayedItemsLayout();
}

// The row map is patched from the model's row signals, so it knows of a change before the layout
// scheduled by RowsChanged reads it.
void TVtTreeView::ConnectModel()
{
    connect(FModel, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex& Parent, int First, int Last) {
                // Qt gives an inclusive range and Inserted takes a count: rows 3..5 become First 3
                // and Count 3.
                FRows.Inserted(FModel->NodeOf(Parent), static_cast<std::uint32_t>(First),
                               static_cast<std::uint32_t>(Last - First + 1));
                RowsChanged();
            });
    connect(FModel, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex& Parent, int First, int Last) {
                // Removed takes the inclusive range as Qt gives it.
                FRows.Removed(FModel->NodeOf(Parent), static_cast<std::uint32_t>(First),
                              static_cast<std::uint32_t>(Last));
                RowsChanged();
            });
    // Moves, sorts and resets: the rows are counted anew when next needed.
    const auto Recount = [this] {
        FRows.Clear();
        RowsChanged();
    };
    connect(FModel, &QAbstractItemModel::layoutChanged, this, Recount);
    connect(FModel, &QAbstractItemModel::modelReset, this, Recount);
}

// The layout is deferred, so many row changes in one pass of the event loop lead to one recount of
// the scroll range.
void TVtTreeView::RowsChanged()
{
    scheduleDelayedItemsLayout();
    viewport()->update();
}

void TVtTreeView::ConnectHeader()
{
    // The model keeps at least one column even when the header has none, and then the last section
    // stretches to fill the width. A MainColumn below 0 puts the check box in column 0.
    FHeader->OnColumnsChanged = [this] {
        FModel->SetColumnCount(std::max(1, FHeader->Count()));
        FHeader->setStretchLastSection(FHeader->Count() == 0);
        FHeader->ApplyColumns();
        FModel->SetCheckColumn(std::max(0, FHeader->MainColumn()));
    };
    FHeader->OnSortChanged = [this] { SortByHeader(); };
    FHeader->setStretchLastSection(FHeader->Count() == 0);
    FHeader->setSectionsClickable(true);
}

void TVtTreeView::SetTreeOptions(const TVtTreeOptions& Options)
{
    FOptions = Options;
    ApplyOptions();
}

// Copies each option group into the store, the model and the item view's own settings; it runs
// again after every SetTreeOptions.
void TVtTreeView::ApplyOptions()
{
    FStore->AutoTristateTracking = FOptions.AutoOptions.Contains(toAutoTristateTracking);
    FModel->SetChecksReadOnly(FOptions.MiscOptions.Contains(toReadOnly));
    FModel->SetCheckSupport(FOptions.MiscOptions.Contains(toCheckSupport));
    setSelectionMode(FOptions.SelectionOptions.Contains(toMultiSelect)
                         ? QAbstractItemView::ExtendedSelection
                         : QAbstractItemView::SingleSelection);
    // Top-level nodes get an indentation cell of their own only when the root is shown and a
    // button or line is drawn in it; IndentOf then adds one level for every node.
    FRootDecorated = FOptions.PaintOptions.Contains(toShowRoot)
                     && (FOptions.PaintOptions.Contains(toShowButtons)
                         || FOptions.PaintOptions.Contains(toShowTreeLines));
    updateEditorGeometries();
    // Drops arrive at the viewport, so both it and the view must accept them.
    const bool Drops = FOptions.MiscOptions.Contains(toAcceptOLEDrop);
    setAcceptDrops(Drops);
    viewport()->setAcceptDrops(Drops);
    // Editing needs toEditable without toReadOnly. The edit key then always starts an edit, while
    // clicks and double clicks do so only with their own options.
    FModel->SetEditable(Editable());
    EditTriggers Triggers = NoEditTriggers;
    if (Editable()) {
        Triggers |= EditKeyPressed;
        if (FOptions.MiscOptions.Contains(toEditOnClick))
            Triggers |= SelectedClicked;
        if (FOptions.MiscOptions.Contains(toEditOnDblClick))
            Triggers |= DoubleClicked;
    }
    setEditTriggers(Triggers);
    viewport()->update();
}

// Kept at 1 or more. A new height moves every row below the first, so a relayout is scheduled.
void TVtTreeView::SetDefaultNodeHeight(int Height)
{
    FNodeHeight = std::max(Height, 1);
    RowsChanged();
}

void TVtTreeView::setIndentation(int Width)
{
    FIndentation = std::max(Width, 0);
    updateEditorGeometries();
    viewport()->update();
}

// Goes through the store; the row map and the layout follow from the model's OnExpandedChanged.
void TVtTreeView::setExpanded(const QModelIndex& Index, bool Expanded)
{
    FStore->SetExpanded(FModel->NodeOf(Index), Expanded);
}

// Runs after a model reset, when the item view has lost the rows it selected.
void TVtTreeView::SyncAllFromStore()
{
    // Expansion is the store's own; selection and the current row are mirrored.
    SyncSelectionFromStore(TVtNode());
    // FSyncing keeps OnViewCurrentChanged from writing the focus back into the store, which
    // already holds it.
    FSyncing = true;
    selectionModel()->setCurrentIndex(IndexOf(FStore->FocusedNode(), FFocusedColumn),
                                      QItemSelectionModel::NoUpdate);
    FSyncing = false;
}

// Given a node, only that row's state is copied; given nil, the store's whole selection replaces
// the view's. Rows makes each range cover every column of its rows.
void TVtTreeView::SyncSelectionFromStore(TVtNode Node)
{
    if (FSyncing)
        return;
    FSyncing = true;
    const auto Flags = QItemSelectionModel::Rows;
    if (Node) {
        selectionModel()->select(IndexOf(Node), (FStore->Selected(Node) ? QItemSelectionModel::Select
                                                                        : QItemSelectionModel::Deselect)
                                                    | Flags);
    } else {
        // Runs of neighbouring siblings become one range each.
        QItemSelection Selection;
        // Example: selected siblings at indexes 2, 3, 4 and 7 under one parent give two ranges,
        // 2..4 and 7, instead of four.
        TVtNode RunFirst;
        TVtNode RunLast;
        auto Flush = [&] {
            if (RunFirst)
                Selection.select(IndexOf(RunFirst), IndexOf(RunLast));
        };
        for (const TVtNode Each : FStore->GetSortedSelection()) {
            if (RunLast && FStore->Parent(Each) == FStore->Parent(RunLast)
                && FStore->Index(Each) == FStore->Index(RunLast) + 1) {
                RunLast = Each;
                continue;
            }
            Flush();
            RunFirst = RunLast = Each;
        }
        Flush();
        selectionModel()->select(Selection, QItemSelectionModel::ClearAndSelect | Flags);
    }
    FSyncing = false;
}

// Copies the view's selection change into the store. Deselections are applied before selections,
// so a row in both lists ends up selected. BeginUpdate and EndUpdate bracket the changes in the
// store.
void TVtTreeView::OnViewSelectionChanged(const QItemSelection& Selected,
                                         const QItemSelection& Deselected)
{
    if (FSyncing)
        return;
    FSyncing = true;
    TVtNode Single;
    int Changes = 0;
    FStore->BeginUpdate();
    auto Apply = [&](const QItemSelection& Ranges, bool Value) {
        for (const QItemSelectionRange& Range : Ranges)
            for (int Row = Range.top(); Row <= Range.bottom(); ++Row) {
                // Ranges cover whole rows, so each row is read through its column-0 index.
                const TVtNode Node = FModel->NodeOf(FModel->index(Row, 0, Range.parent()));
                if (Node && FStore->Selected(Node) != Value) {
                    FStore->SetSelected(Node, Value);
                    Single = Node;
                    ++Changes;
                }
            }
    };
    Apply(Deselected, false);
    Apply(Selected, true);
    FStore->EndUpdate();
    FSyncing = false;
    // OnChange receives the node when exactly one node changed, and nil when several did.
    if (Changes > 0 && OnChange)
        OnChange(Changes == 1 ? Single : TVtNode());
}

// An invalid current index keeps the last focused column, so the focus comes back to the same
// column later.
void TVtTreeView::OnViewCurrentChanged(const QModelIndex& Current)
{
    if (FSyncing)
        return;
    FSyncing = true;
    const bool ColumnChanged = Current.isValid() && Current.column() != FFocusedColumn;
    if (Current.isValid())
        FFocusedColumn = Current.column();
    const TVtNode Node = FModel->NodeOf(Current);
    // A move within the same row to another column still counts as a focus change.
    const bool Changed = Node != FStore->FocusedNode() || ColumnChanged;
    FStore->SetFocusedNode(Node);
    FSyncing = false;
    if (ColumnChanged)
        FocusedColumnChanged(FFocusedColumn);
    if (Changed && OnFocusChanged)
        OnFocusChanged(Node, FocusedColumn());
}

void TVtTreeView::SetFocusedNode(TVtNode Node)
{
    FStore->SetFocusedNode(Node);
}

// -1 while the header has no columns, even though the view still shows one model column.
int TVtTreeView::FocusedColumn() const
{
    return FHeader->Count() == 0 ? -1 : FFocusedColumn;
}

// Columns the header doesn't have, and the column already focused, are ignored. The current index
// is moved under FSyncing, so OnViewCurrentChanged stays quiet and the change is reported here
// once.
void TVtTreeView::SetFocusedColumn(int Column)
{
    if (!FHeader->IsValidColumn(Column) || Column == FFocusedColumn)
        return;
    FFocusedColumn = Column;
    const QModelIndex Current = currentIndex();
    if (Current.isValid()) {
        FSyncing = true;
        selectionModel()->setCurrentIndex(Current.siblingAtColumn(Column), QItemSelectionModel::NoUpdate);
        FSyncing = false;
    }
    FocusedColumnChanged(Column);
    if (OnFocusChanged)
        OnFocusChanged(FocusedNode(), Column);
}

TVtNode TVtTreeView::TopNode() const
{
    return NodeAtRow(TopRow());
}

// Goes through ScrollToRow, so the ancestors of a hidden node are expanded first when the view is
// idle.
void TVtTreeView::SetTopNode(TVtNode Node)
{
    ScrollToRow(Node, QAbstractItemView::PositionAtTop);
}

void TVtTreeView::ScrollIntoView(TVtNode Node, bool Center)
{
    if (FStore->IsValid(Node))
        scrollTo(IndexOf(Node), Center ? QAbstractItemView::PositionAtCenter
                                       : QAbstractItemView::EnsureVisible);
}

void TVtTreeView::SortTree(int Column, TVtSortDirection Direction)
{
    FStore->SortTree(Column, Direction);
}

// Only a flat list (its total count equals its root count, so no node has children) of at least
// kOrderOffThreadFrom nodes is sorted on another thread, and only when OnOrderOffThread is set.
void TVtTreeView::SortByHeader()
{
    if (!FOptions.AutoOptions.Contains(toAutoSort) || FHeader->SortColumn() < 0)
        return;
    const int Column = FHeader->SortColumn();
    const TVtSortDirection Direction = FHeader->SortDirection();
    if (OnOrderOffThread && FStore->RootNodeCount() >= kOrderOffThreadFrom
        && FStore->TotalCount() == FStore->RootNodeCount()) {
        OrderOffThread(Column, Direction);
        return;
    }
    // An order still under way off the thread is dropped.
    FOrderDone = ++FOrderAsked;
    SortTree(Column, Direction);
}

// Asked numbers this request, and Edits records the store's change count when the job is made, so
// a late answer can be recognised as stale. The thread only runs the job; the result is posted to
// the application object, whose queued call runs on its thread.
void TVtTreeView::OrderOffThread(int Column, TVtSortDirection Direction)
{
    const std::uint64_t Asked = ++FOrderAsked;
    const std::uint64_t Edits = FStore->Edits();
    if (!FOrderMail)
        FOrderMail = std::make_shared<TOrderMail>(TOrderMail {this});
    // The job and its copies end on its thread; the order is read on the window's thread, by a
    // view that still lives.
    std::thread([Job = OnOrderOffThread(Column, Direction), Mail = std::weak_ptr<TOrderMail>(FOrderMail),
                    Asked, Edits]() mutable {
        std::vector<std::uint32_t> Order = Job();
        Job = nullptr;
        // With no application object the found order is dropped.
        if (QCoreApplication* Application = QCoreApplication::instance())
            QMetaObject::invokeMethod(Application, [Mail, Order = std::move(Order), Asked, Edits] {
                // The weak pointer fails once the view has released its mail, and Tree is null
                // once the view's destructor has run; either way the order is dropped.
                if (const std::shared_ptr<TOrderMail> To = Mail.lock(); To && To->Tree)
                    To->Tree->OrderFound(Asked, Edits, Order);
            }, Qt::QueuedConnection);
    }).detach();
}

// Only the newest request is applied; an older answer arriving late is ignored.
void TVtTreeView::OrderFound(std::uint64_t Asked, std::uint64_t Edits, const std::vector<std::uint32_t>& Order)
{
    if (Asked != FOrderAsked)
        return;
    // The list changed since the job copied it: its order is found anew.
    if (FStore->Edits() != Edits) {
        // Sorting again may start another job on another thread with a new request number.
        SortByHeader();
        return;
    }
    // The found order is applied to the top-level nodes, which are every node of a flat list.
    FStore->Arrange(TVtNode(), Order);
    FOrderDone = Asked;
}

// The row across the whole viewport width, or an empty rectangle when the node isn't shown.
QRect TVtTreeView::NodeRect(TVtNode Node) const
{
    const QRect Row = visualRect(IndexOf(Node));
    return Row.isEmpty() ? QRect() : QRect(0, Row.top(), viewport()->width(), Row.height());
}

QRect TVtCellLayout::PartRect(TVtHitPosition Part) const
{
    switch (Part) {
    case hiOnItemCheckbox:
        return CheckBox;
    case hiOnStateIcon:
        return StateImage;
    case hiOnStateIcon2:
        return StateImage2;
    case hiOnNormalIcon:
        return Image;
    case hiOnItemLabel:
        return Text;
    default:
        return QRect();
    }
}

// A point in the cell that lies in none of the four parts, including the pixel gaps between them,
// counts as the label.
TVtHitPosition TVtCellLayout::PartAt(QPoint Pt) const
{
    if (!Cell.contains(Pt))
        return hiNowhere;
    for (const TVtHitPosition Part : {hiOnItemCheckbox, hiOnStateIcon, hiOnStateIcon2, hiOnNormalIcon})
        if (PartRect(Part).contains(Pt))
            return Part;
    return hiOnItemLabel;
}

// Runs the pending layout first so the row map matches the store. A Column below 0 (a header
// without columns) means model column 0.
TVtCellLayout TVtTreeView::CellLayout(TVtNode Node, int Column)
{
    executeDelayedItemsLayout();
    const int ModelColumn = std::max(Column, 0);
    const QRect Cell = visualRect(IndexOf(Node, ModelColumn));
    if (Cell.isEmpty())
        return TVtCellLayout();
    return LayoutCell(Node, ModelColumn, Cell);
}

// The expand button is tested before the cell, because it lies in the indentation, which is left
// of the cell's rectangle.
TVtHitInfo TVtTreeView::GetHitTestInfoAt(QPoint Pt)
{
    executeDelayedItemsLayout();
    TVtHitInfo Info;
    const TVtNode Node = viewport()->rect().contains(Pt) ? NodeAtY(Pt.y()) : TVtNode();
    const int Column = FHeader->logicalIndexAt(Pt.x());
    if (!Node || Column < 0)
        return Info;
    Info.HitNode = Node;
    Info.HitColumn = EventColumn(Column);
    if (const TVtNode Button = DecorationAt(Pt)) {
        // The same spot is a button only on a node that has children; otherwise it is plain
        // indentation.
        Info.HitPosition = FStore->HasChildren(Button) ? hiOnItemButton : hiOnItemIndent;
        return Info;
    }
    Info.HitPosition = CellLayout(Node, Column).PartAt(Pt);
    // Left of the cell in the tree column: the lines of the node's ancestors.
    if (Info.HitPosition == hiNowhere)
        Info.HitPosition = hiOnItemIndent;
    return Info;
}

// Lays the parts out left to right: check box, both state images, image, then the text in what is
// left. Example: a 20-pixel row, a 13-pixel indicator and a cell from x 50: the box at x 51, top +
// 3, Left then 65; a 16-pixel image at x 66, top + 2, Left then 83; the text from 83 to the cell's
// right edge.
TVtCellLayout TVtTreeView::LayoutCell(TVtNode Node, int Column, const QRect& Cell)
{
    TVtCellLayout Layout;
    Layout.Cell = Cell;
    if (!Node)
        return Layout;
    // Asked as the model's data() asks: the node initialised first, store changes posted.
    const TVtItemModel::TQuery Query(*FModel);
    FStore->InitNode(Node);
    // Each part is centred in the row's height, with a pixel of space on either side.
    int Left = Cell.left();
    // A part taller or wider than the row is cut to the row's height, so it never leaves the row.
    const auto Place = [&](QRect& Part, int Width, int Height) {
        Width = std::min(Width, Cell.height());
        Height = std::min(Height, Cell.height());
        Part = QRect(Left + 1, Cell.top() + (Cell.height() - Height) / 2, Width, Height);
        Left += Width + 2;
    };
    if (const std::optional<Qt::CheckState> Check = FModel->CellCheck(Node, Column)) {
        Layout.Check = *Check;
        Place(Layout.CheckBox, style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this),
              style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this));
    }
    for (auto [Kind, Part, Icon] : {std::tuple(ikState, &Layout.StateImage, &Layout.StateIcon),
             std::tuple(ikState2, &Layout.StateImage2, &Layout.StateIcon2),
             std::tuple(ikNormal, &Layout.Image, &Layout.Icon)}) {
        *Icon = CellIcon(Node, Column, Kind);
        if (!Icon->isNull())
            Place(*Part, kImageSize, kImageSize);
    }
    // The text width is never negative when the parts fill the cell or go past it.
    Layout.Text = QRect(Left, Cell.top(), std::max(0, Cell.right() + 1 - Left), Cell.height());
    return Layout;
}

// The selected image is asked for first on a selected node, and the normal image when it gives
// none; an index below 0 means no picture.
QIcon TVtTreeView::CellIcon(TVtNode Node, int Column, TVtImageKind Kind)
{
    // No image list for the kind means no picture and no handler call.
    const std::function<QIcon(int)>& List = Kind == ikState    ? StateImages
                                            : Kind == ikState2 ? StateImages2
                                                               : Images;
    if (!List)
        return QIcon();
    bool Ghosted = false;
    const int EventsColumn = EventColumn(Column);
    int Index = -1;
    if (Kind == ikState || Kind == ikState2) {
        Index = DoGetImageIndex(Node, Kind, EventsColumn, Ghosted);
    } else {
        const bool Selected = FStore->Selected(Node);
        Index = DoGetImageIndex(Node, Selected ? ikSelected : ikNormal, EventsColumn, Ghosted);
        if (Index < 0 && Selected)
            Index = DoGetImageIndex(Node, ikNormal, EventsColumn, Ghosted);
    }
    return Index >= 0 ? List(Index) : QIcon();
}

QString TVtTreeView::DoGetText(TVtNode Node, int Column, TVtTextType TextType)
{
    QString Text;
    if (OnGetText)
        OnGetText(Node, Column, TextType, Text);
    return Text;
}

void TVtTreeView::DoPaintText(TVtNode Node, int Column, TVtTextType TextType, TVtCellLook& Look)
{
    if (OnPaintText)
        OnPaintText(Node, Column, TextType, Look);
}

int TVtTreeView::DoGetImageIndex(TVtNode Node, TVtImageKind Kind, int Column, bool& Ghosted)
{
    int Index = -1;
    Ghosted = false;
    if (OnGetImageIndex)
        OnGetImageIndex(Node, Kind, Column, Ghosted, Index);
    return Index;
}

// Only the decoration, tooltip and alignment roles are answered here; any other role gets an empty
// QVariant.
QVariant TVtTreeView::CellRole(TVtNode Node, int Column, int Role)
{
    switch (Role) {
    case Qt::DecorationRole: {
        const QIcon Icon = CellIcon(Node, Column, ikNormal);
        return Icon.isNull() ? QVariant() : QVariant(Icon);
    }
    case Qt::ToolTipRole: {
        // An empty hint gives no tooltip at all rather than an empty one.
        const QString Hint = DoGetHint(Node, EventColumn(Column));
        return Hint.isEmpty() ? QVariant() : QVariant(Hint);
    }
    case Qt::TextAlignmentRole: {
        const std::optional<Qt::Alignment> Alignment = CellAlignment(Column);
        return Alignment ? QVariant(*Alignment) : QVariant();
    }
    default:
        return QVariant();
    }
}

// nullopt for a column the header doesn't have.
std::optional<Qt::Alignment> TVtTreeView::CellAlignment(int Column) const
{
    if (!FHeader->IsValidColumn(Column))
        return std::nullopt;
    return QtAlignment(FHeader->Column(Column).Alignment());
}

// OnKeyDown swallows a key by setting it to 0; otherwise the event goes on as it came.
void TVtTreeView::keyPressEvent(QKeyEvent* Event)
{
    if (OnKeyDown) {
        int Key = Event->key();
        OnKeyDown(Key, Event->modifiers());
        if (Key == 0) {
            Event->accept();
            return;
        }
    }
    const QModelIndex Current = currentIndex();
    const TVtNode Node = FModel->NodeOf(Current);
    // Asterisk, plus and minus expand or collapse the current node only when no editor is open, so
    // they can still be typed into an editor.
    if (Node && state() != EditingState) {
        switch (Event->key()) {
        case Qt::Key_Asterisk:
            FStore->FullExpand(Node);
            Event->accept();
            return;
        case Qt::Key_Plus:
            FStore->SetExpanded(Node, true);
            Event->accept();
            return;
        case Qt::Key_Minus:
            FStore->SetExpanded(Node, false);
            Event->accept();
            return;
        default:
            break;
        }
    }
    QAbstractItemView::keyPressEvent(Event);
}

// Edits, activates or toggles the node under the mouse. When the second click lands on another
// node than the first press, it is treated as a press on that node. OnDblClick is called in every
// case, even on a button or below the last row.
void TVtTreeView::mouseDoubleClickEvent(QMouseEvent* Event)
{
    const QPoint Pt = Event->position().toPoint();
    if (state() == NoState && viewport()->rect().contains(Pt) && !DecorationAt(Pt)) {
        const TVtNode Node = NodeAtY(Pt.y());
        // A persistent index follows the row if a handler of doubleClicked changes the model.
        const QPersistentModelIndex Index = indexAt(Pt);
        if (!Node) {
            // Nothing below the last row.
        } else if (!Index.isValid() || FModel->NodeOf(Index) != FModel->NodeOf(FPressedIndex)) {
            mousePressEvent(Event);
        } else {
            emit doubleClicked(Index);
            // The view's state counts too: an editor that is opening leaves the view out of
            // NoState.
            const bool Editing = Index.isValid() && (edit(Index, DoubleClicked, Event) || state() != NoState);
            if (!Editing && Index.isValid()) {
                // Styles that activate on a single click already did so on the press, so the
                // double click does not activate again.
                if (!style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, this))
                    emit activated(Index);
                if (FOptions.MiscOptions.Contains(toToggleOnDblClick) && FStore->IsValid(Node)
                    && FStore->HasChildren(Node))
                    FStore->SetExpanded(Node, !FStore->Expanded(Node));
            }
        }
    }
    if (OnDblClick)
        OnDblClick();
}

QString TVtTreeView::DoGetHint(TVtNode Node, int Column)
{
    QString Hint;
    if (OnGetHint)
        OnGetHint(Node, Column, Hint);
    return Hint;
}

bool TVtTreeView::Editable() const
{
    return FOptions.MiscOptions.Contains(toEditable) && !FOptions.MiscOptions.Contains(toReadOnly);
}

// Allowed by default; OnEditing may veto a single cell.
bool TVtTreeView::DoEditing(TVtNode Node, int Column)
{
    bool Allowed = true;
    if (OnEditing)
        OnEditing(Node, Column, Allowed);
    return Allowed;
}

// The node is invalidated after the handler, so its cached values are read again from the
// handlers.
void TVtTreeView::DoNewText(TVtNode Node, int Column, const QString& Text)
{
    if (OnNewText)
        OnNewText(Node, Column, Text);
    FStore->InvalidateNode(Node);
}

// Scrolls first so the editor opens on a shown row. Returns whether an editor is now open, because
// the delegate may still refuse one.
bool TVtTreeView::EditNode(TVtNode Node, int Column)
{
    const QModelIndex Index = IndexOf(Node, std::max(Column, 0));
    if (!Index.isValid() || IsEditing() || !Editable())
        return false;
    scrollTo(Index);
    edit(Index);
    return IsEditing();
}

bool TVtTreeView::IsEditing() const
{
    return FEdit.Editor && state() == EditingState;
}

// commitData runs setModelData, which marks the edit committed, before the editor closes;
// closeEditor then reports OnEdited.
bool TVtTreeView::EndEditNode()
{
    if (!IsEditing())
        return false;
    QWidget* Editor = FEdit.Editor;
    commitData(Editor);
    closeEditor(Editor, QAbstractItemDelegate::SubmitModelCache);
    return true;
}

void TVtTreeView::CancelEditNode()
{
    if (IsEditing())
        closeEditor(FEdit.Editor, QAbstractItemDelegate::RevertModelCache);
}

// Editors that aren't the tracked edit go straight to the base class. FEdit is copied and cleared
// before closing, so a nested call made while closing sees no edit open.
void TVtTreeView::closeEditor(QWidget* Editor, QAbstractItemDelegate::EndEditHint Hint)
{
    if (Editor != FEdit.Editor || !Editor) {
        QAbstractItemView::closeEditor(Editor, Hint);
        return;
    }
    const TEdit Edit = FEdit;
    FEdit = TEdit{};
    // Tab in an editor ends the edit; it does not move on to the next cell.
    if (Hint == QAbstractItemDelegate::EditNextItem || Hint == QAbstractItemDelegate::EditPreviousItem)
        Hint = QAbstractItemDelegate::NoHint;
    QAbstractItemView::closeEditor(Editor, Hint);
    // OnEditCancelled fires when setModelData never committed or a revert was asked for; otherwise
    // OnEdited fires, but only while the node is still valid.
    if (!Edit.Committed || Hint == QAbstractItemDelegate::RevertModelCache) {
        if (OnEditCancelled)
            OnEditCancelled(Edit.Column);
    } else if (OnEdited && FStore->IsValid(Edit.Node))
        OnEdited(Edit.Node, Edit.Column);
}

// Decides for each press whether a drag may start, and keeps the pressed index for
// mouseDoubleClickEvent.
void TVtTreeView::mousePressEvent(QMouseEvent* Event)
{
    // A drag may start from the pressed node only (a press elsewhere selects by dragging).
    const QModelIndex Index = indexAt(Event->position().toPoint());
    const TVtNode Node = FModel->NodeOf(Index);
    setDragEnabled(Node && (FDragMode == dmAutomatic || DoDragAllowed(Node, EventColumn(Index.column()))));
    FPressedIndex = Index;
    // A press on a button opens or closes the node and selects nothing; beside the button, in
    // the indentation of the node's level, it does nothing.
    const QPoint Pt = Event->position().toPoint();
    if (const TVtNode Button = DecorationAt(Pt)) {
        if (Event->button() == Qt::LeftButton && FStore->HasChildren(Button))
            FStore->SetExpanded(Button, !FStore->Expanded(Button));
        return;
    }
    QAbstractItemView::mousePressEvent(Event);
}

// A release on a button is swallowed while idle, so the base class neither selects nor activates
// there.
void TVtTreeView::mouseReleaseEvent(QMouseEvent* Event)
{
    if (DecorationAt(Event->position().toPoint()) && state() == NoState)
        return;
    QAbstractItemView::mouseReleaseEvent(Event);
}

// The drop mark: a 2-pixel bar at the row's top for dmAbove, one at its bottom for dmBelow, and a
// 2-pixel frame inside the row for dmOnNode.
void TVtTreeView::paintEvent(QPaintEvent* Event)
{
    PaintRows(*Event);
    if (!FDropTarget || FDropMode == dmNowhere || !FOptions.PaintOptions.Contains(toShowDropmark))
        return;
    const QRect Row = NodeRect(FDropTarget);
    if (Row.isEmpty())
        return;
    QPainter Painter(viewport());
    const QColor Mark = palette().color(QPalette::Highlight);
    switch (FDropMode) {
    case dmAbove:
        Painter.fillRect(QRect(Row.left(), Row.top(), Row.width(), 2), Mark);
        break;
    case dmBelow:
        Painter.fillRect(QRect(Row.left(), Row.bottom() - 1, Row.width(), 2), Mark);
        break;
    default:
        Painter.setPen(QPen(Mark, 2));
        Painter.drawRect(Row.adjusted(1, 1, -1, -1));
        break;
    }
}

// Rect is the node's indentation, one Indent-wide cell per level. Example: indentation 20 and
// IndentOf 60 give Rect 0..59; the node's own cell is 40..59, its parent's 20..39, its
// grandparent's 0..19.
void TVtTreeView::drawBranches(QPainter* Painter, const QRect& Rect, const QModelIndex& Index) const
{
    const TVtNode Node = FModel->NodeOf(Index);
    if (!Node)
        return;
    const int Indent = indentation();
    const bool Lines = FOptions.PaintOptions.Contains(toShowTreeLines);
    const bool Buttons = FOptions.PaintOptions.Contains(toShowButtons);
    const int MidY = Rect.top() + Rect.height() / 2;
    // The cell of the node's own level is the rightmost one; each ancestor's lies one further left.
    int Left = Rect.right() + 1 - Indent;
    Painter->save();
    if (Lines) {
        QPen Dotted(palette().color(QPalette::Mid));
        Dotted.setStyle(Qt::DotLine);
        Painter->setPen(Dotted);
        const int MidX = Left + Indent / 2;
        // In its own cell: a line from the middle to the right, and a vertical line that stops at
        // the middle for the last sibling and starts there for the very first top-level node.
        if (Left >= Rect.left()) {
            const bool Top = !FStore->Parent(Node);
            const bool First = Top && FStore->Index(Node) == 0;
            const bool Last = !FStore->GetNextSibling(Node);
            Painter->drawLine(MidX, MidY, Left + Indent - 2, MidY);
            Painter->drawLine(MidX, First ? MidY : Rect.top(), MidX, Last ? MidY : Rect.bottom());
        }
        // An ancestor that has a next sibling gets a full-height line in its own cell, joining its
        // later siblings.
        int X = Left - Indent;
        for (TVtNode Up = FStore->Parent(Node); Up && X >= Rect.left(); Up = FStore->Parent(Up), X -= Indent)
            if (FStore->GetNextSibling(Up))
                Painter->drawLine(X + Indent / 2, Rect.top(), X + Indent / 2, Rect.bottom());
    }
    // The button is a box with a minus sign; a collapsed node adds the vertical bar that makes the
    // plus.
    if (Buttons && Left >= Rect.left() && FStore->HasChildren(Node)) {
        const QRect Button(Left + (Indent - kButtonSize) / 2, MidY - kButtonSize / 2, kButtonSize, kButtonSize);
        Painter->setPen(palette().color(QPalette::Mid));
        Painter->setBrush(palette().color(QPalette::Base));
        Painter->drawRect(Button.adjusted(0, 0, -1, -1));
        Painter->setPen(palette().color(QPalette::Text));
        const QPoint Centre = Button.center();
        Painter->drawLine(Button.left() + 2, Centre.y(), Button.right() - 2, Centre.y());
        if (!isExpanded(Index))
            Painter->drawLine(Centre.x(), Button.top() + 2, Centre.x(), Button.bottom() - 2);
    }
    Painter->restore();
}

// Only whole rows, and at least one: 205 pixels at 20 per row give 10.
int TVtTreeView::PageRows() const
{
    return std::max(1, viewport()->height() / RowHeight());
}

// Example: scrolled to row 20 with 20-pixel rows (offset 400), y 35 is content pixel 435, row 21.
TVtNode TVtTreeView::NodeAtY(int Y) const
{
    const std::int64_t Content = static_cast<std::int64_t>(Y) + verticalOffset();
    return Content < 0 ? TVtNode() : NodeAtRow(Content / RowHeight());
}

// One indentation per level, plus one for every node when the root is decorated.
int TVtTreeView::IndentOf(TVtNode Node) const
{
    return FIndentation * static_cast<int>(FStore->Level(Node) + (FRootDecorated ? 1 : 0));
}

// Only the last FIndentation pixels of a node's indentation in logical column 0, the cell of its
// own level, count. Top-level nodes have no such cell unless the root is decorated.
TVtNode TVtTreeView::DecorationAt(QPoint Pt) const
{
    if (FHeader->logicalIndexAt(Pt.x()) != 0 || FIndentation == 0)
        return TVtNode();
    const TVtNode Node = NodeAtY(Pt.y());
    if (!Node || (!FRootDecorated && !FStore->Parent(Node)))
        return TVtNode();
    const int Right = FHeader->sectionViewportPosition(0) + IndentOf(Node);
    return Pt.x() >= Right - FIndentation && Pt.x() < Right ? Node : TVtNode();
}

// Walks from Row in Step's direction to the first enabled node. If it runs past either end it
// returns Row as given, which may be disabled or no row at all, so callers check the result.
std::int64_t TVtTreeView::EnabledRow(std::int64_t Row, int Step) const
{
    for (std::int64_t Each = Row;; Each += Step) {
        const TVtNode Node = NodeAtRow(Each);
        if (!Node)
            return Row;
        if (!FStore->Disabled(Node))
            return Each;
    }
}

// Column 0 starts after the node's indentation, where drawRow paints the branches. Rows scrolled
// away give a Y outside the viewport rather than an empty rectangle.
QRect TVtTreeView::visualRect(const QModelIndex& Index) const
{
    const TVtNode Node = FModel->NodeOf(Index);
    const int Column = Index.column();
    if (!Node || Column >= FHeader->count() || FHeader->isSectionHidden(Column))
        return QRect();
    const std::int64_t Row = RowOfNode(Node);
    if (Row < 0)
        return QRect();
    int X = FHeader->sectionViewportPosition(Column);
    int Width = FHeader->sectionSize(Column);
    if (Column == 0) {
        const int Indent = IndentOf(Node);
        X += Indent;
        Width -= Indent;
    }
    const auto Y = static_cast<int>(Row * RowHeight() - verticalOffset());
    return QRect(X, Y, Width, RowHeight());
}

QModelIndex TVtTreeView::indexAt(const QPoint& Point) const
{
    const TVtNode Node = NodeAtY(Point.y());
    const int Column = FHeader->logicalIndexAt(Point.x());
    if (!Node || Column < 0)
        return QModelIndex();
    return IndexOf(Node, Column);
}

// Horizontally: centring puts the cell in the middle; a cell cut off on the left or wider than the
// viewport is shown from its left edge; one cut off on the right is scrolled until its right edge
// meets the viewport's.
void TVtTreeView::scrollTo(const QModelIndex& Index, ScrollHint Hint)
{
    if (!ScrollToRow(FModel->NodeOf(Index), Hint))
        return;
    const int Column = Index.column();
    if (Column >= FHeader->count() || FHeader->isSectionHidden(Column))
        return;
    QScrollBar* Horizontal = horizontalScrollBar();
    const int Width = viewport()->width();
    const int Offset = FHeader->offset();
    const int Position = FHeader->sectionPosition(Column);
    const int CellWidth = FHeader->sectionSize(Column);
    if (Hint == PositionAtCenter)
        Horizontal->setValue(Position - (Width - CellWidth) / 2);
    else if (Position - Offset < 0 || CellWidth > Width)
        Horizontal->setValue(Position);
    else if (Position - Offset + CellWidth > Width)
        Horizontal->setValue(Position - Width + CellWidth);
}

// The vertical scroll bar counts rows, so NewTop is the first row shown. Example: a page of 10
// rows and row 35 centred give NewTop 35 - 4 = 31. The result is clamped to the scroll range.
bool TVtTreeView::ScrollToRow(TVtNode Node, ScrollHint Hint)
{
    if (!FStore->IsValid(Node))
        return false;
    // A node inside collapsed ones is shown by expanding them.
    if (state() == NoState)
        for (TVtNode Up = FStore->Parent(Node); Up; Up = FStore->Parent(Up))
            if (!FStore->Expanded(Up))
                FStore->SetExpanded(Up, true);
    executeDelayedItemsLayout();
    const std::int64_t Row = RowOfNode(Node);
    if (Row < 0)
        return false;
    QScrollBar* Vertical = verticalScrollBar();
    const int Page = PageRows();
    const std::int64_t Top = Vertical->value();
    std::int64_t NewTop = Top;
    switch (Hint) {
    case PositionAtTop:
        NewTop = Row;
        break;
    case PositionAtBottom:
        NewTop = Row - Page + 1;
        break;
    case PositionAtCenter:
        NewTop = Row - (Page - 1) / 2;
        break;
    case EnsureVisible:
        if (Row < Top)
            NewTop = Row;
        else if (Row >= Top + Page)
            NewTop = Row - Page + 1;
        break;
    }
    Vertical->setValue(static_cast<int>(std::clamp<std::int64_t>(NewTop, 0, Vertical->maximum())));
    return true;
}

// Updates the scroll ranges before the base class's layout.
void TVtTreeView::doItemsLayout()
{
    updateGeometries();
    viewport()->update();
    QAbstractItemView::doItemsLayout();
}

// Measures only the rows from the top row to one past the page, so a long tree costs no more than
// a screen. Column 0 adds each node's indentation; -1 when no row is shown.
int TVtTreeView::sizeHintForColumn(int Column) const
{
    if (Column < 0 || Column >= FModel->columnCount())
        return -1;
    QStyleOptionViewItem Option;
    initViewItemOption(&Option);
    int Result = -1;
    for (std::int64_t Row = TopRow(); Row <= TopRow() + PageRows(); ++Row) {
        const TVtNode Node = NodeAtRow(Row);
        if (!Node)
            break;
        const QModelIndex Cell = IndexOf(Node, Column);
        const int Width = itemDelegateForIndex(Cell)->sizeHint(Option, Cell).width();
        Result = std::max(Result, Width + (Column == 0 ? IndentOf(Node) : 0));
    }
    return Result;
}

// Never narrower than the caption while the header is shown.
void TVtTreeView::resizeColumnToContents(int Column)
{
    if (Column < 0 || Column >= FHeader->count())
        return;
    const int Caption = FHeader->isHidden() ? 0 : FHeader->sectionSizeHint(Column);
    FHeader->resizeSection(Column, std::max(sizeHintForColumn(Column), Caption));
}

// The row map is dropped before the base class resets, so nothing reads blocks built for the old
// rows.
void TVtTreeView::reset()
{
    FRows.Clear();
    QAbstractItemView::reset();
}

// Example for the page keys with a 205-pixel viewport and 20-pixel rows: page up moves (205 + 19)
// / 20 = 11 rows, page down 205 / 20 = 10, each then pushed on to an enabled row.
QModelIndex TVtTreeView::moveCursor(CursorAction Action, Qt::KeyboardModifiers)
{
    executeDelayedItemsLayout();
    const QModelIndex Current = currentIndex();
    const TVtNode Node = FModel->NodeOf(Current);
    const int Column = Current.isValid() ? Current.column() : 0;
    const std::int64_t Rows = FRows.RowCount();
    if (Rows == 0)
        return QModelIndex();
    const std::int64_t Row = RowOfNode(Node);
    // Without a shown current node, any key goes to the first enabled row.
    if (Row < 0)
        return IndexOf(NodeAtRow(EnabledRow(0, 1)), Column);
    const int Height = viewport()->height();
    std::int64_t Target = Row;
    switch (Action) {
    case MoveUp:
    case MovePrevious:
        Target = EnabledRow(Row - 1, -1);
        if (!NodeAtRow(Target))
            Target = Row;
        break;
    case MoveDown:
    case MoveNext:
        Target = EnabledRow(Row + 1, 1);
        if (!NodeAtRow(Target))
            Target = Row;
        break;
    case MovePageUp: {
        // A viewport's height up, as far as the first row.
        const std::int64_t Up = Row - (Height + RowHeight() - 1) / RowHeight();
        Target = std::max<std::int64_t>(EnabledRow(std::max<std::int64_t>(Up, 0), -1), 0);
        break;
    }
    case MovePageDown: {
        const std::int64_t Down = std::min(Row + Height / RowHeight(), Rows - 1);
        Target = EnabledRow(Down, 1);
        break;
    }
    case MoveHome:
        Target = EnabledRow(0, 1);
        break;
    case MoveEnd:
        Target = EnabledRow(Rows - 1, -1);
        break;
    // Left collapses an expanded node; otherwise it goes to the parent when the style says arrow
    // keys navigate the tree, and otherwise scrolls left by one step.
    case MoveLeft:
        if (FStore->Expanded(Node)) {
            FStore->SetExpanded(Node, false);
            return Current;
        }
        if (style()->styleHint(QStyle::SH_ItemView_ArrowKeysNavigateIntoChildren, nullptr, this)
            && FStore->Parent(Node))
            return IndexOf(FStore->Parent(Node), Column);
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - horizontalScrollBar()->singleStep());
        return Current;
    // Right expands a collapsed node that has children; otherwise it goes to the first child when
    // the style allows it, and otherwise scrolls right.
    case MoveRight:
        FStore->InitNode(Node);
        if (!FStore->Expanded(Node) && FStore->HasChildren(Node)) {
            FStore->SetExpanded(Node, true);
            return Current;
        }
        if (style()->styleHint(QStyle::SH_ItemView_ArrowKeysNavigateIntoChildren, nullptr, this)
            && FStore->Expanded(Node) && FStore->CreatedChildCount(Node) > 0)
            return IndexOf(FStore->Child(Node, 0), Column);
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + horizontalScrollBar()->singleStep());
        return Current;
    }
    return IndexOf(NodeAtRow(Target), Column);
}

int TVtTreeView::horizontalOffset() const
{
    return FHeader->offset();
}

// The scroll bar counts rows, so the pixel offset is its value times the row height.
int TVtTreeView::verticalOffset() const
{
    return verticalScrollBar()->value() * RowHeight();
}

bool TVtTreeView::isIndexHidden(const QModelIndex& Index) const
{
    return FHeader->isSectionHidden(Index.column());
}

// Example: rows 5..20 where rows 5..9 are children 2..6 of P and child 6 is expanded: RunEnd gives
// 6, the first range covers children 2..6, and Row becomes 10, child 6's first child.
void TVtTreeView::SelectRows(std::int64_t First, std::int64_t Last, QItemSelectionModel::SelectionFlags Command)
{
    // One range per run of neighbouring siblings: a flat list of any length is one range.
    QItemSelection Selection;
    const int LastColumn = FModel->columnCount() - 1;
    for (std::int64_t Row = First; Row <= Last;) {
        const TVtNode Node = NodeAtRow(Row);
        if (!Node)
            break;
        const TVtNode Parent = FStore->Parent(Node);
        const std::uint32_t Index = FStore->Index(Node);
        const std::uint32_t End = static_cast<std::uint32_t>(
            std::min<std::int64_t>(FRows.RunEnd(Parent, Index), Index + (Last - Row)));
        Selection.append(QItemSelectionRange(IndexOf(Node, 0), IndexOf(FStore->Child(Parent, End), LastColumn)));
        Row += End - Index + 1;
    }
    selectionModel()->select(Selection, Command);
}

// An area that touches no row clears the selection when Clear is asked for. An end outside the
// rows becomes the first or the last row. Nothing changes when either end row is disabled.
void TVtTreeView::setSelection(const QRect& Rect, QItemSelectionModel::SelectionFlags Command)
{
    if (!selectionModel())
        return;
    executeDelayedItemsLayout();
    const QRect Area = Rect.normalized();
    const QModelIndex TopLeft = indexAt(Area.topLeft());
    const QModelIndex BottomRight = indexAt(Area.bottomRight());
    if (!TopLeft.isValid() && !BottomRight.isValid()) {
        if (Command & QItemSelectionModel::Clear)
            selectionModel()->clear();
        return;
    }
    const std::int64_t Rows = FRows.RowCount();
    const std::int64_t First = TopLeft.isValid() ? RowOfNode(FModel->NodeOf(TopLeft)) : 0;
    const std::int64_t Last = BottomRight.isValid() ? RowOfNode(FModel->NodeOf(BottomRight)) : Rows - 1;
    if (First < 0 || Last < 0 || FStore->Disabled(NodeAtRow(First)) || FStore->Disabled(NodeAtRow(Last)))
        return;
    SelectRows(std::min(First, Last), std::max(First, Last), Command);
}

// Each range becomes a full-width band cut to the viewport; 64-bit pixel values keep rows far down
// from overflowing.
QRegion TVtTreeView::visualRegionForSelection(const QItemSelection& Selection) const
{
    QRegion Region;
    const QRect Viewport = viewport()->rect();
    for (const QItemSelectionRange& Range : Selection) {
        const std::int64_t Top = RowOfNode(FModel->NodeOf(Range.topLeft()));
        const std::int64_t Bottom = RowOfNode(FModel->NodeOf(Range.bottomRight()));
        if (Top < 0 || Bottom < 0)
            continue;
        const std::int64_t From = Top * RowHeight() - verticalOffset();
        const std::int64_t To = (Bottom + 1) * RowHeight() - verticalOffset();
        if (To <= 0 || From >= Viewport.height())
            continue;
        const int Y = static_cast<int>(std::max<std::int64_t>(From, 0));
        const int Height = static_cast<int>(std::min<std::int64_t>(To, Viewport.height())) - Y;
        Region += QRect(0, Y, Viewport.width(), Height);
    }
    return Region;
}

// Setting the margins and the header's geometry can lead back here through the header's signals,
// so FInGeometries stops the nested call.
void TVtTreeView::updateGeometries()
{
    if (FInGeometries)
        return;
    FInGeometries = true;
    int HeaderHeight = 0;
    if (!FHeader->isHidden()) {
        HeaderHeight = std::max(FHeader->minimumHeight(), FHeader->sizeHint().height());
        HeaderHeight = std::min(HeaderHeight, FHeader->maximumHeight());
    }
    setViewportMargins(0, HeaderHeight, 0, 0);
    const QRect Area = viewport()->geometry();
    FHeader->setGeometry(Area.left(), Area.top() - HeaderHeight, Area.width(), HeaderHeight);
    QMetaObject::invokeMethod(FHeader, "updateGeometries");

    // The vertical range is in rows: 100 rows with a page of 10 give 0..90, capped at the int
    // maximum.
    const std::int64_t Rows = FRows.RowCount();
    const int Page = PageRows();
    QScrollBar* Vertical = verticalScrollBar();
    Vertical->setSingleStep(1);
    Vertical->setPageStep(Page);
    Vertical->setRange(0, static_cast<int>(std::clamp<std::int64_t>(Rows - Page, 0, std::numeric_limits<int>::max())));
    QScrollBar* Horizontal = horizontalScrollBar();
    const int Width = Area.width();
    Horizontal->setPageStep(Width);
    Horizontal->setSingleStep(std::max(Width / 20, 1));
    Horizontal->setRange(0, std::max(0, FHeader->length() - Width));
    FHeader->setOffset(Horizontal->value());
    FInGeometries = false;
    QAbstractItemView::updateGeometries();
}

// Dy comes in rows. A shift shorter than the viewport moves the pixels already drawn; a longer one
// repaints everything and moves open editors.
void TVtTreeView::scrollContentsBy(int Dx, int Dy)
{
    if (Dx != 0)
        FHeader->setOffset(horizontalScrollBar()->value());
    const std::int64_t Pixels = static_cast<std::int64_t>(Dy) * RowHeight();
    if (std::abs(Pixels) < viewport()->height())
        viewport()->scroll(Dx, static_cast<int>(Pixels));
    else {
        viewport()->update();
        updateEditorGeometries();
    }
}

// Lines in the button colour: one along the row's bottom across the visible columns, and one down
// each column's right edge.
void TVtTreeView::PaintGridLines(QPainter& Painter, const std::vector<int>& Columns, int Y, int Height) const
{
    const bool Horizontal = FOptions.PaintOptions.Contains(toShowHorzGridLines);
    const bool Vertical = FOptions.PaintOptions.Contains(toShowVertGridLines);
    if (Columns.empty() || (!Horizontal && !Vertical))
        return;
    Painter.save();
    Painter.setPen(palette().color(QPalette::Button));
    const int Left = FHeader->sectionViewportPosition(Columns.front());
    const int Right = FHeader->sectionViewportPosition(Columns.back()) + FHeader->sectionSize(Columns.back()) - 1;
    if (Horizontal)
        Painter.drawLine(Left, Y + Height - 1, Right, Y + Height - 1);
    if (Vertical)
        for (int Column : Columns) {
            const int X = FHeader->sectionViewportPosition(Column) + FHeader->sectionSize(Column) - 1;
            Painter.drawLine(X, Y, X, Y + Height - 1);
        }
    Painter.restore();
}

// The rows touched by the exposed area: scrolled to offset 400 with 20-pixel rows, an area from y
// 0 to 99 gives rows 20..24.
void TVtTreeView::PaintRows(const QPaintEvent& Event)
{
    QPainter Painter(viewport());
    QStyleOptionViewItem Option;
    initViewItemOption(&Option);
    Option.showDecorationSelected = true;
    const QRect Area = Event.rect();
    const int Height = RowHeight();
    const int Offset = verticalOffset();
    const std::int64_t First = (static_cast<std::int64_t>(Area.top()) + Offset) / Height;
    const std::int64_t Last = (static_cast<std::int64_t>(Area.bottom()) + Offset) / Height;
    const QStyle::State Base = Option.state;
    for (std::int64_t Row = std::max<std::int64_t>(First, 0); Row <= Last; ++Row) {
        const TVtNode Node = NodeAtRow(Row);
        if (!Node)
            break;
        Option.rect = QRect(0, static_cast<int>(Row * Height - Offset), viewport()->width(), Height);
        Option.state = Base;
        if (FStore->Expanded(Node))
            Option.state |= QStyle::State_Open;
        if (FStore->HasChildren(Node))
            Option.state |= QStyle::State_Children;
        if (FStore->GetNextSibling(Node))
            Option.state |= QStyle::State_Sibling;
        drawRow(&Painter, Option, IndexOf(Node));
    }
    // toFullVertGridLines: the column lines go on below the last row.
    if (!FOptions.PaintOptions.Contains(toShowVertGridLines)
        || !FOptions.PaintOptions.Contains(toFullVertGridLines))
        return;
    // The column lines go on from the last row's bottom down to the viewport's bottom; nothing is
    // drawn when the rows fill the viewport.
    const std::int64_t Rows = FRows.RowCount();
    const int Below = static_cast<int>(std::min<std::int64_t>(Rows * Height - Offset, viewport()->height()));
    if (Below >= viewport()->height())
        return;
    std::vector<int> Columns;
    for (int Visual = 0; Visual < FHeader->count(); ++Visual)
        if (!FHeader->isSectionHidden(FHeader->logicalIndex(Visual)))
            Columns.push_back(FHeader->logicalIndex(Visual));
    Painter.setPen(palette().color(QPalette::Button));
    for (int Column : Columns) {
        const int X = FHeader->sectionViewportPosition(Column) + FHeader->sectionSize(Column) - 1;
        Painter.drawLine(X, std::max(0, Below), X, viewport()->height() - 1);
    }
}

// Paints each visible column of one row: the indentation background and branches in column 0, the
// cell background without selection, then the delegate's cell; the grid lines and the focus frame
// follow over the whole row.
void TVtTreeView::drawRow(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const
{
    const TVtNode Node = FModel->NodeOf(Index);
    if (!Node)
        return;
    FStore->InitNode(Node);
    const bool Selected = FStore->Selected(Node);
    const bool Enabled = !FStore->Disabled(Node);
    const bool Current = FModel->NodeOf(currentIndex()) == Node;
    const bool Focused = hasFocus() || viewport()->hasFocus();
    const int Y = Option.rect.y();
    const int Height = Option.rect.height();
    // The visible sections from left to right.
    std::vector<int> Columns;
    for (int Visual = 0; Visual < FHeader->count(); ++Visual) {
        const int Logical = FHeader->logicalIndex(Visual);
        if (!FHeader->isSectionHidden(Logical))
            Columns.push_back(Logical);
    }
    for (std::size_t N = 0; N < Columns.size(); ++N) {
        const int Column = Columns[N];
        const int Position = FHeader->sectionViewportPosition(Column);
        const int Width = FHeader->sectionSize(Column);
        // Columns scrolled fully out of the viewport are skipped.
        if (Position + Width <= 0 || Position >= viewport()->width())
            continue;
        const QModelIndex Cell = Column == 0 ? Index : IndexOf(Node, Column);
        QStyleOptionViewItem Opt = Option;
        Opt.viewItemPosition = Columns.size() == 1 ? QStyleOptionViewItem::OnlyOne
                               : N == 0                   ? QStyleOptionViewItem::Beginning
                               : N + 1 == Columns.size()  ? QStyleOptionViewItem::End
                                                          : QStyleOptionViewItem::Middle;
        if (Selected)
            Opt.state |= QStyle::State_Selected;
        // A disabled node loses State_Enabled and uses the disabled colours; otherwise the colour
        // group follows whether the window is active.
        if (!Enabled) {
            Opt.state &= ~QStyle::State_Enabled;
            Opt.palette.setCurrentColorGroup(QPalette::Disabled);
        } else if (Option.state & QStyle::State_Enabled)
            Opt.palette.setCurrentColorGroup(Opt.state & QStyle::State_Active ? QPalette::Active
                                                                               : QPalette::Inactive);
        // The first column starts with the node's indentation, where the branches are drawn.
        const int Indent = Column == 0 ? IndentOf(Node) : 0;
        const QRect Branches(Position, Y, Indent, Height);
        // When the indentation is wider than the column, branches and background are clipped to
        // the column.
        const bool Clip = Indent > Width;
        if (Clip) {
            Painter->save();
            Painter->setClipRect(QRect(Position, Y, Width, Height));
        }
        if (Indent > 0) {
            // The branch area has the row's selection background when the style says so.
            QStyleOptionViewItem Branch = Opt;
            Branch.rect = Branches;
            Branch.showDecorationSelected =
                style()->styleHint(QStyle::SH_ItemView_ShowDecorationSelected, &Branch, this);
            style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &Branch, Painter, this);
        }
        Opt.rect = QRect(Position + Indent, Y, Width - Indent, Height);
        QStyleOptionViewItem Background = Opt;
        Background.state &= ~QStyle::State_Selected;
        style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &Background, Painter, this);
        if (Column == 0 && FIndentation != 0)
            drawBranches(Painter, Branches, Index);
        if (Clip)
            Painter->restore();
        // The cells never draw focus themselves; the one frame below covers the whole row.
        Opt.state &= ~QStyle::State_HasFocus;
        itemDelegateForIndex(Cell)->paint(Painter, Opt, Cell);
    }
    PaintGridLines(*Painter, Columns, Y, Height);
    // The whole row shows the focus.
    if (Current && Focused) {
        QStyleOptionFocusRect Frame;
        Frame.QStyleOption::operator=(Option);
        Frame.state |= QStyle::State_KeyboardFocusChange;
        const QPalette::ColorGroup Group = Option.state & QStyle::State_Enabled ? QPalette::Normal
                                                                                : QPalette::Disabled;
        Frame.backgroundColor = Option.palette.color(Group, Selected ? QPalette::Highlight : QPalette::Window);
        // The frame spans every column's width from the content's left edge, shifted by the
        // horizontal scroll.
        Frame.rect = QRect(-FHeader->offset(), Y, FHeader->length(), Height);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &Frame, Painter);
    }
}
