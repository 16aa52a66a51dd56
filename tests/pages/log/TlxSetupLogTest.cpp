#include "pages/log/TlxSetupLog.h"

#include "console/soap/ControllerFactory.h"
#include "data/IdaInterfaces.h"
#include "foundation/Task.h"
#include "pages/about/TlxAbout.h"
#include "pages/log/LogFilterDlg.h"
#include "pages/log/LumerixLogTable.h"
#include "pages/shared/ConnectionDatabase.h"
#include "platform/system/ProgramFolders.h"
#include "tests/pages/PageClicks.h"
#include "tests/pages/PageFixture.h"
#include "tests/pages/log/RecordedProgress.h"
#include "tests/support/LockHolder.h"
#include "tests/ui/UiTestHelpers.h"
#include "ui/browser/TidaBrowser.h"
#include "ui/controls/TcrNavBar.h"
#include "ui/reports/Progress.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <optional>
#include <vector>

namespace {

class LogPage : public TPageFixture
{
protected:
    void SetUp() override
    {
        TPageFixture::SetUp();
        SetProgressWindowFactory([this] { return std::make_unique<TRecordedProgress>(ProgressLines); });
    }
    void TearDown() override
    {
        SetProgressWindowFactory({});
        TPageFixture::TearDown();
    }

    TlxSetupLog* Open()
    {
        Window.reset();
        TlxSetupLog* Page = nullptr;
        OpenConsole(lkRemote, {[&](QWidget* Owner) { return Page = new TlxSetupLog(Owner); }});
        return Page;
    }
    // The console with the about page first and this page second, not shown yet.
    TlxSetupLog* OpenBesideAbout()
    {
        TlxSetupLog* Page = nullptr;
        OpenConsole(lkRemote,
            {[](QWidget* Owner) { return new TlxAbout(Owner); },
                [&](QWidget* Owner) { return Page = new TlxSetupLog(Owner); }});
        return Page;
    }
    void EditLog(const std::function<void(TTestLogState&)>& Change)
    {
        Server.Edit([&](TTestServerState& State) { Change(State.Log); });
    }
    // A click on the page's button Button, as the user gives it.
    void Click(TlxSetupLog& Page, const char* Button)
    {
        auto* Pressed = Page.findChild<QToolButton*>(QString::fromLatin1(Button));
        ASSERT_NE(Pressed, nullptr) << Button;
        TPageFixture::Click(*Pressed);
    }
    // A click on the page's button as the display delivers it: its action runs as a task, which
    // the click leaves waiting for the server.
    void ClickThroughWindow(TlxSetupLog& Page, const char* Button)
    {
        ClickWindowAt(*Window, WindowPoint(*Page.findChild<QToolButton*>(QString::fromLatin1(Button))));
    }
    // The file of the connection's local log table.
    QString LogTableFile() const
    {
        const QString Folder = ProgramDataDirectory() + ConnectionFolderName(Window->ConnectionName());
        const QFileInfoList Files
            = QDir(Folder).entryInfoList(QStringList {kLogTableName + QStringLiteral(".*")}, QDir::Files);
        return Files.size() == 1 ? Files[0].filePath() : QString();
    }
    // The message that tells that another program holds the table's file File.
    static QString HeldText(const QString& File)
    {
        return QStringLiteral("Tabulku %1 nyní nelze číst ani do ní zapisovat: její soubor %2 má zamčený jiný program.")
            .arg(kLogTableName, File);
    }
    // The numbers of the local table, in order.
    static std::vector<int> Numbers(TlxSetupLog& Page)
    {
        std::vector<int> Result;
        IidaTable& Table = *Page.Model()->Table();
        QByteArray Rec(Table.GetRecordSize(), '\0');
        Table.ActivatePrimaryIndex();
        Table.First();
        while (Table.RecordRead(Rec.data(), false)) {
            Result.push_back(TLogModel::RecordOf(Table, Rec.constData()).Number);
            Table.RecordNull(Rec.data());
            if (!Table.Next())
                break;
        }
        return Result;
    }
    static std::vector<int> Range(int First, int Last)
    {
        std::vector<int> Result;
        for (int Number = First; Number <= Last; ++Number)
            Result.push_back(Number);
        return Result;
    }
    std::vector<int> AskedFrom() const
    {
        std::vector<int> Result;
        for (const TJournalEntry& Call : Server.Calls(QStringLiteral("LogDownload")))
            Result.push_back(Call.Arg(u"FromNumber").AsInteger());
        return Result;
    }

