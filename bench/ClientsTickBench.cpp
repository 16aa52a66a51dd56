// One tick of the connected clients page, beside its floor in the same row (RunPaired): the same
// server call with the decode of its document alone. Argument: the number of connected clients
// (the larger is the bound of the client list; RefusedTick reads one client more, which the tick
// refuses before it decodes a client). The tick is that call and decode plus the merge of the
// table into the list's nodes. In Tick nothing changes between ticks, so the merge must keep
// every node (the "changed" counter stays 0). In LiveTick every client's "last-receive-interval"
// grows by a second before each tick, as on a live server: every record changes (the "changed"
// counter counts every tick) but nothing the list sorts by, so the merge must keep every node in
// its place without sorting. In ArrivalTick one client leaves and another arrives before each
// tick, as they do on a busy server: the newcomer takes its place in the list's order. Compare
// RefusedTick to CallAndDecode at the bound: the refusal costs less than the reading.
//
// A brief run leaves out the ticks at the bound, which run three seconds each:
// scripts/bench --brief: --benchmark_filter=-/10000/min_time
//
// Every row runs beside the list's nodes filled by a first tick, the floor too, so that all rows
// measure in the same heap state: a floor that ran alone, freeing its whole table each round into
// an otherwise empty heap, measured above the ticks that contain it.
#include "bench/PairedRun.h"
#include "console/ConnectionManager.h"
#include "console/TlxSession.h"
#include "console/soap/ServerLists.h"
#include "pages/clients/TlxClientsModel.h"
#include "platform/vtree/VtNodeStore.h"
#include "tests/server/TestLogin.h"
#include "tests/server/TestServerState.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

TTestClient Client(int Index)
{
    TTestClient Each;
    TClientData& Data = Each.Data;
    Data.CID = TCID(1000 + Index);
    Data.LicName = Index % 3 ? QStringLiteral("MESTO") : QStringLiteral("VODA");
    Data.AppName = QStringLiteral("Mapa města");
    Data.AppPlatform = Index % 5 ? apMap : apPortable;
    Data.AppVersion.Major = 4;
    Data.AppVersion.Minor = 10;
    Data.DeviceId = QStringLiteral("DEV-%1").arg(Index, 6, 10, QLatin1Char('0'));
    Data.BindingIp = QStringLiteral("10.0.%1.%2").arg(Index / 250).arg(Index % 250);
    Data.DeviceName = QStringLiteral("PC-%1").arg(Index);
    Data.VersionInfo = QStringLiteral("Lumerix 4.10.3.118");
    Data.ConnectTime = EncodeDateTime(2024, 3, 18, 8, Index % 60, 0, 0);
    Data.LoginTime = EncodeDateTime(2024, 3, 18, 8, Index % 60, 30, 0);
    Data.UserID = quint32(Index);
    Data.UserName = QStringLiteral("uzivatel%1").arg(Index);
    Each.LastReceiveInterval = Index % 90;
    return Each;
}

// A logged-in session over the in-process transport.
struct TWorld
{
    TTestServer Server;
    TTestLogin Login {Server};
    TConnectionManager Connection {
        TConnectionManager::THooks {[] {}, [](quint16&, QString&) { return false; }}};
    std::unique_ptr<TlxSession> Session;

    TWorld()
    {
        Connection.Lumerix = Login.Lumerix;
        Connection.Connected = true;
        Connection.ClientId = Login.ClientId;
        Connection.Auth = Login.Auth;
        Session = std::make_unique<TlxSession>(Connection);
    }
};

// The world, its server holding Clients connected clients.
TWorld& World(int Clients)
{
    static TWorld* Shared = new TWorld();
    Shared->Server.Edit([Clients](TTestServerState& State) {
        State.Clients.Connected.clear();
        for (int Index = 0; Index < Clients; ++Index)
            State.Clients.Connected.append(Client(Index));
    });
    return *Shared;
}

// Nodes as the page's list keeps them, sorted by device name, filled by a first tick; the first
// node is focused and returned.
TVtNode FirstTick(TVtNodeStore& Nodes, const TlxClientsModel& Model)
{
    Nodes.SetNodeDataType<TClientNode>();
    Nodes.OnCompareNodes = [&Nodes](TVtNode Left, TVtNode Right, int Column) {
        return TlxClientsModel::CompareClients(
            Nodes.NodeData<TClientNode>(Left), Nodes.NodeData<TClientNode>(Right), Column);
    };
    TlxClientsModel::MergeClients(Nodes, Model.LoadClientTable(), ccDeviceName, sdAscending);
    const TVtNode Focused = Nodes.GetFirstChild(TVtNode());
    Nodes.SetFocusedNode(Focused);
    return Focused;
}

