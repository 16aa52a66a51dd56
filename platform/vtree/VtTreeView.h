#pragma once
#include "platform/vtree/VtHeader.h"
#include "platform/vtree/VtItemModel.h"
#include "platform/vtree/VtNodeStore.h"
#include "platform/vtree/VtOptions.h"

#include <QIcon>
#include <QTreeView>

#include <functional>
#include <memory>

enum TVtTextType { ttNormal, ttStatic };
enum TVtImageKind { ikNormal, ikSelected, ikState, ikOverlay };

// How a cell's text is drawn; OnPaintText may change it.
struct TVtCellLook
{
    QFont Font;
    QColor Color;
};

// A tree and list control: a QTreeView over a node store of its own (TVtNodeStore, reachable
// through Store() and the forwarding members below) with columns in a TVtHeader. Texts, images,
// fonts and colours come from the events at paint time, so a node costs only what the store
// keeps. Expansion, selection and focus live in the store and are mirrored by the view both
// ways. Events are plain callables that run on the main thread; derived controls override the
// Do... operations instead. The header and the item model are owned by the view.
class TVtTreeView : public QTreeView
{
    Q_OBJECT

public:
    explicit TVtTreeView(QWidget* Parent = nullptr);
    ~TVtTreeView() override;

    // Derived controls that give their own header call this from their constructor.
    void SetHeader(TVtHeader* Header);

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
    // Image lists: the picture of an image index (a null icon for none).
    std::function<QIcon(int ImageIndex)> Images;
    std::function<QIcon(int ImageIndex)> StateImages;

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
    // The node in the top row of the view.
    TVtNode TopNode() const;
    void SetTopNode(TVtNode Node);
    void ScrollIntoView(TVtNode Node, bool Center);
    void SelectAll() { FStore->SelectAll(); }
    void InvertSelection() { FStore->InvertSelection(); }
    std::vector<TVtNode> Selection() const { return FStore->GetSortedSelection(); }
    std::uint32_t SelectedCount() const { return FStore->SelectedCount(); }
    void SortTree(int Column, TVtSortDirection Direction);
    // A node's visible rectangle in viewport coordinates (empty when not shown).
    QRect NodeRect(TVtNode Node) const;
    // The column as the events see it: -1 when the header has no columns.
    int EventColumn(int ModelColumn) const { return FHeader->Count() == 0 ? -1 : ModelColumn; }

    // The text of a cell as the events give it.
    virtual QString DoGetText(TVtNode Node, int Column, TVtTextType TextType);
    virtual void DoPaintText(TVtNode Node, int Column, TVtTextType TextType, TVtCellLook& Look);
    virtual int DoGetImageIndex(TVtNode Node, TVtImageKind Kind, int Column, bool& Ghosted);

protected:
    // The focused column changed, by the user or by SetFocusedColumn.
    virtual void FocusedColumnChanged(int) {}
    // Typed text searches nothing here; derived controls bring their own incremental search.
    void keyboardSearch(const QString&) override {}
    void keyPressEvent(QKeyEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    // The view's own cell roles beyond text and check state.
    virtual QVariant CellRole(TVtNode Node, int Column, int Role);

private:
    class TDelegate;

    void ConnectHeader();
    void ApplyOptions();
    void SyncAllFromStore();
    void SyncSelectionFromStore(TVtNode Node);
    void OnViewSelectionChanged(const QItemSelection& Selected, const QItemSelection& Deselected);
    void OnViewCurrentChanged(const QModelIndex& Current);
    QModelIndex IndexOf(TVtNode Node, int Column = 0) const { return FModel->IndexOf(Node, Column); }

    std::unique_ptr<TVtNodeStore> FStore;
    TVtItemModel* FModel;   // child object
    TVtHeader* FHeader;     // owned by the view as its header
    TVtTreeOptions FOptions;
    int FNodeHeight = 18;
    int FFocusedColumn = 0;
    bool FSyncing = false;  // a change is being mirrored between the store and the view
};
