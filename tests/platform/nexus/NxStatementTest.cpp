/*
 * Runs SQL statements through TnxStatement against the log table that SetUp fills with four
 * records on consecutive days. It checks the fields and rows of a SELECT result, how the result
 * cursor scrolls, duplicates, filters and outlives its table, and the types of expression columns.
 * It also checks the row counts of changing statements, which statements are refused and with
 * which code, that an exclusive hold blocks Prepare, and that one statement can join tables under
 * different passwords. Run is the single path: StatementAlloc, then Prepare, then Exec, stopping
 * at the first failure.
 */
#include "platform/nexus/NxStatement.h"
#include "tests/platform/nexus/NxFixture.h"

namespace {

double Day(int Offset)
{
    // Day(0) is 2023-03-15, so the four SetUp records fall on 15 to 18 March 2023.
    return (693594.0 + 45000 + Offset) * 86400000.0;  // 45000 days after 30 December 1899
}

}  // namespace

class NxStatement : public TNxFixture
{
protected:
    void SetUp() override
    {
        TNxFixture::SetUp();
        // Projects Čáp, čáp, abc and Abc pair two Czech words and two plain ones that differ only
        // in case, for telling plain LIKE from IGNORE CASE.
        BuildLog({LogRecord(1, Day(0), QStringLiteral("Čáp")),
            LogRecord(2, Day(1), QStringLiteral("čáp")),
            LogRecord(3, Day(2), QStringLiteral("abc")),
            LogRecord(4, Day(3), QStringLiteral("Abc"))});
    }

    // Prepares and runs Text: the result's cursor, or the rows changed.
    TnxResult Run(const QString& Text, std::unique_ptr<TnxCursor>& Cursor, qint64& Rows)
    {
        std::unique_ptr<TnxStatement> Statement;
        EXPECT_EQ(FDatabase->StatementAlloc(10000, Statement), nxeOk);
        // A failed Prepare is returned as it is, and Exec is never called on that statement.
        if (TnxResult Result = Statement->Prepare(Text); !Result.Ok())
            return Result;
        // Exec fills Cursor for a statement with a result and Rows for one that changes rows.
        return Statement->Exec(Cursor, Rows);
    }

    std::vector<int> Numbers(TnxCursor& Cursor, int Field)
    {
        std::vector<int> Result;
        EXPECT_EQ(Cursor.SetToBegin(), nxeOk);
        TnxRecord Record;
        while (Cursor.RecordGetNext(nxltNoLock, &Record) == nxeOk)
            Result.push_back(int(std::get<qint64>(Record.GetRecordField(Field))));
        return Result;
    }
};

TEST_F(NxStatement, SelectTopWithTimestampAndIgnoreCaseGivesAScrollableResult)
{
    std::unique_ptr<TnxCursor> Cursor;
    qint64 Rows = -1;
    // The ignore-case LIKE matches records 1 and 2, and the plain LIKE matches only 3, so three
    // rows qualify. Descending by Number with TOP 2 leaves 3 and 2.
    ASSERT_EQ(Run(QStringLiteral(
                      "SELECT TOP 2 Source.* FROM \"log\" AS Source WHERE (\"Time\" >= TIMESTAMP "
                      "'2023-03-15 00:00:00') AND (Project LIKE 'ČÁP' IGNORE CASE OR Project "
                      "like 'abc') ORDER BY Number DESC;"),
                  Cursor, Rows),
        nxeOk);
    ASSERT_TRUE(Cursor);
    const TnxDataDictionary& Fields = Cursor->Dictionary();
    // The result puts an nxtRefNr field before the table's seven, so table field i is result field
    // i + 1 and Number is field 1.
    ASSERT_EQ(Fields.FieldCount(), 8);
    EXPECT_EQ(Fields.Field(0).Type, nxtRefNr);
    EXPECT_EQ(Fields.Field(1).Name, QStringLiteral("Number"));
    EXPECT_EQ(Fields.Field(1).Type, nxtInt32);
    EXPECT_EQ(Fields.Field(4).Type, nxtWideString);
    // Project keeps the table's 32-unit width in the result.
    EXPECT_EQ(Fields.Field(4).Units, 32u);
    // 2023-03-15 is day 45000; plain LIKE compares letter case.
    EXPECT_EQ(Numbers(*Cursor, 1), (std::vector<int> {3, 2}));
    qint64 Count = 0;
    ASSERT_EQ(Cursor->GetRecordCount(Count), nxeOk);
    EXPECT_EQ(Count, 2);

    ASSERT_EQ(Cursor->SetToEnd(), nxeOk);
    TnxRecord Record;
    // The last row going backwards is Number 2, and the bookmark taken there must bring a
    // duplicate of the cursor to the same row.
    ASSERT_EQ(Cursor->RecordGetPrior(nxltNoLock, &Record), nxeOk);
    QByteArray Bookmark;
    ASSERT_EQ(Cursor->GetBookmark(Bookmark), nxeOk);
    std::unique_ptr<TnxCursor> Duplicate;
    ASSERT_EQ(Cursor->Duplicate(omReadOnly, Duplicate), nxeOk);
    ASSERT_EQ(Duplicate->SetToBookmark(Bookmark), nxeOk);
    ASSERT_EQ(Duplicate->RecordGet(nxltNoLock, &Record), nxeOk);
    EXPECT_TRUE(Record.GetRecordField(1) == TnxValue(qint64(2)));
    int Filter = 0;
    ASSERT_EQ(Cursor->FilterAddCustom(QStringLiteral("Number = 3"), true, Filter), nxeOk);
    // A filter works on a statement result just as on a table cursor.
    EXPECT_EQ(Numbers(*Cursor, 1), (std::vector<int> {3}));
    EXPECT_EQ(Cursor->RecordInsert(nxltNoLock, Record), nxeCursorReadOnly);

    // The result stands on its own: the table may go meanwhile.
    EXPECT_EQ(FDatabase->TableDelete(QStringLiteral("Log"), {}), nxeOk);
    // The duplicate still reads both rows in the result's order after the table is deleted.
    EXPECT_EQ(Numbers(*Duplicate, 1), (std::vector<int> {3, 2}));
}

