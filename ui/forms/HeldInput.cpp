#include "ui/forms/HeldInput.h"

#include "foundation/EventDelivery.h"
#include "ui/forms/CallWait.h"
#include "ui/forms/GestureRest.h"
#include "ui/forms/WaitingCalls.h"
#include "ui/style/SystemBeep.h"
#include "ui/style/WaitInput.h"

#include <QAbstractItemView>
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

TInputKind InputKind(QEvent::Type Type)
{
    switch (Type) {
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
        return ikAsks;
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::KeyRelease:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        return ikRest;
    default:
        return ikOther;
    }
}

QWidget* WidgetOfWindow(const QWindow* Window)
{
    const QList<QWidget*> Windows = QApplication::topLevelWidgets();
    const auto Found = std::find_if(Windows.begin(), Windows.end(),
        [Window](const QWidget* Each) { return Each->windowHandle() == Window; });
    return Found == Windows.end() ? nullptr : *Found;
}

QVariant AimedPart(const QWidget& Widget, const QPoint& Point)
{
    if (const auto* Parts = dynamic_cast<const IWaitInputParts*>(&Widget))
        return Parts->WaitInputPart(Point);
    const auto* View = qobject_cast<const QAbstractItemView*>(Widget.parentWidget());
    if (!View || View->viewport() != &Widget)
        return {};
    const QModelIndex Index = View->indexAt(Point);
    if (!Index.isValid())
        return {};
    // A row filled anew with the same content at the same place is the row the user saw.
    QVariantList Row;
    for (QModelIndex Each = Index; Each.isValid(); Each = Each.parent())
        Row.prepend(Each.row());
    Row << Index.column() << Index.data(Qt::DisplayRole);
    return Row;
}

THeldInputQueue::THeldInputQueue(IWaitingCalls& Calls, TGestureRest& Dropped)
    : FCalls(Calls)
    , FDropped(Dropped)
{
    FRetry.setSingleShot(true);
    connect(&FRetry, &QTimer::timeout, this, [this] { DeliverWhenDue(); });
}

void THeldInputQueue::Hold(THeldInput Input, const QEvent& Event)
{
    Input.Make = LaterCopyOf(Event);
    // A press shows as taken unless input held before it changes the window first.
    if (std::none_of(
            FHeld.begin(), FHeld.end(), [](const THeldInput& Each) { return Each.ChangesWindow; }))
        ShowHeld(Input, true);
    FHeld.push_back(std::move(Input));
}

bool THeldInputQueue::Drops(const TDroppableWork& Work) const
{
    return std::any_of(FHeld.begin(), FHeld.end(), [&Work](const THeldInput& Held) {
        if (!Held.Asks())
            return false;
        if (Held.Closing())
            return Work.DropsFor(nullptr);
        return Held.Target && Work.DropsFor(Held.Target);
    });
}

bool THeldInputQueue::DropAll()
{
    bool Asked = false;
    for (std::deque<THeldInput>* Queue : {&FBatch, &FHeld}) {
        for (const THeldInput& Each : *Queue) {
            const std::unique_ptr<QEvent> Event = Each.Make();
            if (!Each.Asks()) {
                FDropped.RestOf(*Event);
                continue;
            }
            ShowHeld(Each, false);
            FDropped.Start(*Event);
            Asked = true;
        }
        Queue->clear();
    }
    return Asked;
}

void THeldInputQueue::WaitsBegin()
{
    if (!Empty())
        return;
    FBaseLoopLevel = QThread::currentThread()->loopLevel();
    FBaseDelivery = EventDeliveryDepth();
}

void THeldInputQueue::WaitsEnded()
{
    if (!Empty())
        FRetry.start(0);
}

void THeldInputQueue::FormLoopBegins()
{
    const int Level = QThread::currentThread()->loopLevel();
    if (!Empty() && !FCalls.Waiting() && FBaseLoopLevel == Level)
        FBaseLoopLevel = Level + 1;
}

bool THeldInputQueue::DeliverableNow() const
{
    return !FCalls.Waiting() && QThread::currentThread()->loopLevel() <= FBaseLoopLevel
        && EventDeliveryDepth() <= std::max(FBaseDelivery, 1);
}

void THeldInputQueue::DeliverWhenDue()
{
    if (Empty() || FDelivering)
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
    FDelivering = true;
    bool Beep = false;
    while (!FHeld.empty()) {
        // Input held while one of this batch waited is judged after it, as a batch of its own.
        FBatch.swap(FHeld);
        bool Changed = false;
        while (!FBatch.empty()) {
            THeldInput Next = std::move(FBatch.front());
            FBatch.pop_front();
            Beep = DeliverOne(Next, Changed) || Beep;
        }
    }
    FDelivering = false;
    if (Beep)
        SystemBeep();
}

bool THeldInputQueue::DeliverOne(THeldInput& Next, bool& Changed)
{
    const std::unique_ptr<QEvent> Event = Next.Make();
    if (!Next.Asks()) {
        // The rest of a press or a key dropped meanwhile is dropped with it.
        if (!FDropped.RestOf(*Event) && Next.Receiver)
            QCoreApplication::sendEvent(Next.Receiver, Event.get());
        return false;
    }
    if (Next.Closing()) {
        // A window's closing is not aimed at anything the window shows.
        if (Next.Receiver && Next.Window)
            Next.Window->close();
        return false;
    }
    ShowHeld(Next, false);
    if (Changed || !StillAimed(Next)) {
        FDropped.Start(*Event);
        return true;
    }
    Changed = Next.ChangesWindow;
    // Pointer input goes to its window, which hands it to the widget under the point: the target,
    // as checked. A key goes to the widget it was aimed at, a shortcut to its own object.
    const bool ToTarget = Next.Type == QEvent::KeyPress || Next.Type == QEvent::InputMethod;
    QCoreApplication::sendEvent(ToTarget ? Next.Target.data() : Next.Receiver.data(), Event.get());
    return false;
}

bool THeldInputQueue::StillAimed(const THeldInput& Held)
{
    if (!Held.Receiver)
        return false;
    if (Held.Type == QEvent::Shortcut)
        return true;  // a shortcut acts wherever its action is
    QWidget* Target = Held.Target;
    QWidget* Window = Held.Window;
    if (!Target || !Window || Target->window() != Window || !Target->isVisible()
        || !Target->isEnabled())
        return false;
    if (!Held.Pointed)
        return true;
    const QPoint Now = Target == Window ? Held.Local : Target->mapTo(Window, Held.Local);
    if (Now != Held.InWindow)
        return false;
    QWidget* Under = Window->childAt(Held.InWindow);
    return (Under ? Under : Window) == Target && AimedPart(*Target, Held.Local) == Held.Part;
}

void THeldInputQueue::ShowHeld(const THeldInput& Held, bool Shown)
{
    if (Held.Type != QEvent::MouseButtonPress || !Held.Pointed)
        return;
    if (auto* Parts = dynamic_cast<IWaitInputParts*>(Held.Target.data()))
        Parts->WaitInputHeld(Held.Local, Shown);
}