    QStringList ProgressLines;
};

}  // namespace

TEST_F(LogPage, ShowsTheSampleLogWithTimeTextsAndImages)
{
    TlxSetupLog* Page = Open();
    ASSERT_TRUE(Page && Page->Model() && Page->Model()->Table());
    EXPECT_EQ(Page->Model()->Table()->GetRecordCount(), 3 * 720);
    EXPECT_EQ(Page->Model()->Table()->GetComment(), QStringLiteral("20240304"));
    EXPECT_TRUE(Page->findChild<QToolButton*>(QStringLiteral("ReadBackBtn"))->isEnabled());
    TidaBrowser& Browser = *Page->Browser();
    ASSERT_TRUE(Browser.IsSelected());
    EXPECT_EQ(TLogModel::RecordOf(*Browser.DataSource(), Browser.GetSelectedPointer()).Number, 2160);
    // Message 2160 was written on 6 March 2024 at 23:58.
    EXPECT_EQ(Browser.DoGetText(Browser.FocusedNode(), 5, ttNormal), QStringLiteral("06.03.2024 23:58:00:000"));
    EXPECT_EQ(Browser.DoGetText(Browser.FocusedNode(), 1, ttNormal), QStringLiteral("Data"));
    // Every caption shows whole.
    EXPECT_EQ(CutCaptions(Browser.Header()), QStringList()) << CutCaptions(Browser.Header()).join(u'|').toStdString();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'|').toStdString();
}

TEST_F(LogPage, NewMessagesAboveTenThousandAskFirst)
{
    struct TCase
    {
        const char* Name;
        int Count;  // the server's next number; the table starts empty, so From is 1
        int Choice;  // radio row chosen and confirmed; -1: the dialog is cancelled
        bool Asked;
        int First, Last;  // local numbers afterwards; 0, 0 for none
    };
    const TCase Cases[] = {
        {"an empty file: nothing asked for", 1, -1, false, 0, 0},
        {"10000 new: no question", 10001, -1, false, 1, 10000},
        {"10001 new: all of them", 10002, 0, true, 1, 10001},
        {"10001 new: cancelled", 10002, -1, true, 0, 0},
        {"24999 new: only the newest", 25000, 1, true, 15000, 24999},
    };
    int Mark = 100;
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EditLog([&](TTestLogState& Log) {
            Log.FileMark = ++Mark;
            Log.First = 1;
            Log.Count = Case.Count;
            Log.BatchSize = 5000;
        });
        bool Asked = false;
        QString Offer;
        OnNextDialog([&](QDialog& Dialog) {
            Asked = true;
            Offer = Dialog.findChild<QAbstractButton*>(QStringLiteral("Edi0"))->text();
            if (Case.Choice < 0)
                return;
            Dialog.findChild<QAbstractButton*>(QStringLiteral("Edi%1").arg(Case.Choice))->click();
            Dialog.findChild<QAbstractButton*>(QStringLiteral("OkBtn"))->click();
        });
        Server.ClearJournal();
        TlxSetupLog* Page = Open();
        ASSERT_TRUE(Page && Page->Model() && Page->Model()->Table());
        EXPECT_EQ(Asked, Case.Asked);
        EXPECT_EQ(AskedFrom().empty(), Case.Count == 1 || (Case.Choice < 0 && Case.Asked));
        if (Asked) {
            EXPECT_EQ(Offer, QStringLiteral("Stáhnout všech %1 zpráv").arg(Case.Count == 25000 ? "24 999" : "10 001"));
        }
        EXPECT_EQ(Numbers(*Page), Case.First ? Range(Case.First, Case.Last) : std::vector<int>());
        if (!Case.First) {
            // An empty table shows no row and focuses no message.
            EXPECT_EQ(Page->Browser()->RootNodeCount(), 0u);
            EXPECT_FALSE(Page->FocusedMessage());
        }
    }
}

TEST_F(LogPage, ChangedFileMarkEmptiesTheLocalTableFirst)
{
    TlxSetupLog* Page = Open();
    ASSERT_TRUE(Page && Page->Model() && Page->Model()->Table());
    // The server started a new file whose numbers happen to continue the old ones.
    EditLog([](TTestLogState& Log) {
        ++Log.FileMark;
        Log.First = 2161;
        Log.Count = 2171;
    });
    Click(*Page, "RefreshBtn");
    EXPECT_EQ(Numbers(*Page), Range(2161, 2170));
    EXPECT_EQ(Page->Model()->Table()->GetComment(), QStringLiteral("20240305"));
    // The same mark again: only what is new comes.
    EditLog([](TTestLogState& Log) { Log.Count = 2173; });
    Click(*Page, "RefreshBtn");
    EXPECT_EQ(Numbers(*Page), Range(2161, 2172));
}

