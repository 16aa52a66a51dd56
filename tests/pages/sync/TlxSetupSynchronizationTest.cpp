/*
 * Tests of the synchronisation page, opened alone in a console against a test server whose state
 * the tests set and read through Server.Edit. The SyncPage fixture opens the page with the
 * counters' clock fixed. Each test drives the page through clicks, direct handler calls and Tick()
 * polls, then checks rows, cells, enabled buttons, the recorded server calls and the texts the
 * page showed, which are collected in Messages. A dialog is answered by a callback registered with
 * OnNextDialog or TNextDialog before the click that opens it, so each test arranges its answers
 * ahead of the action.
 */
#include "pages/sync/TlxSetupSynchronization.h"

#include "foundation/TextForms.h"
#include "pages/sync/SyncPageModel.h"
#include "pages/sync/TSyncProjectCfgDlg.h"
#include "pages/sync/TSyncServersDlg.h"
#include "pages/sync/TSyncTablesDlg.h"
#include "tests/pages/PageClicks.h"
#include "tests/pages/PageFixture.h"
#include "tests/pages/PageTestHelpers.h"
#include "tests/support/LogCapture.h"
#include "ui/controls/TcrComboBox.h"
#include "ui/controls/TcrEdit.h"
#include "ui/controls/TcrMemo.h"
#include "ui/controls/TcrRadioButton.h"
#include "ui/reports/HtmlReport.h"
#include "ui/reports/Progress.h"
#include "ui/reports/TMultiProgressDlg.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace {

// Open must come first in each test, since it returns the page the other helpers work on.
class SyncPage : public TPageFixture
{
protected:
    // A console with the synchronisation page alone, logged in over Kind; the counters' clock
    // stands at second 1000.
    TlxSetupSynchronization* Open(TLoginKind Kind = lkRemote)
    {
        // The clock is fixed before the console opens, so the first poll reads every counter at
        // second 1000; tests later move it to 1001 and compare one second of growth.
        Server.Edit([](TTestServerState& State) { State.Sync.FixedSecond = 1000; });
        TlxSetupSynchronization* Page = nullptr;
        // The factory stores the new page through the captured reference; if the console never
        // calls it, Open returns nullptr, which is why every test asserts on the result.
        OpenConsole(Kind, {[&](QWidget* Owner) { return Page = new TlxSetupSynchronization(Owner); }});
        return Page;
    }

    // A click on the page's button Name, which is there and enabled, as the user gives it.
    void ClickOn(QWidget& Page, const char* Name)
    {
        auto* Button = Control<QAbstractButton>(Page, Name);
        // An ASSERT inside this void helper returns from the helper only, so the calling test goes
        // on after the failure is recorded.
        ASSERT_NE(Button, nullptr) << Name;
        // Only an EXPECT, so a disabled button is reported but still clicked.
        EXPECT_TRUE(Button->isEnabled()) << Name;
        Click(*Button);
    }

    // The lookup's result is dereferenced without a check, so Name must be a control the page has.
    static bool Enabled(QWidget& Page, const char* Name) { return Control<QWidget>(Page, Name)->isEnabled(); }

    // The names keep the order of Page.Rows(), so tests can check positions with indexOf as well
    // as membership.
    static QStringList Names(const TlxSetupSynchronization& Page)
    {
        QStringList Result;
        for (const TSyncProjectRow& Row : Page.Rows())
            Result << Row.ProjectName;
        return Result;
    }

    // The server's record of the project Name (a copy).
    TTestSyncProject Project(const QString& Name)
    {
        // Edit returns the lambda's result, so the record is copied while the server state is
        // held; an unknown name gives a default record whose Cfg.ProjectName is empty, which the
        // delete test reads as "gone".
        return Server.Edit([&](TTestServerState& State) {
            const TTestSyncProject* Found = State.Sync.Find(Name);
            return Found ? *Found : TTestSyncProject();
        });
    }

    QStringList CallsOf(const char* Operation, const char* Argument) const
    {
        // The tests compare this with one entry per expected call, for example the single
        // SyncProjectSetCfg call naming Plan_Novy.
        return CallArgs(Server, Operation, Argument);
    }
};

// Fills the project dialog's entries that are set, then presses OK.
struct TCfgEntries
{
    QString Name;
    QString Licence;
    QString Database;
    // Checked with isNull, not isEmpty: a default {} leaves the dialog's masked password as shown,
    // while "" would clear it.
    QString Password;
    // True checks the server mode; false leaves whatever mode the dialog shows.
    bool Server = false;
};

// The entries are captured by value, so the returned callback can run after the caller's scope has
// ended.
std::function<void(QDialog&)> FillProjectDialog(TCfgEntries Entries, QStringList* Seen = nullptr)
{
    return [=](QDialog& Shown) {
        // A failed ASSERT here leaves the lambda early, so the dialog is neither filled nor
        // confirmed.
        ASSERT_NE(qobject_cast<TSyncProjectCfgDlg*>(&Shown), nullptr);
        auto* Name = Shown.findChild<TcrEdit*>(QStringLiteral("ProjectNameEdi"));
        // Seen gets four entries taken before anything is changed: the name, its read-only state,
        // whether the mode buttons are enabled, and the password text, as in the edit test's
        // {"Plan_Novy", "read-only", "no modes", "*****"}.
        if (Seen)
            *Seen << Name->text() << (Name->isReadOnly() ? "read-only" : "editable")
                  << (Shown.findChild<TcrRadioButton*>(QStringLiteral("ServerEdi"))->isEnabled() ? "modes" : "no modes")
                  << Shown.findChild<TcrEdit*>(QStringLiteral("PasswordEdi"))->text();
        if (!Entries.Name.isEmpty())
            Name->setText(Entries.Name);
        if (Entries.Server)
            Shown.findChild<TcrRadioButton*>(QStringLiteral("ServerEdi"))->SetChecked(true);
        // An empty text leaves the combo box as the dialog set it.
        auto Choose = [&](const char* Combo, const QString& Text) {
            if (Text.isEmpty())
                return;
            auto* Box = Shown.findChild<TcrComboBox*>(QString::fromLatin1(Combo));
            Box->setCurrentIndex(Box->findText(Text));
        };
        Choose("LicenceEdi", Entries.Licence);
        Choose("WorkDatabaseNameEdi", Entries.Database);
        if (!Entries.Password.isNull())
            Shown.findChild<TcrEdit*>(QStringLiteral("PasswordEdi"))->setText(Entries.Password);
        // OK is pressed even with invalid entries, so the refusal test sees the dialog's own
        // checks.
        Shown.findChild<QToolButton*>(QStringLiteral("OkBtn"))->click();
    };
}

