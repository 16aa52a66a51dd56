#pragma once
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>

class IWaitingCalls;
class QWidget;
class QWindow;
class TDroppableWork;

// The top-level widget that Window shows; null for a window of none.
QWidget* WidgetOfWindow(const QWindow* Window);

// An input event held back while a call waited: its receiver, its type, what makes it again, and
// for input that asks for something the widget it was meant for, so that later work it drops is
// dropped too.
struct THeldInput
{
    QPointer<QObject> Receiver;
    QEvent::Type Type;
    std::function<std::unique_ptr<QEvent>()> Make;
    bool Asks = false;
    QPointer<const QWidget> Target;  // null with Asks: the closing of a window, or a widget gone
    bool Closing = false;
};

// The input that the gate (ui/forms/InputGate.h) held back while a call waited, delivered in the
// order it came once the wait has ended and the handler that waited has returned to the loop it was
// delivered from. Main thread.
class THeldInputQueue : public QObject
{
public:
    // Calls is borrowed and outlives the queue.
    explicit THeldInputQueue(IWaitingCalls& Calls);

    bool Empty() const { return FHeld.empty(); }
    // Held input is being delivered now.
    bool Delivering() const { return FReplaying; }

    // Holds Event for Receiver; Asks: it asks for something, meant for Target (null: the closing of
    // a window when Closing).
    void Hold(QObject* Receiver, const QEvent& Event, bool Asks, const QWidget* Target, bool Closing);
    // Held input that asks for something drops Work (which begins a call now).
    bool Drops(const TDroppableWork& Work) const;

    // The first of the window thread's waits begins: held input, when none is held yet, is
    // delivered where this wait's handler runs.
    void WaitsBegin();
    // The last wait has ended: held input is delivered as soon as its handler has returned.
    void WaitsEnded();

    // The handler that waited has returned to the loop it was delivered from.
    bool DeliverableNow() const;
    // Delivers the held input in order; input that comes while one of it waits is held behind it.
    void Deliver();

private:
    void DeliverWhenDue();

    IWaitingCalls& FCalls;
    std::deque<THeldInput> FHeld;
    bool FReplaying = false;
    // Where the held input is delivered: the loop and the delivery depth of the first wait.
    int FBaseLoopLevel = 0;
    int FBaseDelivery = 0;
    QTimer FRetry;
};
