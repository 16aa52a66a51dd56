/*
 * Tests the database object of one in-memory session. It checks that a database handle is shared
 * under any case of its name until its last table or query is closed. It checks that failed opens
 * and queries set the last error and log without being counted, and that TableDuplicate quotes
 * names and joins passwords. It also checks that the search for a unique table name gives up after
 * a fixed number of tries. The fixture opens session "Mem" and database "Data" and creates the
 * password-protected table "Log", and it resets the shared singleton store on both sides of every
 * test.
 */
#include "data/TidaDatabase.h"

#include "data/TidaManager.h"
#include "tests/data/TMemoryBackEnd.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

// One session "Mem" of the in-memory back end holding the table "Data"/"Log".
class TidaDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Reset the singleton store first so tables and failure switches left by another test are
        // gone.
        TMemStore::Get().Reset();
        // Registers the in-memory session class under stNexus4, the type the config below asks
        // for.
        TidaSession::Register<TMemSession<stNexus4>>(stNexus4);
        Manager = std::make_shared<TidaManager>();
        TidaSessionConfig Cfg;
        Cfg.Name = QStringLiteral("Mem");
        Cfg.DBType = stNexus4;
        ASSERT_TRUE(Manager->SessionAdd(Cfg));
        Session = Manager->SessionOpen(QStringLiteral("Mem"));
        ASSERT_TRUE(Session);
        // Holding this pointer does not count as an open table or query: once the test's table and
        // query close, DatabaseOpen returns a different object.
        Database = Session->DatabaseOpen(QStringLiteral("Data"));
        ASSERT_TRUE(Database);
        const TidaFields Fields = {TidaField::Make(
            QStringLiteral("Id"), QString(), idaInt32, 0, fmData, QStringLiteral("Číslo"))};
        TidaTableInfo Info;
        Info.FileType = ftLumerixLog;
        // "old" is the table password; OpenLog and the duplicate cases must pass it, and "wrong"
        // gives idaTblInvalidPassword.
        ASSERT_TRUE(Database->TableCreate(
            QStringLiteral("Log"), QStringLiteral("old"), Fields, {}, Info, false, QString()));
    }
    void TearDown() override
    {
        // The fixture's own references are dropped before the session is closed and the store
        // reset.
        Database.reset();
        Session.reset();
        Manager->SessionClose(QStringLiteral("Mem"));
        TMemStore::Get().Reset();
    }

    // Each call opens "Log" with its password and default options and counts as one open table of
    // the database.
    std::shared_ptr<IidaTable> OpenLog()
    {
        return Database->TableOpen(QStringLiteral("Log"), QStringLiteral("old"), {}, {},
            EmptyTableInfo, TidaTableOpenOptions(), nullptr, nullptr);
    }

    std::shared_ptr<TidaManager> Manager;
    std::shared_ptr<IidaSession> Session;
    std::shared_ptr<IidaDatabase> Database;
};

}  // namespace

TEST_F(TidaDatabaseTest, TheLastTableOrQueryClosedClosesTheDatabase)
{
    // "DATA" finds the already open "Data", so names match without regard to case.
    EXPECT_EQ(Session->DatabaseOpen(QStringLiteral("DATA")), Database);
    std::shared_ptr<IidaTable> Table = OpenLog();
    std::shared_ptr<IidaQuery> Query = Database->ExecQuery(QString(), QStringLiteral("x"), 0);
    ASSERT_TRUE(Table && Query);
    // Resetting the pointer counts as closing the table; the query still holds the database open,
    // so "data" gives the same object.
    Table.reset();
    EXPECT_EQ(Session->DatabaseOpen(QStringLiteral("data")), Database);
    Query->Close();
    Query->Close();  // counts once
    // Table and query both closed bring the count to zero, so this open builds a new database
    // object.
    EXPECT_NE(Session->DatabaseOpen(QStringLiteral("Data")), Database);
}

