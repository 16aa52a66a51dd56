#include "ui/forms/InputGate.h"

#include "foundation/EventDelivery.h"
#include "ui/forms/DroppedGesture.h"
#include "ui/forms/HeldInput.h"
#include "ui/forms/WaitingCalls.h"

#include <QApplication>
#include <QEvent>
#include <QInputEvent>
#include <QMouseEvent>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <memory>

namespace {

// Tells the input that is held while a call waits (SetKeptInput).
std::function<bool(const QWidget* Target)> KeptInput;

// The input events that are held back while a call waits.
bool IsInput(const QEvent& Event)
{
    switch (Event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

// The input that asks for something: it drops work that DropsFor names.
bool Acts(const QEvent& Event)
{
    switch (Event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::Shortcut:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

// The widget an input event to Receiver is meant for; null for the closing of a window.
const QWidget* TargetOf(QObject* Receiver, const QEvent& Event)
{
    if (Event.type() == QEvent::Close)
        return nullptr;
    if (Event.type() == QEvent::KeyPress || Event.type() == QEvent::Shortcut
        || Event.type() == QEvent::InputMethod)
        return QApplication::focusWidget();
    auto* Window = qobject_cast<QWindow*>(Receiver);
    QWidget* TopLevel = Window ? WidgetOfWindow(Window) : qobject_cast<QWidget*>(Receiver);
    if (!TopLevel)
        return nullptr;
    if (const auto* Pointer = dynamic_cast<const QSinglePointEvent*>(&Event)) {
        if (QWidget* Under = TopLevel->childAt(Pointer->position().toPoint()))
            return Under;
    } else if (Event.type() == QEvent::ContextMenu) {
        if (QWidget* Under = TopLevel->childAt(static_cast<const QContextMenuEvent&>(Event).pos()))
            return Under;
    }
    return TopLevel;
}

// The gate of the window's thread (see InputGate.h). It lives as long as the process, as the
// wait does.
class TInputGate
{
public:
    explicit TInputGate(IWaitingCalls& Calls)
        : FCalls(Calls)
        , FHeld(Calls)
    {
    }

    THeldInputQueue& Held() { return FHeld; }

    bool Hold(QObject* Receiver, QEvent* Event)
    {
        if (!IsInput(*Event))
            return false;
        // Input reaches the windows first; a shortcut goes to its own object.
        if (!Receiver->isWindowType() && Event->type() != QEvent::Shortcut)
            return false;
        if (Event->type() == QEvent::Close && !Event->spontaneous())
            return false;
        // The rest of a press or a key that was dropped is dropped with it, whenever it comes.
        if (FGesture.RestOf(*Event))
            return true;
        if (!FCalls.Waiting()) {
            // Held input goes first; a dialog that a delivered one opened gets its own input.
            if (FHeld.Empty() || FHeld.Delivering() || !FHeld.DeliverableNow())
                return false;
            FHeld.Deliver();
            return false;
        }
        // A window opened inside the wait (a message, a dialog) runs a loop of its own above the
        // wait's: it gets its input, and it can be answered and closed.
        if (QThread::currentThread()->loopLevel() > FCalls.InnermostLoopLevel())
            return false;
        // A window's closing that code running inside the wait asks for (a dialog's accept, reject
        // or done from a timer, which the platform delivers as a closing of its window) is the
        // program's own, never the user's input: it is never held.
        if (Event->type() == QEvent::Close && EventDeliveryDepth() > FCalls.InnermostDelivery())
            return false;
        if (Event->type() == QEvent::MouseMove && FHeld.Empty()
            && static_cast<QMouseEvent*>(Event)->buttons() == Qt::NoButton)
            return false;  // the pointer only passes over the window
        if (!Acts(*Event)) {
            // The rest of a press or a key given before the wait (its release, a drag) comes after
            // it, as the widget that took the press expects.
            FHeld.Hold(Receiver, *Event, false, nullptr, false);
            return true;
        }
        const QWidget* Target = TargetOf(Receiver, *Event);
        const bool Closing = Event->type() == QEvent::Close;
        const bool Dropped = FCalls.DropInnermostFor(Target);
        // A shortcut acts wherever its action is, whatever has the focus.
        const QWidget* KeptTarget = Event->type() == QEvent::Shortcut ? nullptr : Target;
        if (!Closing && !Kept(KeptTarget, Dropped)) {
            FGesture.Drop(*Event);
            return true;
        }
        FHeld.Hold(Receiver, *Event, true, Target, Closing);
        return true;
    }

private:
    // Whether input that asks for something, meant for Target and given while a call waits, is
    // delivered after the wait. Only where nothing that the waiting handlers do can have changed
    // what the user saw under it: a control that no waiting work changes (KeptInput), or any input
    // that dropped the work of the only handler that waits when that handler does nothing more
    // once dropped (a tick's check). Everything else would land on content that the handlers go
    // on to change: it is dropped.
    bool Kept(const QWidget* Target, bool DroppedTheWork) const
    {
        if (Target && KeptInput && KeptInput(Target))
            return true;
        return DroppedTheWork && FCalls.OnlyWaitEndsItsHandler();
    }

    IWaitingCalls& FCalls;
    THeldInputQueue FHeld;
    TDroppedGesture FGesture;
};

TInputGate* TheGate = nullptr;

}  // namespace

void SetKeptInput(std::function<bool(const QWidget* Target)> Kept)
{
    KeptInput = std::move(Kept);
}

bool InputHeld()
{
    return TheGate && !TheGate->Held().Empty();
}

bool HoldInput(QObject* Receiver, QEvent* Event)
{
    return TheGate && Receiver && TheGate->Hold(Receiver, Event);
}

void SetWaitingCalls(IWaitingCalls* Calls)
{
    if (TheGate || !Calls)
        return;
    TheGate = new TInputGate(*Calls);  // lives as long as the process, as the wait
}

void WaitsBegin()
{
    if (TheGate)
        TheGate->Held().WaitsBegin();
}

void WaitsEnded()
{
    if (TheGate)
        TheGate->Held().WaitsEnded();
}

bool HeldInputDrops(const TDroppableWork& Work)
{
    return TheGate && TheGate->Held().Drops(Work);
}
