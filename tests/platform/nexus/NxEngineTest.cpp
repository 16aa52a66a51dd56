/*
 * Tests the engine, session, database and cursor layers over table files in a scratch folder
 * prepared by TNxFixture, which provides FSession, FDatabase, FScratch and helpers such as
 * BuildLog, OpenCursor and LogRecord. Covered: aliases and database lookup, building, deleting and
 * renaming tables and the codes that refuse them, exclusive and shared opening, tables held in
 * memory by one engine, passwords and encryption of every table file, links and pipes refused
 * without blocking, nested transactions, and a commit cut short in a forked child. Many calls pass
 * names in another case than the one built.
 */
#include "platform/nexus/NxEngine.h"
#include "tests/platform/nexus/NxFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Returns the whole file, or an empty array when it cannot be opened, so a missing file compares
// as empty.
QByteArray FileBytes(const QString& Path)
{
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

// The child process of the crash test ends here after its N-th page write into a table file.
int DatabaseWritesLeft = 0;
// Exit code by which the parent tells that the child stopped in the hook rather than failing or
// finishing.
constexpr int kCrashed = 77;

// Write hook: only writes of the Database kind count down, and writes of any other kind pass. With
// the count at 2, the first table write leaves 1 and the second calls _exit, which skips
// destructors and atexit handlers as a crash would.
void CrashAfterWrites(TNxCryptFileKind Kind)
{
    if (Kind == TNxCryptFileKind::Database && --DatabaseWritesLeft == 0)
        _exit(kCrashed);
}

}  // namespace

class NxEngine : public TNxFixture
{
};

TEST_F(NxEngine, AliasesNameFoldersIgnoringCase)
{
    QString Path;
    // The alias "Data" set up by the fixture is found as "DATA" and points at the db folder.
    EXPECT_EQ(FSession->AliasGetPath(QStringLiteral("DATA"), Path), nxeOk);
    EXPECT_EQ(Path, FScratch.File("db"));
    EXPECT_EQ(
        FSession->AliasAdd(QStringLiteral("data"), FScratch.File("db"), false), nxeAliasExists);
    // Without the folder check, an alias may name a folder that does not exist; with the check, a
    // missing folder is refused.
    EXPECT_EQ(FSession->AliasAdd(QStringLiteral("Later"), QStringLiteral("later"), false), nxeOk);
    EXPECT_EQ(FSession->AliasAdd(QStringLiteral("Strict"), QStringLiteral("none"), true),
        nxeAliasFolderMissing);
    EXPECT_EQ(
        FSession->AliasAdd(QStringLiteral("a/b"), QStringLiteral("x"), false), nxeInvalidAliasName);
    QStringList Names;
    EXPECT_EQ(FSession->AliasGetList(Names), nxeOk);
    // Names are listed as they were created, not in the case used to look them up.
    EXPECT_EQ(Names, (QStringList {"Data", "Later"}));
    EXPECT_EQ(FSession->AliasDelete(QStringLiteral("LATER")), nxeOk);
    // Once deleted, the alias is unknown in any case.
    EXPECT_EQ(FSession->AliasDelete(QStringLiteral("Later")), nxeUnknownDatabase);
}

TEST_F(NxEngine, DatabasesOpenByAliasOrPlainFolderName)
{
    ASSERT_TRUE(QDir(FScratch.Path()).mkdir(QStringLiteral("_server1")));
    ASSERT_EQ(FSession->AliasAdd(QStringLiteral("Gone"), QStringLiteral("gone"), false), nxeOk);
    struct TCase
    {
        TnxAliasKind Kind;
        const char* Name;
        quint32 Expected;
    };
    // nxakName looks up aliases only, so the real folder _server1 is unknown by name. nxakPath
    // takes a folder name under the scratch path and refuses names that climb out or are absolute.
    // "Gone" is an alias whose folder is missing.
    const TCase Cases[] = {
        {nxakName, "Data", nxeOk},
        {nxakName, "_server1", nxeUnknownDatabase},
        {nxakName, "Gone", nxeAliasFolderMissing},
        {nxakPath, "_server1", nxeOk},
        {nxakPath, "missing", nxeAliasFolderMissing},
        {nxakPath, "../etc", nxeInvalidAliasName},
        {nxakPath, "/etc", nxeInvalidAliasName},
        {nxakPath, "..", nxeInvalidAliasName},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        std::unique_ptr<TnxDatabase> Database;
        EXPECT_EQ(FSession
                      ->DatabaseOpen(Case.Kind, QString::fromLatin1(Case.Name), omReadWrite,
                          smShared, 0, Database)
                      .Code(),
            Case.Expected);
        // A database object is handed back exactly when the code is nxeOk.
        EXPECT_EQ(Database != nullptr, Case.Expected == nxeOk);
    }
}

