/*
 * Checks cursor navigation, ranges, batch reads, bookmarks, writes through duplicate cursors, key
 * and value checks, text order, table streams, locks, blobs and auto-increment values on small
 * tables. RunStep turns a scenario's op string into one cursor call, and RunScenario checks each
 * step's code and, where given, the Number of the record it read. BatchNumbers reads batches until
 * a batch's status is not Ok. Scenarios within a test share one cursor, so each starts where the
 * previous one left it unless its first step places the cursor.
 */
#include "platform/nexus/NxCursor.h"
#include "tests/platform/nexus/NxFixture.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <random>

namespace {

// One step of a navigation scenario and what it must answer: a result and, for steps that land
// on a record, its Number.
struct TStep
{
    const char* Op;  // begin, end, next, prior, get, >=, <=, =first, =last
    double Key;  // the Time key of the key steps
    // Compared with the step's TnxResult code, so an unexpected code fails even when the Number is
    // right.
    quint32 Result;
    int Number;  // 0: not checked
};

struct TScenario
{
    const char* Name;
    std::vector<TStep> Steps;
};

TnxResult RunStep(TnxCursor& Cursor, const TStep& Step, TnxRecord& Record)
{
    const QByteArray Op(Step.Op);
    // The key is built for every step, though only the four key searches use it; field 5 is the
    // Time key.
    TnxRecord Key(Cursor.Dictionary());
    Key.SetRecordField(5, Step.Key);
    if (Op == "begin")
        return Cursor.SetToBegin();
    if (Op == "end")
        return Cursor.SetToEnd();
    if (Op == "next")
        return Cursor.RecordGetNext(nxltNoLock, &Record);
    if (Op == "prior")
        return Cursor.RecordGetPrior(nxltNoLock, &Record);
    if (Op == "get")
        return Cursor.RecordGet(nxltNoLock, &Record);
    // One key field and a 0 second count, as in every key search of this file.
    if (Op == ">=")
        return Cursor.SetToKey(skaGreaterEqual, 1, 0, Key);
    if (Op == "<=")
        return Cursor.SetToKey(skaSmallerEqual, 1, 0, Key);
    if (Op == "=first")
        return Cursor.SetToKey(skaEqualFirst, 1, 0, Key);
    if (Op == "=last")
        return Cursor.SetToKey(skaEqualLast, 1, 0, Key);
    // An unknown op answers nxeInvalidParameter, so a misspelt step fails at its result check.
    return nxeInvalidParameter;
}

void RunScenario(TnxCursor& Cursor, const TScenario& Scenario)
{
    SCOPED_TRACE(Scenario.Name);
    int StepNo = 0;
    for (const TStep& Step : Scenario.Steps) {
        // Steps are numbered from 1 in failure messages.
        SCOPED_TRACE(testing::Message() << "step " << ++StepNo << " " << Step.Op);
        TnxRecord Record;
        const TnxResult Result = RunStep(Cursor, Step, Record);
        EXPECT_EQ(Result.Code(), Step.Result);
        // Positioning steps give Number 0 and are not checked, nor is a step that failed.
        if (Step.Number != 0 && Result.Ok()) {
            EXPECT_EQ(std::get<qint64>(Record.GetRecordField(0)), Step.Number);
        }
    }
}

// Numbers read by batches of BatchSize until the batch status says the end was met.
std::vector<int> BatchNumbers(TnxCursor& Cursor, int BatchSize, bool Forward)
{
    std::vector<int> Numbers;
    // Guard caps the loop at 100 batches, in case the status never leaves Ok.
    for (int Guard = 0; Guard < 100; ++Guard) {
        TnxRecordBatch Batch;
        EXPECT_EQ(Cursor.RecordGetBatch(BatchSize, 10485760, false, Forward, Batch), nxeOk);
        for (const TnxRecord& Record : Batch.Records)
            Numbers.push_back(int(std::get<qint64>(Record.GetRecordField(0))));
        // The records of the last batch are kept before stopping. For example, five records in
        // batches of two give 1 and 2 (Ok), 3 and 4 (Ok), then 5 with Eof.
        if (Batch.Status != nxeOk)
            break;
    }
    return Numbers;
}

}  // namespace

class NxCursor : public TNxFixture
{
protected:
    // Five records; Time keys 10, 20, 20, 20, 30 for Numbers 1 to 5.
    void BuildNavigationTable()
    {
        // Numbers 2, 3 and 4 share key 20 and come back in that order, which the scenarios below
        // depend on.
        BuildLog({LogRecord(1, 10), LogRecord(2, 20), LogRecord(3, 20), LogRecord(4, 20),
            LogRecord(5, 30)});
    }
};

TEST_F(NxCursor, NavigationScenarios)
{
    BuildNavigationTable();
    auto Cursor = OpenCursor(QStringLiteral("Log"), QStringLiteral("Time"));
    // After Eof a get answers nxeNoCurrentRecord and a prior step gives the last record. A search
    // between keys lands between records: ">= 15" sits between 1 and 2, "<= 25" between 4 and 5. A
    // failed exact search leaves the cursor on its record.
    const TScenario Scenarios[] = {
        {"forward over duplicates",
            {{"begin", 0, nxeOk, 0}, {"next", 0, nxeOk, 1}, {"next", 0, nxeOk, 2},
                {"next", 0, nxeOk, 3}, {"next", 0, nxeOk, 4}, {"next", 0, nxeOk, 5},
                {"next", 0, nxeEof, 0}, {"get", 0, nxeNoCurrentRecord, 0}, {"prior", 0, nxeOk, 5}}},
        {"backward over duplicates",
            {{"end", 0, nxeOk, 0}, {"prior", 0, nxeOk, 5}, {"prior", 0, nxeOk, 4},
                {"prior", 0, nxeOk, 3}, {"prior", 0, nxeOk, 2}, {"prior", 0, nxeOk, 1},
                {"prior", 0, nxeBof, 0}, {"next", 0, nxeOk, 1}, {"get", 0, nxeOk, 1}}},
        {"between keys, both ways",
            {{">=", 15, nxeOk, 0}, {"next", 0, nxeOk, 2}, {">=", 15, nxeOk, 0},
                {"prior", 0, nxeOk, 1}, {"<=", 25, nxeOk, 0}, {"prior", 0, nxeOk, 4},
                {"<=", 25, nxeOk, 0}, {"next", 0, nxeOk, 5}}},
        {"on an existing key",
            {{">=", 20, nxeOk, 0}, {"next", 0, nxeOk, 2}, {"<=", 20, nxeOk, 0},
                {"prior", 0, nxeOk, 4}, {"=first", 20, nxeOk, 0}, {"next", 0, nxeOk, 2},
                {"=last", 20, nxeOk, 0}, {"prior", 0, nxeOk, 4}, {"next", 0, nxeOk, 5}}},
        {"missing key leaves the cursor",
            {{"begin", 0, nxeOk, 0}, {"next", 0, nxeOk, 1}, {"=first", 25, nxeRecordNotFound, 0},
                {"=last", 5, nxeRecordNotFound, 0}, {"get", 0, nxeOk, 1}}},
        {"beyond both ends",
            {{">=", 40, nxeOk, 0}, {"next", 0, nxeEof, 0}, {"<=", 5, nxeOk, 0},
                {"prior", 0, nxeBof, 0}}},
    };
    for (const TScenario& Scenario : Scenarios)
        RunScenario(*Cursor, Scenario);
}

