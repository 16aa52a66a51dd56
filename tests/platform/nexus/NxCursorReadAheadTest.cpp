// Walks inside a transaction read ahead; they must give exactly what the step-by-step walk
// outside a transaction gives, and what a fresh cursor reads after any write.
#include "platform/nexus/NxCursor.h"
#include "tests/platform/nexus/NxFixture.h"

#include <algorithm>
#include <functional>
#include <random>

namespace {

constexpr int kRecords = 150;  // more than the first few read-ahead batches together

// What one step or read answered: its result and the record it gave.
struct TAnswer
{
    // The raw result code, so two runs match only when they answer the very same code, not merely
    // both Ok or both failing.
    quint32 Code = 0;
    // Empty whenever the step failed (see Answer), so a failed step compares by its code alone.
    TnxRecord Record;
    // The defaulted comparison checks Code and then Record; EXPECT_EQ on whole vectors of answers
    // relies on it, step by step.
    bool operator==(const TAnswer&) const = default;
};

// GoogleTest picks up this overload to print answers in failure messages: the code, then field 0
// (the Number) when the record has any fields, so an emptied record from a failed step prints its
// code only.
void PrintTo(const TAnswer& Answer, std::ostream* Stream)
{
    *Stream << Answer.Code;
    if (Answer.Record.FieldCount() > 0)
        *Stream << " #" << std::get<qint64>(Answer.Record.GetRecordField(0));
}

// Keeps the record only when the result is Ok, so whatever a failing call left in the reused
// buffer cannot make two runs differ.
TAnswer Answer(const TnxResult& Result, const TnxRecord& Record)
{
    return {Result.Code(), Result.Ok() ? Record : TnxRecord()};
}

// Runs Script (b: begin, e: end, n: next, p: prior, m: mark the current record, g: go to the
// mark) and answers each step and the reads after it: every other step gives its record itself,
// followed by one RecordGet; the others give none, followed by two.
std::vector<TAnswer> RunScript(TnxCursor& Cursor, const std::string& Script)
{
    std::vector<TAnswer> Answers;
    // The bookmark that 'm' stores and 'g' returns to; it lives across all steps of the script.
    QByteArray Mark;
    // Toggled only after 'n' and 'p' steps, because 'b', 'e', 'm' and 'g' leave through continue;
    // so the moving steps alternate between giving the record and not.
    bool Give = true;
    for (const char Op : Script) {
        TnxRecord Record;
        // A null pointer makes the step only move, so the reads after it have to fetch the record
        // the step stood on.
        TnxRecord* Given = Give ? &Record : nullptr;
        switch (Op) {
        case 'b':
            // Begin and end add no answer and do not toggle Give: their effect shows in the
            // answers of the next moving step.
            EXPECT_EQ(Cursor.SetToBegin(), nxeOk);
            continue;
        case 'e':
            EXPECT_EQ(Cursor.SetToEnd(), nxeOk);
            continue;
        case 'm':
            // A mark answers only its code; its record stays empty whatever GetBookmark does.
            Answers.push_back({Cursor.GetBookmark(Mark).Code(), {}});
            continue;
        case 'g':
            // Record is still empty here, so the placement's answer carries only its code; the
            // read after it checks where the cursor landed.
            Answers.push_back(Answer(Cursor.SetToBookmark(Mark), Record));
            Answers.push_back(Answer(Cursor.RecordGet(nxltNoLock, &Record), Record));
            continue;
        case 'n':
            // With Given null the answer holds an empty record even on success, and the extra read
            // supplies the record.
            Answers.push_back(Answer(Cursor.RecordGetNext(nxltNoLock, Given), Record));
            break;
        default:
            // Every other character, 'p' in all scripts here, steps backward.
            Answers.push_back(Answer(Cursor.RecordGetPrior(nxltNoLock, Given), Record));
            break;
        }
        // One read after a step that gave its record, two after one that did not; reads also
        // follow failed steps, so what a cursor answers after Eof or Bof is compared too.
        for (int Read = Give ? 1 : 2; Read > 0; --Read)
            Answers.push_back(Answer(Cursor.RecordGet(nxltNoLock, &Record), Record));
        Give = !Give;
    }
    return Answers;
}

// The records from the current position onwards, to the end.
std::vector<TnxRecord> Rest(TnxCursor& Cursor)
{
    // Reads from the record after the current position, so the current record itself is not part
    // of the result.
    std::vector<TnxRecord> Records;
    TnxRecord Record;
    // Stops at the first answer that is not nxeOk, normally Eof; a cursor already past the end
    // gives an empty vector.
    while (Cursor.RecordGetNext(nxltNoLock, &Record) == nxeOk)
        Records.push_back(Record);
    return Records;
}

// Field 0 of each record as an int, so failures print short lists of Numbers instead of whole
// records.
std::vector<int> Numbers(const std::vector<TnxRecord>& Records)
{
    std::vector<int> Result;
    for (const TnxRecord& Record : Records)
        Result.push_back(int(std::get<qint64>(Record.GetRecordField(0))));
    return Result;
}

// The records from Walker's position onwards, which must be those that Fresh reads from its own.
std::vector<TnxRecord> SameRest(TnxCursor& Walker, TnxCursor& Fresh)
{
    // The walker reads first, so anything it serves from what it read earlier is compared with
    // what the fresh cursor reads after it.
    std::vector<TnxRecord> Walked = Rest(Walker);
    const std::vector<TnxRecord> Expected = Rest(Fresh);
    // Numbers first for a readable failure message, then the whole records, which also catch a
    // changed message with the same Number.
    EXPECT_EQ(Numbers(Walked), Numbers(Expected));
    EXPECT_EQ(Walked, Expected);
    return Walked;
}

}  // namespace

