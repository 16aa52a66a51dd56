// The data-access layer over the embedded engine against raw SQLite doing the same work on the
// same table file: adding message-log records in batches (one transaction per batch, as the log
// page adds them), reading them back in batches into record buffers, and the seek by time in a
// table of a million records. Compare each pair as a ratio.
#include "bench/NexusBenchLog.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

// kRecords is a whole number of kBatch batches, so the add loops never run past it; the seek uses
// its own larger table.
constexpr int kRecords = 100000;
constexpr int kBatch = 1000;
constexpr int kSeekRecords = 1000000;


// Column 0 is "$rid" and is skipped. Time is stored in milliseconds: dividing by
// kMillisecondsPerDay and subtracting kEpochDayNumber undoes the conversion the insert makes.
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
        // Only FillLayer is timed; each pass starts from an empty table.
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
        // The layer's table handle is dropped at once, so raw SQLite writes to the rebuilt file
        // alone.
        Layer.Rebuild().reset();
        TRaw Raw(Layer.File());
        State.ResumeTiming();
        // Prepared inside the timed part, once per pass, as the layer's own setup cost is timed
        // too.
        sqlite3_stmt* Insert = Raw.Prepare(
            "INSERT INTO \"Log\"(\"Number\", \"Module\", \"MsgType\", \"Project\", \"ThreadId\", "
            "\"Time\", \"Msg\") VALUES (?, ?, ?, ?, ?, ?, ?)");
        // First runs 1, 1001, … 99001, giving 100 transactions of 1,000 rows each, as FillLayer
        // adds them.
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
                // Reset lets the same statement be stepped again with the next row's bindings.
                sqlite3_reset(Insert);
            }
            Raw.Exec("COMMIT");
        }
        sqlite3_finalize(Insert);
    }
    State.SetItemsProcessed(State.iterations() * kRecords);
}

// Two lazily built tables that live for the whole process, so the read and seek benchmarks fill
// theirs once, before timing starts. Any count other than kRecords selects Large, which keeps the
// count it was first filled with.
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
        // RecordsRead returning false ends the read. Total is summed only from calls that succeed,
        // and the check then requires all 100,000 records.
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
        // Paging by key: each query asks for rows with Number above the last one seen. After 100
        // full batches, a 101st query returns 0 rows, which is fewer than kBatch and ends the
        // loop.
        qint64 Last = 0;
        int Total = 0;
        int Rows = 0;
        do {
            // Holds at most one batch, like the layer's buffers of kBatch records.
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
    // Both seek benchmarks use seed 7, so they seek the same sequence of times.
    std::mt19937 Random(7);
    std::uniform_int_distribution<int> Minutes(1, kSeekRecords);
    for (auto _ : State) {
        // Minute m from 1 to kSeekRecords becomes kLogBaseDay plus (m − 0.5)/1440 days; m = 1
        // gives half a minute past the base day.
        const double Time = kLogBaseDay + (Minutes(Random) - 0.5) / 1440.0;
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
        const double Time = kLogBaseDay + (Minutes(Random) - 0.5) / 1440.0;
        sqlite3_bind_double(Select, 1, (Time + kEpochDayNumber) * kMillisecondsPerDay);
        Check(sqlite3_step(Select) == SQLITE_ROW, "raw seek");
        benchmark::DoNotOptimize(ReadRaw(Select));
        sqlite3_reset(Select);
    }
    sqlite3_finalize(Select);
}

}  // namespace

// Fixed at three passes, since each pass rebuilds the table and writes all 100,000 records.
BENCHMARK(LayerBatchAdd)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(RawBatchAdd)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(LayerBatchRead)->Unit(benchmark::kMillisecond);
BENCHMARK(RawBatchRead)->Unit(benchmark::kMillisecond);
BENCHMARK(LayerSeekByTime)->Unit(benchmark::kMicrosecond);
BENCHMARK(RawSeekByTime)->Unit(benchmark::kMicrosecond);

// No Qt application is created; this main only runs the benchmarks.
BENCHMARK_MAIN();