TEST_F(LogPage, ReadBackFetchesOlderMessagesBlockByBlock)
{
    struct TCase
    {
        int BatchSize;
        std::vector<int> Asked;
    };
    // 500 as the block; 200 leaves gaps in a block that are asked for next; 1000 brings messages
    // that are already there, which are not added again.
    const TCase Cases[] = {{500, {100, 1}}, {200, {100, 300, 500, 1}}, {1000, {100, 1}}};
    int Mark = 100;
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.BatchSize);
        EditLog([&](TTestLogState& Log) {
            Log.FileMark = ++Mark;
            Log.First = 600;
            Log.Count = 1000;
            Log.BatchSize = Case.BatchSize;
        });
        TlxSetupLog* Page = Open();
        ASSERT_TRUE(Page && Page->Model() && Page->Model()->Table());
        ASSERT_EQ(Numbers(*Page), Range(600, 999));
        EditLog([](TTestLogState& Log) { Log.First = 1; });
        Server.ClearJournal();
        Click(*Page, "ReadBackBtn");
        EXPECT_EQ(AskedFrom(), Case.Asked);
        EXPECT_EQ(Numbers(*Page), Range(1, 999));
        EXPECT_TRUE(ProgressLines.isEmpty()) << ProgressLines.join(u'|').toStdString();
        // The oldest message is number 1: nothing more to ask.
        Server.ClearJournal();
        Click(*Page, "ReadBackBtn");
        EXPECT_TRUE(AskedFrom().empty());
    }
}

TEST_F(LogPage, FilterNarrowsTheBrowserAndKeepsTheUsersTextAValue)
{
    TlxSetupLog* Page = Open();
    ASSERT_TRUE(Page && Page->Model() && Page->Model()->Table());
    const TTestLogState Log = Server.Edit([](TTestServerState& State) { return State.Log; });
    int Errors = 0;
    int ErrorsOfDoprava = 0;
    for (int Number = 1; Number <= 2160; ++Number) {
        const TTestLogMessage Message = Log.Message(Number);
        Errors += Message.MsgType == mtErr;
        ErrorsOfDoprava += Message.MsgType == mtErr && Message.Project == QStringLiteral("Doprava");
    }
    ASSERT_GT(ErrorsOfDoprava, 0);

    struct TCase
    {
        const char* Name;
        QString Project;
        int Expected;
    };
    const TCase Cases[] = {
        {"errors", QString(), Errors},
        {"errors of one project", QStringLiteral("dop%"), ErrorsOfDoprava},
        {"a quote in the project", QStringLiteral("x' or 'a'='a"), 0},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        OnNextDialog([&](QDialog& Dialog) {
            auto& Filter = static_cast<TLogFilterDlg&>(Dialog);
            Filter.findChild<QAbstractButton*>(QStringLiteral("MsgTypeSecEdi"))->setChecked(false);
            Filter.findChild<QAbstractButton*>(QStringLiteral("MsgTypeWrnEdi"))->setChecked(false);
            Filter.findChild<QAbstractButton*>(QStringLiteral("MsgTypeInfEdi"))->setChecked(false);
            Filter.findChild<QAbstractButton*>(QStringLiteral("MsgTypeDbgEdi"))->setChecked(false);
            Filter.findChild<QLineEdit*>(QStringLiteral("ProjectEdi"))->setText(Case.Project);
            Filter.findChild<QAbstractButton*>(QStringLiteral("OkBtn"))->click();
        });
        Click(*Page, "FiltrBtn");
        ASSERT_TRUE(NextDialogAnswered());
        EXPECT_EQ(Page->Browser()->DataSource()->GetRecordCount(), Case.Expected);
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'|').toStdString();
    EXPECT_EQ(Page->Model()->Table()->GetRecordCount(), 2160);
}