// Adds helpers that build the shuffled log table and open cursors on any of several databases.
class NxCursorReadAhead : public TNxFixture
{
protected:
    // kRecords records added in a shuffled order, so that record numbers do not follow Number:
    // Time keys 0 to 10 (many ties), Projects in few values differing in letter case (or none),
    // MsgType 0 to 2.
    void BuildTable(const QString& Name)
    {
        // An ASSERT in this helper returns from the helper only; the tests go on and fail at their
        // own checks.
        ASSERT_EQ(FDatabase->TableBuild(false, Name, {}, LogDictionary()), nxeOk);
        std::vector<TnxRecord> Records;
        for (int Number = 1; Number <= kRecords; ++Number) {
            // A fifth of the records (30 of 150) get a null Project. Even Numbers take "Čáp" with
            // Number % 4, odd ones "čáP": Number 6 gives "Čáp2", Number 7 gives "čáP3", Number 10
            // gives null.
            const QString Project = Number % 5 == 0
                ? QString()
                : (Number % 2 == 0 ? QStringLiteral("Čáp%1") : QStringLiteral("čáP%1"))
                      .arg(Number % 4);
            TnxRecord Record
                = LogRecord(Number, Number % 11, Project, QStringLiteral("message %1").arg(Number));
            // Field 2 is MsgType, the field the filters test.
            Record.SetRecordField(2, qint64(Number % 3));
            Records.push_back(Record);
        }
        // A fixed seed gives the same order on every run, so a failure can be repeated.
        std::shuffle(Records.begin(), Records.end(), std::mt19937(5));
        auto Cursor = OpenCursor(Name);
        // All records go in through one batch insert.
        ASSERT_EQ(Cursor->RecordInsertBatch(Records), nxeOk);
    }

    std::unique_ptr<TnxCursor> OpenOn(
        TnxDatabase& Database, const QString& Table, const QString& Index, int IndexNo = -1)
    {
        std::unique_ptr<TnxCursor> Cursor;
        // EXPECT rather than ASSERT, so a failure hands back a null cursor and the caller's own
        // check stops the test.
        EXPECT_EQ(Database.CursorOpen(
                      Table, {}, omReadWrite, smShared, 10000, Index, IndexNo, 500, Cursor),
            nxeOk);
        return Cursor;
    }