// A progress window that keeps the run's lines and interrupts the run after Steps steps
// (never for a negative number).
class TStatProgress : public TProgressWindow
{
public:
    // Lines is held by reference and must outlive the window; Steps is copied, so each window
    // counts from the value its factory read when the run made it.
    TStatProgress(QStringList& Lines, int Steps)
        : FLines(Lines)
        , FSteps(Steps)
    {
    }
    void ProgressInit(TProgressMode, std::int64_t, const QString&, const TMarkup&) override {}
    void ProgressDone() override {}
    void ProgressMessage(const QString& LogText) override { FLines << LogText; }
    void ProgressIncrement(std::int64_t, bool) override
    {
        // Pre-decrement: Steps 2 cancels on the second increment, while a start of 0 or less goes
        // below zero and never cancels.
        if (--FSteps == 0)
            ProgressCancel();
    }

private:
    QStringList& FLines;
    int FSteps;
};

}  // namespace

TEST_F(SyncPage, ShowsTheServersProjectsWithTheirCountersEverySecond)
{
    TlxSetupSynchronization* Page = Open();
    ASSERT_NE(Page, nullptr);
    // Rows keep the server's project order.
    EXPECT_EQ(Names(*Page), (QStringList {"Mesto_Pobocky", "Voda_Teren", "Plan_Archiv", "Mesto_Zaloha"}));
    const TTestSyncProject First = Project("Mesto_Pobocky");
    EXPECT_EQ(Page->CellText(0, scActions), FormatNumber(First.StatActionCount, 0, false));
    EXPECT_EQ(Page->CellText(0, scState), "Synchronizace běží");
    // The pictures are compared as the indices the page reports; the stopped Plan_Archiv in row 2
    // has neither an income text nor a picture (-1).
    EXPECT_EQ(Page->CellImage(0, scState), 199);
    EXPECT_EQ(Page->CellImage(0, scProject), 503);
    EXPECT_EQ(Page->CellImage(1, scProject), 504);
    EXPECT_EQ(Page->CellText(0, scIncome), ReplicationRateText(First.Income));
    EXPECT_EQ(Page->CellImage(0, scIncome), 597);
    EXPECT_EQ(Page->CellText(2, scIncome), "");
    EXPECT_EQ(Page->CellImage(2, scIncome), -1);

    // A second later the running projects' counters have grown, and the page shows them.
    Server.Edit([](TTestServerState& State) { State.Sync.FixedSecond = 1001; });
    // Each Tick drives one poll of the page.
    Tick();
    const TTestSyncProject Later = Project("Mesto_Pobocky");
    // One second passed between 1000 and 1001, so the count grew by exactly one Growth.
    EXPECT_EQ(Later.StatActionCount, First.StatActionCount + First.Growth);
    EXPECT_EQ(Page->CellText(0, scActions), FormatNumber(Later.StatActionCount, 0, false));
    EXPECT_EQ(Page->CellText(0, scSent), FormatNumber(Later.StatRequestSendCount, 0, false));
    EXPECT_EQ(Page->CellText(0, scIncome), ReplicationRateText(Later.Income));
    // The stopped project's counter stays at "0".
    EXPECT_EQ(Page->CellText(2, scActions), "0");

    // The log comes once; the counters list the non-zero types from "Upozornění" to "Chyba".
    auto* Log = Control<TcrMemo>(*Page, "LogEdi");
    // Four lines at first and five after one appended line, the new one last, so the tick adds
    // only what is new.
    EXPECT_EQ(Log->toPlainText().split('\n').size(), 4);
    Server.Edit([](TTestServerState& State) { State.Sync.Log.append("Nový řádek"); });
    Tick();
    EXPECT_EQ(Log->toPlainText().split('\n').size(), 5);
    EXPECT_TRUE(Log->toPlainText().endsWith("Nový řádek"));
    const QString Counters = Control<QLabel>(*Page, "LogCountEdi")->text();
    EXPECT_TRUE(Counters.startsWith("Upozornění 230")) << Counters.toStdString();
    EXPECT_TRUE(Counters.contains(", Chyba 14")) << Counters.toStdString();
    // ... drawn in the colour of the most severe one, an error's dark red, under the form's style.
    const QImage Drawn = Control<QLabel>(*Page, "LogCountEdi")->grab().toImage();
    // Counts pixels with a strong red and little green or blue; more than 20 of them means the
    // text was painted in the dark red, not just a stray pixel.
    int DarkRed = 0;
    for (int Y = 0; Y < Drawn.height(); ++Y)
        for (int X = 0; X < Drawn.width(); ++X) {
            const QColor Pixel = Drawn.pixelColor(X, Y);
            DarkRed += Pixel.red() > 90 && Pixel.green() < 40 && Pixel.blue() < 40;
        }
    EXPECT_GT(DarkRed, 20);
    // Polling itself showed no message.
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(SyncPage, TheFocusStaysOnTheSameProjectWhenRowsComeAndGoBeforeIt)
{
    TlxSetupSynchronization* Page = Open();
    ASSERT_NE(Page, nullptr);
    // Focus is set by name, and the test checks that it follows the name rather than the row
    // index.
    Page->FocusProject("Plan_Archiv");
    ASSERT_EQ(Page->FocusedProject(), "Plan_Archiv");

    // The same record is prepended twice and the first copy renamed, giving A_Druhy, A_Novy before
    // the four projects, so Plan_Archiv moves from index 2 to 4.
    Server.Edit([](TTestServerState& State) {
        TTestSyncProject Added;
        Added.Cfg.ProjectName = "A_Novy";
        State.Sync.Projects.prepend(Added);
        State.Sync.Projects.prepend(Added);
        State.Sync.Projects.first().Cfg.ProjectName = "A_Druhy";
    });
    Tick();
    EXPECT_EQ(Page->FocusedProject(), "Plan_Archiv");
    EXPECT_EQ(Names(*Page).indexOf("Plan_Archiv"), 4);
    EXPECT_EQ(Page->Tree()->SelectedCount(), 1u);

    // Removing the first three leaves Voda_Teren, Plan_Archiv and Mesto_Zaloha, so Plan_Archiv
    // moves to index 1.
    Server.Edit([](TTestServerState& State) {
        State.Sync.Projects.removeFirst();
        State.Sync.Projects.removeFirst();
        State.Sync.Projects.removeFirst();
    });
    Tick();
    EXPECT_EQ(Page->FocusedProject(), "Plan_Archiv");
    EXPECT_EQ(Names(*Page).indexOf("Plan_Archiv"), 1);
    EXPECT_TRUE(Enabled(*Page, "RestartBtn"));

    // When the project is gone nothing stays focused, so no action hits the project after it.
    Server.Edit([](TTestServerState& State) { State.Sync.Projects.removeAt(1); });
    Tick();
    EXPECT_EQ(Page->FocusedProject(), "");
    EXPECT_FALSE(Enabled(*Page, "RestartBtn"));
    // The handler is called directly, past the disabled button, to show it does nothing without a
    // focused project.
    Act([Page] { Page->RestartBtnClick(); });
    EXPECT_TRUE(Server.Calls("SyncProjectRestart").empty());
}

TEST_F(SyncPage, ButtonsFollowTheFocusedProjectsStateAndMode)
{
    TlxSetupSynchronization* Page = Open();
    ASSERT_NE(Page, nullptr);
    struct TCase
    {
        const char* Project;
        // Project_ covers the buttons bound to any project, Running those needing a running
        // project, and Servers the servers button, enabled only for the running server project.
        bool Project_, Running, Servers;
    };
    const TCase Cases[] = {
        {"", false, false, false},
        {"Mesto_Pobocky", true, true, true},  // running server project
        {"Voda_Teren", true, true, false},  // running client project
        {"Plan_Archiv", true, false, false},  // stopped
        {"Mesto_Zaloha", true, false, false},  // error
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Project);
        // An empty name clears the focus, the first case.
        Page->FocusProject(QString::fromLatin1(Case.Project));
        EXPECT_TRUE(Enabled(*Page, "ProjectAddBtn"));
        EXPECT_TRUE(Enabled(*Page, "CommonCfgBtn"));
        for (const char* Name : {"ProjectDeleteBtn", "ProjectEditBtn", "EstablishBtn", "RestartBtn"})
            EXPECT_EQ(Enabled(*Page, Name), Case.Project_) << Name;
        for (const char* Name : {"TableBtn", "UsersBtn", "MsgBtn"})
            EXPECT_EQ(Enabled(*Page, Name), Case.Running) << Name;
        EXPECT_EQ(Enabled(*Page, "ProjectServersBtn"), Case.Servers);
    }
}

