#pragma once
#include <QtGlobal>

// The pace of the main window's one-second timer against a server that answers slowly. A tick
// whose calls kept the window waiting W milliseconds is followed by the next one only once the
// window was free for kTickPaceFactor × W after it, so that however slowly the server answers, the
// window is free to answer its user at least four fifths of the time; with a server that answers
// quickly the timer's rhythm stands. Times are the caller's monotonic clock, in milliseconds.
class TTickPace
{
public:
    static constexpr int kTickPaceFactor = 4;

    // Whether a tick of the timer that fires at Now runs.
    bool Due(qint64 Now) const { return Now >= FNext; }
    // A tick ended at End after its calls waited Waited milliseconds.
    void Ticked(qint64 End, qint64 Waited) { FNext = End + kTickPaceFactor * Waited; }

private:
    qint64 FNext = 0;  // the earliest time of the next tick
};