TEST_F(LogPage, DeleteEmptiesTheServerFileAndTheLocalTable)
{
    for (const bool DeleteFails : {false, true}) {
        SCOPED_TRACE(DeleteFails ? "LogDelete fails" : "LogDelete works");
        TlxSetupLog* Page = Open();
        ASSERT_TRUE(Page && Page->Model() && Page->Model()->Table());
        ASSERT_FALSE(Numbers(*Page).empty());
        if (DeleteFails)
            Server.InjectFault(QStringLiteral("LogDelete"), TTestFault::SoapFault(QStringLiteral("Soubor je zamčen.")));
        const int Mark = Server.Edit([](TTestServerState& State) { return State.Log.FileMark; });
        Messages.clear();
        Click(*Page, "DeleteBtn");
        EXPECT_EQ(Messages.value(0), QStringLiteral("Vymazat logový soubor?"));
        EXPECT_EQ(Messages.size(), DeleteFails ? 2 : 1);
        ASSERT_TRUE(Page->Model() && Page->Model()->Table());
        const int NewMark = DeleteFails ? Mark : Mark + 1;
        EXPECT_EQ(Page->Model()->Table()->GetComment(), QString::number(NewMark));
        EXPECT_EQ(Numbers(*Page).empty(), !DeleteFails);
        Mend();
        // The next sample file for the next round.
        EditLog([](TTestLogState& Log) { Log.Count = 100; });
    }
}

TEST_F(LogPage, FaultsOfTheServerAndOfTheWriteLeaveThePageUsable)
{
    TlxSetupLog* Page = Open();
    ASSERT_TRUE(Page && Page->Model() && Page->Model()->Table());
    const std::vector<int> Before = Numbers(*Page);
    const TTestLogState Log = Server.Edit([](TTestServerState& State) { return State.Log; });

    struct TCase
    {
        const char* Name;
        QByteArray Answer;
        QString Line;  // the start of the error line
    };
    const TCase Cases[] = {
        // A hostile server answers an old message whatever it is asked: the numbers do not advance.
        {"numbers that do not advance", PackLogBatch(Log, 5, 1), QStringLiteral("Server poslal zprávy")},
        // Told in Czech naming the operation; the reader's words are for the log.
        {"a truncated batch", PackLogBatch(Log, 2161, 3).left(200),
            QStringLiteral(
                "Odpověď serveru na LogDownload nelze přečíst: dávka záznamů je poškozená.")},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EditLog([&](TTestLogState& State) {
            State.Count = 3000;
            State.DownloadAnswer = Case.Answer;
        });
        ProgressLines.clear();
        Server.ClearJournal();
        Click(*Page, "RefreshBtn");
        EXPECT_EQ(AskedFrom(), std::vector<int>({2161}));
        ASSERT_EQ(ProgressLines.size(), 1);
        EXPECT_TRUE(ProgressLines[0].contains(Case.Line)) << ProgressLines[0].toStdString();
        EXPECT_EQ(Numbers(*Page), Before);
    }

    // The page goes on working with a sound server.
    EditLog([](TTestLogState& State) {
        State.DownloadAnswer.reset();
        State.Count = 2165;
    });
    Click(*Page, "RefreshBtn");
    EXPECT_EQ(Numbers(*Page).back(), 2164);
}

TEST_F(LogPage, JumpsToAFocusedTimeAndPublishesItsOwnWhenHidden)
{
    TlxSetupLog* Page = nullptr;
    OpenConsole(lkRemote,
        {[&](QWidget* Owner) { return Page = new TlxSetupLog(Owner); },
            [](QWidget* Owner) { return new TlxAbout(Owner); }});
    ASSERT_TRUE(Page && Page->Model() && Page->Model()->Table());
    const TTestLogState Log = Server.Edit([](TTestServerState& State) { return State.Log; });
    const auto Focused = [&] {
        const auto Message = Page->FocusedMessage();
        return Message ? Message->Number : -1;
    };
    ASSERT_EQ(Focused(), 2160);

    // "Na telemetrii": the first message at or after the telemetry's time.
    Window->SetFocusedTime(TDateTime(Log.Message(1000).Time.Value + 30.0 / 86400));
    Click(*Page, "FindTelemetryBtn");
    EXPECT_EQ(Focused(), 1001);

    // Hidden, the page keeps its message and publishes its time.
    ShowPage(1);
    EXPECT_FALSE(Page->Model() && Page->Model()->Table());
    EXPECT_EQ(Page->Focus().Number, 1001);
    EXPECT_NEAR(Window->FocusedTime().Value, Log.Message(1001).Time.Value, 1.0 / 86400000);

    // The telemetry page's jump shows the log page at its time; a time past the last message
    // leaves the page at the message it had.
    bool Jumped = false;
    Act([&] { Jumped = TlxSetupLog::ShowInConsole(Log.Message(50).Time); });
    EXPECT_TRUE(Jumped);
    EXPECT_EQ(Window->NavBar()->ActiveItem(), 0);
    EXPECT_TRUE(Page->isVisible());
    EXPECT_EQ(Focused(), 50);
    Jumped = false;
    Act([&] { Jumped = TlxSetupLog::ShowInConsole(TDateTime(Log.Message(2160).Time.Value + 1)); });
    EXPECT_TRUE(Jumped);
    EXPECT_EQ(Focused(), 50);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'|').toStdString();
}