    // The writers besides a walker's own database: another database object of this engine, and a
    // database of another engine on the same folder, which writes as another process would.
    struct TOthers
    {
        // A second database object of this engine, opened as the fixture opens its own.
        std::unique_ptr<TnxDatabase> Database;
        // A separate engine on the scratch folder, standing for a writer in another process.
        TnxServerEngine Engine;
        std::unique_ptr<TnxSession> Session;
        // The database opened through the other engine's session on the same database file.
        std::unique_ptr<TnxDatabase> Remote;
    };
    // Performs the steps in this order: data folder, activation, session, alias, then database.
    // Callers wrap it in ASSERT_NO_FATAL_FAILURE, so a failed step stops the test.
    void OpenOthers(TOthers& Others)
    {
        Others.Database = OpenDatabase();
        ASSERT_TRUE(Others.Database);
        Others.Engine.SetDataFolder(FScratch.Path());
        ASSERT_EQ(Others.Engine.SetActive(true), nxeOk);
        ASSERT_EQ(Others.Engine.SessionOpen(Others.Session, {}, {}, {}, 10000), nxeOk);
        ASSERT_EQ(
            Others.Session->AliasAdd(QStringLiteral("Data"), FScratch.File("db"), true), nxeOk);
        ASSERT_EQ(Others.Session->DatabaseOpen(nxakName, QStringLiteral("data"), omReadWrite,
                      smShared, 10000, Others.Remote),
            nxeOk);
    }

    // A cursor of Database on the record with Number, through the Number index.
    std::unique_ptr<TnxCursor> OnNumber(TnxDatabase& Database, const QString& Table, int Number)
    {
        // Positioning with skaEqualFirst lands before the first record with that Number, and the
        // step with a null record moves onto it, so the returned cursor stands on the record for
        // RecordGet, RecordModify or RecordDelete.
        auto Cursor = OpenOn(Database, Table, QStringLiteral("Number"));
        TnxRecord Key(LogDictionary());
        Key.SetRecordField(0, qint64(Number));
        EXPECT_EQ(Cursor->SetToKey(skaEqualFirst, 1, 0, Key), nxeOk);
        EXPECT_EQ(Cursor->RecordGetNext(nxltNoLock, nullptr), nxeOk);
        return Cursor;
    }
};

