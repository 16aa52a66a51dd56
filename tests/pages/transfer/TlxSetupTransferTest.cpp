/*
 * Tests of the transfer page against the test server. The page lists the server's transfer
 * projects with their rates, state and last connection, keeps the server's log in a memo, and uses
 * its buttons to add, edit, remove, start and report on projects. Open logs a console in with only
 * this page and ticks once, so rows exist before any check. The server's state reaches the page
 * only on Tick(), while button calls are checked through the server's record of calls and through
 * Project(). Dialogs are answered by OnNextDialog handlers, such as the one FillProjectDialog
 * builds, which are set before the click.
 */
#include "pages/transfer/TlxSetupTransfer.h"

#include "foundation/Hashes.h"
#include "pages/shared/ReplicationPoll.h"
#include "pages/transfer/TTransferProjectCfgDlg.h"
#include "pages/transfer/TransferPageModel.h"
#include "tests/pages/PageClicks.h"
#include "tests/pages/PageFixture.h"
#include "tests/pages/PageTestHelpers.h"
#include "ui/controls/TcrCheckBox.h"
#include "ui/controls/TcrComboBox.h"
#include "ui/controls/TcrEdit.h"
#include "ui/controls/TcrMemo.h"
#include "ui/controls/TcrNumericEdit.h"
#include "ui/controls/TcrRadioButton.h"
#include "ui/reports/HtmlReport.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

class TransferPage : public TPageFixture
{
protected:
    // A console with the transfer page alone, logged in over Kind, after one tick; the
    // counters' clock stands at second 1000.
    TlxSetupTransfer* Open(TLoginKind Kind = lkRemote)
    {
        // Pins the server's counter clock so that the rates are the same on every run. A later
        // tick with another second, such as 1003, changes them.
        Server.Edit([](TTestServerState& State) { State.Transfer.FixedSecond = 1000; });
        TlxSetupTransfer* Page = nullptr;
        OpenConsole(Kind, {[&](QWidget* Owner) { return Page = new TlxSetupTransfer(Owner); }});
        // OpenConsole leaves Page null when the page was not built. There is then nothing to tick,
        // and the tests assert on the null.
        if (Page)
            Tick();
        return Page;
    }

    static bool Enabled(QWidget& Page, const char* Name) { return Control<QWidget>(Page, Name)->isEnabled(); }
    // A click on the button Name of Parent, as the user gives it.
    void Click(QWidget& Parent, const char* Name) { TPageFixture::Click(*Control<QAbstractButton>(Parent, Name)); }

    // The project names in row order, which the page takes from the server's order.
    static QStringList Names(const TlxSetupTransfer& Page)
    {
        QStringList Result;
        for (const TTransferProjectRow& Row : Page.Rows())
            Result << Row.ProjectName;
        return Result;
    }

    // The server's record of the project Name (a copy; an empty one when there is none).
    TTestTransferProject Project(const QString& Name)
    {
        // Server.Edit returns the lambda's result. The copy stays the same after the server
        // changes, and a missing project comes back with an empty ProjectName, which the removal
        // tests check.
        return Server.Edit([&](TTestServerState& State) {
            const TTestTransferProject* Found = State.Transfer.Find(Name);
            return Found ? *Found : TTestTransferProject();
        });
    }

    // The value of Argument in each recorded call of Operation.
    QStringList CallsOf(const char* Operation, const char* Argument) const
    {
        return CallArgs(Server, Operation, Argument);
    }
};

// The entries of the project dialog that a test sets; the rest stays as shown.
struct TCfgEntries
{
    // An empty Name or Database leaves that entry as the dialog shows it.
    QString Name {};
    QString Database {};
    // An empty but non-null Password is typed in and clears the field.
    QString Password {};  // null: left as shown
    double IntervalHours = 0;  // set into "Připojit každých" when not 0
    bool Server = false;
};

