#pragma once
// Raw SQLite on a table file that the embedded engine built, for the benchmarks that compare the
// engine and the layers over it with SQLite doing the same work.
#include "platform/nexus/NxCryptVfs.h"
#include "platform/nexus/NxEncryptionEngine.h"

#include <QFile>
#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Ends the benchmark program when its setup fails.
inline void Check(bool Condition, const char* What)
{
    if (!Condition) {
        std::fprintf(stderr, "benchmark setup failed: %s\n", What);
        std::abort();
    }
}

// The engine's text collations in name only: the log tables have no text key, so they order
// nothing here, but the schema names them.
inline int CompareBytes(void*, int LeftSize, const void* Left, int RightSize, const void* Right)
{
    const int Order = std::memcmp(Left, Right, size_t(std::min(LeftSize, RightSize)));
    return Order != 0 ? Order : LeftSize - RightSize;
}

// A connection of its own to a table file the engine built (encrypted under the server side's
// default key, same settings), or to a plain SQLite file when Encrypted is false.
struct TRaw
{
    sqlite3* Db = nullptr;

    explicit TRaw(const QString& Path, bool Encrypted = true)
    {
        const int Flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        if (Encrypted) {
            const auto Engine = TnxBaseEncryptionEngine::Find(kOrvinelEngineName, true);
            Check(Engine && NxCryptOpen(Path, Engine->TableKey({}), Flags, &Db) == SQLITE_OK,
                "raw open");
        } else {
            Check(sqlite3_open_v2(QFile::encodeName(Path).constData(), &Db, Flags, "unix")
                    == SQLITE_OK,
                "raw open");
        }
        for (const char* Name : {"nx_cs", "nx_cs_ci"})
            sqlite3_create_collation(Db, Name, SQLITE_UTF16, nullptr, CompareBytes);
        Exec("PRAGMA mmap_size=0; PRAGMA temp_store=MEMORY");
    }
    ~TRaw() { sqlite3_close(Db); }
    TRaw(const TRaw&) = delete;
    TRaw& operator=(const TRaw&) = delete;

    void Exec(const char* Sql)
    {
        Check(sqlite3_exec(Db, Sql, nullptr, nullptr, nullptr) == SQLITE_OK, Sql);
    }
    sqlite3_stmt* Prepare(const char* Sql)
    {
        sqlite3_stmt* Statement = nullptr;
        Check(sqlite3_prepare_v2(Db, Sql, -1, &Statement, nullptr) == SQLITE_OK, Sql);
        return Statement;
    }
};

inline void BindText(sqlite3_stmt* Statement, int Number, const QString& Text)
{
    sqlite3_bind_text16(Statement, Number, Text.utf16(), int(Text.size() * 2), SQLITE_TRANSIENT);
}

inline QString ColumnText(sqlite3_stmt* Statement, int Column)
{
    return QString(static_cast<const QChar*>(sqlite3_column_text16(Statement, Column)),
        sqlite3_column_bytes16(Statement, Column) / 2);
}
