/*
 * Runs the nexus engine's table jobs (restructure, pack, empty and password change) on a "Log"
 * table of 2500 rows built by the fixture, and checks what each job leaves behind. Each test opens
 * cursors in inner scopes or through helpers that close them on return, because the jobs answer
 * nxeTableOpen while a cursor holds the table. After a job the tests check its progress reports,
 * the table's dictionary, its record count, its bookmarks and streams, and the files left in the
 * db folder. LeftOvers is expected to list only Log.nxs, so no work file may survive a job.
 */
#include "platform/nexus/NxEngine.h"
#include "tests/platform/nexus/NxFixture.h"

#include <QFileInfo>

#include <functional>

namespace {

constexpr int kRows = 2500;

QString ProjectOf(int Number)
{
    // Even numbers give a name too long for the 5-character fields, odd ones a name that fits. For
    // example, 1234 gives "Praha-1234", which becomes "Praha" in Project and null in Short, while
    // 1235 gives "Brno", which is kept whole.
    return Number % 2 == 0 ? QStringLiteral("Praha-%1").arg(Number) : QStringLiteral("Brno");
}

// The log table after a restructure: Module renamed Kind and widened, Time kept as a date only,
// Project cut to 5 characters (and, as Short, nulled when longer), Msg moved into a memo,
// MsgType and ThreadId dropped, Note added.
TnxDataDictionary NewDictionary()
{
    TnxDataDictionary Dictionary;
    Dictionary.AddField("Number", {}, nxtInt32, 0, 0, false);
    Dictionary.AddField("Kind", {}, nxtInt16, 0, 0, false);
    Dictionary.AddField("Project", {}, nxtWideString, 5, 0, false);
    Dictionary.AddField("Short", {}, nxtWideString, 5, 0, false);
    Dictionary.AddField("Day", {}, nxtDate, 0, 0, false);
    Dictionary.AddField("Msg", {}, nxtBlobWideMemo, 0, 0, false);
    Dictionary.AddField("Note", {}, nxtWideString, 10, 0, false);
    Dictionary.AddKeyField(Dictionary.AddIndex("Number", false, {}), {0, true, false, 5});
    Dictionary.SetDefaultIndex(1);
    return Dictionary;
}

// Each entry pairs a new field with an old one and a policy. "Short" is read from "project"
// written in lower case, and the test finds "Brno" there, so old names match whatever their case.
// Note has no entry and comes out null.
const std::vector<TnxFieldMapping> kMapping = {
    {"Number", "Number", dlaBestFit},
    {"Kind", "Module", dlaBestFit},
    {"Project", "Project", dlaBestFit},
    {"Short", "project", dlaNull},
    {"Day", "Time", dlaBestFit},
    {"Msg", "Msg", dlaNull},
};

}  // namespace

class NxTableJobs : public TNxFixture
{
protected:
    void SetUp() override
    {
        TNxFixture::SetUp();
        std::vector<TnxRecord> Records;
        for (int Number = 1; Number <= kRows; ++Number) {
            // The time is counted in days of 86400000 ms. The 0.75 is a fraction of a day, so the
            // date-only Day field keeps only the whole part. Row 1234 gives Day = 693594 + 1234.
            Records.push_back(LogRecord(Number, (693594.0 + Number + 0.75) * 86400000.0,
                ProjectOf(Number), QStringLiteral("zpráva %1").arg(Number)));
        }
        BuildLog(Records);
        auto Cursor = OpenCursor(QStringLiteral("Log"));
        // INFO must outlive a restructure and an empty. Extra is dropped by an empty, and a later
        // test overwrites it with its marker.
        ASSERT_EQ(Cursor->TableStreamWrite(QStringLiteral("INFO"), "file-type=70"), nxeOk);
        ASSERT_EQ(Cursor->TableStreamWrite(QStringLiteral("Extra"), "x"), nxeOk);
    }

    // Looks up the row through index 1 on Number and returns its bookmark. The cursor closes on
    // return, so the table is free for the next job.
    QByteArray BookmarkOf(int Number)
    {
        auto Cursor = OpenCursor(QStringLiteral("Log"), QStringLiteral("Number"));
        TnxRecord Key(Cursor->Dictionary());
        Key.SetRecordField(0, qint64(Number));
        TnxRecord Record;
        EXPECT_EQ(Cursor->RecordGetForKey(1, 0, Key, &Record, true), nxeOk);
        QByteArray Bookmark;
        EXPECT_EQ(Cursor->GetBookmark(Bookmark), nxeOk);
        return Bookmark;
    }

