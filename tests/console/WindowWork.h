#pragma once
// Waits for the main window's own work to settle, as a test's body needs it: a page's showing
// runs right after a switch, a tick's poll answers off the window's thread, and input held back
// during a call is delivered after it.
#include "console/TlxSetup.h"
#include "tests/console/WaitForEvents.h"
#include "tests/server/TestServer.h"
#include "tests/ui/WindowIdle.h"
#include "foundation/Task.h"
#include "ui/forms/CallWait.h"

#include <QCoreApplication>
#include <QEvent>
#include <QDeadlineTimer>
#include <QMouseEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QWidget>
#include <QWindow>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Runs the events of the window's thread until Done says so; false after a minute.
inline bool RunEventsUntil(const std::function<bool()>& Done)
{
    return WaitForEventsUntil(Done);
}

// A click at Position of Window as a display delivers it: to the top-level window, which hands it
// on to the widget under it. Unlike QTest's clicks it runs no events afterwards, so that a test sees
// the window right after the click's own handling.
inline void SendClick(QWidget& Window, QPoint Position)
{
    QWindow* Handle = Window.windowHandle();
    const QPointF Global = Window.mapToGlobal(QPointF(Position));
    QMouseEvent Press(QEvent::MouseButtonPress, QPointF(Position), QPointF(Position), Global,
        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Handle, &Press);
    QMouseEvent Release(QEvent::MouseButtonRelease, QPointF(Position), QPointF(Position), Global,
        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Handle, &Release);
}

// Runs Action as the display's input runs: from the event loop that runs now, in the delivery of an
// event to a top-level window, which the application counts as a forwarding. So each event Action
// sends is a user's action of its own, not one nested in the delivery of the code that asks (a
// test's timer). Action runs once that loop delivers the event; the helper and Action live until it
// has returned, also when it runs the deferred deletions meanwhile (QTest's wait does).
inline void GiveAsTheDisplay(std::function<void()> Action)
{
    // A window that is never shown, and goes once it has run Action.
    class TInputWindow : public QWindow
    {
    public:
        explicit TInputWindow(std::function<void()> Given)
            : FAction(std::move(Given))
        {
        }
        bool event(QEvent* Event) override
        {
            if (Event->type() != QEvent::User)
                return QWindow::event(Event);
            // Deleted only once Action has returned: a deletion asked for before it would be run
            // by a wait inside it.
            const auto Gone = qScopeGuard([this] { deleteLater(); });
            FAction();
            return true;
        }

    private:
        std::function<void()> FAction;
    };
    QCoreApplication::postEvent(new TInputWindow(std::move(Action)), new QEvent(QEvent::User));
}

// Runs Action from the window's event loop, in an event's delivery of its own, as the window's
// timer or a widget's handler runs, and runs the events until Action has returned: what it started
// as tasks may still wait then. False after a minute.
inline bool RunFromLoop(std::function<void()> Action)
{
    const auto Returned = std::make_shared<bool>(false);
    QTimer::singleShot(0, QCoreApplication::instance(), [Returned, Action = std::move(Action)] {
        Action();
        *Returned = true;
    });
    return RunEventsUntil([Returned] { return *Returned; });
}

// Runs Action from the window's event loop, as the display gives input, once Server holds a call
// (a delay fault); a minute at most. Nothing runs once Context (when given) is gone.
inline void WhenServerHolds(
    TTestServer& Server, std::function<void()> Action, QObject* Context = nullptr)
{
    auto* Watch = new QTimer(Context);
    Watch->setInterval(5);
    const QDeadlineTimer Deadline(60000);
    QObject::connect(Watch, &QTimer::timeout, Watch,
        [Watch, &Server, Deadline, Action = std::move(Action)] {
            if (Server.HeldCalls() == 0 && !Deadline.hasExpired())
                return;
            Watch->stop();
            Watch->deleteLater();
            if (Server.HeldCalls() == 0) {
                ADD_FAILURE() << "the server held no call within a minute";
                return;
            }
            GiveAsTheDisplay(Action);
        });
    Watch->start();
}

// The user's Action starts a call of Operation, which the server holds; meanwhile Input, given
// from the loop of the call's wait, and then the server answers. True once Input was given, which a
// test asserts (a test failure when the server held no call within a minute).
inline bool GiveWhileServerHolds(TTestServer& Server, const QString& Operation,
    std::function<void()> Input, const std::function<void()>& Action)
{
    Server.InjectFault(Operation, TTestFault::Delay(60000).Times(1));
    const auto Given = std::make_shared<bool>(false);
    WhenServerHolds(Server, [&Server, Given, Input = std::move(Input)] {
        *Given = true;
        Input();
        Server.AnswerHeld();
    });
    Action();
    return RunEventsUntil([&Given] { return *Given; });
}

// One tick of the window's timer given from the event loop, as the timer gives it: the session's
// check and the page's work start as tasks, which the server may hold. Returns once the tick's own
// handler has returned.
inline void TickFromLoop(TlxSetup& Window)
{
    const auto Fired = std::make_shared<bool>(false);
    QTimer::singleShot(0, &Window, [&Window, Fired] {
        Window.TimerFired();
        *Fired = true;
    });
    EXPECT_TRUE(RunEventsUntil([Fired] { return *Fired; }));
}

// Runs the window's events until no showing waits to run and no task of the window (a page's
// showing, update, poll or action, a dialog's, a login, the session's check) runs, and the events
// already posted (a tick's page work that follows its check, queued from the check's end) have
// run and started nothing; a minute at most (a test fails then), or LimitMs for work that is long
// by design (a list at its bound, whose build takes minutes on a loaded machine under the sanitizers).
inline void SettleWindow(const TlxSetup& Window, int LimitMs = 60000)
{
    const QDeadlineTimer Deadline(LimitMs);
    const auto Busy = [&Window] {
        return Window.ShowPending() || Window.Polling() || LiveTasks(&Window) > 0;
    };
    for (;;) {
        while (Busy()) {
            if (Deadline.hasExpired()) {
                ADD_FAILURE() << "the window's work did not settle within " << LimitMs
                              << " ms (showing "
                              << Window.ShowPending() << ", polling " << Window.Polling()
                              << ", tasks " << LiveTasks(&Window) << ")";
                return;
            }
            WaitForEvents(20);
        }
        QCoreApplication::processEvents();
        if (!Busy())
            return;
    }
}

// One tick of the window's timer from the test's body, with its poll answered and applied. The
// window's earlier work settles first: a poll of the window's own timer, asked before the test
// changed the server, would otherwise stand for this tick's (a tick skips its poll while one runs).
// The window's own timer then waits until this tick has settled, so that the test sees this tick's
// work alone, however long it takes.
inline void TickWindow(TlxSetup& Window)
{
    SettleWindow(Window);
    const QPointer<QTimer> Own
        = Window.findChild<QTimer*>(QStringLiteral("Timer"), Qt::FindDirectChildrenOnly);
    const bool Running = Own && Own->isActive();
    if (Running)
        Own->stop();
    EXPECT_TRUE(RunFromLoop([&Window] { Window.TimerTimer(); })) << "the tick did not return";
    SettleWindow(Window);
    if (Running && Own && Window.isVisible())
        Own->start();
}