// Builds a handler for OnNextDialog. Entries is copied into the lambda, while Seen is a pointer
// that must outlive the dialog. Seen gets four items, recorded before any change: the name,
// whether the name is read-only, whether the modes are enabled, and the password text.
std::function<void(QDialog&)> FillProjectDialog(TCfgEntries Entries, QStringList* Seen = nullptr)
{
    return [=](QDialog& Shown) {
        // An ASSERT inside the handler returns only from the handler, leaving the dialog
        // unanswered.
        ASSERT_NE(qobject_cast<TTransferProjectCfgDlg*>(&Shown), nullptr);
        auto* Name = Shown.findChild<TcrEdit*>(QStringLiteral("ProjectNameEdi"));
        auto* Password = Shown.findChild<TcrEdit*>(QStringLiteral("PasswordEdi"));
        if (Seen)
            *Seen << Name->text() << (Name->isReadOnly() ? "read-only" : "editable")
                  << (Shown.findChild<TcrRadioButton*>(QStringLiteral("ServerEdi"))->isEnabled() ? "modes" : "no modes")
                  << Password->text();
        if (!Entries.Name.isEmpty())
            Name->setText(Entries.Name);
        if (Entries.Server)
            Shown.findChild<TcrRadioButton*>(QStringLiteral("ServerEdi"))->SetChecked(true);
        if (!Entries.Database.isEmpty()) {
            auto* Box = Shown.findChild<TcrComboBox*>(QStringLiteral("DatabaseNameEdi"));
            // findText returns -1 for a name the combo lacks, which leaves no database chosen.
            Box->setCurrentIndex(Box->findText(Entries.Database));
        }
        if (!Entries.Password.isNull())
            Password->setText(Entries.Password);
        if (Entries.IntervalHours != 0)
        {
            // Typed, as the user chooses the interval's schedule.
            auto* Interval = Shown.findChild<TcrNumericEdit*>(QStringLiteral("ConnectIntervalEdi"));
            Interval->selectAll();
            QTest::keyClicks(Interval, QString::number(Entries.IntervalHours));
        }
        // OK comes last so that every entry above is in place when the dialog checks them.
        Shown.findChild<QToolButton*>(QStringLiteral("OkBtn"))->click();
    };
}

}  // namespace

TEST_F(TransferPage, ShowsTheServersProjectsAndTheirRatesAfterATick)
{
    TlxSetupTransfer* Page = Open();
    ASSERT_NE(Page, nullptr);
    // Three projects, matching the three rows the later tests index from 0 to 2.
    EXPECT_EQ(Names(*Page), (QStringList {"Mesto_Pobocka", "Voda_Centrala", "Archiv_Mesto"}));
    const TTestTransferProject Branch = Project("Mesto_Pobocka");
    ASSERT_GT(Branch.Income, 0);
    // The rate cells hold the server's figures formatted by ReplicationRateText.
    EXPECT_EQ(Page->CellText(0, tcIncome), ReplicationRateText(Branch.Income));
    EXPECT_EQ(Page->CellText(0, tcOutcome), ReplicationRateText(Branch.Outcome));
    EXPECT_EQ(Page->CellText(0, tcState), "Přenos běží");
    EXPECT_EQ(Page->CellText(0, tcLastConnect), DateTimeToStr(Branch.ClientLastConnect));
    EXPECT_EQ(Page->CellImage(0, tcProject), 504);
    EXPECT_EQ(Page->CellImage(0, tcState), 199);
    EXPECT_EQ(Page->CellImage(0, tcIncome), 599);
    EXPECT_EQ(Page->CellImage(0, tcOutcome), 598);
    // A waiting server project without traffic and without a last connection.
    EXPECT_EQ(Page->CellImage(1, tcProject), 503);
    EXPECT_EQ(Page->CellImage(1, tcState), 491);
    EXPECT_EQ(Page->CellText(1, tcIncome), "");
    EXPECT_EQ(Page->CellImage(1, tcIncome), -1);
    EXPECT_EQ(Page->CellText(1, tcLastConnect), "");

    auto* Log = Control<TcrMemo>(*Page, "LogEdi");
    // The server's log starts with three lines, and the counter label mentions warnings.
    EXPECT_EQ(Log->blockCount(), 3);
    EXPECT_TRUE(Control<QLabel>(*Page, "LogCountEdi")->text().contains("Upozornění"));

    // The rates follow the server's clock; the log grows by the new lines only.
    Server.Edit([](TTestServerState& State) {
        State.Transfer.FixedSecond = 1003;
        // Three seconds later the income rate differs, and one line is added to the server log.
        State.Transfer.Log << QStringLiteral("Mesto_Pobocka: odesláno 12 zpráv");
    });
    Tick();
    const TTestTransferProject Later = Project("Mesto_Pobocka");
    EXPECT_NE(Later.Income, Branch.Income);
    EXPECT_EQ(Page->CellText(0, tcIncome), ReplicationRateText(Later.Income));
    // 3 + 1 = 4 lines: only the new line is appended, not the whole log again.
    EXPECT_EQ(Log->blockCount(), 4);
    EXPECT_TRUE(Log->toPlainText().endsWith("odesláno 12 zpráv"));
}