TEST_F(NxCursor, NullKeysSortFirstAndAreWalkedBothWays)
{
    // Numbers 1 and 3 get a null Time key below; their 0 is overwritten.
    std::vector<TnxRecord> Records {
        LogRecord(1, 0), LogRecord(2, 10), LogRecord(3, 0), LogRecord(4, 20)};
    Records[0].SetRecordFieldNull(5);
    Records[2].SetRecordFieldNull(5);
    BuildLog(Records);
    auto Cursor = OpenCursor(QStringLiteral("Log"), QStringLiteral("Time"));
    ASSERT_EQ(Cursor->SetToBegin(), nxeOk);
    // Batches of one give the nulls first, in the order they were added, then keys 10 and 20.
    EXPECT_EQ(BatchNumbers(*Cursor, 1, true), (std::vector<int> {1, 3, 2, 4}));
    ASSERT_EQ(Cursor->SetToEnd(), nxeOk);
    EXPECT_EQ(BatchNumbers(*Cursor, 1, false), (std::vector<int> {4, 2, 3, 1}));
    RunScenario(*Cursor,
        {"around the nulls",
            {{">=", 10, nxeOk, 0}, {"prior", 0, nxeOk, 3}, {"prior", 0, nxeOk, 1},
                {"next", 0, nxeOk, 3}, {"next", 0, nxeOk, 2}}});
    // A key record with no field set is null in its key field, and skaEqualLast on it places the
    // cursor after the last null.
    TnxRecord Null(Cursor->Dictionary());
    ASSERT_EQ(Cursor->SetToKey(skaEqualLast, 1, 0, Null), nxeOk);
    RunScenario(*Cursor, {"after the nulls", {{"next", 0, nxeOk, 2}}});
    TnxRecord Ten(Cursor->Dictionary());
    Ten.SetRecordField(5, 10.0);
    qint64 Count = 0;
    // With no low bound and 10 inclusive as the high, the nulls 1 and 3 and the record with key 10
    // count, 3 in all.
    ASSERT_EQ(Cursor->RangeSet(nullptr, 1, 0, true, &Ten, 1, 0, true), nxeOk);
    ASSERT_EQ(Cursor->GetRecordCount(Count), nxeOk);
    EXPECT_EQ(Count, 3);
    // From 10 inclusive with no high bound, only Numbers 2 and 4 remain.
    ASSERT_EQ(Cursor->RangeSet(&Ten, 1, 0, true, nullptr, 1, 0, true), nxeOk);
    ASSERT_EQ(Cursor->GetRecordCount(Count), nxeOk);
    EXPECT_EQ(Count, 2);
    ASSERT_EQ(Cursor->SetToEnd(), nxeOk);
    // Walked backward, the range holds only 4 and 2, so no null is read.
    EXPECT_EQ(BatchNumbers(*Cursor, 5, false), (std::vector<int> {4, 2}));
}

TEST_F(NxCursor, EmptyTableAnswersEndAndNoRecord)
{
    // Begin, end and every step must answer sensibly with no record at all.
    BuildLog({});
    auto Cursor = OpenCursor(QStringLiteral("Log"), QStringLiteral("Time"));
    RunScenario(*Cursor,
        {"empty",
            {{"begin", 0, nxeOk, 0}, {"next", 0, nxeEof, 0}, {"get", 0, nxeNoCurrentRecord, 0},
                {"end", 0, nxeOk, 0}, {"prior", 0, nxeBof, 0},
                {"=first", 1, nxeRecordNotFound, 0}}});
    TnxRecordBatch Batch;
    ASSERT_EQ(Cursor->SetToBegin(), nxeOk);
    EXPECT_EQ(Cursor->RecordGetBatch(10, 10485760, false, true, Batch), nxeOk);
    // The call itself answers Ok; the end shows only in the batch's status, with no records.
    EXPECT_EQ(Batch.Status, quint32(nxeEof));
    EXPECT_TRUE(Batch.Records.empty());
    // Starts at -1 so that a count left untouched cannot pass as 0.
    qint64 Count = -1;
    EXPECT_EQ(Cursor->GetRecordCount(Count), nxeOk);
    EXPECT_EQ(Count, 0);
}

TEST_F(NxCursor, RangesWithOneBoundLimitNavigationAndCount)
{
    BuildNavigationTable();
    auto Cursor = OpenCursor(QStringLiteral("Log"), QStringLiteral("Time"));
    TnxRecord Bound(Cursor->Dictionary());
    Bound.SetRecordField(5, 20.0);
    struct TCase
    {
        const char* Name;
        bool Start;
        bool Inclusive;
        int First;
        int Last;
        qint64 Count;
    };
    // For example "after 20" excludes keys 20 themselves, leaving only Number 5 as first, last and
    // sole record.
    const TCase Cases[] = {
        {"from 20", true, true, 2, 5, 4},
        {"after 20", true, false, 5, 5, 1},
        {"up to 20", false, true, 1, 4, 4},
        {"below 20", false, false, 1, 1, 1},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Only one bound is passed, the other is null; both take the case's inclusive flag.
        ASSERT_EQ(Cursor->RangeSet(Case.Start ? &Bound : nullptr, 1, 0, Case.Inclusive,
                      Case.Start ? nullptr : &Bound, 1, 0, Case.Inclusive),
            nxeOk);
        RunScenario(*Cursor,
            {"first and last",
                {{"begin", 0, nxeOk, 0}, {"next", 0, nxeOk, Case.First}, {"end", 0, nxeOk, 0},
                    {"prior", 0, nxeOk, Case.Last}}});
        // A key outside the range still lands inside it.
        RunScenario(*Cursor,
            {"key outside",
                {{">=", 0, nxeOk, 0}, {"next", 0, nxeOk, Case.First}, {"<=", 99, nxeOk, 0},
                    {"prior", 0, nxeOk, Case.Last}}});
        qint64 Count = 0;
        EXPECT_EQ(Cursor->GetRecordCount(Count), nxeOk);
        EXPECT_EQ(Count, Case.Count);
        ASSERT_EQ(Cursor->SetToBegin(), nxeOk);
        // Batches of two must read exactly the counted records, so batch reads keep to the range
        // too.
        const std::vector<int> Numbers = BatchNumbers(*Cursor, 2, true);
        EXPECT_EQ(qint64(Numbers.size()), Case.Count);
    }
    // Without a range all five records count again.
    ASSERT_EQ(Cursor->RangeReset(), nxeOk);
    qint64 Count = 0;
    EXPECT_EQ(Cursor->GetRecordCount(Count), nxeOk);
    EXPECT_EQ(Count, 5);
}

