#include "pages/telemetry/TelemetryStore.h"

#include "data/TidaManager.h"
#include "pages/about/TlxAbout.h"
#include "pages/shared/ConnectionDatabase.h"
#include "pages/shared/DownloadBatch.h"
#include "pages/telemetry/LumerixTelemetryTable.h"
#include "platform/system/ProgramFolders.h"
#include "tests/data/TMemoryBackEnd.h"
#include "tests/pages/PageFixture.h"
#include "tests/pages/telemetry/RecordingProgress.h"
#include "tests/server/areas/Telemetry.h"
#include "tests/support/LogCapture.h"

#include <QDir>
#include <QFile>

#include <limits>

#include <sys/stat.h>

namespace {

class TelemetryStore : public TPageFixture
{
protected:
    void SetUp() override
    {
        TPageFixture::SetUp();
        SetProgressWindowFactory([this] { return std::make_unique<TRecordingProgress>(RunLines); });
        // A console shows a page; the model works beside it.
        OpenConsole(lkDirect, {[](QWidget* Owner) { return new TlxAbout(Owner); }});
        Store = std::make_unique<TTelemetryStore>(Window->Ida(), Window->Session());
        ASSERT_TRUE(Store->Open(Window->ConnectionName()));
    }
    void TearDown() override
    {
        Store.reset();
        SetProgressWindowFactory({});
        TPageFixture::TearDown();
    }

    // The numbers of the local records in the order of the primary index.
    std::vector<std::int32_t> LocalNumbers() const
    {
        std::vector<std::int32_t> Numbers;
        const auto Table = Store->Table();
        Table->ActivatePrimaryIndex();
        QByteArray Buffer(TLumerixTelemetryRec::kSize, '\0');
        for (Table->First(); Table->RecordRead(Buffer.data(), false); Table->Next())
            Numbers.push_back(TLumerixTelemetryRec::FromRecordBuffer(Buffer.constData()).Number);
        return Numbers;
    }
    // An empty local table, and the sample on the server changed by Break.
    void StartOver(const std::function<void(TTestTelemetryState&)>& Break)
    {
        ASSERT_TRUE(Store->Open(Window->ConnectionName()));
        Store->Table()->Clear();
        Server.Edit([&](TTestServerState& State) {
            SeedTelemetrySample(State);
            Break(State.Telemetry);
        });
        RunLines.clear();
    }
    std::size_t Downloads() const
    {
        return Server.Calls(QStringLiteral("TelemetryDownload")).size();
    }

    std::unique_ptr<TTelemetryStore> Store;
    QStringList RunLines;
};

}  // namespace

TEST_F(TelemetryStore, DownloadsTheSampleInBatchesAndOnlyWhatIsNewAfterwards)
{
    EXPECT_EQ(Store->Download(), 240);
    EXPECT_EQ(LocalNumbers().size(), 240u);
    EXPECT_EQ(LocalNumbers().back(), 240);
    EXPECT_EQ(Downloads(), 2u);  // 200 and 40: the file's count is reached
    EXPECT_EQ(RunLines.first(), QStringLiteral("init Nahrávání telemetrie 240"));
    EXPECT_EQ(Store->Table()->GetComment(), QStringLiteral("20240308"));

    Server.Edit([](TTestServerState& State) {
        auto More = TestTelemetryRecords(2, 241, 45400, 30);
        State.Telemetry.Records.insert(State.Telemetry.Records.end(), More.begin(), More.end());
    });
    EXPECT_EQ(Store->Download(), 2);
    EXPECT_EQ(LocalNumbers().size(), 242u);
    // Nothing new: no download at all.
    RunLines.clear();
    EXPECT_EQ(Store->Download(), 0);
    EXPECT_TRUE(RunLines.isEmpty());
}