// Every setup walks each script twice on cursors prepared alike: once outside a transaction for
// the expected answers, once inside one, and both runs must answer identically step by step.
TEST_F(NxCursorReadAhead, WalksAnswerAsStepByStepWalksWithRangesFiltersAndTurns)
{
    BuildTable(QStringLiteral("Log"));
    struct TSetup
    {
        const char* Name;
        const char* Index;  // empty: record order
        // A setup with Low above High (1 and 0) sets no range.
        double Low;  // Time range, when Low <= High
        double High;
        bool LowInclusive;
        const char16_t* Filter;  // or nullptr
        // Checked against GetRecordCount. For example, Time from 2 exclusive to 8 inclusive keeps
        // keys 3 to 8, six of every eleven Numbers: 13 full cycles give 78, and Numbers 144 to 150
        // add 5 more, 83 in all.
        int Count;  // records of the walk
    };
    const TSetup Setups[] = {
        {"record order", "", 1, 0, false, nullptr, kRecords},
        {"ties of Time", "Time", 1, 0, false, nullptr, kRecords},
        {"Time range", "Time", 2, 8, false, nullptr, 83},
        {"filtered Time range", "Time", 2, 8, true, u"MsgType = 1", 32},
        {"Project, ignoring case, with nulls", "Project", 1, 0, false, nullptr, kRecords},
        {"filtered Project", "Project", 1, 0, false, u"MsgType <> 2 and Number > 20", 87},
    };
    // kRecords + 2 steps go past the last record, so the last two steps answer Eof together with
    // the reads after them.
    const std::string Forward = 'b' + std::string(kRecords + 2, 'n');
    const std::string Backward = 'e' + std::string(kRecords + 2, 'p');
    // Turns in the middle of the walk and past the beginning (the 120 steps back from record 100),
    // then a jump to the end and a turn there.
    const std::string Turns = 'b' + std::string(40, 'n') + std::string(10, 'p')
        + std::string(70, 'n') + std::string(120, 'p') + std::string(33, 'n') + 'e'
        + std::string(50, 'p') + std::string(3, 'n');
    // Pages as a browser turns them: back to the last record read, then a window of records
    // with the last one marked; windows of several sizes end on the ends of read-ahead batches.
    std::string Pages = "bnmn";
    // Windows of 25 to 36 records, each after going back to the mark, so the turns land at many
    // different offsets within what the cursor has read.
    for (int Window = 25; Window <= 36; ++Window)
        Pages += 'g' + std::string(Window, 'n') + "mn";
    for (const TSetup& Setup : Setups) {
        SCOPED_TRACE(Setup.Name);
        // Both cursors of a setup are prepared by the same code, so any difference comes from the
        // transaction alone; an ASSERT inside returns from the lambda only.
        auto Prepare = [&](std::unique_ptr<TnxCursor>& Cursor) {
            Cursor = OpenOn(*FDatabase, QStringLiteral("Log"), QString::fromLatin1(Setup.Index),
                *Setup.Index == '\0' ? 0 : -1);
            ASSERT_TRUE(Cursor);
            if (Setup.Low <= Setup.High) {
                TnxRecord Low(LogDictionary());
                TnxRecord High(LogDictionary());
                // Field 5 is the Time key; a single key field is used for both bounds.
                Low.SetRecordField(5, Setup.Low);
                High.SetRecordField(5, Setup.High);
                ASSERT_EQ(
                    Cursor->RangeSet(&Low, 1, 0, Setup.LowInclusive, &High, 1, 0, true), nxeOk);
            }
            if (Setup.Filter != nullptr) {
                int Id = 0;
                ASSERT_EQ(
                    Cursor->FilterAddCustom(QString::fromUtf16(Setup.Filter), true, Id), nxeOk);
            }
        };
        // The plain cursor walks outside a transaction and serves every script in turn, since each
        // script starts with b or e.
        std::unique_ptr<TnxCursor> Plain;
        Prepare(Plain);
        qint64 Count = 0;
        ASSERT_EQ(Plain->GetRecordCount(Count), nxeOk);
        EXPECT_EQ(Count, Setup.Count);
        for (const std::string& Script : {Forward, Backward, Turns, Pages}) {
            SCOPED_TRACE(Script.substr(0, 12));
            const std::vector<TAnswer> Expected = RunScript(*Plain, Script);
            // Counts the successful answers, so the check below fails when both runs answer only
            // errors and would otherwise agree.
            const auto Found = std::count_if(Expected.begin(), Expected.end(),
                [](const TAnswer& Answer) { return Answer.Code == nxeOk; });
            // At least two Ok answers for each of the first 50 records (or all of them in a
            // smaller walk), since every step on a record brings one or two reads.
            ASSERT_GE(Found, 2 * std::min(Setup.Count, 50));
            // A new cursor for each script, so nothing it read during an earlier script carries
            // over.
            std::unique_ptr<TnxCursor> Ahead;
            Prepare(Ahead);
            ASSERT_EQ(FDatabase->TransactionStart(false, false), nxeOk);
            EXPECT_EQ(RunScript(*Ahead, Script), Expected);
            ASSERT_EQ(FDatabase->TransactionCommit(), nxeOk);
        }
    }
}

