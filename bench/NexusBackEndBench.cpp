// The data-access layer over the embedded engine against raw SQLite doing the same work on the
// same table file: adding message-log records in batches (one transaction per batch, as the log
// page adds them), reading them back in batches into record buffers, and the seek by time in a
// table of a million records. Compare each pair as a ratio.
#include "bench/NexusBenchRaw.h"
#include "data/nexus/TidaNexusDatabase.h"
#include "data/nexus/TidaNexusSession.h"
#include "foundation/DateTime.h"
#include "platform/nexus/NxEngine.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

constexpr int kRecords = 100000;
constexpr int kBatch = 1000;
constexpr int kSeekRecords = 1000000;
constexpr double kBaseDay = 45413.0;  // 1 May 2024

// One message: a record a minute.
struct TLogRecord
{
    qint32 Number;
    quint8 Module;
    quint8 MsgType;
    QString Project;
    quint32 ThreadId;
    double Time;  // days since 30 December 1899
    QString Msg;
};

TLogRecord MakeRecord(int Number)
{
    return {Number, quint8(Number % 10), quint8(Number % 5), QStringLiteral("Praha"),
        quint32(4000 + Number % 7), kBaseDay + Number / 1440.0,
        QStringLiteral("Zpráva číslo %1").arg(Number)};
}

TidaFields LogFields()
{
    return {TidaField::Make("Number", "", idaInt32, 0, fmData, "Pořadí"),
        TidaField::Make("Module", "", idaByte, 0, fmData, "Modul"),
        TidaField::Make("MsgType", "", idaByte, 0, fmData, "Typ zprávy"),
        TidaField::Make("Project", "", idaUniString, 32, fmData, "Projekt"),
        TidaField::Make("ThreadId", "", idaWord32, 0, fmData, "Vlákno"),
        TidaField::Make("Time", "", idaDateTime, 0, fmData, "Čas"),
        TidaField::Make("Msg", "", idaUniString, 120, fmData, "Zpráva")};
}

TidaIndices LogIndices()
{
    return {TidaIndex::Make("Number", "Number", "Pořadí", true, true, false, false),
        TidaIndex::Make("Time", "Time", "čas", false, false, false, false)};
}

// A session of the layer with the database "Bench" in a temporary folder.
struct TLayer
{
    QTemporaryDir Folder;
    std::shared_ptr<IidaSession> Session;
    std::shared_ptr<IidaDatabase> Database;

    TLayer()
    {
        Check(Folder.isValid(), "temporary folder");
        RegisterNexusBackEnd();
        Session = std::make_shared<TidaNexusSession>(
            nullptr, "Bench", ctLocalServer, "", 0, "", "", "", "");
        Check(Session->DatabaseCreate("Bench", {TidaValue(Folder.path())}), "database alias");
        Database = Session->DatabaseOpen("Bench");
        Check(bool(Database), "database");
    }

    std::shared_ptr<IidaTable> Open()
    {
        TidaTableInfo Info;
        Info.FileType = ftLumerixLog;
        Info.Version = TVersion {4, 1};
        Info.RecordSize = 34;
        auto Table = Database->TableOpen("Log", "", LogFields(), LogIndices(), Info,
            {ooCanCreate, ooTestType, ooTestVersion, ooTestRecordSize, ooTestFields, ooTestIndices},
            {}, {});
        Check(bool(Table), "table");
        return Table;
    }
    // A fresh, empty table.
    std::shared_ptr<IidaTable> Rebuild()
    {
        (void)Database->TableDelete("Log");
        return Open();
    }
    QString File() const
    {
        return Folder.filePath(QStringLiteral("Log.") + TnxServerEngine::TableExtension());
    }
};

// Record buffers of a table holding records First .. First + Count - 1.
struct TBuffers
{
    IidaDataSource& Source;
    QByteArray Data;

