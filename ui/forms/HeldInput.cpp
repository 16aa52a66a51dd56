#include "ui/forms/HeldInput.h"

#include "foundation/EventDelivery.h"
#include "ui/forms/CallWait.h"
#include "ui/forms/WaitingCalls.h"

#include <QApplication>
#include <QInputEvent>
#include <QMouseEvent>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// How often held input looks again whether its turn has come.
constexpr int kRetryMs = 50;

// What makes an input event again when it is delivered later. Pointer events are made anew from
// their values: an event's points are the device's own, which the next events move.
std::function<std::unique_ptr<QEvent>()> LaterCopyOf(const QEvent& Event)
{
    if (const auto* Mouse = dynamic_cast<const QMouseEvent*>(&Event)) {
        return [Type = Mouse->type(), Position = Mouse->position(), Scene = Mouse->scenePosition(),
                   Global = Mouse->globalPosition(), Button = Mouse->button(),
                   Buttons = Mouse->buttons(), Modifiers = Mouse->modifiers(),
                   Device = Mouse->pointingDevice(), Time = Mouse->timestamp()] {
            auto Copy = std::make_unique<QMouseEvent>(
                Type, Position, Scene, Global, Button, Buttons, Modifiers, Device);
            Copy->setTimestamp(Time);
            return std::unique_ptr<QEvent>(std::move(Copy));
        };
    }
    if (const auto* Wheel = dynamic_cast<const QWheelEvent*>(&Event)) {
        return [Position = Wheel->position(), Global = Wheel->globalPosition(),
                   Pixels = Wheel->pixelDelta(), Angle = Wheel->angleDelta(),
                   Buttons = Wheel->buttons(), Modifiers = Wheel->modifiers(),
                   Phase = Wheel->phase(), Inverted = Wheel->inverted(), Source = Wheel->source(),
                   Device = Wheel->pointingDevice(), Time = Wheel->timestamp()] {
            auto Copy = std::make_unique<QWheelEvent>(Position, Global, Pixels, Angle, Buttons,
                Modifiers, Phase, Inverted, Source, Device);
            Copy->setTimestamp(Time);
            return std::unique_ptr<QEvent>(std::move(Copy));
        };
    }
    return [Copy = std::shared_ptr<QEvent>(Event.clone())] {
        return std::unique_ptr<QEvent>(Copy->clone());
    };
}

}  // namespace

QWidget* WidgetOfWindow(const QWindow* Window)
{
    const QList<QWidget*> Windows = QApplication::topLevelWidgets();
    const auto Found = std::find_if(Windows.begin(), Windows.end(),
        [Window](const QWidget* Each) { return Each->windowHandle() == Window; });
    return Found == Windows.end() ? nullptr : *Found;
}

THeldInputQueue::THeldInputQueue(IWaitingCalls& Calls)
    : FCalls(Calls)
{
    FRetry.setSingleShot(true);
    connect(&FRetry, &QTimer::timeout, this, [this] { DeliverWhenDue(); });
}

void THeldInputQueue::Hold(
    QObject* Receiver, const QEvent& Event, bool Asks, const QWidget* Target, bool Closing)
{
    FHeld.push_back({Receiver, Event.type(), LaterCopyOf(Event), Asks, Target, Closing});
}

bool THeldInputQueue::Drops(const TDroppableWork& Work) const
{
    return std::any_of(FHeld.begin(), FHeld.end(), [&Work](const THeldInput& Held) {
        if (!Held.Asks)
            return false;
        if (Held.Closing)
            return Work.DropsFor(nullptr);
        return Held.Target && Work.DropsFor(Held.Target);
    });
}

void THeldInputQueue::WaitsBegin()
{
    if (!FHeld.empty())
        return;
    FBaseLoopLevel = QThread::currentThread()->loopLevel();
    FBaseDelivery = EventDeliveryDepth();
}

void THeldInputQueue::WaitsEnded()
{
    if (!FHeld.empty())
        FRetry.start(0);
}

bool THeldInputQueue::DeliverableNow() const
{
    return !FCalls.Waiting() && QThread::currentThread()->loopLevel() <= FBaseLoopLevel
        && EventDeliveryDepth() <= std::max(FBaseDelivery, 1);
}

void THeldInputQueue::DeliverWhenDue()
{
    if (FHeld.empty() || FReplaying)
        return;
    if (!DeliverableNow()) {
        if (!FCalls.Waiting())
            FRetry.start(kRetryMs);
        return;
    }
    Deliver();
}

void THeldInputQueue::Deliver()
{
    // Each event is the user's action as it would have been when it came.
    const TForwardingDelivery Forwarding;
    FReplaying = true;
    while (!FHeld.empty()) {
        THeldInput Next = std::move(FHeld.front());
        FHeld.pop_front();
        if (!Next.Receiver)
            continue;
        if (Next.Type == QEvent::Close) {
            if (QWidget* Window = WidgetOfWindow(qobject_cast<QWindow*>(Next.Receiver.data())))
                Window->close();
            continue;
        }
        const std::unique_ptr<QEvent> Event = Next.Make();
        QCoreApplication::sendEvent(Next.Receiver, Event.get());
    }
    FReplaying = false;
}
