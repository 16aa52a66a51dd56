#pragma once
#include <QString>

// How long a change of a shared file of the user's (the settings, the secrets) waits for the
// lock that another process holds before it gives up: a few seconds, so that a window that waits
// is never held longer. The change then makes nothing and says so.
inline constexpr int kSharedLockWaitMs = 3000;

// Takes the exclusive lock (flock) of the open file or folder File, waiting at most WaitMs while
// another holder keeps it, in a blocking wait that queues with the other waiters (no busy loop,
// no event loop). File keeps its number, but after a wait it may stand for another (read-only)
// open description of the same file, the one that took the lock: it is meant for locking and
// closing only. True once the lock is held. False when the wait ran out (errno EWOULDBLOCK; a
// helper thread then waits on until the holder lets go, and lets go at once) or the lock cannot
// be taken at all (errno says why).
bool LockExclusiveFor(int File, int WaitMs = kSharedLockWaitMs);

// "… drží jiný program …": the end of a sentence that says a shared file cannot be changed now
// because another program keeps its lock longer than the wait.
QString LockBusyText();
