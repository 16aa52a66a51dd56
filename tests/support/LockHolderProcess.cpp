/*
 * Runs a forked child process that holds a file lock until told to stop, and adds helpers for
 * waiting on Qt events and for timing how long a call was blocked. The constructor forks, and the
 * child opens the path, takes the lock and reports its result through one pipe, then waits on a
 * second pipe. Release closes the second pipe, which the child reads as end of file before it
 * exits, and then reaps it. The child's lock ends with its process. TLongestBlocked::Run takes the
 * longest time a call was neither running nor waiting for a processor.
 */
#include "tests/support/LockHolderProcess.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Takes Kind's lock of the open File without waiting (after a fork: system calls only).
bool TakeLock(int File, TLockHolderKind Kind)
{
    if (Kind == lhFlock)
        return ::flock(File, LOCK_EX | LOCK_NB) == 0;
    struct flock Whole
    {
    };
    Whole.l_type = F_WRLCK;
    Whole.l_whence = SEEK_SET;
    Whole.l_start = 0;
    // A length of 0 reaches the end of the file, however far it grows.
    Whole.l_len = 0;  // to the end of the file, however it grows
    return ::fcntl(File, F_SETLK, &Whole) == 0;
}

}  // namespace

TLockHolderProcess::TLockHolderProcess(const QString& Path, TLockHolderKind Kind)
{
    const QByteArray Name = QFile::encodeName(Path);
    int Ready[2];
    int Ending[2];
    // O_CLOEXEC keeps other programs this process starts from holding pipe ends open, which would
    // stop the child from seeing end of file.
    if (::pipe2(Ready, O_CLOEXEC) != 0)
        return;
    if (::pipe2(Ending, O_CLOEXEC) != 0) {
        ::close(Ready[0]);
        ::close(Ready[1]);
        return;
    }
    FChild = ::fork();
    if (FChild == 0) {
        // Only calls that are safe after a fork of a process with threads, from here on.
        ::close(Ready[0]);
        ::close(Ending[1]);
        // A folder opens only as O_DIRECTORY; anything else falls back to a file opened for
        // writing and created when missing.
        int File = ::open(Name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (File < 0)
            File = ::open(Name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // The child reports 'L' when it holds the lock and 'F' when it could not open or lock the
        // path.
        char Byte = File >= 0 && TakeLock(File, Kind) ? 'L' : 'F';
        if (::write(Ready[1], &Byte, 1) != 1)
            ::_exit(1);
        // The child closed its own write end, so this read ends when the parent closes FRelease or
        // exits.
        while (::read(Ending[0], &Byte, 1) < 0 && errno == EINTR) {
        }
        ::_exit(0);
    }
    ::close(Ready[1]);
    ::close(Ending[0]);
    if (FChild < 0) {
        ::close(Ready[0]);
        ::close(Ending[1]);
        return;
    }
    FRelease = Ending[1];
    char Byte = 0;
    ssize_t Read = 0;
    // A child that dies before writing closes the pipe, so Read is 0 and FHeld stays false instead
    // of blocking forever.
    do
        Read = ::read(Ready[0], &Byte, 1);
    while (Read < 0 && errno == EINTR);
    FHeld = Read == 1 && Byte == 'L';
    ::close(Ready[0]);
}

TLockHolderProcess::~TLockHolderProcess()
{
    Release();
}

void TLockHolderProcess::Release()
{
    // Reset afterwards, so a second Release, or the destructor after one, does nothing.
    if (FRelease >= 0)
        ::close(FRelease);
    FRelease = -1;
    if (FChild > 0) {
        int Status = 0;
        // Waiting reaps the child, so the lock is gone when this returns.
        while (::waitpid(FChild, &Status, 0) < 0 && errno == EINTR) {
        }
    }
    FChild = -1;
    FHeld = false;
}

bool RunEventsUntil(const std::function<bool()>& Done)
{
    QElapsedTimer Clock;
    Clock.start();
    while (!Done()) {
        // Gives up after 60 seconds with false.
        if (Clock.elapsed() > 60000)
            return false;
        QEventLoop Loop;
        // The timer wakes the wait within 100 ms, so Done is checked again even when no event
        // comes.
        QTimer::singleShot(100, &Loop, [] {});
        Loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

namespace {

// The time the calling thread has run and the time it has waited for a processor, in
// nanoseconds.
std::pair<qint64, qint64> ThreadTimes()
{
    timespec Cpu {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Cpu);
    qint64 Waited = 0;
    const int File = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    if (File >= 0) {
        // One byte is kept for the terminating zero. The second field of schedstat is the time
        // spent waiting on a run queue; if the file cannot be read, the wait counts as 0.
        char Text[128] = {};
        if (::read(File, Text, sizeof Text - 1) > 0)
            Waited = QByteArray(Text).split(' ').value(1).toLongLong();
        ::close(File);
    }
    return {qint64(Cpu.tv_sec) * 1000000000 + Cpu.tv_nsec, Waited};
}

}  // namespace

void TLongestBlocked::Run(const std::function<void()>& Call)
{
    const auto [CpuBefore, WaitedBefore] = ThreadTimes();
    QElapsedTimer Clock;
    Clock.start();
    Call();
    const qint64 Wall = Clock.nsecsElapsed();
    const auto [CpuAfter, WaitedAfter] = ThreadTimes();
    // Time not spent running or waiting for a processor: wall 50 ms, CPU 10 ms and queued 5 ms
    // give 35 ms blocked.
    const qint64 Blocked = Wall - (CpuAfter - CpuBefore) - (WaitedAfter - WaitedBefore);
    // Truncated to whole milliseconds, so a block under 1 ms counts as 0.
    FLongestMs = std::max(FLongestMs, Blocked / 1000000);
}
