/*
 * Implements a named re-entrant lock over a recursive mutex. Acquire polls the mutex with
 * try_lock, pausing through a replaceable sleep function, and logs long waits. The outermost
 * taking records its thread, wall time, monotonic tick and method under a separate data mutex.
 * Release gives back one taking; at the last one it logs an overlong hold, clears the record and
 * unlocks. The data mutex is held only briefly and is never held while waiting for the lock. Each
 * Acquire must be matched by a Release on the same thread.
 */
#include "foundation/SoftCriticalSection.h"

#include "foundation/Log.h"

#include <chrono>
#include <thread>

#include <unistd.h>

namespace {

// After this many milliseconds of waiting, one error is logged and the warnings stop.
constexpr std::uint64_t kWaitErrorMSec = 20000;
// Minimum gap between two wait warnings, so a long wait warns about once per second until the
// error.
constexpr std::uint64_t kWaitWarningMSec = 1000;
// Pause between try_lock attempts, so each report comes at the first poll past its threshold.
constexpr int kPollMSec = 20;

}  // namespace

// Kernel thread id narrowed to 32 bits. Linux thread ids are positive, which lets FLockThread use
// 0 for "free".
std::uint32_t CurrentThreadId()
{
    return static_cast<std::uint32_t>(gettid());
}

TSoftCriticalSection::TSoftCriticalSection(
    const QString& LockName, int MaxInterval, TSleepFunction Sleep)
    : FLockName(LockName)
    , FLockMaxInterval(MaxInterval)
    , FSleep(std::move(Sleep))
{
    // An empty sleep function falls back to a real millisecond sleep, so the polling loop never
    // spins.
    if (!FSleep)
        FSleep = [](int MSec) { std::this_thread::sleep_for(std::chrono::milliseconds(MSec)); };
}

void TSoftCriticalSection::Acquire(const QString& MethodName)
{
    // Both thresholds are measured from Start; the warnings are spaced from the last one, not from
    // Start.
    const std::uint64_t Start = TickCount();
    std::uint64_t LastWarning = Start;
    bool WaitErrorLogged = false;
    // try_lock on a recursive mutex succeeds at once for the thread that already holds it, so
    // nested Acquire calls never wait.
    while (!FLock.try_lock()) {
        const std::uint64_t Tick = TickCount();
        // Once the error is logged, neither branch fires again and the thread waits silently.
        if (!WaitErrorLogged && Tick - Start > kWaitErrorMSec) {
            // Going on without the lock would run guarded work unlocked: report once, keep
            // waiting quietly.
            const std::lock_guard<std::mutex> Guard(FDataLock);
            WriteLog(mtErr,
                QStringLiteral("Proces ") + QString::number(CurrentThreadId())
                    + QStringLiteral(" v metodě ") + MethodName
                    + QStringLiteral(" překročil interval 20 sec při čekání na zámek ") + FLockName
                    + QStringLiteral(" od procesu ") + QString::number(FLockThread)
                    + QStringLiteral(" z metody ") + FLockMethod);
            WaitErrorLogged = true;
        } else if (!WaitErrorLogged && Tick - LastWarning > kWaitWarningMSec) {
            const std::lock_guard<std::mutex> Guard(FDataLock);
            WriteLog(mtWrn,
                QStringLiteral("Proces ") + QString::number(CurrentThreadId())
                    + QStringLiteral(" v metodě ") + MethodName + QStringLiteral(" čeká ")
                    + QString::number(Tick - Start) + QStringLiteral(" ms")
                    + QStringLiteral(" na zámek ") + FLockName + QStringLiteral(" od procesu ")
                    + QString::number(FLockThread) + QStringLiteral(" z metody ") + FLockMethod);
            LastWarning = Tick;
        }
        FSleep(kPollMSec);
    }
    // FDataLock is taken only once FLock is owned. The record is written only on the outermost
    // taking, so nested calls keep the first method and time.
    const std::lock_guard<std::mutex> Guard(FDataLock);
    if (FLockCount == 0) {
        FLockThread = CurrentThreadId();
        FLockTime = Now();
        FLockTick = TickCount();
        FLockMethod = MethodName;
    }
    ++FLockCount;
}

void TSoftCriticalSection::Release()
{
    {
        const std::lock_guard<std::mutex> Guard(FDataLock);
        const std::uint32_t Thread = CurrentThreadId();
        // Checking the count together with the thread makes an extra release, or one by a
        // non-holder, only log and return. FLock is then left untouched.
        if (FLockCount <= 0 || FLockThread != Thread) {
            // Leaving a section this thread does not hold would corrupt the lock.
            WriteLog(mtErr,
                QStringLiteral("Proces ") + QString::number(Thread)
                    + QStringLiteral(" odemknul nezamčený zámek ") + FLockName);
            return;
        }
        --FLockCount;
        if (FLockCount == 0) {
            // Measured on the monotonic tick, so clock changes do not count. For example,
            // MaxInterval 500 and a 730 ms hold give one warning.
            const auto Held = static_cast<std::int64_t>(TickCount() - FLockTick);
            if (Held > FLockMaxInterval)
                WriteLog(mtWrn,
                    QStringLiteral("Proces ") + QString::number(Thread)
                        + QStringLiteral(" v metodě ") + FLockMethod
                        + QStringLiteral(" zamknul zámek ") + FLockName + QStringLiteral(" na ")
                        + QString::number(Held) + QStringLiteral(" msec"));
            FLockMethod.clear();
            FLockTime = TDateTime();
            FLockTick = 0;
            FLockThread = 0;
        }
    }
    // Unlocked after FDataLock is released, once per matched taking, which keeps FLock's recursion
    // depth equal to FLockCount.
    FLock.unlock();
}