// Five writes by three writers, each with and without a walking transaction: 30 cases, each on a
// fresh table built for it.
TEST_F(NxCursorReadAhead, WritesBetweenStepsShowAsToAFreshCursor)
{
    // Another engine on the same folder writes as another process would.
    enum TWriter { wrSameDatabase, wrOtherDatabase, wrOtherEngine };
    enum TWrite { wiInsert, wiDelete, wiChangeMsg, wiChangeKey, wiChangeCurrent };
    struct TCase
    {
        const char* Name;
        TWriter Writer;
        TWrite Write;
        bool InTransaction;
    };
    std::vector<TCase> Cases;
    const std::pair<TWrite, const char*> Writes[]
        = {{wiInsert, "insert"}, {wiDelete, "delete"}, {wiChangeMsg, "change a message"},
            {wiChangeKey, "move a record"}, {wiChangeCurrent, "change the current record"}};
    for (const auto& [Write, Name] : Writes) {
        for (const TWriter Writer : {wrSameDatabase, wrOtherDatabase, wrOtherEngine}) {
            for (const bool InTransaction : {true, false})
                Cases.push_back({Name, Writer, Write, InTransaction});
        }
    }
    // The other writers are opened once and shared by all cases.
    TOthers Others;
    ASSERT_NO_FATAL_FAILURE(OpenOthers(Others));
    const char* const WriterNames[] = {"this database", "another database", "another engine"};
    int TableNo = 0;
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.Name << ", " << WriterNames[Case.Writer]
                                        << (Case.InTransaction ? ", in a transaction" : ""));
        // A table per case (Log1 to Log30), so no case sees the writes of another.
        const QString Table = QStringLiteral("Log%1").arg(++TableNo);
        BuildTable(Table);
        if (Case.InTransaction) {
            ASSERT_EQ(FDatabase->TransactionStart(false, false), nxeOk);
        }
        // The walker is opened after the transaction starts, so the whole walk runs inside it.
        auto Walker = OpenOn(*FDatabase, Table, QStringLiteral("Time"));
        std::vector<TnxRecord> Seen;
        TnxRecord Record;
        // Ten steps take the walker well into the Time order before anything is written.
        for (int Step = 0; Step < 10; ++Step) {
            ASSERT_EQ(Walker->RecordGetNext(nxltNoLock, &Record), nxeOk);
            Seen.push_back(Record);
        }
        // The records of the walk just ahead of the current one.
        std::vector<int> Ahead;
        {
            // The scout stands on the walker's current record through its bookmark, and Rest then
            // gives the records that follow, before any write.
            auto Scout = OpenOn(*FDatabase, Table, QStringLiteral("Time"));
            QByteArray Bookmark;
            ASSERT_EQ(Walker->GetBookmark(Bookmark), nxeOk);
            ASSERT_EQ(Scout->SetToBookmark(Bookmark), nxeOk);
            Ahead = Numbers(Rest(*Scout));
            // Ahead[2] picks the target and Ahead.size() is compared after moving a key, so at
            // least ten records are needed.
            ASSERT_GE(Ahead.size(), 10u);
        }
        // For wiChangeCurrent the target is the walker's own record; for every other write it is
        // the third record after it.
        const int Target = Case.Write == wiChangeCurrent
            ? int(std::get<qint64>(Seen.back().GetRecordField(0)))
            : Ahead[2];
        // A writer on another connection may not write while this one reads in a transaction:
        // the transaction ends first and the walk goes on in the next.
        const bool Between = Case.InTransaction && Case.Writer != wrSameDatabase;
        if (Between) {
            ASSERT_EQ(FDatabase->TransactionCommit(), nxeOk);
        }
        // Picks the database whose cursor does the write for this case.
        TnxDatabase& Writing = Case.Writer == wrSameDatabase ? *FDatabase
            : Case.Writer == wrOtherDatabase                 ? *Others.Database
                                                             : *Others.Remote;
        auto Writer = OnNumber(Writing, Table, Target);
        TnxRecord Written;
        // The target is read first so that its modify keeps every other field and the insert can
        // copy its Time key.
        ASSERT_EQ(Writer->RecordGet(nxltNoLock, &Written), nxeOk);
        switch (Case.Write) {
        case wiInsert:
            // Inserts Number 1000 with the target's Time key, so it lands among the records the
            // walker has yet to reach.
            ASSERT_EQ(Writer->RecordInsert(
                          nxltNoLock, LogRecord(1000, std::get<double>(Written.GetRecordField(5)))),
                nxeOk);
            break;
        case wiDelete:
            ASSERT_EQ(Writer->RecordDelete(), nxeOk);
            break;
        case wiChangeMsg:
        case wiChangeCurrent:
            // Field 6 is the message; the change keeps every key as it was.
            Written.SetRecordField(6, QStringLiteral("changed"));
            ASSERT_EQ(Writer->RecordModify(Written, false), nxeOk);
            break;
        case wiChangeKey:
            // 10.5 lies above every Time key (0 to 10), so the record moves to the end of the
            // walk.
            Written.SetRecordField(5, 10.5);
            ASSERT_EQ(Writer->RecordModify(Written, false), nxeOk);
            break;
        }
        // The writer's cursor is closed before the walk resumes.
        Writer.reset();
        if (Between) {
            ASSERT_EQ(FDatabase->TransactionStart(false, false), nxeOk);
        }

        // The walker's current record has not been deleted (a delete always hits Ahead[2]), so it
        // must still read back.
        ASSERT_EQ(Walker->RecordGet(nxltNoLock, &Record), nxeOk);
        auto Fresh = OpenOn(*FDatabase, Table, QStringLiteral("Time"));
        QByteArray Bookmark;
        ASSERT_EQ(Walker->GetBookmark(Bookmark), nxeOk);
        // The fresh cursor starts on the walker's record, so both must read the same current
        // record and the same rest.
        ASSERT_EQ(Fresh->SetToBookmark(Bookmark), nxeOk);
        TnxRecord FreshRecord;
        ASSERT_EQ(Fresh->RecordGet(nxltNoLock, &FreshRecord), nxeOk);
        EXPECT_EQ(Record, FreshRecord);
        const std::vector<TnxRecord> Walked = SameRest(*Walker, *Fresh);
        // The write shows where the walk went before it.
        const std::vector<int> Now = Numbers(Walked);
        const auto Has
            = [&](int Number) { return std::find(Now.begin(), Now.end(), Number) != Now.end(); };
        switch (Case.Write) {
        case wiInsert:
            // Only presence is checked, since Number 1000 ties its Time key with other records.
            EXPECT_TRUE(Has(1000));
            break;
        case wiDelete:
            EXPECT_FALSE(Has(Target));
            break;
        case wiChangeMsg:
            // No record was added before the target, which stays the third after the current one,
            // Walked[2].
            EXPECT_EQ(std::get<QString>(Walked[2].GetRecordField(6)), QStringLiteral("changed"));
            break;
        case wiChangeKey:
            // The moved record now comes last, and the walk has as many records as before the
            // write.
            EXPECT_EQ(Now.back(), Target);
            EXPECT_EQ(Now.size(), Ahead.size());
            break;
        case wiChangeCurrent:
            // Record is the walker's current record read again after the write, so the change must
            // show on it.
            EXPECT_EQ(std::get<QString>(Record.GetRecordField(6)), QStringLiteral("changed"));
            break;
        }
        if (Case.InTransaction) {
            ASSERT_EQ(FDatabase->TransactionCommit(), nxeOk);
        }
    }
}

