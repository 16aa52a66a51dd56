#include "pages/log/LogModel.h"

#include "data/TidaManager.h"
#include "pages/about/TlxAbout.h"
#include "pages/log/LumerixLogTable.h"
#include "tests/data/TMemoryBackEnd.h"
#include "tests/pages/PageFixture.h"
#include "tests/pages/log/RecordedProgress.h"
#include "tests/pages/shared/DownloadBatchWriter.h"
#include "ui/reports/Progress.h"

#include <limits>

namespace {

struct TTimeCase
{
    double Time;
    const char* Text;
};

}  // namespace

TEST(LogCells, TimeTextCountsWholeMilliseconds)
{
    const TTimeCase Cases[] = {
        {0.5, "30.12.1899 12:00:00:000"},
        {EncodeDate(2024, 3, 4).Value + 1234.0 / 86400000, "04.03.2024 00:00:01:234"},
        // A time kept just below the minute it stands for.
        {EncodeDate(2024, 3, 6).Value + 1439.0 / 1440 - 1e-11, "06.03.2024 23:59:00:000"},
        {EncodeDate(2024, 3, 6).Value + (86400000.0 - 1) / 86400000, "06.03.2024 23:59:59:999"},
    };
    for (const TTimeCase& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        EXPECT_EQ(LogTimeText(TDateTime(Case.Time)), QString::fromUtf8(Case.Text));
    }
}

TEST(LogCells, ImagesOfMessageTypesAndServerStarts)
{
    struct TCase
    {
        int Field;
        TMsgType MsgType;
        const char* Msg;
        int Image;
    };
    const TCase Cases[] = {{2, mtSec, "", 202}, {2, mtErr, "", 157}, {2, mtWrn, "", 491}, {2, mtInf, "", 40},
        {2, mtDbg, "", 0}, {2, TMsgType(7), "", -1}, {6, mtInf, "Start", 347}, {6, mtInf, "sTOP", 345},
        {6, mtInf, "Start serveru", -1}, {5, mtErr, "Start", -1}};
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.Field << " " << int(Case.MsgType) << " " << Case.Msg);
        EXPECT_EQ(LogCellImage(Case.Field, Case.MsgType, QString::fromUtf8(Case.Msg)), Case.Image);
    }
}

namespace {

// The model over a local table of the memory back end, whose writes can be switched off.
class LogModelWrites : public TPageFixture
{
protected:
    void SetUp() override
    {
        TPageFixture::SetUp();
        TMemStore::Get().Reset();
        SetProgressWindowFactory([this] { return std::make_unique<TRecordedProgress>(Lines); });
        Manager = std::make_shared<TidaManager>();
        ASSERT_TRUE(Manager->SessionAdd(std::make_shared<TMemSession<stNexus4>>(
            Manager, QStringLiteral("Mem"), ctLocalServer, "", 0, "", "", "", "")));
        Manager->SetDefaultSession(QStringLiteral("Mem"));
    }
    void TearDown() override
    {
        SetProgressWindowFactory({});
        Manager.reset();
        TMemStore::Get().Reset();
        TPageFixture::TearDown();
    }

    std::shared_ptr<TidaManager> Manager;
    QStringList Lines;
};

}  // namespace

TEST_F(LogModelWrites, AFailedWriteEndsTheDownloadWithAnErrorLine)
{
    // Enough messages for a full write block before the server runs out of them.
    Server.Edit([](TTestServerState& State) {
        State.Log.Count = kLogWriteBlock + 10001;
        State.Log.BatchSize = 20000;
    });
    TLogModel Model(OpenSession(lkRemote), Manager, QStringLiteral("Ukázkový server"));
    // The memory back end creates no table on opening.
    ASSERT_TRUE(Manager->TableCreate(QStringLiteral("Mem"), Model.DatabaseName(), kLogTableName, QString(),
        LogTableFields(), LogTableIndices(), LogTableInfo(), false, QString()));
    ASSERT_TRUE(Model.Open()) << Messages.join(u'|').toStdString();
    Model.Table()->SetComment(QStringLiteral("20240304"));  // the sample file's mark
    TMemStore::Get().FailRecordsAdd = true;
    Model.Download();
    // The third batch fills the block, whose write fails; it reaches the file's count, so nothing
    // more is asked for.
    EXPECT_EQ(Server.Calls(QStringLiteral("LogDownload")).size(), 3u);
    ASSERT_EQ(Lines.size(), 1);
    EXPECT_TRUE(Lines[0].contains(QStringLiteral("Chyba při zápisu záznamů"))) << Lines[0].toStdString();
    EXPECT_EQ(Model.Table()->GetRecordCount(), 0);

    // Writes work again: the next download starts where the table ends, at the first message.
    TMemStore::Get().FailRecordsAdd = false;
    Lines.clear();
    Server.ClearJournal();
    Model.Download();
    EXPECT_EQ(Server.Calls(QStringLiteral("LogDownload")).at(0).Arg(u"FromNumber").AsInteger(), 1);
    EXPECT_EQ(Model.Table()->GetRecordCount(), kLogWriteBlock + 10000);
    EXPECT_TRUE(Lines.isEmpty()) << Lines.join(u'|').toStdString();
}