TEST_F(NxEngine, EngineMustBeActiveAndRemoteTransportsDoNotExist)
{
    // No SetActive(true) here, so the engine refuses sessions.
    TnxServerEngine Engine;
    std::unique_ptr<TnxSession> Session;
    EXPECT_EQ(Engine.SessionOpen(Session, {}, {}, {}, 0), nxeEngineInactive);
    // Each remote transport kind refuses activation with nxeNotSupported and stays inactive.
    for (const TnxTransportKind Kind : {nxtkWinsock, nxtkNamedPipe, nxtkSharedMemory, nxtkCom}) {
        TnxRemoteServerEngine Remote(Kind);
        EXPECT_EQ(Remote.SetActive(true), nxeNotSupported);
        EXPECT_FALSE(Remote.Active());
    }
}

TEST_F(NxEngine, TableBuildDeleteRenameAndTheirRefusals)
{
    BuildLog({});
    const QString Log = QStringLiteral("Log");
    // Log already exists, so building "LOG" clashes regardless of case.
    EXPECT_EQ(
        FDatabase->TableBuild(false, QStringLiteral("LOG"), {}, LogDictionary()), nxeTableExists);
    EXPECT_EQ(FDatabase->TableBuild(false, QStringLiteral("a/b"), {}, LogDictionary()),
        nxeInvalidTableName);
    // An empty dictionary is refused with the code Validate gives for no fields.
    EXPECT_EQ(FDatabase->TableBuild(false, QStringLiteral("Empty"), {}, TnxDataDictionary()),
        nxeInvalidFieldDef);
    bool Exists = false;
    EXPECT_EQ(FDatabase->TableExists(QStringLiteral("log"), {}, Exists), nxeOk);
    EXPECT_TRUE(Exists);
    EXPECT_EQ(FDatabase->TableExists(QStringLiteral("Other"), {}, Exists), nxeOk);
    EXPECT_FALSE(Exists);

    {
        // While a cursor holds Log, deleting, renaming and building over it are all refused with
        // nxeTableOpen.
        auto Cursor = OpenCursor(Log);
        EXPECT_EQ(FDatabase->TableDelete(Log, {}), nxeTableOpen);
        EXPECT_EQ(FDatabase->TableRename(Log, QStringLiteral("Old"), {}), nxeTableOpen);
        EXPECT_EQ(FDatabase->TableBuild(true, Log, {}, LogDictionary()), nxeTableOpen);
    }
    // The file is closed with its last cursor.
    ASSERT_EQ(FDatabase->TableBuild(false, QStringLiteral("Other"), {}, LogDictionary()), nxeOk);
    // Renaming onto an existing name is refused. After the rename the table is listed and reports
    // its new name as given, even when opened as "renamed".
    EXPECT_EQ(FDatabase->TableRename(Log, QStringLiteral("Other"), {}), nxeTableExists);
    EXPECT_EQ(FDatabase->TableRename(Log, QStringLiteral("Renamed"), {}), nxeOk);
    QStringList Names;
    EXPECT_EQ(FDatabase->TableGetList(Names), nxeOk);
    EXPECT_EQ(Names, (QStringList {"Other", "Renamed"}));
    auto Renamed = OpenCursor(QStringLiteral("renamed"));
    ASSERT_TRUE(Renamed);
    EXPECT_EQ(Renamed->TableName(), QStringLiteral("Renamed"));
    EXPECT_EQ(Renamed->RecordInsert(nxltNoLock, LogRecord(1, 1.0)), nxeOk);
    Renamed.reset();

    // After the delete, a second delete and a cursor on the old name both find no table. A missing
    // index name on a real table has its own code.
    EXPECT_EQ(FDatabase->TableDelete(QStringLiteral("RENAMED"), {}), nxeOk);
    EXPECT_EQ(FDatabase->TableDelete(QStringLiteral("Renamed"), {}), nxeTableNotFound);
    std::unique_ptr<TnxCursor> Cursor;
    EXPECT_EQ(FDatabase->CursorOpen(Log, {}, omReadWrite, smShared, 0, {}, -1, 0, Cursor),
        nxeTableNotFound);
    EXPECT_EQ(FDatabase->CursorOpen(QStringLiteral("Other"), {}, omReadWrite, smShared, 0,
                  QStringLiteral("NoSuch"), -1, 0, Cursor),
        nxeNoSuchIndex);
}

