// lumerix-two-signals: a program that takes the close signals as the console does, for the test of
// two signals sent at once (TwoSignalsTest.cpp). Takes the signals first, starts a few threads
// that keep running (as the console's own, Qt's and libcurl's do), binds a close that never ends
// the program by itself (it prints "closing" and waits), prints "ready" and runs its event loop.
// So the program ends only by a signal's default action: the second of two signals ends it.
//
//     lumerix-two-signals

#include "app/CloseSignals.h"

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr char kUsage[] = R"(usage: lumerix-two-signals
What it does: takes the close signals as the console does, for the test of two signals sent at
once (TwoSignalsTest.cpp): three threads keep running beside its event loop and its close never
ends it by itself. Takes no words and needs no display.
  -h, --help    prints this usage
What it prints: "ready" once the signals are taken and the threads run, "closing" when the first
signal's close runs.
Reading: it ends only by a signal's default action: two signals sent at once end it, one alone
leaves it running after "closing".
)";

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc != 1) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    TakeCloseSignals();
    QCoreApplication Application(argc, argv);
    // Threads that run beside the event loop and could take a signal sent to the process.
    std::atomic<bool> Stop = false;
    std::vector<std::thread> Busy;
    for (int Index = 0; Index < 3; ++Index) {
        Busy.emplace_back([&Stop] {
            while (!Stop)
                std::this_thread::sleep_for(std::chrono::microseconds(50));
        });
    }
    const TCloseSignals Signals([] {
        std::puts("closing");
        std::fflush(stdout);
    });
    std::puts("ready");
    std::fflush(stdout);
    const int Result = QCoreApplication::exec();
    Stop = true;
    for (std::thread& Thread : Busy)
        Thread.join();
    return Result;
}