TEST_F(TidaDatabaseTest, AFailedOpenNamesTheTableLogsOnceAndCountsNothing)
{
    TLogCapture Log;
    const std::shared_ptr<IidaTable> Missing = Database->TableOpen(QStringLiteral("T"), QString(),
        {}, {}, EmptyTableInfo, TidaTableOpenOptions(), nullptr, nullptr);
    EXPECT_FALSE(Missing);
    const TIdaError Error = Database->GetLastError();
    EXPECT_EQ(Error.Number, idaTblUnknown);
    // The error carries both the database name and the table name that was asked for.
    EXPECT_EQ(Error.DatabaseName, QStringLiteral("Data"));
    EXPECT_EQ(Error.TableName, QStringLiteral("T"));
    ASSERT_EQ(Log.Lines().size(), 1);
    EXPECT_EQ(
        Log.Lines()[0], QStringLiteral("WRN: TableOpen: %1 (name: T)").arg(IdaErrorText(Error)));

    // The in-memory back end refuses the statement "FailCopy"; the resulting error names no table
    // and is logged as an error, not a warning.
    Database->ExecQuery(QString(), QStringLiteral("FailCopy"), 0);
    EXPECT_EQ(Database->GetLastError().Number, idaSqlCannotExec);
    EXPECT_TRUE(Database->GetLastError().TableName.isEmpty());
    EXPECT_TRUE(Log.Lines().last().startsWith(QStringLiteral("ERR: ExecQuery: ")));

    // Neither failure was counted: one table opened and closed closes the database.
    OpenLog()->Close();
    // One open and one close reach zero only if the two failures above added nothing to the count.
    EXPECT_NE(Session->DatabaseOpen(QStringLiteral("Data")), Database);
}

TEST_F(TidaDatabaseTest, TableDuplicateQuotesNamesAndJoinsPasswords)
{
    TMemStore& Store = TMemStore::Get();
    struct TCase
    {
        const char* NewName;
        const char* OldPassword;
        const char* NewPassword;
        bool Result;
        TidaErrorNumber Error;
        const char* Statement;
        const char* Passwords;
    };
    // Names are double-quoted with inner quotes doubled, so Co"py becomes "Co""py". Passwords are
    // joined with a comma ("old" and "new" give "old,new"), and an empty new password leaves just
    // "old". An invalid name or a wrong password fails before any statement runs, so both recorded
    // values stay empty.
    const TCase Cases[] = {
        {"Copy", "old", "", true, idaNone, R"(INSERT INTO "Copy" SELECT * FROM "Log";)", "old"},
        {"Co\"py", "old", "new", true, idaNone, R"(INSERT INTO "Co""py" SELECT * FROM "Log";)",
            "old,new"},
        {"FailCopy", "old", "new", false, idaSqlCannotExec,
            R"(INSERT INTO "FailCopy" SELECT * FROM "Log";)", "old,new"},
        {"a/b", "old", "", false, idaTblInvalidName, "", ""},
        {"Copy2", "wrong", "", false, idaTblInvalidPassword, "", ""},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.NewName);
        // Clearing both records makes a case that runs no statement show empty values rather than
        // the previous case's.
        Store.LastStatement.clear();
        Store.LastPasswords.clear();
        const QString NewName = QString::fromUtf8(Case.NewName);
        EXPECT_EQ(Database->TableDuplicate(QStringLiteral("Log"), NewName,
                      QString::fromUtf8(Case.OldPassword), QString::fromUtf8(Case.NewPassword)),
            Case.Result);
        EXPECT_EQ(Database->GetLastError().Number, Case.Error);
        EXPECT_EQ(Store.LastStatement, QString::fromUtf8(Case.Statement));
        EXPECT_EQ(Store.LastPasswords, QString::fromUtf8(Case.Passwords));
        // The new table is created before the copy and stays when the copy fails.
        EXPECT_EQ(Store.Find(QStringLiteral("Data"), NewName) != nullptr,
            !QString::fromUtf8(Case.Statement).isEmpty());
    }
    // The copy takes its file type and its single field from "Log".
    const std::shared_ptr<TMemTableData> Copy
        = Store.Find(QStringLiteral("Data"), QStringLiteral("Copy"));
    ASSERT_TRUE(Copy);
    EXPECT_EQ(Copy->Info.FileType, ftLumerixLog);
    EXPECT_EQ(Copy->Fields.size(), 1u);
}

TEST_F(TidaDatabaseTest, UniqueTableNamesAreBounded)
{
    // The prefix, exactly four digits, then the extension.
    const QRegularExpression Form(QStringLiteral("^tmp\\d{4}\\.bak$"));
    const QString Name
        = Database->GetUniqueTableName(QStringLiteral("tmp"), QStringLiteral(".bak"));
    EXPECT_TRUE(Form.match(Name).hasMatch()) << Name.toStdString();

    TMemStore& Store = TMemStore::Get();
    // With every name reported as taken, the search makes 10000 existence checks, one per
    // four-digit number, then returns an empty name with idaTblExists.
    Store.AllNamesExist = true;
    Store.TableExistsCalls = 0;
    EXPECT_TRUE(Database->GetUniqueTableName(QStringLiteral("tmp"), QString()).isEmpty());
    EXPECT_EQ(Database->GetLastError().Number, idaTblExists);
    EXPECT_EQ(Store.TableExistsCalls, 10000);
}