TEST_F(LogPage, SettingsDialogSendsTheChosenLevelsAndNothingAfterAFailedRead)
{
    TlxSetupLog* Page = Open();
    ASSERT_TRUE(Page && Page->Model());
    QStringList Shown;
    OnNextDialog([&](QDialog& Dialog) {
        auto* LogLevel = Dialog.findChild<QComboBox*>(QStringLiteral("Edi0"));
        auto* TextLogLevel = Dialog.findChild<QComboBox*>(QStringLiteral("Edi1"));
        Shown << Dialog.windowTitle() << LogLevel->currentText() << TextLogLevel->currentText();
        LogLevel->setCurrentIndex(4);
        TextLogLevel->setCurrentIndex(0);
        Dialog.findChild<QAbstractButton*>(QStringLiteral("OkBtn"))->click();
    });
    Click(*Page, "CfgBtn");
    ASSERT_EQ(Shown.size(), 3);
    EXPECT_TRUE(Shown[0].startsWith(QStringLiteral("Nastavení logu"))) << Shown[0].toStdString();
    EXPECT_EQ(Shown.mid(1), QStringList({QStringLiteral("Varování"), QStringLiteral("Chyba")}));
    const auto Levels = Server.Edit([](TTestServerState& State) {
        return std::make_pair(int(State.Log.LogLevel), int(State.Log.TextLogLevel));
    });
    EXPECT_EQ(Levels, std::make_pair(4, 0));

    Server.InjectFault(QStringLiteral("LogGetCfg"), TTestFault::SoapFault(QStringLiteral("Nastavení nelze číst.")));
    Server.ClearJournal();
    Click(*Page, "CfgBtn");
    EXPECT_EQ(Messages, QStringList({ServerFault("LogGetCfg", QStringLiteral("Nastavení nelze číst."))}));
    EXPECT_TRUE(Server.Calls(QStringLiteral("LogSetCfg")).empty());
}

// A level the server holds beyond a signed byte is its low byte: the dialog opens on it, and left
// so it goes back as the server sent it.
TEST_F(LogPage, ALevelBeyondASignedByteOpensTheDialogAndGoesBackAsItCame)
{
    TlxSetupLog* Page = Open();
    ASSERT_TRUE(Page && Page->Model());
    Server.Edit([](TTestServerState& State) { State.Log.LogLevel = 200; });
    QStringList Shown;
    OnNextDialog([&](QDialog& Dialog) {
        Shown << Dialog.findChild<QComboBox*>(QStringLiteral("Edi0"))->currentText()
              << Dialog.findChild<QComboBox*>(QStringLiteral("Edi1"))->currentText();
        Dialog.findChild<QAbstractButton*>(QStringLiteral("OkBtn"))->click();
    });
    Messages.clear();
    Server.ClearJournal();
    Click(*Page, "CfgBtn");
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    EXPECT_EQ(Shown, QStringList({QStringLiteral("(200)"), QStringLiteral("Chyba")}));
    const auto Sent = Server.Calls(QStringLiteral("LogSetCfg"));
    ASSERT_EQ(Sent.size(), 1u);
    EXPECT_TRUE(Sent[0].Arg(u"Cfg").AsString().contains(QStringLiteral("<LogLevel>200</LogLevel>")))
        << Sent[0].Arg(u"Cfg").AsString().toStdString();
    const auto Levels = Server.Edit([](TTestServerState& State) {
        return std::make_pair(State.Log.LogLevel, State.Log.TextLogLevel);
    });
    EXPECT_EQ(Levels, std::make_pair(std::int64_t(200), std::int64_t(1)));
}