TEST_F(SyncPage, StatesAndModesOutsideTheTablesShowNoPicture)
{
    Server.Edit([](TTestServerState& State) {
        // State 9 and mode 7 lie outside the values the page draws pictures for.
        State.Sync.Projects[0].State = 9;
        State.Sync.Projects[0].StateMsg.clear();
        State.Sync.Projects[1].Cfg.Mode = TSyncProjectMode(7);
    });
    TlxSetupSynchronization* Page = Open();
    ASSERT_NE(Page, nullptr);
    EXPECT_EQ(Page->CellImage(0, scState), -1);
    // With no state message, the unknown state shows as its number in parentheses.
    EXPECT_EQ(Page->CellText(0, scState), "(9)");
    EXPECT_EQ(Page->CellImage(1, scProject), -1);
    Page->FocusProject("Mesto_Pobocky");
    // Mesto_Pobocky is otherwise the running server project with TableBtn enabled; with state 9
    // the button is disabled.
    EXPECT_FALSE(Enabled(*Page, "TableBtn"));
}

TEST_F(SyncPage, CreatesEditsAndRemovesAProjectThroughTheProjectDialog)
{
    TlxSetupSynchronization* Page = Open();
    ASSERT_NE(Page, nullptr);

    // The entries are name, licence, database, password and server mode.
    OnNextDialog(FillProjectDialog({"Plan_Novy", "UZEMNI_PLAN", "Budovy", "heslo", true}));
    ClickOn(*Page, "ProjectAddBtn");
    ASSERT_TRUE(NextDialogAnswered());
    const TSyncProjectCfg Added = Project("Plan_Novy").Cfg;
    EXPECT_EQ(Added.ProjectName, "Plan_Novy");
    EXPECT_EQ(Added.Mode, pmServer);
    EXPECT_EQ(Added.LicName, "UZEMNI_PLAN");
    EXPECT_EQ(Added.WorkDatabaseName, "Budovy");
    // The server keeps the hash the page made of "heslo", not the text.
    EXPECT_EQ(Added.HPassword, 7260719u);
    // The dialog sets no ping interval; 60 is what the page sends for a new project.
    EXPECT_EQ(Added.ConnectPingInterval, 60);
    Tick();
    ASSERT_TRUE(Names(*Page).contains("Plan_Novy"));

    // An existing project keeps its name and mode; the masked password keeps its hash.
    Page->FocusProject("Plan_Novy");
    QStringList Seen;
    // Only the licence changes; the default password leaves "*****" in place, so the stored hash
    // must stay as it was.
    OnNextDialog(FillProjectDialog({{}, "MESTO", {}, {}, false}, &Seen));
    ClickOn(*Page, "ProjectEditBtn");
    EXPECT_EQ(Seen, (QStringList {"Plan_Novy", "read-only", "no modes", "*****"}));
    const TSyncProjectCfg Edited = Project("Plan_Novy").Cfg;
    EXPECT_EQ(Edited.LicName, "MESTO");
    EXPECT_EQ(Edited.HPassword, 7260719u);
    // Editing makes exactly one SetCfg call, for the focused project.
    EXPECT_EQ(CallsOf("SyncProjectSetCfg", "ProjectName"), QStringList {"Plan_Novy"});

    Page->FocusProject("Plan_Novy");
    ClickOn(*Page, "ProjectDeleteBtn");
    // Deleting first asks a confirmation, which is the only message; the fixture's answer lets the
    // delete go on.
    EXPECT_EQ(Messages, QStringList {"Odebrat projekt Plan_Novy?"});
    // The default record returned for a missing project shows the delete reached the server.
    EXPECT_EQ(Project("Plan_Novy").Cfg.ProjectName, "");
    Tick();
    EXPECT_FALSE(Names(*Page).contains("Plan_Novy"));
}

