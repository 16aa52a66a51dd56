/*
 * Checks how a Nexus table moves its cursor and reads records, using the log fixture's table
 * FTable and its helpers that add, fill, number and locate log records. The tests cover the ends
 * of an empty table, stepwise navigation, batch reads with RecordsRead in both directions, seeks
 * on the Number and Time indices, and key operations without an active index. They also cover
 * bookmarks to a record that another cursor deleted, the cursor-change callback, and switching the
 * active index.
 */
#include "data/nexus/TidaNexusTable.h"
#include "tests/data/nexus/TNexusTableFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using TidaNexusTableReadTest = TNexusLogFixture;

TEST_F(TidaNexusTableReadTest, EmptyTableReportsItsEnds)
{
    // With no rows, each way of reading reports its own error: Next and RecordsRead give
    // idaTblEof, while RecordRead gives idaTblNoRecord.
    TRecords Recs(*FTable, 4);
    FTable->First();
    EXPECT_FALSE(FTable->Next());
    EXPECT_EQ(FTable->GetLastError().Number, idaTblEof);
    FTable->First();
    EXPECT_FALSE(FTable->RecordRead(Recs.Data(), false));
    EXPECT_EQ(FTable->GetLastError().Number, idaTblNoRecord);
    FTable->First();
    // Read starts at -1 to show that RecordsRead sets it to 0 when it fails.
    int Read = -1;
    EXPECT_FALSE(FTable->RecordsRead(Recs.Data(), 4, Read, false, rdForward));
    EXPECT_EQ(FTable->GetLastError().Number, idaTblEof);
    EXPECT_EQ(Read, 0);
    EXPECT_EQ(FTable->GetRecordCount(), 0);
}

TEST_F(TidaNexusTableReadTest, NavigationFollowsThePositionModel)
{
    // Adds records 1 to 10. Every case starts with First or Last, so no case depends on the one
    // before it.
    AddLog(*FTable, 1, 10);
    struct TCase
    {
        const char* Steps;
        std::function<bool(IidaTable&)> Run;  // the last step's result
        bool Result;
        int Current;
    };
    // A move that would leave the table, such as from 2 by -2 or one past either end, returns
    // false. Those cases expect Current to give -1.
    const std::vector<TCase> Cases = {
        {"First",
            [](IidaTable& T) {
                T.First();
                return true;
            },
            true, 1},
        {"First Next",
            [](IidaTable& T) {
                T.First();
                return T.Next();
            },
            true, 2},
        {"Last",
            [](IidaTable& T) {
                T.Last();
                return true;
            },
            true, 10},
        {"Last Prior",
            [](IidaTable& T) {
                T.Last();
                return T.Prior();
            },
            true, 9},
        {"First Move(0)",
            [](IidaTable& T) {
                T.First();
                return T.Move(0);
            },
            true, 1},
        {"First Move(4)",
            [](IidaTable& T) {
                T.First();
                return T.Move(4);
            },
            true, 5},
        {"Last Move(-3)",
            [](IidaTable& T) {
                T.Last();
                return T.Move(-3);
            },
            true, 7},
        {"First Next Move(-2)",
            [](IidaTable& T) {
                T.First();
                T.Next();
                return T.Move(-2);
            },
            false, -1},
        {"Last Next",
            [](IidaTable& T) {
                T.Last();
                return T.Next();
            },
            false, -1},
        {"First Prior",
            [](IidaTable& T) {
                T.First();
                return T.Prior();
            },
            false, -1},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Steps);
        EXPECT_EQ(Case.Run(*FTable), Case.Result);
        EXPECT_EQ(Current(*FTable), Case.Current);
    }
}

