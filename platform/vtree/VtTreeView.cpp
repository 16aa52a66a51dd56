#include "platform/vtree/VtTreeView.h"

#include <QApplication>
#include <QDrag>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

constexpr int kDropExpandDelay = 1000;  // ms a drag rests on a collapsed node before it expands
constexpr int kButtonSize = 9;          // the expand button's square

}  // namespace

QString TVtDragData::Format()
{
    return QStringLiteral("application/x-lumerix-vtree-nodes");
}

TVtDragData::TVtDragData(TVtTreeView& Source, std::vector<TVtNode> Nodes)
    : FSource(&Source)
    , FNodes(std::move(Nodes))
{
    // The nodes are handles of this process; other programs learn only that nodes are dragged.
    setData(Format(), QByteArray());
}

class TVtTreeView::TDelegate : public QStyledItemDelegate
{
public:
    explicit TDelegate(TVtTreeView& Tree)
        : QStyledItemDelegate(&Tree)
        , FTree(Tree)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(Option, Index).width(), FTree.FNodeHeight);
    }

    void paint(QPainter* Painter, const QStyleOptionViewItem& Option,
               const QModelIndex& Index) const override
    {
        QStyleOptionViewItem Cell = Option;
        const TVtNode Node = FTree.FModel->NodeOf(Index);
        if (Node && FTree.StateImages) {
            bool Ghosted = false;
            const int State =
                FTree.DoGetImageIndex(Node, ikState, FTree.EventColumn(Index.column()), Ghosted);
            const QIcon Icon = State >= 0 ? FTree.StateImages(State) : QIcon();
            if (!Icon.isNull()) {
                const int Size = std::min(16, Cell.rect.height());
                Icon.paint(Painter, QRect(Cell.rect.left() + 1,
                                          Cell.rect.top() + (Cell.rect.height() - Size) / 2, Size, Size));
                Cell.rect.setLeft(Cell.rect.left() + Size + 2);
            }
        }
        QStyledItemDelegate::paint(Painter, Cell, Index);
    }

    QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Option,
                          const QModelIndex& Index) const override
    {
        const TVtNode Node = FTree.FModel->NodeOf(Index);
        const int Column = FTree.EventColumn(Index.column());
        if (!Node || FTree.IsEditing() || !FTree.Editable() || !FTree.DoEditing(Node, Column))
            return nullptr;
        QWidget* Editor = QStyledItemDelegate::createEditor(Parent, Option, Index);
        FTree.FEdit = TEdit{Editor, Node, Column, FTree.DoGetText(Node, Column, ttNormal)};
        return Editor;
    }

    void setEditorData(QWidget* Editor, const QModelIndex&) const override
    {
        if (auto* Line = qobject_cast<QLineEdit*>(Editor))
            Line->setText(FTree.FEdit.Original);
    }

    void setModelData(QWidget* Editor, QAbstractItemModel*, const QModelIndex&) const override
    {
        TEdit& Edit = FTree.FEdit;
        if (Editor != Edit.Editor || Edit.DropOnFocusOut)
            return;
        Edit.Committed = true;
        const auto* Line = qobject_cast<QLineEdit*>(Editor);
        if (Line && Line->text() != Edit.Original && FTree.FStore->IsValid(Edit.Node))
            FTree.DoNewText(Edit.Node, Edit.Column, Line->text());
    }

protected:
    bool eventFilter(QObject* Object, QEvent* Event) override
    {
        // An editor that loses the focus keeps its text only with toAutoAcceptEditChange.
        TEdit& Edit = FTree.FEdit;
        const bool Drop = Event->type() == QEvent::FocusOut && Object == Edit.Editor
                          && !FTree.FOptions.StringOptions.Contains(toAutoAcceptEditChange);
        if (Drop)
            Edit.DropOnFocusOut = true;
        const bool Result = QStyledItemDelegate::eventFilter(Object, Event);
        if (Drop && Object == Edit.Editor)
            Edit.DropOnFocusOut = false;
        return Result;
    }

    void initStyleOption(QStyleOptionViewItem* Option, const QModelIndex& Index) const override
    {
        QStyledItemDelegate::initStyleOption(Option, Index);
        const TVtNode Node = FTree.FModel->NodeOf(Index);
        if (!Node)
            return;
        TVtCellLook Look{Option->font, Option->palette.color(QPalette::Text)};
        FTree.DoPaintText(Node, FTree.EventColumn(Index.column()), ttNormal, Look);
        Option->font = Look.Font;
        Option->fontMetrics = QFontMetrics(Look.Font);
        Option->palette.setColor(QPalette::Text, Look.Color);
    }

