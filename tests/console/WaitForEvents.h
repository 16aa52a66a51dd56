#pragma once
// Waiting for the window thread's events without spinning, for tests, benchmarks and the tools
// that drive a window.
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

// Runs the events of the calling thread that are there or come within AtMostMs, sleeping while
// none comes (processEvents with a time limit would spin, taking the in-process server's and the
// call thread's processor time).
inline void WaitForEvents(int AtMostMs)
{
    QEventLoop Loop;
    QTimer::singleShot(AtMostMs, &Loop, [] {});
    Loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// Runs the events (WaitForEvents) until Done answers true; false when a minute passes first (a
// hang, never a slow machine).
inline bool WaitForEventsUntil(const std::function<bool()>& Done)
{
    const QDeadlineTimer Deadline(60000);
    while (!Done()) {
        if (Deadline.hasExpired())
            return false;
        WaitForEvents(10);
    }
    return true;
}