    // Gives -1 when the count call fails.
    qint64 Count()
    {
        auto Cursor = OpenCursor(QStringLiteral("Log"));
        qint64 Result = -1;
        EXPECT_EQ(Cursor->GetRecordCount(Result), nxeOk);
        return Result;
    }

    // Hidden files are listed too, so a dot-named temporary or journal file left by a job would
    // show up here.
    QStringList LeftOvers() const
    {
        return QDir(FScratch.File("db")).entryList(QDir::Files | QDir::Hidden);
    }
};

TEST_F(NxTableJobs, RestructureRenamesRetypesAndDropsFieldsAndKeepsEveryRow)
{
    const QByteArray Bookmark = BookmarkOf(1234);
    // The last record goes; its number must not come back after the restructure.
    const QByteArray LastBookmark = BookmarkOf(kRows);
    {
        auto Cursor = OpenCursor(QStringLiteral("Log"));
        ASSERT_EQ(Cursor->SetToBookmark(LastBookmark), nxeOk);
        ASSERT_EQ(Cursor->RecordDelete(), nxeOk);
    }
    std::vector<TnxTaskStatus> Reports;
    ASSERT_EQ(FDatabase->TableRestructure(QStringLiteral("Log"), {}, NewDictionary(), kMapping,
                  [&](const TnxTaskStatus& Status) { Reports.push_back(Status); }),
        nxeOk);
    // The first report comes before the copy and already carries the total. After one delete that
    // total is 2499.
    ASSERT_GE(Reports.size(), 2u);
    EXPECT_EQ(Reports.front().TotalRecs, kRows - 1);
    EXPECT_FALSE(Reports.front().Finished);
    EXPECT_TRUE(Reports.back().Finished);
    EXPECT_EQ(Reports.back().ErrorCode, quint32(nxeOk));
    EXPECT_EQ(Reports.back().RecsRead, kRows - 1);
    EXPECT_EQ(LeftOvers(), QStringList {"Log.nxs"});

    auto Cursor = OpenCursor(QStringLiteral("Log"));
    // The dictionaries are compared by their text form, which covers every field, index and
    // default index.
    EXPECT_EQ(Cursor->Dictionary().ToText(), NewDictionary().ToText());
    qint64 Total = 0;
    ASSERT_EQ(Cursor->GetRecordCount(Total), nxeOk);
    EXPECT_EQ(Total, kRows - 1);
    // A bookmark taken before the restructure still finds the same row, number 1234.
    ASSERT_EQ(Cursor->SetToBookmark(Bookmark), nxeOk);
    TnxRecord Record;
    ASSERT_EQ(Cursor->RecordGet(nxltNoLock, &Record), nxeOk);
    EXPECT_TRUE(Record.GetRecordField(0) == TnxValue(qint64(1234)));
    EXPECT_TRUE(Record.GetRecordField(1) == TnxValue(qint64(1)));
    EXPECT_TRUE(Record.GetRecordField(2) == TnxValue(QStringLiteral("Praha")));
    EXPECT_TRUE(Record.IsRecordFieldNull(3));  // "Praha-1234" does not fit, and says so
    EXPECT_TRUE(Record.GetRecordField(4) == TnxValue(qint64(693594 + 1234)));
    EXPECT_TRUE(Record.IsRecordFieldNull(6));

    ASSERT_EQ(Cursor->RecordGetNext(nxltNoLock, &Record), nxeOk);
    EXPECT_TRUE(Record.GetRecordField(3) == TnxValue(QStringLiteral("Brno")));
    QByteArray Memo;
    // Reads up to 1000 bytes from offset 0 of the memo in field 5, whose blob number the record
    // holds.
    ASSERT_EQ(
        Cursor->BlobRead(5, std::get<qint64>(Record.GetRecordField(5)), 0, 1000, Memo), nxeOk);
    const QString Expected = QStringLiteral("zpráva 1235");
    EXPECT_EQ(
        Memo, QByteArray(reinterpret_cast<const char*>(Expected.utf16()), Expected.size() * 2));

    QByteArray Info;
    ASSERT_EQ(Cursor->TableStreamRead(QStringLiteral("INFO"), Info), nxeOk);
    EXPECT_EQ(Info, QByteArray("file-type=70"));
    TnxRecord Added(Cursor->Dictionary());
    Added.SetRecordField(0, qint64(kRows + 1));
    ASSERT_EQ(Cursor->RecordInsert(nxltNoLock, Added), nxeOk);
    QByteArray NewBookmark;
    ASSERT_EQ(Cursor->GetBookmark(NewBookmark), nxeOk);
    // The row added as 2501 must not reuse the deleted row's bookmark, and that old bookmark no
    // longer finds any row.
    EXPECT_NE(NewBookmark, LastBookmark);
    EXPECT_EQ(Cursor->SetToBookmark(LastBookmark), nxeRecordNotFound);
}

