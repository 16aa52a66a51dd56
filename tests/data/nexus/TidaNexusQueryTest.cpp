/*
 * Runs SQL through ExecQuery against a message log holding records 1 to 10, then checks the query
 * objects it returns. It covers field descriptions, navigation and batch reads, and statements
 * without rows or that cannot be prepared. It also covers the index operations a result lacks,
 * filters, bookmarks and duplicates. Every test starts from the same ten records, which SetUp adds
 * with AddLog.
 */
#include "data/nexus/TidaNexusQuery.h"
#include "tests/data/nexus/TNexusTableFixture.h"

#include <vector>

namespace {

class TidaNexusQueryTest : public TNexusTableFixture
{
protected:
    void SetUp() override
    {
        TNexusTableFixture::SetUp();
        // The table handle is released when SetUp ends; the ten records stay for the queries.
        auto Table = OpenLog();
        ASSERT_TRUE(Table);
        AddLog(*Table, 1, 10);
    }

    std::shared_ptr<IidaQuery> Exec(const QString& Sql)
    {
        auto Query = FDatabase->ExecQuery("", Sql, 10000);
        // An expectation rather than an assertion, so the caller's ASSERT_TRUE stops the test with
        // this error text already shown.
        EXPECT_TRUE(Query) << FDatabase->GetLastErrorText().toStdString();
        return Query;
    }
    static int CurrentOf(IidaDataSource& Query)
    {
        TRecords Rec(Query, 1);
        return Query.RecordRead(Rec.Data(), false) ? NumberOf(Query, Rec.Data()) : -1;
    }
};

TEST_F(TidaNexusQueryTest, ResultDescribesItsFields)
{
    auto Query = Exec("SELECT Number, Msg, Time FROM Lumerix_log WHERE Number > 3");
    ASSERT_TRUE(Query);
    // Number > 3 leaves records 4 to 10, seven in all, and the first one read must be record 4.
    EXPECT_EQ(Query->GetRecordCount(), 7);
    ASSERT_EQ(Query->GetFieldCount(), 3);
    EXPECT_EQ(Query->GetFields(0).DataType, idaInt32);
    EXPECT_EQ(Query->GetFields(1).DataType, idaUniString);
    EXPECT_EQ(Query->GetFields(2).DataType, idaDateTime);
    EXPECT_EQ(Query->GetIndexCount(), 0);
    TRecords Rec(*Query, 1);
    ASSERT_TRUE(Query->RecordRead(Rec.Data(), false));
    EXPECT_EQ(Query->GetValueAsString(Rec.Data(), "Msg"), MsgOf(4));
    // Times compare as day values within 1e-8, and LogTime(4) lies 4/1440 of a day after the
    // start.
    EXPECT_NEAR(Query->GetTrueValue(Rec.Data(), "Time").AsDateTime().Value, LogTime(4).Value, 1e-8);
}

TEST_F(TidaNexusQueryTest, NavigationAndBatches)
{
    auto Query = Exec("SELECT * FROM Lumerix_log ORDER BY Number");
    ASSERT_TRUE(Query);
    Query->First();
    EXPECT_EQ(CurrentOf(*Query), 1);
    Query->First();
    ASSERT_TRUE(Query->Next());
    EXPECT_EQ(CurrentOf(*Query), 2);
    // From record 10, Prior lands on 9; Move(20) would pass the end of ten records, so it fails.
    Query->Last();
    ASSERT_TRUE(Query->Prior());
    EXPECT_EQ(CurrentOf(*Query), 9);
    EXPECT_FALSE(Query->Move(20));

    // After reading record 5 a forward batch starts with it; the end comes with the records.
    Query->First();
    // Move(4) counts from record 1, so it lands on 5, and the batch of up to 10 holds six: 5 to
    // 10.
    ASSERT_TRUE(Query->Move(4));
    EXPECT_EQ(CurrentOf(*Query), 5);
    TRecords Recs(*Query, 10);
    int Read = 0;
    ASSERT_TRUE(Query->RecordsRead(Recs.Data(), 10, Read, false, rdForward));
    ASSERT_EQ(Read, 6);
    EXPECT_EQ(NumberOf(*Query, Recs.At(0)), 5);
    EXPECT_EQ(NumberOf(*Query, Recs.At(5)), 10);
    // A batch past the end returns false with nothing read, yet sets no error.
    EXPECT_FALSE(Query->RecordsRead(Recs.Data(), 10, Read, false, rdForward));
    EXPECT_EQ(Read, 0);
    EXPECT_EQ(Query->GetLastError().Number, idaNone);
    Query->Last();
    ASSERT_TRUE(Query->RecordsRead(Recs.Data(), 2, Read, false, rdBackward));
    EXPECT_EQ(NumberOf(*Query, Recs.At(0)), 10);
}

TEST_F(TidaNexusQueryTest, StatementWithoutRows)
{
    auto Query = Exec("UPDATE Lumerix_log SET Module = 9 WHERE Number <= 4");
    ASSERT_TRUE(Query);
    EXPECT_EQ(Query->GetRowsAffected(), 4);
    Query->First();
    // With no result set, navigation reports idaTblUnknown while reading reports idaTblEmpty.
    EXPECT_EQ(Query->GetLastError().Number, idaTblUnknown);
    TRecords Rec(*Query, 1);
    EXPECT_FALSE(Query->RecordRead(Rec.Data(), false));
    EXPECT_EQ(Query->GetRecordCount(), 0);
    EXPECT_EQ(Query->GetDataSet(), nullptr);
    EXPECT_EQ(Query->GetLastError().Number, idaTblEmpty);
}

TEST_F(TidaNexusQueryTest, FailuresOfTheStatement)
{
    struct TCase
    {
        const char* Sql;
        TidaErrorNumber Error;
    };
    // A syntax error, an unknown table and a DROP statement are all refused at prepare time with
    // the same number.
    const TCase Cases[] = {
        {"SELECT FROM WHERE", idaSqlCannotPrepare},
        {"SELECT * FROM Nothing", idaSqlCannotPrepare},
        {"DROP TABLE Lumerix_log", idaSqlCannotPrepare},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Sql);
        EXPECT_FALSE(FDatabase->ExecQuery("", Case.Sql, 10000));
        EXPECT_EQ(FDatabase->GetLastError().Number, Case.Error);
    }
}