// The insert happens in the inner of two nested transactions; the walker, opened after it, takes
// three steps, then the inner level is rolled back while the walker stays open.
TEST_F(NxCursorReadAhead, RecordsOfARolledBackLevelAreNotServed)
{
    BuildTable(QStringLiteral("Log"));
    ASSERT_EQ(FDatabase->TransactionStart(false, false), nxeOk);
    ASSERT_EQ(FDatabase->TransactionStart(false, false), nxeOk);
    auto Writer = OpenCursor(QStringLiteral("Log"));
    // Time 0.5 sorts after all 13 records with key 0, so the three steps stay before it and Number
    // 1000 lies ahead of the walker.
    ASSERT_EQ(Writer->RecordInsert(nxltNoLock, LogRecord(1000, 0.5)), nxeOk);
    auto Walker = OpenOn(*FDatabase, QStringLiteral("Log"), QStringLiteral("Time"));
    TnxRecord Record;
    for (int Step = 0; Step < 3; ++Step)
        ASSERT_EQ(Walker->RecordGetNext(nxltNoLock, &Record), nxeOk);
    ASSERT_EQ(FDatabase->TransactionRollback(), nxeOk);
    const std::vector<int> Walked = Numbers(Rest(*Walker));
    EXPECT_EQ(std::find(Walked.begin(), Walked.end(), 1000), Walked.end());
    // 150 records remain once the insert is undone, three of them already walked.
    EXPECT_EQ(Walked.size(), size_t(kRecords - 3));
    ASSERT_EQ(FDatabase->TransactionRollback(), nxeOk);
}