// "Vymazat" whose file information cannot be read changes nothing: the local table keeps its
// messages and mark, and the browser still shows them.
TEST_F(LogPage, DeleteWithUnreadableFileInformationChangesNothing)
{
    TlxSetupLog* Page = Open();
    ASSERT_TRUE(Page && Page->Model() && Page->Model()->Table());
    const std::vector<int> Before = Numbers(*Page);
    const QString Mark = Page->Model()->Table()->GetComment();
    Server.InjectFault(QStringLiteral("LogFileInfo"), TTestFault::SoapFault(QStringLiteral("Soubor nelze číst.")));
    Messages.clear();
    Click(*Page, "DeleteBtn");
    ASSERT_EQ(Messages.size(), 2);
    EXPECT_TRUE(Messages[1].contains(QStringLiteral("Soubor nelze číst."))) << Messages[1].toStdString();
    ASSERT_TRUE(Page->Model()->Table());
    EXPECT_EQ(Page->Model()->Table()->GetComment(), Mark);
    EXPECT_EQ(Numbers(*Page), Before);
    ASSERT_TRUE(Page->Browser()->DataSource());
    EXPECT_EQ(Page->Browser()->DataSource()->GetRecordCount(), int(Before.size()));
    EXPECT_TRUE(Page->Browser()->IsSelected());
}

// A batch asked for after a written block waits inside the page's task: while the server holds it,
// the window's events run (the test's own timer among them) and the page's task stays waiting;
// once answered, the download goes on and every message arrives once.
TEST_F(LogPage, TheBatchAfterAWrittenBlockLeavesTheWindowLive)
{
    TlxSetupLog* Page = Open();
    ASSERT_TRUE(Page && Page->Model() && Page->Model()->Table());
    // Each batch fills a write block.
    EditLog([](TTestLogState& Log) {
        Log.Count = 2161 + kLogWriteBlock + 100;
        Log.BatchSize = kLogWriteBlock;
    });
    Server.InjectFault(QStringLiteral("LogDownload"), TTestFault::Delay(60000).Times(2));
    Server.ClearJournal();
    // All of them.
    OnNextDialog([](QDialog& Dialog) { Dialog.findChild<QAbstractButton*>(QStringLiteral("OkBtn"))->click(); });
    ClickThroughWindow(*Page, "RefreshBtn");
    ASSERT_TRUE(RunEventsUntil([&] { return Server.HeldCalls() == 1; }));
    Server.AnswerHeld();
    // The first block is written, and the server holds the batch after it.
    ASSERT_TRUE(RunEventsUntil([&] {
        return Server.Calls(QStringLiteral("LogDownload")).size() == 2 && Server.HeldCalls() == 1;
    }));
    bool Fired = false;
    QTimer::singleShot(0, Window.get(), [&] { Fired = Server.HeldCalls() == 1 && LiveTasks(Page) == 1; });
    ASSERT_TRUE(RunEventsUntil([&] { return Fired; }));
    EXPECT_EQ(Page->Model()->Table()->GetRecordCount(), 2160 + kLogWriteBlock);

    Server.AnswerHeld();
    SettleWindow(*Window);
    EXPECT_EQ(AskedFrom(), std::vector<int>({2161, 2161 + kLogWriteBlock}));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'|').toStdString();
    EXPECT_TRUE(ProgressLines.isEmpty()) << ProgressLines.join(u'|').toStdString();
    const std::vector<int> Got = Numbers(*Page);
    ASSERT_EQ(int(Got.size()), 2160 + kLogWriteBlock + 100);
    EXPECT_EQ(Got.back(), 2160 + kLogWriteBlock + 100);
}

