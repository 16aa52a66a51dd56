#pragma once
// Waits for the window to be idle as a user's next step does: no action waits for the server.
#include "ui/forms/CallWait.h"

#include <QObject>
#include <QTimer>

#include <functional>

// Runs Work from the event loop once no action waits for the server, as a user's answer to a
// dialog comes: a dialog that fills itself from the server is answered filled. Nothing runs once
// Context is gone.
inline void WhenWindowIdle(QObject* Context, std::function<void()> Work)
{
    QTimer::singleShot(CallWaiting() ? 10 : 0, Context, [Context, Work = std::move(Work)] {
        if (CallWaiting())
            WhenWindowIdle(Context, Work);
        else
            Work();
    });
}
