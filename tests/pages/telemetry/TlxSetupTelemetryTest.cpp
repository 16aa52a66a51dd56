#include "pages/telemetry/TlxSetupTelemetry.h"

#include "pages/shared/ConnectionDatabase.h"
#include "pages/telemetry/LumerixTelemetryTable.h"
#include "platform/system/ProgramFolders.h"
#include "tests/pages/PageFixture.h"
#include "tests/pages/telemetry/RecordingProgress.h"
#include "tests/server/areas/Telemetry.h"
#include "tests/support/LockHolder.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTestHelpers.h"
#include "ui/browser/TidaBrowser.h"
#include "ui/controls/TcrNavBar.h"
#include "ui/reports/HtmlReportDlg.h"
#include "ui/reports/Progress.h"

#include <QDir>
#include <QPrinter>
#include <QToolButton>

#include <algorithm>

namespace {

// A page beside the telemetry page, to switch to: the log page's name and nothing more.
class TOtherPage : public TlxBaseSetupFrame
{
public:
    using TlxBaseSetupFrame::TlxBaseSetupFrame;
    QString ClassName() const override { return QStringLiteral("TlxSetupLog"); }
    QString Caption() const override { return QStringLiteral("Zprávy"); }
};

class TelemetryPage : public TPageFixture
{
protected:
    void SetUp() override
    {
        TPageFixture::SetUp();
        SetProgressWindowFactory([this] { return std::make_unique<TRecordingProgress>(RunLines); });
    }
    void TearDown() override
    {
        TPageFixture::TearDown();
        SetProgressWindowFactory({});
    }

    // The telemetry page first, a second page to switch to.
    TlxSetupTelemetry* Open(TLoginKind Kind)
    {
        TlxSetupTelemetry* Page = nullptr;
        OpenConsole(Kind,
            {[&](QWidget* Owner) { return Page = new TlxSetupTelemetry(Owner); },
                [](QWidget* Owner) { return new TOtherPage(Owner); }});
        return Page;
    }
    // A click on the page's button Name, as the user gives it.
    void Click(TlxSetupTelemetry& Page, const char* Name)
    {
        auto* Button = Page.findChild<QToolButton*>(QString::fromLatin1(Name));
        ASSERT_NE(Button, nullptr) << Name;
        ASSERT_TRUE(Button->isEnabled()) << Name;
        TPageFixture::Click(*Button);
    }
    static std::int32_t Focused(const TlxSetupTelemetry& Page)
    {
        const auto Rec = Page.FocusedRecord();
        return Rec ? Rec->Number : 0;
    }
    void SwitchTo(int Item) { ShowPage(Item); }

    QStringList RunLines;
};

}  // namespace

TEST_F(TelemetryPage, ShowsTheDownloadedSampleAtItsNewestMeasurement)
{
    TlxSetupTelemetry* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    EXPECT_EQ(Page->Caption(), QStringLiteral("Telemetrie"));
    EXPECT_EQ(Focused(*Page), 240);
    TidaBrowser* Browser = Page->findChild<TidaBrowser*>(QStringLiteral("idaBrowser"));
    ASSERT_NE(Browser, nullptr);
    EXPECT_EQ(Browser->GetText(Browser->FocusedNode(), QStringLiteral("Data0")),
        QStringLiteral("12.03.2024"));
    EXPECT_EQ(Browser->GetText(Browser->FocusedNode(), QStringLiteral("Data1")),
        QStringLiteral("23:30:00"));
    for (const char* Name : {"RefreshBtn", "FindPrevRestartBtn", "FindNextRestartBtn", "FindLogBtn",
             "StatBtn", "DeleteBtn"})
        EXPECT_TRUE(Page->findChild<QToolButton*>(QString::fromLatin1(Name))->isEnabled()) << Name;
    // Every channel's caption shows whole.
    EXPECT_EQ(CutCaptions(Browser->Header()), QStringList()) << CutCaptions(Browser->Header()).join(u'|').toStdString();
}

TEST_F(TelemetryPage, ButtonsNeedAConnection)
{
    TlxSetupTelemetry* Page = Open(lkNone);
    EXPECT_FALSE(Page->findChild<QToolButton*>(QStringLiteral("RefreshBtn"))->isEnabled());
    EXPECT_FALSE(Page->findChild<QToolButton*>(QStringLiteral("StatBtn"))->isEnabled());
    EXPECT_EQ(Page->FocusedRecord(), std::nullopt);
}

TEST_F(TelemetryPage, StepsBetweenServerStarts)
{
    TlxSetupTelemetry* Page = Open(lkDirect);
    const std::pair<const char*, std::int32_t> Steps[] = {
        {"FindPrevRestartBtn", 121},
        {"FindPrevRestartBtn", 1},
        {"FindPrevRestartBtn", 1},  // nothing before the oldest: the browser stays
        {"FindNextRestartBtn", 121},
        {"FindNextRestartBtn", 121},
    };
    for (const auto& [Button, Number] : Steps) {
        SCOPED_TRACE(Button);
        Click(*Page, Button);
        EXPECT_EQ(Focused(*Page), Number);
    }
}

