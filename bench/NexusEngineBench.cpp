// The embedded engine against raw SQLite doing the same work on the same table file: appending
// message-log records in batches, reading them back in batches, and one keyed look-up in a table
// of a million records. The raw runs take the engine's own file, encrypted under the server
// side's default key (Arg 1), or a plain file of the same page size, text encoding and schema
// (Arg 0), so that their ratio is the cost of the encryption. Stepping through a key range of the
// million-record table is measured against stepping without one, and a browser's page step (a
// window of records from a bookmark inside a read transaction) against one raw keyset query.
#include "bench/NexusBenchRaw.h"
#include "foundation/DateTime.h"
#include "platform/nexus/NxEncryptionEngine.h"
#include "platform/nexus/NxEngine.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

// Records for the insert and batch-read runs. kLookupRecords fills the second, shared table used
// by the look-up, window and range runs.
constexpr int kRecords = 100000;
// Records per insert batch and per read batch, for the engine and for the raw keyset reads alike.
constexpr int kBatch = 1000;
constexpr int kLookupRecords = 1000000;

// One message-log record as the console holds it (34 bytes of fields in its record buffer).
struct TLogRecord
{
    qint32 Number;
    quint8 Module;
    quint8 MsgType;
    QString Project;
    quint32 ThreadId;
    double Time;
    QString Msg;
};

// Builds record Number the same way every time, so the engine and raw runs write identical values.
// Module cycles 0..9, MsgType 0..4 and ThreadId 4000..4006. Time adds Number / kSecondsPerDay to a
// fixed day count, and the sum is then scaled by kMillisecondsPerDay. Record 12, for example, gets
// Module 2, MsgType 2 and ThreadId 4005.
TLogRecord MakeRecord(int Number)
{
    return {Number, quint8(Number % 10), quint8(Number % 5), QStringLiteral("Praha"),
        quint32(4000 + Number % 7),
        (kEpochDayNumber + 45000.0 + Number / double(kSecondsPerDay)) * kMillisecondsPerDay,
        QStringLiteral("Zpráva číslo %1").arg(Number)};
}

// The order of the fields sets the field numbers used everywhere else: Number is 0 and Time is 5,
// and these are the numbers the two key definitions name. The two indices differ only in their key
// field and in AddIndex's second argument.
TnxDataDictionary LogDictionary()
{
    TnxDataDictionary Dictionary;
    Dictionary.AddField("Number", {}, nxtInt32, 0, 0, false);
    Dictionary.AddField("Module", {}, nxtByte, 0, 0, false);
    Dictionary.AddField("MsgType", {}, nxtByte, 0, 0, false);
    Dictionary.AddField("Project", {}, nxtWideString, 32, 0, false);
    Dictionary.AddField("ThreadId", {}, nxtWord32, 0, 0, false);
    Dictionary.AddField("Time", {}, nxtDateTime, 0, 0, false);
    Dictionary.AddField("Msg", {}, nxtWideString, 120, 0, false);
    const int Number = Dictionary.AddIndex("Number", false, {});
    Dictionary.AddKeyField(Number, {0, true, false, 5});
    const int Time = Dictionary.AddIndex("Time", true, {});
    Dictionary.AddKeyField(Time, {5, true, false, 5});
    Dictionary.SetDefaultIndex(Number);
    return Dictionary;
}

// Puts the fields in the dictionary's order, widening every integer to qint64 and passing Time as
// a double and the texts as QString.
TnxRecord ToEngine(const TLogRecord& Log)
{
    TnxRecord Record(7);
    Record.SetRecordField(0, qint64(Log.Number));
    Record.SetRecordField(1, qint64(Log.Module));
    Record.SetRecordField(2, qint64(Log.MsgType));
    Record.SetRecordField(3, Log.Project);
    Record.SetRecordField(4, qint64(Log.ThreadId));
    Record.SetRecordField(5, Log.Time);
    Record.SetRecordField(6, Log.Msg);
    return Record;
}

