/*
 * Tests TidaBrowser over an encrypted nexus log table whose records are numbered 1 to Count. The
 * browser holds only one window of rows at a time, and the tests move that window with keys,
 * rereads and header clicks, then read each row's number back through its node's record pointer.
 * Open fills the table in batches, gives the hidden browser a laid-out viewport, links the number
 * and time columns to their indices and activates it, so every test calls Open first.
 */
#include "ui/TidaBrowser.h"

#include "platform/nexus/NxCryptVfs.h"
#include "tests/data/nexus/TNexusTableFixture.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QResizeEvent>

namespace {

// A browser over the message log table (encrypted), Count records numbered 1 .. Count.
class TidaBrowserTest : public TNexusTableFixture
{
protected:
    void SetUp() override
    {
        // Set before the base SetUp runs, so that the database it opens uses it.
        ASSERT_TRUE(NxCryptSetPasswordIterations(1000));
        TNexusTableFixture::SetUp();
    }
    void TearDown() override
    {
        // The browser goes first, then the table it shows, and only then does the base fixture
        // close the database, so nothing is left pointing at something already gone.
        Browser.reset();
        FTable.reset();
        TNexusTableFixture::TearDown();
    }

    void Open(int Count)
    {
        FTable = FDatabase->TableOpen(
            "Lumerix_log", "heslo", LogFields(), LogIndices(), LogInfo(), LogOptions(), {}, {});
        ASSERT_TRUE(FTable) << FDatabase->GetLastErrorText().toStdString();
        // Records go in batches of at most 100000: for Count = 1000000 that is ten calls, from
        // 1..100000 up to 900001..1000000.
        for (int First = 1; First <= Count; First += 100000)
            AddLog(*FTable, First, std::min(Count, First + 99999));
        Browser = std::make_unique<TidaBrowser>();
        Browser->resize(900, 300);
        // A hidden widget lays out its viewport when it gets the resize event.
        QResizeEvent Resize(QSize(900, 300), QSize());
        QCoreApplication::sendEvent(Browser.get(), &Resize);
        // Column 0 sorts by the Number index, which is the default, and column 5 sorts by Time;
        // the empty name passed to ChangeIndex then leaves the default index active.
        TWizardFields Wizards(LogFields().size());
        Wizards[0].LinkIndex = "Number";
        Wizards[0].DefaultIndex = true;
        Wizards[5].LinkIndex = "Time";
        Browser->Activate(FTable, Wizards);
        Browser->ChangeIndex(QString());
    }
    // The numbers of the rows, top to bottom, and of the focused row.
    std::vector<int> Rows()
    {
        std::vector<int> Numbers;
        // Walks the rows the browser holds now, which is one window and not the whole table.
        for (TVtNode Node = Browser->GetFirst(); Node; Node = Browser->GetNext(Node))
            Numbers.push_back(NumberOf(*FTable, Browser->GetRecordPointer(Node)));
        return Numbers;
    }
    int Focused()
    {
        TVtNode Node = Browser->FocusedNode();
        // -1 stands for no focused row, as in an empty table.
        return Node ? NumberOf(*FTable, Browser->GetRecordPointer(Node)) : -1;
    }
    void Key(int Code)
    {
        QKeyEvent Event(QEvent::KeyPress, Code, Qt::NoModifier);
        QCoreApplication::sendEvent(Browser.get(), &Event);
    }
    // The rows run through consecutive numbers in the given direction.
    static void ExpectConsecutive(const std::vector<int>& Numbers, int Step)
    {
        // Starts at the second number, so an empty or one-row list passes.
        for (std::size_t I = 1; I < Numbers.size(); ++I)
            ASSERT_EQ(Numbers[I], Numbers[I - 1] + Step) << "row " << I;
    }

