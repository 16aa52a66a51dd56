/*
 * Exercises the encrypting SQLite file layer behind NxCryptOpen on real files in a scratch
 * directory. A table file starts with a header block of kHeaderBlock bytes followed by pages of
 * kPageSize, so page n sits at kHeaderBlock + (n - 1) * kPageSize, and tests search raw bytes to
 * show neither the table nor its journals hold plain text. Further cases cover wrong keys,
 * tampered or swapped pages, header information, crash recovery in a forked child, temporary spill
 * files, key changes, the iteration setting and key offers for attached files. Iterations and the
 * write hook are process-wide, so SetUp resets the iterations and hooks are removed after use.
 */
#include "platform/nexus/NxCryptVfs.h"

#include "tests/support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <utility>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// FillTable sets the same page size, so page offsets line up with these constants.
constexpr int kHeaderBlock = 4096;
constexpr int kPageSize = 4096;
const char* const kMarker = "SecretMarker4711";

// The first field is the engine name every file here is created with; this key carries only a
// password.
TNxCryptKey PasswordKey(const QString& Password)
{
    return {"Orvinel", Password, {}};
}

// Carries only a default key; files made with it refuse a password of the same text.
TNxCryptKey DefaultKey(const QByteArray& Key)
{
    return {"Orvinel", {}, Key};
}

// Empty when the file cannot be opened, so a missing journal reads as zero bytes.
QByteArray FileBytes(const QString& Path)
{
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

void WriteFileBytes(const QString& Path, const QByteArray& Bytes)
{
    QFile File(Path);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(File.write(Bytes), Bytes.size());
}

int Exec(sqlite3* Db, const char* Sql)
{
    return sqlite3_exec(Db, Sql, nullptr, nullptr, nullptr);
}

// The first column of the first row of Sql as text; "<error>" when the statement fails.
QString Scalar(sqlite3* Db, const char* Sql)
{
    sqlite3_stmt* Statement = nullptr;
    if (sqlite3_prepare_v2(Db, Sql, -1, &Statement, nullptr) != SQLITE_OK)
        return QStringLiteral("<error>");
    QString Value = QStringLiteral("<error>");
    if (sqlite3_step(Statement) == SQLITE_ROW)
        Value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(Statement, 0)));
    sqlite3_finalize(Statement);
    return Value;
}

// EXPECT rather than ASSERT: a failed open is reported yet the null handle still returns to the
// caller.
sqlite3* OpenTable(const QString& Path, const TNxCryptKey& Key)
{
    sqlite3* Db = nullptr;
    const int Result = NxCryptOpen(Path, Key, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &Db);
    EXPECT_EQ(Result, SQLITE_OK) << Path.toStdString();
    return Db;
}

// A table t(id, v) of Rows rows, v = Prefix + id padded with the marker, in pages of 4 KiB.
void FillTable(sqlite3* Db, int Rows, const char* Prefix)
{
    ASSERT_EQ(Exec(Db, "PRAGMA page_size=4096; CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT)"),
        SQLITE_OK);
    // A recursive CTE yields ids 1 to Rows; with Prefix "before-" row 5 holds "before-5" and the
    // marker three times, text worth searching for in raw bytes.
    const QByteArray Sql
        = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
                         "INSERT INTO t SELECT i, '%2' || i || ' %3 %3 %3' FROM n")
              .arg(Rows)
              .arg(QString::fromLatin1(Prefix), QString::fromLatin1(kMarker))
              .toUtf8();
    ASSERT_EQ(Exec(Db, Sql.constData()), SQLITE_OK) << sqlite3_errmsg(Db);
}

class NxCryptVfs : public testing::Test
{
protected:
    // Table passwords cost a fraction of a millisecond to try instead of seconds.
    void SetUp() override { ASSERT_TRUE(NxCryptSetPasswordIterations(1000)); }

    TScratchDir FDir;
};