// std::get throws std::bad_variant_access when a field holds a type other than the one ToEngine
// stored, so the two functions must change together.
TLogRecord FromEngine(const TnxRecord& Record)
{
    return {qint32(std::get<qint64>(Record.GetRecordField(0))),
        quint8(std::get<qint64>(Record.GetRecordField(1))),
        quint8(std::get<qint64>(Record.GetRecordField(2))),
        std::get<QString>(Record.GetRecordField(3)),
        quint32(std::get<qint64>(Record.GetRecordField(4))),
        std::get<double>(Record.GetRecordField(5)), std::get<QString>(Record.GetRecordField(6))};
}

// An engine with the database "Bench" in a temporary folder.
struct TEngine
{
    // Members are destroyed in reverse order: the database closes before the session, the session
    // before the engine, and the folder and its files go last.
    QTemporaryDir Folder;
    TnxServerEngine Engine;
    std::unique_ptr<TnxSession> Session;
    std::unique_ptr<TnxDatabase> Database;

    // Encryption is initialised before the engine is activated. Each later step needs the one
    // before it: the session, then the alias pointing at the folder, then the database opened
    // through that alias.
    TEngine()
    {
        InitializeOrvinelEncryption();
        Check(Folder.isValid(), "temporary folder");
        Check(Engine.SetActive(true).Ok(), "engine");
        Check(Engine.SessionOpen(Session, {}, {}, {}, 0).Ok(), "session");
        Check(Session->AliasAdd(QStringLiteral("Bench"), Folder.path(), true).Ok(), "alias");
        Check(Session
                  ->DatabaseOpen(
                      nxakName, QStringLiteral("Bench"), omReadWrite, smShared, 0, Database)
                  .Ok(),
            "database");
    }

    QString TableFile() const
    {
        return Folder.filePath(QStringLiteral("Log.") + TnxServerEngine::TableExtension());
    }

    // A fresh, empty log table; returns its file.
    QString Rebuild()
    {
        (void)Database->TableDelete(QStringLiteral("Log"), {});
        // TableDelete's result is ignored because the table may not exist on the first call. The
        // build then creates it empty, with LogDictionary's fields and indices.
        Check(
            Database->TableBuild(false, QStringLiteral("Log"), {}, LogDictionary()).Ok(), "table");
        return TableFile();
    }

    std::unique_ptr<TnxCursor> Cursor(const QString& Index = {})
    {
        std::unique_ptr<TnxCursor> Result;
        Check(Database
                  ->CursorOpen(QStringLiteral("Log"), {}, omReadWrite, smShared, 0, Index,
                      Index.isEmpty() ? 0 : -1, 0, Result)
                  .Ok(),
            "cursor");
        return Result;
    }

    // Inserts records 1..Count in one transaction, handing them over in batches of kBatch. The
    // Number == Count test flushes a last, shorter batch, so Count 2500 gives batches of 1000,
    // 1000 and 500.
    void Fill(int Count)
    {
        auto Log = Cursor();
        Check(Database->TransactionStart(false, false).Ok(), "start");
        std::vector<TnxRecord> Batch;
        for (int Number = 1; Number <= Count; ++Number) {
            Batch.push_back(ToEngine(MakeRecord(Number)));
            if (Batch.size() == size_t(kBatch) || Number == Count) {
                Check(Log->RecordInsertBatch(Batch).Ok(), "insert");
                Batch.clear();
            }
        }
        Check(Database->TransactionCommit().Ok(), "commit");
    }
};

// Columns are shifted by one because every raw query selects "$rid" as column 0. Callers that need
// the row id read column 0 themselves.
TLogRecord ReadRaw(sqlite3_stmt* Statement)
{
    return {qint32(sqlite3_column_int64(Statement, 1)), quint8(sqlite3_column_int(Statement, 2)),
        quint8(sqlite3_column_int(Statement, 3)), ColumnText(Statement, 4),
        quint32(sqlite3_column_int64(Statement, 5)), sqlite3_column_double(Statement, 6),
        ColumnText(Statement, 7)};
}

// Built once on the first call and shared by every later run.
const std::vector<TLogRecord>& Records()
{
    static const std::vector<TLogRecord> Result = [] {
        std::vector<TLogRecord> Made;
        for (int Number = 1; Number <= kRecords; ++Number)
            Made.push_back(MakeRecord(Number));
        return Made;
    }();
    return Result;
}

