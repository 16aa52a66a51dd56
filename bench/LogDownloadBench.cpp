// The log page's download of the server log: a million messages from the loopback server (SOAP
// over HTTP on this machine, the server's packed batches) into the connection's local encrypted
// table, against raw SQLite inserting the same rows into a plain table in one transaction. Each
// reports records per second; the download also the process's peak memory and how far the peak
// rose above the memory held when the download started, for 0.3, 1 and 3 million messages, so
// that the rises show whether memory grows with the number of messages. Compare the two rates as
// a ratio.
//
// A brief run leaves out the rows of a million messages and more:
// scripts/bench --brief: --benchmark_filter=-/[0-9]{7}/
#include "bench/NexusBenchRaw.h"
#include "console/ConnectionManager.h"
#include "console/TlxSession.h"
#include "data/IdaInterfaces.h"
#include "data/TidaManager.h"
#include "data/nexus/TidaNexusSession.h"
#include "pages/log/LogModel.h"
#include "pages/log/LumerixLogTable.h"
#include "tests/server/SampleData.h"
#include "tests/server/TestServer.h"
#include "ui/forms/Messages.h"
#include "ui/reports/Progress.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kServerBatch = 5000;

// The process's resident memory in kB: now (VmRSS) or at its peak (VmHWM).
double MemoryKb(const QByteArray& Field)
{
    QFile Status(QStringLiteral("/proc/self/status"));
    if (!Status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& Line : Status.readAll().split('\n'))
        if (Line.startsWith(Field + ':'))
            return Line.mid(Field.size() + 1).trimmed().split(' ').value(0).toDouble();
    return 0;
}

// Starts the peak afresh from the memory the process holds now; returns that memory in kB.
double ResetPeakMemory()
{
    QFile ClearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (ClearRefs.open(QIODevice::WriteOnly))
        ClearRefs.write("5");
    return MemoryKb("VmRSS");
}

// The loopback server with a log of Count messages and a console logged in to it as "admin".
struct TWorld
{
    QTemporaryDir Folder;
    TTestServer Server;
    std::unique_ptr<TConnectionManager> Connection;
    std::unique_ptr<TlxSession> Session;
    std::shared_ptr<TidaManager> Ida = std::make_shared<TidaManager>();

    explicit TWorld(int Count)
    {
        Check(Folder.isValid(), "temporary folder");
        qputenv("XDG_DATA_HOME", QFile::encodeName(Folder.filePath(QStringLiteral("data"))));
        Server.Edit([Count](TTestServerState& State) {
            SeedSampleData(State, QStringLiteral("MW-0123456789"));
            State.Log.FileMark = 7;
            State.Log.First = 1;
            State.Log.Count = Count + 1;
            State.Log.BatchSize = kServerBatch;
        });
        Connection = std::make_unique<TConnectionManager>(
            TConnectionManager::THooks {[] {}, [](quint16&, QString&) { return false; }});
        TConnection Entry;
        Entry.Caption = QStringLiteral("Bench");
        Entry.Address = QStringLiteral("127.0.0.1");
        Entry.Port = Server.Port();
        Entry.UserName = QStringLiteral("admin");
        Entry.Password = QStringLiteral("admin");
        Connection->List.Items.push_back(Entry);
        Connection->List.Index = 0;
        Connection->Connect();
        Check(Connection->Connected, "login");
        Session = std::make_unique<TlxSession>(*Connection);
        RegisterNexusBackEnd();
        TidaSessionConfig Local;
        Local.Name = QStringLiteral("Lumerix");
        Local.DBType = stNexus4;
        Local.ConnType = ctLocalServer;
        Local.AutoStart = true;
        Check(Ida->SessionAdd(Local), "local session");
        Ida->SetDefaultSession(Local.Name);
    }
};

void Download(benchmark::State& State)
{
    const int Count = int(State.range(0));
    for (auto _ : State) {
        State.PauseTiming();
        auto World = std::make_unique<TWorld>(Count);
        TLogModel Model(*World->Session, World->Ida, QStringLiteral("Bench"));
        Check(Model.Open(), "log table");
        const double Start = ResetPeakMemory();
        State.ResumeTiming();
        Model.Download();
        State.PauseTiming();
        Check(Model.Table()->GetRecordCount() == Count, "downloaded messages");
        const double Peak = MemoryKb("VmHWM");
        State.counters["peak_memory_kB"] = Peak;
        State.counters["peak_above_start_kB"] = Peak - Start;
        Model.Close();
        World.reset();
        State.ResumeTiming();
    }
    State.counters["records_per_second"]
        = benchmark::Counter(double(Count) * double(State.iterations()), benchmark::Counter::kIsRate);
}

