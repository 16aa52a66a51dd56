#include "data/nexus/TidaNexusTable.h"
#include "foundation/Streams.h"
#include "platform/nexus/NxEngine.h"
#include "tests/data/nexus/TNexusTableFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace {

class TidaNexusTableWriteTest : public TNexusLogFixture
{
protected:
    std::vector<int> Numbers()
    {
        std::vector<int> Result;
        TRecords Rec(*FTable, 1);
        FTable->First();
        while (FTable->RecordRead(Rec.Data(), false)) {
            Result.push_back(NumberOf(*FTable, Rec.Data()));
            if (!FTable->Next())
                break;
        }
        return Result;
    }
};

// A database whose commits fail after rolling the transaction back.
class TFailingCommitDatabase : public TidaNexusDatabase
{
public:
    using TidaNexusDatabase::TidaNexusDatabase;
    bool TransactionCommit() override
    {
        TransactionRollback();
        FLastError = TIdaError::Make(idaTransCorrupted, "commit refused");
        return false;
    }
};

TEST_F(TidaNexusTableWriteTest, BatchIsAddedWholeOrNotAtAll)
{
    EXPECT_TRUE(FTable->RecordsAdd(nullptr, 0));
    AddLog(*FTable, 1, 5);
    // Record k of a batch of ten repeats a stored key: the engine refuses it.
    for (const int K : {0, 4, 9}) {
        SCOPED_TRACE(K);
        TRecords Recs(*FTable, 10);
        for (int I = 0; I < 10; ++I)
            FillLog(*FTable, Recs.At(I), I == K ? 3 : 100 + I);
        EXPECT_FALSE(FTable->RecordsAdd(Recs.Data(), 10));
        EXPECT_EQ(FTable->GetLastError().Number, idaTblCannotWriteRecord);
        EXPECT_EQ(FTable->GetRecordCount(), 5);
        EXPECT_FALSE(FDatabase->TransactionInProgress());
    }
    AddLog(*FTable, 6, 8);
    EXPECT_EQ(Numbers(), (std::vector<int> {1, 2, 3, 4, 5, 6, 7, 8}));
}

// A batch longer than one engine write (8192 records): a repeated key far into it still leaves
// nothing added, and a good one is added whole, its records in the order given.
TEST_F(TidaNexusTableWriteTest, LongBatchIsAddedWholeOrNotAtAll)
{
    constexpr int kCount = 8600;
    AddLog(*FTable, 1, 5);
    TRecords Recs(*FTable, kCount);
    for (const int K : {0, 700, kCount - 1}) {
        SCOPED_TRACE(K);
        for (int I = 0; I < kCount; ++I) {
            FTable->RecordNull(Recs.At(I));
            FillLog(*FTable, Recs.At(I), I == K ? 3 : 100 + I);
        }
        EXPECT_FALSE(FTable->RecordsAdd(Recs.Data(), kCount));
        EXPECT_EQ(FTable->GetLastError().Number, idaTblCannotWriteRecord);
        EXPECT_EQ(FTable->GetRecordCount(), 5);
        EXPECT_FALSE(FDatabase->TransactionInProgress());
    }
    for (int I = 0; I < kCount; ++I) {
        FTable->RecordNull(Recs.At(I));
        FillLog(*FTable, Recs.At(I), 100 + I);
    }
    ASSERT_TRUE(FTable->RecordsAdd(Recs.Data(), kCount)) << FTable->GetLastErrorText().toStdString();
    const std::vector<int> Stored = Numbers();
    ASSERT_EQ(Stored.size(), size_t(kCount + 5));
    EXPECT_EQ(Stored[5], 100);
    EXPECT_EQ(Stored.back(), 100 + kCount - 1);
    TRecords Rec(*FTable, 1);
    ASSERT_TRUE(FTable->RecordFindF({100 + kCount - 1}, Rec.Data(), false));
    EXPECT_EQ(FTable->GetValueAsString(Rec.Data(), "Msg"), MsgOf(100 + kCount - 1));
}

