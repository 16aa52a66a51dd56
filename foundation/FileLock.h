#pragma once
#include <QString>

// How long a change of a shared file of the user's (the settings, the secrets) waits for the
// lock that another process holds before it gives up: a few seconds, so that a window that waits
// is never held longer. The change then makes nothing and says so.
inline constexpr int kSharedLockWaitMs = 3000;

// Takes the exclusive lock (flock) of the open file or folder File, waiting at most WaitMs while
// another holder keeps it: tried at once, then again after short sleeps (never a busy loop, never
// an event loop). True once the lock is held. False when the wait ran out (errno EWOULDBLOCK) or
// the lock cannot be taken at all (errno says why).
bool LockExclusiveFor(int File, int WaitMs = kSharedLockWaitMs);

// "… drží jiný program …": the end of a sentence that says a shared file cannot be changed now
// because another program keeps its lock longer than the wait.
QString LockBusyText();