private:
    TVtTreeView& FTree;
};

TVtTreeView::TVtTreeView(QWidget* Parent)
    : QTreeView(Parent)
    , FStore(std::make_unique<TVtNodeStore>())
    , FModel(new TVtItemModel(*FStore, this))
    , FHeader(new TVtHeader(this))
{
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setItemDelegate(new TDelegate(*this));
    setHeader(FHeader);
    setModel(FModel);
    ConnectHeader();
    setSortingEnabled(false);
    FHeader->setSectionsClickable(true);

    FModel->TextProvider = [this](TVtNode Node, int Column) {
        return DoGetText(Node, EventColumn(Column), ttNormal);
    };
    FModel->RoleProvider = [this](TVtNode Node, int Column, int Role) {
        return CellRole(Node, Column, Role);
    };
    // Every view of the model (the header too) has forgotten expansion, selection and the current
    // row by the end of a reset; the store still knows them.
    FModel->OnResetEnded = [this] { SyncAllFromStore(); };
    FModel->OnExpandedChanged = [this](TVtNode Node, bool Expanded) {
        if (FSyncing)
            return;
        FSyncing = true;
        setExpanded(IndexOf(Node), Expanded);
        FSyncing = false;
    };
    FModel->OnSelectionChanged = [this](TVtNode Node) {
        if (FSyncing)
            return;
        SyncSelectionFromStore(Node);
        if (OnChange)
            OnChange(Node);
    };
    FModel->OnFocusChanged = [this](TVtNode Node) {
        if (FSyncing)
            return;
        FSyncing = true;
        selectionModel()->setCurrentIndex(IndexOf(Node, FFocusedColumn), QItemSelectionModel::NoUpdate);
        FSyncing = false;
        if (OnFocusChanged)
            OnFocusChanged(Node, FocusedColumn());
    };
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& Index) {
        if (!FSyncing) {
            FSyncing = true;
            FStore->SetExpanded(FModel->NodeOf(Index), true);
            FSyncing = false;
        }
    });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& Index) {
        if (!FSyncing) {
            FSyncing = true;
            FStore->SetExpanded(FModel->NodeOf(Index), false);
            FSyncing = false;
        }
    });
    FModel->TextSetter = [this](TVtNode Node, int Column, const QString& Text) {
        DoNewText(Node, EventColumn(Column), Text);
    };
    setAutoExpandDelay(kDropExpandDelay);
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
    ApplyOptions();
}