// Writes 300 rows and searches the raw table file and the rollback journal for the marker and the
// prefix. The plain unix row is a control proving the search finds the marker when nothing is
// encrypted; the three modes cover a journal deleted, kept or truncated after commit.
TEST_F(NxCryptVfs, NoPlaintextInTableOrJournal)
{
    struct TCase
    {
        const char* Vfs;  // null: through NxCryptOpen
        const char* JournalMode;
        bool MarkerVisible;
    };
    const TCase Cases[] = {
        {"unix", "DELETE", true},  // the check itself finds the marker in a plain table
        {nullptr, "DELETE", false},
        {nullptr, "PERSIST", false},
        {nullptr, "TRUNCATE", false},
    };
    int Number = 0;
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Vfs ? Case.Vfs : "crypt") + " " + Case.JournalMode);
        const QString Path = FDir.File(QStringLiteral("t%1.nx3").arg(++Number));
        sqlite3* Db = nullptr;
        if (Case.Vfs != nullptr) {
            ASSERT_EQ(sqlite3_open_v2(Path.toUtf8().constData(), &Db,
                          SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, Case.Vfs),
                SQLITE_OK);
        } else {
            Db = OpenTable(Path, PasswordKey(QStringLiteral("heslo")));
        }
        ASSERT_NE(Db, nullptr);
        ASSERT_EQ(Exec(Db, (QByteArray("PRAGMA journal_mode=") + Case.JournalMode).constData()),
            SQLITE_OK);
        FillTable(Db, 300, "before-");
        EXPECT_EQ(FileBytes(Path).contains(kMarker), Case.MarkerVisible);

        // Inside a transaction the journal holds the original pages.
        ASSERT_EQ(Exec(Db, "BEGIN; UPDATE t SET v = 'changed'"), SQLITE_OK);
        const QByteArray Journal = FileBytes(Path + "-journal");
        EXPECT_GT(Journal.size(), kHeaderBlock);
        EXPECT_EQ(Journal.contains(kMarker), Case.MarkerVisible);
        EXPECT_EQ(Journal.contains("before-"), Case.MarkerVisible);
        // Rolling back must restore all 300 rows, so the encrypted journal is readable.
        ASSERT_EQ(Exec(Db, "ROLLBACK"), SQLITE_OK);
        EXPECT_EQ(Scalar(Db, "SELECT count(*) FROM t WHERE v LIKE 'before-%'"), "300");
        sqlite3_close(Db);
    }
}

// After reopening, the WAL request answers "delete", leaving the journal mode as it was, and the
// mapping request is accepted; row 377 and the integrity check show pages still decrypt.
TEST_F(NxCryptVfs, ReopensAndReadsWithoutMemoryMapping)
{
    const QString Path = FDir.File("t.nx3");
    sqlite3* Db = OpenTable(Path, DefaultKey("user key"));
    FillTable(Db, 500, "row-");
    sqlite3_close(Db);

    Db = OpenTable(Path, DefaultKey("user key"));
    // Neither a mapping nor write-ahead logging may get around the cipher.
    EXPECT_EQ(Scalar(Db, "PRAGMA journal_mode=WAL"), "delete");
    ASSERT_EQ(Exec(Db, "PRAGMA mmap_size=268435456"), SQLITE_OK);
    EXPECT_EQ(Scalar(Db, "SELECT v FROM t WHERE id = 377"),
        QStringLiteral("row-377 %1 %1 %1").arg(QString::fromLatin1(kMarker)));
    EXPECT_EQ(Scalar(Db, "PRAGMA integrity_check"), "ok");
    sqlite3_close(Db);
}