TEST_F(NxStatement, ExpressionsAreTypedByTheirValues)
{
    std::unique_ptr<TnxCursor> Cursor;
    qint64 Rows = 0;
    // The time bound lets in days 0 and 1, so count(*) is 2.
    ASSERT_EQ(Run(QStringLiteral("SELECT count(*) AS N, max(Msg), avg(Number), Msg FROM Log "
                                 "WHERE \"Time\" < TIMESTAMP '2023-03-17 00:00:00'"),
                  Cursor, Rows),
        nxeOk);
    const TnxDataDictionary& Fields = Cursor->Dictionary();
    ASSERT_EQ(Fields.FieldCount(), 4);
    EXPECT_EQ(Fields.Field(0).Name, QStringLiteral("N"));
    EXPECT_EQ(Fields.Field(0).Type, nxtInt64);
    EXPECT_EQ(Fields.Field(1).Type, nxtWideString);
    // The width of max(Msg) comes from the value, here the 7 characters of "message". Plain Msg
    // keeps the column's 120.
    EXPECT_EQ(Fields.Field(1).Units, 7u);
    EXPECT_EQ(Fields.Field(2).Type, nxtDouble);
    EXPECT_EQ(Fields.Field(3).Units, 120u);
    TnxRecord Record;
    ASSERT_EQ(Cursor->RecordGetNext(nxltNoLock, &Record), nxeOk);
    EXPECT_TRUE(Record.GetRecordField(0) == TnxValue(qint64(2)));
}

TEST_F(NxStatement, ChangingStatementsReportTheRowsTheyChanged)
{
    std::unique_ptr<TnxCursor> Cursor;
    qint64 Rows = 0;
    // IGNORE CASE matches both abc and Abc, so two rows change.
    ASSERT_EQ(Run(QStringLiteral("UPDATE \"Log\" SET Msg = 'x' WHERE Project LIKE 'abc' IGNORE "
                                 "CASE"),
                  Cursor, Rows),
        nxeOk);
    // A changing statement gives no result cursor, only a row count.
    EXPECT_FALSE(Cursor);
    EXPECT_EQ(Rows, 2);
    ASSERT_EQ(
        Run(QStringLiteral("DELETE FROM Log WHERE Number IN (1, 2, 3)"), Cursor, Rows), nxeOk);
    EXPECT_EQ(Rows, 3);
    auto Table = OpenCursor(QStringLiteral("Log"));
    qint64 Count = 0;
    ASSERT_EQ(Table->GetRecordCount(Count), nxeOk);
    EXPECT_EQ(Count, 1);
    // Number 4 is still in the table and Number's index is unique, so inserting it again is a key
    // violation.
    EXPECT_EQ(
        Run(QStringLiteral("INSERT INTO Log(Number) VALUES (4)"), Cursor, Rows), nxeKeyViolation);
}