// Blocks written between the batches: every message arrives once, in order, whatever the batch
// that filled a block brought beyond it.
TEST_F(LogModelWrites, ADownloadOfSeveralBlocksKeepsEveryMessageOnce)
{
    constexpr int kMessages = 2 * kLogWriteBlock + 7000;
    Server.Edit([](TTestServerState& State) {
        State.Log.Count = kMessages + 1;
        State.Log.BatchSize = 9000;
    });
    TLogModel Model(OpenSession(lkRemote), Manager, QStringLiteral("Ukázkový server"));
    ASSERT_TRUE(Manager->TableCreate(QStringLiteral("Mem"), Model.DatabaseName(), kLogTableName,
        QString(), LogTableFields(), LogTableIndices(), LogTableInfo(), false, QString()));
    ASSERT_TRUE(Model.Open()) << Messages.join(u'|').toStdString();
    Model.Table()->SetComment(QStringLiteral("20240304"));
    Model.Download();
    EXPECT_TRUE(Lines.isEmpty()) << Lines.join(u'|').toStdString();
    IidaTable& Table = *Model.Table();
    ASSERT_EQ(Table.GetRecordCount(), kMessages);
    QByteArray Rec(Table.GetRecordSize(), '\0');
    Table.First();
    for (int Number = 1; Number <= kMessages; ++Number) {
        ASSERT_TRUE(Table.RecordRead(Rec.data(), false)) << Number;
        ASSERT_EQ(TLogModel::RecordOf(Table, Rec.constData()).Number, Number);
        Table.RecordNull(Rec.data());
        Table.Next();
    }
}

namespace {

// The model over the console's own local database.
class LogModelDownloads : public TPageFixture
{
protected:
    void SetUp() override
    {
        TPageFixture::SetUp();
        SetProgressWindowFactory([this] { return std::make_unique<TRecordedProgress>(Lines); });
        // A console shows a page; the model works beside it.
        OpenConsole(lkRemote, {[](QWidget* Owner) { return new TlxAbout(Owner); }});
    }
    void TearDown() override
    {
        SetProgressWindowFactory({});
        TPageFixture::TearDown();
    }

    QStringList Lines;
};

}  // namespace

// A download keeps only numbers that rise from where it starts and lie below the file's Count, so
// that the next one goes on from the newest kept message: a repeated message and one numbered
// past the bound (the largest number there is) are left out.
TEST_F(LogModelDownloads, KeepsOnlyRisingNumbersBelowTheFilesCount)
{
    const TTestLogState Log = Server.Edit([](TTestServerState& State) { return State.Log; });
    QByteArray Packed;
    for (const int Number : {1, 2, 3, 4, 5, 5, 6, 7, 8, 9, 10})
        Packed += PackLogMessage(Log.Message(Number));
    TTestLogMessage PastBound = Log.Message(10);
    PastBound.Number = std::numeric_limits<std::int32_t>::max();
    Packed += PackLogMessage(PastBound);
    Server.Edit([&](TTestServerState& State) {
        State.Log.Count = 11;
        State.Log.DownloadAnswer = DownloadBatch(12, Packed);
    });
    TLogModel Model(Window->Session(), Window->Ida(), Window->ConnectionName());
    ASSERT_TRUE(Model.Open()) << Messages.join(u'|').toStdString();
    Model.Download();
    EXPECT_TRUE(Lines.isEmpty()) << Lines.join(u'|').toStdString();
    EXPECT_EQ(Model.Table()->GetRecordCount(), 10);
    EXPECT_EQ(Model.LastRecord()->Number, 10);

    // The server goes on writing: the next download asks from message 11.
    Server.Edit([](TTestServerState& State) {
        State.Log.DownloadAnswer.reset();
        State.Log.Count = 21;
    });
    Server.ClearJournal();
    Model.Download();
    ASSERT_FALSE(Server.Calls(QStringLiteral("LogDownload")).empty());
    EXPECT_EQ(Server.Calls(QStringLiteral("LogDownload")).at(0).Arg(u"FromNumber").AsInteger(), 11);
    EXPECT_EQ(Model.Table()->GetRecordCount(), 20);
    EXPECT_EQ(Model.LastRecord()->Number, 20);

    // A table of an earlier version may hold such a message: the next number cannot be asked for.
    QByteArray Rec(Model.Table()->GetRecordSize(), '\0');
    TLumerixLogRec Last = *Model.LastRecord();
    Last.Number = PastBound.Number;
    TLogModel::FillRecord(*Model.Table(), Rec.data(), Last);
    ASSERT_TRUE(Model.Table()->RecordsAdd(Rec.constData(), 1));
    Model.Table()->RecordNull(Rec.data());
    Server.ClearJournal();
    Messages.clear();
    Model.Download();
    EXPECT_TRUE(Server.Calls(QStringLiteral("LogDownload")).empty());
    EXPECT_EQ(Messages, QStringList {RecordNumberOutOfRangeText(std::int64_t(PastBound.Number) + 1).Text()});
}