TEST_F(NxTableJobs, ARestructureFailingHalfWayLeavesTheTableAsItWas)
{
    TnxDataDictionary Unique = NewDictionary();
    // Kind repeats, so the unique index refuses the copy part of the way through.
    Unique.AddKeyField(Unique.AddIndex("Kind", false, {}), {1, true, false, 5});
    TnxDataDictionary Before;
    ASSERT_EQ(FDatabase->TableGetDictionary(QStringLiteral("Log"), {}, Before), nxeOk);
    TnxTaskStatus Last;
    EXPECT_EQ(FDatabase->TableRestructure(QStringLiteral("Log"), {}, Unique, kMapping,
                  [&](const TnxTaskStatus& Status) { Last = Status; }),
        nxeKeyViolation);
    EXPECT_TRUE(Last.Finished);
    EXPECT_EQ(Last.ErrorCode, quint32(nxeKeyViolation));
    EXPECT_EQ(LeftOvers(), QStringList {"Log.nxs"});
    TnxDataDictionary After;
    ASSERT_EQ(FDatabase->TableGetDictionary(QStringLiteral("Log"), {}, After), nxeOk);
    EXPECT_EQ(After.ToText(), Before.ToText());
    EXPECT_EQ(Count(), kRows);

    // A mapping to an old field that does not exist is refused as a parameter error before any
    // copying starts.
    EXPECT_EQ(FDatabase->TableRestructure(
                  QStringLiteral("Log"), {}, NewDictionary(), {{"Number", "Missing", dlaNull}}, {}),
        nxeInvalidParameter);
    // While this cursor stays open, restructure, pack and empty each refuse to run.
    auto Cursor = OpenCursor(QStringLiteral("Log"));
    EXPECT_EQ(FDatabase->TableRestructure(QStringLiteral("Log"), {}, NewDictionary(), kMapping, {}),
        nxeTableOpen);
    EXPECT_EQ(FDatabase->TablePack(QStringLiteral("Log"), {}, {}), nxeTableOpen);
    EXPECT_EQ(FDatabase->TableEmpty(QStringLiteral("Log"), {}), nxeTableOpen);
}

TEST_F(NxTableJobs, PackShrinksTheFileAndKeepsRecordsAndBookmarks)
{
    {
        auto Cursor = OpenCursor(QStringLiteral("Log"), QStringLiteral("Number"));
        TnxRecord High(Cursor->Dictionary());
        High.SetRecordField(0, qint64(kRows - 10));
        // The range runs from the first key (no low record) up to Number 2490 inclusive. Deleting
        // it removes 2490 rows and leaves 2491 to 2500, which is 10 rows.
        ASSERT_EQ(Cursor->RangeSet(nullptr, 1, 0, true, &High, 1, 0, true), nxeOk);
        ASSERT_EQ(Cursor->DeleteRecords(), nxeOk);
    }
    // Row 2500 survives the pack, and its bookmark taken before the pack must still work after it.
    const QByteArray Bookmark = BookmarkOf(kRows);
    const qint64 SizeBefore = QFileInfo(FScratch.File("db/Log.nxs")).size();
    TnxTaskStatus Last;
    ASSERT_EQ(FDatabase->TablePack(
                  QStringLiteral("Log"), {}, [&](const TnxTaskStatus& Status) { Last = Status; }),
        nxeOk);
    EXPECT_TRUE(Last.Finished);
    EXPECT_EQ(Last.TotalRecs, 10);
    EXPECT_LT(QFileInfo(FScratch.File("db/Log.nxs")).size(), SizeBefore);
    EXPECT_EQ(Count(), 10);
    auto Cursor = OpenCursor(QStringLiteral("Log"));
    EXPECT_EQ(Cursor->SetToBookmark(Bookmark), nxeOk);
    EXPECT_EQ(LeftOvers(), QStringList {"Log.nxs"});
}