TEST_F(NxEngine, ExclusiveOpeningIsRefusedWhileOtherCursorsExist)
{
    BuildLog({});
    const QString Log = QStringLiteral("Log");
    std::unique_ptr<TnxCursor> Exclusive;
    {
        auto Shared = OpenCursor(Log);
        std::unique_ptr<TnxCursor> Duplicate;
        // Duplicate hands back a second cursor on the same table, here read-only.
        ASSERT_EQ(Shared->Duplicate(omReadOnly, Duplicate), nxeOk);
        Shared.reset();
        // The duplicate alone still holds the table.
        EXPECT_EQ(FDatabase->CursorOpen(Log, {}, omReadWrite, smExclusive, 0, {}, -1, 0, Exclusive),
            nxeNotExclusive);
        EXPECT_FALSE(Exclusive);
    }
    // A second database of the same folder shares the registry: it cannot join another
    // database's exclusive use, while the holding database can.
    auto Other = OpenDatabase();
    // Other now holds Log exclusively. FDatabase is refused even a shared cursor, while Other may
    // add a shared cursor but not a second exclusive one.
    ASSERT_EQ(Other->CursorOpen(Log, {}, omReadWrite, smExclusive, 0, {}, -1, 0, Exclusive), nxeOk);
    std::unique_ptr<TnxCursor> Refused;
    EXPECT_EQ(FDatabase->CursorOpen(Log, {}, omReadWrite, smShared, 0, {}, -1, 0, Refused),
        nxeNotExclusive);
    std::unique_ptr<TnxCursor> Joined;
    ASSERT_EQ(Other->CursorOpen(Log, {}, omReadOnly, smShared, 0, {}, -1, 0, Joined), nxeOk);
    EXPECT_EQ(Other->CursorOpen(Log, {}, omReadOnly, smExclusive, 0, {}, -1, 0, Refused),
        nxeNotExclusive);
    // Once the exclusive cursor is released, FDatabase may share again; once every cursor is gone,
    // OpenCursor succeeds.
    Exclusive.reset();
    EXPECT_EQ(FDatabase->CursorOpen(Log, {}, omReadWrite, smShared, 0, {}, -1, 0, Refused),
        nxeOk);
    Joined.reset();
    Refused.reset();
    EXPECT_TRUE(OpenCursor(Log));
}

TEST_F(NxEngine, InMemoryTablesLiveInTheirEngineOnly)
{
    // A name in angle brackets makes a table that, as checked below, leaves no file in the folder;
    // a name differing only in case still clashes.
    const QString Mem = QStringLiteral("<Work>");
    ASSERT_EQ(FDatabase->TableBuild(false, Mem, {}, LogDictionary()), nxeOk);
    EXPECT_EQ(FDatabase->TableBuild(false, QStringLiteral("<work>"), {}, LogDictionary()),
        nxeTableExists);
    {
        auto Cursor = OpenCursor(Mem, QStringLiteral("Number"));
        ASSERT_TRUE(Cursor);
        std::vector<TnxRecord> Records;
        for (int Number = 1; Number <= 20; ++Number)
            Records.push_back(LogRecord(Number, Number, QStringLiteral("Praha")));
        ASSERT_EQ(Cursor->RecordInsertBatch(Records), nxeOk);
        // ranged and filtered like a table of files
        TnxRecord Low(Cursor->Dictionary());
        TnxRecord High(Cursor->Dictionary());
        Low.SetRecordField(0, qint64(5));
        High.SetRecordField(0, qint64(15));
        // Low and High set field 0 to 5 and 15. With the filter Number > 12 the read gives only
        // 13, 14 and 15, so the upper bound 15 is included.
        ASSERT_EQ(Cursor->RangeSet(&Low, 1, 0, true, &High, 1, 0, true), nxeOk);
        int FilterId = 0;
        ASSERT_EQ(Cursor->FilterAddCustom(QStringLiteral("Number > 12"), true, FilterId), nxeOk);
        ASSERT_EQ(Cursor->SetToBegin(), nxeOk);
        std::vector<int> Seen;
        TnxRecord Record(Cursor->Dictionary());
        while (Cursor->RecordGetNext(nxltNoLock, &Record) == nxeOk)
            Seen.push_back(NumberOf(Record));
        EXPECT_EQ(Seen, (std::vector<int> {13, 14, 15}));
        // a second database of the engine sees the table; no file is made for it
        auto Other = OpenDatabase();
        bool Exists = false;
        ASSERT_EQ(Other->TableExists(QStringLiteral("<WORK>"), {}, Exists), nxeOk);
        EXPECT_TRUE(Exists);
        // The db folder holds no file at all, hidden ones included, though the table has 20
        // records.
        EXPECT_TRUE(QDir(FScratch.File("db")).entryList(QDir::Files | QDir::Hidden).isEmpty());
        // Deleting while a cursor is open is refused as for a file table, and packing is refused
        // as not supported.
        EXPECT_EQ(FDatabase->TableDelete(Mem, {}), nxeTableOpen);
        EXPECT_EQ(FDatabase->TablePack(Mem, {}, {}), nxeNotSupported);
    }

    // Another engine has tables of its own.
    TnxServerEngine Second;
    ASSERT_EQ(Second.SetActive(true), nxeOk);
    std::unique_ptr<TnxSession> Session;
    ASSERT_EQ(Second.SessionOpen(Session, {}, {}, {}, 0), nxeOk);
    std::unique_ptr<TnxDatabase> Database;
    ASSERT_EQ(Session->AliasAdd(QStringLiteral("Data"), FScratch.File("db"), true), nxeOk);
    ASSERT_EQ(
        Session->DatabaseOpen(nxakName, QStringLiteral("Data"), omReadWrite, smShared, 0, Database),
        nxeOk);
    std::unique_ptr<TnxCursor> Cursor;
    EXPECT_EQ(Database->CursorOpen(Mem, {}, omReadOnly, smShared, 0, {}, -1, 0, Cursor),
        nxeTableNotFound);
    ASSERT_EQ(Database->TableBuild(false, Mem, {}, LogDictionary()), nxeOk);
    ASSERT_EQ(Database->CursorOpen(Mem, {}, omReadOnly, smShared, 0, {}, -1, 0, Cursor), nxeOk);
    qint64 Count = -1;
    ASSERT_EQ(Cursor->GetRecordCount(Count), nxeOk);
    EXPECT_EQ(Count, 0);
    Cursor.reset();

    // Dropped, the table is gone; so is every table of an engine that is closed.
    ASSERT_EQ(FDatabase->TableDelete(Mem, {}), nxeOk);
    EXPECT_EQ(FDatabase->CursorOpen(Mem, {}, omReadOnly, smShared, 0, {}, -1, 0, Cursor),
        nxeTableNotFound);
    ASSERT_EQ(Second.SetActive(false), nxeOk);
    bool Exists = true;
    ASSERT_EQ(Database->TableExists(Mem, {}, Exists), nxeOk);
    EXPECT_FALSE(Exists);
}

