#include "ui/forms/CallWait.h"

#include "foundation/EventDelivery.h"
#include "foundation/Log.h"
#include "platform/soap/SoapCallWait.h"
#include "platform/soap/SoapError.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QInputEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QSet>
#include <QShortcut>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

namespace {

// When the cursor and the indicator show that the window waits.
constexpr int kCursorAfterMs = 100;
constexpr int kIndicatorAfterMs = 500;
// How often held input looks again whether its turn has come.
constexpr int kRetryMs = 50;

thread_local TDroppableWork* Innermost = nullptr;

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

// The top-level widget that Window shows; null for a window of none.
QWidget* WidgetOf(const QWindow* Window)
{
    const QList<QWidget*> Windows = QApplication::topLevelWidgets();
    const auto Found = std::find_if(Windows.begin(), Windows.end(),
        [Window](const QWidget* Each) { return Each->windowHandle() == Window; });
    return Found == Windows.end() ? nullptr : *Found;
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
    QWidget* TopLevel = Window ? WidgetOf(Window) : qobject_cast<QWidget*>(Receiver);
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

// One call that the window's thread waits for.
struct TWaitRecord
{
    TSoapPendingCall* Call;
    QEventLoop* Loop;
    quint64 Token;
    TDroppableWork* Work;  // the work that input may drop; null when the call is not dropped
    int LoopLevel;  // the level of Loop while it runs: a loop above it was opened inside the wait
    int Delivery;  // the delivery depth of the handler that waits
    bool Dropped = false;
    bool Ended = false;
};

// An input event held back: its receiver, its type, what makes it again, and for input that asks
// for something (Acts) the widget it was meant for, so that later work it drops is dropped too.
struct THeldInput
{
    QPointer<QObject> Receiver;
    QEvent::Type Type;
    std::function<std::unique_ptr<QEvent>()> Make;
    bool Asks = false;
    QPointer<const QWidget> Target;  // null with Asks: the closing of a window, or a widget gone
    bool Closing = false;
};

// The mouse buttons an event presses or releases.
Qt::MouseButton ButtonOf(const QEvent& Event)
{
    const auto* Mouse = dynamic_cast<const QMouseEvent*>(&Event);
    return Mouse ? Mouse->button() : Qt::NoButton;
}

// The wait of the window's thread (see CallWait.h). It lives as long as the process: the call
// thread may still report the end of an exchange that nobody waits for when the program ends.
class TCallWait : public QObject, public ISoapCallWait
{
public:
    TCallWait()
    {
        FRetry.setSingleShot(true);
        connect(&FRetry, &QTimer::timeout, this, [this] { ReplayWhenDue(); });
        FCursorTimer.setSingleShot(true);
        connect(&FCursorTimer, &QTimer::timeout, this, [this] { ShowCursor(); });
        FIndicatorTimer.setSingleShot(true);
        connect(&FIndicatorTimer, &QTimer::timeout, this, [this] { ShowIndicator(true); });
    }

    void Admit() override
    {
        TDroppableWork* Work = Innermost;
        if (!Work)
            return;
        // Input held for delivery after the wait (a page switch, the closing of a window) drops
        // the work that would run before it, as it would have dropped it had the work waited then.
        if (!Work->Dropped() && Work->OwnsCalls() && HeldInputDrops(*Work))
            Work->Drop();
        if (Work->Dropped())
            throw ECallDropped();
    }

    void Wait(TSoapPendingCall& Call, bool Query) override
    {
        TDroppableWork* Work = Innermost;
        QEventLoop Loop;
        TWaitRecord Record {&Call, &Loop, ++FLastToken,
            Query && Work && Work->OwnsCalls() ? Work : nullptr,
            QThread::currentThread()->loopLevel() + 1, EventDeliveryDepth()};
        if (FWaits.empty()) {
            if (FHeld.empty()) {
                FBaseLoopLevel = QThread::currentThread()->loopLevel();
                FBaseDelivery = EventDeliveryDepth();
            }
            FCursorTimer.start(kCursorAfterMs);
            FIndicatorTimer.start(kIndicatorAfterMs);
        }
        FWaits.push_back(&Record);
        const quint64 Token = Record.Token;
        Call.WhenFinished([this, Token] {
            QMetaObject::invokeMethod(this, [this, Token] { Ended(Token); }, Qt::QueuedConnection);
        });
        // A call made from a posted event's handler (a queued call, a zero timer) waits in a loop
        // that does not see the events posted before that handler began, the window's repaint among
        // them, until something new is posted: it is told that there are some.
        if (QAbstractEventDispatcher* Dispatcher = QAbstractEventDispatcher::instance())
            Dispatcher->wakeUp();
        Loop.exec();
        FWaits.erase(std::find(FWaits.begin(), FWaits.end(), &Record));
        // The application's exit ends every loop of the thread, and no new one runs: the call's
        // end is waited for without one (a query is given up first), so that no caller goes on
        // without its answer.
        if (!Record.Ended && !Record.Dropped) {
            if (Record.Work) {
                Record.Work->Drop();
                Call.Abort();
            }
            BlockingSoapCallWait().Wait(Call, false);
            Record.Dropped = Record.Work != nullptr;
        }
        if (FWaits.empty()) {
            FCursorTimer.stop();
            FIndicatorTimer.stop();
            HideCursor();
            ShowIndicator(false);
            if (!FHeld.empty())
                FRetry.start(0);
        }
        if (Record.Dropped)
            throw ECallDropped();
    }

    bool Waiting() const { return !FWaits.empty(); }
    bool Held() const { return !FHeld.empty(); }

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
        if (DropsRestOf(*Event))
            return true;
        if (FWaits.empty()) {
            // Held input goes first; a dialog that a delivered one opened gets its own input.
            if (FHeld.empty() || FReplaying || !ReplayAllowed())
                return false;
            Replay();
            return false;
        }
        const TWaitRecord& Last = *FWaits.back();
        // A window opened inside the wait (a message, a dialog) runs a loop of its own above the
        // wait's: it gets its input, and it can be answered and closed.
        if (QThread::currentThread()->loopLevel() > Last.LoopLevel)
            return false;
        // A window's closing that code running inside the wait asks for (a dialog's accept, reject
        // or done from a timer, which the platform delivers as a closing of its window) is the
        // program's own, never the user's input: it is never held.
        if (Event->type() == QEvent::Close && EventDeliveryDepth() > Last.Delivery)
            return false;
        if (Event->type() == QEvent::MouseMove && FHeld.empty()
            && static_cast<QMouseEvent*>(Event)->buttons() == Qt::NoButton)
            return false;  // the pointer only passes over the window
        if (!Acts(*Event)) {
            // The rest of a press or a key given before the wait (its release, a drag) comes after
            // it, as the widget that took the press expects.
            FHeld.push_back({Receiver, Event->type(), LaterCopyOf(*Event), false, nullptr, false});
            return true;
        }
        const QWidget* Target = TargetOf(Receiver, *Event);
        const bool Closing = Event->type() == QEvent::Close;
        const bool Dropped = DropFor(Target);
        // A shortcut acts wherever its action is, whatever has the focus.
        const QWidget* KeptTarget = Event->type() == QEvent::Shortcut ? nullptr : Target;
        if (!Closing && !Kept(KeptTarget, Dropped)) {
            Drop(*Event);
            return true;
        }
        FHeld.push_back({Receiver, Event->type(), LaterCopyOf(*Event), true, Target, Closing});
        return true;
    }

    void SetIndicator(std::function<void(bool)> Show) { FIndicator = std::move(Show); }

private:
    void Ended(quint64 Token)
    {
        for (TWaitRecord* Record : FWaits)
            if (Record->Token == Token) {
                Record->Ended = true;
                Record->Loop->quit();
            }
    }

    // Input meant for Target came while the innermost call waits: drops its work when the work
    // says so; true when it did.
    bool DropFor(const QWidget* Target)
    {
        if (FWaits.empty())
            return false;
        TWaitRecord& Record = *FWaits.back();
        if (!Record.Work || Record.Dropped || !Record.Work->DropsFor(Target))
            return false;
        Record.Dropped = true;
        Record.Work->Drop();
        Record.Call->Abort();
        Record.Loop->quit();
        return true;
    }

    // Whether input that asks for something, meant for Target and given while a call waits, is
    // delivered after the wait. Only where nothing that the waiting handlers do can have changed
    // what the user saw under it: a control that no waiting work changes (KeptInput), or any
    // input that dropped the work of the only handler that waits when that handler does nothing
    // more once dropped (a tick's check). Everything else would land on content that the handlers
    // go on to change: it is dropped.
    bool Kept(const QWidget* Target, bool DroppedTheWork) const
    {
        if (Target && KeptInput && KeptInput(Target))
            return true;
        return DroppedTheWork && FWaits.size() == 1 && FWaits.front()->Work
            && FWaits.front()->Work->EndsHandler();
    }

    // Drops input given while a call waits, with the rest of its press or key; a press or a key is
    // told by a beep (the wait cursor and the indicator already tell that the window waits).
    void Drop(const QEvent& Event)
    {
        switch (Event.type()) {
        case QEvent::MouseButtonPress:
            FDroppedButtons |= ButtonOf(Event);
            QApplication::beep();
            break;
        case QEvent::MouseButtonDblClick:
            FDroppedButtons |= ButtonOf(Event);
            break;
        case QEvent::KeyPress: {
            const auto& Key = static_cast<const QKeyEvent&>(Event);
            FDroppedKeys.insert(Key.key());
            if (!Key.isAutoRepeat())
                QApplication::beep();
            break;
        }
        case QEvent::TouchBegin:
            FDroppingTouch = true;
            QApplication::beep();
            break;
        case QEvent::TabletPress:
            FDroppingTablet = true;
            QApplication::beep();
            break;
        case QEvent::Shortcut:
        case QEvent::InputMethod:
            QApplication::beep();
            break;
        default:
            break;
        }
    }

    // True for the rest of a dropped press or key (a pointer's move with its button held, its
    // release; a key's release or repeat), which is dropped too.
    bool DropsRestOf(const QEvent& Event)
    {
        switch (Event.type()) {
        case QEvent::MouseButtonPress:
            // A new press: the last one of its button ended unseen (its release went elsewhere).
            FDroppedButtons &= ~Qt::MouseButtons(ButtonOf(Event));
            return false;
        case QEvent::MouseMove:
            return (static_cast<const QMouseEvent&>(Event).buttons() & FDroppedButtons) != 0;
        case QEvent::MouseButtonRelease: {
            const Qt::MouseButton Button = ButtonOf(Event);
            if (!(FDroppedButtons & Button))
                return false;
            FDroppedButtons &= ~Qt::MouseButtons(Button);
            return true;
        }
        case QEvent::KeyPress: {
            const auto& Key = static_cast<const QKeyEvent&>(Event);
            if (!Key.isAutoRepeat()) {
                FDroppedKeys.remove(Key.key());
                return false;
            }
            return FDroppedKeys.contains(Key.key());
        }
        case QEvent::KeyRelease: {
            const auto& Key = static_cast<const QKeyEvent&>(Event);
            if (Key.isAutoRepeat())
                return FDroppedKeys.contains(Key.key());
            return FDroppedKeys.remove(Key.key());
        }
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel: {
            const bool Rest = FDroppingTouch;
            if (Event.type() != QEvent::TouchUpdate)
                FDroppingTouch = false;
            return Rest;
        }
        case QEvent::TabletMove:
        case QEvent::TabletRelease: {
            const bool Rest = FDroppingTablet;
            if (Event.type() == QEvent::TabletRelease)
                FDroppingTablet = false;
            return Rest;
        }
        default:
            return false;
        }
    }

    // Held input that asks for something drops Work (which begins a call now).
    bool HeldInputDrops(const TDroppableWork& Work) const
    {
        return std::any_of(FHeld.begin(), FHeld.end(), [&Work](const THeldInput& Held) {
            if (!Held.Asks)
                return false;
            if (Held.Closing)
                return Work.DropsFor(nullptr);
            return Held.Target && Work.DropsFor(Held.Target);
        });
    }

    // The handler that waited has returned to the loop it was delivered from.
    bool ReplayAllowed() const
    {
        return FWaits.empty() && QThread::currentThread()->loopLevel() <= FBaseLoopLevel
            && EventDeliveryDepth() <= std::max(FBaseDelivery, 1);
    }

    void ReplayWhenDue()
    {
        if (FHeld.empty() || FReplaying)
            return;
        if (!ReplayAllowed()) {
            if (FWaits.empty())
                FRetry.start(kRetryMs);
            return;
        }
        Replay();
    }

    // Delivers the held input in order; input that comes while one of it waits is held behind it.
    void Replay()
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
                if (QWidget* Window = WidgetOf(qobject_cast<QWindow*>(Next.Receiver.data())))
                    Window->close();
                continue;
            }
            const std::unique_ptr<QEvent> Event = Next.Make();
            QCoreApplication::sendEvent(Next.Receiver, Event.get());
        }
        FReplaying = false;
    }

    void ShowCursor()
    {
        if (FCursorShown || FWaits.empty())
            return;
        FCursorShown = true;
        QGuiApplication::setOverrideCursor(FWaits.back()->Work ? Qt::BusyCursor : Qt::WaitCursor);
    }

    void HideCursor()
    {
        if (!FCursorShown)
            return;
        FCursorShown = false;
        QGuiApplication::restoreOverrideCursor();
    }

    void ShowIndicator(bool Waiting)
    {
        if (FIndicatorShown == Waiting)
            return;
        FIndicatorShown = Waiting;
        if (FIndicator)
            FIndicator(Waiting);
    }

    std::vector<TWaitRecord*> FWaits;  // the calls waited for, innermost last
    quint64 FLastToken = 0;
    std::deque<THeldInput> FHeld;
    bool FReplaying = false;
    // What is left of dropped input: the buttons and keys still down, a touch or a pen on.
    Qt::MouseButtons FDroppedButtons;
    QSet<int> FDroppedKeys;
    bool FDroppingTouch = false;
    bool FDroppingTablet = false;
    // Where the held input is delivered: the loop and the delivery depth of the first wait.
    int FBaseLoopLevel = 0;
    int FBaseDelivery = 0;
    QTimer FRetry;
    QTimer FCursorTimer;
    QTimer FIndicatorTimer;
    bool FCursorShown = false;
    bool FIndicatorShown = false;
    std::function<void(bool)> FIndicator;
};