// A password differing only in letter case, or the right text in the other key field, must give
// kNxInvalidPassword with a null handle.
TEST_F(NxCryptVfs, WrongKeyIsInvalidPassword)
{
    const QString WithPassword = FDir.File("p.nx3");
    const QString WithDefault = FDir.File("d.nx3");
    for (const auto& [Path, Key] : {std::pair {WithPassword, PasswordKey("heslo")},
             std::pair {WithDefault, DefaultKey("user key")}}) {
        sqlite3* Db = OpenTable(Path, Key);
        FillTable(Db, 10, "x");
        sqlite3_close(Db);
    }
    struct TCase
    {
        QString Path;
        TNxCryptKey Key;
        int Result;
    };
    const TCase Cases[] = {
        {WithPassword, PasswordKey("heslo"), SQLITE_OK},
        {WithPassword, PasswordKey("Heslo"), kNxInvalidPassword},
        {WithPassword, DefaultKey("user key"), kNxInvalidPassword},
        {WithDefault, DefaultKey("user key"), SQLITE_OK},
        {WithDefault, DefaultKey("server key"), kNxInvalidPassword},
        {WithDefault, PasswordKey("user key"), kNxInvalidPassword},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE((Case.Path + " " + Case.Key.Password + Case.Key.DefaultKey).toStdString());
        sqlite3* Db = nullptr;
        EXPECT_EQ(NxCryptOpen(Case.Path, Case.Key, SQLITE_OPEN_READWRITE, &Db), Case.Result);
        EXPECT_EQ(Db != nullptr, Case.Result == SQLITE_OK);
        if (Db != nullptr) {
            EXPECT_EQ(Scalar(Db, "SELECT count(*) FROM t"), "10");
        }
        // sqlite3_close accepts a null handle, so failed opens need no check.
        sqlite3_close(Db);
    }
}

TEST_F(NxCryptVfs, EachConnectionSeesTheOthersCommits)
{
    // Every read transaction asks page 1 whether the file changed since the last one.
    const QString Path = FDir.File("t.nx3");
    sqlite3* First = OpenTable(Path, DefaultKey("user key"));
    FillTable(First, 50, "row-");
    sqlite3* Second = OpenTable(Path, DefaultKey("user key"));
    // Writers alternate: in round 1 Second inserts and First goes from 50 to 51 rows, in round 2
    // First inserts and Second goes from 51 to 52.
    for (int Round = 1; Round <= 3; ++Round) {
        SCOPED_TRACE(Round);
        sqlite3* Writer = Round % 2 == 1 ? Second : First;
        sqlite3* Reader = Writer == First ? Second : First;
        EXPECT_EQ(Scalar(Reader, "SELECT count(*) FROM t"), QString::number(49 + Round));
        ASSERT_EQ(Exec(Writer, "INSERT INTO t(v) VALUES ('more')"), SQLITE_OK);
        EXPECT_EQ(Scalar(Reader, "SELECT count(*) FROM t"), QString::number(50 + Round));
    }
    sqlite3_close(First);
    sqlite3_close(Second);
}

TEST_F(NxCryptVfs, DamagedOrSwappedPagesAreRefused)
{
    const QString Path = FDir.File("t.nx3");
    sqlite3* Db = OpenTable(Path, PasswordKey("heslo"));
    FillTable(Db, 400, "row-");
    sqlite3_close(Db);
    const QByteArray Original = FileBytes(Path);
    // At least four pages, so pages 2 and 3 exist to damage.
    ASSERT_GE(Original.size(), kHeaderBlock + 4 * kPageSize);
    // Page 3, for instance, starts at 4096 + 2 * 4096 = 12288.
    const auto PageOffset = [](int Page) { return kHeaderBlock + (Page - 1) * kPageSize; };

    struct TCase
    {
        const char* Name;
        std::function<void(QByteArray&)> Damage;
    };
    // The swap keeps each page's own bytes intact, so refusing it shows a page cannot be moved to
    // another position.
    const TCase Cases[] = {
        {"flipped byte", [&](QByteArray& Bytes) { Bytes[PageOffset(3) + 100] ^= 1; }},
        {"swapped pages",
            [&](QByteArray& Bytes) {
                const QByteArray Two = Bytes.mid(PageOffset(2), kPageSize);
                Bytes.replace(PageOffset(2), kPageSize, Bytes.mid(PageOffset(3), kPageSize));
                Bytes.replace(PageOffset(3), kPageSize, Two);
            }},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        QByteArray Bytes = Original;
        Case.Damage(Bytes);
        WriteFileBytes(Path, Bytes);
        Db = OpenTable(Path, PasswordKey("heslo"));
        // Extended codes are needed to tell SQLITE_IOERR_DATA from a plain I/O error.
        sqlite3_extended_result_codes(Db, 1);
        EXPECT_NE(Exec(Db, "SELECT sum(length(v)) FROM t"), SQLITE_OK);
        EXPECT_EQ(sqlite3_extended_errcode(Db), SQLITE_IOERR_DATA);
        sqlite3_close(Db);
    }
}