    TBuffers(IidaDataSource& aSource, int Count)
        : Source(aSource)
        , Data(qsizetype(aSource.GetRecordSize()) * Count, '\0')
    {
    }
    ~TBuffers()
    {
        for (int I = 0; I < Count(); ++I)
            Source.RecordNull(At(I));
    }
    int Count() const { return int(Data.size() / Source.GetRecordSize()); }
    void* At(int Index) { return Data.data() + qsizetype(Index) * Source.GetRecordSize(); }
    void Fill(int First)
    {
        for (int I = 0; I < Count(); ++I) {
            const TLogRecord Log = MakeRecord(First + I);
            void* Rec = At(I);
            Source.SetValue(Rec, 0, Log.Number);
            Source.SetValue(Rec, 1, int(Log.Module));
            Source.SetValue(Rec, 2, int(Log.MsgType));
            Source.SetValue(Rec, 3, Log.Project);
            Source.SetValue(Rec, 4, Log.ThreadId);
            Source.SetValue(Rec, 5, TidaValue(TDateTime(Log.Time)));
            Source.SetValue(Rec, 6, Log.Msg);
        }
    }
};

void FillLayer(IidaTable& Table, int Count)
{
    TBuffers Buffers(Table, kBatch);
    for (int First = 1; First <= Count; First += kBatch) {
        Buffers.Fill(First);
        Check(Table.RecordsAdd(Buffers.Data.data(), kBatch), "fill");
    }
}

TLogRecord ReadRaw(sqlite3_stmt* Statement)
{
    return {qint32(sqlite3_column_int64(Statement, 1)), quint8(sqlite3_column_int(Statement, 2)),
        quint8(sqlite3_column_int(Statement, 3)), ColumnText(Statement, 4),
        quint32(sqlite3_column_int64(Statement, 5)),
        sqlite3_column_double(Statement, 6) / kMillisecondsPerDay - kEpochDayNumber,
        ColumnText(Statement, 7)};
}

void LayerBatchAdd(benchmark::State& State)
{
    TLayer Layer;
    for (auto _ : State) {
        State.PauseTiming();
        auto Table = Layer.Rebuild();
        State.ResumeTiming();
        FillLayer(*Table, kRecords);
    }
    State.SetItemsProcessed(State.iterations() * kRecords);
}

void RawBatchAdd(benchmark::State& State)
{
    TLayer Layer;
    for (auto _ : State) {
        State.PauseTiming();
        Layer.Rebuild().reset();
        TRaw Raw(Layer.File());
        State.ResumeTiming();
        sqlite3_stmt* Insert = Raw.Prepare(
            "INSERT INTO \"Log\"(\"Number\", \"Module\", \"MsgType\", \"Project\", \"ThreadId\", "
            "\"Time\", \"Msg\") VALUES (?, ?, ?, ?, ?, ?, ?)");
        for (int First = 1; First <= kRecords; First += kBatch) {
            Raw.Exec("BEGIN");
            for (int Number = First; Number < First + kBatch; ++Number) {
                const TLogRecord Record = MakeRecord(Number);
                sqlite3_bind_int64(Insert, 1, Record.Number);
                sqlite3_bind_int64(Insert, 2, Record.Module);
                sqlite3_bind_int64(Insert, 3, Record.MsgType);
                BindText(Insert, 4, Record.Project);
                sqlite3_bind_int64(Insert, 5, Record.ThreadId);
                sqlite3_bind_double(Insert, 6, (Record.Time + kEpochDayNumber) * kMillisecondsPerDay);
                BindText(Insert, 7, Record.Msg);
                Check(sqlite3_step(Insert) == SQLITE_DONE, "raw insert");
                sqlite3_reset(Insert);
            }
            Raw.Exec("COMMIT");
        }
        sqlite3_finalize(Insert);
    }
    State.SetItemsProcessed(State.iterations() * kRecords);
}

TLayer& FilledLayer(int Count)
{
    static TLayer* Small = nullptr;
    static TLayer* Large = nullptr;
    TLayer*& Layer = Count == kRecords ? Small : Large;
    if (!Layer) {
        Layer = new TLayer();
        FillLayer(*Layer->Rebuild(), Count);
    }
    return *Layer;
}