TEST_F(NxCursor, DeleteRecordsRemovesTheRangeOnly)
{
    BuildNavigationTable();
    auto Cursor = OpenCursor(QStringLiteral("Log"), QStringLiteral("Time"));
    TnxRecord Low(Cursor->Dictionary());
    Low.SetRecordField(5, 20.0);
    TnxRecord High(Cursor->Dictionary());
    High.SetRecordField(5, 25.0);
    // Keys 20 to 25, both inclusive, cover Numbers 2, 3 and 4.
    ASSERT_EQ(Cursor->RangeSet(&Low, 1, 0, true, &High, 1, 0, true), nxeOk);
    ASSERT_EQ(Cursor->DeleteRecords(), nxeOk);
    ASSERT_EQ(Cursor->RangeReset(), nxeOk);
    ASSERT_EQ(Cursor->SetToBegin(), nxeOk);
    // Only the records outside the range survive, in Time order.
    EXPECT_EQ(BatchNumbers(*Cursor, 10, true), (std::vector<int> {1, 5}));
}

TEST_F(NxCursor, BatchesReadBothWaysStopAtTheSizeLimitAndContinue)
{
    BuildNavigationTable();
    auto Cursor = OpenCursor(QStringLiteral("Log"), QStringLiteral("Time"));
    ASSERT_EQ(Cursor->SetToBegin(), nxeOk);
    // Batches of two forward and of three backward both give every record once, whether or not the
    // last batch is full.
    EXPECT_EQ(BatchNumbers(*Cursor, 2, true), (std::vector<int> {1, 2, 3, 4, 5}));
    ASSERT_EQ(Cursor->SetToEnd(), nxeOk);
    EXPECT_EQ(BatchNumbers(*Cursor, 3, false), (std::vector<int> {5, 4, 3, 2, 1}));

    // Room for two records of nominal size: the batch stops there although ten were asked.
    const qint64 RecordSize = Cursor->Dictionary().RecordLength() + 4;
    ASSERT_EQ(Cursor->SetToBegin(), nxeOk);
    TnxRecordBatch Batch;
    // One byte beyond two nominal record sizes leaves no room for a third, so the batch stops at 2
    // with status Ok.
    ASSERT_EQ(Cursor->RecordGetBatch(10, 2 * RecordSize + 1, false, true, Batch), nxeOk);
    EXPECT_EQ(Batch.Records.size(), 2u);
    EXPECT_EQ(Batch.Status, quint32(nxeOk));
    // A limit below one record still gives one.
    ASSERT_EQ(Cursor->RecordGetBatch(10, 1, false, true, Batch), nxeOk);
    ASSERT_EQ(Batch.Records.size(), 1u);
    // The previous batch left the cursor on 2, so this one starts at 3.
    EXPECT_EQ(NumberOf(Batch.Records[0]), 3);
    // The cursor stands on the last record of the batch.
    TnxRecord Current;
    ASSERT_EQ(Cursor->RecordGet(nxltNoLock, &Current), nxeOk);
    EXPECT_EQ(NumberOf(Current), 3);
    // The remaining 4 and 5 come with Eof, since this batch met the end.
    ASSERT_EQ(Cursor->RecordGetBatch(10, 10485760, false, true, Batch), nxeOk);
    EXPECT_EQ(Batch.Status, quint32(nxeEof));
    ASSERT_EQ(Batch.Records.size(), 2u);
    EXPECT_EQ(NumberOf(Batch.Records[0]), 4);

    // A batch filled by the last records has not looked past them: the end shows in the next.
    ASSERT_EQ(Cursor->SetToBegin(), nxeOk);
    ASSERT_EQ(Cursor->RecordGetBatch(5, 10485760, false, true, Batch), nxeOk);
    EXPECT_EQ(Batch.Records.size(), 5u);
    EXPECT_EQ(Batch.Status, quint32(nxeOk));
    ASSERT_EQ(Cursor->RecordGetBatch(5, 10485760, false, true, Batch), nxeOk);
    EXPECT_EQ(Batch.Records.size(), 0u);
    EXPECT_EQ(Batch.Status, quint32(nxeEof));
}

TEST_F(NxCursor, BookmarksSurviveIndexChangesButNotDeletion)
{
    BuildNavigationTable();
    auto Cursor = OpenCursor(QStringLiteral("Log"), QStringLiteral("Time"));
    RunScenario(*Cursor,
        {"to 3", {{"=first", 20, nxeOk, 0}, {"next", 0, nxeOk, 2}, {"next", 0, nxeOk, 3}}});
    QByteArray Bookmark;
    ASSERT_EQ(Cursor->GetBookmark(Bookmark), nxeOk);
    // A bookmark has the length that BookmarkSize reports.
    EXPECT_EQ(Bookmark.size(), Cursor->BookmarkSize());
    // The bookmark still finds Number 3 in the Number index, and the next record there is 4 rather
    // than the next Time key.
    ASSERT_EQ(Cursor->SwitchToIndex(QStringLiteral("Number"), 0, false), nxeOk);
    ASSERT_EQ(Cursor->SetToBookmark(Bookmark), nxeOk);
    RunScenario(*Cursor, {"on 3 by number", {{"get", 0, nxeOk, 3}, {"next", 0, nxeOk, 4}}});
    ASSERT_EQ(Cursor->SetToBookmark(Bookmark), nxeOk);
    ASSERT_EQ(Cursor->RecordDelete(), nxeOk);
    // Once the record is deleted, its bookmark answers nxeRecordNotFound.
    EXPECT_EQ(Cursor->SetToBookmark(Bookmark), nxeRecordNotFound);
    // A string this cursor did not produce as a bookmark answers nxeInvalidParameter rather than
    // not found.
    EXPECT_EQ(Cursor->SetToBookmark("short"), nxeInvalidParameter);
}

TEST_F(NxCursor, ARecordDeletedUnderTheCursorDoesNotBreakNextOrPrior)
{
    BuildNavigationTable();
    auto Cursor = OpenCursor(QStringLiteral("Log"), QStringLiteral("Time"));
    RunScenario(*Cursor,
        {"to 3", {{"=first", 20, nxeOk, 0}, {"next", 0, nxeOk, 2}, {"next", 0, nxeOk, 3}}});
    std::unique_ptr<TnxCursor> Other;
    // The duplicate stands on the same record, Number 3, so its delete removes the record under
    // the first cursor.
    ASSERT_EQ(Cursor->Duplicate(omReadWrite, Other), nxeOk);
    ASSERT_EQ(Other->RecordDelete(), nxeOk);
    RunScenario(*Cursor,
        {"after the delete",
            {{"get", 0, nxeRecordNotFound, 0}, {"next", 0, nxeOk, 4}, {"prior", 0, nxeOk, 2}}});
}