TEST_F(TelemetryStore, AsksBeforeABacklogAbove20000)
{
    struct TCase
    {
        const char* Name;
        qint32 Count;  // reported by the server; the local table is empty, so From is 1
        TModalResult Answer;
        bool Asked;
        int Added;
    };
    const TCase Cases[] = {
        {"20000 new", 20001, mrCancel, false, 240},
        {"20001 new, declined", 20002, mrCancel, true, 0},
        {"20001 new, agreed", 20002, mrYes, true, 240},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        ASSERT_TRUE(Store->Open(Window->ConnectionName()));
        Store->Table()->Clear();
        Messages.clear();
        Answer = Case.Answer;
        Server.Edit([&](TTestServerState& State) { State.Telemetry.ReportedCount = Case.Count; });
        EXPECT_EQ(Store->Download(), Case.Added);
        EXPECT_EQ(Messages.contains(QStringLiteral("Stáhnout 20 001 záznamů?")), Case.Asked)
            << Messages.join(u'|').toStdString();
        EXPECT_EQ(int(LocalNumbers().size()), Case.Added);
    }
}

TEST_F(TelemetryStore, AnotherFileMarkEmptiesTheLocalTableFirst)
{
    ASSERT_EQ(Store->Download(), 240);
    // The server's new file goes on with numbers that would fit the local ones.
    Server.Edit([](TTestServerState& State) {
        StartNewTelemetryFile(State.Telemetry);
        State.Telemetry.Records = TestTelemetryRecords(3, 241, 45400, 30);
        State.Telemetry.ReportedCount = 244;
    });
    EXPECT_EQ(Store->Download(), 3);
    EXPECT_EQ(LocalNumbers(), (std::vector<std::int32_t> {241, 242, 243}));
    EXPECT_EQ(Store->Table()->GetComment(), QStringLiteral("20240309"));

    // Deleting the server's file empties it and the local table under the next mark.
    EXPECT_TRUE(Store->DeleteServerFile());
    EXPECT_TRUE(LocalNumbers().empty());
    EXPECT_EQ(Store->Table()->GetComment(), QStringLiteral("20240310"));
}

TEST_F(TelemetryStore, EndsADownloadThatGoesNowhere)
{
    struct TCase
    {
        const char* Name;
        std::function<void(TTestTelemetryState&)> Break;
        QStringList Errors;  // the run's error lines
        std::size_t Kept;
    };
    const QString Mark = SProgressErrorMark.Text();
    const TCase Cases[] = {
        {"records from number 1 again",
            [](TTestTelemetryState& State) { State.IgnoreFromNumber = true; },
            {Mark + QStringLiteral("Server neposlal záznamy od čísla 201, stahování je ukončeno.")},
            200},
        {"a truncated batch",
            [](TTestTelemetryState& State) {
                State.BatchAnswer
                    = TestTelemetryBatch(TestTelemetryRecords(2, 1, 45400, 30)).chopped(1);
            },
            {Mark
                + QStringLiteral("Odpověď serveru na TelemetryDownload nelze přečíst: dávka "
                                 "záznamů je poškozená.")},
            0},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        StartOver(Case.Break);
        const TLogCapture Log;
        Store->Download();
        // A batch that cannot be read leaves the reader's own words in the log.
        EXPECT_EQ(Log.Lines().filter(QStringLiteral("ReadTelemetryBatch: ")).size(),
            Case.Kept == 0 ? 1 : 0)
            << Log.Lines().join(u'\n').toStdString();
        EXPECT_EQ(LocalNumbers().size(), Case.Kept);
        QStringList Errors;
        for (const QString& Line : RunLines)
            if (Line.startsWith(Mark))
                Errors.append(Line);
        EXPECT_EQ(Errors, Case.Errors);
        EXPECT_EQ(RunLines.last(), QStringLiteral("done"));
    }
    // Mended, the same store downloads the rest.
    Server.Edit([](TTestServerState& State) { SeedTelemetrySample(State); });
    Store->Download();
    EXPECT_EQ(LocalNumbers().size(), 240u);
}

