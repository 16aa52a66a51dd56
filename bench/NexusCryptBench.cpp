// Batch insert and batch read of 100000 log-sized records (34 bytes) with SQLite, plain (Arg 0)
// and through the encrypting VFS (Arg 1). Synchronous writes are off in both, so the figures show
// the cost of the cipher rather than of the disk.
#include "platform/nexus/NxCryptVfs.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <stdexcept>

namespace {

// Rows written by InsertRecords and counted back by BatchRead, which throws if a round returns any
// other number.
constexpr int kRecords = 100000;

// Time (8 bytes), kind (1), module (2), thread id (4) and a message of 19 characters: 34 bytes.
const char* const kCreate = "CREATE TABLE Log(Time REAL, Kind INTEGER, Module INTEGER, "
                            "ThreadId INTEGER, Msg TEXT)";
const char* const kInsert = "INSERT INTO Log VALUES (?, ?, ?, ?, ?)";
const char* const kMessage = "Service started 123";

// Turns any SQLite result other than OK, DONE or ROW into an exception, so step results can pass
// through it too. The message comes from the connection, or is "cannot open" when the open left no
// handle at all.
void Check(int Result, sqlite3* Db)
{
    if (Result != SQLITE_OK && Result != SQLITE_DONE && Result != SQLITE_ROW)
        throw std::runtime_error(Db ? sqlite3_errmsg(Db) : "cannot open");
}

// Opens Path read-write, creating it if needed, either through the encrypting VFS with a fixed key
// or as a plain file on the "unix" VFS. Synchronous writes are then turned off for both, so both
// runs skip the same syncs.
sqlite3* OpenLog(const QString& Path, bool Encrypted)
{
    sqlite3* Db = nullptr;
    const int Flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (Encrypted)
        Check(NxCryptOpen(Path, {"Orvinel", {}, "bench default key"}, Flags, &Db), Db);
    else
        Check(sqlite3_open_v2(Path.toUtf8().constData(), &Db, Flags, "unix"), Db);
    Check(sqlite3_exec(Db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr), Db);
    return Db;
}

// Creates the table and inserts kRecords rows in one transaction through one prepared statement,
// which is reset after each step so it can be bound again. Time values are I / 86400 days apart
// from 45000, so row 86400 gets 45001.0. Kind runs 0..4, Module 300..306 and ThreadId
// 100000..100010.
void InsertRecords(sqlite3* Db)
{
    Check(sqlite3_exec(Db, kCreate, nullptr, nullptr, nullptr), Db);
    Check(sqlite3_exec(Db, "BEGIN", nullptr, nullptr, nullptr), Db);
    sqlite3_stmt* Statement = nullptr;
    Check(sqlite3_prepare_v2(Db, kInsert, -1, &Statement, nullptr), Db);
    for (int I = 0; I < kRecords; ++I) {
        sqlite3_bind_double(Statement, 1, 45000.0 + I / 86400.0);
        sqlite3_bind_int(Statement, 2, I % 5);
        sqlite3_bind_int(Statement, 3, 300 + I % 7);
        sqlite3_bind_int(Statement, 4, 100000 + I % 11);
        // SQLITE_STATIC is enough here because kMessage is a constant that outlives the statement.
        sqlite3_bind_text(Statement, 5, kMessage, -1, SQLITE_STATIC);
        Check(sqlite3_step(Statement), Db);
        sqlite3_reset(Statement);
    }
    sqlite3_finalize(Statement);
    Check(sqlite3_exec(Db, "COMMIT", nullptr, nullptr, nullptr), Db);
}

void BatchInsert(benchmark::State& State)
{
    const bool Encrypted = State.range(0) != 0;
    QTemporaryDir Dir;
    int Round = 0;
    for (auto _ : State) {
        State.PauseTiming();
        // A new file each round, opened outside the timing. kCreate has no IF NOT EXISTS, so it
        // would fail on a file that already holds the table.
        const QString Path = Dir.filePath(QStringLiteral("log%1.nx3").arg(++Round));
        sqlite3* Db = OpenLog(Path, Encrypted);
        State.ResumeTiming();
        InsertRecords(Db);
        // The close lies inside the timed part, so whatever it writes out is measured too.
        sqlite3_close(Db);
    }
    State.SetItemsProcessed(State.iterations() * kRecords);
}

void BatchRead(benchmark::State& State)
{
    const bool Encrypted = State.range(0) != 0;
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QStringLiteral("log.nx3"));
    sqlite3* Db = OpenLog(Path, Encrypted);
    // The file is built once, outside the timed loop, and every round reads the same rows.
    InsertRecords(Db);
    sqlite3_close(Db);
    for (auto _ : State) {
        // A new connection each round: every page is read from the file (and decrypted) again.
        Db = OpenLog(Path, Encrypted);
        sqlite3_stmt* Statement = nullptr;
        Check(sqlite3_prepare_v2(Db, "SELECT * FROM Log", -1, &Statement, nullptr), Db);
        std::int64_t Sum = 0;
        int Rows = 0;
        while (sqlite3_step(Statement) == SQLITE_ROW) {
            // Adding a column value and the message size uses each row's values, so the read
            // cannot be skipped.
            Sum += sqlite3_column_int(Statement, 1) + sqlite3_column_bytes(Statement, 4);
            ++Rows;
        }
        sqlite3_finalize(Statement);
        sqlite3_close(Db);
        if (Rows != kRecords)
            throw std::runtime_error("records missing");
        benchmark::DoNotOptimize(Sum);
    }
    State.SetItemsProcessed(State.iterations() * kRecords);
}

}  // namespace

BENCHMARK(BatchInsert)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BatchRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
