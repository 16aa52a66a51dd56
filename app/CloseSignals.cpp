#include "app/CloseSignals.h"

#include <cerrno>
#include <csignal>
#include <mutex>
#include <pthread.h>
#include <sys/signalfd.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// What the signals' thread does with a signal, set by the TCloseSignals that lives.
struct TCloseTarget
{
    std::mutex Lock;
    QObject* Target = nullptr;  // the TCloseSignals that lives; null when none does
    std::function<void()> Close;  // its close, run from Target's event loop
    int Taken = 0;  // the signals taken since Target came
};

// Never destroyed: the signals' thread lives to the process's end.
TCloseTarget& Target()
{
    static auto* State = new TCloseTarget;
    return *State;
}

// The signals taken (blocked everywhere, read by the signals' thread).
sigset_t Taken;

// Ends the program by Signal's default action, from the signals' thread, the only one where it
// is not blocked.
[[noreturn]] void EndBySignal(int Signal)
{
    struct sigaction Default = {};
    Default.sa_handler = SIG_DFL;
    sigemptyset(&Default.sa_mask);
    ::sigaction(Signal, &Default, nullptr);
    sigset_t One;
    sigemptyset(&One);
    sigaddset(&One, Signal);
    ::pthread_sigmask(SIG_UNBLOCK, &One, nullptr);
    ::raise(Signal);
    ::_exit(128 + Signal);  // not reached: the default action of each of them ends the process
}

// The signals' thread: reads each signal as it comes, one at a time.
void TakeSignals(int Descriptor)
{
    for (;;) {
        signalfd_siginfo Info {};
        const ssize_t Read = ::read(Descriptor, &Info, sizeof Info);
        if (Read != ssize_t(sizeof Info)) {
            if (Read < 0 && errno == EINTR)
                continue;
            return;
        }
        const int Signal = int(Info.ssi_signo);
        {
            TCloseTarget& State = Target();
            const std::lock_guard Guard(State.Lock);
            if (State.Target && State.Taken++ == 0) {
                // Dropped by Qt when the target is destroyed before its loop runs it.
                QMetaObject::invokeMethod(State.Target, State.Close, Qt::QueuedConnection);
                continue;
            }
        }
        EndBySignal(Signal);
    }
}

// In a child process made by fork, before it runs another program: the signals as they were.
void UnblockInChild()
{
    ::pthread_sigmask(SIG_UNBLOCK, &Taken, nullptr);
}

}  // namespace

bool TakeCloseSignals()
{
    static const bool Done = [] {
        sigemptyset(&Taken);
        for (const int Signal : kSignals) {
            struct sigaction Current = {};
            // A signal ignored by whoever started the program stays ignored.
            if (::sigaction(Signal, nullptr, &Current) == 0 && Current.sa_handler == SIG_IGN)
                continue;
            sigaddset(&Taken, Signal);
        }
        if (::pthread_sigmask(SIG_BLOCK, &Taken, nullptr) != 0)
            return false;
        const int Descriptor = ::signalfd(-1, &Taken, SFD_CLOEXEC);
        if (Descriptor < 0) {
            ::pthread_sigmask(SIG_UNBLOCK, &Taken, nullptr);
            return false;
        }
        ::pthread_atfork(nullptr, nullptr, UnblockInChild);
        // Started with the signals blocked, as every thread after it.
        std::thread(TakeSignals, Descriptor).detach();
        return true;
    }();
    return Done;
}

TCloseSignals::TCloseSignals(std::function<void()> Close)
    : FClose(std::move(Close))
{
    TakeCloseSignals();
    TCloseTarget& State = Target();
    const std::lock_guard Guard(State.Lock);
    State.Target = this;
    State.Close = [this] { FClose(); };
    State.Taken = 0;
}

TCloseSignals::~TCloseSignals()
{
    // From here on a signal ends the program at once, as it would have without us.
    TCloseTarget& State = Target();
    const std::lock_guard Guard(State.Lock);
    if (State.Target == this) {
        State.Target = nullptr;
        State.Close = nullptr;
    }
}