// A download keeps only numbers that rise from where it starts and lie below the file's Count, so
// that the next one goes on from the newest local record and nothing is skipped for good.
TEST_F(TelemetryStore, KeepsOnlyRisingNumbersBelowTheFilesCount)
{
    struct TCase
    {
        const char* Name;
        std::function<void(TTestTelemetryState&)> Break;
    };
    const TCase Cases[] = {
        {"a repeated record",
            [](TTestTelemetryState& State) {
                State.Records.insert(State.Records.begin() + 5, State.Records[4]);
            }},
        {"a record numbered past the file's count",
            [](TTestTelemetryState& State) {
                TTestTelemetryRec PastBound = State.Records.back();
                PastBound.Number = std::numeric_limits<qint32>::max();
                State.Records.push_back(PastBound);
                State.ReportedCount = 241;
            }},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        StartOver(Case.Break);
        EXPECT_EQ(Store->Download(), 240);
        EXPECT_EQ(LocalNumbers().size(), 240u);
        EXPECT_EQ(LocalNumbers().back(), 240);
        EXPECT_FALSE(RunLines.join(u'|').contains(SProgressErrorMark.Text())) << RunLines.join(u'|').toStdString();

        // The server goes on writing: the next download brings the new records.
        Server.Edit([](TTestServerState& State) {
            SeedTelemetrySample(State);
            auto More = TestTelemetryRecords(2, 241, 45400, 30);
            State.Telemetry.Records.insert(State.Telemetry.Records.end(), More.begin(), More.end());
        });
        EXPECT_EQ(Store->Download(), 2);
        EXPECT_EQ(LocalNumbers().size(), 242u);
    }

    // A table of an earlier version may hold a record numbered past every bound: the next number
    // cannot be asked for.
    TLumerixTelemetryRec PastBound = *Store->LastRecord();
    PastBound.Number = std::numeric_limits<qint32>::max();
    QByteArray Buffer(TLumerixTelemetryRec::kSize, '\0');
    PastBound.ToRecordBuffer(Buffer.data());
    ASSERT_TRUE(Store->Table()->RecordsAdd(Buffer.constData(), 1));
    Server.ClearJournal();
    Messages.clear();
    EXPECT_EQ(Store->Download(), 0);
    EXPECT_EQ(Downloads(), 0u);
    EXPECT_EQ(Messages, QStringList {RecordNumberOutOfRangeText(std::int64_t(PastBound.Number) + 1).Text()});
}

// A write that fails part way (a full disk) ends the download with its error line; the next one
// asks again from the newest local record, so no batch is skipped.
TEST_F(TelemetryStore, AFailedWriteEndsTheDownloadAndTheNextOneResumesFromTheNewestRecord)
{
    TMemStore::Get().Reset();
    const auto Manager = std::make_shared<TidaManager>();
    ASSERT_TRUE(Manager->SessionAdd(std::make_shared<TMemSession<stNexus4>>(
        Manager, QStringLiteral("Mem"), ctLocalServer, "", 0, "", "", "", "")));
    Manager->SetDefaultSession(QStringLiteral("Mem"));
    // The memory back end creates no table on opening.
    ASSERT_TRUE(Manager->TableCreate(QStringLiteral("Mem"), ConnectionFolderName(Window->ConnectionName()),
        kTelemetryTableName, QString(), TelemetryTableFields(), TelemetryTableIndices(), TelemetryTableInfo(),
        false, QString()));
    TTelemetryStore Mem(Manager, Window->Session());
    ASSERT_TRUE(Mem.Open(Window->ConnectionName()));
    Mem.Table()->SetComment(QStringLiteral("20240308"));  // the sample file's mark
    Server.Edit([](TTestServerState& State) { State.Telemetry.BatchSize = 100; });

    // The second of three batches cannot be written.
    TMemStore::Get().FailingRecordsAdd = 1;
    RunLines.clear();
    Server.ClearJournal();
    EXPECT_EQ(Mem.Download(), 100);
    EXPECT_EQ(Downloads(), 2u);
    EXPECT_TRUE(RunLines.contains(SProgressErrorMark.Text() + QStringLiteral("Chyba při zápisu záznamů")))
        << RunLines.join(u'|').toStdString();

    Server.ClearJournal();
    EXPECT_EQ(Mem.Download(), 140);
    EXPECT_EQ(Server.Calls(QStringLiteral("TelemetryDownload")).at(0).Arg(u"FromNumber").AsInteger(), 101);
    EXPECT_EQ(Mem.LastRecord()->Number, 240);
    EXPECT_EQ(Mem.Table()->GetRecordCount(), 240);
    Mem.Close();
    TMemStore::Get().Reset();
}

