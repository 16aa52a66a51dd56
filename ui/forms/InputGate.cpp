#include "ui/forms/InputGate.h"

#include "foundation/EventDelivery.h"
#include "ui/forms/CallWait.h"
#include "ui/forms/GestureRest.h"
#include "ui/forms/HeldInput.h"
#include "ui/forms/WaitingCalls.h"
#include "ui/style/SystemBeep.h"

#include <QApplication>
#include <QEvent>
#include <QInputEvent>
#include <QMouseEvent>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <optional>
#include <utility>

namespace {

// The point of pointer input in the coordinates of Window, to which it came; none for other input.
// Pointer input to another window while a pop-up is open is the pop-up's (Window becomes it).
std::optional<QPoint> PointOf(const QEvent& Event, QWidget*& Window)
{
    if (const auto* Pointer = dynamic_cast<const QSinglePointEvent*>(&Event)) {
        QWidget* Popup = QApplication::activePopupWidget();
        if (Popup && Popup != Window) {
            Window = Popup;
            return Popup->mapFromGlobal(Pointer->globalPosition()).toPoint();
        }
        return Pointer->position().toPoint();
    }
    if (Event.type() == QEvent::ContextMenu)
        return static_cast<const QContextMenuEvent&>(Event).pos();
    return std::nullopt;
}

// What input that asks for something, given to Receiver, is aimed at (the closing of a window is
// aimed at the window itself); the part under the point only when Part says so.
THeldInput AimOf(QObject* Receiver, const QEvent& Event, bool Part = true)
{
    THeldInput Aim;
    Aim.Receiver = Receiver;
    Aim.Type = Event.type();
    if (Event.type() == QEvent::Shortcut) {
        // A shortcut goes to its own object; it is meant for the widget with the focus.
        Aim.Target = QApplication::focusWidget();
        Aim.Window = Aim.Target ? Aim.Target->window() : nullptr;
        return Aim;
    }
    QWidget* Window = WidgetOfWindow(qobject_cast<QWindow*>(Receiver));
    Aim.Window = Window;
    Aim.Target = Window;
    if (!Window || Aim.Closing())
        return Aim;
    if (Event.type() == QEvent::KeyPress || Event.type() == QEvent::InputMethod) {
        // As the window hands keys on: to its widget with the focus.
        if (QWidget* Focus = Window->focusWidget())
            Aim.Target = Focus;
        return Aim;
    }
    if (const std::optional<QPoint> Point = PointOf(Event, Window)) {
        QWidget* Under = Window->childAt(*Point);
        Aim.Window = Window;
        Aim.Target = Under ? Under : Window;
        Aim.Pointed = true;
        Aim.InWindow = *Point;
        Aim.Local = Under ? Under->mapFrom(Window, *Point) : *Point;
        if (Part)
            Aim.Part = AimedPart(*Aim.Target, Aim.Local);
    }
    return Aim;
}

// The gate of the window's thread (see InputGate.h). It lives as long as the process, as the
// wait does.
class TInputGate
{
public:
    explicit TInputGate(IWaitingCalls& Calls)
        : FCalls(Calls)
        , FHeld(Calls, FDropped)
    {
    }

    THeldInputQueue& Held() { return FHeld; }