TEST_F(NxCursor, ADuplicateSeesTheWritesOfItsOriginal)
{
    BuildNavigationTable();
    auto Cursor = OpenCursor(QStringLiteral("Log"));
    std::unique_ptr<TnxCursor> Duplicate;
    // The duplicate only reads; the insert at the end checks that it refuses to write.
    ASSERT_EQ(Cursor->Duplicate(omReadOnly, Duplicate), nxeOk);
    ASSERT_EQ(Cursor->RecordInsert(nxltNoLock, LogRecord(6, 40)), nxeOk);
    qint64 Count = 0;
    ASSERT_EQ(Duplicate->GetRecordCount(Count), nxeOk);
    // The insert through the original shows at once in the duplicate's count and in its last
    // record.
    EXPECT_EQ(Count, 6);
    RunScenario(*Duplicate, {"new last", {{"end", 0, nxeOk, 0}, {"prior", 0, nxeOk, 6}}});

    TnxRecord Changed = LogRecord(6, 40, QStringLiteral("Nový"));
    // The original stands on Number 6 after its insert, so the modify changes that record, the one
    // the duplicate stands on after its prior step.
    ASSERT_EQ(Cursor->RecordModify(Changed, false), nxeOk);
    TnxRecord Read;
    ASSERT_EQ(Duplicate->RecordGet(nxltNoLock, &Read), nxeOk);
    EXPECT_EQ(std::get<QString>(Read.GetRecordField(3)), QStringLiteral("Nový"));
    EXPECT_EQ(Duplicate->RecordInsert(nxltNoLock, LogRecord(7, 50)), nxeCursorReadOnly);
}

TEST_F(NxCursor, ModifyMovesTheCursorWithTheRecordsKey)
{
    BuildNavigationTable();
    auto Cursor = OpenCursor(QStringLiteral("Log"), QStringLiteral("Time"));
    RunScenario(*Cursor, {"to 1", {{"begin", 0, nxeOk, 0}, {"next", 0, nxeOk, 1}}});
    // The cursor stood on Number 1; the new key 25 puts the record between keys 20 and 30.
    ASSERT_EQ(Cursor->RecordModify(LogRecord(1, 25), false), nxeOk);
    RunScenario(*Cursor,
        {"between 4 and 5",
            {{"next", 0, nxeOk, 5}, {"prior", 0, nxeOk, 1}, {"prior", 0, nxeOk, 4}}});
}

TEST_F(NxCursor, UniqueKeysAreEnforcedAndABatchIsAddedWholeOrNotAtAll)
{
    BuildNavigationTable();
    auto Cursor = OpenCursor(QStringLiteral("Log"));
    // Number 3 already exists, so the Number key refuses it.
    EXPECT_EQ(Cursor->RecordInsert(nxltNoLock, LogRecord(3, 99)), nxeKeyViolation);
    // Number 2 in the third record breaks the batch, and the count after it shows that 10 and 11
    // were not kept either.
    EXPECT_EQ(Cursor->RecordInsertBatch({LogRecord(10, 1), LogRecord(11, 1), LogRecord(2, 1)}),
        nxeKeyViolation);
    qint64 Count = 0;
    ASSERT_EQ(Cursor->GetRecordCount(Count), nxeOk);
    EXPECT_EQ(Count, 5);
    TnxRecord Wrong = LogRecord(12, 1);
    Wrong.SetRecordField(1, qint64(256));
    // A value out of range in the second record also refuses the first one.
    EXPECT_EQ(Cursor->RecordInsertBatch({LogRecord(13, 1), Wrong}), nxeValueOutOfRange);
    ASSERT_EQ(Cursor->GetRecordCount(Count), nxeOk);
    EXPECT_EQ(Count, 5);

    // A batch after the failed ones is written with its own values: a null after a text stays
    // null, nothing of the records before is left bound.
    TnxRecord NoProject = LogRecord(21, 1);
    NoProject.SetRecordFieldNull(3);
    ASSERT_EQ(Cursor->RecordInsertBatch({LogRecord(20, 1, QStringLiteral("hrad")), NoProject}),
        nxeOk);
    ASSERT_EQ(Cursor->GetRecordCount(Count), nxeOk);
    EXPECT_EQ(Count, 7);
    TnxRecord Record;
    // After a batch insert the cursor stands on the batch's last record, 21.
    ASSERT_EQ(Cursor->RecordGet(nxltNoLock, &Record), nxeOk);
    EXPECT_EQ(NumberOf(Record), 21);
    EXPECT_TRUE(Record.IsRecordFieldNull(3));
    // In record order the record before 21 is 20, the first record of the same batch.
    ASSERT_EQ(Cursor->RecordGetPrior(nxltNoLock, &Record), nxeOk);
    EXPECT_EQ(NumberOf(Record), 20);
    EXPECT_EQ(Record.GetRecordField(3), TnxValue(QStringLiteral("hrad")));
}

TEST_F(NxCursor, CzechTextKeysOrderAndSearchIgnoringCase)
{
    BuildLog({LogRecord(1, 1, QStringLiteral("hrad")), LogRecord(2, 1, QStringLiteral("Čáp")),
        LogRecord(3, 1, QStringLiteral("chata")), LogRecord(4, 1, QStringLiteral("cap")),
        LogRecord(5, 1, QStringLiteral("čáp")), LogRecord(6, 1, QStringLiteral("Hrad"))});
    auto Cursor = OpenCursor(QStringLiteral("Log"), QStringLiteral("Project"));
    ASSERT_EQ(Cursor->SetToBegin(), nxeOk);
    // c < č < h < ch; equal keys (letter case ignored) in the order they were added.
    EXPECT_EQ(BatchNumbers(*Cursor, 10, true), (std::vector<int> {4, 2, 5, 1, 6, 3}));

    TnxRecord Key(Cursor->Dictionary());
    Key.SetRecordField(3, QStringLiteral("ČÁP"));
    // "ČÁP" matches both spellings when case is ignored, so placing after the last equal key and
    // stepping back gives 5.
    ASSERT_EQ(Cursor->SetToKey(skaEqualLast, 1, 0, Key), nxeOk);
    TnxRecord Record;
    ASSERT_EQ(Cursor->RecordGetPrior(nxltNoLock, &Record), nxeOk);
    EXPECT_EQ(NumberOf(Record), 5);
    // Only the first two characters count: "hr" finds "hrad".
    Key.SetRecordField(3, QStringLiteral("HRxx"));
    // With the last argument true the first match, Number 1, is answered; with false the search
    // goes on to the next match, 6, and a further call finds none.
    ASSERT_EQ(Cursor->RecordGetForKey(1, 2, Key, &Record, true), nxeOk);
    EXPECT_EQ(NumberOf(Record), 1);
    ASSERT_EQ(Cursor->RecordGetForKey(1, 2, Key, &Record, false), nxeOk);
    EXPECT_EQ(NumberOf(Record), 6);
    EXPECT_EQ(Cursor->RecordGetForKey(1, 2, Key, &Record, false), nxeRecordNotFound);
    Key.SetRecordField(3, QStringLiteral("cha"));
    // With a count of 0 the whole text is compared, so "cha" does not match "chata".
    EXPECT_EQ(Cursor->RecordGetForKey(1, 0, Key, &Record, true), nxeRecordNotFound);
}

