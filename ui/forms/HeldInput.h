#pragma once
#include <QEvent>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <QVariant>

#include <deque>
#include <functional>
#include <memory>

class IWaitingCalls;
class QWidget;
class QWindow;
class TDroppableWork;
class TGestureRest;

// The top-level widget that Window shows; null for a window of none.
QWidget* WidgetOfWindow(const QWindow* Window);

// What a widget shows at Point (in its coordinates) that input there is aimed at, beyond the widget
// itself: the part of a control with IWaitInputParts, the row of an item view under the point (its
// place in the tree, its column and its text); a null value where there is none.
QVariant AimedPart(const QWidget& Widget, const QPoint& Point);

// What an event is to the input gate: no input it judges; the rest of a press or a key (its moves,
// its release), which belongs to that press or key; or input that asks for something (a press, a
// key, the wheel, a shortcut, a context menu, input methods, a window's closing), which is judged
// by what it is aimed at and drops the work that DropsFor names.
enum TInputKind {
    ikOther,
    ikRest,
    ikAsks,
};
TInputKind InputKind(QEvent::Type Type);

// An input event held back while a call waited.
struct THeldInput
{
    QPointer<QObject> Receiver;  // the window it came to (a shortcut's own object)
    QEvent::Type Type = QEvent::None;
    std::function<std::unique_ptr<QEvent>()> Make;  // the event again
    // What input that asks for something was aimed at: the widget under the pointer or with the
    // focus of its window, its top-level, and for pointer input the point in both and the part
    // under it.
    QPointer<QWidget> Target;
    QPointer<QWidget> Window;
    bool Pointed = false;
    QPoint Local;
    QPoint InWindow;
    QVariant Part;
    bool ChangesWindow = false;  // its target says wiKeptChangesWindow

    // Input that asks for something (InputKind); the rest of a press or a key does not.
    bool Asks() const { return InputKind(Type) == ikAsks; }
    // The user's closing of the window Receiver.
    bool Closing() const { return Type == QEvent::Close; }
};

// The input that the gate (ui/forms/InputGate.h) held back while a call waited, delivered in the
// order it came once the wait has ended and the handler that waited has returned to the loop it was
// delivered from, each to what it was aimed at while that still stands where it stood; the rest is
// dropped with a beep. Main thread.
class THeldInputQueue : public QObject
{
public:
    // Calls and Dropped (what is left of dropped input, which this queue adds to) are borrowed and
    // outlive the queue.
    THeldInputQueue(IWaitingCalls& Calls, TGestureRest& Dropped);

    bool Empty() const { return FHeld.empty() && FBatch.empty(); }
    // Held input is being delivered now.
    bool Delivering() const { return FDelivering; }

    // Holds Event as Input says (its Make is set here).
    void Hold(THeldInput Input, const QEvent& Event);
    // Held input that asks for something drops Work (which begins a call now).
    bool Drops(const TDroppableWork& Work) const;
    // Drops every held input (a modal window opens before it could be delivered); true when any of
    // it deserves a beep.
    bool DropAll();

    // The first of the window thread's waits begins: held input, when none is held yet, is
    // delivered where this wait's handler runs.
    void WaitsBegin();
    // The last wait has ended: held input is delivered as soon as its handler has returned.
    void WaitsEnded();
    // See FormLoopBegins (InputGate.h).
    void FormLoopBegins();

    // The handler that waited has returned to the loop it was delivered from.
    bool DeliverableNow() const;
    // Delivers the held input (see above); input held while one of it waits comes after it.
    void Deliver();

private:
    void DeliverWhenDue();
    // Delivers one held input, or drops it; true when a dropped one deserves a beep.
    bool DeliverOne(THeldInput& Next, bool& Changed);
    // The held input's target still stands where it stood, with the same part under its point.
    static bool StillAimed(const THeldInput& Held);
    // Tells a control with parts that a press held for it is held, or no longer.
    static void ShowHeld(const THeldInput& Held, bool Shown);

    IWaitingCalls& FCalls;
    TGestureRest& FDropped;
    std::deque<THeldInput> FHeld;
    std::deque<THeldInput> FBatch;  // the held input being delivered now
    bool FDelivering = false;
    // Where the held input is delivered: the loop and the delivery depth of the first wait.
    int FBaseLoopLevel = 0;
    int FBaseDelivery = 0;
    QTimer FRetry;
};
