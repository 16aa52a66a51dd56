#include "foundation/FileLock.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include <sys/file.h>

bool LockExclusiveFor(int File, int WaitMs)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point End = Clock::now() + std::chrono::milliseconds(std::max(WaitMs, 0));
    std::chrono::milliseconds Pause(1);
    for (;;) {
        if (::flock(File, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return false;
        const Clock::time_point Now = Clock::now();
        if (Now >= End) {
            errno = EWOULDBLOCK;
            return false;
        }
        // A holder that lets go is noticed within 50 ms, without a loop that keeps a processor.
        std::this_thread::sleep_for(std::min<Clock::duration>(Pause, End - Now));
        Pause = std::min(Pause * 2, std::chrono::milliseconds(50));
    }
}

QString LockBusyText()
{
    return QStringLiteral("soubor právě mění jiný program (jeho zámek se neuvolnil do %1 s)")
        .arg(kSharedLockWaitMs / 1000);
}
