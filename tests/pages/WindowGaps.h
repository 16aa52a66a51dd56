#pragma once
// The longest pause of the window's event loop, measured from the loop as a display meets it: a
// timer of the window's thread notes the time between its ticks while it lives, so that whatever
// holds the thread (a handler's work, a task's code between two waits) shows as one long gap.
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

class TWindowGaps
{
public:
    TWindowGaps()
    {
        FClock.start();
        FTimer.setInterval(1);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            const qint64 Now = FClock.elapsed();
            FLongestMs = std::max(FLongestMs, Now - FLastMs);
            FLastMs = Now;
        });
        FTimer.start();
    }

    // The longest time between two ticks, or since the last one until Stop, in milliseconds.
    qint64 LongestMs() const { return FLongestMs; }
    void Stop()
    {
        FTimer.stop();
        FLongestMs = std::max(FLongestMs, FClock.elapsed() - FLastMs);
    }

private:
    QElapsedTimer FClock;
    QTimer FTimer;
    qint64 FLastMs = 0;
    qint64 FLongestMs = 0;
};