// The parts of the download: the batches over SOAP, read into messages and dropped.
void Transfer(benchmark::State& State)
{
    const int Count = int(State.range(0));
    for (auto _ : State) {
        State.PauseTiming();
        auto World = std::make_unique<TWorld>(Count);
        LumerixController& Lumerix = *World->Session->Lumerix();
        State.ResumeTiming();
        int Received = 0;
        for (std::int32_t From = 1;;) {
            const TLumerixLogRecs1 Batch
                = ReadLogBatch(Lumerix.LogDownload(World->Session->ClientId(), World->Session->Auth(), From));
            if (Batch.empty())
                break;
            Received += int(Batch.size());
            From = Batch.back().Number + 1;
        }
        State.PauseTiming();
        Check(Received == Count, "received messages");
        World.reset();
        State.ResumeTiming();
    }
    State.counters["records_per_second"]
        = benchmark::Counter(double(Count) * double(State.iterations()), benchmark::Counter::kIsRate);
}

// ... and the writes: the same messages in the download's write blocks into the local table.
void Store(benchmark::State& State)
{
    const int Count = int(State.range(0));
    TTestLogState Log;
    Log.Start = TDateTime(45355.0);
    for (auto _ : State) {
        State.PauseTiming();
        auto World = std::make_unique<TWorld>(Count);
        TLogModel Model(*World->Session, World->Ida, QStringLiteral("Bench"));
        Check(Model.Open(), "log table");
        IidaTable& Table = *Model.Table();
        const int Size = Table.GetRecordSize();
        QByteArray Recs(qsizetype(Size) * kLogWriteBlock, '\0');
        State.ResumeTiming();
        for (int First = 1; First <= Count; First += kLogWriteBlock) {
            const int InBatch = std::min(kLogWriteBlock, Count - First + 1);
            for (int Index = 0; Index < InBatch; ++Index) {
                const TTestLogMessage Message = Log.Message(First + Index);
                TLumerixLogRec Rec {Message.Number, TLumerixLogModule(Message.Module), TMsgType(Message.MsgType),
                    Message.Project, Message.ThreadId, Message.Time, Message.Msg};
                TLogModel::FillRecord(Table, Recs.data() + qsizetype(Index) * Size, Rec);
            }
            if (!Table.RecordsAdd(Recs.data(), InBatch)) {
                std::fprintf(stderr, "%s\n", Table.GetLastErrorText().toUtf8().constData());
                Check(false, "records add");
            }
            for (int Index = 0; Index < InBatch; ++Index)
                Table.RecordNull(Recs.data() + qsizetype(Index) * Size);
        }
        State.PauseTiming();
        Model.Close();
        World.reset();
        State.ResumeTiming();
    }
    State.counters["records_per_second"]
        = benchmark::Counter(double(Count) * double(State.iterations()), benchmark::Counter::kIsRate);
}

void RawInsert(benchmark::State& State)
{
    const int Count = int(State.range(0));
    TTestLogState Log;
    Log.Start = TDateTime(45355.0);
    for (auto _ : State) {
        State.PauseTiming();
        QTemporaryDir Folder;
        Check(Folder.isValid(), "temporary folder");
        TRaw Raw(Folder.filePath(QStringLiteral("raw.db")), false);
        Raw.Exec("CREATE TABLE Log (Number INTEGER PRIMARY KEY, Module INTEGER, MsgType INTEGER, "
                 "Project TEXT, ThreadId INTEGER, Time REAL, Msg TEXT);"
                 "CREATE INDEX LogTime ON Log (Time)");
        sqlite3_stmt* Insert = Raw.Prepare("INSERT INTO Log VALUES (?, ?, ?, ?, ?, ?, ?)");
        State.ResumeTiming();
        Raw.Exec("BEGIN");
        for (int Number = 1; Number <= Count; ++Number) {
            const TTestLogMessage Message = Log.Message(Number);
            sqlite3_bind_int(Insert, 1, Message.Number);
            sqlite3_bind_int(Insert, 2, Message.Module);
            sqlite3_bind_int(Insert, 3, Message.MsgType);
            BindText(Insert, 4, Message.Project);
            sqlite3_bind_int64(Insert, 5, Message.ThreadId);
            sqlite3_bind_double(Insert, 6, Message.Time.Value);
            BindText(Insert, 7, Message.Msg);
            Check(sqlite3_step(Insert) == SQLITE_DONE, "insert");
            sqlite3_reset(Insert);
        }
        Raw.Exec("COMMIT");
        State.PauseTiming();
        sqlite3_finalize(Insert);
        State.ResumeTiming();
    }
    State.counters["records_per_second"]
        = benchmark::Counter(double(Count) * double(State.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(Download)
    ->Arg(300000)
    ->Arg(1000000)
    ->Arg(3000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Transfer)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Store)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RawInsert)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    // No window and no question: the progress run counts levels only, messages are dropped.
    SetProgressWindowFactory([] { return std::unique_ptr<TProgressWindow>(); });
    SetMessagePresenter([](TAniDialogType, TMsgAlign, const QString&, const QString& Text, int) {
        std::fprintf(stderr, "%s\n", Text.toUtf8().constData());
        return mrOk;
    });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
