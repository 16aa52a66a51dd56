#pragma once
#include "tests/support/LockHolder.h"

#include <QtGlobal>

#include <functional>

// Runs the events of this thread, sleeping while none comes, until Done answers true (the writes
// that a held lock put off are retried from the event loop); false when a minute passes first (a
// hang, never a slow machine).
bool RunEventsUntil(const std::function<bool()>& Done);

// The longest time the calling thread was blocked (asleep: waiting for a lock, a disk, a timer)
// in any of the calls it ran, in milliseconds: its time in the call less the time it ran and the
// time it waited for a processor (/proc/thread-self/schedstat), so that what a busy machine adds
// does not count, and what a held lock costs the window is measured alone.
class TLongestBlocked
{
public:
    void Run(const std::function<void()>& Call);
    qint64 Ms() const { return FLongestMs; }

private:
    qint64 FLongestMs = 0;
};