// The file of the raw runs: the engine's own, or (not Encrypted) a plain file beside it with the
// same page size, text encoding and schema, and no records.
QString RawFile(TEngine& Engine, bool Encrypted)
{
    const QString Path = Engine.TableFile();
    if (Encrypted)
        return Path;
    const QString Plain = Path + QStringLiteral(".plain");
    QFile::remove(Plain);
    QByteArray Setup;
    std::vector<QByteArray> Schema;
    {
        // Scoped so that this encrypted connection to the engine's file closes before the plain
        // copy is written.
        TRaw Source(Path, true);
        sqlite3_stmt* Statement = Source.Prepare("PRAGMA page_size");
        Check(sqlite3_step(Statement) == SQLITE_ROW, "page size");
        Setup = "PRAGMA page_size=" + QByteArray::number(sqlite3_column_int(Statement, 0))
            + "; PRAGMA encoding='UTF-16le'";
        sqlite3_finalize(Statement);
        // Internal sqlite_ objects and entries without SQL, such as automatic indices, are
        // skipped. Rowid order puts each table before the indices on it.
        Statement = Source.Prepare("SELECT sql FROM sqlite_schema WHERE sql IS NOT NULL AND name "
                                   "NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid");
        while (sqlite3_step(Statement) == SQLITE_ROW)
            Schema.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(Statement, 0)));
        sqlite3_finalize(Statement);
    }
    TRaw Target(Plain, false);
    Target.Exec(Setup.constData());
    for (const QByteArray& Sql : Schema)
        Target.Exec(Sql.constData());
    return Plain;
}

// Appends Batch in one transaction.
void RawInsert(TRaw& Raw, const std::vector<TLogRecord>& Batch)
{
    // One transaction and one prepared statement serve the whole batch, with the statement rebound
    // and reset for each record. Integer fields go in as 64-bit values and texts as UTF-16.
    Raw.Exec("BEGIN");
    sqlite3_stmt* Insert = Raw.Prepare(
        "INSERT INTO \"Log\"(\"Number\", \"Module\", \"MsgType\", \"Project\", \"ThreadId\", "
        "\"Time\", \"Msg\") VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (const TLogRecord& Record : Batch) {
        sqlite3_bind_int64(Insert, 1, Record.Number);
        sqlite3_bind_int64(Insert, 2, Record.Module);
        sqlite3_bind_int64(Insert, 3, Record.MsgType);
        BindText(Insert, 4, Record.Project);
        sqlite3_bind_int64(Insert, 5, Record.ThreadId);
        sqlite3_bind_double(Insert, 6, Record.Time);
        BindText(Insert, 7, Record.Msg);
        Check(sqlite3_step(Insert) == SQLITE_DONE, "raw insert");
        sqlite3_reset(Insert);
    }
    sqlite3_finalize(Insert);
    Raw.Exec("COMMIT");
}

// The file of a raw read run over the records of Engine's table: its own, or a filled plain one.
QString FilledRawFile(TEngine& Engine, bool Encrypted, int Count)
{
    const QString Path = RawFile(Engine, Encrypted);
    // The engine's encrypted file already holds the records, so only the plain copy needs filling.
    if (Encrypted)
        return Path;
    TRaw Raw(Path, false);
    // Fills in transactions of at most kRecords records: Count 1000000 gives ten transactions of
    // 100000, and Count 100000 gives one.
    for (int First = 1; First <= Count; First += kRecords) {
        std::vector<TLogRecord> Batch;
        for (int Number = First; Number < First + kRecords && Number <= Count; ++Number)
            Batch.push_back(MakeRecord(Number));
        RawInsert(Raw, Batch);
    }
    return Path;
}

void EngineBatchInsert(benchmark::State& State)
{
    TEngine Engine;
    for (auto _ : State) {
        State.PauseTiming();
        // Each round starts from an empty table, rebuilt and opened outside the timing, so only
        // the transaction and the inserts are measured.
        Engine.Rebuild();
        auto Cursor = Engine.Cursor();
        State.ResumeTiming();
        Check(Engine.Database->TransactionStart(false, false).Ok(), "start");
        std::vector<TnxRecord> Batch;
        Batch.reserve(kBatch);
        for (const TLogRecord& Record : Records()) {
            Batch.push_back(ToEngine(Record));
            if (Batch.size() == size_t(kBatch)) {
                Check(Cursor->RecordInsertBatch(Batch).Ok(), "insert");
                Batch.clear();
            }
        }
        Check(Engine.Database->TransactionCommit().Ok(), "commit");
    }
    State.SetItemsProcessed(State.iterations() * kRecords);
}