// Another program holds the local table's file: the refresh fails at once with one Czech message
// naming the table and the file, told while that program still holds it and while the window's
// events run (the message shows as a modal message does, and the test's event runs in it, before
// the action's end); the browser keeps the rows it showed, and nothing is asked of the server
// that could not be written. Once the lock is gone the refresh brings what is new.
TEST_F(LogPage, ATableAnotherProgramHoldsFailsTheRefreshAtOnce)
{
    TlxSetupLog* Page = Open();
    ASSERT_TRUE(Page && Page->Model() && Page->Model()->Table());
    const int Rows = int(Page->Browser()->RootNodeCount());
    ASSERT_GT(Rows, 0);
    ASSERT_EQ(Page->FocusedMessage()->Number, 2160);
    const QString File = LogTableFile();
    ASSERT_FALSE(File.isEmpty());
    EditLog([](TTestLogState& Log) { Log.Count = 2171; });

    // The other program takes the lock while the page waits for the file information.
    Server.InjectFault(QStringLiteral("LogFileInfo"), TTestFault::Delay(60000).Times(1));
    Server.ClearJournal();
    ClickThroughWindow(*Page, "RefreshBtn");
    ASSERT_TRUE(RunEventsUntil([&] { return Server.HeldCalls() == 1; }));
    TLockHolderProcess Holder(File, lhRecords);
    ASSERT_TRUE(Holder.Held());
    // The message shows as a modal message does, running the window's events until the test's
    // event has run.
    bool EventRan = false;
    bool LiveAtEvent = false;
    SetMessagePresenter([&](TAniDialogType, TMsgAlign, const QString&, const QString& Text, int) {
        Messages << Text;
        QTimer::singleShot(0, Window.get(), [&] {
            EventRan = true;
            LiveAtEvent = LiveTasks(Page) > 0 && Holder.Held();
        });
        RunEventsUntil([&] { return EventRan; });
        return mrOk;
    });
    const auto Recorded = qScopeGuard([this] {
        SetMessagePresenter([this](TAniDialogType, TMsgAlign, const QString&, const QString& Text, int) {
            Messages << Text;
            return mrOk;
        });
    });
    Messages.clear();
    Server.AnswerHeld();
    SettleWindow(*Window);
    ASSERT_EQ(Messages.size(), 1) << Messages.join(u'|').toStdString();
    EXPECT_EQ(Messages[0], HeldText(File));
    EXPECT_TRUE(LiveAtEvent);
    EXPECT_TRUE(Server.Calls(QStringLiteral("LogDownload")).empty());
    EXPECT_TRUE(ProgressLines.isEmpty()) << ProgressLines.join(u'|').toStdString();
    EXPECT_EQ(int(Page->Browser()->RootNodeCount()), Rows);
    ASSERT_TRUE(Page->FocusedMessage());
    EXPECT_EQ(Page->FocusedMessage()->Number, 2160);

    Holder.Release();
    ClickThroughWindow(*Page, "RefreshBtn");
    SettleWindow(*Window);
    EXPECT_EQ(Messages.size(), 1);
    EXPECT_EQ(Numbers(*Page).back(), 2170);
}

// A page shown while another program holds its table's file says so once instead of showing an
// empty list without a word; once the lock is gone, the refresh opens the table and shows it with
// what the server has added meanwhile.
TEST_F(LogPage, APageShownWhileAnotherProgramHoldsTheTableSaysSoAndRefreshShowsItLater)
{
    TlxSetupLog* Page = OpenBesideAbout();
    ShowPage(1);
    ASSERT_TRUE(Page && Page->Browser()->DataSource());
    const QString File = LogTableFile();
    ASSERT_FALSE(File.isEmpty());
    ShowPage(0);
    EditLog([](TTestLogState& Log) { Log.Count = 2171; });

    TLockHolderProcess Holder(File, lhRecords);
    ASSERT_TRUE(Holder.Held());
    Messages.clear();
    ShowPage(1);
    ASSERT_EQ(Messages.size(), 1) << Messages.join(u'|').toStdString();
    EXPECT_EQ(Messages[0], HeldText(File));
    EXPECT_TRUE(ProgressLines.isEmpty()) << ProgressLines.join(u'|').toStdString();
    EXPECT_FALSE(Page->Browser()->DataSource());
    EXPECT_TRUE(Page->findChild<QToolButton*>(QStringLiteral("RefreshBtn"))->isEnabled());

    Holder.Release();
    ClickThroughWindow(*Page, "RefreshBtn");
    SettleWindow(*Window);
    EXPECT_EQ(Messages.size(), 1) << Messages.join(u'|').toStdString();
    ASSERT_TRUE(Page->Browser()->DataSource());
    EXPECT_EQ(Numbers(*Page).back(), 2170);
}