TEST_F(TelemetryPage, HidingPublishesTheFocusedTimeAndTheJumpFindsTheLogsTime)
{
    TlxSetupTelemetry* Page = Open(lkDirect);
    Click(*Page, "FindPrevRestartBtn");
    ASSERT_EQ(Focused(*Page), 121);
    SwitchTo(1);
    // Measurement 121 began on 10 March 2024 at 12:00.
    EXPECT_DOUBLE_EQ(Window->FocusedTime().Value, EncodeDateTime(2024, 3, 10, 12, 0, 0, 0).Value);

    // The log page focused a message at 9:10 on 9 March; coming back keeps measurement 121.
    Window->SetFocusedTime(EncodeDateTime(2024, 3, 9, 9, 10, 0, 0));
    SwitchTo(0);
    EXPECT_EQ(Focused(*Page), 121);
    Click(*Page, "FindLogBtn");
    EXPECT_EQ(Focused(*Page), 48 + 19);  // the measurement from 9:00 to 9:29:59.999
}

TEST_F(TelemetryPage, ANewFileOnTheServerReplacesTheRows)
{
    TlxSetupTelemetry* Page = Open(lkDirect);
    Server.Edit([](TTestServerState& State) {
        StartNewTelemetryFile(State.Telemetry);
        State.Telemetry.Records = TestTelemetryRecords(3, 1, 45400, 30);
    });
    Click(*Page, "RefreshBtn");
    EXPECT_EQ(Page->Browser()->RecordCount(), 3);
    EXPECT_EQ(Focused(*Page), 3);
    // The old table goes without a word.
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'|').toStdString();

    // Deleting the server's file leaves both empty.
    Answer = mrYes;
    Click(*Page, "DeleteBtn");
    EXPECT_TRUE(Messages.contains(QStringLiteral("Vymazat soubor telemetrie na serveru?")));
    EXPECT_EQ(Server.Calls(QStringLiteral("TelemetryDelete")).size(), 1u);
    EXPECT_EQ(Page->Browser()->RecordCount(), 0);
}

// "Vymazat" whose file information cannot be read changes nothing: the local table keeps its
// measurements, and the browser still shows them at the measurement it had focused.
TEST_F(TelemetryPage, DeleteWithUnreadableFileInformationChangesNothing)
{
    TlxSetupTelemetry* Page = Open(lkDirect);
    Click(*Page, "FindPrevRestartBtn");
    ASSERT_EQ(Focused(*Page), 121);
    const int Records = Page->Browser()->RecordCount();
    Server.InjectFault(QStringLiteral("TelemetryFileInfo"),
        TTestFault::SoapFault(QStringLiteral("Soubor nelze číst.")));
    Answer = mrYes;
    Messages.clear();
    Click(*Page, "DeleteBtn");
    ASSERT_EQ(Messages.size(), 2) << Messages.join(u'|').toStdString();
    EXPECT_TRUE(Messages[1].contains(QStringLiteral("Soubor nelze číst.")))
        << Messages[1].toStdString();
    ASSERT_TRUE(Page->Store()->Table());
    EXPECT_EQ(Page->Browser()->RecordCount(), Records);
    EXPECT_EQ(Focused(*Page), 121);
}

TEST_F(TelemetryPage, StatisticsShowTheReportOfTheChosenPeriod)
{
    TlxSetupTelemetry* Page = Open(lkDirect);
    // Cancelling the real dialog asks the server nothing.
    OnNextDialog([](QDialog& Dialog) { Dialog.reject(); });
    Click(*Page, "StatBtn");
    EXPECT_TRUE(NextDialogAnswered());
    EXPECT_TRUE(Server.Calls(QStringLiteral("ServerName")).empty());

    Page->ChoosePeriod = [] { return std::optional<TTelemetryPeriod>(tpDay); };
    QString Shown;
    QString Printed;
    TScratchDir Scratch;
    OnNextDialog([&](QDialog& Dialog) {
        if (auto* View = Dialog.findChild<THtmlReportView*>())
            Shown = View->toPlainText();
        // On paper the report keeps all its 47 columns, the last one too.
        if (auto* Preview = qobject_cast<THtmlReportDlg*>(&Dialog)) {
            QPrinter Printer(QPrinter::HighResolution);
            Printer.setOutputFormat(QPrinter::PdfFormat);
            Printer.setOutputFileName(Scratch.File(QStringLiteral("statistika.pdf")));
            Preview->Print(Printer);
            Printed = PdfText(Scratch.File(QStringLiteral("statistika.pdf")));
        }
    });
    Click(*Page, "StatBtn");
    EXPECT_TRUE(Shown.contains(QStringLiteral("Statistika telemetrie Ukázkový server Lumerix")));
    EXPECT_TRUE(Shown.contains(QStringLiteral("Denní součty a maxima")));
    for (const char* Day : {"08.03.2024", "09.03.2024", "10.03.2024", "11.03.2024", "12.03.2024"})
        EXPECT_TRUE(Shown.contains(QString::fromLatin1(Day))) << Day;
    // The day's row holds its date and a value in each of the 46 columns after it, and the
    // captions of the last five columns begin with "Mobil:".
    const QStringList Lines = Printed.split(QLatin1Char('\n'));
    const auto Day = std::find_if(Lines.cbegin(), Lines.cend(),
        [](const QString& Line) { return Line.startsWith(QStringLiteral("12.03.2024")); });
    ASSERT_NE(Day, Lines.cend()) << Printed.toStdString();
    EXPECT_EQ(Day->simplified().split(QLatin1Char(' ')).size(), 47) << Day->toStdString();
    EXPECT_EQ(Printed.count(QStringLiteral("Mobil:")), 5) << Printed.toStdString();
}