TVtTreeView::~TVtTreeView()
{
    // Nodes go before the model and the header, while the handlers can still look at the view.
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

void TVtTreeView::SetHeader(TVtHeader* Header)
{
    FHeader = Header;
    setHeader(Header);
    ConnectHeader();
}

void TVtTreeView::ConnectHeader()
{
    FHeader->OnColumnsChanged = [this] {
        FModel->SetColumnCount(std::max(1, FHeader->Count()));
        FHeader->setStretchLastSection(FHeader->Count() == 0);
        FHeader->ApplyColumns();
        FModel->SetCheckColumn(std::max(0, FHeader->MainColumn()));
    };
    FHeader->OnSortChanged = [this] {
        if (FOptions.AutoOptions.Contains(toAutoSort) && FHeader->SortColumn() >= 0)
            SortTree(FHeader->SortColumn(), FHeader->SortDirection());
    };
    FHeader->setStretchLastSection(FHeader->Count() == 0);
    // QTreeView ties clickable sections to its own sorting, which this tree does not use.
    FHeader->setSectionsClickable(true);
}

void TVtTreeView::SetTreeOptions(const TVtTreeOptions& Options)
{
    FOptions = Options;
    ApplyOptions();
}

void TVtTreeView::ApplyOptions()
{
    FStore->AutoTristateTracking = FOptions.AutoOptions.Contains(toAutoTristateTracking);
    FModel->SetChecksReadOnly(FOptions.MiscOptions.Contains(toReadOnly));
    FModel->SetCheckSupport(FOptions.MiscOptions.Contains(toCheckSupport));
    setSelectionMode(FOptions.SelectionOptions.Contains(toMultiSelect)
                         ? QAbstractItemView::ExtendedSelection
                         : QAbstractItemView::SingleSelection);
    setRootIsDecorated(FOptions.PaintOptions.Contains(toShowRoot)
                       && (FOptions.PaintOptions.Contains(toShowButtons)
                           || FOptions.PaintOptions.Contains(toShowTreeLines)));
    setItemsExpandable(true);
    setExpandsOnDoubleClick(FOptions.MiscOptions.Contains(toToggleOnDblClick));
    const bool Drops = FOptions.MiscOptions.Contains(toAcceptOLEDrop);
    setAcceptDrops(Drops);
    viewport()->setAcceptDrops(Drops);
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

void TVtTreeView::SetDefaultNodeHeight(int Height)
{
    FNodeHeight = std::max(Height, 1);
    // Uniform rows keep the first row's height; make the view measure again.
    scheduleDelayedItemsLayout();
}

void TVtTreeView::SyncAllFromStore()
{
    FSyncing = true;
    // Walk what the store has created, without counting lazy children.
    std::vector<TVtNode> Stack;
    for (std::uint32_t N = FStore->CreatedChildCount(TVtNode()); N-- > 0;)
        Stack.push_back(FStore->Child(TVtNode(), N));
    while (!Stack.empty()) {
        const TVtNode Node = Stack.back();
        Stack.pop_back();
        if (!FStore->Expanded(Node))
            continue;
        expand(IndexOf(Node));
        for (std::uint32_t N = FStore->CreatedChildCount(Node); N-- > 0;)
            Stack.push_back(FStore->Child(Node, N));
    }
    FSyncing = false;
    SyncSelectionFromStore(TVtNode());
    FSyncing = true;
    selectionModel()->setCurrentIndex(IndexOf(FStore->FocusedNode(), FFocusedColumn),
                                      QItemSelectionModel::NoUpdate);
    FSyncing = false;
}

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
    if (Changes > 0 && OnChange)
        OnChange(Changes == 1 ? Single : TVtNode());
}

void TVtTreeView::OnViewCurrentChanged(const QModelIndex& Current)
{
    if (FSyncing)
        return;
    FSyncing = true;
    const bool ColumnChanged = Current.isValid() && Current.column() != FFocusedColumn;
    if (Current.isValid())
        FFocusedColumn = Current.column();
    const TVtNode Node = FModel->NodeOf(Current);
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

int TVtTreeView::FocusedColumn() const
{
    return FHeader->Count() == 0 ? -1 : FFocusedColumn;
}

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
    return FModel->NodeOf(indexAt(QPoint(1, 1)));
}

void TVtTreeView::SetTopNode(TVtNode Node)
{
    if (FStore->IsValid(Node))
        scrollTo(IndexOf(Node), QAbstractItemView::PositionAtTop);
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

QRect TVtTreeView::NodeRect(TVtNode Node) const
{
    const QRect Row = visualRect(IndexOf(Node));
    return Row.isEmpty() ? QRect() : QRect(0, Row.top(), viewport()->width(), Row.height());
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

QVariant TVtTreeView::CellRole(TVtNode Node, int Column, int Role)
{
    switch (Role) {
    case Qt::DecorationRole: {
        if (!Images)
            return QVariant();
        bool Ghosted = false;
        const int Index = DoGetImageIndex(
            Node, FStore->Selected(Node) ? ikSelected : ikNormal, EventColumn(Column), Ghosted);
        const int Image = Index >= 0 || !FStore->Selected(Node)
                              ? Index
                              : DoGetImageIndex(Node, ikNormal, EventColumn(Column), Ghosted);
        if (Image < 0)
            return QVariant();
        const QIcon Icon = Images(Image);
        return Icon.isNull() ? QVariant() : QVariant(Icon);
    }
    case Qt::ToolTipRole: {
        const QString Hint = DoGetHint(Node, EventColumn(Column));
        return Hint.isEmpty() ? QVariant() : QVariant(Hint);
    }
    case Qt::TextAlignmentRole:
        if (!FHeader->IsValidColumn(Column))
            return QVariant();
        switch (FHeader->Column(Column).Alignment()) {
        case taRightJustify:
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        case taCenter:
            return QVariant(Qt::AlignHCenter | Qt::AlignVCenter);
        default:
            return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        }
    default:
        return QVariant();
    }
}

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
    QTreeView::keyPressEvent(Event);
}

void TVtTreeView::mouseDoubleClickEvent(QMouseEvent* Event)
{
    QTreeView::mouseDoubleClickEvent(Event);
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

bool TVtTreeView::DoEditing(TVtNode Node, int Column)
{
    bool Allowed = true;
    if (OnEditing)
        OnEditing(Node, Column, Allowed);
    return Allowed;
}

void TVtTreeView::DoNewText(TVtNode Node, int Column, const QString& Text)
{
    if (OnNewText)
        OnNewText(Node, Column, Text);
    FStore->InvalidateNode(Node);
}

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

void TVtTreeView::closeEditor(QWidget* Editor, QAbstractItemDelegate::EndEditHint Hint)
{
    if (Editor != FEdit.Editor || !Editor) {
        QTreeView::closeEditor(Editor, Hint);
        return;
    }
    const TEdit Edit = FEdit;
    FEdit = TEdit{};
    // Tab in an editor ends the edit; it does not move on to the next cell.
    if (Hint == QAbstractItemDelegate::EditNextItem || Hint == QAbstractItemDelegate::EditPreviousItem)
        Hint = QAbstractItemDelegate::NoHint;
    QTreeView::closeEditor(Editor, Hint);
    if (!Edit.Committed || Hint == QAbstractItemDelegate::RevertModelCache) {
        if (OnEditCancelled)
            OnEditCancelled(Edit.Column);
    } else if (OnEdited && FStore->IsValid(Edit.Node))
        OnEdited(Edit.Node, Edit.Column);
}

bool TVtTreeView::DoDragAllowed(TVtNode Node, int Column)
{
    bool Allowed = false;
    if (OnDragAllowed)
        OnDragAllowed(Node, Column, Allowed);
    return Allowed;
}

bool TVtTreeView::DoDragOver(TVtTreeView* Source, const QMimeData& Data, Qt::KeyboardModifiers Shift,
                             TVtDragState DragState, QPoint Pt, TVtDropMode Mode, Qt::DropAction& Effect)
{
    bool Accept = false;
    if (OnDragOver)
        OnDragOver(Source, Data, Shift, DragState, Pt, Mode, Effect, Accept);
    return Accept;
}

void TVtTreeView::DoDragDrop(TVtTreeView* Source, const QMimeData& Data, Qt::KeyboardModifiers Shift,
                             QPoint Pt, Qt::DropAction& Effect, TVtDropMode Mode)
{
    if (OnDragDrop)
        OnDragDrop(Source, Data, Shift, Pt, Effect, Mode);
    else
        Effect = Qt::IgnoreAction;
}

TVtDragData* TVtTreeView::CreateDragData(std::vector<TVtNode> Nodes)
{
    return new TVtDragData(*this, std::move(Nodes));
}

void TVtTreeView::mousePressEvent(QMouseEvent* Event)
{
    // A drag may start from the pressed node only (a press elsewhere selects by dragging).
    const QModelIndex Index = indexAt(Event->position().toPoint());
    const TVtNode Node = FModel->NodeOf(Index);
    setDragEnabled(Node && (FDragMode == dmAutomatic || DoDragAllowed(Node, EventColumn(Index.column()))));
    QTreeView::mousePressEvent(Event);
}

void TVtTreeView::startDrag(Qt::DropActions SupportedActions)
{
    std::vector<TVtNode> Nodes = FStore->GetSortedSelection();
    if (Nodes.empty())
        return;
    QPointer<TVtDragData> Data = CreateDragData(std::move(Nodes));
    auto* Drag = new QDrag(this);
    Drag->setMimeData(Data);
    const Qt::DropAction Effect =
        Drag->exec(SupportedActions | Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    QObject* Target = Drag->target();
    const TVtTreeView* TargetTree = nullptr;
    for (QObject* Each = Target; Each && !TargetTree; Each = Each->parent())
        TargetTree = qobject_cast<const TVtTreeView*>(Each);
    if (Data)
        DragFinished(*Data, Effect, TargetTree);
    Drag->deleteLater();
}

void TVtTreeView::DragFinished(const TVtDragData& Data, Qt::DropAction Effect, const TVtTreeView* Target)
{
    // Nodes moved inside this tree were put in place by the drop; only nodes that went
    // elsewhere leave.
    if (Effect != Qt::MoveAction || Target == this
        || !FOptions.AutoOptions.Contains(toAutoDeleteMovedNodes))
        return;
    std::vector<TVtNode> Moved;
    for (const TVtNode Node : Data.Nodes())
        if (FStore->IsValid(Node))
            Moved.push_back(Node);
    FStore->DeleteNodes(Moved);
}

std::pair<TVtNode, TVtDropMode> TVtTreeView::DropPlace(QPoint Pt) const
{
    const QModelIndex Index = indexAt(Pt);
    const TVtNode Node = FModel->NodeOf(Index);
    if (!Node)
        return {TVtNode(), dmNowhere};
    // The upper and lower quarter of a row drop beside the node, the middle onto it.
    const QRect Row = visualRect(Index);
    const int Quarter = std::max(Row.height() / 4, 1);
    if (Pt.y() < Row.top() + Quarter)
        return {Node, dmAbove};
    if (Pt.y() > Row.bottom() - Quarter)
        return {Node, dmBelow};
    return {Node, dmOnNode};
}

bool TVtTreeView::AnswerDrag(QDropEvent& Event, TVtDragState DragState)
{
    const QPoint Pt = Event.position().toPoint();
    const auto [Node, Mode] = DropPlace(Pt);
    if (Node != FDropTarget) {
        FDropExpandTimer.stop();
        if (Node && autoExpandDelay() >= 0 && FOptions.AutoOptions.Contains(toAutoDropExpand)
            && !FStore->Expanded(Node))
            FDropExpandTimer.start(autoExpandDelay());
    }
    if (Node != FDropTarget || Mode != FDropMode)
        viewport()->update();
    FDropTarget = Node;
    FDropMode = Mode;
    const auto* Nodes = qobject_cast<const TVtDragData*>(Event.mimeData());
    Qt::DropAction Effect = Event.proposedAction();
    const bool Accept = DoDragOver(Nodes ? Nodes->Source() : nullptr, *Event.mimeData(),
                                   Event.modifiers(), DragState, Pt, Mode, Effect)
                        && (Event.possibleActions() & Effect);
    if (Accept) {
        Event.setDropAction(Effect);
        Event.accept();
    } else
        Event.ignore();
    if (FOptions.AutoOptions.Contains(toAutoScroll)) {
        const int Margin = autoScrollMargin();
        if (Pt.y() < Margin || Pt.y() >= viewport()->height() - Margin)
            startAutoScroll();
    }
    return Accept;
}

void TVtTreeView::EndDragOver()
{
    FDropExpandTimer.stop();
    FDropTarget = TVtNode();
    FDropMode = dmNowhere;
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
}

void TVtTreeView::dragEnterEvent(QDragEnterEvent* Event)
{
    FDropTarget = TVtNode();
    setState(DraggingState);
    AnswerDrag(*Event, dsDragEnter);
    // Refusing the entry would hide the rest of the drag; the moves answer for every place.
    Event->accept();
}

void TVtTreeView::dragMoveEvent(QDragMoveEvent* Event)
{
    AnswerDrag(*Event, dsDragMove);
}

void TVtTreeView::dragLeaveEvent(QDragLeaveEvent*)
{
    QMimeData None;
    Qt::DropAction Effect = Qt::IgnoreAction;
    DoDragOver(nullptr, None, QApplication::keyboardModifiers(), dsDragLeave, QPoint(), FDropMode, Effect);
    EndDragOver();
}

void TVtTreeView::dropEvent(QDropEvent* Event)
{
    const QPoint Pt = Event->position().toPoint();
    const auto [Node, Mode] = DropPlace(Pt);
    FDropTarget = Node;
    FDropMode = Mode;
    const auto* Nodes = qobject_cast<const TVtDragData*>(Event->mimeData());
    Qt::DropAction Effect = Event->dropAction();
    DoDragDrop(Nodes ? Nodes->Source() : nullptr, *Event->mimeData(), Event->modifiers(), Pt, Effect, Mode);
    EndDragOver();
    if (Effect == Qt::IgnoreAction) {
        Event->ignore();
        return;
    }
    Event->setDropAction(Effect);
    Event->accept();
}

void TVtTreeView::paintEvent(QPaintEvent* Event)
{
    QTreeView::paintEvent(Event);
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
        if (Left >= Rect.left()) {
            const bool Top = !FStore->Parent(Node);
            const bool First = Top && FStore->Index(Node) == 0;
            const bool Last = !FStore->GetNextSibling(Node);
            Painter->drawLine(MidX, MidY, Left + Indent - 2, MidY);
            Painter->drawLine(MidX, First ? MidY : Rect.top(), MidX, Last ? MidY : Rect.bottom());
        }
        int X = Left - Indent;
        for (TVtNode Up = FStore->Parent(Node); Up && X >= Rect.left(); Up = FStore->Parent(Up), X -= Indent)
            if (FStore->GetNextSibling(Up))
                Painter->drawLine(X + Indent / 2, Rect.top(), X + Indent / 2, Rect.bottom());
    }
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