// The same plain page written back gets different stored bytes, while the header block and page 1
// stay as they were and the page still reads back unchanged.
TEST_F(NxCryptVfs, RewrittenPagesGetFreshNonces)
{
    const QString Path = FDir.File("t.nx3");
    sqlite3* Db = OpenTable(Path, DefaultKey("user key"));
    FillTable(Db, 3, "row-");
    // The same plain page written twice straight through the file.
    sqlite3_file* File = nullptr;
    ASSERT_EQ(sqlite3_file_control(Db, "main", SQLITE_FCNTL_FILE_POINTER, &File), SQLITE_OK);
    QByteArray Page(kPageSize, '\0'), Again(kPageSize, '\0');
    // Offsets here are SQLite's, so offset kPageSize is page 2, stored after the header block at
    // byte 8192.
    ASSERT_EQ(File->pMethods->xRead(File, Page.data(), kPageSize, kPageSize), SQLITE_OK);
    ASSERT_TRUE(Page.contains(kMarker));
    const QByteArray Before = FileBytes(Path);
    ASSERT_EQ(File->pMethods->xWrite(File, Page.constData(), kPageSize, kPageSize), SQLITE_OK);
    const QByteArray After = FileBytes(Path);
    ASSERT_EQ(File->pMethods->xRead(File, Again.data(), kPageSize, kPageSize), SQLITE_OK);
    sqlite3_close(Db);
    EXPECT_EQ(Again, Page);
    ASSERT_EQ(Before.size(), After.size());
    // The first 8192 bytes are the header block and page 1, which the write did not touch.
    EXPECT_EQ(Before.left(kHeaderBlock + kPageSize), After.left(kHeaderBlock + kPageSize));
    EXPECT_NE(Before.mid(kHeaderBlock + kPageSize), After.mid(kHeaderBlock + kPageSize));
}

// The file info gives engine name, whether a password protects the file, and page size; a plain
// SQLite file, a zero-byte file and a missing file each give their own result code.
TEST_F(NxCryptVfs, HeaderTellsEngineAndKeyKind)
{
    const QString WithPassword = FDir.File("p.nx3");
    const QString WithDefault = FDir.File("d.nx3");
    const QString Plain = FDir.File("plain.db");
    const QString Empty = FDir.File("empty.nx3");
    for (const auto& [Path, Key] : {std::pair {WithPassword, PasswordKey("heslo")},
             std::pair {WithDefault, DefaultKey("user key")}}) {
        sqlite3* Db = OpenTable(Path, Key);
        FillTable(Db, 1, "x");
        sqlite3_close(Db);
    }
    sqlite3* Db = nullptr;
    ASSERT_EQ(sqlite3_open(Plain.toUtf8().constData(), &Db), SQLITE_OK);
    ASSERT_EQ(Exec(Db, "CREATE TABLE t(a)"), SQLITE_OK);
    sqlite3_close(Db);
    WriteFileBytes(Empty, {});

    struct TCase
    {
        QString Path;
        int Result;
        bool HasPassword;
    };
    const TCase Cases[] = {
        {WithPassword, SQLITE_OK, true},
        {WithDefault, SQLITE_OK, false},
        {Plain, SQLITE_NOTADB, false},
        {Empty, SQLITE_EMPTY, false},
        {FDir.File("missing.nx3"), SQLITE_CANTOPEN, false},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Path.toStdString());
        TNxCryptFileInfo Info;
        ASSERT_EQ(NxCryptReadFileInfo(Case.Path, &Info), Case.Result);
        if (Case.Result == SQLITE_OK) {
            EXPECT_EQ(Info.EngineName, "Orvinel");
            EXPECT_EQ(Info.HasPassword, Case.HasPassword);
            EXPECT_EQ(Info.PageSize, kPageSize);
        }
    }
    // A plain SQLite file does not open as a table file.
    EXPECT_EQ(
        NxCryptOpen(Plain, DefaultKey("user key"), SQLITE_OPEN_READWRITE, &Db), SQLITE_NOTADB);
}

