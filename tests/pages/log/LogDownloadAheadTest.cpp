#include "pages/log/LogModel.h"

#include "data/TidaManager.h"
#include "pages/log/LumerixLogTable.h"
#include "tests/data/TMemoryBackEnd.h"
#include "tests/pages/PageFixture.h"
#include "ui/reports/Progress.h"

#include <QElapsedTimer>

#include <chrono>
#include <functional>
#include <thread>

namespace {

// A progress window whose steps run a function: the download's own work between its batches
// (a write, a step of the run) as the test stages it.
class TSteppedProgress : public TProgressWindow
{
public:
    // Lines is borrowed and must outlive the window.
    TSteppedProgress(QStringList& Lines, std::function<void()> OnStep)
        : FLines(Lines)
        , FOnStep(std::move(OnStep))
    {
    }
    void ProgressInit(TProgressMode, std::int64_t, const QString&, const TMarkup&) override { }
    void ProgressDone() override { }
    void ProgressMessage(const QString& Text) override { FLines << Text; }
    void ProgressIncrement(std::int64_t, bool) override { FOnStep(); }

private:
    QStringList& FLines;
    std::function<void()> FOnStep;
};

class LogDownloadAhead : public TPageFixture
{
protected:
    void SetUp() override
    {
        TPageFixture::SetUp();
        TMemStore::Get().Reset();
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

    // Whether the server has been asked for Count batches, waiting as long as only a hang does.
    bool AskedFor(std::size_t Count) const
    {
        QElapsedTimer Clock;
        Clock.start();
        while (Server.Calls(QStringLiteral("LogDownload")).size() < Count) {
            if (Clock.elapsed() > 60000)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    std::shared_ptr<TidaManager> Manager;
};

}  // namespace

// The batches are asked for one after another while the download's own thread is busy between
// them (writing a block, stepping its run): at its first step, with only the first batch received,
// the server is asked for the next ones as well. Every message still arrives once, in order.
TEST_F(LogDownloadAhead, AsksForTheNextBatchesWhileTheDownloadIsBusy)
{
    constexpr int kBatch = 2000;
    constexpr int kMessages = 6 * kBatch;
    Server.Edit([](TTestServerState& State) {
        State.Log.Count = kMessages + 1;
        State.Log.BatchSize = kBatch;
    });
    int Steps = 0;
    bool AskedAhead = false;
    QStringList Lines;
    SetProgressWindowFactory([&] {
        return std::make_unique<TSteppedProgress>(Lines, [&] {
            if (++Steps == 1)
                AskedAhead = AskedFor(3);
        });
    });
    TLogModel Model(OpenSession(lkRemote), Manager, QStringLiteral("Ukázkový server"));
    ASSERT_TRUE(Manager->TableCreate(QStringLiteral("Mem"), Model.DatabaseName(), kLogTableName,
        QString(), LogTableFields(), LogTableIndices(), LogTableInfo(), false, QString()));
    ASSERT_TRUE(Model.Open()) << Messages.join(u'|').toStdString();
    Model.Table()->SetComment(QStringLiteral("20240304"));  // the sample file's mark
    ASSERT_TRUE(Model.Download());
    EXPECT_TRUE(AskedAhead);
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
