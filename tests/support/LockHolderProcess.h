#pragma once
#include <QString>
#include <QtGlobal>

#include <functional>

#include <sys/types.h>

// Another process that holds the exclusive lock (flock) of the file or folder Path (a file is
// made when missing), as another console does that stopped while it held it: a child forked from
// this process, which takes the lock without waiting and keeps it until Release or the object's
// end. Held() once the child has it. The child ends with this process too.
class TLockHolderProcess
{
public:
    explicit TLockHolderProcess(const QString& Path);
    ~TLockHolderProcess();
    TLockHolderProcess(const TLockHolderProcess&) = delete;
    TLockHolderProcess& operator=(const TLockHolderProcess&) = delete;

    bool Held() const { return FHeld; }
    // Lets the lock go: the child has ended when this returns.
    void Release();

private:
    pid_t FChild = -1;
    int FRelease = -1;  // the pipe the child waits on; closing it ends the child
    bool FHeld = false;
};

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