// The child process of the crash test ends here after its N-th page write into the table file.
int DatabaseWritesLeft = 0;
constexpr int kCrashed = 77;

void CrashAfterWrites(TNxCryptFileKind Kind)
{
    // With DatabaseWritesLeft at 2, the first table-file write leaves 1 and the second reaches 0
    // and ends the process; other file kinds do not count.
    if (Kind == TNxCryptFileKind::Database && --DatabaseWritesLeft == 0)
        _exit(kCrashed);
}

// For each journal mode a forked child begins an update of every row and dies mid-commit; the
// parent inspects the torn file and hot journal, then reopens the table, which must roll back to
// the committed 200 rows.
TEST_F(NxCryptVfs, CommitInterruptedByCrashIsRolledBack)
{
    for (const char* Mode : {"DELETE", "TRUNCATE", "PERSIST"}) {
        SCOPED_TRACE(Mode);
        const QString Path = FDir.File(QStringLiteral("crash-%1.nx3").arg(Mode));
        const QByteArray ModeSql = QByteArray("PRAGMA journal_mode=") + Mode;
        sqlite3* Db = OpenTable(Path, PasswordKey("heslo"));
        ASSERT_EQ(Exec(Db, ModeSql.constData()), SQLITE_OK);
        FillTable(Db, 200, "before-");
        sqlite3_close(Db);
        const QByteArray Committed = FileBytes(Path);

        const pid_t Child = fork();
        ASSERT_NE(Child, -1);
        if (Child == 0) {
            // Journal written and synced, then the crash after two pages of the commit.
            sqlite3* ChildDb = nullptr;
            if (NxCryptOpen(Path, PasswordKey("heslo"), SQLITE_OPEN_READWRITE, &ChildDb)
                != SQLITE_OK)
                _exit(1);
            // The journal mode is set again because the child's new connection starts with the
            // default.
            Exec(ChildDb, ModeSql.constData());
            DatabaseWritesLeft = 2;
            NxCryptSetWriteHook(CrashAfterWrites);
            Exec(ChildDb, "UPDATE t SET v = 'after-' || id");
            _exit(2);  // the commit finished: the hook never fired
        }
        int Status = 0;
        ASSERT_EQ(waitpid(Child, &Status, 0), Child);
        ASSERT_TRUE(WIFEXITED(Status));
        // 77 confirms the hook fired; 2 would mean the commit completed and 1 that the open
        // failed.
        ASSERT_EQ(WEXITSTATUS(Status), kCrashed);

        // The table file is half written, the hot journal holds the old pages, neither in clear.
        const QByteArray Torn = FileBytes(Path);
        const QByteArray Journal = FileBytes(Path + "-journal");
        EXPECT_NE(Torn, Committed);
        EXPECT_GT(Journal.size(), kHeaderBlock);
        for (const char* Text : {"before-", "after-", kMarker}) {
            EXPECT_FALSE(Torn.contains(Text)) << Text;
            EXPECT_FALSE(Journal.contains(Text)) << Text;
        }

        // Opening finds the hot journal and restores the old pages before the queries run.
        Db = OpenTable(Path, PasswordKey("heslo"));
        EXPECT_EQ(Scalar(Db, "SELECT count(*) FROM t WHERE v LIKE 'before-%'"), "200");
        EXPECT_EQ(Scalar(Db, "PRAGMA integrity_check"), "ok");
        sqlite3_close(Db);
    }
}

int TemporaryWrites = 0;