TCallWait* TheWait = nullptr;

TCallWait& Wait()
{
    if (!TheWait)
        TheWait = new TCallWait;  // lives as long as the process, see TCallWait
    return *TheWait;
}

}  // namespace

TDroppableWork::TDroppableWork(std::function<bool(const QWidget* Target)> DropsFor, bool EndsHandler)
    : FDropsFor(std::move(DropsFor))
    , FEndsHandler(EndsHandler)
    , FOuter(Innermost)
    , FLoopDepth(NestedLoopDepth())
{
    Innermost = this;
}

TDroppableWork::~TDroppableWork()
{
    Innermost = FOuter;
    if (FDropped)
        SilentMode = FWasSilent;
}

void TDroppableWork::Drop()
{
    if (FDropped)
        return;
    FDropped = true;
    FWasSilent = SilentMode;
    SilentMode = true;
}

TDroppableWork* TDroppableWork::Current()
{
    return Innermost;
}

bool TDroppableWork::OwnsCalls() const
{
    return NestedLoopDepth() == FLoopDepth;
}

void InstallCallWait()
{
    SetSoapCallWait(&Wait());
}

void UninstallCallWait()
{
    SetSoapCallWait(nullptr);
}

void SetKeptInput(std::function<bool(const QWidget* Target)> Kept)
{
    KeptInput = std::move(Kept);
}

bool CallWaiting()
{
    return TheWait && TheWait->Waiting();
}

bool InputHeld()
{
    return TheWait && TheWait->Held();
}

bool HoldInput(QObject* Receiver, QEvent* Event)
{
    return TheWait && Receiver && TheWait->Hold(Receiver, Event);
}

void SetCallWaitIndicator(std::function<void(bool Waiting)> Show)
{
    Wait().SetIndicator(std::move(Show));
}