TEST_F(TidaNexusTableWriteTest, FailedCommitIsAFailure)
{
    FTable.reset();
    auto Failing = std::make_shared<TFailingCommitDatabase>(FSession, "DB");
    auto Table
        = std::make_shared<TidaNexusTable>(Failing, "Lumerix_log", "", LogFields(), LogIndices(),
            LogInfo(), LogOptions(), TidaStoredProcedure(), TidaBeforeRestructureProcedure());
    TRecords Recs(*Table, 3);
    for (int I = 0; I < 3; ++I)
        FillLog(*Table, Recs.At(I), I + 1);
    EXPECT_FALSE(Table->RecordsAdd(Recs.Data(), 3));
    EXPECT_EQ(Table->GetLastError().Number, idaTblCannotWriteRecord);
    EXPECT_EQ(Table->GetRecordCount(), 0);
    Table->SetExceptionOnError(true);
    EXPECT_THROW(Table->RecordsAdd(Recs.Data(), 3), EidaException);
}

TEST_F(TidaNexusTableWriteTest, ModifyDeleteAndClear)
{
    AddLog(*FTable, 1, 5);
    FTable->SetActiveIndex("Number");
    ASSERT_TRUE(FTable->SeekF({2}, true));
    TRecords Rec(*FTable, 1);
    ASSERT_TRUE(FTable->RecordRead(Rec.Data(), false));
    FTable->SetValue(Rec.Data(), "Msg", "změněno");
    FTable->SetValue(Rec.Data(), "Number", 20);
    ASSERT_TRUE(FTable->RecordModify(Rec.Data(), false));
    ASSERT_TRUE(FTable->SeekF({3}, true));
    ASSERT_TRUE(FTable->RecordDelete());
    EXPECT_EQ(Numbers(), (std::vector<int> {1, 4, 5, 20}));
    ASSERT_TRUE(FTable->RecordFindF({20}, Rec.Data(), false));
    EXPECT_EQ(FTable->GetValueAsString(Rec.Data(), "Msg"), "změněno");

    // A unique key that another record holds is refused.
    FTable->SetValue(Rec.Data(), "Number", 4);
    EXPECT_FALSE(FTable->RecordModify(Rec.Data(), false));
    EXPECT_EQ(FTable->GetLastError().Number, idaTblCannotWriteRecord);

    for (const std::uint32_t Timeout : {5000u, 90000u}) {
        SCOPED_TRACE(Timeout);
        FTable->SetTimeout(Timeout);
        EXPECT_TRUE(FTable->Clear());
        EXPECT_EQ(FTable->GetTimeout(), Timeout);
        EXPECT_EQ(FTable->GetRecordCount(), 0);
    }
}

TEST_F(TidaNexusTableWriteTest, NamedFiltersComeAndGo)
{
    AddLog(*FTable, 1, 20);
    struct TCase
    {
        const char* Step;
        std::function<bool(IidaTable&)> Run;
        bool Result;
        int Count;
        int Filters;
    };
    const std::vector<TCase> Cases = {
        {"apply A", [](IidaTable& T) { return T.FilterApply("A", "Number <= 10"); }, true, 10, 1},
        {"apply B", [](IidaTable& T) { return T.FilterApply("B", "(Module=1)or(Module=2)"); }, true,
            2, 2},
        {"replace A", [](IidaTable& T) { return T.FilterApply("a", "Number > 10"); }, true, 2, 2},
        {"remove missing", [](IidaTable& T) { return T.FilterRemove("C"); }, true, 2, 2},
        {"bad text keeps the list",
            [](IidaTable& T) { return T.FilterApply("C", "\"Nothing\" = 1"); }, false, 2, 2},
        {"empty removes B", [](IidaTable& T) { return T.FilterApply("B", ""); }, true, 10, 1},
        {"remove all", [](IidaTable& T) { return T.FilterRemove("*"); }, true, 20, 0},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Step);
        EXPECT_EQ(Case.Run(*FTable), Case.Result);
        EXPECT_EQ(FTable->GetRecordCount(), Case.Count);
        EXPECT_EQ(FTable->GetFilterCount(), Case.Filters);
    }
}