TEST_F(NxEngine, PasswordProtectedTablesNeedThePasswordFromCursorOrSession)
{
    // The table is given a password at build time, so opening it with none is refused.
    ASSERT_EQ(FDatabase->TableBuild(
                  false, QStringLiteral("Secret"), QStringLiteral("heslo"), LogDictionary()),
        nxeOk);
    std::unique_ptr<TnxCursor> Cursor;
    const QString Name = QStringLiteral("Secret");
    EXPECT_EQ(FDatabase->CursorOpen(Name, {}, omReadWrite, smShared, 0, {}, -1, 0, Cursor),
        nxeInvalidPassword);
    // TableDelete checks the password just as opening does.
    EXPECT_EQ(FDatabase->TableDelete(Name, QStringLiteral("wrong")), nxeInvalidPassword);
    EXPECT_EQ(FDatabase->CursorOpen(
                  Name, QStringLiteral("heslo"), omReadWrite, smShared, 0, {}, -1, 0, Cursor),
        nxeOk);
    Cursor.reset();
    // A password added to the session opens the table without one on the cursor; PasswordRemoveAll
    // takes that away again.
    ASSERT_EQ(FSession->PasswordAdd(QStringLiteral("heslo")), nxeOk);
    EXPECT_EQ(FDatabase->CursorOpen(Name, {}, omReadWrite, smShared, 0, {}, -1, 0, Cursor), nxeOk);
    Cursor.reset();
    ASSERT_EQ(FSession->PasswordRemoveAll(), nxeOk);
    EXPECT_EQ(FDatabase->CursorOpen(Name, {}, omReadWrite, smShared, 0, {}, -1, 0, Cursor),
        nxeInvalidPassword);
    EXPECT_EQ(FDatabase->TableDelete(Name, QStringLiteral("heslo")), nxeOk);
}

TEST_F(NxEngine, AForeignFileIsReportedAsDamagedAndCanBeDeleted)
{
    // 8192 bytes of 'x' under a table's file name: opening reports the file as corrupt rather than
    // as a wrong password, and TableDelete still removes it.
    QFile File(FScratch.File("db/Junk.nxs"));
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(QByteArray(8192, 'x'));
    File.close();
    std::unique_ptr<TnxCursor> Cursor;
    EXPECT_EQ(FDatabase->CursorOpen(
                  QStringLiteral("Junk"), {}, omReadWrite, smShared, 0, {}, -1, 0, Cursor),
        nxeFileCorrupt);
    EXPECT_EQ(FDatabase->TableDelete(QStringLiteral("Junk"), {}), nxeOk);
}

namespace {

// Runs Work on a thread of its own and answers whether it ended within a bound. A wait on the
// pipe Pipe (an open or a read waiting for a writer, that is for ever) is ended by opening the
// pipe for writing and closing it again.
bool EndsWithoutWaiting(const std::function<void()>& Work, const QString& Pipe)
{
    // std::async with launch::async runs Work at once on its own thread. The returned future's
    // destructor waits for it, so a stuck Work must be released before returning.
    auto Done = std::async(std::launch::async, Work);
    if (Done.wait_for(std::chrono::seconds(20)) == std::future_status::ready)
        return true;
    // O_NONBLOCK makes this open return at once instead of waiting for a reader. Opening and
    // closing a writer ends a reader's wait at end of file; with no reader waiting, the open fails
    // and nothing is closed.
    const int Writer = ::open(QFile::encodeName(Pipe).constData(), O_WRONLY | O_NONBLOCK);
    if (Writer >= 0)
        ::close(Writer);
    // Waits for Work to finish so it never runs on past the test. The answer is false because the
    // bound was passed.
    Done.wait();
    return false;
}

}  // namespace