void CountTemporaryWrites(TNxCryptFileKind Kind)
{
    if (Kind == TNxCryptFileKind::Temporary)
        ++TemporaryWrites;
}

// With temporary files on disk and a 20-page cache, indexing 30000 rows must spill the sort; the
// hook counts temporary writes to prove it happened, and the query proves the spilled data came
// back in order.
TEST_F(NxCryptVfs, SortSpillingToTemporaryFilesReadsBack)
{
    sqlite3* Db = OpenTable(FDir.File("t.nx3"), DefaultKey("user key"));
    ASSERT_EQ(Exec(Db, "PRAGMA temp_store=FILE; PRAGMA cache_size=20"), SQLITE_OK);
    FillTable(Db, 30000, "row-");
    TemporaryWrites = 0;
    NxCryptSetWriteHook(CountTemporaryWrites);
    // Building the index sorts every row, more than the sorter keeps in memory.
    EXPECT_EQ(Exec(Db, "CREATE INDEX iv ON t(v)"), SQLITE_OK);
    // The hook is process-wide, so it is removed before later statements could count against it.
    NxCryptSetWriteHook(nullptr);
    EXPECT_GT(TemporaryWrites, 0);
    // By text the largest id below 10000 comes last: "row-9999" > "row-29999".
    EXPECT_EQ(Scalar(Db, "SELECT id FROM t ORDER BY v DESC LIMIT 1"), "9999");
    EXPECT_EQ(Scalar(Db, "PRAGMA integrity_check"), "ok");
    sqlite3_close(Db);
}

// For three key pairs, a wrong old key fails and leaves the bytes untouched; the right one leaves
// no file ending in .rekey, keeps mode 0600, refuses the old key and opens with the new one.
TEST_F(NxCryptVfs, ChangeKeyReplacesTheFileWhole)
{
    struct TCase
    {
        TNxCryptKey From;
        TNxCryptKey To;
    };
    const TCase Cases[] = {
        {PasswordKey("heslo"), PasswordKey("nove heslo")},
        {PasswordKey("heslo"), DefaultKey("user key")},
        {DefaultKey("user key"), PasswordKey("heslo")},
    };
    int Number = 0;
    for (const auto& Case : Cases) {
        SCOPED_TRACE((Case.From.Password + Case.From.DefaultKey + " -> " + Case.To.Password
            + Case.To.DefaultKey)
                         .toStdString());
        const QString Path = FDir.File(QStringLiteral("t%1.nx3").arg(++Number));
        sqlite3* Db = OpenTable(Path, Case.From);
        FillTable(Db, 300, "row-");
        sqlite3_close(Db);
        // A non-default mode, so the check below can tell the rewritten file kept it.
        ASSERT_EQ(::chmod(Path.toUtf8().constData(), 0600), 0);
        const QByteArray Before = FileBytes(Path);

        EXPECT_EQ(NxCryptChangeKey(Path, PasswordKey("wrong"), Case.To), kNxInvalidPassword);
        EXPECT_EQ(FileBytes(Path), Before);

        ASSERT_EQ(NxCryptChangeKey(Path, Case.From, Case.To), SQLITE_OK);
        EXPECT_FALSE(QFile::exists(Path + ".rekey"));
        struct stat Status
        {
        };
        ASSERT_EQ(::stat(Path.toUtf8().constData(), &Status), 0);
        EXPECT_EQ(Status.st_mode & 0777, 0600u);
        EXPECT_EQ(NxCryptOpen(Path, Case.From, SQLITE_OPEN_READWRITE, &Db), kNxInvalidPassword);
        Db = OpenTable(Path, Case.To);
        EXPECT_EQ(Scalar(Db, "SELECT count(*) FROM t WHERE v LIKE 'row-%'"), "300");
        EXPECT_EQ(Scalar(Db, "PRAGMA integrity_check"), "ok");
        sqlite3_close(Db);
    }
}