TEST_F(NxCursor, TableStreamsKeepTheDictionaryReadOnly)
{
    BuildLog({});
    auto Cursor = OpenCursor(QStringLiteral("Log"));
    ASSERT_EQ(Cursor->TableStreamWrite(QStringLiteral("INFO"), "file-type=70"), nxeOk);
    // Stream names ignore letter case: this write replaces the content of "INFO" while the name
    // keeps its first spelling, as the list shows.
    ASSERT_EQ(Cursor->TableStreamWrite(QStringLiteral("info"), "file-type=71"), nxeOk);
    ASSERT_EQ(Cursor->TableStreamWrite(QStringLiteral("Extra"), QByteArray()), nxeOk);
    QByteArray Data;
    ASSERT_EQ(Cursor->TableStreamRead(QStringLiteral("Info"), Data), nxeOk);
    EXPECT_EQ(Data, QByteArray("file-type=71"));
    // Reading a stream that does not exist answers Ok with empty data.
    ASSERT_EQ(Cursor->TableStreamRead(QStringLiteral("Missing"), Data), nxeOk);
    EXPECT_TRUE(Data.isEmpty());
    ASSERT_EQ(Cursor->TableStreamRead(QStringLiteral("dict"), Data), nxeOk);
    TnxDataDictionary Dictionary;
    // The reserved stream holds the table's dictionary as text that TnxDataDictionary can parse.
    EXPECT_TRUE(Dictionary.FromText(Data));
    // Writing and deleting the reserved stream are refused under any spelling.
    EXPECT_EQ(Cursor->TableStreamWrite(QStringLiteral("Dict"), "x"), nxeReservedStream);
    EXPECT_EQ(Cursor->TableStreamDelete(QStringLiteral("DICT")), nxeReservedStream);
    QStringList Names;
    ASSERT_EQ(Cursor->TableStreamList(Names), nxeOk);
    // The list shows each name in its stored spelling, in this order.
    EXPECT_EQ(Names, (QStringList {"DICT", "Extra", "INFO"}));
    ASSERT_EQ(Cursor->TableStreamDelete(QStringLiteral("extra")), nxeOk);
    ASSERT_EQ(Cursor->TableStreamList(Names), nxeOk);
    EXPECT_EQ(Names, (QStringList {"DICT", "INFO"}));
}

TEST_F(NxCursor, LocksOfOneCursorStopTheWritesOfAnother)
{
    BuildNavigationTable();
    auto Cursor = OpenCursor(QStringLiteral("Log"));
    RunScenario(*Cursor, {"to 1", {{"begin", 0, nxeOk, 0}, {"next", 0, nxeOk, 1}}});
    std::unique_ptr<TnxCursor> Other;
    ASSERT_EQ(Cursor->Duplicate(omReadWrite, Other), nxeOk);
    // A read with a write lock and no record buffer only locks Number 1, the record both cursors
    // stand on.
    ASSERT_EQ(Cursor->RecordGet(nxltWriteLock, nullptr), nxeOk);
    TnxLockPresent Present = lpNotAtAll;
    ASSERT_EQ(Other->RecordIsLocked(nxltWriteLock, Present), nxeOk);
    EXPECT_EQ(Present, lpYesAnother);
    // The duplicate's delete of the locked record waits and answers nxeTimeout.
    EXPECT_EQ(Other->RecordDelete(), nxeTimeout);
    ASSERT_EQ(Cursor->RecordRelLock(true), nxeOk);
    ASSERT_EQ(Cursor->TableLockAcquire(nxltWriteLock), nxeOk);
    ASSERT_EQ(Other->TableIsLocked(nxltWriteLock, Present), nxeOk);
    EXPECT_EQ(Present, lpYesAnother);
    // While the table is write-locked, both the other cursor's insert and its read lock time out.
    EXPECT_EQ(Other->RecordInsert(nxltNoLock, LogRecord(9, 1)), nxeTimeout);
    EXPECT_EQ(Other->TableLockAcquire(nxltReadLock), nxeTimeout);
    ASSERT_EQ(Cursor->TableLockRelease(nxltWriteLock, true), nxeOk);
    // Once the table lock is released, the duplicate's delete of Number 1 goes through.
    EXPECT_EQ(Other->RecordDelete(), nxeOk);
}

// ---------------------------------------------------------------------------------------------
// Every field type