TEST_F(TelemetryPage, ServerFailuresLeaveThePageUsable)
{
    TlxSetupTelemetry* Page = Open(lkDirect);
    Page->ChoosePeriod = [] { return std::optional<TTelemetryPeriod>(tpYear); };
    const std::pair<const char*, const char*> Actions[] = {
        {"TelemetryFileInfo", "RefreshBtn"},
        {"TelemetryDownload", "RefreshBtn"},
        {"ServerName", "StatBtn"},
    };
    std::int32_t Next = 241;
    for (const auto& [Operation, Button] : Actions) {
        for (const auto& Failure :
            ServerFailures(QString::fromLatin1(Operation), QStringLiteral("Nejde to"))) {
            SCOPED_TRACE(testing::Message() << Operation << ": " << Failure.Name);
            Server.Edit([Next](TTestServerState& State) {
                State.Telemetry.Records.push_back(TestTelemetryRecords(1, Next, 45400, 30).front());
            });
            Failure.Break(Server);
            Messages.clear();
            RunLines.clear();
            Click(*Page, Button);
            QStringList Shown = Messages;
            for (const QString& Line : RunLines)
                if (Line.startsWith(SProgressErrorMark.Text()))
                    Shown.append(Line);
            ASSERT_EQ(Shown.size(), 1) << Shown.join(u'|').toStdString();
            EXPECT_TRUE(Shown.first().contains(Failure.Shown)) << Shown.first().toStdString();
            Mend();
            // Mended (a lost server logged in to anew), the page goes on: a measurement the server
            // adds then comes with the next refresh.
            Settle();
            ++Next;
            Server.Edit([Next](TTestServerState& State) {
                State.Telemetry.Records.push_back(TestTelemetryRecords(1, Next, 45400, 30).front());
            });
            Click(*Page, "RefreshBtn");
            ASSERT_TRUE(Page->Store()->LastRecord());
            EXPECT_EQ(Page->Store()->LastRecord()->Number, Next);
            ++Next;
        }
    }
}

// A page shown while another program holds its table's file says so once, asks nothing (a table
// it cannot read is no table of another layout to be made anew) and shows no empty list; once the
// lock is gone, the refresh opens the table and shows it with what the server has added meanwhile.
TEST_F(TelemetryPage, ATableAnotherProgramHoldsIsToldAndKeptAndTheRefreshShowsItLater)
{
    TlxSetupTelemetry* Page = Open(lkDirect);
    ASSERT_EQ(Focused(*Page), 240);
    const QString Folder = ProgramDataDirectory() + ConnectionFolderName(Window->ConnectionName());
    const QFileInfoList Files
        = QDir(Folder).entryInfoList(QStringList {kTelemetryTableName + QStringLiteral(".*")}, QDir::Files);
    ASSERT_EQ(Files.size(), 1) << Folder.toStdString();
    const QString File = Files[0].filePath();
    SwitchTo(1);
    Server.Edit([](TTestServerState& State) {
        State.Telemetry.Records.push_back(TestTelemetryRecords(1, 241, 45400, 30).front());
    });

    TLockHolderProcess Holder(File, lhRecords);
    ASSERT_TRUE(Holder.Held());
    Messages.clear();
    SwitchTo(0);
    ASSERT_EQ(Messages.size(), 1) << Messages.join(u'|').toStdString();
    EXPECT_EQ(Messages[0],
        QStringLiteral("Tabulku %1 nyní nelze číst ani do ní zapisovat: její soubor %2 má zamčený jiný program.")
            .arg(kTelemetryTableName, File));
    EXPECT_FALSE(Page->findChild<TidaBrowser*>(QStringLiteral("idaBrowser"))->DataSource());

    Holder.Release();
    Click(*Page, "RefreshBtn");
    EXPECT_EQ(Messages.size(), 1) << Messages.join(u'|').toStdString();
    // Back at the measurement it showed when it was hidden.
    EXPECT_EQ(Focused(*Page), 240);
    ASSERT_TRUE(Page->Store()->LastRecord());
    EXPECT_EQ(Page->Store()->LastRecord()->Number, 241);
}