void RawBatchInsert(benchmark::State& State)
{
    const bool Encrypted = State.range(0) != 0;
    TEngine Engine;
    for (auto _ : State) {
        State.PauseTiming();
        Engine.Rebuild();
        // Rebuild empties the engine's file for the encrypted run; for the plain run, RawFile
        // recreates an empty copy with the same schema. Raw is destroyed at the end of the loop
        // body, so its close is timed.
        TRaw Raw(RawFile(Engine, Encrypted), Encrypted);
        State.ResumeTiming();
        // All kRecords records go in one transaction, whereas the engine run sends them as 100
        // batches within its one transaction.
        RawInsert(Raw, Records());
    }
    State.SetItemsProcessed(State.iterations() * kRecords);
}

TEngine& FilledEngine()
{
    // Created on the first call and never deleted, so the filled table and its folder remain for
    // every later benchmark in the process. The fill happens outside any timing.
    static TEngine* Engine = [] {
        auto* Made = new TEngine();
        Made->Rebuild();
        Made->Fill(kRecords);
        return Made;
    }();
    return *Engine;
}

void EngineBatchRead(benchmark::State& State)
{
    TEngine& Engine = FilledEngine();
    auto Cursor = Engine.Cursor();
    for (auto _ : State) {
        // Each round rewinds the one cursor and collects records in batches of up to kBatch. The
        // batch whose status ends the loop still has its records appended first.
        Check(Cursor->SetToBegin().Ok(), "begin");
        std::vector<TLogRecord> Read;
        Read.reserve(kRecords);
        TnxRecordBatch Batch;
        do {
            Check(Cursor->RecordGetBatch(kBatch, 10485760, false, true, Batch).Ok(), "batch");
            for (const TnxRecord& Record : Batch.Records)
                Read.push_back(FromEngine(Record));
        } while (Batch.Status == nxeOk);
        Check(Read.size() == size_t(kRecords), "engine read count");
        benchmark::DoNotOptimize(Read.data());
    }
    State.SetItemsProcessed(State.iterations() * kRecords);
}

void RawBatchRead(benchmark::State& State)
{
    const bool Encrypted = State.range(0) != 0;
    TEngine& Engine = FilledEngine();
    // Arg 1 reads the engine's own filled file; Arg 0 reads a plain copy filled with the same
    // records.
    TRaw Raw(FilledRawFile(Engine, Encrypted, kRecords), Encrypted);
    sqlite3_stmt* Select = Raw.Prepare(
        "SELECT \"$rid\", \"Number\", \"Module\", \"MsgType\", \"Project\", \"ThreadId\", "
        "\"Time\", \"Msg\" FROM \"Log\" WHERE \"$rid\" > ? ORDER BY \"$rid\" LIMIT ?");
    for (auto _ : State) {
        std::vector<TLogRecord> Read;
        Read.reserve(kRecords);
        qint64 Last = 0;
        int Rows = 0;
        // Keyset paging on the row id: each query takes up to kBatch rows after the last id seen.
        // With 100000 records, 100 full batches are followed by one query that returns no rows,
        // which ends the loop.
        do {
            sqlite3_bind_int64(Select, 1, Last);
            sqlite3_bind_int(Select, 2, kBatch);
            Rows = 0;
            while (sqlite3_step(Select) == SQLITE_ROW) {
                Read.push_back(ReadRaw(Select));
                Last = sqlite3_column_int64(Select, 0);
                ++Rows;
            }
            sqlite3_reset(Select);
        } while (Rows == kBatch);
        Check(Read.size() == size_t(kRecords), "raw read count");
        benchmark::DoNotOptimize(Read.data());
    }
    sqlite3_finalize(Select);
    State.SetItemsProcessed(State.iterations() * kRecords);
}