// A link or a pipe in the place of a table file or its journal is neither followed nor waited on:
// the table does not open, and the link and the pipe stay as they are.
TEST_F(NxEngine, ALinkOrAPipeInPlaceOfATableIsRefusedWithoutWaiting)
{
    // This pipe lies outside the database folder and serves as a link target; cases without a
    // target make their own pipe in the table's place.
    const QString Pipe = FScratch.File("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(Pipe).constData(), 0600), 0);
    // A table of another folder, which a link must not reach.
    ASSERT_TRUE(QDir(FScratch.Path()).mkdir(QStringLiteral("other")));
    // A real table in another folder, so the link to it points at a valid file that must still be
    // refused.
    ASSERT_EQ(FSession->AliasAdd(QStringLiteral("Other"), FScratch.File("other"), true), nxeOk);
    {
        std::unique_ptr<TnxDatabase> Other;
        ASSERT_EQ(FSession->DatabaseOpen(nxakName, QStringLiteral("Other"), omReadWrite, smShared, 0, Other), nxeOk);
        ASSERT_EQ(Other->TableBuild(false, QStringLiteral("Log"), {}, LogDictionary()), nxeOk);
    }
    struct TCase
    {
        const char* Name;
        const char* Place;  // in the database folder
        QString Target;  // of the link; empty: the pipe itself stands there
        quint32 Expected;
    };
    const TCase Cases[] = {
        {"a link to a pipe", "Log.nxs", Pipe, nxeReadError},
        {"a link to a table elsewhere", "Log.nxs", FScratch.File("other/Log.nxs"), nxeReadError},
        // SQLite cannot open the journal it found, as when it cannot write one.
        {"a pipe for the journal", "Log.nxs-journal", QString(), nxeWriteError},
        {"a link to a pipe for the journal", "Log.nxs-journal", Pipe, nxeWriteError},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const QString Place = FScratch.File(QStringLiteral("db/") + QString::fromLatin1(Case.Place));
        // The table is rebuilt so a real Log.nxs exists, since earlier cases removed their link;
        // only the journal's place then holds the odd entry.
        if (QString::fromLatin1(Case.Place).endsWith(QStringLiteral("-journal"))) {
            ASSERT_EQ(FDatabase->TableBuild(true, QStringLiteral("Log"), {}, LogDictionary()), nxeOk);
        }
        if (Case.Target.isEmpty()) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(Place).constData(), 0600), 0);
        } else {
            ASSERT_TRUE(QFile::link(Case.Target, Place));
        }
        std::unique_ptr<TnxCursor> Cursor;
        TnxResult Opened;
        // The pipe released on timeout is the one a blocked open would wait on: the pipe itself,
        // or the link's target.
        ASSERT_TRUE(EndsWithoutWaiting(
            [&] {
                Opened = FDatabase->CursorOpen(
                    QStringLiteral("Log"), {}, omReadWrite, smShared, 0, {}, -1, 0, Cursor);
            },
            Case.Target.isEmpty() ? Place : Case.Target))
            << "the table waited on the pipe";
        EXPECT_EQ(Opened.Code(), Case.Expected);
        EXPECT_FALSE(Cursor);
        // lstat does not follow links, so it shows the place still holds the link or pipe put
        // there.
        struct stat Status
        {
        };
        ASSERT_EQ(::lstat(QFile::encodeName(Place).constData(), &Status), 0);
        EXPECT_TRUE(Case.Target.isEmpty() ? S_ISFIFO(Status.st_mode) : S_ISLNK(Status.st_mode));
        Cursor.reset();
        // Clearing the place lets the next case put its own entry there.
        ASSERT_TRUE(QFile::remove(Place));
    }
}

// A link in the place of a database's folder is not followed.
TEST_F(NxEngine, ALinkInPlaceOfADatabaseFolderIsRefused)
{
    // The link points at the real db folder.
    ASSERT_TRUE(QFile::link(FScratch.File("db"), FScratch.File("linked")));
    ASSERT_EQ(FSession->AliasAdd(QStringLiteral("Linked"), FScratch.File("linked"), false), nxeOk);
    // Both the alias to the link and the link's name as a path are refused as a missing folder,
    // and the link stays a link.
    for (const auto& [Kind, Name] : {std::pair {nxakName, "Linked"}, std::pair {nxakPath, "linked"}}) {
        SCOPED_TRACE(Name);
        std::unique_ptr<TnxDatabase> Database;
        EXPECT_EQ(FSession->DatabaseOpen(Kind, QString::fromLatin1(Name), omReadWrite, smShared, 0, Database),
            nxeAliasFolderMissing);
        EXPECT_FALSE(Database);
    }
    EXPECT_TRUE(QFileInfo(FScratch.File("linked")).isSymLink());
}

