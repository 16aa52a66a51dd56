#pragma once
#include <QString>
#include <QStringList>

#include <functional>

// How long a closing console waits, at most, for the locks of the writes it kept, before it says
// which of them it could not make.
inline constexpr int kCloseLockWaitMs = 2000;

// Takes the exclusive lock (flock) of the open file or folder File when no other holder keeps
// it, without waiting: a change of a shared file of the user's (the settings, the secrets, the
// log's rotation) never waits for another process, which may be a console stopped while it held
// the lock; a change of the settings or the connection list is kept and made later
// (RetryLockedWrite), so the window never stops for it. True once the lock is held. False when another holder keeps it (errno EWOULDBLOCK) or
// the lock cannot be taken at all (errno says why).
bool TryLockExclusive(int File);

// "soubor právě mění jiný program": the end of a sentence that says a shared file cannot be
// changed now because another program holds its lock.
QString LockBusyText();

// What became of one more try of a write kept by RetryLockedWrite.
struct TLockedWriteResult
{
    // Written, or failed for good: no more tries.
    bool Done = false;
    // Not done: why not yet (a Czech sentence, told if it never is). Done: why it failed for
    // good when nobody has told the user yet (FinishLockedWrites answers it), else empty.
    QString Why;
};
// One more try of a kept write. It never waits for a lock. Last: the try
// after which the write is dropped, which must then end it (forget what it kept) and be done.
using TLockedWrite = std::function<TLockedWriteResult(bool Last)>;

// Keeps Write, a write of a shared file that found its lock held by another program, and tries
// it again on the main thread (the QCoreApplication's) from a timer, at growing intervals (from
// 50 ms up to a second), until it is done. A timer's try runs the kept writes only when nothing
// else is on the stack: no other handler and no nested event loop (a dialog, a message box, a
// progress run, processEvents; OutermostAction) and the gate (SetKeptWriteGate) does not say "not
// now"; else it waits for the next timer. So a kept write never runs inside other work, and what
// it tells (its own message) is never taken for that work's failure. A write kept under the same
// Name before is replaced: the newer one carries its changes. Without a QCoreApplication the
// write is tried only by RetryLockedWrites and FinishLockedWrites, which ask neither the stack nor
// the gate. No try runs inside another. Any thread.
void RetryLockedWrite(const QString& Name, TLockedWrite Write);
// Gate answers whether the kept writes may run now (the window says "not now" while work of its
// own must not be entered, such as a login); it is asked at each timer's try, before the stack is
// looked at. An empty function lets them run whenever the stack allows. Main thread.
void SetKeptWriteGate(std::function<bool()> Gate);
// Tries every kept write once now. True when none is left. Main thread.
bool RetryLockedWrites();
// Whether a write is kept.
bool LockedWritesPending();
// At the end of the program (or of a window that owns the writes): tries the kept writes again,
// without waiting for a lock, until every one is done or WaitMs has passed (the only place where
// the window waits for a lock, and only as long as this), then tries those still kept a last time
// and drops them. Answers why each of them was not written, and why each kept write that failed
// for good since the last call failed, so that they are told once. Main thread.
QStringList FinishLockedWrites(int WaitMs);