// Leaving the page while its showing waits for the server gives the server's call up (the server
// sees its connection closed) and says nothing; shown again, the page reads the log anew. The
// call's own limit lies beyond the wait for that, so that only giving it up ends it in time.
TEST_F(LogPage, LeavingThePageWhileItsShowingWaitsGivesTheCallUp)
{
    SetControllerCallTimeoutMs(4 * kCallTimeoutReadMs);
    SetCallKindTimeoutScale(4000);
    const auto Restore = qScopeGuard([] { SetCallKindTimeoutScale(1000); });
    TlxSetupLog* Page = OpenBesideAbout();
    ASSERT_NE(Page, nullptr);
    Server.InjectFault(QStringLiteral("LogFileInfo"), TTestFault::Delay(90000).Times(1));
    GiveFromLoop([this] { Window->NavBar()->SetActiveItem(1); });
    ASSERT_TRUE(RunEventsUntil([&] { return Server.HeldCalls() == 1; }));

    ShowPage(0);
    EXPECT_TRUE(RunEventsUntil([&] { return Server.ClosedWhileHeld() == 1; }))
        << "the server still holds the call of a page the user left";
    EXPECT_TRUE(Server.Calls(QStringLiteral("LogDownload")).empty());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'|').toStdString();

    ShowPage(1);
    ASSERT_TRUE(Page->Model() && Page->Model()->Table());
    EXPECT_EQ(Page->Model()->Table()->GetRecordCount(), 3 * 720);
    EXPECT_EQ(Server.Calls(QStringLiteral("LogFileInfo")).size(), 2u);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'|').toStdString();
}

// With the table's file held by another program, Home (which reads the window of rows from the
// table's first message) keeps the rows the list shows, and says once why nothing moved; once the
// lock is gone, Home shows the first messages.
TEST_F(LogPage, HomeOnATableAnotherProgramHoldsKeepsTheListAndSaysSoOnce)
{
    TlxSetupLog* Page = Open();
    ASSERT_TRUE(Page && Page->Model() && Page->Model()->Table());
    TidaBrowser& Browser = *Page->Browser();
    const int Rows = int(Browser.RootNodeCount());
    ASSERT_GT(Rows, 0);
    ASSERT_EQ(Page->FocusedMessage()->Number, 2160);
    const QString File = LogTableFile();
    ASSERT_FALSE(File.isEmpty());
    Window->activateWindow();
    Browser.setFocus();
    ASSERT_EQ(QApplication::focusWidget(), &Browser);

    TLockHolderProcess Holder(File, lhRecords);
    ASSERT_TRUE(Holder.Held());
    Messages.clear();
    QTest::keyClick(Window->windowHandle(), Qt::Key_Home);
    SettleWindow(*Window);
    ASSERT_EQ(Messages.size(), 1) << Messages.join(u'|').toStdString();
    EXPECT_EQ(Messages[0], HeldText(File));
    EXPECT_EQ(int(Browser.RootNodeCount()), Rows);
    ASSERT_TRUE(Page->FocusedMessage());
    EXPECT_NE(Page->FocusedMessage()->Number, 1);

    Holder.Release();
    QTest::keyClick(Window->windowHandle(), Qt::Key_Home);
    SettleWindow(*Window);
    EXPECT_EQ(Messages.size(), 1) << Messages.join(u'|').toStdString();
    ASSERT_TRUE(Page->FocusedMessage());
    EXPECT_EQ(Page->FocusedMessage()->Number, 1);
}

// A local table whose file is damaged is told with the engine's cause, the file and what the user
// can do; once the user removes the file, the page shown again makes the table anew and shows the
// log.
TEST_F(LogPage, ADamagedLocalTableNamesItsFileAndWhatToDo)
{
    TlxSetupLog* Page = OpenBesideAbout();
    ShowPage(1);
    ASSERT_TRUE(Page && Page->Browser()->DataSource());
    const QString File = LogTableFile();
    ASSERT_FALSE(File.isEmpty());
    ShowPage(0);
    Page->Model()->Close();
    {
        QFile Damaged(File);
        ASSERT_TRUE(Damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        Damaged.write(QByteArray(8192, 'x'));
    }

    Messages.clear();
    ShowPage(1);
    ASSERT_EQ(Messages.size(), 1) << Messages.join(u'|').toStdString();
    EXPECT_FALSE(Messages[0].contains(QStringLiteral("bez chyby"))) << Messages[0].toStdString();
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("Soubor tabulky je poškozený")))
        << Messages[0].toStdString();
    EXPECT_TRUE(Messages[0].contains(
        QStringLiteral("je-li její soubor %1 poškozený, odstraňte jej").arg(File)))
        << Messages[0].toStdString();
    EXPECT_FALSE(Page->Browser()->DataSource());

    ASSERT_TRUE(QFile::remove(File));
    ShowPage(0);
    ShowPage(1);
    EXPECT_EQ(Messages.size(), 1) << Messages.join(u'|').toStdString();
    ASSERT_TRUE(Page->Browser()->DataSource());
    EXPECT_EQ(Numbers(*Page).back(), 2160);
}