TEST_F(NxStatement, RefusedStatements)
{
    struct TCase
    {
        const char* Text;
        quint32 Code;
    };
    const TCase Cases[] = {
        {"SELECT * FROM Log; DELETE FROM Log", nxeSqlNotAllowed},
        {"SELECT * FROM Log;;", nxeSqlNotAllowed},
        {"ATTACH 'other.db' AS other", nxeSqlNotAllowed},
        {"SELECT * FROM Log WHERE Number IN (SELECT 1 FROM pragma_table_info('Log'))",
            nxeSqlNotAllowed},
        {"PRAGMA writable_schema = 1", nxeSqlNotAllowed},
        {"DROP TABLE Log", nxeSqlNotAllowed},
        {"BEGIN", nxeSqlNotAllowed},
        {"DELETE FROM nxt1.nx_meta WHERE key IN (SELECT 1 FROM Log)", nxeSqlNotAllowed},
        {"UPDATE Log SET \"$rid\" = 7", nxeSqlNotAllowed},
        {"SELECT * FROM Log WHERE Number = ?", nxeSqlSyntax},
        {"SELECT * FROM Log WHERE Number = :n", nxeSqlSyntax},
        {"SELECT * FROM Log WHERE Time > TIMESTAMP 'yesterday'", nxeSqlSyntax},
        {"SELECT TOP x * FROM Log", nxeSqlSyntax},
        {"SELECT * FROM Log WHERE Msg = 'a' IGNORE CASE", nxeSqlSyntax},
        {"SELECT \"Nothing\" FROM Log", nxeSqlError},
        {"SELECT * FROM Missing", nxeSqlError},
        {"SELECT load_extension('/tmp/x.so')", nxeSqlNotAllowed},
        {"SELECT * FROM Log WHERE (Number = 1", nxeSqlSyntax},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        std::unique_ptr<TnxCursor> Cursor;
        qint64 Rows = 0;
        const TnxResult Result = Run(QString::fromUtf8(Case.Text), Cursor, Rows);
        EXPECT_EQ(Result.Code(), Case.Code) << Result.Text().toStdString();
    }
    auto Table = OpenCursor(QStringLiteral("Log"));
    qint64 Count = 0;
    ASSERT_EQ(Table->GetRecordCount(Count), nxeOk);
    // None of the refused statements changed the table, not even the DELETE after a SELECT.
    EXPECT_EQ(Count, 4);
}

TEST_F(NxStatement, ATableHeldExclusivelyIsNotReached)
{
    auto Exclusive = OpenCursor(QStringLiteral("Log"), {}, smExclusive);
    std::unique_ptr<TnxStatement> Statement;
    ASSERT_EQ(FDatabase->StatementAlloc(0, Statement), nxeOk);
    // The other cursor's exclusive hold stops Prepare with nxeNotExclusive.
    EXPECT_EQ(Statement->Prepare(QStringLiteral("SELECT * FROM Log")), nxeNotExclusive);
    std::unique_ptr<TnxCursor> Cursor;
    qint64 Rows = 0;
    // The statement was never prepared, so Exec refuses its handle.
    EXPECT_EQ(Statement->Exec(Cursor, Rows), nxeInvalidHandle);
}

TEST_F(NxStatement, TablesUnderDifferentKeysMeetInOneStatement)
{
    ASSERT_EQ(FDatabase->TableBuild(
                  false, QStringLiteral("Secret"), QStringLiteral("heslo"), LogDictionary()),
        nxeOk);
    const QString Copy = QStringLiteral("INSERT INTO \"Secret\" SELECT * FROM \"Log\";");
    std::unique_ptr<TnxCursor> Cursor;
    qint64 Rows = 0;
    // "Secret" is built with the password "heslo". Until the session knows that password, a
    // statement touching the table fails with nxeInvalidPassword.
    EXPECT_EQ(Run(Copy, Cursor, Rows), nxeInvalidPassword);
    ASSERT_EQ(FSession->PasswordAdd(QStringLiteral("heslo")), nxeOk);
    ASSERT_EQ(Run(Copy, Cursor, Rows), nxeOk);
    EXPECT_EQ(Rows, 4);
    ASSERT_EQ(Run(QStringLiteral("SELECT Number FROM Secret WHERE Project LIKE 'čáp' IGNORE CASE"),
                  Cursor, Rows),
        nxeOk);
    // Case folding of Czech text works in the copy under its other key as well.
    EXPECT_EQ(Numbers(*Cursor, 0), (std::vector<int> {1, 2}));
    // No file in the database folder holds this text in clear, not even the file of Log, which was
    // built without a password.
    EXPECT_EQ(FilesHolding(QStringLiteral("Čáp")), QStringList());
}