TEST_F(TelemetryStore, AFailedFileInfoChangesNothing)
{
    ASSERT_EQ(Store->Download(), 240);
    for (const auto& Failure :
        ServerFailures(QStringLiteral("TelemetryFileInfo"), QStringLiteral("Soubor nelze číst"))) {
        SCOPED_TRACE(Failure.Name);
        Failure.Break(Server);
        Messages.clear();
        EXPECT_EQ(Store->Download(), 0);
        EXPECT_FALSE(Store->DeleteServerFile());
        ASSERT_GE(Messages.size(), 2);  // the download's and the delete's file information's
        EXPECT_TRUE(Messages.last().contains(Failure.Shown));
        Mend();
        ASSERT_TRUE(Store->Open(Window->ConnectionName()));
        EXPECT_EQ(LocalNumbers().size(), 240u);
    }
}

TEST_F(TelemetryStore, FindsTheServerStartsAroundAMeasurement)
{
    ASSERT_EQ(Store->Download(), 240);
    struct TCase
    {
        std::int32_t From;
        bool Next;
        std::int32_t Found;  // 0: none
    };
    // The sample's server started at measurements 1 and 121.
    const TCase Cases[] = {
        {240, false, 121},
        {121, false, 1},
        {1, false, 0},
        {1, true, 121},
        {121, true, 0},
        {60, true, 121},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.From << (Case.Next ? " next" : " previous"));
        const auto Found = Store->FindRestart(Case.From, Case.Next);
        EXPECT_EQ(Found ? Found->Number : 0, Case.Found);
        // The filter and the range are gone again.
        EXPECT_FALSE(Store->Table()->HasFilters());
        EXPECT_EQ(LocalNumbers().size(), 240u);
    }
}

TEST_F(TelemetryStore, FindsTheFirstMeasurementAtOrAfterATime)
{
    ASSERT_EQ(Store->Download(), 240);
    const double Day = EncodeDate(2024, 3, 8).Value;
    struct TCase
    {
        double Time;
        std::int32_t Found;  // 0: none
    };
    const TCase Cases[] = {
        {Day - 1, 1},
        {Day + 1.0 / 24 - 1.0 / 86400000, 2},  // measurement 2 ends at 00:59:59.999
        {Day + 1.0 / 24, 3},
        {Day + 10, 0},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Time);
        const auto Found = Store->FindTime(TDateTime(Case.Time));
        EXPECT_EQ(Found ? Found->Number : 0, Case.Found);
        EXPECT_EQ(Store->Table()->GetActiveIndex(), QStringLiteral("Number"));
    }
}

// Something other than a regular file in the place of the local table (a pipe, a link, a folder)
// is named, in Czech, in one message; the store stays closed and the thing is left as it is.
TEST_F(TelemetryStore, AnythingButAFileInPlaceOfTheTableIsNamedOnce)
{
    Store->Close();
    const QString Folder = ProgramDataDirectory() + ConnectionFolderName(Window->ConnectionName());
    const QString File = Folder + u'/' + kTelemetryTableName + QStringLiteral(".nxs");
    const struct
    {
        const char* Name;
        std::function<void()> Plant;
        const char* Kind;
    } Cases[] = {
        {"pipe", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(File).constData(), 0600), 0); },
            "roura"},
        {"link", [&] { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), File)); },
            "symbolický odkaz"},
        {"folder", [&] { ASSERT_TRUE(QDir().mkdir(File)); }, "složka"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        QFile::remove(File);
        QDir(File).removeRecursively();
        Case.Plant();
        Messages.clear();
        EXPECT_FALSE(Store->Open(Window->ConnectionName()));
        ASSERT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
        EXPECT_TRUE(Messages[0].contains(File.toHtmlEscaped()
            + QStringLiteral(" není obyčejný soubor, ale ") + QString::fromUtf8(Case.Kind)))
            << Messages[0].toStdString();
        struct stat Info
        {
        };
        EXPECT_EQ(::lstat(QFile::encodeName(File).constData(), &Info), 0);
    }
    QFile::remove(File);
    QDir(File).removeRecursively();
    EXPECT_TRUE(Store->Open(Window->ConnectionName()));
}