TEST_F(NxEngine, TransactionsNestAndRollBack)
{
    BuildLog({});
    auto Cursor = OpenCursor(QStringLiteral("Log"));
    int Level = 7;
    // Outside a transaction, both the level query and a commit report nxeNoTransaction.
    EXPECT_EQ(FDatabase->TransactionGetLevel(Level), nxeNoTransaction);
    EXPECT_EQ(FDatabase->TransactionCommit(), nxeNoTransaction);

    ASSERT_EQ(FDatabase->TransactionStart(false, false), nxeOk);
    EXPECT_EQ(FDatabase->TransactionGetLevel(Level), nxeOk);
    // Levels count from 0: the outer transaction is level 0 and the nested one level 1.
    EXPECT_EQ(Level, 0);
    ASSERT_EQ(Cursor->RecordInsert(nxltNoLock, LogRecord(1, 1.0)), nxeOk);
    ASSERT_EQ(FDatabase->TransactionStart(false, false), nxeOk);
    EXPECT_EQ(FDatabase->TransactionGetLevel(Level), nxeOk);
    EXPECT_EQ(Level, 1);
    ASSERT_EQ(Cursor->RecordInsert(nxltNoLock, LogRecord(2, 2.0)), nxeOk);
    // Rolling back the inner transaction undoes record 2 only; committing the outer one keeps
    // record 1, so the count is 1.
    ASSERT_EQ(FDatabase->TransactionRollback(), nxeOk);
    ASSERT_EQ(FDatabase->TransactionCommit(), nxeOk);
    qint64 Count = 0;
    ASSERT_EQ(Cursor->GetRecordCount(Count), nxeOk);
    EXPECT_EQ(Count, 1);

    ASSERT_EQ(FDatabase->TransactionStart(false, false), nxeOk);
    ASSERT_EQ(Cursor->RecordInsert(nxltNoLock, LogRecord(3, 3.0)), nxeOk);
    ASSERT_EQ(FDatabase->TransactionRollback(), nxeOk);
    ASSERT_EQ(Cursor->GetRecordCount(Count), nxeOk);
    EXPECT_EQ(Count, 1);

    ASSERT_EQ(FDatabase->TransactionStart(false, false), nxeOk);
    ASSERT_EQ(Cursor->RecordInsert(nxltNoLock, LogRecord(4, 4.0)), nxeOk);
    // After TransactionCorrupted the commit fails with nxeTransactionCorrupt. Record 4 is not
    // kept, and the count stays 1.
    ASSERT_EQ(FDatabase->TransactionCorrupted(), nxeOk);
    EXPECT_EQ(FDatabase->TransactionCommit(), nxeTransactionCorrupt);
    ASSERT_EQ(Cursor->GetRecordCount(Count), nxeOk);
    EXPECT_EQ(Count, 1);
}

TEST_F(NxEngine, DestroyingTheDatabaseRollsBackAndKeepsCursorsUsable)
{
    BuildLog({});
    auto Cursor = OpenCursor(QStringLiteral("Log"));
    ASSERT_EQ(FDatabase->TransactionStart(false, false), nxeOk);
    ASSERT_EQ(Cursor->RecordInsert(nxltNoLock, LogRecord(1, 1.0)), nxeOk);
    // Destroying the database rolls back the open transaction, so record 1 is gone. The cursor
    // outlives the database and can still count and insert.
    FDatabase.reset();
    qint64 Count = 9;
    ASSERT_EQ(Cursor->GetRecordCount(Count), nxeOk);
    EXPECT_EQ(Count, 0);
    EXPECT_EQ(Cursor->RecordInsert(nxltNoLock, LogRecord(2, 2.0)), nxeOk);
}

