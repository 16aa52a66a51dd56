#pragma once
#include "platform/vtree/VtNodeStore.h"

#include <QAbstractItemModel>

#include <functional>
#include <optional>

// The item model of a TVtNodeStore: an index names a node by its number, a row is the node's
// index among its siblings. The model takes no copy of anything; cell texts and looks come from
// the providers below at paint time, and every change of the store reaches the views through
// the store's observer calls. Nodes are initialised when a view first asks about them; children
// that OnInitChildren counts are fetched when a view expands their parent.
//
// Changes the store makes while a view is asking for data (the handlers of OnInitNode) are
// passed on after the question, through the event loop. Main thread only.
class TVtItemModel : public QAbstractItemModel, private IVtNodeObserver
{
    Q_OBJECT

public:
    // Marks a question of a view while it lives: store notifications meanwhile are posted (a
    // view's delegate asks the tree straight, not through data(), under one).
    class TQuery
    {
    public:
        explicit TQuery(const TVtItemModel& Model)
            : FModel(Model)
        {
            ++FModel.FQueryDepth;
        }
        ~TQuery() { --FModel.FQueryDepth; }
        TQuery(const TQuery&) = delete;
        TQuery& operator=(const TQuery&) = delete;

    private:
        const TVtItemModel& FModel;
    };

    // Store: borrowed; it must outlive the model.
    explicit TVtItemModel(TVtNodeStore& Store, QObject* Parent = nullptr);
    ~TVtItemModel() override;

    TVtNodeStore& Store() const { return FStore; }
    // Nil for an index of another model or of a node deleted since.
    TVtNode NodeOf(const QModelIndex& Index) const
    {
        if (Index.model() != this)
            return TVtNode();
        const TVtNode Node(static_cast<std::uint32_t>(Index.internalId()));
        return FStore.IsValid(Node) ? Node : TVtNode();
    }
    QModelIndex IndexOf(TVtNode Node, int Column = 0) const;

    void SetColumnCount(int Count);
    // The column that shows check boxes.
    int CheckColumn() const { return FCheckColumn; }
    void SetCheckColumn(int Column) { FCheckColumn = Column; }
    void SetCheckSupport(bool Value);
    // Check boxes show but the user cannot change them.
    void SetChecksReadOnly(bool Value) { FChecksReadOnly = Value; }
    // Cells may be edited in place; an edited text goes to TextSetter.
    void SetEditable(bool Value) { FEditable = Value; }
    // The check box of Node's cell in Column (the check state role), the node initialised as a
    // view's question initialises it; nullopt where the cell shows none.
    std::optional<Qt::CheckState> CellCheck(TVtNode Node, int Column) const;

    // Cell contents: the text (display role) and any other role (decoration, font, colours,
    // alignment); an invalid QVariant leaves the role to the view's defaults.
    std::function<QString(TVtNode Node, int Column)> TextProvider;
    std::function<QVariant(TVtNode Node, int Column, int Role)> RoleProvider;
    std::function<void(TVtNode Node, int Column, const QString& Text)> TextSetter;
    // The store's expansion, selection and focus changed (Node nil: many selections at once).
    std::function<void(TVtNode Node, bool Expanded)> OnExpandedChanged;
    std::function<void(TVtNode Node)> OnSelectionChanged;
    std::function<void(TVtNode Node)> OnFocusChanged;
    // A reset ended and every view has handled it.
    std::function<void()> OnResetEnded;

    QModelIndex index(int Row, int Column, const QModelIndex& Parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& Index) const override;
    int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& Parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex& Parent) const override;
    void fetchMore(const QModelIndex& Parent) override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& Index, const QVariant& Value, int Role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;

private:
    void NodesAboutToBeInserted(TVtNode Parent, std::uint32_t First, std::uint32_t Last) override;
    void NodesInserted() override;
    void NodesAboutToBeRemoved(TVtNode Parent, std::uint32_t First, std::uint32_t Last) override;
    void NodesRemoved() override;
    void LayoutAboutToChange() override;
    void LayoutChanged() override;
    void ResetBegins() override;
    void ResetEnds() override;
    void NodeChanged(TVtNode Node) override;
    void AllNodesChanged() override;
    void ExpandedChanged(TVtNode Node, bool Expanded) override;
    void SelectionChanged(TVtNode Node) override;
    void FocusChanged(TVtNode Node) override;
    // Runs Action now, or after the current question of a view.
    void Deliver(std::function<void()> Action);

    TVtNodeStore& FStore;
    int FColumnCount = 1;
    int FCheckColumn = 0;
    bool FCheckSupport = false;
    bool FChecksReadOnly = false;
    bool FEditable = false;
    mutable int FQueryDepth = 0;
    QModelIndexList FLayoutPersistent;  // persistent indexes kept over a layout change
};