TEST_F(TransferPage, ButtonsFollowTheConnectionAndTheFocusedProject)
{
    TlxSetupTransfer* Page = Open();
    ASSERT_NE(Page, nullptr);
    EXPECT_TRUE(Enabled(*Page, "ProjectAddBtn"));
    EXPECT_FALSE(Enabled(*Page, "ProjectEditBtn"));
    struct TCase
    {
        const char* Project;
        bool Accomplish;
    };
    // Only an active client project can be started by hand.
    for (const TCase& Case : {TCase {"Mesto_Pobocka", true}, TCase {"Voda_Centrala", false},
             TCase {"Archiv_Mesto", false}}) {
        SCOPED_TRACE(Case.Project);
        Act([&] { Page->FocusProject(QString::fromLatin1(Case.Project)); });
        for (const char* Button : {"ProjectDeleteBtn", "ProjectEditBtn", "ProjectStatBtn"})
            EXPECT_TRUE(Enabled(*Page, Button)) << Button;
        // Mesto_Pobocka is the one active client project. Voda_Centrala is a server project, as
        // the edit test shows.
        EXPECT_EQ(Enabled(*Page, "AccomplishBtn"), Case.Accomplish);
    }
}

TEST_F(TransferPage, WithoutAConnectionEverythingIsDisabledAndEmpty)
{
    TlxSetupTransfer* Page = Open(lkNone);
    ASSERT_NE(Page, nullptr);
    EXPECT_TRUE(Page->Rows().empty());
    // The project tree itself is disabled too.
    for (const char* Name : {"Tree", "ProjectAddBtn", "ProjectDeleteBtn", "ProjectEditBtn", "AccomplishBtn",
             "ProjectStatBtn", "CommonRestartBtn", "CommonCfgBtn", "LogClearBtn"})
        EXPECT_FALSE(Enabled(*Page, Name)) << Name;
    // Without a login the page asks the server nothing.
    EXPECT_TRUE(Server.Calls(QStringLiteral("TransferInfo")).empty());
}

TEST_F(TransferPage, TheFocusStaysOnTheSameProjectAcrossRebuilds)
{
    TlxSetupTransfer* Page = Open();
    ASSERT_NE(Page, nullptr);
    Act([&] { Page->FocusProject(QStringLiteral("Voda_Centrala")); });
    Server.Edit([](TTestServerState& State) {
        TTestTransferProject First;
        First.Cfg.ProjectName = QStringLiteral("Aaa_Prvni");
        // A project sorted first moves Voda_Centrala from row 1 to row 2, and the focus follows it
        // by name.
        State.Transfer.Projects.prepend(First);
    });
    Tick();
    EXPECT_EQ(Names(*Page).indexOf("Voda_Centrala"), 2);
    EXPECT_EQ(Page->FocusedProject(), "Voda_Centrala");
    EXPECT_FALSE(Enabled(*Page, "AccomplishBtn"));

    // The project is gone: no row is focused and the project buttons are off.
    Server.Edit([](TTestServerState& State) { State.Transfer.Projects.removeAt(2); });
    Tick();
    EXPECT_EQ(Page->FocusedProject(), "");
    EXPECT_FALSE(Enabled(*Page, "ProjectEditBtn"));
}

