#include "ui/forms/CallWait.h"

#include "foundation/Task.h"
#include "ui/style/SystemBeep.h"

#include <QCursor>
#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QVariant>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <utility>

namespace {

// When the cursor and the indicator show that an action waits: a quick answer shows nothing.
constexpr int kCursorAfterMs = 100;
constexpr int kIndicatorAfterMs = 500;

// The hosts that show the busy cursor, with the cursor of their own they had before.
QHash<QObject*, std::optional<QCursor>>& CursorHosts()
{
    static QHash<QObject*, std::optional<QCursor>> Hosts;
    return Hosts;
}

std::function<void(bool)>& Indicator()
{
    static std::function<void(bool)> Show;
    return Show;
}

bool IndicatorShown = false;
quint64 Waits = 0;  // numbers the times an action began to wait since none did
bool WheelRefused = false;  // the last input refused was a turn of the wheel

// The mark of a close button that acts while its dialog fills itself, and the count of the fills
// of a dialog under way.
constexpr char kClosesWhileFilling[] = "lumerixClosesWhileFilling";
constexpr char kFills[] = "lumerixFills";

bool Filling(const QWidget* Dialog)
{
    return Dialog && Dialog->property(kFills).toInt() > 0;
}

// A close button whose dialog fills itself now.
bool ClosesNow(const QObject* Object)
{
    return Object->isWidgetType() && Object->property(kClosesWhileFilling).toBool()
        && Filling(static_cast<const QWidget*>(Object)->window());
}

// The Esc key in a dialog that fills itself now and closes while it does.
bool ClosingKey(const QObject* Receiver, const QEvent* Event)
{
    const QEvent::Type Type = Event->type();
    if (Type != QEvent::KeyPress && Type != QEvent::KeyRelease && Type != QEvent::ShortcutOverride)
        return false;
    if (static_cast<const QKeyEvent*>(Event)->key() != Qt::Key_Escape || !Receiver->isWidgetType())
        return false;
    const QWidget* Window = static_cast<const QWidget*>(Receiver)->window();
    return Window && Window->property(kClosesWhileFilling).toBool() && Filling(Window);
}

// The host of a waiting action that Target is or lies inside, within Target's window: a window of
// its own (a dialog, the progress window) takes its input whatever its owner waits for, and so
// does a close button of a dialog that fills itself.
const QObject* BusyHostOf(const QObject* Target)
{
    for (const QObject* Each = Target; Each; Each = Each->parent()) {
        if (ClosesNow(Each) && !static_cast<const QWidget*>(Each)->isWindow())
            return nullptr;
        if (HostWaiting(Each))
            return Each;
        if (Each->isWidgetType() && static_cast<const QWidget*>(Each)->isWindow())
            break;
    }
    return nullptr;
}

void ShowIndicator(bool Waiting)
{
    if (IndicatorShown == Waiting)
        return;
    IndicatorShown = Waiting;
    if (Indicator())
        Indicator()(Waiting);
}

void ShowCursor(const QPointer<QObject>& Host)
{
    auto* Widget = qobject_cast<QWidget*>(Host.data());
    if (!Widget || !HostWaiting(Widget) || CursorHosts().contains(Widget))
        return;
    CursorHosts().insert(Widget,
        Widget->testAttribute(Qt::WA_SetCursor) ? std::optional(Widget->cursor()) : std::nullopt);
    Widget->setCursor(Qt::BusyCursor);
}

void HideCursor(QObject* Host)
{
    const auto Found = CursorHosts().find(Host);
    if (Found == CursorHosts().end())
        return;
    const std::optional<QCursor> Own = *Found;
    CursorHosts().erase(Found);
    auto* Widget = qobject_cast<QWidget*>(Host);
    if (Widget && Own)
        Widget->setCursor(*Own);
    else if (Widget)
        Widget->unsetCursor();
}

void Observe(QObject* Host, bool Waiting)
{
    if (!Waiting) {
        HideCursor(Host);
        if (!ActionWaiting()) {
            ++Waits;
            ShowIndicator(false);
        }
        return;
    }
    QTimer::singleShot(kCursorAfterMs, Host, [Host = QPointer<QObject>(Host)] { ShowCursor(Host); });
    if (IndicatorShown)
        return;
    QTimer::singleShot(kIndicatorAfterMs, [Began = Waits] {
        if (Began == Waits && ActionWaiting())
            ShowIndicator(true);
    });
}

bool IsRefusedInput(QEvent::Type Type)
{
    switch (Type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

// The input that says something: the rest of a gesture (a release) goes without a word.
bool IsTold(QEvent::Type Type)
{
    return Type == QEvent::MouseButtonPress || Type == QEvent::MouseButtonDblClick
        || Type == QEvent::KeyPress || Type == QEvent::Shortcut || Type == QEvent::ContextMenu
        || Type == QEvent::Wheel;
}

}  // namespace

void InstallCallWait()
{
    SetTaskWaitObserver(Observe);
}

void UninstallCallWait()
{
    SetTaskWaitObserver(nullptr);
}

bool TakeTaskInput(QObject* Receiver, QEvent* Event)
{
    const QEvent::Type Type = Event->type();
    if (Type == QEvent::Hide && !Event->spontaneous() && Receiver->isWidgetType()
        && LiveTasks(Receiver) > 0) {
        // What the program hides ends its work first: a page left its reads and background
        // work (its actions go on), a dialog closed all its work.
        const bool Window = static_cast<QWidget*>(Receiver)->isWindow();
        CancelTasks(Receiver, Window ? kHostTaskKinds : kLeaveTaskKinds);
        return false;
    }
    // Input reaches a window first and is handed on to its widgets, which the check meets.
    if (!IsRefusedInput(Type) || Receiver->isWindowType() || !ActionWaiting()
        || !BusyHostOf(Receiver) || ClosingKey(Receiver, Event))
        return false;
    if (IsTold(Type)) {
        const bool Wheel = Type == QEvent::Wheel;
        if (!Wheel || !WheelRefused)
            SystemBeep();
        WheelRefused = Wheel;
    }
    Event->accept();
    return true;
}

void CloseActsWhileFilling(QWidget* Button)
{
    Button->setProperty(kClosesWhileFilling, true);
    if (QWidget* Dialog = Button->window(); Dialog && Dialog != Button)
        Dialog->setProperty(kClosesWhileFilling, true);
}

TDialogFill::TDialogFill(QWidget* Dialog)
    : FDialog(Dialog)
{
    if (FDialog)
        FDialog->setProperty(kFills, FDialog->property(kFills).toInt() + 1);
}

TDialogFill::~TDialogFill()
{
    if (FDialog)
        FDialog->setProperty(kFills, FDialog->property(kFills).toInt() - 1);
}

bool CallWaiting()
{
    return ActionWaiting();
}

void SetCallWaitIndicator(std::function<void(bool Waiting)> Show)
{
    Indicator() = std::move(Show);
}