TEST_F(SyncPage, TheProjectDialogRefusesMissingEntriesAndSendsNothing)
{
    TlxSetupSynchronization* Page = Open();
    ASSERT_NE(Page, nullptr);
    struct TCase
    {
        TCfgEntries Entries;
        const char* Told;
    };
    // The Bad/Name case also lacks a database but reports the name, so the name is checked before
    // the database.
    const TCase Cases[] = {
        {{"", "MESTO", "Parcely", {}}, "Jméno projektu musí být zadáno!"},
        {{"Bad/Name", "MESTO", "", {}}, "Chybné jméno projektu!"},
        {{"Dobry", "MESTO", "", {}}, "Pracovní databáze musí být zadána!"},
        {{"Dobry", "", "Parcely", {}}, "Licence musí být zadána!"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Told);
        Messages.clear();
        OnNextDialog(FillProjectDialog(Case.Entries));
        ClickOn(*Page, "ProjectAddBtn");
        EXPECT_EQ(Messages, QStringList {QString::fromUtf8(Case.Told)});
    }
    // No refused attempt reached the server.
    EXPECT_TRUE(Server.Calls("SyncProjectAdd").empty());
}

TEST_F(SyncPage, TheServersDialogsActionsReachTheServer)
{
    TlxSetupSynchronization* Page = Open();
    ASSERT_NE(Page, nullptr);
    Page->FocusProject("Mesto_Pobocky");
    QStringList Shown;
    OnNextDialog([&](QDialog& Dialog) {
        auto* Servers = qobject_cast<TSyncServersDlg*>(&Dialog);
        ASSERT_NE(Servers, nullptr);
        Shown << Dialog.windowTitle();
        for (const TSyncServerInfo& Partner : Servers->Servers())
            Shown << Partner.ServerName;
        // Each button's action runs as the dialog's and has ended before the next.
        const auto Press = [&Dialog](const char* Name) {
            Control<QToolButton>(Dialog, Name)->click();
            EXPECT_TRUE(RunEventsUntil([&Dialog] { return LiveTasks(&Dialog) == 0; }));
        };
        // Servers are focused by identifier: 12 is disconnected, 57 (Notebook terén) established
        // and 40 (Pobočka Jih) deleted, matching the confirmations below.
        Servers->FocusServer(12);
        EXPECT_TRUE(Control<QToolButton>(Dialog, "DisconnectBtn")->isEnabled());
        Press("DisconnectBtn");
        Servers->FocusServer(57);
        Press("EstablishBtn");
        Servers->FocusServer(40);
        Press("DeleteBtn");
        // After the delete the dialog's own list holds two servers.
        Shown << QString::number(Servers->Servers().size());
    });
    ClickOn(*Page, "ProjectServersBtn");
    ASSERT_TRUE(NextDialogAnswered());
    EXPECT_EQ(Shown, (QStringList {"Servery projektu Mesto_Pobocky", "Pobočka Sever", "Pobočka Jih",
                         "Notebook terén", "2"}));
    const TTestSyncProject After = Project("Mesto_Pobocky");
    ASSERT_EQ(After.Servers.size(), 2u);
    EXPECT_EQ(After.Servers[0].ConnectTime.Value, 0);
    EXPECT_EQ(After.Servers[1].ServerId, 57u);
    EXPECT_EQ(After.Servers[1].Establish, 0);
    // Disconnecting asks nothing; establishing and deleting each ask one question.
    EXPECT_EQ(Messages, (QStringList {"Zahájit nové sdílení serveru Notebook terén z projektu Mesto_Pobocky?",
                            "Odebrat server Pobočka Jih z projektu Mesto_Pobocky?"}));
}