TEST_F(TransferPage, AddsAProjectFromTheDialog)
{
    TlxSetupTransfer* Page = Open();
    ASSERT_NE(Page, nullptr);
    // No Server entry, so the project stays a client. 1.5 typed hours becomes 5400 s.
    OnNextDialog(FillProjectDialog({.Name = "Voda_Pobocka", .Database = "Vodovody", .Password = "tajne", .IntervalHours = 1.5}));
    Click(*Page, "ProjectAddBtn");
    ASSERT_TRUE(NextDialogAnswered());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    const TTestTransferProject Added = Project("Voda_Pobocka");
    EXPECT_EQ(Added.Cfg.DatabaseName, "Vodovody");
    EXPECT_EQ(Added.Cfg.Mode, TTransferProjectMode::pmClient);
    EXPECT_EQ(Added.Cfg.HPassword, StrElfHash(QStringLiteral("tajne")));
    EXPECT_EQ(Added.Cfg.ConnectMode, TTransferConnectMode::cmInterval);
    EXPECT_EQ(Added.Cfg.ConnectInterval, 5400);
    Tick();
    // The new project shows only after the next tick reads the server's list.
    EXPECT_TRUE(Names(*Page).contains("Voda_Pobocka"));
}

TEST_F(TransferPage, EditSendsARenamedProjectUnderItsOldNameAndKeepsItsPassword)
{
    TlxSetupTransfer* Page = Open();
    ASSERT_NE(Page, nullptr);
    Act([&] { Page->FocusProject(QStringLiteral("Voda_Centrala")); });
    QStringList Seen;
    // Only the name changes, so the password field keeps its mask.
    OnNextDialog(FillProjectDialog({.Name = "Voda_Hlavni"}, &Seen));
    Click(*Page, "ProjectEditBtn");
    ASSERT_TRUE(NextDialogAnswered());
    // An existing project: its name editable, its mode fixed, its password masked.
    EXPECT_EQ(Seen, (QStringList {"Voda_Centrala", "editable", "no modes", "*****"}));
    // The set call names the project by its old name, and the server renames it.
    EXPECT_EQ(CallsOf("TransferProjectSetCfg", "ProjectName"), QStringList {"Voda_Centrala"});
    const TTestTransferProject Renamed = Project("Voda_Hlavni");
    // The untouched mask sends the stored hash back unchanged.
    EXPECT_EQ(Renamed.Cfg.HPassword, 0x5A3C1u);
    EXPECT_EQ(Renamed.Cfg.Mode, TTransferProjectMode::pmServer);
    EXPECT_EQ(Renamed.Cfg.Tables, QStringList {"Vodomery"});
    EXPECT_TRUE(Project("Voda_Centrala").Cfg.ProjectName.isEmpty());
}

TEST_F(TransferPage, RemovesAProjectOnlyWhenTheQuestionIsAnsweredYes)
{
    TlxSetupTransfer* Page = Open();
    ASSERT_NE(Page, nullptr);
    Act([&] { Page->FocusProject(QStringLiteral("Archiv_Mesto")); });
    // With mrCancel the question is shown and nothing is sent.
    Answer = mrCancel;
    Click(*Page, "ProjectDeleteBtn");
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains("Odebrat projekt Archiv_Mesto?"));
    EXPECT_FALSE(Project("Archiv_Mesto").Cfg.ProjectName.isEmpty());
    Answer = mrYes;
    Click(*Page, "ProjectDeleteBtn");
    // The server drops the project at once, but the page's list changes only with the next tick.
    EXPECT_TRUE(Project("Archiv_Mesto").Cfg.ProjectName.isEmpty());
    Tick();
    EXPECT_FALSE(Names(*Page).contains("Archiv_Mesto"));
}