    std::shared_ptr<IidaTable> FTable;
    std::unique_ptr<TidaBrowser> Browser;
};

TEST_F(TidaBrowserTest, MovesAWindowOfRecordsThroughAMillionRecordTable)
{
    constexpr int Count = 1000000;
    Open(Count);
    std::vector<int> Window = Rows();
    ASSERT_GT(Window.size(), 3u);
    EXPECT_EQ(Window.front(), 1);
    EXPECT_EQ(Focused(), 1);
    // -1 means the count is unknown: the browser does not count a million records.
    EXPECT_EQ(Browser->RecordCount(), -1);
    ExpectConsecutive(Window, 1);

    Key(Qt::Key_End);
    Window = Rows();
    // Height is the number of rows in one window, measured at the end of the table.
    const int Height = static_cast<int>(Window.size());
    EXPECT_EQ(Focused(), Count);
    EXPECT_EQ(Window.back(), Count);
    ExpectConsecutive(Window, 1);

    Key(Qt::Key_Home);
    EXPECT_EQ(Focused(), 1);
    EXPECT_EQ(static_cast<int>(Rows().size()), Height) << "the same window from either end";
    Browser->SetFocusedNode(Browser->Store().GetLast());
    // With the focus on the last row of the first window, PageDown shows the next window: with
    // Height = 12 the rows are 13..24 and the focus lands on 24.
    Key(Qt::Key_PageDown);
    Window = Rows();
    EXPECT_EQ(Window.front(), Height + 1);
    EXPECT_EQ(Focused(), 2 * Height);
    Key(Qt::Key_Down);
    EXPECT_EQ(Focused(), 2 * Height + 1);
    // A step down past the last row scrolls the window by one row.
    EXPECT_EQ(Rows().front(), Height + 2);

    // A one-record buffer with only its key set is enough to move the window to record 500000.
    TRecords Key500k(*FTable, 1);
    FTable->SetValue(Key500k.Data(), "Number", 500000);
    Browser->RereadFromRecord(Key500k.Data());
    EXPECT_EQ(Focused(), 500000);
    ExpectConsecutive(Rows(), 1);

    // A click on the sorted column turns the order round, a second one back.
    Browser->Header().OnHeaderClick(0, Qt::LeftButton, Qt::NoModifier);
    // Clicking the column that is already sorted sets FlipDirection; the focus stays on 500000 and
    // the rows now count down.
    EXPECT_TRUE(Browser->FlipDirection());
    EXPECT_EQ(Focused(), 500000);
    ExpectConsecutive(Rows(), -1);
    EXPECT_EQ(Browser->Header().SortDirection(), sdDescending);
    Key(Qt::Key_Home);
    // In descending order Home goes to the highest number.
    EXPECT_EQ(Focused(), Count);
    Browser->Header().OnHeaderClick(5, Qt::LeftButton, Qt::NoModifier);
    // Clicking another column switches to that column's index and clears the flip, and the focused
    // record stays the same.
    EXPECT_FALSE(Browser->FlipDirection());
    EXPECT_EQ(FTable->GetActiveIndex(), "Time");
    EXPECT_EQ(Browser->Header().SortColumn(), 5);
    EXPECT_EQ(Focused(), Count);
}

TEST_F(TidaBrowserTest, PagingThroughTheWholeTableKeepsOneWindowOfRows)
{
    Open(1000);
    const std::size_t Height = Rows().size();
    std::vector<int> Seen = Rows();
    // Capped at 1000 steps so that a PageDown that stops moving cannot loop forever; the break
    // below ends the loop at the true end.
    for (int Step = 0; Step < 1000 && Browser->Store().GetLast(); ++Step) {
        Browser->SetFocusedNode(Browser->Store().GetLast());
        const int Before = Focused();
        Key(Qt::Key_PageDown);
        if (Focused() == Before)
            break;
        ASSERT_EQ(Rows().size(), Height);
        // Windows can overlap, so only numbers beyond the last one seen are added.
        for (int Number : Rows())
            if (Number > Seen.back())
                Seen.push_back(Number);
    }
    // Every record from 1 to 1000 has been seen exactly once, in order.
    ASSERT_EQ(Seen.size(), 1000u);
    ExpectConsecutive(Seen, 1);
    EXPECT_EQ(Focused(), 1000);
}

TEST_F(TidaBrowserTest, RecordsChangedBehindItsBackShowAfterAReread)
{
    Open(50);
    TRecords Key(*FTable, 1);
    FTable->SetValue(Key.Data(), "Number", 20);
    Browser->RereadFromRecord(Key.Data());
    ASSERT_EQ(Focused(), 20);

    // A second handle on the same table changes the data without the browser knowing.
    auto Other = FDatabase->TableOpen(
        "Lumerix_log", "heslo", LogFields(), LogIndices(), LogInfo(), LogOptions(), {}, {});
    ASSERT_TRUE(Other);
    ASSERT_TRUE(Other->Seek(Key.Data(), true, 0, rdForward));
    ASSERT_TRUE(Other->RecordDelete());
    AddLog(*Other, 51, 51);
    // Record 20 is gone, so the reread puts the focus on the record that follows it in the index.
    Browser->RereadRecords();
    EXPECT_EQ(Focused(), 21) << "the next record in index order";

    FTable->SetValue(Key.Data(), "Number", 51);
    Browser->RereadFromRecord(Key.Data());
    ASSERT_EQ(Focused(), 51);
    ASSERT_TRUE(Other->Seek(Key.Data(), true, 0, rdForward));
    ASSERT_TRUE(Other->RecordDelete());
    Browser->RereadRecords();
    EXPECT_EQ(Focused(), 50) << "the last record goes, the one before it takes the focus";
    for (int Number : Rows())
        EXPECT_NE(Number, 20);

    ASSERT_TRUE(Other->Clear());
    Browser->RereadRecords();
    // Once the table is cleared, the count is a known 0 and there is no focused row.
    EXPECT_EQ(Browser->RecordCount(), 0);
    EXPECT_EQ(Focused(), -1);
}

TEST_F(TidaBrowserTest, ASmallTableFitsWholeAndUnknownFieldsReadX)
{
    Open(3);
    EXPECT_EQ(Rows(), (std::vector<int> {1, 2, 3}));
    // A table that fits in one window has a known count.
    EXPECT_EQ(Browser->RecordCount(), 3);
    EXPECT_EQ(Browser->GetText(Browser->FocusedNode(), "Msg"), MsgOf(1));
    // A field name the table does not have reads as "x".
    EXPECT_EQ(Browser->GetText(Browser->FocusedNode(), "Nic"), "x");
    Browser->Deactivate();
    // Deactivate removes the columns and drops the count back to 0.
    EXPECT_EQ(Browser->Header().Count(), 0);
    EXPECT_EQ(Browser->RecordCount(), 0);
}

}  // namespace
