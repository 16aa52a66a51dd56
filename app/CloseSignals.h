#pragma once
#include <QObject>

#include <functional>

// SIGTERM, SIGINT and SIGHUP are taken on one thread of their own: TakeCloseSignals blocks them
// in the calling thread, and so in every thread started from it afterwards (Qt's, libcurl's, the
// call threads), and starts the thread that waits for them (signalfd), the only one that ever
// takes them. So no handler ever runs beside another, and the count of signals is one thread's.
// What a signal does there:
//   - while a TCloseSignals lives, its first signal runs its Close once, from the event loop of
//     the thread that made it (a queued call; nothing of Qt runs on the signals' thread);
//   - any other signal (a second one, one before a TCloseSignals lives or after it has gone) ends
//     the program at once by the signal's own default action, as it would without all this.
// A signal ignored when TakeCloseSignals runs (nohup's SIGHUP, SIGINT of a job started in the
// background by a shell without job control) stays ignored. A child process started by fork gets
// the signals unblocked again.

// Call it first in main, before anything starts a thread: a thread started earlier does not block
// the signals, and one sent to the process may then end it by its default action there. Once per
// process; later calls do nothing. False when the signals could not be taken (they keep their
// default action then).
bool TakeCloseSignals();

// While it lives, the first of the signals runs Close once, from the event loop of the thread
// that made it; any second one ends the program at once. Takes the signals (TakeCloseSignals)
// when nothing has yet. One at a time.
class TCloseSignals : public QObject
{
public:
    explicit TCloseSignals(std::function<void()> Close);
    ~TCloseSignals() override;
    TCloseSignals(const TCloseSignals&) = delete;
    TCloseSignals& operator=(const TCloseSignals&) = delete;

private:
    std::function<void()> FClose;
};