TEST_F(TransferPage, StartsTheFocusedProjectAndResetsTheCounters)
{
    TlxSetupTransfer* Page = Open();
    ASSERT_NE(Page, nullptr);
    Act([&] { Page->FocusProject(QStringLiteral("Mesto_Pobocka")); });
    Click(*Page, "AccomplishBtn");
    // Accomplished counts the starts made by hand.
    EXPECT_EQ(Project("Mesto_Pobocka").Accomplished, 1);

    Click(*Page, "LogClearBtn");
    // The clear empties the memo at once.
    EXPECT_EQ(Control<TcrMemo>(*Page, "LogEdi")->toPlainText(), "");
    Tick();
    // The whole log again, and no counters left.
    EXPECT_EQ(Control<TcrMemo>(*Page, "LogEdi")->blockCount(), 4);
    EXPECT_EQ(Control<QLabel>(*Page, "LogCountEdi")->text(), "");
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(TransferPage, StatisticsShowTheServersFiguresOrZerosAfterAFailure)
{
    TlxSetupTransfer* Page = Open();
    ASSERT_NE(Page, nullptr);
    QStringList Body;
    // Replaced so that the report's HTML body is captured instead of shown.
    Page->ShowReport = [&](THtmlReport& Report) { Body = Report.Body(); };
    Act([&] { Page->FocusProject(QStringLiteral("Voda_Centrala")); });
    Click(*Page, "ProjectStatBtn");
    EXPECT_TRUE(Body.contains("<tr><td>Vyřízeno zpráv</td><td>86</td></tr>")) << Body.join('\n').toStdString();
    // Byte counts are written with a space between thousands, so 512000 appears as 512 000.
    EXPECT_TRUE(Body.contains("<tr><td>Přijato [B]</td><td>512 000</td></tr>")) << Body.join('\n').toStdString();

    Body.clear();
    Server.InjectFault(QStringLiteral("TransferProjectStat"), TTestFault::SoapFault(QStringLiteral("Statistika nedostupná")));
    Click(*Page, "ProjectStatBtn");
    // A failed statistics call shows one message, and the report still comes up with zeros and an
    // empty last connection.
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains("Statistika nedostupná"));
    EXPECT_TRUE(Body.contains("<tr><td>Vyřízeno zpráv</td><td>0</td></tr>")) << Body.join('\n').toStdString();
    EXPECT_TRUE(Body.contains("<tr><td>Poslední připojení</td><td></td></tr>"));
}

TEST_F(TransferPage, CommonSettingsAreReadAndSentBack)
{
    TlxSetupTransfer* Page = Open();
    ASSERT_NE(Page, nullptr);
    OnNextDialog([](QDialog& Shown) {
        EXPECT_EQ(Shown.windowTitle(), QStringLiteral("Společné nastavení přenosu"));
        auto* Level = Shown.findChild<QComboBox*>(QStringLiteral("Edi1"));
        ASSERT_NE(Level, nullptr);
        // The level's value is used as its combo index.
        Level->setCurrentIndex(mtDbg);
        Shown.findChild<QToolButton*>(QStringLiteral("OkBtn"))->click();
    });
    Click(*Page, "CommonCfgBtn");
    ASSERT_TRUE(NextDialogAnswered());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    const TTransferCommonCfg Common = Server.Edit([](TTestServerState& State) { return State.Transfer.Common; });
    EXPECT_EQ(Common.LogLevel, mtDbg);
    // The port was left as shown, so it goes back as read.
    EXPECT_EQ(Common.Port, 8406);
}

