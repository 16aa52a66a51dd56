// One tick of the plug-ins page with 2 000 plug-ins, the most a list may hold (the list asked over
// SOAP from the loopback server and shown in the tree), each beside its floor in the same row
// (RunPaired): a tick whose list did not change (PageTick) beside the call alone, and a tick in
// which one plug-in changed (PageTickOneChanged) beside the call and the decoding of its answer.
// The server answers ready texts, so that its own writing of the list counts in neither.
#include "bench/BenchConsole.h"
#include "bench/PairedRun.h"
#include "bench/WidgetBenchMain.h"
#include "console/TlxSetup.h"
#include "console/soap/ServerLists.h"
#include "pages/plugins/TlxSetupPlugins.h"
#include "pages/plugins/list/PluginList.h"
#include "tests/server/TestServer.h"
#include "tests/server/areas/Plugins.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kPlugins = kPluginListBound.Limit;

// The list of kPlugins plug-ins, the one in the middle active when Active.
QString ListText(bool Active)
{
    std::vector<TPluginItem> Plugins(kPlugins);
    for (int Index = 0; Index < kPlugins; ++Index) {
        TPluginItem& Plugin = Plugins[std::size_t(Index)];
        Plugin.Id = QUuid::fromString(
            QStringLiteral("{00000000-0000-4000-8000-%1}").arg(Index, 12, 10, QLatin1Char('0')));
        Plugin.FileName = QStringLiteral("Modul%1.dll").arg(Index);
        Plugin.ModuleName = QStringLiteral("Zásuvný modul č. %1").arg(Index);
        Plugin.Version.Make(2, 10);
        Plugin.AutoRun = Index % 2 == 0;
        Plugin.Active = Index == kPlugins / 2 ? Active : Index % 3 == 0;
        Plugin.Status
            = QString::fromUtf8(Plugin.Active ? kPluginRunningStatus : kPluginStoppedStatus);
    }
    return PluginListToXml(Plugins);
}

// The sample server answering the list of kPlugins plug-ins and a console logged in to it over
// the direct connection, showing the plug-ins page alone; made once for all benchmarks.
struct TWorld
{
    QTemporaryDir Dir;
    TTestServer Server;
    std::unique_ptr<TlxSetup> Window;
    TlxSetupPlugins* Page = nullptr;
    const QString Lists[2] = {ListText(false), ListText(true)};

    TWorld()
    {
        Window = OpenBenchConsole(Dir, Server,
            {[this](QWidget* Owner) { return Page = new TlxSetupPlugins(Owner); }},
            [this](TTestServerState& State) { State.Plugins.ListText = Lists[0]; });
        TickPage(*Page);
    }

    // The server answers the list Index (0 or 1) from now on.
    void Answer(int Index)
    {
        Answered = Index;
        Server.Edit([&](TTestServerState& State) { State.Plugins.ListText = Lists[Index]; });
    }
    // The server answers the other list from now on.
    void AnswerTheOther() { Answer(1 - Answered); }

    int Answered = 0;
};

TWorld& World()
{
    static TWorld* Shared = new TWorld();
    return *Shared;
}

QString CallList()
{
    const TlxSession& Session = lxSetup->Session();
    return Session.Lumerix()->PluginList(Session.ClientId(), Session.Auth());
}

void PageTick(benchmark::State& State)
{
    TWorld& Held = World();
    Held.Answer(0);
    TickPage(*Held.Page);
    RunPaired(
        State, [&] { TickPage(*Held.Page); },
        [] {
            const QString Text = CallList();
            benchmark::DoNotOptimize(Text);
        });
    State.counters["rows"] = double(Held.Page->PluginTree()->RootNodeCount());
}

// The server's answer changes before each tick; the floor reads the same answer as the tick.
void PageTickOneChanged(benchmark::State& State)
{
    TWorld& Held = World();
    RunPaired(
        State, [&] { TickPage(*Held.Page); },
        [] {
            const std::vector<TPluginItem> Plugins = ReadPluginList(CallList());
            benchmark::DoNotOptimize(Plugins);
        },
        [&] { Held.AnswerTheOther(); });
    State.counters["rows"] = double(Held.Page->PluginTree()->RootNodeCount());
}

}  // namespace

BENCHMARK(PageTick)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PageTickOneChanged)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv, [] { World(); });
}
