// One tick of the synchronisation page with 200 projects (the state query over SOAP to the
// loopback server, the rebuild of the project list, the log and the counters) against its floor:
// the same query and the decoding of its answer into the rows alone. Compare as a ratio.
#include "bench/BenchConsole.h"
#include "console/SecretStore.h"
#include "console/TlxSetup.h"
#include "console/soap/MachineIdentity.h"
#include "data/nexus/TidaNexusSession.h"
#include "pages/shared/ReplicationPoll.h"
#include "pages/sync/SyncCodecs.h"
#include "pages/sync/TlxSetupSynchronization.h"
#include "tests/server/SampleData.h"
#include "tests/server/TestServer.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kProjects = 200;

// The sample server with 200 projects and a console logged in to it over the direct connection,
// showing the synchronisation page alone; made once for all benchmarks.
struct TWorld
{
    QTemporaryDir Dir;
    TTestServer Server;
    std::unique_ptr<TlxSetup> Window;
    TlxSetupSynchronization* Page = nullptr;

    TWorld()
    {
        UseScratchConsole(Dir, Server.Port());
        RegisterNexusBackEnd();
        Server.Edit([](TTestServerState& State) {
            SeedSampleData(State, MachineIdentifier());
            const QList<TTestSyncProject> Sample = State.Sync.Projects;
            State.Sync.Projects.clear();
            for (int Index = 0; Index < kProjects; ++Index) {
                TTestSyncProject Project = Sample[Index % Sample.size()];
                Project.Cfg.ProjectName = QStringLiteral("Projekt_%1").arg(Index, 3, 10, QLatin1Char('0'));
                Project.Tables.clear();
                Project.Servers.clear();
                State.Sync.Projects.append(Project);
            }
            // The counters stand still, so every tick reads the same document.
            State.Sync.FixedSecond = 1;
        });
        Window = std::make_unique<TlxSetup>(
            std::vector<TPageFactory> {[this](QWidget* Owner) {
                return Page = new TlxSetupSynchronization(Owner);
            }},
            std::make_unique<TFileSecretStore>(Dir.filePath("secrets")));
        Window->show();
        Window->RefreshBtnClick();
        Page->DoOnUpdateControls();
    }
};

TWorld& World()
{
    static TWorld* Shared = new TWorld();
    return *Shared;
}

void PageTick(benchmark::State& State)
{
    TWorld& Held = World();
    for (auto _ : State)
        Held.Page->DoOnUpdateControls();
    State.counters["rows"] = double(Held.Page->Rows().size());
}

void CallAndDecode(benchmark::State& State)
{
    TWorld& Held = World();
    const TlxSession& Session = lxSetup->Session();
    std::size_t Rows = 0;
    for (auto _ : State) {
        const TReplicationState Answer
            = ReadReplicationState(Session.Lumerix()->SyncInfo(Session.ClientId(), Session.Auth(), 5));
        std::vector<TSyncProjectRow> Decoded;
        Decoded.reserve(Answer.Projects.size());
        for (const auto& Project : Answer.Projects)
            Decoded.push_back(SyncProjectRowFromXml(Project.get()));
        Rows = Decoded.size();
        benchmark::DoNotOptimize(Decoded);
    }
    (void)Held;
    State.counters["rows"] = double(Rows);
}

}  // namespace

BENCHMARK(PageTick)->Unit(benchmark::kMillisecond);
BENCHMARK(CallAndDecode)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication Application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    World();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
