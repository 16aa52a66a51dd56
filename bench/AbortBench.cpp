// How quickly an abort ends a transfer under way: a query that the loopback test server holds is
// aborted (its proxy closed, as a lost session ends its queries), and the time from the abort to
// the caller's return is measured, against the time of a whole answered call of the same kind.

#include "console/soap/ControllerFactory.h"
#include "platform/soap/SoapError.h"
#include "tests/server/TestServer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace {

using TClock = std::chrono::steady_clock;

// From the abort of a held query to its caller's return.
void BM_AbortHeldQuery(benchmark::State& State)
{
    TTestServer Server;
    Server.InjectFault(QStringLiteral("VersionList"), TTestFault::Delay(120000));
    const ESoapTransportError Lost(ESoapTransportError::tkConnect, QStringLiteral("ztraceno"));
    for (auto _ : State) {
        const auto Lumerix = CreateControllerProxy(false, Server.Url());
        TClock::time_point Returned;
        std::thread Caller([&] {
            try {
                Lumerix->VersionList();
            } catch (const ESoapError&) {
            }
            Returned = TClock::now();
        });
        while (Server.HeldCalls() == 0)
            std::this_thread::yield();
        const TClock::time_point Aborted = TClock::now();
        CloseControllerProxy(Lumerix.get(), Lost);
        Caller.join();
        State.SetIterationTime(std::chrono::duration<double>(Returned - Aborted).count());
        // The server lets the given-up call go before the next one is held.
        while (Server.HeldCalls() != 0)
            std::this_thread::yield();
    }
}
BENCHMARK(BM_AbortHeldQuery)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The floor: a whole call of the same kind, answered at once.
void BM_AnsweredQuery(benchmark::State& State)
{
    TTestServer Server;
    const auto Lumerix = CreateControllerProxy(false, Server.Url());
    for (auto _ : State)
        benchmark::DoNotOptimize(Lumerix->VersionList());
}
BENCHMARK(BM_AnsweredQuery)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
