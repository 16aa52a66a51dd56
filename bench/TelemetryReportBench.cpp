// The telemetry page's daily statistics report over a million measurements (one a minute, almost
// two years) against raw SQLite reading the same rows of the same table file once in the order of
// their numbers. Both go through the index of the numbers and look each row up in the table; the
// scan only copies each row into a record. Compare the two as a ratio: the goal is a report at most
// 1.5 times the scan; ReportAgainstScan gives the ratio of the two run alternately.
#include "bench/NexusBenchLog.h"
#include "bench/PairedRun.h"
#include "pages/telemetry/LumerixTelemetryTable.h"
#include "pages/telemetry/TelemetryStatistics.h"
#include "ui/reports/HtmlReport.h"
#include "ui/reports/Progress.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

constexpr int kRecords = 1000000;
constexpr int kBatch = 1000;
constexpr double kBaseDay = 45413.0;  // 1 May 2024

TLumerixTelemetryRec Measurement(int Number)
{
    TLumerixTelemetryRec Rec;
    Rec.Number = Number;
    Rec.Start = Number % 5000 == 1;
    Rec.Stop = Number % 5000 == 0;
    const int Minute = Number - 1;
    Rec.Time = TDateTime(kBaseDay + (Minute + 1) / 1440.0);
    for (int Kind = 0; Kind < kTelemetryDataCount; ++Kind)
        Rec.Data[std::size_t(Kind)] = (Number * 7 + Kind * 13) % 100000;
    Rec.Data[0] = int(kBaseDay) + Minute / 1440;
    Rec.Data[1] = (Minute % 1440) * 60000;
    Rec.Data[2] = Rec.Data[1] + 59999;
    return Rec;
}

// The telemetry table in the benchmark's temporary database, filled once for all benchmarks.
struct TTelemetry
{
    TLayer Layer;
    std::shared_ptr<IidaTable> Table;

    TTelemetry()
    {
        Table = Layer.Database->TableOpen(kTelemetryTableName, "", TelemetryTableFields(),
            TelemetryTableIndices(), TelemetryTableInfo(), TelemetryTableOptions(), {}, {});
        Check(bool(Table), "table");
        QByteArray Buffers(qsizetype(kBatch) * TLumerixTelemetryRec::kSize, '\0');
        for (int First = 1; First <= kRecords; First += kBatch) {
            for (int Index = 0; Index < kBatch; ++Index)
                Measurement(First + Index)
                    .ToRecordBuffer(
                        Buffers.data() + qsizetype(Index) * TLumerixTelemetryRec::kSize);
            Check(Table->RecordsAdd(Buffers.constData(), kBatch), "fill");
        }
    }
    QString File() const
    {
        return Layer.Folder.filePath(
            kTelemetryTableName + u'.' + TnxServerEngine::TableExtension());
    }
};

TTelemetry& Telemetry()
{
    static TTelemetry* Shared = new TTelemetry();
    return *Shared;
}

// A progress run without a window.
class TNoWindow : public TProgressWindow
{
public:
    void ProgressInit(TProgressMode, std::int64_t, const QString&, const TMarkup&) override { }
    void ProgressDone() override { }
    void ProgressMessage(const QString&) override { }
    void ProgressIncrement(std::int64_t, bool) override { }
};

// One report over the whole table; the number of its lines.
qsizetype Report()
{
    THtmlReport Report(QStringLiteral("Statistika telemetrie"));
    Check(WriteTelemetryStatistics(
              Report, QStringLiteral("Bench"), tpDay, Telemetry().Table->Duplicate())
            == lrOK,
        "report");
    return Report.Body().size();
}

// The floor: raw SQLite reading every row of the table once, in the order of the numbers (which
// SQLite, like the report's walk, takes from the index of the numbers and so looks up each row in
// the table), into the record the report sums up.
class TRawScan
{
public:
    TRawScan()
        : FRaw(Telemetry().File())
        , FSelect(FRaw.Prepare(
              "SELECT \"Number\", \"Start\", \"Stop\", \"Time\", \"Data\" FROM \"Lumerix_tlm\" "
              "ORDER BY \"Number\""))
    {
    }
    ~TRawScan() { sqlite3_finalize(FSelect); }
    TRawScan(const TRawScan&) = delete;
    TRawScan& operator=(const TRawScan&) = delete;

    void Run()
    {
        int Read = 0;
        TLumerixTelemetryRec Rec;
        while (sqlite3_step(FSelect) == SQLITE_ROW) {
            Rec.Number = sqlite3_column_int(FSelect, 0);
            Rec.Start = sqlite3_column_int(FSelect, 1) != 0;
            Rec.Stop = sqlite3_column_int(FSelect, 2) != 0;
            Rec.Time = TDateTime(sqlite3_column_double(FSelect, 3));
            const int Size = sqlite3_column_bytes(FSelect, 4);
            std::memcpy(Rec.Data.data(), sqlite3_column_blob(FSelect, 4),
                std::min<std::size_t>(std::size_t(Size), sizeof Rec.Data));
            benchmark::DoNotOptimize(Rec);
            ++Read;
        }
        sqlite3_reset(FSelect);
        Check(Read == kRecords, "raw rows");
    }

private:
    TRaw FRaw;
    sqlite3_stmt* FSelect;
};

void DailyReport(benchmark::State& State)
{
    qsizetype Lines = 0;
    for (auto _ : State)
        Lines = Report();
    Check(Lines > 600 * 50, "report rows");
    State.SetItemsProcessed(State.iterations() * kRecords);
}

void RawScan(benchmark::State& State)
{
    TRawScan Scan;
    for (auto _ : State)
        Scan.Run();
    State.SetItemsProcessed(State.iterations() * kRecords);
}

// The two alternately in one row (RunPaired): the ratio is the goal's measure, less open to the
// machine's load changing between the two rows above.
void ReportAgainstScan(benchmark::State& State)
{
    TRawScan Scan;
    RunPaired(State, [] { Check(Report() > 600 * 50, "report rows"); }, [&Scan] { Scan.Run(); });
}

}  // namespace

BENCHMARK(DailyReport)->Unit(benchmark::kMillisecond);
BENCHMARK(RawScan)->Unit(benchmark::kMillisecond);
BENCHMARK(ReportAgainstScan)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication Application(argc, argv);
    SetProgressWindowFactory([] { return std::make_unique<TNoWindow>(); });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Telemetry();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
