#include "app/CloseSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The pipe's end the handler writes to, and the signals caught so far.
volatile std::sig_atomic_t GWriteEnd = -1;
volatile std::sig_atomic_t GCaught = 0;

// Only calls that are safe in a signal handler: the handlers of the three signals block each
// other (sa_mask), so the count is never raced.
extern "C" void OnCloseSignal(int Signal)
{
    if (GCaught > 0) {
        std::signal(Signal, SIG_DFL);
        std::raise(Signal);
        return;
    }
    GCaught = 1;
    const int Saved = errno;
    const char Byte = char(Signal);
    if (GWriteEnd >= 0)
        (void)!::write(GWriteEnd, &Byte, 1);
    errno = Saved;
}

}  // namespace

TCloseSignals::TCloseSignals(std::function<void()> Close)
    : FClose(std::move(Close))
{
    if (::pipe2(FPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        FPipe[0] = FPipe[1] = -1;
        return;  // the signals keep their default action: the program ends at once
    }
    FNotifier = new QSocketNotifier(FPipe[0], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, [this] { Read(); });
    GCaught = 0;
    GWriteEnd = FPipe[1];
    struct sigaction Action {};
    Action.sa_handler = OnCloseSignal;
    sigemptyset(&Action.sa_mask);
    for (const int Signal : kSignals)
        sigaddset(&Action.sa_mask, Signal);
    Action.sa_flags = SA_RESTART;
    for (const int Signal : kSignals)
        ::sigaction(Signal, &Action, nullptr);
}

TCloseSignals::~TCloseSignals()
{
    // From here on a signal ends the program at once, as it would have without us.
    struct sigaction Default {};
    Default.sa_handler = SIG_DFL;
    sigemptyset(&Default.sa_mask);
    for (const int Signal : kSignals)
        ::sigaction(Signal, &Default, nullptr);
    GWriteEnd = -1;
    for (const int End : FPipe) {
        if (End >= 0)
            ::close(End);
    }
}

void TCloseSignals::Read()
{
    char Bytes[16];
    while (::read(FPipe[0], Bytes, sizeof Bytes) > 0) {
    }
    if (std::exchange(FClosed, true))
        return;
    FClose();
}