void LayerBatchRead(benchmark::State& State)
{
    auto Table = FilledLayer(kRecords).Open();
    TBuffers Buffers(*Table, kBatch);
    for (auto _ : State) {
        int Total = 0;
        int Read = 0;
        Table->First();
        while (Table->RecordsRead(Buffers.Data.data(), kBatch, Read, false, rdForward))
            Total += Read;
        Check(Total == kRecords, "layer read count");
    }
    State.SetItemsProcessed(State.iterations() * kRecords);
}

void RawBatchRead(benchmark::State& State)
{
    TRaw Raw(FilledLayer(kRecords).File());
    sqlite3_stmt* Select = Raw.Prepare(
        "SELECT \"$rid\", \"Number\", \"Module\", \"MsgType\", \"Project\", \"ThreadId\", "
        "\"Time\", \"Msg\" FROM \"Log\" WHERE \"Number\" > ? ORDER BY \"Number\" LIMIT ?");
    std::vector<TLogRecord> Read;
    for (auto _ : State) {
        qint64 Last = 0;
        int Total = 0;
        int Rows = 0;
        do {
            Read.clear();
            sqlite3_bind_int64(Select, 1, Last);
            sqlite3_bind_int(Select, 2, kBatch);
            Rows = 0;
            while (sqlite3_step(Select) == SQLITE_ROW) {
                Read.push_back(ReadRaw(Select));
                Last = Read.back().Number;
                ++Rows;
            }
            sqlite3_reset(Select);
            Total += Rows;
        } while (Rows == kBatch);
        Check(Total == kRecords, "raw read count");
        benchmark::DoNotOptimize(Read.data());
    }
    sqlite3_finalize(Select);
    State.SetItemsProcessed(State.iterations() * kRecords);
}

void LayerSeekByTime(benchmark::State& State)
{
    auto Table = FilledLayer(kSeekRecords).Open();
    Table->SetActiveIndex("Time");
    TBuffers Rec(*Table, 1);
    std::mt19937 Random(7);
    std::uniform_int_distribution<int> Minutes(1, kSeekRecords);
    for (auto _ : State) {
        const double Time = kBaseDay + (Minutes(Random) - 0.5) / 1440.0;
        Check(Table->SeekF({TidaValue(TDateTime(Time))}, false), "seek");
        Check(Table->RecordRead(Rec.At(0), false), "read");
    }
}

void RawSeekByTime(benchmark::State& State)
{
    TRaw Raw(FilledLayer(kSeekRecords).File());
    sqlite3_stmt* Select = Raw.Prepare(
        "SELECT \"$rid\", \"Number\", \"Module\", \"MsgType\", \"Project\", \"ThreadId\", "
        "\"Time\", \"Msg\" FROM \"Log\" WHERE \"Time\" >= ? ORDER BY \"Time\", \"$rid\" LIMIT 1");
    std::mt19937 Random(7);
    std::uniform_int_distribution<int> Minutes(1, kSeekRecords);
    for (auto _ : State) {
        const double Time = kBaseDay + (Minutes(Random) - 0.5) / 1440.0;
        sqlite3_bind_double(Select, 1, (Time + kEpochDayNumber) * kMillisecondsPerDay);
        Check(sqlite3_step(Select) == SQLITE_ROW, "raw seek");
        benchmark::DoNotOptimize(ReadRaw(Select));
        sqlite3_reset(Select);
    }
    sqlite3_finalize(Select);
}

}  // namespace

BENCHMARK(LayerBatchAdd)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(RawBatchAdd)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(LayerBatchRead)->Unit(benchmark::kMillisecond);
BENCHMARK(RawBatchRead)->Unit(benchmark::kMillisecond);
BENCHMARK(LayerSeekByTime)->Unit(benchmark::kMicrosecond);
BENCHMARK(RawSeekByTime)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
