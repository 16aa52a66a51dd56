#pragma once
// A measured path and its floor run alternately in one benchmark, one of each per iteration, so
// that both meet the same state of the machine, the heap and the server: run as separate rows, a
// path that costs little more than its floor can read below it whenever the machine is busier
// during the floor's row. Register the benchmark with UseManualTime(): its time is the path's;
// the counter "floor_ms" is the floor's mean time per iteration and "ratio" the path's time over
// the floor's. Prepare, untimed, runs first in every iteration (a change of the server's answer).
#include <benchmark/benchmark.h>

#include <chrono>

template <class TPath, class TFloor, class TPrepare>
void RunPaired(benchmark::State& State, TPath&& Path, TFloor&& Floor, TPrepare&& Prepare)
{
    using Clock = std::chrono::steady_clock;
    std::chrono::duration<double> PathTime {0};
    std::chrono::duration<double> FloorTime {0};
    const auto Timed = [](auto& Run) {
        const Clock::time_point Start = Clock::now();
        Run();
        return std::chrono::duration<double>(Clock::now() - Start);
    };
    bool FloorFirst = true;
    for (auto _ : State) {
        Prepare();
        // Each goes first every other time: the first after Prepare or a pause may pay for it.
        std::chrono::duration<double> Floored {0}, Pathed {0};
        if (FloorFirst) {
            Floored = Timed(Floor);
            Pathed = Timed(Path);
        } else {
            Pathed = Timed(Path);
            Floored = Timed(Floor);
        }
        FloorFirst = !FloorFirst;
        FloorTime += Floored;
        PathTime += Pathed;
        State.SetIterationTime(Pathed.count());
    }
    State.counters["floor_ms"]
        = benchmark::Counter(FloorTime.count() * 1000, benchmark::Counter::kAvgIterations);
    State.counters["ratio"] = FloorTime.count() > 0 ? PathTime.count() / FloorTime.count() : 0;
}

template <class TPath, class TFloor> void RunPaired(benchmark::State& State, TPath&& Path, TFloor&& Floor)
{
    RunPaired(State, Path, Floor, [] {});
}