// Like FilledEngine, but with kLookupRecords records. It is shared by the look-up, window and
// range runs, so its fill is paid once and is not timed.
TEngine& MillionEngine()
{
    static TEngine* Engine = [] {
        auto* Made = new TEngine();
        Made->Rebuild();
        Made->Fill(kLookupRecords);
        return Made;
    }();
    return *Engine;
}

void EngineSetToKey(benchmark::State& State)
{
    TEngine& Engine = MillionEngine();
    auto Cursor = Engine.Cursor(QStringLiteral("Number"));
    // Seed 7 here and in RawIndexedSelect gives both runs the same sequence of keys.
    std::mt19937 Random(7);
    std::uniform_int_distribution<int> Numbers(1, kLookupRecords);
    TnxRecord Key(Cursor->Dictionary());
    TnxRecord Record(Cursor->Dictionary());
    for (auto _ : State) {
        Key.SetRecordField(0, qint64(Numbers(Random)));
        // Every number from 1 to kLookupRecords exists in the table, so each key drawn has a
        // match.
        Check(Cursor->SetToKey(skaGreaterEqual, 1, 0, Key).Ok(), "set to key");
        Check(Cursor->RecordGetNext(nxltNoLock, &Record).Ok(), "next");
        benchmark::DoNotOptimize(FromEngine(Record));
    }
}

void RawIndexedSelect(benchmark::State& State)
{
    const bool Encrypted = State.range(0) != 0;
    TEngine& Engine = MillionEngine();
    TRaw Raw(FilledRawFile(Engine, Encrypted, kLookupRecords), Encrypted);
    sqlite3_stmt* Select = Raw.Prepare(
        "SELECT \"$rid\", \"Number\", \"Module\", \"MsgType\", \"Project\", \"ThreadId\", "
        "\"Time\", \"Msg\" FROM \"Log\" WHERE \"Number\" >= ? ORDER BY \"Number\" LIMIT 1");
    std::mt19937 Random(7);
    std::uniform_int_distribution<int> Numbers(1, kLookupRecords);
    for (auto _ : State) {
        sqlite3_bind_int64(Select, 1, Numbers(Random));
        Check(sqlite3_step(Select) == SQLITE_ROW, "raw select");
        benchmark::DoNotOptimize(ReadRaw(Select));
        sqlite3_reset(Select);
    }
    sqlite3_finalize(Select);
}

// One window of a browser's page step: from the bookmark of the last row shown, the next kWindow
// records with their bookmarks, inside one read transaction; against raw SQLite reading them with
// one keyset query (Arg 1: the engine's encrypted file, 0: a plain one). Back to the start at the
// end of the table.
constexpr int kWindow = 31;

void EngineWindowStep(benchmark::State& State)
{
    TEngine& Engine = MillionEngine();
    auto Cursor = Engine.Cursor(QStringLiteral("Number"));
    TnxRecord Record(Cursor->Dictionary());
    QByteArray Bookmark;
    // Puts Bookmark on the first record of the Number index, so the next window starts after it.
    auto Rewind = [&] {
        Check(Cursor->SetToBegin().Ok() && Cursor->RecordGetNext(nxltNoLock, nullptr).Ok()
                && Cursor->GetBookmark(Bookmark).Ok(),
            "first");
    };
    Rewind();
    for (auto _ : State) {
        Check(Engine.Database->TransactionStart(false, false).Ok(), "start");
        // Each window begins at the saved bookmark, and RecordGetNext moves past it, so the
        // bookmarked row is not read again.
        Check(Cursor->SetToBookmark(Bookmark).Ok(), "bookmark");
        bool More = true;
        for (int Row = 0; Row < kWindow && More; ++Row) {
            More = Cursor->RecordGetNext(nxltNoLock, nullptr).Ok();
            if (More) {
                Check(Cursor->RecordGet(nxltNoLock, &Record).Ok(), "get");
                // The bookmark follows the last row read, so the next round continues from there.
                Check(Cursor->GetBookmark(Bookmark).Ok(), "bookmark");
                benchmark::DoNotOptimize(FromEngine(Record));
            }
        }
        // Rolled back because nothing was written; the transaction only frames the reads of one
        // window.
        Check(Engine.Database->TransactionRollback().Ok(), "rollback");
        // The table ran out during this window, so the next round starts again from the first
        // record.
        if (!More)
            Rewind();
    }
    State.SetItemsProcessed(State.iterations() * kWindow);
}

