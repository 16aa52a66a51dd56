#pragma once
#include "foundation/DateTime.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <mutex>

// The operating system's identifier of the calling thread.
std::uint32_t CurrentThreadId();

// A named re-entrant lock that reports in the log when a thread waits for it too long (a warning
// for every second, an error once after 20 seconds, after which it keeps waiting) and when its
// holder keeps it longer than MaxInterval milliseconds (one warning at the final release). The
// first taking of a holder is recorded (thread, time, routine) so that every report names both
// sides. Any thread may call Acquire and Release; a release by a thread that does not hold the
// lock is logged and changes nothing.
class TSoftCriticalSection
{
public:
    // Pause of the waiting loop in milliseconds; tests replace it.
    using TSleepFunction = std::function<void(int MSec)>;

    TSoftCriticalSection(const QString& LockName, int MaxInterval, TSleepFunction Sleep = {});
    TSoftCriticalSection(const TSoftCriticalSection&) = delete;
    TSoftCriticalSection& operator=(const TSoftCriticalSection&) = delete;

    // Takes the lock, waiting as long as it takes. MethodName names the caller in the log.
    void Acquire(const QString& MethodName);
    // Gives one taking back.
    void Release();

private:
    QString FLockName;
    std::uint32_t FLockThread = 0;  // holder's thread, 0 when free
    TDateTime FLockTime;  // holder's first taking, 0 when free
    std::uint64_t FLockTick = 0;  // the same moment on the monotonic clock
    QString FLockMethod;
    std::int32_t FLockCount = 0;  // takings not yet released
    std::int32_t FLockMaxInterval;
    TSleepFunction FSleep;
    std::mutex FDataLock;  // guards the fields above; never held while waiting for FLock
    std::recursive_mutex FLock;  // the lock proper
};