namespace {

struct TTypeCase
{
    const char* Name;
    TnxFieldType Type;
    // The field's length for byte arrays and strings; 0 for every other type.
    quint32 Units;
    TnxValue Value;  // stored and read back unchanged
    TnxValue TooLarge;  // refused with nxeValueOutOfRange (null: no such value)
};

std::vector<TTypeCase> TypeCases()
{
    const QByteArray Ansi("\xE8\x9A\xFD", 3);  // "čšý" in Windows-1250
    // Large enough to need more than one chunk of the blob field, with a repeating pattern that
    // wraps through char.
    QByteArray Bytes(300000, '\0');
    for (int Byte = 0; Byte < Bytes.size(); ++Byte)
        Bytes[Byte] = char(Byte * 7);
    const QString Wide = QStringLiteral("Příliš žluťoučký kůň");
    // Each case's position is its field number in EveryTypeDictionary, so AutoInc is field 10.
    // Values sit at the edges of each type's range, and the refused values lie just outside, above
    // or below (Word16 refuses -1). The Single value is rounded through float first so that it
    // reads back equal.
    return {
        {"Boolean", nxtBoolean, 0, qint64(1), TnxValue(QString("x"))},
        {"Char", nxtChar, 0, QByteArray("\xE8"), QByteArray("ab")},
        {"WideChar", nxtWideChar, 0, QStringLiteral("ř"), QStringLiteral("ab")},
        {"Byte", nxtByte, 0, qint64(255), qint64(256)},
        {"Word16", nxtWord16, 0, qint64(65535), qint64(-1)},
        {"Word32", nxtWord32, 0, qint64(4294967295LL), qint64(4294967296LL)},
        {"Int8", nxtInt8, 0, qint64(-128), qint64(128)},
        {"Int16", nxtInt16, 0, qint64(-32768), qint64(32768)},
        {"Int32", nxtInt32, 0, qint64(-2147483647 - 1), qint64(2147483648LL)},
        {"Int64", nxtInt64, 0, qint64(std::numeric_limits<qint64>::min()), 1.5},
        {"AutoInc", nxtAutoInc, 0, qint64(7), qint64(-1)},
        {"Single", nxtSingle, 0, double(float(1.1)), 1e300},
        {"Double", nxtDouble, 0, 0.1, QByteArray("x")},
        {"Extended", nxtExtended, 0, -1e300, {}},
        {"Currency", nxtCurrency, 0, 12.5, {}},
        {"Date", nxtDate, 0, qint64(693594 + 45000), qint64(1) << 40},
        {"Time", nxtTime, 0, qint64(86399999), {}},
        {"DateTime", nxtDateTime, 0, (693594.0 + 45000.5) * 86400000.0, {}},
        {"ByteArray", nxtByteArray, 4, QByteArray("\0\1\2\3", 4), QByteArray("12345")},
        {"ShortString", nxtShortString, 10, Ansi, QByteArray(11, 'x')},
        {"NullString", nxtNullString, 10, QByteArray("abc"), QByteArray(11, 'x')},
        {"WideString", nxtWideString, 20, Wide, QString(21, u'x')},
        {"Blob", nxtBlob, 0, Bytes, {}},
        {"BlobGraphic", nxtBlobGraphic, 0, QByteArray("GIF89a"), {}},
        {"BlobMemo", nxtBlobMemo, 0, Ansi + QByteArray(" memo"), {}},
        {"BlobWideMemo", nxtBlobWideMemo, 0,
            QByteArray(reinterpret_cast<const char*>(Wide.utf16()), Wide.size() * 2), {}},
    };
}

// One field per case, in the order of TypeCases and named after it, so field numbers match case
// positions.
TnxDataDictionary EveryTypeDictionary()
{
    TnxDataDictionary Dictionary;
    for (const TTypeCase& Case : TypeCases())
        Dictionary.AddField(Case.Name, {}, Case.Type, Case.Units, 0, false);
    return Dictionary;
}

}  // namespace

TEST_F(NxCursor, EveryFieldTypeSurvivesAReopenedTable)
{
    const std::vector<TTypeCase> Cases = TypeCases();
    ASSERT_EQ(
        FDatabase->TableBuild(false, QStringLiteral("Types"), {}, EveryTypeDictionary()), nxeOk);
    {
        auto Cursor = OpenCursor(QStringLiteral("Types"));
        TnxRecord Record(Cursor->Dictionary());
        for (size_t FieldNo = 0; FieldNo < Cases.size(); ++FieldNo)
            Record.SetRecordField(int(FieldNo), Cases[FieldNo].Value);
        ASSERT_EQ(Cursor->RecordInsert(nxltNoLock, Record), nxeOk);
        // Only the AutoInc field, 10, gets a value; every other field of this record stays null.
        TnxRecord Nulls(Cursor->Dictionary());
        Nulls.SetRecordField(10, qint64(8));
        ASSERT_EQ(Cursor->RecordInsert(nxltNoLock, Nulls), nxeOk);
        for (size_t FieldNo = 0; FieldNo < Cases.size(); ++FieldNo) {
            if (NxIsNull(Cases[FieldNo].TooLarge))
                continue;
            SCOPED_TRACE(Cases[FieldNo].Name);
            // Each refused record differs from the good one in a single field, so each code
            // belongs to that type alone.
            TnxRecord Bad = Record;
            Bad.SetRecordField(int(FieldNo), Cases[FieldNo].TooLarge);
            EXPECT_EQ(Cursor->RecordInsert(nxltNoLock, Bad), nxeValueOutOfRange);
        }
    }
    // Closes the database, then reopens the same file through a new engine and session, replacing
    // FDatabase, so the values must come back from storage.
    FDatabase.reset();
    TnxServerEngine Engine;
    ASSERT_EQ(Engine.SetActive(true), nxeOk);
    std::unique_ptr<TnxSession> Session;
    ASSERT_EQ(Engine.SessionOpen(Session, {}, {}, {}, 0), nxeOk);
    ASSERT_EQ(Session->AliasAdd(QStringLiteral("Again"), FScratch.File("db"), true), nxeOk);
    ASSERT_EQ(Session->DatabaseOpen(
                  nxakName, QStringLiteral("Again"), omReadWrite, smShared, 0, FDatabase),
        nxeOk);
    auto Cursor = OpenCursor(QStringLiteral("Types"));
    ASSERT_EQ(Cursor->SetToBegin(), nxeOk);
    TnxRecordBatch Batch;
    // With the third argument true, as the blob test below also uses, blob fields come back
    // holding their content, which the comparison with the stored values needs.
    ASSERT_EQ(Cursor->RecordGetBatch(10, 10485760, true, true, Batch), nxeOk);
    ASSERT_EQ(Batch.Records.size(), 2u);
    for (size_t FieldNo = 0; FieldNo < Cases.size(); ++FieldNo) {
        SCOPED_TRACE(Cases[FieldNo].Name);
        EXPECT_TRUE(Batch.Records[0].GetRecordField(int(FieldNo)) == Cases[FieldNo].Value);
        // Field 10 was given 8 in the record of nulls, so it is checked apart.
        if (FieldNo != 10) {
            EXPECT_TRUE(Batch.Records[1].IsRecordFieldNull(int(FieldNo)));
        }
    }
    EXPECT_TRUE(Batch.Records[1].GetRecordField(10) == TnxValue(qint64(8)));
}

