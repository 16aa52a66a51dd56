#include "platform/vtree/VtTreeView.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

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

protected:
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
                       && FOptions.PaintOptions.Contains(toShowButtons));
    setItemsExpandable(true);
    setExpandsOnDoubleClick(FOptions.MiscOptions.Contains(toToggleOnDblClick));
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