TEST_F(TidaNexusQueryTest, NoKeysOnAResult)
{
    auto Query = Exec("SELECT * FROM Lumerix_log");
    ASSERT_TRUE(Query);
    Query->SetActiveIndex("");
    // A result has no indexes. Clearing the index is accepted, but naming one or applying a range
    // throws, and a seek fails with idaTblNoRecord.
    EXPECT_THROW(Query->SetActiveIndex("Number"), std::runtime_error);
    EXPECT_FALSE(Query->SeekF({3}, true));
    EXPECT_EQ(Query->GetLastError().Number, idaTblNoRecord);
    TRecords Rec(*Query, 1);
    EXPECT_FALSE(Query->RecordFind(Rec.Data(), false, 1));
    EXPECT_THROW(Query->RangeApplyF({}, {3}), std::runtime_error);
    Query->RangeClear();
    EXPECT_EQ(Query->GetLastError().Number, idaNone);
}

TEST_F(TidaNexusQueryTest, FiltersBookmarksAndDuplicates)
{
    auto Query = Exec("SELECT * FROM Lumerix_log");
    ASSERT_TRUE(Query);
    // Filters are kept by name. After the second apply of F there is still one filter, and
    // removing the unknown G succeeds. A bad expression adds none, an empty text brings back all
    // 10 records, and * removes every filter.
    ASSERT_TRUE(Query->FilterApply("F", "Number >= 6"));
    EXPECT_EQ(Query->GetRecordCount(), 5);
    ASSERT_TRUE(Query->FilterApply("F", "Number >= 9"));
    EXPECT_EQ(Query->GetRecordCount(), 2);
    EXPECT_TRUE(Query->FilterRemove("G"));
    EXPECT_FALSE(Query->FilterApply("G", "Number >>= 1"));
    EXPECT_EQ(Query->GetFilterCount(), 1);
    EXPECT_TRUE(Query->FilterApply("F", ""));
    EXPECT_EQ(Query->GetRecordCount(), 10);
    ASSERT_TRUE(Query->FilterApply("F", "Number < 3"));
    EXPECT_TRUE(Query->FilterRemove("*"));
    EXPECT_EQ(Query->GetFilterCount(), 0);
    EXPECT_EQ(Query->GetRecordCount(), 10);

    Query->First();
    // From record 1, Move(6) lands on record 7, whose bookmark the copy must reach from wherever
    // it stands.
    ASSERT_TRUE(Query->Move(6));
    QByteArray Mark;
    ASSERT_TRUE(Query->GetBookmark(Mark));
    auto Copy = Query->Duplicate();
    ASSERT_TRUE(Copy);
    // The copy is made without a query's naming: no name, no passwords.
    EXPECT_TRUE(Query->GetName().startsWith(QStringLiteral("TidaQuery(")));
    EXPECT_EQ(Copy->GetName(), QString());
    EXPECT_EQ(Copy->GetPassword(), QString());
    // A duplicate starts at its first record, not at the original's position.
    EXPECT_EQ(CurrentOf(*Copy), 1);
    Copy->Last();
    Copy->Move(0);
    ASSERT_TRUE(Copy->SetToBookmark(Mark));
    EXPECT_EQ(CurrentOf(*Copy), 7);
    // Moving the copy leaves the original on record 7.
    EXPECT_EQ(CurrentOf(*Query), 7);
}

}  // namespace