TEST_F(NxEngine, EveryTableIsEncryptedUnderItsPasswordOrTheServerDefaultKey)
{
    const QString Marker = QStringLiteral("TajnáZnačka4711");
    TnxDataDictionary Named = LogDictionary();
    // Names the engine in the dictionary for the second and third tables.
    Named.SetEncryptionEngine(kOrvinelEngineName);
    struct TCase
    {
        const char* Table;
        QString Password;
        TnxDataDictionary Dictionary;
    };
    const TCase Cases[] = {
        {"Unnamed", {}, LogDictionary()},  // names no engine: kept by "Orvinel" all the same
        {"Named", {}, Named},
        {"Secret", QStringLiteral("heslo"), Named},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Table);
        const QString Table = QString::fromLatin1(Case.Table);
        ASSERT_EQ(FDatabase->TableBuild(false, Table, Case.Password, Case.Dictionary), nxeOk);
        std::unique_ptr<TnxCursor> Cursor;
        ASSERT_EQ(FDatabase->CursorOpen(
                      Table, Case.Password, omReadWrite, smShared, 0, {}, -1, 0, Cursor),
            nxeOk);
        // The marker goes into the record and into a table stream; field 6 reads it back, so the
        // text really reached the table before the file is searched.
        ASSERT_EQ(Cursor->RecordInsert(nxltNoLock, LogRecord(1, 1.0, Marker, Marker)), nxeOk);
        ASSERT_EQ(Cursor->TableStreamWrite(QStringLiteral("Extra"), Marker.toUtf8()), nxeOk);
        TnxRecord Record;
        ASSERT_EQ(Cursor->RecordGet(nxltNoLock, &Record), nxeOk);
        EXPECT_TRUE(Record.GetRecordField(6) == TnxValue(Marker));
        Cursor.reset();

        const QString Path = FScratch.File("db/" + Table + ".nxs");
        TNxCryptFileInfo Info;
        ASSERT_EQ(NxCryptReadFileInfo(Path, &Info), SQLITE_OK);
        EXPECT_EQ(Info.EngineName, "Orvinel");
        // Only the table with a password records that it has one. It also records an iteration
        // count, expected to equal kTestIterations, where the others record 0.
        EXPECT_EQ(Info.HasPassword, !Case.Password.isEmpty());
        EXPECT_EQ(Info.Iterations, Case.Password.isEmpty() ? 0u : kTestIterations);
        if (Case.Password.isEmpty()) {
            // The server side's default key keeps the table, not the client side's.
            for (const bool ForServer : {true, false}) {
                const auto Engine = TnxBaseEncryptionEngine::Find(kOrvinelEngineName, ForServer);
                sqlite3* Db = nullptr;
                EXPECT_EQ(NxCryptOpen(Path, Engine->TableKey({}), SQLITE_OPEN_READONLY, &Db),
                    ForServer ? SQLITE_OK : kNxInvalidPassword);
                sqlite3_close(Db);
            }
        }
    }
    // No file is expected to hold the marker text, though each of the three tables stored it
    // twice.
    EXPECT_EQ(FilesHolding(Marker), QStringList());

    // An engine that is not registered keeps no table.
    TnxDataDictionary Unknown = LogDictionary();
    Unknown.SetEncryptionEngine(QStringLiteral("Blowfish"));
    // An engine name that is not registered refuses the build before any file is made, so the
    // folder keeps only the three tables.
    EXPECT_EQ(FDatabase->TableBuild(false, QStringLiteral("Other"), {}, Unknown), nxeNotSupported);
    EXPECT_EQ(QDir(FScratch.File("db")).entryList(QDir::Files | QDir::Hidden),
        (QStringList {"Named.nxs", "Secret.nxs", "Unnamed.nxs"}));

    // The default key is a setting: a table made under another one does not open.
    const auto Restore = qScopeGuard([] { SetOrvinelDefaultKey(true, {}); });
    // The scope guard above resets the server setting when the test ends, so later code finds the
    // built-in key again.
    SetOrvinelDefaultKey(true, "another installation key");
    std::unique_ptr<TnxCursor> Cursor;
    EXPECT_EQ(FDatabase->CursorOpen(
                  QStringLiteral("Named"), {}, omReadWrite, smShared, 0, {}, -1, 0, Cursor),
        nxeInvalidPassword);
}