TEST_F(NxTableJobs, EmptyKeepsTheHeaderStreamAndCanBeRolledBack)
{
    // The empty runs inside a transaction, so the rollback brings back all 2500 rows.
    ASSERT_EQ(FDatabase->TransactionStart(false, false), nxeOk);
    ASSERT_EQ(FDatabase->TableEmpty(QStringLiteral("Log"), {}), nxeOk);
    ASSERT_EQ(FDatabase->TransactionRollback(), nxeOk);
    EXPECT_EQ(Count(), kRows);

    ASSERT_EQ(FDatabase->TableEmpty(QStringLiteral("Log"), {}), nxeOk);
    EXPECT_EQ(Count(), 0);
    auto Cursor = OpenCursor(QStringLiteral("Log"));
    QStringList Streams;
    ASSERT_EQ(Cursor->TableStreamList(Streams), nxeOk);
    // The empty removed Extra but kept DICT and INFO.
    EXPECT_EQ(Streams, (QStringList {"DICT", "INFO"}));
}

TEST_F(NxTableJobs, PasswordChangesTakeEffectForLaterOpens)
{
    const QString Log = QStringLiteral("Log");
    std::unique_ptr<TnxCursor> Cursor;
    // Sets "staré" on a table that had no password. The next call with a wrong old password must
    // fail without changing it.
    ASSERT_EQ(FDatabase->TableChangePassword(Log, {}, QStringLiteral("staré")), nxeOk);
    EXPECT_EQ(FDatabase->TableChangePassword(Log, QStringLiteral("x"), QStringLiteral("nové")),
        nxeInvalidPassword);
    ASSERT_EQ(FDatabase->TableChangePassword(Log, QStringLiteral("staré"), QStringLiteral("nové")),
        nxeOk);
    EXPECT_EQ(FDatabase->CursorOpen(
                  Log, QStringLiteral("staré"), omReadWrite, smShared, 0, {}, -1, 0, Cursor),
        nxeInvalidPassword);
    ASSERT_EQ(FDatabase->CursorOpen(
                  Log, QStringLiteral("nové"), omReadWrite, smShared, 0, {}, -1, 0, Cursor),
        nxeOk);
    std::unique_ptr<TnxCursor> Second;
    // A second cursor on the same table is enough to refuse the change.
    ASSERT_EQ(Cursor->Duplicate(omReadWrite, Second), nxeOk);
    EXPECT_EQ(Cursor->ChangePassword({}), nxeTableOpen);
    Second.reset();
    // Nor while a statement holds the table attached, or while the table is in a transaction:
    // the re-keyed file replaces the old one.
    std::unique_ptr<TnxStatement> Statement;
    ASSERT_EQ(FDatabase->StatementAlloc(0, Statement), nxeOk);
    // The session needs the new password for Prepare to open the encrypted table.
    ASSERT_EQ(FSession->PasswordAdd(QStringLiteral("nové")), nxeOk);
    ASSERT_EQ(Statement->Prepare(QStringLiteral("SELECT count(*) FROM Log")), nxeOk);
    EXPECT_EQ(Cursor->ChangePassword({}), nxeTableOpen);
    Statement.reset();
    ASSERT_EQ(FSession->PasswordRemoveAll(), nxeOk);
    ASSERT_EQ(FDatabase->TransactionStart(false, false), nxeOk);
    ASSERT_EQ(Cursor->RecordGetNext(nxltNoLock, nullptr), nxeOk);  // joins it
    EXPECT_EQ(Cursor->ChangePassword({}), nxeTableOpen);
    ASSERT_EQ(FDatabase->TransactionRollback(), nxeOk);
    TNxCryptFileInfo Info;
    // The file info call returns 0 when it succeeds.
    ASSERT_EQ(NxCryptReadFileInfo(FScratch.File("db/Log.nxs"), &Info), 0);
    EXPECT_TRUE(Info.HasPassword);
    ASSERT_EQ(Cursor->ChangePassword({}), nxeOk);
    ASSERT_EQ(NxCryptReadFileInfo(FScratch.File("db/Log.nxs"), &Info), 0);
    EXPECT_FALSE(Info.HasPassword);
    // The cursor goes on with the re-keyed file.
    qint64 Total = 0;
    ASSERT_EQ(Cursor->GetRecordCount(Total), nxeOk);
    EXPECT_EQ(Total, kRows);
    Cursor.reset();
    EXPECT_EQ(FDatabase->CursorOpen(Log, {}, omReadWrite, smShared, 0, {}, -1, 0, Cursor), nxeOk);
    Cursor.reset();
    EXPECT_EQ(Count(), kRows);
    EXPECT_EQ(LeftOvers(), QStringList {"Log.nxs"});
}