TEST_F(TransferPage, AFailedStateQueryIsShownInTheLogAndThePageRecovers)
{
    // Each failure kind gets a fresh console, and Window.reset() at the end closes it before the
    // next Open.
    for (const TServerFailure& Failure :
        ServerFailures(QStringLiteral("TransferInfo"), QStringLiteral("Modul přenosu neběží"))) {
        SCOPED_TRACE(Failure.Name);
        TlxSetupTransfer* Page = Open();
        ASSERT_NE(Page, nullptr);
        Act([&] { Page->FocusProject(QStringLiteral("Voda_Centrala")); });
        Failure.Break(Server);
        Tick();
        // A failed state query empties the list and writes the error into the log, not into a
        // message box.
        EXPECT_TRUE(Page->Rows().empty());
        auto* Log = Control<TcrMemo>(*Page, "LogEdi");
        EXPECT_TRUE(Log->toPlainText().contains(Failure.Shown)) << Log->toPlainText().toStdString();
        EXPECT_EQ(Control<QLabel>(*Page, "LogCountEdi")->text(), "");
        EXPECT_TRUE(Log->isEnabled());
        EXPECT_FALSE(Enabled(*Page, "ProjectEditBtn"));
        EXPECT_TRUE(Messages.isEmpty());
        Mend();
        Tick();
        // Some failures drop the login. A refresh then logs in again, and the following tick fills
        // the page.
        if (!Window->Connected()) {
            // A lost server ends the login; the page waits empty until the next one.
            Act([this] { Window->RefreshBtnClick(); });
            Tick();
        }
        EXPECT_EQ(Page->Rows().size(), 3u);
        // The whole log again below the error line.
        EXPECT_TRUE(Log->toPlainText().endsWith("Voda_Centrala: čeká na klienty"));
        Window.reset();
    }
}

TEST_F(TransferPage, AFailedReadOfTheProjectLeavesItUntouched)
{
    TlxSetupTransfer* Page = Open();
    ASSERT_NE(Page, nullptr);
    Act([&] { Page->FocusProject(QStringLiteral("Mesto_Pobocka")); });
    // A failed read opens no dialog and sends no configuration back.
    Server.InjectFault(QStringLiteral("TransferProjectGetCfg"), TTestFault::SoapFault(QStringLiteral("Projekt je zamčen")));
    Click(*Page, "ProjectEditBtn");
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains("Projekt je zamčen"));
    EXPECT_TRUE(Server.Calls(QStringLiteral("TransferProjectSetCfg")).empty());
    Mend();
    // A refused add is shown and leaves the list as it was.
    Server.InjectFault(QStringLiteral("TransferProjectAdd"), TTestFault::SoapFault(QStringLiteral("Plný disk")));
    OnNextDialog(FillProjectDialog({.Name = "Novy", .Database = "Parcely"}));
    Click(*Page, "ProjectAddBtn");
    // Messages is not cleared, so the refused add is the second message.
    ASSERT_EQ(Messages.size(), 2);
    EXPECT_TRUE(Messages[1].contains("Plný disk"));
    Tick();
    EXPECT_EQ(Names(*Page), (QStringList {"Mesto_Pobocka", "Voda_Centrala", "Archiv_Mesto"}));
    // The refused add keeps the list and its focus as they were.
    EXPECT_EQ(Page->FocusedProject(), "Mesto_Pobocka");
}

TEST_F(TransferPage, UnknownStatesShowAsTheyAreAndUnreadableFieldsFailTheAnswer)
{
    Server.Edit([](TTestServerState& State) {
        // State 4 lies beyond the known states. Its message holds markup, which must show as
        // literal text.
        State.Transfer.Projects[1].State = 4;
        State.Transfer.Projects[1].StateMsg = QStringLiteral("<b>Neznámý</b>");
    });
    TlxSetupTransfer* Page = Open();
    ASSERT_NE(Page, nullptr);
    ASSERT_EQ(Page->Rows().size(), 3u);
    // A state beyond the known ones has no picture; its text stays text.
    EXPECT_EQ(Page->CellImage(1, tcState), -1);
    EXPECT_EQ(Page->CellText(1, tcState), "<b>Neznámý</b>");

    // A field that is none of its type is no default: the answer fails and no project shows.
    Server.Edit([](TTestServerState& State) {
        // "300" does not fit a Byte (0 to 255). The whole answer is refused, and the log holds
        // only this error.
        State.Transfer.Projects[0].RawFields = {{QStringLiteral("Mode"), QStringLiteral("300")}};
    });
    Tick();
    EXPECT_TRUE(Page->Rows().empty());
    EXPECT_EQ(Page->findChild<TcrMemo*>(QStringLiteral("LogEdi"))->toPlainText(),
        QStringLiteral("Odpověď serveru na TransferInfo, pole Mode: Neplatná hodnota „300“ typu Byte."));
}

