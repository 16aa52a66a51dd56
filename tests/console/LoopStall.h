#pragma once
// How long the window's thread stood still, measured from its event loop: a timer of the loop
// notes each turn it gets, so that a wait that blocks the thread anywhere (a join, a call that
// blocks, a check run inline) shows as a gap between two turns, whichever loop (the window's, a
// dialog's) runs meanwhile. A test's own body may block without counting: measure only while the
// loop runs.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

class TLoopStall : public QObject
{
public:
    TLoopStall()
    {
        FTimer.setInterval(5);
        connect(&FTimer, &QTimer::timeout, this, [this] { Turn(); });
    }

    // Begins measuring anew from now.
    void Start()
    {
        FClock.start();
        FLast = 0;
        FLongest = 0;
        FTimer.start();
    }
    // Goes on measuring from now, keeping the longest gap so far: the time since Stop is not
    // counted (a test's own body that blocks between two measured stretches).
    void Resume()
    {
        if (!FClock.isValid())
            FClock.start();
        FLast = FClock.elapsed();
        FTimer.start();
    }
    void Stop()
    {
        Turn();
        FTimer.stop();
    }
    // The longest gap between two turns of the loop since Start (of the stretches measured), in
    // milliseconds; while it measures, the gap since the last turn counts too (read from a handler
    // that ran right after a stall, that stall has had no turn to close it yet).
    qint64 LongestMs() const
    {
        return FTimer.isActive() ? std::max(FLongest, FClock.elapsed() - FLast) : FLongest;
    }

private:
    void Turn()
    {
        const qint64 Now = FClock.elapsed();
        FLongest = std::max(FLongest, Now - FLast);
        FLast = Now;
    }

    QTimer FTimer;
    QElapsedTimer FClock;
    qint64 FLast = 0;
    qint64 FLongest = 0;
};
