#pragma once
#include "foundation/Task.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <QWindow>

#include <functional>

// Delivers a function as the event loop delivers a user's click or key from a display: the event
// goes to a top-level window first, which hands it on to its receiver in a delivery of its own, in
// which the function runs (TEventDelivery counts the window's delivery as a forwarding, so the
// function runs as one user action, nested in whatever delivery runs the caller). The function
// runs as an action (foundation/Task.h), as a handler of the console does: Run returns once it has
// ended, running the events meanwhile. Main thread.
class TDeliveredCall : public QObject
{
public:
    static void Run(const std::function<void()>& Call)
    {
        TDeliveredCall Target(Call);
        TWindow Window(Target);
        QEvent Event(QEvent::User);
        QCoreApplication::sendEvent(&Window, &Event);
    }

    bool event(QEvent* Event) override
    {
        if (Event->type() != QEvent::User)
            return QObject::event(Event);
        RunTask(this, tkAction, FCall);
        if (LiveTasks(this) > 0) {
            QEventLoop Loop;
            QTimer Watch;
            QObject::connect(&Watch, &QTimer::timeout, &Loop, [this, &Loop] {
                if (LiveTasks(this) == 0)
                    Loop.quit();
            });
            Watch.start(2);
            Loop.exec();
        }
        return true;
    }

private:
    // A window that is never shown and hands its user event on, as QWidgetWindow hands input on.
    class TWindow : public QWindow
    {
    public:
        explicit TWindow(QObject& Receiver)
            : FReceiver(Receiver)
        {
        }
        bool event(QEvent* Event) override
        {
            if (Event->type() != QEvent::User)
                return QWindow::event(Event);
            QEvent Forwarded(QEvent::User);
            return QCoreApplication::sendEvent(&FReceiver, &Forwarded);
        }

    private:
        QObject& FReceiver;
    };

    explicit TDeliveredCall(const std::function<void()>& Call)
        : FCall(Call)
    {
    }

    const std::function<void()>& FCall;
};
