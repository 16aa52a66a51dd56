/*
 * Adapts a TVtNodeStore to Qt's item model: each index carries its node's number as its internal
 * id, and its row is the node's place among its siblings. The constructor makes the model the
 * store's observer and the destructor clears it again. Store notifications become Qt's begin/end
 * insert, remove, layout and reset calls. Change, expansion, selection and focus notifications go
 * through Deliver, which queues them while a TQuery is open, so that nodes initialised inside
 * data(), hasChildren() or CellCheck() do not signal views in the middle of their own question.
 */
#include "platform/vtree/VtItemModel.h"

#include <QPointer>

namespace {

// Pressed states map to the same Qt state as their normal ones, so a pressed checked box still
// reads as Qt::Checked.
Qt::CheckState QtCheckState(TVtCheckState State)
{
    if (IsChecked(State))
        return Qt::Checked;
    if (State == csMixedNormal || State == csMixedPressed)
        return Qt::PartiallyChecked;
    return Qt::Unchecked;
}

}  // namespace

TVtItemModel::TVtItemModel(TVtNodeStore& Store, QObject* Parent)
    : QAbstractItemModel(Parent)
    , FStore(Store)
{
    FStore.SetObserver(this);
}

TVtItemModel::~TVtItemModel()
{
    FStore.SetObserver(nullptr);
}

QModelIndex TVtItemModel::IndexOf(TVtNode Node, int Column) const
{
    // An invalid index is also what Qt reads as the root, so a nil node maps to the root.
    if (!FStore.IsValid(Node) || Column < 0 || Column >= FColumnCount)
        return QModelIndex();
    return createIndex(static_cast<int>(FStore.Index(Node)), Column, Node.Id());
}

void TVtItemModel::SetColumnCount(int Count)
{
    // At least one column is always reported, so a Count of 0 becomes 1 and matches the single
    // unnamed column of a header with no columns.
    Count = std::max(Count, 1);
    if (Count == FColumnCount)
        return;
    // Columns only change the shape of every row; a reset keeps the views simple and correct.
    beginResetModel();
    FColumnCount = Count;
    endResetModel();
    if (OnResetEnded)
        OnResetEnded();
}

void TVtItemModel::SetCheckSupport(bool Value)
{
    if (FCheckSupport == Value)
        return;
    FCheckSupport = Value;
    AllNodesChanged();
}

QModelIndex TVtItemModel::index(int Row, int Column, const QModelIndex& Parent) const
{
    if (Row < 0 || Column < 0 || Column >= FColumnCount)
        return QModelIndex();
    TVtNode ParentNode;
    if (Parent.isValid()) {
        ParentNode = NodeOf(Parent);
        // Only column 0 has children; a parent index whose node has since been deleted yields no
        // row instead of falling back to the root's rows.
        if (!ParentNode || Parent.column() != 0)
            return QModelIndex();
    }
    const TVtNode Node = FStore.Child(ParentNode, static_cast<std::uint32_t>(Row));
    // A Row past the last created child gives a nil node and so an invalid index.
    return Node ? createIndex(Row, Column, Node.Id()) : QModelIndex();
}

QModelIndex TVtItemModel::parent(const QModelIndex& Index) const
{
    return IndexOf(FStore.Parent(NodeOf(Index)));
}

int TVtItemModel::rowCount(const QModelIndex& Parent) const
{
    if (Parent.isValid() && (Parent.column() != 0 || !NodeOf(Parent)))
        return 0;
    // Only children already created are counted; an invalid Parent gives a nil node, which counts
    // the root's children.
    return static_cast<int>(FStore.CreatedChildCount(NodeOf(Parent)));
}

int TVtItemModel::columnCount(const QModelIndex&) const
{
    return FColumnCount;
}

bool TVtItemModel::hasChildren(const QModelIndex& Parent) const
{
    if (!Parent.isValid())
        return FStore.RootNodeCount() > 0;
    const TVtNode Node = NodeOf(Parent);
    if (!Node || Parent.column() != 0)
        return false;
    // Raises FQueryDepth, so that notifications raised while InitNode runs are queued by Deliver
    // instead of being emitted during this call.
    TQuery Query(*this);
    FStore.InitNode(Node);
    return FStore.HasChildren(Node);
}

bool TVtItemModel::canFetchMore(const QModelIndex& Parent) const
{
    return FStore.HasUncountedChildren(NodeOf(Parent));
}

void TVtItemModel::fetchMore(const QModelIndex& Parent)
{
    // The call is made only so that the store counts the children; its result is dropped.
    FStore.ChildCount(NodeOf(Parent));
}

QVariant TVtItemModel::data(const QModelIndex& Index, int Role) const
{
    const TVtNode Node = NodeOf(Index);
    if (!Node)
        return QVariant();
    TQuery Query(*this);
    FStore.InitNode(Node);
    const int Column = Index.column();
    switch (Role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // Edit and display share one text, so an editor opens holding the text that is shown.
        return TextProvider ? TextProvider(Node, Column) : QString();
    case Qt::CheckStateRole:
        if (const std::optional<Qt::CheckState> Check = CellCheck(Node, Column))
            return *Check;
        // Returning an invalid variant here means the view draws no check box for the cell.
        return QVariant();
    default:
        return RoleProvider ? RoleProvider(Node, Column, Role) : QVariant();
    }
}

std::optional<Qt::CheckState> TVtItemModel::CellCheck(TVtNode Node, int Column) const
{
    if (!FCheckSupport || Column != FCheckColumn || !FStore.IsValid(Node))
        return std::nullopt;
    // TQuery nests, because it only increments a depth counter, so calling this from data() is
    // fine.
    TQuery Query(*this);
    FStore.InitNode(Node);
    if (FStore.CheckType(Node) == ctNone)
        return std::nullopt;
    return QtCheckState(FStore.CheckState(Node));
}

