// The data browser over a message log of a million records against raw SQLite doing the same
// reading on the same table file: opening at the last record (one window of rows read backwards
// from the end) and one page step forwards (the next window, read with a keyset query on the
// number index). Compare each pair as a ratio.
#include "bench/NexusBenchLog.h"
#include "bench/WidgetBenchMain.h"
#include "ui/browser/TidaBrowser.h"

#include <QResizeEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <vector>

namespace {

constexpr int kRecords = 1000000;
constexpr int kHeight = 600;  // about 30 rows

// The log table in a temporary database, filled once for all benchmarks.
struct TLog
{
    TLayer Layer;
    std::shared_ptr<IidaTable> Table;

    TLog()
        : Table(Layer.Open())
    {
        FillLayer(*Table, kRecords);
    }
    QString File() const { return Layer.File(); }
};

TLog& Log()
{
    static TLog* Shared = new TLog();
    return *Shared;
}

TWizardFields Wizards()
{
    TWizardFields Result(LogFields().size());
    Result[0].LinkIndex = "Number";
    Result[0].DefaultIndex = true;
    Result[5].LinkIndex = "Time";
    return Result;
}

// A browser of the benchmark's height over the log, not yet bound.
std::unique_ptr<TidaBrowser> MakeBrowser()
{
    auto Browser = std::make_unique<TidaBrowser>();
    Browser->resize(900, kHeight);
    QResizeEvent Resize(QSize(900, kHeight), QSize());
    QCoreApplication::sendEvent(Browser.get(), &Resize);
    return Browser;
}

// The rows a window of the benchmark's height holds.
int WindowRows()
{
    static int Rows = [] {
        auto Browser = MakeBrowser();
        Browser->Activate(Log().Table, Wizards());
        Browser->ChangeIndex(QString());
        return int(Browser->RootNodeCount());
    }();
    return Rows;
}

// One raw record: the stored values as the browser's record buffer holds them.
struct TRawRecord
{
    qint64 RowId;
    qint32 Number;
    int Module;
    int MsgType;
    QString Project;
    qint64 ThreadId;
    double Time;
    QString Msg;
};

TRawRecord ReadRaw(sqlite3_stmt* Statement)
{
    return {sqlite3_column_int64(Statement, 0), qint32(sqlite3_column_int64(Statement, 1)),
        sqlite3_column_int(Statement, 2), sqlite3_column_int(Statement, 3),
        ColumnText(Statement, 4), sqlite3_column_int64(Statement, 5),
        sqlite3_column_double(Statement, 6), ColumnText(Statement, 7)};
}

constexpr const char* kColumns
    = "SELECT \"$rid\", \"Number\", \"Module\", \"MsgType\", \"Project\", "
      "\"ThreadId\", \"Time\", \"Msg\" FROM \"Log\" ";

void BrowserOpenAtEnd(benchmark::State& State)
{
    auto Browser = MakeBrowser();
    for (auto _ : State) {
        Browser->Activate(Log().Table, Wizards());
        Log().Table->SetActiveIndex("Number");
        Log().Table->Last();
        Browser->FillWindow();
        State.PauseTiming();
        Check(Browser->RecordCount() == -1, "window");
        Browser->Deactivate();
        State.ResumeTiming();
    }
}

void RawOpenAtEnd(benchmark::State& State)
{
    TRaw Raw(Log().File());
    const QByteArray Sql = QByteArray(kColumns) + "ORDER BY \"Number\" DESC LIMIT ?";
    sqlite3_stmt* Select = Raw.Prepare(Sql.constData());
    std::vector<TRawRecord> Window;
    for (auto _ : State) {
        Window.clear();
        sqlite3_bind_int(Select, 1, WindowRows() + 1);
        while (sqlite3_step(Select) == SQLITE_ROW)
            Window.push_back(ReadRaw(Select));
        sqlite3_reset(Select);
        Check(int(Window.size()) == WindowRows() + 1, "raw window");
        benchmark::DoNotOptimize(Window.data());
    }
    sqlite3_finalize(Select);
}

void BrowserPageStep(benchmark::State& State)
{
    auto Browser = MakeBrowser();
    Browser->Activate(Log().Table, Wizards());
    Browser->ChangeIndex(QString());
    for (auto _ : State) {
        Browser->ScrollPageDown();
        const void* Bottom = Browser->GetRecordPointer(Browser->Store().GetLast());
        if (Log().Table->GetTrueValue(Bottom, 0).AsInteger() == kRecords) {
            // At the end: back to the top outside the measured time.
            State.PauseTiming();
            Browser->GoFirstRow();
            State.ResumeTiming();
        }
    }
    State.SetItemsProcessed(State.iterations() * WindowRows());
}

// The data-access calls of one page step without the browser: from the bookmark of the last
// row, the next window of records with their bookmarks, inside one read transaction.
void LayerPageStep(benchmark::State& State)
{
    IidaTable& Table = *Log().Table;
    Table.SetActiveIndex("Number");
    Table.First();
    QByteArray Bookmark;
    Table.GetBookmark(Bookmark);
    QByteArray Rec(Table.GetRecordSize(), '\0');
    std::shared_ptr<IidaDatabase> Database = Table.GetDatabase();
    for (auto _ : State) {
        Database->TransactionStart(true);
        Table.SetToBookmark(Bookmark);
        bool More = Table.Next();
        for (int Row = 0; More && Row < WindowRows(); ++Row) {
            Table.RecordRead(Rec.data(), true);
            Table.GetBookmark(Bookmark);
            Table.RecordNullDynFields(Rec.data());
            More = Table.Next();
        }
        Database->TransactionRollback();
        if (!More) {
            Table.First();
            Table.GetBookmark(Bookmark);
        }
    }
    State.SetItemsProcessed(State.iterations() * WindowRows());
}

void RawPageStep(benchmark::State& State)
{
    TRaw Raw(Log().File());
    const QByteArray Sql
        = QByteArray(kColumns) + "WHERE \"Number\" > ? ORDER BY \"Number\" LIMIT ?";
    sqlite3_stmt* Select = Raw.Prepare(Sql.constData());
    std::vector<TRawRecord> Window;
    qint64 Last = 0;
    for (auto _ : State) {
        Window.clear();
        sqlite3_bind_int64(Select, 1, Last);
        // The window and the record after it, which tells whether the source goes on.
        sqlite3_bind_int(Select, 2, WindowRows() + 1);
        while (sqlite3_step(Select) == SQLITE_ROW)
            Window.push_back(ReadRaw(Select));
        sqlite3_reset(Select);
        Last = int(Window.size()) > WindowRows() ? Window[WindowRows() - 1].Number : 0;
        benchmark::DoNotOptimize(Window.data());
    }
    sqlite3_finalize(Select);
    State.SetItemsProcessed(State.iterations() * WindowRows());
}

}  // namespace

BENCHMARK(BrowserOpenAtEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(RawOpenAtEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(BrowserPageStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(LayerPageStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(RawPageStep)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv, [] {
        Log();
        WindowRows();
    });
}