void CallAndDecode(benchmark::State& State)
{
    const int Clients = int(State.range(0));
    const TlxClientsModel Model(*World(Clients).Session);
    TVtNodeStore Nodes;
    FirstTick(Nodes, Model);
    for (auto _ : State) {
        std::vector<TClientNode> Table = Model.LoadClientTable();
        benchmark::DoNotOptimize(Table);
        if (Table.size() != std::size_t(Clients))
            State.SkipWithError("wrong client count");
    }
}
BENCHMARK(CallAndDecode)->Arg(kClientListBound.Limit)->Unit(benchmark::kMillisecond);

void Tick(benchmark::State& State)
{
    const int Clients = int(State.range(0));
    const TlxClientsModel Model(*World(Clients).Session);
    TVtNodeStore Nodes;
    const TVtNode Focused = FirstTick(Nodes, Model);
    std::int64_t Changed = 0;
    RunPaired(
        State,
        [&] {
            const std::vector<TClientNode> Table = Model.LoadClientTable();
            Changed += TlxClientsModel::MergeClients(Nodes, Table, ccDeviceName, sdAscending) ? 1 : 0;
        },
        [&] { benchmark::DoNotOptimize(Model.LoadClientTable()); });
    if (Nodes.RootNodeCount() != std::uint32_t(Clients) || Nodes.FocusedNode() != Focused
        || Nodes.GetFirstChild(TVtNode()) != Focused)
        State.SkipWithError("the merge rebuilt nodes");
    State.counters["changed"] = double(Changed);
}
BENCHMARK(Tick)->Arg(2000)->Arg(kClientListBound.Limit)->MinTime(3)->UseManualTime()->Unit(
    benchmark::kMillisecond);

void LiveTick(benchmark::State& State)
{
    const int Clients = int(State.range(0));
    TWorld& Held = World(Clients);
    const TlxClientsModel Model(*Held.Session);
    TVtNodeStore Nodes;
    const TVtNode Focused = FirstTick(Nodes, Model);
    const TVtNode Last = Nodes.GetLastChild(TVtNode());
    std::int64_t Changed = 0;
    RunPaired(
        State,
        [&] {
            const std::vector<TClientNode> Table = Model.LoadClientTable();
            Changed += TlxClientsModel::MergeClients(Nodes, Table, ccDeviceName, sdAscending) ? 1 : 0;
        },
        [&] { benchmark::DoNotOptimize(Model.LoadClientTable()); },
        [&] {
            Held.Server.Edit([](TTestServerState& Server) {
                for (TTestClient& Each : Server.Clients.Connected)
                    ++Each.LastReceiveInterval;
            });
        });
    if (Nodes.RootNodeCount() != std::uint32_t(Clients) || Nodes.FocusedNode() != Focused
        || Nodes.GetFirstChild(TVtNode()) != Focused || Nodes.GetLastChild(TVtNode()) != Last)
        State.SkipWithError("the merge rebuilt or moved nodes");
    if (Changed != std::int64_t(State.iterations()))
        State.SkipWithError("a tick missed the new intervals");
    State.counters["changed"] = double(Changed);
}
BENCHMARK(LiveTick)->Arg(2000)->Arg(kClientListBound.Limit)->MinTime(3)->UseManualTime()->Unit(
    benchmark::kMillisecond);

void ArrivalTick(benchmark::State& State)
{
    const int Clients = int(State.range(0));
    TWorld& Held = World(Clients);
    const TlxClientsModel Model(*Held.Session);
    TVtNodeStore Nodes;
    FirstTick(Nodes, Model);
    int Arrived = 0;
    RunPaired(
        State,
        [&] {
            const std::vector<TClientNode> Table = Model.LoadClientTable();
            TlxClientsModel::MergeClients(Nodes, Table, ccDeviceName, sdAscending);
        },
        [&] { benchmark::DoNotOptimize(Model.LoadClientTable()); },
        [&] {
            Held.Server.Edit([&](TTestServerState& Server) {
                Server.Clients.Connected.removeFirst();
                Server.Clients.Connected.append(Client(Clients + Arrived++));
            });
        });
    bool Sorted = Nodes.RootNodeCount() == std::uint32_t(Clients);
    for (TVtNode Node = Nodes.GetFirstChild(TVtNode()); Sorted && Nodes.GetNextSibling(Node);
         Node = Nodes.GetNextSibling(Node))
        Sorted = TlxClientsModel::CompareClients(Nodes.NodeData<TClientNode>(Node),
                     Nodes.NodeData<TClientNode>(Nodes.GetNextSibling(Node)), ccDeviceName)
            <= 0;
    if (!Sorted)
        State.SkipWithError("the list lost a client or its order");
}
BENCHMARK(ArrivalTick)->Arg(2000)->Arg(kClientListBound.Limit)->MinTime(3)->UseManualTime()->Unit(
    benchmark::kMillisecond);

void RefusedTick(benchmark::State& State)
{
    const TlxClientsModel Model(*World(kClientListBound.Limit + 1).Session);
    for (auto _ : State) {
        try {
            benchmark::DoNotOptimize(Model.LoadClientTable());
            State.SkipWithError("the table was taken");
        } catch (const EListTooLarge&) {
        }
    }
}
BENCHMARK(RefusedTick)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication Application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