TEST_F(NxTableJobs, NoJobLeavesTheTableInTheClear)
{
    const QString Log = QStringLiteral("Log");
    // The marker text is looked for in every file after each job, so it must appear nowhere else.
    const QString Marker = QStringLiteral("TajnáZnačka4711");
    {
        auto Cursor = OpenCursor(Log);
        // Fifty rows carry the marker in both their project and their message.
        for (int Number = kRows + 1; Number <= kRows + 50; ++Number) {
            ASSERT_EQ(Cursor->RecordInsert(nxltNoLock,
                          LogRecord(Number, 1.0, Marker, Marker + QString::number(Number))),
                nxeOk);
        }
        ASSERT_EQ(Cursor->TableStreamWrite(QStringLiteral("Extra"), Marker.toUtf8()), nxeOk);
    }
    // Opens the table with the given password and tells whether the Extra stream still holds the
    // marker.
    const auto StreamHoldsMarker = [&](const QString& Password) {
        std::unique_ptr<TnxCursor> Cursor;
        QByteArray Extra;
        EXPECT_EQ(FDatabase->CursorOpen(Log, Password, omReadWrite, smShared, 0, {}, -1, 0, Cursor),
            nxeOk);
        return Cursor && Cursor->TableStreamRead(QStringLiteral("Extra"), Extra) == nxeOk
            && Extra == Marker.toUtf8();
    };
    struct TCase
    {
        const char* Job;
        std::function<TnxResult()> Run;
    };
    // The cases run in order on the same table and depend on each other. Password removal needs
    // the "heslo" that the case before it set, and the empty case opens the table with no password
    // only after that removal.
    const TCase Cases[] = {
        {"a transaction, its journal holding the old pages",
            [&]() -> TnxResult {
                auto Cursor = OpenCursor(Log);
                TnxRecord Record;
                EXPECT_EQ(FDatabase->TransactionStart(false, false), nxeOk);
                EXPECT_EQ(Cursor->SetToEnd(), nxeOk);
                EXPECT_EQ(Cursor->RecordGetPrior(nxltNoLock, &Record), nxeOk);
                Record.SetRecordField(6, QStringLiteral("změněno"));
                EXPECT_EQ(Cursor->RecordModify(Record, false), nxeOk);
                // While the transaction is open, the modified page's old copy sits in this
                // journal, and it too must not show the marker.
                EXPECT_TRUE(QFile::exists(FScratch.File("db/Log.nxs-journal")));
                EXPECT_EQ(FilesHolding(Marker), QStringList());
                return FDatabase->TransactionRollback();
            }},
        {"restructure",
            [&] { return FDatabase->TableRestructure(Log, {}, NewDictionary(), kMapping, {}); }},
        {"pack", [&] { return FDatabase->TablePack(Log, {}, {}); }},
        {"password change",
            [&] { return FDatabase->TableChangePassword(Log, {}, QStringLiteral("heslo")); }},
        {"password removal",
            [&] { return FDatabase->TableChangePassword(Log, QStringLiteral("heslo"), {}); }},
        {"empty",
            [&] {
                EXPECT_TRUE(StreamHoldsMarker({}));  // the text is there until now
                return FDatabase->TableEmpty(Log, {});
            }},
    };
    // After each job no file in the scratch folder may hold the marker text. SCOPED_TRACE names
    // the job in any failure.
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Job);
        ASSERT_EQ(Case.Run(), nxeOk);
        EXPECT_EQ(FilesHolding(Marker), QStringList());
    }
    EXPECT_EQ(LeftOvers(), QStringList {"Log.nxs"});
}