TEST_F(NxCursor, BlobsMoveInChunksAndChangeWithTheirRecord)
{
    TnxDataDictionary Dictionary;
    Dictionary.AddField("Id", {}, nxtInt32, 0, 0, false);
    Dictionary.AddField("Data", {}, nxtBlob, 0, 0, false);
    ASSERT_EQ(FDatabase->TableBuild(false, QStringLiteral("Blobs"), {}, Dictionary), nxeOk);
    auto Cursor = OpenCursor(QStringLiteral("Blobs"));
    QByteArray Content(300000, '\0');
    for (int Byte = 0; Byte < Content.size(); ++Byte)
        Content[Byte] = char(Byte % 251);

    TnxRecord Record(Dictionary);
    Record.SetRecordField(0, qint64(1));
    qint64 BlobNo = 0;
    ASSERT_EQ(Cursor->BlobCreate(1, BlobNo), nxeOk);
    // 131072-byte chunks: 300000 bytes give two full chunks and 37856 bytes left over, the pieces
    // read back below.
    for (int Offset = 0; Offset < Content.size(); Offset += 131072)
        ASSERT_EQ(
            Cursor->BlobWrite(1, BlobNo, quint64(Offset), Content.mid(Offset, 131072)), nxeOk);
    // The record stores the blob's number in its Data field.
    Record.SetRecordField(1, BlobNo);
    ASSERT_EQ(Cursor->RecordInsert(nxltNoLock, Record), nxeOk);

    TnxRecord Read;
    ASSERT_EQ(Cursor->RecordGet(nxltNoLock, &Read), nxeOk);
    const qint64 Stored = std::get<qint64>(Read.GetRecordField(1));
    QByteArray Back;
    std::vector<int> Pieces;
    for (;;) {
        QByteArray Piece;
        // Each read starts where the data read so far ends and asks for one chunk; nxeEndOfBlob
        // ends the loop.
        const TnxResult Result = Cursor->BlobRead(1, Stored, quint64(Back.size()), 131072, Piece);
        if (Result == nxeEndOfBlob)
            break;
        ASSERT_EQ(Result, nxeOk);
        Pieces.push_back(int(Piece.size()));
        Back += Piece;
    }
    EXPECT_EQ(Pieces, (std::vector<int> {131072, 131072, 37856}));
    EXPECT_EQ(Back, Content);

    // Rewritten through the stored number: the change shows only after the modify.
    ASSERT_EQ(Cursor->BlobTruncate(1, Stored, 0), nxeOk);
    ASSERT_EQ(Cursor->BlobWrite(1, Stored, 0, "new"), nxeOk);
    // Read still holds the stored blob number, so the modify takes in the rewritten blob.
    ASSERT_EQ(Cursor->RecordModify(Read, false), nxeOk);
    TnxRecordBatch Batch;
    ASSERT_EQ(Cursor->SetToBegin(), nxeOk);
    ASSERT_EQ(Cursor->RecordGetBatch(1, 10485760, true, true, Batch), nxeOk);
    EXPECT_TRUE(Batch.Records.at(0).GetRecordField(1) == TnxValue(QByteArray("new")));

    // A modify without the blob number leaves the blob out; one with the field null frees it.
    Read.SetRecordField(0, qint64(2));
    ASSERT_EQ(Cursor->RecordModify(Read, false), nxeOk);
    ASSERT_EQ(Cursor->RecordGet(nxltNoLock, &Read), nxeOk);
    // The modify kept the blob field set.
    EXPECT_FALSE(Read.IsRecordFieldNull(1));
    ASSERT_EQ(Cursor->BlobFree(1, Stored), nxeOk);
    Read.SetRecordFieldNull(1);
    ASSERT_EQ(Cursor->RecordModify(Read, false), nxeOk);
    ASSERT_EQ(Cursor->RecordGet(nxltNoLock, &Read), nxeOk);
    EXPECT_TRUE(Read.IsRecordFieldNull(1));
    QByteArray Piece;
    // A freed blob number answers nxeInvalidBlob.
    EXPECT_EQ(Cursor->BlobRead(1, Stored, 0, 10, Piece), nxeInvalidBlob);
}

TEST_F(NxCursor, AutoIncrementValuesContinueAfterReopening)
{
    TnxDataDictionary Dictionary;
    Dictionary.AddField("Id", {}, nxtAutoInc, 0, 0, false);
    Dictionary.AddField("Text", {}, nxtWideString, 10, 0, false);
    ASSERT_EQ(FDatabase->TableBuild(false, QStringLiteral("Auto"), {}, Dictionary), nxeOk);
    // Every insert uses a new cursor and deletes its record, so the values show that the counter
    // carries over between cursors and is not lowered by deletes.
    auto Insert = [&](qint64 Id) {
        auto Cursor = OpenCursor(QStringLiteral("Auto"));
        TnxRecord Record(Dictionary);
        Record.SetRecordField(0, Id);
        EXPECT_EQ(Cursor->RecordInsert(nxltNoLock, Record), nxeOk);
        TnxRecord Read;
        EXPECT_EQ(Cursor->RecordGet(nxltNoLock, &Read), nxeOk);
        const qint64 Given = std::get<qint64>(Read.GetRecordField(0));
        EXPECT_EQ(Cursor->RecordDelete(), nxeOk);
        return Given;
    };
    EXPECT_EQ(Insert(0), 1);
    EXPECT_EQ(Insert(0), 2);
    // A given value is kept and moves the counter on: the next 0 gets 11.
    EXPECT_EQ(Insert(10), 10);
    EXPECT_EQ(Insert(0), 11);
}

// A batch goes in statements of 256 records, then of 16, and the rest one by one: 300 records cover
// all three.
// Each record keeps its own values, and auto-increment values are handed out in the batch's order,
// a given value moving the counter on.
TEST_F(NxCursor, ALongBatchKeepsEachRecordsValuesAndItsAutoIncrementOrder)
{
    TnxDataDictionary Dictionary;
    Dictionary.AddField("Id", {}, nxtAutoInc, 0, 0, false);
    Dictionary.AddField("Text", {}, nxtWideString, 10, 0, false);
    ASSERT_EQ(FDatabase->TableBuild(false, QStringLiteral("Auto"), {}, Dictionary), nxeOk);
    auto Cursor = OpenCursor(QStringLiteral("Auto"));
    constexpr int kCount = 300;
    std::vector<TnxRecord> Records;
    for (int Index = 0; Index < kCount; ++Index) {
        TnxRecord Record(Dictionary);
        // Every record asks for a new value except the one at index 20, which gives 100.
        Record.SetRecordField(0, qint64(Index == 20 ? 100 : 0));
        // Indexes 3, 8, 13 and so on leave the text null, so nulls follow texts within every
        // statement size.
        if (Index % 5 != 3)
            Record.SetRecordField(1, QStringLiteral("z%1").arg(Index));
        Records.push_back(Record);
    }
    ASSERT_EQ(Cursor->RecordInsertBatch(Records), nxeOk);
    ASSERT_EQ(Cursor->SetToBegin(), nxeOk);
    TnxRecord Read;
    for (int Index = 0; Index < kCount; ++Index) {
        SCOPED_TRACE(Index);
        ASSERT_EQ(Cursor->RecordGetNext(nxltNoLock, &Read), nxeOk);
        // Indexes 0 to 19 get 1 to 20, then index 20 gets 100 and each later one the next value,
        // so index 299 gets 379.
        const qint64 Id = Index < 20 ? Index + 1 : 100 + (Index - 20);
        EXPECT_EQ(std::get<qint64>(Read.GetRecordField(0)), Id);
        if (Index % 5 == 3)
            EXPECT_TRUE(Read.IsRecordFieldNull(1));
        else
            EXPECT_EQ(Read.GetRecordField(1), TnxValue(QStringLiteral("z%1").arg(Index)));
    }
    // Exactly 300 records, nothing more.
    EXPECT_EQ(Cursor->RecordGetNext(nxltNoLock, &Read), nxeEof);
}