TEST_F(SyncPage, TheTablesActionFetchesEverythingAndSendsNothingWhenTheDialogIsCancelled)
{
    TlxSetupSynchronization* Page = Open();
    ASSERT_NE(Page, nullptr);
    Page->FocusProject("Mesto_Pobocky");
    {
        // TCancelDialogs cancels every dialog opened while it is in scope and counts them.
        const TCancelDialogs Cancel;
        ClickOn(*Page, "TableBtn");
        EXPECT_EQ(Cancel.Count(), 1);
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    // Before its dialog opens, the action has read the database's tables and the project's tables.
    EXPECT_EQ(CallsOf("DatabaseListTables", "Database"), QStringList {"Parcely"});
    EXPECT_EQ(CallsOf("SyncProjectGetTables", "ProjectName"), QStringList {"Mesto_Pobocky"});
    EXPECT_TRUE(Server.Calls("SyncProjectSetTables").empty());

    // Without an application the action stops after the server's identifier, and says so with
    // the hourglass gone.
    Server.Edit([](TTestServerState& State) { State.Sync.Find("Voda_Teren")->Cfg.LicName.clear(); });
    Page->FocusProject("Voda_Teren");
    bool Hourglass = true;
    // The presenter records whether the override cursor is still set when the message appears.
    SetMessagePresenter([&](TAniDialogType, TMsgAlign, const QString&, const QString& Text, int) {
        Hourglass = QGuiApplication::overrideCursor() != nullptr;
        Messages.append(Text);
        return mrOk;
    });
    ClickOn(*Page, "TableBtn");
    EXPECT_EQ(Messages, QStringList {"Není zadána licence aplikace!"});
    EXPECT_FALSE(Hourglass);
    // SyncProjectGetServers was called only for Mesto_Pobocky, so Voda_Teren's run made no such
    // call.
    EXPECT_EQ(CallsOf("SyncProjectGetServers", "ProjectName"), QStringList {"Mesto_Pobocky"});
}

// A partner server whose identifier is no number is server 0: the tables dialog opens, and the
// odd identifier is written to the log once, however often the dialog is opened.
TEST_F(SyncPage, AServerIdentifierThatIsNoNumberIsServerZero)
{
    TlxSetupSynchronization* Page = Open();
    ASSERT_NE(Page, nullptr);
    Page->FocusProject("Mesto_Pobocky");
    const TLogCapture Log;
    // An identifier of its own per run: the program logs each odd value once in its life.
    static int Run = 0;
    const QString Odd = QStringLiteral("SRVabcdefghij Brno %1").arg(++Run);
    // A server list whose single Server_Id is no number.
    const QString Servers = QStringLiteral("<?xml version=\"1.0\"?>\r\n<Servers><Server><Server_Id>") + Odd
        + QStringLiteral("</Server_Id><customer_name>Mesto</customer_name></Server></Servers>");
    // Two rounds open the dialog twice while the log must hold the warning only once.
    for (int Round = 0; Round < 2; ++Round) {
        const TCancelDialogs Cancel;
        WithOnlyReadsAnswered(Server, "DownloadServerList", Servers, [&] { ClickOn(*Page, "TableBtn"); });
        EXPECT_EQ(Cancel.Count(), 1);
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    // Exactly one Server_Id line after both rounds.
    EXPECT_EQ(Log.Lines().filter(QStringLiteral("Server_Id")),
        QStringList {"WRN: Odpověď serveru na DownloadServerList, pole Server_Id: hodnota „" + Odd + "“ se čte jako 0."});
}

TEST_F(SyncPage, TheTablesDialogsOkSendsTheTablesWithTheirPermissionsAndPasswords)
{
    TlxSetupSynchronization* Page = Open();
    ASSERT_NE(Page, nullptr);
    Page->FocusProject("Mesto_Pobocky");
    OnNextDialog([](QDialog& Dialog) {
        ASSERT_NE(qobject_cast<TSyncTablesDlg*>(&Dialog), nullptr);
        // The first row, "Budovy", is focused and selected: a new password and common access.
        TNextDialog Password([](QDialog& Input) {
            Input.findChild<QLineEdit*>(QStringLiteral("Edi0"))->setText("nove heslo");
            Input.findChild<QToolButton*>(QStringLiteral("OkBtn"))->click();
        });
        Control<QToolButton>(Dialog, "PasswordBtn")->click();
        TNextDialog Access([](QDialog& Permition) {
            Control<QRadioButton>(Permition, "KindCommonEdi")->setChecked(true);
            Control<QToolButton>(Permition, "OkBtn")->click();
        });
        Control<QToolButton>(Dialog, "AccessBtn")->click();
        EXPECT_TRUE(Password.Answered() && Access.Answered());
        Control<QToolButton>(Dialog, "OkBtn")->click();
    });
    const TSyncProjectTableRecs Before = Project("Mesto_Pobocky").Tables;
    ClickOn(*Page, "TableBtn");
    ASSERT_TRUE(NextDialogAnswered());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    EXPECT_EQ(CallsOf("SyncProjectSetTables", "ProjectName"), QStringList {"Mesto_Pobocky"});
    const TSyncProjectTableRecs After = Project("Mesto_Pobocky").Tables;
    ASSERT_EQ(After.size(), 2u);
    EXPECT_EQ(After[0].Name, "Budovy");
    EXPECT_EQ(After[0].Password, "nove heslo");
    EXPECT_EQ(After[0].Access.Kind, stpkCommon);
    // After[1] equals Before[0], so Budovy was second on the server and is sent first; its control
    // setting is kept.
    EXPECT_EQ(After[0].Controll, Before[1].Controll);
    EXPECT_EQ(After[1], Before[0]);
}

TEST_F(SyncPage, VynulovatClearsTheCountersAndALostServerEmptiesThePage)
{
    TlxSetupSynchronization* Page = Open();
    ASSERT_NE(Page, nullptr);
    auto* Log = Control<TcrMemo>(*Page, "LogEdi");
    auto* Counters = Control<QLabel>(*Page, "LogCountEdi");
    ASSERT_FALSE(Counters->text().isEmpty());

    // A refused reset is told and changes nothing.
    Server.InjectFault("SyncLogClearCounter", TTestFault::SoapFault("Počítadla nelze vynulovat").Times(1));
    Click(*Control<QPushButton>(*Page, "LogClearBtn"));
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains("Počítadla nelze vynulovat"));
    // The refused reset left the four log lines in place.
    EXPECT_EQ(Log->blockCount(), 4);

    // The reset empties the log; the next tick reads it whole again, without counters.
    Click(*Control<QPushButton>(*Page, "LogClearBtn"));
    // A successful reset empties the log at once; the next tick reads all four lines again with no
    // counters.
    EXPECT_EQ(Log->toPlainText(), "");
    Tick();
    EXPECT_EQ(Log->blockCount(), 4);
    EXPECT_EQ(Counters->text(), "");
    // Two calls: the refused one and the successful one.
    EXPECT_EQ(Server.Calls("SyncLogClearCounter").size(), 2u);

    // A lost server ends the login: the page empties and asks nothing until the next one.
    Server.SetDown(true);
    // Up to three ticks for the console to notice the loss, stopping as soon as it does.
    for (int Each = 0; Each < 3 && Window->Connected(); ++Each)
        Tick();
    ASSERT_FALSE(Window->Connected());
    // One more tick after the loss, to show the page stays empty.
    Tick();
    EXPECT_TRUE(Page->Rows().empty());
    EXPECT_FALSE(Page->Tree()->isEnabled());
    EXPECT_EQ(Log->toPlainText(), "");
    EXPECT_EQ(Counters->text(), "");
    EXPECT_FALSE(Control<QPushButton>(*Page, "ProjectAddBtn")->isEnabled());
    // The next login reads the whole log again, once.
    Mend();
    // The count taken before the refresh makes index Asked the first SyncInfo of the new login;
    // its LogFromLine of 1 means the whole log is read.
    const std::size_t Asked = Server.Calls("SyncInfo").size();
    Act([this] { Window->RefreshBtnClick(); });
    Tick();
    EXPECT_EQ(Page->Rows().size(), 4u);
    EXPECT_EQ(Log->blockCount(), 4);
    ASSERT_GT(Server.Calls("SyncInfo").size(), Asked);
    EXPECT_EQ(Server.Calls("SyncInfo")[Asked].Arg(u"LogFromLine").AsInteger(), 1);
}

TEST_F(SyncPage, TheServersApplicationListGetsThePartnersNames)
{
    TSyncServerLicences Servers = {{12, "A", "stale", "", ""}, {77, "B", "", "", ""}};
    TSyncServersInfo Partners(2);
    Partners[0].ServerId = 12;
    Partners[0].ServerName = "Sever";
    Partners[1].ServerId = 12;
    Partners[1].ServerName = "Druhy";
    // Server 12 gets the first partner's name, Sever, not the later duplicate Druhy; server 77 has
    // no partner and ends with an empty Desc.
    const TSyncServerLicences Named = SyncServersWithPartnerNames(Servers, Partners);
    EXPECT_EQ(Named[0].Desc, "Sever");
    EXPECT_EQ(Named[1].Desc, "");
}

TEST_F(SyncPage, ProjectActionsMessagesAndEstablishReachTheServer)
{
    TlxSetupSynchronization* Page = Open();
    ASSERT_NE(Page, nullptr);
    Page->FocusProject("Voda_Teren");
    ClickOn(*Page, "RestartBtn");
    ClickOn(*Page, "UsersBtn");
    ClickOn(*Page, "EstablishBtn");
    // Registered before MsgBtn, whose dialog it fills with the text to send.
    OnNextDialog([](QDialog& Input) {
        Input.findChild<TcrMemo*>(QStringLiteral("Edi0"))->setPlainText("Odpoledne odstávka");
        Input.findChild<QToolButton*>(QStringLiteral("OkBtn"))->click();
    });
    ClickOn(*Page, "MsgBtn");
    const TTestSyncProject After = Project("Voda_Teren");
    EXPECT_EQ(After.Restarts, 1);
    EXPECT_EQ(After.UsersCalls, 1);
    EXPECT_EQ(After.Establishes, 1);
    EXPECT_EQ(After.Messages, QStringList {"Odpoledne odstávka"});
    EXPECT_EQ(Messages, (QStringList {"Vymazat všechna data sdílení a začít znovu?",
                            "Zpráva poslána 3 uživatelům"}));

    // A project without a work database is warned about it first, even without an application.
    Messages.clear();
    // Plan_Archiv lacks a work database; with its licence also cleared the database warning still
    // comes, so that check runs first.
    Server.Edit([](TTestServerState& State) {
        State.Sync.Find("Plan_Archiv")->Cfg.LicName.clear();
    });
    Page->FocusProject("Plan_Archiv");
    ClickOn(*Page, "EstablishBtn");
    EXPECT_EQ(Messages, QStringList {"Není zadána pracovní databáze!"});
    EXPECT_EQ(Project("Plan_Archiv").Establishes, 0);
}

TEST_F(SyncPage, StatisticsListEveryProjectAndCloseTheTable)
{
    TlxSetupSynchronization* Page = Open();
    ASSERT_NE(Page, nullptr);
    QStringList Body, RunLines;
    // -1 never interrupts the run.
    int Steps = -1;
    // Each run gets a fresh window, which reads Steps as it is when the run starts.
    SetProgressWindowFactory([&] { return std::make_unique<TStatProgress>(RunLines, Steps); });
    // The report is captured instead of shown.
    Page->ShowReport = [&](THtmlReport& Report) { Body = Report.Body(); };
    ClickOn(*Page, "StatBtn");
    ASSERT_FALSE(Body.isEmpty());
    EXPECT_EQ(Body.first(), "<h1>Statistika synchronizace serveru Ukázkový server Lumerix</h1>");
    EXPECT_EQ(Body.last(), "</table>");
    const QStringList Rows = Body.filter("<tr><td>");
    ASSERT_EQ(Rows.size(), 4);
    EXPECT_TRUE(Rows[0].startsWith("<tr><td>Mesto_Pobocky </td>")) << Rows[0].toStdString();
    // 50 MB received in all: 51 200 KB, its blank kept as "&nbsp;".
    EXPECT_TRUE(Rows[0].contains("<td align=\"right\">51&nbsp;200</td>")) << Rows[0].toStdString();

    // A failing project ends the rows; the table is still closed.
    Server.InjectFault("SyncProjectStat", TTestFault::SoapFault("Statistika nedostupná").Times(1));
    ClickOn(*Page, "StatBtn");
    EXPECT_EQ(Body.filter("<tr><td>").size(), 0);
    EXPECT_EQ(Body.last(), "</table>");
    ASSERT_EQ(RunLines.size(), 1);
    EXPECT_TRUE(RunLines[0].contains("Statistika nedostupná"));

    // An interrupted run keeps the rows made so far.
    Steps = 2;
    ClickOn(*Page, "StatBtn");
    EXPECT_EQ(Body.filter("<tr><td>").size(), 2);
    EXPECT_EQ(Body.last(), "</table>");
    // Resets the factory so later tests get the normal window.
    SetProgressWindowFactory({});
}

// "Statistika" through the window, stopped while the server holds a project's statistics: the run's
// "Přerušit" acts at once, and while its question is open the session is still checked at every
// tick, so a server that dies meanwhile is shown lost there and then; the run then ends, asking
// nothing more.
TEST_F(SyncPage, AServerThatDiesWhileTheStopQuestionIsOpenIsShownLost)
{
    TlxSetupSynchronization* Page = Open();
    ASSERT_NE(Page, nullptr);
    // The report is discarded.
    Page->ShowReport = [](THtmlReport&) {};
    bool Asked = false;
    bool LostWhileAsked = false;
    SetMessagePresenter([&](TAniDialogType Kind, TMsgAlign, const QString&, const QString& Text, int) {
        Messages.append(Text);
        // Only questions run the loop below; other messages are just answered OK.
        if (Kind != dtQST)
            return mrOk;
        // The question's own loop, as a message box runs it: the server dies, the ticks go on.
        Asked = true;
        // Dropping IsRunning makes the session checks fail.
        Server.InjectFault(QStringLiteral("IsRunning"), TTestFault::Drop());
        // Up to two ticks, each waiting for its check to end, stopping once the console is
        // disconnected.
        for (int Ticks = 0; Window->Connected() && Ticks < 2; ++Ticks) {
            TickFromLoop(*Window);
            EXPECT_TRUE(RunEventsUntil([&] { return !Window->Checking(); }));
        }
        // The loss counts only if it happened while the question was open and left the connection
        // in csError.
        LostWhileAsked = !Window->Connected() && Window->Connection().State == csError;
        // Yes confirms the stop.
        return mrYes;
    });
    // The long delay holds the first SyncProjectStat, so the run is in the middle of a project
    // when the callback below acts.
    Server.InjectFault(QStringLiteral("SyncProjectStat"), TTestFault::Delay(60000).Times(1));
    // While the server holds the call, the callback clicks Přerušit in the progress window and
    // then releases the held answer.
    WhenServerHolds(Server, [&] {
        auto* Run = dynamic_cast<TMultiProgressDlg*>(ProgressWindow());
        ASSERT_NE(Run, nullptr);
        // The log the stopped run leaves is closed once it is shown.
        Run->OnReview = [Run] { Run->CloseBtn()->click(); };
        // Clicked at its drawn position through the window, as a user would.
        ClickWindowAt(*Run, WindowPoint(*Run->InterruptBtn()));
        Server.AnswerHeld();
    });
    ClickWindowAt(*Window, WindowPoint(*Control<QWidget>(*Page, "StatBtn")));
    SettleWindow(*Window);

    EXPECT_TRUE(Asked);
    EXPECT_TRUE(LostWhileAsked);
    // No progress window is left open, and the run asked for no further project after the stop.
    EXPECT_EQ(ProgressDepth(), 0);
    EXPECT_EQ(Server.Calls(QStringLiteral("SyncProjectStat")).size(), 1u);
    // Removes the IsRunning drop for later tests.
    Server.ClearFaults();
}

TEST_F(SyncPage, CommonSettingsWarnAboutARestartOnlyWhenThePortChanged)
{
    TlxSetupSynchronization* Page = Open();
    ASSERT_NE(Page, nullptr);
    const auto TypePort = [](const char* Port) {
        return [Port](QDialog& Input) {
            EXPECT_EQ(Input.windowTitle(), QStringLiteral("Společné nastavení synchronizace"));
            Input.findChild<QLineEdit*>(QStringLiteral("Edi0"))->setText(QString::fromLatin1(Port));
            Input.findChild<QToolButton*>(QStringLiteral("OkBtn"))->click();
        };
    };
    // 8405 brings no restart warning, so it is the port the server already has.
    OnNextDialog(TypePort("8405"));
    ClickOn(*Page, "CommonCfgBtn");
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    EXPECT_EQ(Server.Calls("SyncCommonSetCfg").size(), 1u);
    OnNextDialog(TypePort("8406"));
    ClickOn(*Page, "CommonCfgBtn");
    EXPECT_EQ(Messages, QStringList {"Pro provedení změn je třeba modul restartovat"});
    // The new port reached the server.
    EXPECT_EQ(Server.Edit([](TTestServerState& State) { return State.Sync.Common.Port; }), 8406);
}

TEST_F(SyncPage, AFailedPollIsShownInTheLogAndTheNextOneCarriesOn)
{
    TlxSetupSynchronization* Page = Open();
    ASSERT_NE(Page, nullptr);
    for (const TServerFailure& Failure : ServerFailures("SyncInfo", "Modul neodpovídá")) {
        SCOPED_TRACE(Failure.Name);
        Failure.Break(Server);
        Tick();
        EXPECT_TRUE(Page->Rows().empty());
        auto* Log = Control<TcrMemo>(*Page, "LogEdi");
        EXPECT_FALSE(Log->isEnabled());
        const QString Error = Log->toPlainText();
        EXPECT_TRUE(Error.contains(Failure.Shown)) << Error.toStdString();
        Mend();
        Server.Edit([](TTestServerState& State) { State.Sync.Log.append("Po výpadku"); });
        Tick();
        // Some failures end the login, which then needs a refresh before the page fills again.
        if (!Window->Connected()) {
            // A lost server ends the login; the page waits empty until the next one.
            Act([this] { Window->RefreshBtnClick(); });
            Tick();
        }
        EXPECT_EQ(Page->Rows().size(), 4u);
        EXPECT_TRUE(Page->Tree()->isEnabled());
        EXPECT_TRUE(Log->isEnabled());
        EXPECT_TRUE(Log->toPlainText().endsWith("Po výpadku")) << Log->toPlainText().toStdString();
    }
    // A failed action is told and leaves the page as it was.
    Messages.clear();
    // Without Times the fault stays, so every restart fails from here on.
    Server.InjectFault("SyncProjectRestart", TTestFault::SoapFault("Projekt je zamčen"));
    Page->FocusProject("Voda_Teren");
    Click(*Control<QPushButton>(*Page, "RestartBtn"));
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains("Projekt je zamčen"));
    Tick();
    // The failed restart leaves the focus and the buttons as they were.
    EXPECT_EQ(Page->FocusedProject(), "Voda_Teren");
    EXPECT_TRUE(Enabled(*Page, "RestartBtn"));
}