    bool Hold(QObject* Receiver, QEvent* Event)
    {
        if (Event->type() == QEvent::Show) {
            ModalWindowShown(Receiver, *Event);
            return false;
        }
        const TInputKind Kind = InputKind(Event->type());
        if (Kind == ikOther)
            return false;
        // Input reaches the windows first; a shortcut goes to its own object.
        if (!Receiver->isWindowType() && Event->type() != QEvent::Shortcut)
            return false;
        if (Event->type() == QEvent::Close && !Event->spontaneous())
            return false;
        if (Event->type() != QEvent::Wheel)
            FWheelDropped = false;
        // The rest of a press or a key that was dropped is dropped with it, whenever it comes;
        // the rest of one taken at once goes at once.
        if (FDropped.RestOf(*Event))
            return true;
        const bool RestOfAtOnce = FAtOnce.RestOf(*Event);
        if (!FCalls.Waiting()) {
            NoteAtOnce(Receiver, *Event);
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
        if (Kind == ikRest) {
            if (RestOfAtOnce)
                return false;
            if (Event->type() == QEvent::MouseMove && FHeld.Empty()
                && static_cast<QMouseEvent*>(Event)->buttons() == Qt::NoButton)
                return false;  // the pointer only passes over the window
            // The rest of a press or a key given before the wait or held (its release, a drag)
            // comes after it, as the widget that takes the press expects.
            THeldInput Rest;
            Rest.Receiver = Receiver;
            Rest.Type = Event->type();
            FHeld.Hold(std::move(Rest), *Event);
            return true;
        }
        THeldInput Aim = AimOf(Receiver, *Event);
        // A shortcut acts wherever its action is, whatever has the focus: no control takes it.
        const TWaitInput Taking
            = Event->type() == QEvent::Shortcut ? wiDropped : WaitInputOf(Aim.Target);
        const bool Dropped = FCalls.DropInnermostFor(Aim.Closing() ? nullptr : Aim.Target.data());
        switch (WaitInputFate(Taking, Aim.Closing(), Dropped && FCalls.OnlyWaitEndsItsHandler())) {
        case ifNow:
            FAtOnce.Start(*Event);
            return false;
        case ifAfter:
            Aim.ChangesWindow = Taking == wiKeptChangesWindow;
            FHeld.Hold(std::move(Aim), *Event);
            return true;
        case ifDrop:
            Drop(*Event);
            return true;
        }
        return true;
    }

private:
    // A press or a key given while no call waits to a control that takes input at once: its rest
    // goes at once should a call begin to wait before it ends.
    void NoteAtOnce(QObject* Receiver, const QEvent& Event)
    {
        if (Event.type() != QEvent::MouseButtonPress && Event.type() != QEvent::KeyPress)
            return;
        if (WaitInputOf(AimOf(Receiver, Event, false).Target) == wiAtOnce)
            FAtOnce.Start(Event);
    }

    // Drops input given while a call waits, with the rest of its press or key; told by a beep
    // (once for a run of wheel turns).
    void Drop(const QEvent& Event)
    {
        FDropped.Start(Event);
        if (Event.type() == QEvent::Wheel) {
            if (!std::exchange(FWheelDropped, true))
                SystemBeep();
        } else if (BeepsWhenDropped(Event))
            SystemBeep();
    }

    // A modal window opens: held input that was not delivered before it is dropped, so that
    // neither it nor the ticks wait behind the window.
    void ModalWindowShown(QObject* Receiver, const QEvent& Event)
    {
        if (FHeld.Empty() || Event.spontaneous())
            return;
        const auto* Window = qobject_cast<QWidget*>(Receiver);
        if (Window && Window->isWindow() && Window->isModal() && FHeld.DropAll())
            SystemBeep();
    }

    IWaitingCalls& FCalls;
    TGestureRest FDropped;  // what is left of dropped input
    TGestureRest FAtOnce;  // what is left of input delivered at once during a wait
    THeldInputQueue FHeld;
    bool FWheelDropped = false;  // the last input was a dropped turn of the wheel
};

TInputGate* TheGate = nullptr;

}  // namespace

TInputFate WaitInputFate(TWaitInput Taking, bool Closing, bool EndedTheOnlyHandler)
{
    if (Taking == wiAtOnce)
        return ifNow;
    if (Closing || Taking == wiKept || Taking == wiKeptChangesWindow || EndedTheOnlyHandler)
        return ifAfter;
    return ifDrop;
}

bool InputHeld()
{
    return TheGate && !TheGate->Held().Empty();
}

bool HoldInput(QObject* Receiver, QEvent* Event)
{
    return TheGate && Receiver && TheGate->Hold(Receiver, Event);
}

void FormLoopBegins()
{
    if (TheGate)
        TheGate->Held().FormLoopBegins();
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
    return TheGate && Work.Handler() != dhEnds && TheGate->Held().Drops(Work);
}