TEST_F(TidaNexusTableWriteTest, RangesOnTheActiveIndex)
{
    AddLog(*FTable, 1, 10);
    FTable->SetActiveIndex("");
    EXPECT_THROW(FTable->RangeApplyF({}, {3}), std::runtime_error);
    FTable->SetActiveIndex("Number");
    ASSERT_TRUE(FTable->RangeApplyF({}, {3}));
    EXPECT_EQ(Numbers(), (std::vector<int> {1, 2, 3}));
    ASSERT_TRUE(FTable->RangeApplyF({8}, {}));
    EXPECT_EQ(Numbers(), (std::vector<int> {8, 9, 10}));
    TRecords Low(*FTable, 1);
    TRecords High(*FTable, 1);
    FTable->SetValue(Low.Data(), "Number", 4);
    FTable->SetValue(High.Data(), "Number", 5);
    ASSERT_TRUE(FTable->RangeApply(Low.Data(), High.Data(), 1, 1));
    EXPECT_EQ(Numbers(), (std::vector<int> {4, 5}));
    FTable->RangeClear();
    EXPECT_EQ(FTable->GetRecordCount(), 10);
}

TEST_F(TidaNexusTableWriteTest, TableStreamsKeepTheReservedNames)
{
    TMemoryStream Data;
    IStreamWriteBuffer(Data, "abc", 3);
    ASSERT_TRUE(FTable->TableStreamWrite("Extra", Data));
    TMemoryStream Back;
    ASSERT_TRUE(FTable->TableStreamRead("Extra", Back));
    EXPECT_EQ(Back.GetSize(), 3);
    EXPECT_EQ(Back.GetPosition(), 3);
    QStringList Names;
    FTable->TableStreamList(Names);
    EXPECT_EQ(Names, QStringList {"Extra"});

    FTable->SetExceptionOnError(true);
    EXPECT_FALSE(FTable->TableStreamWrite("info", Data));
    EXPECT_EQ(FTable->GetLastError().Number, idaError);
    EXPECT_TRUE(FTable->GetLastError().Info.endsWith("info"));
    EXPECT_FALSE(FTable->TableStreamDelete("DICT"));
    EXPECT_TRUE(FTable->TableStreamRead("INFO", Back));
    EXPECT_GT(Back.GetSize(), 0);
    EXPECT_TRUE(FTable->TableStreamDelete("Extra"));
    FTable->TableStreamList(Names);
    EXPECT_TRUE(Names.isEmpty());
}

TEST_F(TidaNexusTableWriteTest, LocksAreSeenFromBothCursors)
{
    AddLog(*FTable, 1, 3);
    auto Other = std::dynamic_pointer_cast<IidaTable>(FTable->Duplicate());
    ASSERT_TRUE(Other);
    EXPECT_EQ(FTable->TableIsLocked(), ltNotAtAll);
    ASSERT_TRUE(FTable->TableLockAcquire());
    EXPECT_EQ(FTable->TableIsLocked(), ltYesByUs);
    EXPECT_EQ(Other->TableIsLocked(), ltYesByAnother);
    ASSERT_TRUE(FTable->TableLockRelease());
    EXPECT_EQ(Other->TableIsLocked(), ltNotAtAll);

    FTable->First();
    FTable->Move(0);
    ASSERT_TRUE(FTable->RecordLockAcquire());
    EXPECT_EQ(FTable->RecordIsLocked(), ltYesByUs);
    Other->First();
    Other->Move(0);
    EXPECT_EQ(Other->RecordIsLocked(), ltYesByAnother);
    ASSERT_TRUE(FTable->RecordLockRelease());
    EXPECT_EQ(Other->RecordIsLocked(), ltNotAtAll);
}