bool TVtItemModel::setData(const QModelIndex& Index, const QVariant& Value, int Role)
{
    const TVtNode Node = NodeOf(Index);
    if (Node && Role == Qt::EditRole && FEditable) {
        if (TextSetter)
            TextSetter(Node, Index.column(), Value.toString());
        return true;
    }
    if (!Node || Role != Qt::CheckStateRole || !FCheckSupport || FChecksReadOnly
        || Index.column() != FCheckColumn)
        return false;
    TVtCheckState State = csUncheckedNormal;
    // Qt::Checked gives csCheckedNormal and Qt::PartiallyChecked gives csMixedNormal; Unchecked or
    // any other number leaves csUncheckedNormal.
    switch (static_cast<Qt::CheckState>(Value.toInt())) {
    case Qt::Checked:
        State = csCheckedNormal;
        break;
    case Qt::PartiallyChecked:
        State = csMixedNormal;
        break;
    default:
        break;
    }
    return FStore.SetCheckState(Node, State);
}

Qt::ItemFlags TVtItemModel::flags(const QModelIndex& Index) const
{
    // Asked for every row, more than once, when a view lays its rows out: one look at the node,
    // which is not initialised here.
    TVtNodeStore::TRowState Row;
    // Fails for a nil or deleted node, which leaves the item with no flags.
    if (!FStore.GetRowState(NodeOf(Index), Row))
        return Qt::NoItemFlags;
    Qt::ItemFlags Result = Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    if (!Row.Disabled)
        Result |= Qt::ItemIsEnabled;
    if (FEditable)
        Result |= Qt::ItemIsEditable;
    if (FCheckSupport && !FChecksReadOnly && Index.column() == FCheckColumn && Row.CheckType != ctNone)
        Result |= Qt::ItemIsUserCheckable;
    // Spares a view its expansion lookups; children added later take it away again.
    if (!Row.MayHaveChildren)
        Result |= Qt::ItemNeverHasChildren;
    return Result;
}

void TVtItemModel::NodesAboutToBeInserted(TVtNode Parent, std::uint32_t First, std::uint32_t Last)
{
    // First and Last are inclusive; for example, inserting two children at rows 3 and 4 passes 3
    // and 4.
    beginInsertRows(IndexOf(Parent), static_cast<int>(First), static_cast<int>(Last));
}

void TVtItemModel::NodesInserted()
{
    endInsertRows();
}

void TVtItemModel::NodesAboutToBeRemoved(TVtNode Parent, std::uint32_t First, std::uint32_t Last)
{
    beginRemoveRows(IndexOf(Parent), static_cast<int>(First), static_cast<int>(Last));
}

void TVtItemModel::NodesRemoved()
{
    endRemoveRows();
}

void TVtItemModel::LayoutAboutToChange()
{
    emit layoutAboutToBeChanged();
    // Taken after the signal, so the list also holds persistent indexes that views create in their
    // handlers.
    FLayoutPersistent = persistentIndexList();
}

void TVtItemModel::LayoutChanged()
{
    // No node was created or deleted: every persistent index follows its node to its new row.
    QModelIndexList Moved;
    Moved.reserve(FLayoutPersistent.size());
    for (const QModelIndex& Old : FLayoutPersistent)
        Moved.append(IndexOf(NodeOf(Old), Old.column()));
    changePersistentIndexList(FLayoutPersistent, Moved);
    FLayoutPersistent.clear();
    emit layoutChanged();
}

void TVtItemModel::ResetBegins()
{
    beginResetModel();
}

void TVtItemModel::ResetEnds()
{
    endResetModel();
    // Runs after endResetModel, whose modelReset signal views have already handled.
    if (OnResetEnded)
        OnResetEnded();
}

void TVtItemModel::Deliver(std::function<void()> Action)
{
    if (FQueryDepth == 0) {
        Action();
        return;
    }
    // The queued action runs later from the event loop, with the model as its context object.
    QMetaObject::invokeMethod(this, std::move(Action), Qt::QueuedConnection);
}

void TVtItemModel::NodeChanged(TVtNode Node)
{
    Deliver([this, Node] {
        // Checked again because a queued action can run after the node has been deleted.
        if (FStore.IsValid(Node))
            emit dataChanged(IndexOf(Node, 0), IndexOf(Node, FColumnCount - 1));
    });
}

void TVtItemModel::AllNodesChanged()
{
    Deliver([this] {
        const int Rows = rowCount();
        // Covers only the top-level rows; for example, 3 roots and 2 columns give the range (0,0)
        // to (2,1).
        if (Rows > 0)
            emit dataChanged(index(0, 0), index(Rows - 1, FColumnCount - 1));
    });
}

void TVtItemModel::ExpandedChanged(TVtNode Node, bool Expanded)
{
    Deliver([this, Node, Expanded] {
        if (OnExpandedChanged && FStore.IsValid(Node))
            OnExpandedChanged(Node, Expanded);
    });
}

void TVtItemModel::SelectionChanged(TVtNode Node)
{
    Deliver([this, Node] {
        // A nil node stands for many selections at once and is passed on as it is.
        if (OnSelectionChanged && (!Node || FStore.IsValid(Node)))
            OnSelectionChanged(Node);
    });
}

void TVtItemModel::FocusChanged(TVtNode Node)
{
    Deliver([this, Node] {
        // A focused node deleted before delivery is reported as nil.
        if (OnFocusChanged)
            OnFocusChanged(FStore.IsValid(Node) ? Node : TVtNode());
    });
}