// A batch on a unique index takes its last record's number from its keys; one on an index with
// duplicates reads it with every row. Both must read the same records and leave the cursor on
// the same record, with the same status, whatever the nulls among the keys, the filters, the
// range, the direction and the limits.
TEST_F(NxCursor, BatchesOnAUniqueIndexReadAndStandAsOnOneWithDuplicates)
{
    TnxDataDictionary Dictionary;
    Dictionary.AddField("Id", {}, nxtInt32, 0, 0, false);
    Dictionary.AddField("K", {}, nxtInt32, 0, 0, false);
    Dictionary.AddField("T", {}, nxtWideString, 8, 0, false);
    Dictionary.AddField("V", {}, nxtInt32, 0, 0, false);
    // A text index puts field T first, then K; without text K is the only key field. For the text
    // indexes K's second flag is false, which the comment on TK calls descending.
    const auto AddIndex = [&](const char* Name, bool AllowDups, bool WithText) {
        const int Index = Dictionary.AddIndex(QString::fromLatin1(Name), AllowDups, {});
        if (WithText)
            Dictionary.AddKeyField(Index, {2, true, true, 5});
        Dictionary.AddKeyField(Index, {1, !WithText, false, 5});
    };
    // Id is a unique index of its own and the default one.
    const int IdIndex = Dictionary.AddIndex("Id", false, {});
    Dictionary.AddKeyField(IdIndex, {0, true, false, 5});
    AddIndex("K", false, false);
    AddIndex("KDup", true, false);
    AddIndex("TK", false, true);  // text ignoring case, then K descending
    AddIndex("TKDup", true, true);
    Dictionary.SetDefaultIndex(IdIndex);
    ASSERT_EQ(FDatabase->TableBuild(false, QStringLiteral("Keys"), {}, Dictionary), nxeOk);

    // Unique K and (T, K) values in a shuffled order, with runs of nulls in both.
    std::mt19937 Random(112);
    // 60 unique K values from -10 to 49, shuffled with a fixed seed.
    std::vector<int> Ks(60);
    std::iota(Ks.begin(), Ks.end(), -10);
    std::shuffle(Ks.begin(), Ks.end(), Random);
    std::vector<TnxRecord> Records;
    for (int Id = 1; Id <= 60; ++Id) {
        TnxRecord Record(Dictionary);
        Record.SetRecordField(0, qint64(Id));
        // Every Id divisible by 5 (12 of 60) leaves K null, and every Id divisible by 7 (8) leaves
        // T null.
        if (Id % 5 != 0)
            Record.SetRecordField(1, qint64(Ks[size_t(Id - 1)]));
        if (Id % 7 != 0) {
            const QString Text = QStringLiteral("a%1").arg(Id % 4);
            // Even Ids write the text in capitals: Id 2 gives "A2", Id 3 gives "a3".
            Record.SetRecordField(2, Id % 2 == 0 ? Text.toUpper() : Text);
        }
        // V is Id % 9; the filter below drops V 3 and 4.
        Record.SetRecordField(3, qint64(Id % 9));
        Records.push_back(std::move(Record));
    }
    {
        auto Writer = OpenCursor(QStringLiteral("Keys"));
        ASSERT_EQ(Writer->RecordInsertBatch(Records), nxeOk);
    }

    // The records (by Id), statuses and positions of reading all by batches.
    struct TRead
    {
        std::vector<int> Ids;
        std::vector<quint32> Statuses;
        std::vector<int> Positions;
    };
    // Opens a new cursor on the index and reads every batch, keeping the Ids, each batch's status
    // and the Number the cursor stands on after the batch (0 when there is no current record).
    const auto ReadAll = [&](const QString& Index, bool Forward, int MaxRecords, qint64 SizeLimit,
                             bool Filtered, bool Ranged) {
        TRead Read;
        auto Cursor = OpenCursor(QStringLiteral("Keys"), Index);
        int FilterId = 0;
        if (Filtered) {
            EXPECT_EQ(Cursor->FilterAddCustom(QStringLiteral("V <> 3 and V <> 4"), true, FilterId),
                nxeOk);
        }
        if (Ranged) {
            TnxRecord Low(Dictionary);
            TnxRecord High(Dictionary);
            // With one key field, the K indexes compare only K (-5 up to, but not including, 40)
            // and the TK indexes only T (from "A1" up to, but not including, "a2", ignoring case).
            Low.SetRecordField(1, qint64(-5));
            Low.SetRecordField(2, QStringLiteral("A1"));
            High.SetRecordField(1, qint64(40));
            High.SetRecordField(2, QStringLiteral("a2"));
            EXPECT_EQ(Cursor->RangeSet(&Low, 1, 0, true, &High, 1, 0, false), nxeOk);
        }
        EXPECT_EQ(Forward ? Cursor->SetToBegin() : Cursor->SetToEnd(), nxeOk);
        for (int Guard = 0; Guard < 200; ++Guard) {
            TnxRecordBatch Batch;
            EXPECT_EQ(Cursor->RecordGetBatch(MaxRecords, SizeLimit, false, Forward, Batch), nxeOk);
            for (const TnxRecord& Record : Batch.Records)
                Read.Ids.push_back(NumberOf(Record));
            Read.Statuses.push_back(Batch.Status);
            TnxRecord Current;
            Read.Positions.push_back(
                Cursor->RecordGet(nxltNoLock, &Current).Ok() ? NumberOf(Current) : 0);
            if (Batch.Status != nxeOk)
                break;
        }
        return Read;
    };
    // Three nominal record sizes make the size limit end batches before MaxRecords in most cases.
    const qint64 RecordSize = Dictionary.RecordLength() + 4;
    // 2 indexes × 2 directions × 4 record counts × 2 size limits × 3 variants give 96 comparisons.
    for (const char* Index : {"K", "TK"}) {
        const QString Unique = QString::fromLatin1(Index);
        for (const bool Forward : {true, false}) {
            for (const int MaxRecords : {1, 4, 7, 100}) {
                for (const qint64 SizeLimit : {10485760LL, 3 * RecordSize}) {
                    for (const int Variant : {0, 1, 2}) {
                        SCOPED_TRACE(testing::Message()
                            << Index << (Forward ? " forward" : " backward") << " max "
                            << MaxRecords << " limit " << SizeLimit << " variant " << Variant);
                        // Lean reads the unique index; Plain reads its counterpart with duplicates
                        // allowed, which has the same key fields.
                        const TRead Lean = ReadAll(
                            Unique, Forward, MaxRecords, SizeLimit, Variant == 1, Variant == 2);
                        const TRead Plain = ReadAll(Unique + QStringLiteral("Dup"), Forward,
                            MaxRecords, SizeLimit, Variant == 1, Variant == 2);
                        // A non-empty read keeps the comparisons below from passing on two empty
                        // results.
                        EXPECT_FALSE(Lean.Ids.empty());
                        EXPECT_EQ(Lean.Ids, Plain.Ids);
                        EXPECT_EQ(Lean.Statuses, Plain.Statuses);
                        EXPECT_EQ(Lean.Positions, Plain.Positions);
                    }
                }
            }
        }
    }
}