TEST_F(NxCursorReadAhead, ChangesOfIndexRangeAndFiltersApplyToTheNextStep)
{
    BuildTable(QStringLiteral("Log"));
    // The range case keeps keys above 1.0 and has no high bound.
    TnxRecord Low(LogDictionary());
    Low.SetRecordField(5, 1.0);
    struct TCase
    {
        const char* Name;
        std::function<TnxResult(TnxCursor&)> Change;
    };
    const TCase Cases[] = {
        {"range",
            [&](TnxCursor& Cursor) {
                // A null high bound leaves the range open upward.
                return Cursor.RangeSet(&Low, 1, 0, false, nullptr, 0, 0, true);
            }},
        {"filter",
            [](TnxCursor& Cursor) {
                int Id = 0;
                return Cursor.FilterAddCustom(QStringLiteral("MsgType = 0"), true, Id);
            }},
        {"index",
            [](TnxCursor& Cursor) {
                return Cursor.SwitchToIndex(QStringLiteral("Project"), 0, true);
            }},
    };
    // Each case changes the walker after five steps, when it has already read ahead in Time order,
    // and the fresh cursor on the same record gets the same change.
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        ASSERT_EQ(FDatabase->TransactionStart(false, false), nxeOk);
        auto Walker = OpenCursor(QStringLiteral("Log"), QStringLiteral("Time"));
        for (int Step = 0; Step < 5; ++Step)
            ASSERT_EQ(Walker->RecordGetNext(nxltNoLock, nullptr), nxeOk);
        auto Fresh = OpenCursor(QStringLiteral("Log"), QStringLiteral("Time"));
        QByteArray Bookmark;
        ASSERT_EQ(Walker->GetBookmark(Bookmark), nxeOk);
        ASSERT_EQ(Fresh->SetToBookmark(Bookmark), nxeOk);
        ASSERT_EQ(Case.Change(*Walker), nxeOk);
        ASSERT_EQ(Case.Change(*Fresh), nxeOk);
        const std::vector<int> Walked = Numbers(Rest(*Walker));
        EXPECT_EQ(Walked, Numbers(Rest(*Fresh)));
        // Every change narrows or reorders what is left, so fewer than the 145 unwalked records
        // must follow; this keeps the check from passing when the change has no effect.
        EXPECT_LT(Walked.size(), size_t(kRecords - 5));
        ASSERT_EQ(FDatabase->TransactionCommit(), nxeOk);
    }
}

