#pragma once
// Waits for a window to be idle as a user's next step does: no action of it waits for the server.
#include "foundation/Task.h"
#include "ui/forms/CallWait.h"

#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>

// An action waits for the server: of Context's window (the window itself or a widget inside it)
// when Context is a widget, else anywhere. Work elsewhere that waits for that window (a login that
// waits for the action whose dialog it is) does not count: it waits for the user's answer.
inline bool WindowWorkWaits(QObject* Context)
{
    auto* Widget = qobject_cast<QWidget*>(Context);
    if (!Widget || !CallWaiting())
        return CallWaiting();
    QWidget* Window = Widget->window();
    if (HostWaiting(Window))
        return true;
    for (const QObject* Each : Window->findChildren<QObject*>())
        if (HostWaiting(Each))
            return true;
    return false;
}

// Runs Work from the event loop once no action of Context's window waits for the server, as a
// user's answer to a dialog comes: a dialog that fills itself from the server is answered filled.
// Nothing runs once Context is gone.
inline void WhenWindowIdle(QObject* Context, std::function<void()> Work)
{
    QTimer::singleShot(WindowWorkWaits(Context) ? 10 : 0, Context, [Context, Work = std::move(Work)] {
        if (WindowWorkWaits(Context))
            WhenWindowIdle(Context, Work);
        else
            Work();
    });
}