TEST_F(TidaNexusTableReadTest, BatchesContinueWhereTheyStopped)
{
    AddLog(*FTable, 1, 10);
    TRecords Recs(*FTable, 4);
    int Read = 0;
    std::vector<int> Seen;
    FTable->First();
    // The loop ends when RecordsRead returns false. After a full walk, that last call reads
    // nothing and leaves the error at idaNone, unlike the empty table's idaTblEof.
    while (FTable->RecordsRead(Recs.Data(), 4, Read, false, rdForward))
        for (int I = 0; I < Read; ++I)
            Seen.push_back(NumberOf(*FTable, Recs.At(I)));
    EXPECT_EQ(FTable->GetLastError().Number, idaNone);
    EXPECT_EQ(Read, 0);
    EXPECT_EQ(Seen, (std::vector<int> {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

    // The stop holds until First or Last.
    EXPECT_FALSE(FTable->RecordsRead(Recs.Data(), 4, Read, false, rdForward));
    // Last lifts the stop, and a backward batch then starts from record 10: 10, 9, 8.
    FTable->Last();
    ASSERT_TRUE(FTable->RecordsRead(Recs.Data(), 3, Read, false, rdBackward));
    ASSERT_EQ(Read, 3);
    EXPECT_EQ(NumberOf(*FTable, Recs.At(0)), 10);
    EXPECT_EQ(NumberOf(*FTable, Recs.At(2)), 8);
}

TEST_F(TidaNexusTableReadTest, BatchAfterReadingARecordBeginsWithIt)
{
    AddLog(*FTable, 1, 10);
    TRecords Recs(*FTable, 3);
    for (const TidaTableReadingDirection Direction : {rdForward, rdBackward}) {
        SCOPED_TRACE(Direction == rdForward ? "forward" : "backward");
        FTable->First();
        // Move(4) from record 1 lands on 5. The batch begins with that current record, so forward
        // gives 5, 6, 7 and backward gives 5, 4, 3.
        ASSERT_TRUE(FTable->Move(4));
        ASSERT_EQ(Current(*FTable), 5);
        int Read = 0;
        ASSERT_TRUE(FTable->RecordsRead(Recs.Data(), 3, Read, false, Direction));
        ASSERT_EQ(Read, 3);
        EXPECT_EQ(NumberOf(*FTable, Recs.At(0)), 5);
        EXPECT_EQ(NumberOf(*FTable, Recs.At(2)), Direction == rdForward ? 7 : 3);
    }
}

TEST_F(TidaNexusTableReadTest, SeekBetweenKeysLandsOnTheNeighbour)
{
    TRecords Recs(*FTable, 3);
    // Keys 10, 20 and 30, added together in one RecordsAdd call.
    for (int I = 0; I < 3; ++I)
        FillLog(*FTable, Recs.At(I), (I + 1) * 10);
    ASSERT_TRUE(FTable->RecordsAdd(Recs.Data(), 3));
    FTable->SetActiveIndex("Number");
    struct TCase
    {
        int Key;
        bool SearchEqual;
        TidaTableReadingDirection Direction;
        bool Found;
        int Current;
    };
    // Without SearchEqual, a key between two entries lands on the neighbour in the reading
    // direction: 15 goes to 20 forward and to 10 backward. SearchEqual requires an exact match. A
    // key beyond the last entry in the search direction finds nothing.
    const TCase Cases[] = {
        {15, false, rdForward, true, 20},
        {15, false, rdBackward, true, 10},
        {20, true, rdForward, true, 20},
        {20, true, rdBackward, true, 20},
        {15, true, rdForward, false, -1},
        {35, false, rdForward, false, -1},
        {5, false, rdBackward, false, -1},
    };
    TRecords Key(*FTable, 1);
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.Key << " equal " << Case.SearchEqual << " backward "
                                        << (Case.Direction == rdBackward));
        FTable->SetValue(Key.Data(), "Number", Case.Key);
        EXPECT_EQ(FTable->Seek(Key.Data(), Case.SearchEqual, 0, Case.Direction), Case.Found);
        if (Case.Found)
            EXPECT_EQ(Current(*FTable), Case.Current);
        else
            EXPECT_EQ(FTable->GetLastError().Number, idaTblNoRecord);
    }
    EXPECT_TRUE(FTable->SeekF({30}, true));
    EXPECT_EQ(Current(*FTable), 30);
}

TEST_F(TidaNexusTableReadTest, SeekByTimeOnTheSecondaryIndex)
{
    AddLog(*FTable, 1, 100);
    FTable->SetActiveIndex("Time");
    // Half a minute after record 40: the next record on is 41.
    ASSERT_TRUE(FTable->SeekF({TidaValue(TDateTime(LogTime(40).Value + 0.5 / 1440))}, false));
    EXPECT_EQ(Current(*FTable), 41);
    // The cursor was placed through the Time index, so Next follows time order.
    EXPECT_TRUE(FTable->Next());
    EXPECT_EQ(Current(*FTable), 42);
}

TEST_F(TidaNexusTableReadTest, KeyOperationsWithoutAnActiveIndex)
{
    AddLog(*FTable, 1, 3);
    FTable->SetActiveIndex("");
    TRecords Rec(*FTable, 1);
    // Key operations fail in different ways: Seek and SeekF throw std::runtime_error, while
    // RecordFind returns false and sets idaError.
    EXPECT_THROW(FTable->Seek(Rec.Data(), true, 0, rdForward), std::runtime_error);
    EXPECT_THROW(FTable->SeekF({1}, true), std::runtime_error);
    EXPECT_FALSE(FTable->RecordFind(Rec.Data(), false, 1));
    EXPECT_EQ(FTable->GetLastError().Number, idaError);
    // Choosing an unknown index throws and keeps the active index empty.
    EXPECT_THROW(FTable->SetActiveIndex("Nothing"), std::runtime_error);
    EXPECT_EQ(FTable->GetActiveIndex(), "");
}

TEST_F(TidaNexusTableReadTest, FindOfAMissingKeyDoesNotRaise)
{
    AddLog(*FTable, 1, 5);
    FTable->SetActiveIndex("Number");
    // Even with exceptions on error, a missing key is reported only through the false result and
    // idaTblNoRecord.
    FTable->SetExceptionOnError(true);
    TRecords Rec(*FTable, 1);
    EXPECT_FALSE(FTable->RecordFindF({99}, Rec.Data(), false));
    EXPECT_EQ(FTable->GetLastError().Number, idaTblNoRecord);
    ASSERT_TRUE(FTable->RecordFindF({4}, Rec.Data(), false));
    EXPECT_EQ(FTable->GetValueAsString(Rec.Data(), "Msg"), MsgOf(4));
    // A successful find leaves the cursor on record 4, so Next goes to 5.
    EXPECT_TRUE(FTable->Next());
    EXPECT_EQ(Current(*FTable), 5);
}

TEST_F(TidaNexusTableReadTest, BookmarkOfADeletedRecordGivesFalse)
{
    AddLog(*FTable, 1, 5);
    FTable->First();
    // First and then Move(2) stand on record 3.
    ASSERT_TRUE(FTable->Move(2));
    QByteArray Mark;
    ASSERT_TRUE(FTable->GetBookmark(Mark));
    EXPECT_EQ(Mark.size(), FTable->GetBookmarkSize());
    // Going to a bookmark keeps whether the cursor stands on a record: settled first, it stands
    // on the bookmarked one.
    FTable->Last();
    FTable->Move(0);
    ASSERT_TRUE(FTable->SetToBookmark(Mark));
    EXPECT_EQ(Current(*FTable), 3);

    // Another cursor deletes the record this one stands on.
    auto Other = std::dynamic_pointer_cast<IidaTable>(FTable->Duplicate());
    ASSERT_TRUE(Other);
    Other->SetActiveIndex("Number");
    ASSERT_TRUE(Other->SeekF({3}, true));
    ASSERT_TRUE(Other->RecordDelete());

    TRecords Rec(*FTable, 1);
    // This cursor keeps the deleted record's place: reading there fails with idaTblNoRecord, and
    // its bookmark can no longer be reached.
    EXPECT_FALSE(FTable->RecordRead(Rec.Data(), false));
    EXPECT_EQ(FTable->GetLastError().Number, idaTblNoRecord);
    EXPECT_FALSE(FTable->SetToBookmark(Mark));
    // The cursor goes on from the deleted record's place.
    EXPECT_TRUE(FTable->Next());
    EXPECT_EQ(Current(*FTable), 4);
}

TEST_F(TidaNexusTableReadTest, CursorChangeIsToldOnceAfterAMove)
{
    AddLog(*FTable, 1, 3);
    std::vector<int> Told;
    // The callback receives the record buffer and keeps that record's number.
    FTable->SetOnCursorChange([&](void* Rec) { Told.push_back(NumberOf(*FTable, Rec)); });
    FTable->First();
    ASSERT_TRUE(FTable->Next());
    TRecords Rec(*FTable, 1);
    ASSERT_TRUE(FTable->RecordRead(Rec.Data(), false));
    ASSERT_TRUE(FTable->RecordRead(Rec.Data(), false));
    // The move from First to record 2 is reported once, with record 2, even across two reads at
    // that place.
    EXPECT_EQ(Told, std::vector<int> {2});
    // Clearing the callback drops its capture of the local Told before that vector goes out of
    // scope.
    FTable->SetOnCursorChange({});
}

TEST_F(TidaNexusTableReadTest, SameIndexInOtherCaseKeepsThePosition)
{
    AddLog(*FTable, 1, 5);
    FTable->SetActiveIndex("Number");
    FTable->First();
    ASSERT_TRUE(FTable->Move(2));
    // Index names are matched without regard to case, so "NUMBER" is the same index and the cursor
    // stays on record 3.
    FTable->SetActiveIndex("NUMBER");
    EXPECT_EQ(Current(*FTable), 3);
    FTable->SetActiveIndex("Time");
    EXPECT_EQ(FTable->GetActiveIndex(), "Time");
}

}  // namespace