TEST_F(TransferPage, AHostileConfigurationIsRefusedAndAnUnknownModeGoesBackAsItCame)
{
    TlxSetupTransfer* Page = Open();
    ASSERT_NE(Page, nullptr);
    Act([&] { Page->FocusProject(QStringLiteral("Mesto_Pobocka")); });
    Server.Edit([](TTestServerState& State) {
        // A truncated document fails the XML parse before any field is read.
        State.Transfer.Find(QStringLiteral("Mesto_Pobocka"))->CfgAnswer = QStringLiteral("<SyncProjectCfg><Mode>");
    });
    Click(*Page, "ProjectEditBtn");
    EXPECT_EQ(Messages, QStringList {QStringLiteral("Odpověď serveru na TransferProjectGetCfg není platný dokument XML.")});

    // A number beyond its field opens no dialog and sends nothing.
    const QString Cfg = QStringLiteral(
        "<?xml version=\"1.0\"?><SyncProjectCfg><ProjectName>Mesto_Pobocka</ProjectName><DatabaseName>Parcely</DatabaseName>"
        "<Mode>9</Mode>%1</SyncProjectCfg>");
    Server.Edit([&](TTestServerState& State) {
        // 999999 does not fit a Word (0 to 65535).
        State.Transfer.Find(QStringLiteral("Mesto_Pobocka"))->CfgAnswer = Cfg.arg(QStringLiteral("<ConnectPort>999999</ConnectPort>"));
    });
    Messages.clear();
    // The journal is cleared so that Calls sees only this click.
    Server.ClearJournal();
    Click(*Page, "ProjectEditBtn");
    EXPECT_EQ(Messages, QStringList {QStringLiteral(
                            "Odpověď serveru na TransferProjectGetCfg, pole ConnectPort: Neplatná hodnota „999999“ typu Word.")});
    EXPECT_TRUE(Server.Calls(QStringLiteral("TransferProjectSetCfg")).empty());

    // A mode without a button goes back as it came.
    Server.Edit([&](TTestServerState& State) {
        // With no port element the answer parses. Mode 9 has no radio button, and OK sends it back
        // unchanged in exactly one set call.
        State.Transfer.Find(QStringLiteral("Mesto_Pobocka"))->CfgAnswer = Cfg.arg(QString());
    });
    Messages.clear();
    OnNextDialog([](QDialog& Shown) { Shown.findChild<QToolButton*>(QStringLiteral("OkBtn"))->click(); });
    Click(*Page, "ProjectEditBtn");
    ASSERT_TRUE(NextDialogAnswered()) << Messages.join('\n').toStdString();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    EXPECT_EQ(Server.Calls(QStringLiteral("TransferProjectSetCfg")).size(), 1u);
}

// Clicks through the window at the pictures of a project's row as they are drawn: each only
// chooses the project, whose buttons then act on it; nothing changes on the server.
TEST_F(TransferPage, AClickOnAPictureOfARowOnlyChoosesItsProject)
{
    const TConsolePictures Pictures;
    TlxSetupTransfer* Page = Open();
    ASSERT_NE(Page, nullptr);
    // The clicks hit drawn pictures, so the window must be shown first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    TcrTreeView& List = *Page->Tree();
    Server.ClearJournal();
    for (const int Column : {tcProject, tcState, tcIncome, tcOutcome}) {
        SCOPED_TRACE(Column);
        // The focus is put back on Voda_Centrala each pass, so every click must move it.
        Act([&] { Page->FocusProject(QStringLiteral("Voda_Centrala")); });
        // Clicks the normal icon of the first row, Mesto_Pobocka, in the given column.
        ClickDrawn(List, List.GetFirst(), Column, hiOnNormalIcon);
        EXPECT_EQ(Page->FocusedProject(), QStringLiteral("Mesto_Pobocka"));
        EXPECT_TRUE(Enabled(*Page, "AccomplishBtn"));
    }
    // No call that changes server state was made by any of the picture clicks.
    EXPECT_EQ(ChangingCalls(Server), QStringList());
}