// The walker keeps its cursor across two transactions; in between, someone may change rows it read
// or delete the row it marked.
TEST_F(NxCursorReadAhead, HeldRowsOfAnEarlierTransactionShowWhatOthersCommittedSince)
{
    enum TWriter { wrNone, wrSameDatabase, wrOtherDatabase, wrOtherEngine };
    TOthers Others;
    ASSERT_NO_FATAL_FAILURE(OpenOthers(Others));
    const char* const WriterNames[]
        = {"nobody", "this database", "another database", "another engine"};
    int TableNo = 0;
    for (const TWriter Writer : {wrNone, wrSameDatabase, wrOtherDatabase, wrOtherEngine}) {
        for (const bool DeleteMarked : {false, true}) {
            // With no writer there is nothing to delete, so this pairing is skipped, leaving seven
            // cases.
            if (Writer == wrNone && DeleteMarked)
                continue;
            SCOPED_TRACE(testing::Message()
                << WriterNames[Writer]
                << (DeleteMarked ? " deletes the marked row" : " changes rows"));
            const QString Table = QStringLiteral("Held%1").arg(++TableNo);
            BuildTable(Table);
            // The first transaction walks ten rows (more are held) and marks the fifth.
            ASSERT_EQ(FDatabase->TransactionStart(true, false), nxeOk);
            auto Walker = OpenOn(*FDatabase, Table, QStringLiteral("Time"));
            QByteArray Marked;
            std::vector<int> Walked;
            TnxRecord Record;
            for (int Step = 0; Step < 10; ++Step) {
                ASSERT_EQ(Walker->RecordGetNext(nxltNoLock, &Record), nxeOk);
                Walked.push_back(int(std::get<qint64>(Record.GetRecordField(0))));
                // Step 4 is the fifth row, so the bookmark stands on Walked[4].
                if (Step == 4) {
                    ASSERT_EQ(Walker->GetBookmark(Marked), nxeOk);
                }
            }
            // Ending the first transaction by rollback keeps the walker open for the second one.
            ASSERT_EQ(FDatabase->TransactionRollback(), nxeOk);
            if (Writer != wrNone) {
                TnxDatabase& Writing = Writer == wrSameDatabase ? *FDatabase
                    : Writer == wrOtherDatabase                 ? *Others.Database
                                                                : *Others.Remote;
                if (DeleteMarked) {
                    // Deletes the marked row, so going back to the mark must fail in the second
                    // transaction.
                    auto Deleter = OnNumber(Writing, Table, Walked[4]);
                    ASSERT_EQ(Deleter->RecordDelete(), nxeOk);
                } else {
                    // A held row behind the walk and one ahead of it.
                    for (const int Number : {Walked[7], Walked[9]}) {
                        auto Changer = OnNumber(Writing, Table, Number);
                        TnxRecord Written;
                        ASSERT_EQ(Changer->RecordGet(nxltNoLock, &Written), nxeOk);
                        Written.SetRecordField(6, QStringLiteral("changed"));
                        ASSERT_EQ(Changer->RecordModify(Written, false), nxeOk);
                    }
                }
            }
            // The second transaction goes back to the mark and walks on, as a fresh cursor does.
            ASSERT_EQ(FDatabase->TransactionStart(true, false), nxeOk);
            auto Fresh = OpenOn(*FDatabase, Table, QStringLiteral("Time"));
            // The fresh cursor is placed first; both must answer the same code, Ok only when the
            // marked row still exists.
            const TnxResult FreshPlaced = Fresh->SetToBookmark(Marked);
            const TnxResult WalkerPlaced = Walker->SetToBookmark(Marked);
            EXPECT_EQ(WalkerPlaced.Code(), FreshPlaced.Code());
            EXPECT_EQ(WalkerPlaced.Ok(), !DeleteMarked);
            if (FreshPlaced.Ok() && WalkerPlaced.Ok()) {
                TnxRecord FreshRecord;
                ASSERT_EQ(Walker->RecordGet(nxltNoLock, &Record), nxeOk);
                ASSERT_EQ(Fresh->RecordGet(nxltNoLock, &FreshRecord), nxeOk);
                EXPECT_EQ(Record, FreshRecord);
                // Rest starts after the mark, so Rows[2] is Walked[7] and Rows[4] is Walked[9],
                // the two rows that were changed.
                const std::vector<TnxRecord> Rows = SameRest(*Walker, *Fresh);
                // The rows after the mark: Walked[5] onwards.
                ASSERT_GT(Rows.size(), 4u);
                for (const int Row : {2, 4}) {
                    // Changed exactly when there was a writer: with none, the rows must still show
                    // their original messages.
                    EXPECT_EQ(
                        std::get<QString>(Rows[Row].GetRecordField(6)) == QStringLiteral("changed"),
                        Writer != wrNone);
                }
            }
            // Rolled back so that the next case starts outside a transaction.
            ASSERT_EQ(FDatabase->TransactionRollback(), nxeOk);
        }
    }
}
