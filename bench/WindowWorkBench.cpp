// The window's own time per page switch, with the server's calls taken off the window's thread,
// beside the whole of it. The loopback server answers every call 20 ms late, so that a call's wait
// is plain to see; LUMERIX_BENCH_ANSWER_MS sets another delay (0 to a minute), so that a server
// that answers in seconds can be measured too (LUMERIX_BENCH_ITERATIONS bounds the runs). A switch
// (Switch) shows the server page or the clients page, alternately, and runs the window's loop until
// the page is filled; a tick (Tick) of the server page runs the window's timer event and its loop
// until the page's poll is applied. The window's own time, the benchmark's time, is the processor
// time of the window's thread (it sleeps while it waits); "whole ms" is the wall time. The floor
// (EmptyLoop) is one turn of the window's loop with nothing to do.
#include "bench/BenchConsole.h"
#include "bench/WidgetBenchMain.h"
#include "console/TlxSetup.h"
#include "foundation/Task.h"
#include "pages/clients/TlxSetupAppClients.h"
#include "pages/server/TlxSetupServer.h"
#include "tests/console/WaitForEvents.h"
#include "tests/server/TestServer.h"
#include "ui/controls/TcrNavBar.h"
#include "ui/forms/CallWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

namespace {

// How late the server answers each call.
int AnswerDelayMs()
{
    bool Valid = false;
    const int Ms = qEnvironmentVariableIntValue("LUMERIX_BENCH_ANSWER_MS", &Valid);
    return Valid && Ms >= 0 && Ms <= 60000 ? Ms : 20;
}

// Runs the window's loop until the page is filled and no task of the window runs, sleeping while
// no event comes (so that the thread's processor time is the window's work).
void SettleWindow(const TlxSetup& Window)
{
    while (Window.ShowPending() || Window.Polling() || LiveTasks(&Window) > 0)
        WaitForEvents(20);
}

struct TWorld
{
    TWorld()
    {
        Window = OpenBenchConsole(Folder, Server,
            {[](QWidget* Owner) { return new TlxSetupServer(Owner); },
                [](QWidget* Owner) { return new TlxSetupAppClients(Owner); }});
        SettleWindow(*Window);
        // The ticks are measured by Tick alone: with answers a second late, the window's own
        // timer would start the next tick before the last one settled.
        if (auto* Own = Window->findChild<QTimer*>(QStringLiteral("Timer"), Qt::FindDirectChildrenOnly))
            Own->stop();
        if (const int Delay = AnswerDelayMs())
            Server.InjectFault(QString(), TTestFault::Delay(Delay));
    }

    QTemporaryDir Folder;
    TTestServer Server;
    std::unique_ptr<TlxSetup> Window;
};

// Left to the end of the process: the application object is gone before a static would end, and
// the window's timers with it.
TWorld& World()
{
    static TWorld* Held = new TWorld();
    return *Held;
}

// The processor time of the calling thread, in seconds.
double ThreadSeconds()
{
    timespec Now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
    return double(Now.tv_sec) + double(Now.tv_nsec) / 1e9;
}

void Switch(benchmark::State& State)
{
    TlxSetup& Window = *World().Window;
    int Item = 0;
    double Whole = 0;
    for (auto _ : State) {
        Item = 1 - Item;
        QElapsedTimer Clock;
        Clock.start();
        const double Before = ThreadSeconds();
        Window.NavBar()->SetActiveItem(Item);
        SettleWindow(Window);
        State.SetIterationTime(ThreadSeconds() - Before);
        Whole += double(Clock.nsecsElapsed()) / 1e6;
    }
    State.counters["whole ms"] = benchmark::Counter(Whole, benchmark::Counter::kAvgIterations);
}

void Tick(benchmark::State& State)
{
    TlxSetup& Window = *World().Window;
    Window.NavBar()->SetActiveItem(0);
    SettleWindow(Window);
    double Whole = 0;
    for (auto _ : State) {
        QElapsedTimer Clock;
        Clock.start();
        const double Before = ThreadSeconds();
        Window.TimerFired();
        SettleWindow(Window);
        State.SetIterationTime(ThreadSeconds() - Before);
        Whole += double(Clock.nsecsElapsed()) / 1e6;
    }
    State.counters["whole ms"] = benchmark::Counter(Whole, benchmark::Counter::kAvgIterations);
}

void EmptyLoop(benchmark::State& State)
{
    World();
    for (auto _ : State)
        QCoreApplication::processEvents();
}
BENCHMARK(EmptyLoop)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // A server that answers in seconds is measured over a few switches and ticks
    // (LUMERIX_BENCH_ITERATIONS), not over as many as a second of the window's own time takes.
    const int Iterations = qEnvironmentVariableIntValue("LUMERIX_BENCH_ITERATIONS");
    for (const auto& [Name, Function] : {std::pair("Switch", &Switch), std::pair("Tick", &Tick)}) {
        benchmark::internal::Benchmark* Run
            = benchmark::RegisterBenchmark(Name, Function)->UseManualTime()->Unit(benchmark::kMillisecond);
        if (Iterations > 0)
            Run->Iterations(Iterations);
    }
    return RunWidgetBenchmarks(argc, argv);
}
