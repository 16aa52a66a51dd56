// One refresh tick of the server page: the statistics call with a document of 500 counters (ten
// groups of fifty) over loopback HTTP, its decoding, and the in-place update of the statistics
// tree under a visible tree view, beside the floor of the same call and decoding alone, run in the
// same row (RunPaired).

#include "bench/PairedRun.h"
#include "bench/WidgetBenchMain.h"
#include "console/soap/ControllerFactory.h"
#include "console/soap/LoginSalt.h"
#include "foundation/Hashes.h"
#include "foundation/XmlDocument.h"
#include "pages/server/TlxServerModel.h"
#include "tests/server/TestServer.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kGroups = 10;
constexpr int kCountersPerGroup = 50;

struct TFixture
{
    TFixture()
    {
        Server.Edit([](TTestServerState& State) {
            State.AddRemoteUser(QStringLiteral("admin"), QStringLiteral("admin"));
            State.ServerPage.Statistics = MakeStatistics(kGroups, kCountersPerGroup);
            State.ServerPage.CountingSince = Now();
        });
        QString Challenge;
        Lumerix->RemoteConnect(QStringLiteral("admin"), QStringLiteral("BENCH"), ClientId, Challenge);
        Auth = Md5Hex(Challenge + LoginSalt() + QStringLiteral("admin"));
    }

    // The call and its decoding, as the page's model does them.
    std::shared_ptr<IXmlDocument> Fetch()
    {
        const auto Document = TXmlDocument::Create(QString());
        Document->LoadFromXml(Lumerix->GetStatistics(ClientId, Auth), false);
        return Document;
    }

    TTestServer Server;
    std::shared_ptr<LumerixController> Lumerix = CreateControllerProxy(false, Server.Url());
    TCID ClientId = 0;
    QString Auth;
};

TFixture& Fixture()
{
    static TFixture Instance;
    return Instance;
}

// The statistics tree of the page, shown.
struct TStatsView
{
    TStatsView()
    {
        Tree.resize(840, 600);
        Tree.Header().AddColumn().SetWidth(640);
        Tree.Header().AddColumn().SetWidth(200);
        Tree.Store().SetNodeDataType<TStatisticsNode>();
        Tree.OnGetText = [this](TVtNode Node, int Column, TVtTextType, QString& Text) {
            Text = StatisticsCellText(Tree.Store().NodeData<TStatisticsNode>(Node), Column);
        };
        Tree.show();
        FillStatistics(Tree.Store(), *Fixture().Fetch());
        QCoreApplication::processEvents();
    }
    ~TStatsView() { Tree.OnGetText = nullptr; }

    TcrTreeView Tree;
};

void Report(benchmark::State& State)
{
    State.counters["counters"] = kGroups * kCountersPerGroup;
    State.counters["ticks/s"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
}

// What the page's tick does: the call, the decoding, the tree brought up to date and the view
// told to draw again; beside its floor, the call and the decoding alone, in the same row.
void BM_PageTick(benchmark::State& State)
{
    TFixture& F = Fixture();
    TStatsView View;
    RunPaired(
        State,
        [&] {
            FillStatistics(View.Tree.Store(), *F.Fetch());
            View.Tree.viewport()->update();
        },
        [&] { benchmark::DoNotOptimize(F.Fetch()); });
    Report(State);
}
BENCHMARK(BM_PageTick)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same with the visible rows drawn at once, as the event loop draws them after a tick.
void BM_PageTickPainted(benchmark::State& State)
{
    TFixture& F = Fixture();
    TStatsView View;
    RunPaired(
        State,
        [&] {
            FillStatistics(View.Tree.Store(), *F.Fetch());
            View.Tree.viewport()->repaint();
        },
        [&] { benchmark::DoNotOptimize(F.Fetch()); });
    Report(State);
}
BENCHMARK(BM_PageTickPainted)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