void RawWindowStep(benchmark::State& State)
{
    const bool Encrypted = State.range(0) != 0;
    TEngine& Engine = MillionEngine();
    TRaw Raw(FilledRawFile(Engine, Encrypted, kLookupRecords), Encrypted);
    sqlite3_stmt* Select = Raw.Prepare(
        "SELECT \"$rid\", \"Number\", \"Module\", \"MsgType\", \"Project\", \"ThreadId\", "
        "\"Time\", \"Msg\" FROM \"Log\" WHERE \"Number\" > ? ORDER BY \"Number\" LIMIT ?");
    std::vector<TLogRecord> Window;
    qint64 Last = 0;
    for (auto _ : State) {
        Window.clear();
        sqlite3_bind_int64(Select, 1, Last);
        sqlite3_bind_int(Select, 2, kWindow);
        while (sqlite3_step(Select) == SQLITE_ROW)
            Window.push_back(ReadRaw(Select));
        sqlite3_reset(Select);
        // A full window moves the key past its last Number, while a short one means the end was
        // reached and restarts at 0. With a million records, windows end at 31, 62, … 999998. The
        // next window brings only 999999 and 1000000, so the round after it starts over.
        Last = int(Window.size()) == kWindow ? Window.back().Number : 0;
        benchmark::DoNotOptimize(Window.data());
    }
    sqlite3_finalize(Select);
    State.SetItemsProcessed(State.iterations() * kWindow);
}

// Steps forwards through the million-record table on its unique index: without a range (Arg 0),
// in a range with only an upper bound (1), only a lower bound (2) and both bounds (3), each range
// holding most of the table. Back to the range's start at its end.
void EngineRangeStep(benchmark::State& State)
{
    TEngine& Engine = MillionEngine();
    auto Cursor = Engine.Cursor(QStringLiteral("Number"));
    TnxRecord Low(Cursor->Dictionary());
    TnxRecord High(Cursor->Dictionary());
    // Arg 0 sets no range, 1 only High, 2 only Low and 3 both. Low is 100000 and High is 900000,
    // so a range with both bounds spans about 800000 records.
    const bool HasLow = State.range(0) == 2 || State.range(0) == 3;
    const bool HasHigh = State.range(0) == 1 || State.range(0) == 3;
    Low.SetRecordField(0, qint64(kLookupRecords / 10));
    High.SetRecordField(0, qint64(kLookupRecords - kLookupRecords / 10));
    if (HasLow || HasHigh) {
        // A missing bound is passed as a null pointer, which leaves that side of the range open.
        Check(Cursor
                  ->RangeSet(
                      HasLow ? &Low : nullptr, 1, 0, true, HasHigh ? &High : nullptr, 1, 0, true)
                  .Ok(),
            "range");
    }
    Check(Cursor->SetToBegin().Ok(), "begin");
    TnxRecord Record(Cursor->Dictionary());
    for (auto _ : State) {
        TnxResult Result = Cursor->RecordGetNext(nxltNoLock, &Record);
        // At the end of the range the cursor rewinds to the range's start and reads again, so
        // every round still measures one step.
        if (Result == nxeEof) {
            Check(Cursor->SetToBegin().Ok(), "begin");
            Result = Cursor->RecordGetNext(nxltNoLock, &Record);
        }
        Check(Result.Ok(), "next");
        benchmark::DoNotOptimize(Record);
    }
}

}  // namespace

// Insert runs are fixed at five rounds, since each round rebuilds and refills a kRecords table.
BENCHMARK(EngineBatchInsert)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(RawBatchInsert)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(EngineBatchRead)->Unit(benchmark::kMillisecond);
BENCHMARK(RawBatchRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(EngineSetToKey)->Unit(benchmark::kMicrosecond);
BENCHMARK(RawIndexedSelect)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

BENCHMARK(EngineWindowStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(RawWindowStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(EngineRangeStep)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