// Each file records the iteration count in force when made: after the setting moves to 2000, the
// file made under 1000 still reports and opens with 1000. Zero and 10000001 are rejected and leave
// the setting unchanged.
TEST_F(NxCryptVfs, NewFilesTakeTheIterationSettingAndKeepTheirOwn)
{
    for (const quint32 Iterations : {1000u, 2000u}) {
        ASSERT_TRUE(NxCryptSetPasswordIterations(Iterations));
        sqlite3* Db
            = OpenTable(FDir.File(QStringLiteral("t%1.nx3").arg(Iterations)), PasswordKey("heslo"));
        FillTable(Db, 1, "x");
        sqlite3_close(Db);
    }
    for (const quint32 Refused : {0u, 10000001u})
        EXPECT_FALSE(NxCryptSetPasswordIterations(Refused)) << Refused;
    EXPECT_EQ(NxCryptPasswordIterations(), 2000u);
    for (const quint32 Iterations : {1000u, 2000u}) {
        SCOPED_TRACE(Iterations);
        const QString Path = FDir.File(QStringLiteral("t%1.nx3").arg(Iterations));
        TNxCryptFileInfo Info;
        ASSERT_EQ(NxCryptReadFileInfo(Path, &Info), SQLITE_OK);
        EXPECT_EQ(Info.Iterations, Iterations);
        sqlite3* Db = OpenTable(Path, PasswordKey("heslo"));
        EXPECT_EQ(Scalar(Db, "SELECT count(*) FROM t"), "1");
        sqlite3_close(Db);
    }
}

// An empty key and a 33-byte engine name fail with SQLITE_MISUSE and make no handle. An attached
// file needs a key offer for its path, and writing to it fails until reserve bytes are set.
TEST_F(NxCryptVfs, UnusableKeysAndMissingOffersAreRefused)
{
    sqlite3* Db = nullptr;
    const QString Path = FDir.File("t.nx3");
    EXPECT_EQ(
        NxCryptOpen(Path, {"Orvinel", {}, {}}, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &Db),
        SQLITE_MISUSE);
    EXPECT_EQ(NxCryptOpen(Path, {QByteArray(33, 'x'), {}, "k"},
                  SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &Db),
        SQLITE_MISUSE);
    EXPECT_EQ(Db, nullptr);

    // ATTACH through the VFS needs a key offered for the attached file.
    Db = OpenTable(Path, DefaultKey("user key"));
    const QString Other = FDir.File("other.nx3");
    const QByteArray Attach = "ATTACH '" + Other.toUtf8() + "' AS other";
    EXPECT_EQ(Exec(Db, Attach.constData()), SQLITE_CANTOPEN);
    // The offer lives to the end of the test, covering both ATTACH statements.
    const TNxCryptKeyOffer Offer(Other, PasswordKey("heslo"));
    ASSERT_EQ(Exec(Db, Attach.constData()), SQLITE_OK) << sqlite3_errmsg(Db);
    // Without room for the nonce and the tag in every page nothing is written.
    const char* const Create = "CREATE TABLE other.u(a); INSERT INTO other.u VALUES ('attached')";
    EXPECT_EQ(Exec(Db, Create), SQLITE_IOERR);
    ASSERT_EQ(Exec(Db, "DETACH other"), SQLITE_OK);
    ASSERT_EQ(Exec(Db, Attach.constData()), SQLITE_OK) << sqlite3_errmsg(Db);
    // With 28 bytes reserved in every page the attached file takes the table and its row.
    int Reserve = 28;
    ASSERT_EQ(sqlite3_file_control(Db, "other", SQLITE_FCNTL_RESERVE_BYTES, &Reserve), SQLITE_OK);
    EXPECT_EQ(Exec(Db, Create), SQLITE_OK) << sqlite3_errmsg(Db);
    sqlite3_close(Db);
    // Opening the attached file directly with the offered password shows it was written under that
    // key.
    Db = OpenTable(Other, PasswordKey("heslo"));
    EXPECT_EQ(Scalar(Db, "SELECT a FROM u"), "attached");
    sqlite3_close(Db);
}

}  // namespace