// A module that answers its state with an empty text has no project and no new line: the tick
// shows an empty list and writes nothing into the log, however often it comes.
TEST_F(SyncPage, AnEmptyStateIsAnEmptyModule)
{
    TlxSetupSynchronization* Page = Open();
    ASSERT_NE(Page, nullptr);
    ASSERT_EQ(Page->Rows().size(), 4u);
    auto* Log = Control<TcrMemo>(*Page, "LogEdi");
    const QString Before = Log->toPlainText();
    Messages.clear();
    // Both ticks get an empty text as the SyncInfo answer.
    WithOnlyReadsAnswered(Server, "SyncInfo", QString(), [&] {
        Tick();
        Tick();
    });
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    EXPECT_TRUE(Page->Rows().empty());
    EXPECT_TRUE(Page->Tree()->isEnabled());
    EXPECT_TRUE(Log->isEnabled());
    EXPECT_EQ(Log->toPlainText(), Before);
    // A tick outside that scope gets the normal answer, and the four rows return.
    Tick();
    EXPECT_EQ(Page->Rows().size(), 4u);
}

// Clicks through the window at the pictures of a project's row as they are drawn: each only
// chooses the project, whose buttons then act on it; nothing changes on the server.
TEST_F(SyncPage, AClickOnAPictureOfARowOnlyChoosesItsProject)
{
    const TConsolePictures Pictures;
    TlxSetupSynchronization* Page = Open();
    ASSERT_NE(Page, nullptr);
    // Clicks go through the drawn window, so it must be shown first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    Tick();
    TcrTreeView& List = *Page->Tree();
    // The first node is the running project in row 0.
    const TVtNode Running = List.GetFirst();
    const QString Name = Page->Rows().front().ProjectName;
    // Clearing the journal leaves only the clicks' calls for the check at the end.
    Server.ClearJournal();
    for (const int Column : {scProject, scState}) {
        SCOPED_TRACE(Column);
        // Focus is cleared before each click, so the focus found afterwards comes from the click.
        Page->FocusProject(QString());
        ClickDrawn(List, Running, Column, hiOnNormalIcon);
        EXPECT_EQ(Page->FocusedProject(), Name);
        EXPECT_TRUE(Enabled(*Page, "ProjectEditBtn"));
    }
    // No call that changes server state was made.
    EXPECT_EQ(ChangingCalls(Server), QStringList());
}
