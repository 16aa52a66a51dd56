// One tick of the synchronisation page with 200 and with 2 000 projects, the most a list may hold
// (the state query over SOAP to the loopback server, the update of the project list, the log and
// the counters) beside its floor in the same row (RunPaired): the same query and the decoding of
// its answer into the rows alone (PageTick). The page shown anew with 100 000 lines in the
// module's log (ShowWholeLog: the whole log asked and the newest lines the memo keeps shown)
// beside the same query from the first line and its decoding. Argument: the number of projects.
#include "bench/BenchConsole.h"
#include "bench/PairedRun.h"
#include "bench/WidgetBenchMain.h"
#include "console/TlxSetup.h"
#include "console/soap/ServerLists.h"
#include "pages/shared/ReplicationPoll.h"
#include "pages/sync/SyncCodecs.h"
#include "pages/sync/TlxSetupSynchronization.h"
#include "tests/server/TestServer.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kLogLines = 100000;

// The sample server and a console logged in to it over the direct connection, showing the
// synchronisation page alone; made once for all benchmarks.
struct TWorld
{
    QTemporaryDir Dir;
    TTestServer Server;
    std::unique_ptr<TlxSetup> Window;
    TlxSetupSynchronization* Page = nullptr;
    QList<TTestSyncProject> Sample;

    TWorld()
    {
        Window = OpenBenchConsole(Dir, Server,
            {[this](QWidget* Owner) { return Page = new TlxSetupSynchronization(Owner); }},
            [this](TTestServerState& State) {
                Sample = State.Sync.Projects;
                // The counters stand still, so every tick reads the same document.
                State.Sync.FixedSecond = 1;
            });
    }

    // The server with Projects projects and LogLines lines in the module's log, once shown.
    void Hold(int Projects, int LogLines)
    {
        Server.Edit([&](TTestServerState& State) {
            State.Sync.Projects.clear();
            for (int Index = 0; Index < Projects; ++Index) {
                TTestSyncProject Project = Sample[Index % Sample.size()];
                Project.Cfg.ProjectName
                    = QStringLiteral("Projekt_%1").arg(Index, 6, 10, QLatin1Char('0'));
                Project.Tables.clear();
                Project.Servers.clear();
                State.Sync.Projects.append(Project);
            }
            State.Sync.Log.clear();
            for (int Line = 0; Line < LogLines; ++Line)
                State.Sync.Log.append(
                    QStringLiteral("Projekt_%1: synchronizace dokončena, odesláno %2 změn")
                        .arg(Line % 1000, 6, 10, QLatin1Char('0'))
                        .arg(Line));
        });
        Page->DoOnShow();
    }
};

TWorld& World()
{
    static TWorld* Shared = new TWorld();
    return *Shared;
}

// The state asked from the log line LogFromLine on, read and decoded into rows.
void CallAndDecodeOnce(int LogFromLine)
{
    const TlxSession& Session = lxSetup->Session();
    const TReplicationState Answer = ReadReplicationState(
        Session.Lumerix()->SyncInfo(Session.ClientId(), Session.Auth(), LogFromLine), QStringLiteral("SyncInfo"));
    std::vector<TSyncProjectRow> Decoded;
    Decoded.reserve(Answer.Projects.size());
    for (const auto& Project : Answer.Projects)
        Decoded.push_back(SyncProjectRowFromXml(Project.get()));
    benchmark::DoNotOptimize(Decoded);
    benchmark::DoNotOptimize(Answer.LogLines);
}

void PageTick(benchmark::State& State)
{
    TWorld& Held = World();
    Held.Hold(int(State.range(0)), 0);
    // As the page asks after its first tick: from the line after the last one.
    RunPaired(
        State, [&] { TickPage(*Held.Page); }, [] { CallAndDecodeOnce(kLogLines + 1); });
    State.counters["rows"] = double(Held.Page->Rows().size());
}

void ShowWholeLog(benchmark::State& State)
{
    TWorld& Held = World();
    Held.Hold(int(State.range(0)), kLogLines);
    RunPaired(State, [&] { Held.Page->DoOnShow(); }, [] { CallAndDecodeOnce(1); });
    State.counters["rows"] = double(Held.Page->Rows().size());
}

}  // namespace

BENCHMARK(PageTick)->Arg(200)->Arg(kProjectListBound.Limit)->UseManualTime()->Unit(benchmark::kMillisecond);
// A showing takes most of a second: a few of them, so that one busy moment does not decide.
BENCHMARK(ShowWholeLog)->Arg(200)->Iterations(6)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv, [] { World(); });
}