TEST_F(NxEngine, PasswordsAreTriedFromTheCursorThenTheSession)
{
    ASSERT_EQ(FDatabase->TableBuild(
                  false, QStringLiteral("Secret"), QStringLiteral("heslo"), LogDictionary()),
        nxeOk);
    BuildLog({});
    struct TCase
    {
        const char* Table;
        const char* Password;
        QStringList Session;
        quint32 Expected;
    };
    // The cursor's password is tried first, then each session password. "Heslo" fails, so matching
    // depends on case, and an empty session entry opens nothing.
    const TCase Cases[] = {
        {"Secret", "", {}, nxeInvalidPassword}, {"Secret", "Heslo", {}, nxeInvalidPassword},
        {"Secret", "heslo", {}, nxeOk}, {"Secret", "", {"x", "heslo"}, nxeOk},
        {"Secret", "x", {"heslo"}, nxeOk}, {"Secret", "x", {"y", ""}, nxeInvalidPassword},
        {"Log", "x", {"y"}, nxeOk},  // a table without a password ignores those offered
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.Table << " '" << Case.Password << "' "
                                        << Case.Session.join(u',').toStdString());
        // Each case starts from an empty session list so passwords don't carry over between cases.
        ASSERT_EQ(FSession->PasswordRemoveAll(), nxeOk);
        for (const QString& Password : Case.Session)
            ASSERT_EQ(FSession->PasswordAdd(Password), nxeOk);
        std::unique_ptr<TnxCursor> Cursor;
        EXPECT_EQ(
            FDatabase
                ->CursorOpen(QString::fromLatin1(Case.Table), QString::fromUtf8(Case.Password),
                    omReadWrite, smShared, 0, {}, -1, 0, Cursor)
                .Code(),
            Case.Expected);
    }

    // The key is checked before any page is read: with damaged pages a wrong password is still
    // told as such, and the right one finds the damage.
    ASSERT_EQ(FSession->PasswordRemoveAll(), nxeOk);
    const QString Path = FScratch.File("db/Secret.nxs");
    QByteArray Bytes = FileBytes(Path);
    ASSERT_GT(Bytes.size(), 4096 + 200);
    // Flips one bit at offset 4096 + 150, past the first 4096 bytes, leaving the start of the file
    // as it was.
    Bytes[4096 + 150] = char(Bytes[4096 + 150] ^ 1);
    QFile File(Path);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(File.write(Bytes), Bytes.size());
    File.close();
    std::unique_ptr<TnxCursor> Cursor;
    EXPECT_EQ(FDatabase->CursorOpen(QStringLiteral("Secret"), QStringLiteral("x"), omReadWrite,
                  smShared, 0, {}, -1, 0, Cursor),
        nxeInvalidPassword);
    EXPECT_EQ(FDatabase->CursorOpen(QStringLiteral("Secret"), QStringLiteral("heslo"), omReadWrite,
                  smShared, 0, {}, -1, 0, Cursor),
        nxeFileCorrupt);
}

TEST_F(NxEngine, ACommitCutShortByACrashIsRolledBackOnTheNextOpen)
{
    // The table starts with 500 records, each holding Before plus its number in field 6.
    constexpr int kRecords = 500;
    const QString Before = QStringLiteral("před změnou ");
    const QString After = QStringLiteral("po změně ");
    std::vector<TnxRecord> Records;
    for (int Number = 1; Number <= kRecords; ++Number)
        Records.push_back(LogRecord(Number, Number, {}, Before + QString::number(Number)));
    BuildLog(Records);
    const QString Path = FScratch.File("db/Log.nxs");
    // Copy of the committed file, to show afterwards that the cut-short commit changed it.
    const QByteArray Committed = FileBytes(Path);

    // The forked child inherits the fixture's open database and does the commit; the parent waits
    // and then inspects the files the child left.
    const pid_t Child = fork();
    ASSERT_NE(Child, -1);
    if (Child == 0) {
        // Every record changes in one transaction; its commit ends after two page writes into
        // the table file, when the journal with the old pages is complete.
        std::unique_ptr<TnxCursor> Cursor;
        if (!FDatabase
                 ->CursorOpen(
                     QStringLiteral("Log"), {}, omReadWrite, smShared, 0, {}, -1, 0, Cursor)
                 .Ok()
            || !FDatabase->TransactionStart(false, false).Ok())
            _exit(1);
        TnxRecord Record;
        while (Cursor->RecordGetNext(nxltNoLock, &Record).Ok()) {
            Record.SetRecordField(6, After + QString::number(NumberOf(Record)));
            if (!Cursor->RecordModify(Record, false).Ok())
                _exit(1);
        }
        // Armed only after every record is modified, so only the commit's writes into the table
        // file count. The second such write ends the child with kCrashed.
        DatabaseWritesLeft = 2;
        NxCryptSetWriteHook(CrashAfterWrites);
        (void)FDatabase->TransactionCommit();
        _exit(2);  // the commit finished: the hook never fired
    }
    int Status = 0;
    ASSERT_EQ(waitpid(Child, &Status, 0), Child);
    ASSERT_TRUE(WIFEXITED(Status));
    // Exit code kCrashed shows the child stopped in the hook, not at _exit(1) or _exit(2).
    ASSERT_EQ(WEXITSTATUS(Status), kCrashed);

    // Half written, with a hot journal; neither holds a text in the clear.
    EXPECT_NE(FileBytes(Path), Committed);
    // A journal larger than 4096 bytes remains beside the table, and the next open must play it
    // back.
    EXPECT_GT(QFileInfo(Path + "-journal").size(), 4096);
    EXPECT_EQ(FilesHolding(Before), QStringList());
    EXPECT_EQ(FilesHolding(After), QStringList());

    // Opening plays the journal back through the cipher.
    auto Cursor = OpenCursor(QStringLiteral("Log"));
    ASSERT_TRUE(Cursor);
    // Every record reads back its old text in order, 1 to 500, so all of the change is undone, not
    // only the pages that were written.
    int Read = 0;
    TnxRecord Record;
    while (Cursor->RecordGetNext(nxltNoLock, &Record) == nxeOk) {
        ++Read;
        EXPECT_TRUE(Record.GetRecordField(6) == TnxValue(Before + QString::number(Read))) << Read;
    }
    EXPECT_EQ(Read, kRecords);
}
