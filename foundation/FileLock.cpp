#include "foundation/FileLock.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// A blocking wait for a lock, made on a helper thread so that it can be given up.
struct TLockWait
{
    std::mutex Lock;
    std::condition_variable Ended;
    bool Finished = false;  // the helper's flock returned
    bool Locked = false;  // and took the lock, which is now the waiter's
    bool Abandoned = false;  // the waiter gave up: the helper lets the lock go at once
    int Error = 0;
};

bool TryLock(int File)
{
    int Result = 0;
    do
        Result = ::flock(File, LOCK_EX | LOCK_NB);
    while (Result != 0 && errno == EINTR);
    return Result == 0;
}

}  // namespace

bool LockExclusiveFor(int File, int WaitMs)
{
    if (TryLock(File))
        return true;
    if (errno != EWOULDBLOCK)
        return false;
    if (WaitMs <= 0) {
        errno = EWOULDBLOCK;
        return false;
    }
    // A blocking flock queues with the other waiters and is woken when the holder lets go, as
    // tries now and then would not be (a holder that takes the lock again at once starves them).
    // It waits on a descriptor of its own of the same file (a new open file description, which a
    // lock belongs to), on a helper thread, so that the wait can be given up; once it has the
    // lock, that description takes File's place under File's number.
    char Path[40];
    std::snprintf(Path, sizeof Path, "/proc/self/fd/%d", File);
    const int Own = ::open(Path, O_RDONLY | O_CLOEXEC);
    if (Own < 0)
        return false;
    auto Wait = std::make_shared<TLockWait>();
    try {
        std::thread([Wait, Own] {
            int Result = 0;
            do
                Result = ::flock(Own, LOCK_EX);
            while (Result != 0 && errno == EINTR);
            const int Error = errno;
            const std::lock_guard<std::mutex> Guard(Wait->Lock);
            Wait->Finished = true;
            Wait->Locked = Result == 0 && !Wait->Abandoned;
            Wait->Error = Error;
            if (!Wait->Locked)
                ::close(Own);  // lets go of a lock taken too late
            Wait->Ended.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        ::close(Own);
        errno = EAGAIN;
        return false;
    }
    std::unique_lock<std::mutex> Guard(Wait->Lock);
    Wait->Ended.wait_for(Guard, std::chrono::milliseconds(WaitMs), [&Wait] { return Wait->Finished; });
    if (!Wait->Finished) {
        // The helper stays blocked until the holder lets go, and then lets go at once.
        Wait->Abandoned = true;
        errno = EWOULDBLOCK;
        return false;
    }
    if (!Wait->Locked) {
        errno = Wait->Error;
        return false;
    }
    const bool Taken = ::dup3(Own, File, O_CLOEXEC) == File;
    const int Error = errno;
    ::close(Own);  // File's description holds the lock now; on failure this lets it go
    errno = Error;
    return Taken;
}

QString LockBusyText()
{
    return QStringLiteral("soubor právě mění jiný program (jeho zámek se neuvolnil do %1 s)")
        .arg(kSharedLockWaitMs / 1000);
}