TEST_F(TidaNexusTableWriteTest, PasswordChangeKeepsTheSourcePassword)
{
    ASSERT_TRUE(FTable->TableChangePassword("tajné"));
    EXPECT_EQ(FTable->GetPassword(), "");
}

// A table with a long text field: texts travel as blobs.
class TidaNexusTableBlobTest : public TNexusTableFixture
{
protected:
    void SetUp() override
    {
        TNexusTableFixture::SetUp();
        FTable = FDatabase->TableOpen("Notes", "",
            {TidaField::Make("Id", "", idaInt32, 0, fmData, ""),
                TidaField::Make("Note", "", idaUniText, 0, fmData, "")},
            {TidaIndex::Make("Id", "Id", "", true, true, false, false)}, EmptyTableInfo,
            {ooCanCreate}, {}, {});
        ASSERT_TRUE(FTable) << FDatabase->GetLastErrorText().toStdString();
    }
    void TearDown() override
    {
        FTable.reset();
        TNexusTableFixture::TearDown();
    }
    QString NoteOf(int Id, bool WithBlobs)
    {
        TRecords Rec(*FTable, 1);
        EXPECT_TRUE(FTable->RecordFindF({Id}, Rec.Data(), WithBlobs));
        return FTable->GetTrueValue(Rec.Data(), "Note").AsString();
    }

    std::shared_ptr<IidaTable> FTable;
};

TEST_F(TidaNexusTableBlobTest, TextsAreWrittenAndFreed)
{
    const QString Long(70000, QChar(u'ž'));
    TRecords Recs(*FTable, 3);
    for (int I = 0; I < 3; ++I) {
        FTable->SetValue(Recs.At(I), "Id", I + 1);
        FTable->SetValue(Recs.At(I), "Note", I == 0 ? QString() : I == 1 ? "krátký" : Long);
    }
    ASSERT_TRUE(FTable->RecordAdd(Recs.At(0)));
    ASSERT_TRUE(FTable->RecordsAdd(Recs.At(1), 2));
    EXPECT_EQ(NoteOf(1, true), "");
    EXPECT_EQ(NoteOf(2, true), "krátký");
    EXPECT_EQ(NoteOf(3, true), Long);
    EXPECT_EQ(NoteOf(3, false), "");

    // Batch reads carry the texts when asked.
    TRecords Batch(*FTable, 3);
    int Read = 0;
    FTable->First();
    ASSERT_TRUE(FTable->RecordsRead(Batch.Data(), 3, Read, true, rdForward));
    ASSERT_EQ(Read, 3);
    EXPECT_EQ(FTable->GetTrueValue(Batch.At(2), "Note").AsString(), Long);

    // Without blobs a modify keeps the stored text; with blobs an empty text frees it.
    TRecords Rec(*FTable, 1);
    ASSERT_TRUE(FTable->RecordFindF({2}, Rec.Data(), false));
    ASSERT_TRUE(FTable->RecordModify(Rec.Data(), false));
    EXPECT_EQ(NoteOf(2, true), "krátký");
    ASSERT_TRUE(FTable->RecordFindF({2}, Rec.Data(), true));
    FTable->SetValue(Rec.Data(), "Note", QString());
    ASSERT_TRUE(FTable->RecordModify(Rec.Data(), true));
    EXPECT_EQ(NoteOf(2, true), "");
    FTable->SetValue(Rec.Data(), "Note", "nový");
    ASSERT_TRUE(FTable->RecordModify(Rec.Data(), true));
    EXPECT_EQ(NoteOf(2, true), "nový");

    ASSERT_TRUE(FTable->RecordFindF({3}, Rec.Data(), false));
    EXPECT_TRUE(FTable->RecordReadBlobs(Rec.Data(), {"note"}));
    EXPECT_EQ(FTable->GetTrueValue(Rec.Data(), "Note").AsString(), Long);
}

}  // namespace
