// The tree view's drag and drop: the dragged nodes, the drop place under the mouse, and the
// events that ask the view's handlers about a drag and its drop.
#include "platform/vtree/VtTreeView.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QPointer>

#include <algorithm>
#include <utility>

// One fixed MIME type. A drop target outside the view can test for it with hasFormat, but it
// carries no bytes: the dragged nodes travel only inside the TVtDragData object.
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

// Refuses by default. Without an OnDragAllowed handler, or when the handler leaves Allowed as it
// is, a press starts a drag only in dmAutomatic mode (see mousePressEvent).
bool TVtTreeView::DoDragAllowed(TVtNode Node, int Column)
{
    bool Allowed = false;
    if (OnDragAllowed)
        OnDragAllowed(Node, Column, Allowed);
    return Allowed;
}

// Accept starts false, so with no OnDragOver handler no place takes the drop. The handler may also
// rewrite Effect, and AnswerDrag then checks it against the actions the drag offers.
bool TVtTreeView::DoDragOver(TVtTreeView* Source, const QMimeData& Data, Qt::KeyboardModifiers Shift,
                             TVtDragState DragState, QPoint Pt, TVtDropMode Mode, Qt::DropAction& Effect)
{
    bool Accept = false;
    if (OnDragOver)
        OnDragOver(Source, Data, Shift, DragState, Pt, Mode, Effect, Accept);
    return Accept;
}

// With no OnDragDrop handler the drop is refused through IgnoreAction, and dropEvent then ignores
// the event. A handler that leaves Effect as it is keeps the event's own drop action.
void TVtTreeView::DoDragDrop(TVtTreeView* Source, const QMimeData& Data, Qt::KeyboardModifiers Shift,
                             QPoint Pt, Qt::DropAction& Effect, TVtDropMode Mode)
{
    if (OnDragDrop)
        OnDragDrop(Source, Data, Shift, Pt, Effect, Mode);
    else
        Effect = Qt::IgnoreAction;
}

// The result has no owner until startDrag hands it to QDrag::setMimeData, which takes ownership of
// it.
TVtDragData* TVtTreeView::CreateDragData(std::vector<TVtNode> Nodes)
{
    return new TVtDragData(*this, std::move(Nodes));
}

// Copy and move are added to the actions the view offers, so a handler may pick either; move is
// the default. exec blocks until the drop ends. The target is usually a tree's viewport, not the
// tree itself, so the loop climbs its parents to find a TVtTreeView.
void TVtTreeView::startDrag(Qt::DropActions SupportedActions)
{
    std::vector<TVtNode> Nodes = FStore->GetSortedSelection();
    if (Nodes.empty())
        return;
    // A guarded pointer: the QDrag owns the data, and if the data is gone when exec returns, Data
    // is null and DragFinished is skipped.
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
    // The drag is freed later from the event loop, after DragFinished has read the data that the
    // drag owns.
    Drag->deleteLater();
}

void TVtTreeView::DragFinished(const TVtDragData& Data, Qt::DropAction Effect, const TVtTreeView* Target)
{
    // Nodes moved inside this tree were put in place by the drop; only nodes that went
    // elsewhere leave.
    if (Effect != Qt::MoveAction || Target == this
        || !FOptions.AutoOptions.Contains(toAutoDeleteMovedNodes))
        return;
    // Nodes that are no longer valid when the drop ends are left out of the deletion.
    std::vector<TVtNode> Moved;
    for (const TVtNode Node : Data.Nodes())
        if (FStore->IsValid(Node))
            Moved.push_back(Node);
    FStore->DeleteNodes(Moved);
}

// Worked example: a row from y 100 to 119 (height 20) gives Quarter 5, so y 100..104 is dmAbove, y
// 115..119 (above 119 - 5) is dmBelow, and 105..114 is dmOnNode. A row shorter than 4 pixels still
// gets a quarter of 1.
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

// Shared by the enter and move events. It records the drop place and restarts the expand timer
// only when the node under the mouse changes, so resting on one node keeps a single countdown. It
// repaints the mark only when the place or mode changes, and accepts only when the handler agrees
// and the effect it chose is among the drag's possible actions.
bool TVtTreeView::AnswerDrag(QDropEvent& Event, TVtDragState DragState)
{
    const QPoint Pt = Event.position().toPoint();
    const auto [Node, Mode] = DropPlace(Pt);
    // The node under the mouse is asked about before it may have been painted.
    FStore->InitNode(Node);
    if (Node != FDropTarget) {
        FDropExpandTimer.stop();
        if (Node && FAutoExpandDelay >= 0 && FOptions.AutoOptions.Contains(toAutoDropExpand)
            && !FStore->Expanded(Node))
            FDropExpandTimer.start(FAutoExpandDelay);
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
    // Auto-scrolling starts when the mouse is within autoScrollMargin pixels of the viewport's top
    // or bottom edge.
    if (FOptions.AutoOptions.Contains(toAutoScroll)) {
        const int Margin = autoScrollMargin();
        if (Pt.y() < Margin || Pt.y() >= viewport()->height() - Margin)
            startAutoScroll();
    }
    return Accept;
}

// Clears the drag-over state after a leave or a drop: the pending expansion, the drop mark
// (through the repaint), the auto-scroll and the view's dragging state.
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
    // Forgetting the old target makes the first AnswerDrag see a new node, so the expand timer
    // starts for it.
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

// A leave event carries no data, so the handler hears of the leave with an empty mime object and
// no source, and its answer is not used.
void TVtTreeView::dragLeaveEvent(QDragLeaveEvent*)
{
    QMimeData None;
    Qt::DropAction Effect = Qt::IgnoreAction;
    DoDragOver(nullptr, None, QApplication::keyboardModifiers(), dsDragLeave, QPoint(), FDropMode, Effect);
    EndDragOver();
}

// The place is worked out again from the drop point rather than taken from the last move, and is
// stored while the handler runs; EndDragOver clears it once the handler returns.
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
    // The handler's effect decides the outcome: IgnoreAction refuses the drop, and any other value
    // becomes the event's drop action.
    if (Effect == Qt::IgnoreAction) {
        Event->ignore();
        return;
    }
    Event->setDropAction(Effect);
    Event->accept();
}
