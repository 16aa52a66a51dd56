/*
 * Tests for the update page, each driving a console logged in over a simulated server the way a
 * user would. A test opens the page with Open, focuses rows, clicks buttons and answers dialogs
 * queued with OnNextDialog. It then checks three things: the server's journal of calls
 * (Server.Calls), the server's state (Server.Edit) and the page's rows and controls. Each Tick
 * polls the server again, so projects, log lines and counters changed on the server reach the page
 * only after a tick. The last few tests call the cell, proxy and project-dialog code directly,
 * without a console.
 */
#include "pages/update/TlxSetupUpdate.h"

#include "foundation/MemIniFile.h"
#include "pages/shared/ProjectPassword.h"
#include "pages/shared/ReplicationPoll.h"
#include "pages/shared/XmlFields.h"
#include "pages/update/TUpdateFilesDlg.h"
#include "pages/update/TUpdateProjectCfgDlg.h"
#include "pages/update/UpdateProjectCfgRules.h"
#include "pages/update/UpdateCodecs.h"
#include "tests/pages/PageClicks.h"
#include "tests/pages/PageFixture.h"
#include "tests/pages/PageTestHelpers.h"
#include "ui/controls/TcrComboEdit.h"
#include "ui/controls/TcrEdit.h"
#include "ui/controls/TcrMemo.h"
#include "ui/controls/TcrNumericEdit.h"
#include "ui/controls/TcrPageControl.h"
#include "ui/controls/TcrTimeEdit.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSplitter>
#include <QTextBlock>
#include <QTest>
#include <QToolButton>

#include <string_view>

namespace {

// The two projects the fixture's server lists; the first test expects exactly these two rows. The
// client project has Establish and Install enabled, the server project has Files enabled.
const QString kServerProject = QStringLiteral("MESTO_PROGRAMY");
const QString kClientProject = QStringLiteral("MESTO_KLIENT");

// Fixture helpers shared by every update-page test. They find rows by project name, click controls
// and read back what the page sent to the server.
class UpdatePage : public TPageFixture
{
protected:
    // A console with the update page alone, logged in over Kind, after its first tick.
    TlxSetupUpdate* Open(TLoginKind Kind)
    {
        // Stays null if OpenConsole never calls the factory, so callers assert on the returned
        // pointer before using it.
        TlxSetupUpdate* Page = nullptr;
        // The lambda both builds the page and stores it in Page, so the fixture keeps a typed
        // pointer to the page it placed in the console.
        OpenConsole(Kind, {[&](QWidget* Owner) { return Page = new TlxSetupUpdate(Owner); }});
        // Without a login there is nothing to poll, so no tick is given.
        if (Page != nullptr && Kind != lkNone)
            Tick();
        return Page;
    }

    // A click on the page's button Name, which is there and enabled, as the user gives it.
    void ClickOn(QWidget& Page, const char* Name)
    {
        // An ASSERT failing here returns from ClickOn only; the calling test goes on and fails on
        // what it checks next.
        auto* Button = Control<QAbstractButton>(Page, Name);
        ASSERT_NE(Button, nullptr) << Name;
        // A disabled button would ignore the click, so the test first reports that the button was
        // disabled, which is the real cause.
        EXPECT_TRUE(Button->isEnabled()) << Name;
        Click(*Button);
    }

    // QWidget::isEnabled is also false when an ancestor is disabled, so this reflects what the
    // user can actually reach.
    static bool Enabled(QWidget& Parent, const char* Name) { return Control<QWidget>(Parent, Name)->isEnabled(); }
    // Clicks the dialog's button as the user does: its action runs as the dialog's, and has ended
    // on return.
    static void Press(QWidget& Dialog, const char* Name)
    {
        Control<QToolButton>(Dialog, Name)->click();
        // click() only starts the action, which can go on as a task of the dialog. Waiting for the
        // dialog's live tasks to reach zero makes its results visible on return, and a timeout
        // fails the test.
        EXPECT_TRUE(RunEventsUntil([&Dialog] { return LiveTasks(&Dialog) == 0; }));
    }

    static int RowOf(const TlxSetupUpdate& Page, const QString& Name)
    {
        // A linear search by project name. The index counts rows in the page's current order,
        // which a tick may change.
        for (std::size_t Index = 0; Index < Page.Rows().size(); ++Index)
            if (Page.Rows()[Index].ProjectName == Name)
                return int(Index);
        // -1 means the project is not listed, which the removal test relies on.
        return -1;
    }

    // The configuration document of each call of Operation, read back.
    std::vector<std::pair<QString, TUpdateProjectCfg>> SentCfgs(const char* Operation) const
    {
        // Each element pairs the XML root element's name with the decoded configuration. The root
        // name tells an added project (SyncProjectCfg) from an edited one (UpdateProjectCfg).
        std::vector<std::pair<QString, TUpdateProjectCfg>> Sent;
        for (const TJournalEntry& Entry : Server.Calls(QString::fromLatin1(Operation))) {
            // The configuration travels as an XML string in the call's ProjectCfg argument; it is
            // parsed back here so the tests compare fields and not text.
            const auto Root = AnswerRoot(Entry.Arg(u"ProjectCfg").AsString(), QStringLiteral("test"));
            Sent.emplace_back(Root->GetName(), UpdateProjectCfgFromXml(Root.get()));
        }
        return Sent;
    }

    TTestUpdateState UpdateState()
    {
        // Returns a copy of the update part of the server state, taken inside Edit, for checks
        // after an action.
        return Server.Edit([](TTestServerState& State) { return State.Update; });
    }
};

TEST_F(UpdatePage, ATickListsTheProjectsTheLogAndTheCounters)
{
    TlxSetupUpdate* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    ASSERT_EQ(Page->Rows().size(), 2U);
    const int Client = RowOf(*Page, kClientProject);
    const int ServerRow = RowOf(*Page, kServerProject);
    ASSERT_GE(Client, 0);
    ASSERT_GE(ServerRow, 0);
    // Column 1 holds the state text and column 2 the time, as day.month. hour:minute.
    EXPECT_EQ(Page->CellText(Client, 1), "Ok");
    EXPECT_EQ(Page->CellText(Client, 2), "13.12. 05:10");
    EXPECT_EQ(Page->CellText(Client, 3), "3");
    EXPECT_EQ(Page->CellText(ServerRow, 3), "3");
    EXPECT_EQ(Control<TcrComboEdit>(*Page, "UpdateRootEdi")->text(), "D:\\Lumerix");
    // The fixture's server starts with three log lines; the third announces the prepared version
    // 4.
    const QStringList Log = Control<TcrMemo>(*Page, "LogEdi")->toPlainText().split('\n');
    ASSERT_EQ(Log.size(), 3);
    EXPECT_TRUE(Log[2].contains("připravena verze 4"));
    EXPECT_TRUE(Control<QLabel>(*Page, "LogCountEdi")->text().startsWith("Varování 2-0-0"));

    // The next tick asks only for newer lines.
    Server.Edit([](TTestServerState& State) { State.Update.AddLog(QStringLiteral("nová řádka")); });
    Tick();
    const auto Polls = Server.Calls(QStringLiteral("UpdateInfo"));
    ASSERT_GE(Polls.size(), 2U);
    EXPECT_EQ(Polls.back().Arg(u"LogFromLine").AsInteger(), 4);
    EXPECT_TRUE(Control<TcrMemo>(*Page, "LogEdi")->toPlainText().endsWith("nová řádka"));
    // Messages collects every message box shown; a successful poll must show none.
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(UpdatePage, ButtonsFollowTheFocusedProjectsModeAndState)
{
    TlxSetupUpdate* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    EXPECT_TRUE(Enabled(*Page, "AddBtn"));
    // Remove needs a focused project, and none is focused right after opening.
    EXPECT_FALSE(Enabled(*Page, "RemoveBtn"));
    Page->FocusRow(RowOf(*Page, kClientProject));
    EXPECT_TRUE(Enabled(*Page, "RemoveBtn"));
    // The client and server projects enable opposite buttons: Files only for the server project,
    // Establish and Install only for the client project.
    EXPECT_FALSE(Enabled(*Page, "FilesBtn"));
    EXPECT_TRUE(Enabled(*Page, "EstablishBtn"));
    EXPECT_TRUE(Enabled(*Page, "InstallBtn"));
    Page->FocusRow(RowOf(*Page, kServerProject));
    EXPECT_TRUE(Enabled(*Page, "FilesBtn"));
    EXPECT_FALSE(Enabled(*Page, "EstablishBtn"));
    EXPECT_FALSE(Enabled(*Page, "InstallBtn"));
    // A double click on a row opens nothing: the buttons do.
    {
        // Counts every dialog opened while it lives and cancels it, so an unexpected dialog cannot
        // block the test.
        const TCancelDialogs Cancel;
        auto* Tree = Control<TcrTreeView>(*Page, "Tree");
        // Through the window, as a display delivers it: the button is up again afterwards.
        QTest::mouseDClick(Window->windowHandle(), Qt::LeftButton, {},
            WindowPoint(*Tree->viewport(), Tree->NodeRect(Tree->FocusedNode())));
        // Lets the window process the press and release before the count is read.
        SettleWindow(*Window);
        EXPECT_EQ(Cancel.Count(), 0);
    }
    // No configuration was fetched, which confirms that the double click did not open the settings
    // path either.
    EXPECT_TRUE(Server.Calls(QStringLiteral("UpdateProjectGetCfg")).empty());

    // A client project that is updating cannot be started again.
    Page->FocusRow(RowOf(*Page, kClientProject));
    ClickOn(*Page, "EstablishBtn");
    // The state changes only when the tick reads it back from the server.
    Tick();
    Page->FocusRow(RowOf(*Page, kClientProject));
    // After Establish and a tick, the client project's row state is 2, and in that state Establish
    // stays disabled.
    EXPECT_EQ(Page->Rows()[std::size_t(RowOf(*Page, kClientProject))].State, 2);
    EXPECT_FALSE(Enabled(*Page, "EstablishBtn"));
}

// Runs the same test once per login kind, given by GetParam.
class UpdatePageRoot : public UpdatePage, public testing::WithParamInterface<TLoginKind>
{
};

TEST_P(UpdatePageRoot, TheDefaultLocationChangesOnlyOverTheDirectConnection)
{
    TlxSetupUpdate* Page = Open(GetParam());
    ASSERT_NE(Page, nullptr);
    int Asked = 0;
    // Replaces the folder chooser so the test supplies the chosen folder and counts how often it
    // is asked.
    Page->ChooseLocalFolder = [&Asked] {
        ++Asked;
        return QStringLiteral("/srv/lumerix/aplikace");
    };
    auto* Root = Control<TcrComboEdit>(*Page, "UpdateRootEdi");
    Act([Root] { Root->OnButtonClick(Root); });

    // Over a direct login the chosen folder reaches both the server state and the field. Over any
    // other login the field is disabled, its tooltip says why, and no chooser or server call
    // happens.
    if (GetParam() == lkDirect) {
        EXPECT_TRUE(Root->isEnabled());
        EXPECT_EQ(Asked, 1);
        EXPECT_EQ(UpdateState().Root, "/srv/lumerix/aplikace");
        EXPECT_EQ(Root->text(), "/srv/lumerix/aplikace");
    } else {
        EXPECT_FALSE(Root->isEnabled());
        EXPECT_TRUE(Root->toolTip().contains("přímým přístupem")) << Root->toolTip().toStdString();
        EXPECT_EQ(Asked, 0);
        EXPECT_TRUE(Server.Calls(QStringLiteral("SetUpdateRoot")).empty());
        EXPECT_EQ(UpdateState().Root, "D:\\Lumerix");
        EXPECT_EQ(Root->text(), "D:\\Lumerix");
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Instantiates the root test for a direct and a remote login, naming each case with LoginKindName.
INSTANTIATE_TEST_SUITE_P(, UpdatePageRoot, testing::Values(lkDirect, lkRemote), LoginKindName);

TEST_F(UpdatePage, AddingAProjectSendsANewServerProjectWhileAClientExists)
{
    TlxSetupUpdate* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    // The handler runs when the next dialog shows and must press OK itself. NextDialogAnswered
    // below checks that it ran.
    OnNextDialog([](QDialog& Dialog) {
        // A client project exists: server mode is chosen and locked.
        EXPECT_TRUE(Control<QRadioButton>(Dialog, "ServerRb")->isChecked());
        EXPECT_FALSE(Control<QRadioButton>(Dialog, "ClientRb")->isEnabled());
        Control<QLineEdit>(Dialog, "NameEdi")->setText(QStringLiteral("NOVY"));
        Control<QLineEdit>(Dialog, "PasswordEdi")->setText(QStringLiteral("tajne"));
        auto* Database = Control<QComboBox>(Dialog, "DatabaseCbx");
        ASSERT_GT(Database->count(), 0);
        Database->setCurrentIndex(0);
        Control<QToolButton>(Dialog, "OkBtn")->click();
    });
    ClickOn(*Page, "AddBtn");
    ASSERT_TRUE(NextDialogAnswered());

    const auto Sent = SentCfgs("UpdateProjectAdd");
    ASSERT_EQ(Sent.size(), 1U);
    EXPECT_EQ(Sent[0].first, "SyncProjectCfg");
    EXPECT_EQ(Sent[0].second.ProjectName, "NOVY");
    EXPECT_EQ(Sent[0].second.Mode, TUpdateProjectMode::pmServer);
    // The password goes out only as its hash. The nonzero check makes sure a typed password was
    // not sent as an empty hash.
    EXPECT_EQ(Sent[0].second.HPassword, ProjectPasswordHash(QStringLiteral("tajne"), 0));
    EXPECT_NE(Sent[0].second.HPassword, 0U);
    EXPECT_FALSE(Sent[0].second.WorkDatabaseName.isEmpty());
    // The page adds no row by itself; the new project appears once a poll lists it.
    Tick();
    EXPECT_GE(RowOf(*Page, QStringLiteral("NOVY")), 0);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(UpdatePage, EditingKeepsNameModeAndPasswordAndSendsTheChangedProject)
{
    // A stored hash that the dialog cannot show as text, used to see whether editing keeps it.
    Server.Edit([](TTestServerState& State) { State.Update.Projects[kClientProject].Cfg.HPassword = 77; });
    TlxSetupUpdate* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    Page->FocusRow(RowOf(*Page, kClientProject));
    OnNextDialog([](QDialog& Dialog) {
        EXPECT_TRUE(Control<QLineEdit>(Dialog, "NameEdi")->isReadOnly());
        EXPECT_FALSE(Control<QRadioButton>(Dialog, "ClientRb")->isEnabled());
        EXPECT_FALSE(Control<QRadioButton>(Dialog, "ServerRb")->isEnabled());
        // The dialog shows the mask in place of the stored password. Left untouched, the mask
        // sends the stored hash 77 back unchanged.
        EXPECT_EQ(Control<QLineEdit>(Dialog, "PasswordEdi")->text(), kProjectPasswordMask);
        Control<QPlainTextEdit>(Dialog, "CommentEdi")->setPlainText(QStringLiteral("pobočka"));
        Control<QToolButton>(Dialog, "OkBtn")->click();
    });
    ClickOn(*Page, "SettingsBtn");
    ASSERT_TRUE(NextDialogAnswered());

    const auto Sent = SentCfgs("UpdateProjectSetCfg");
    ASSERT_EQ(Sent.size(), 1U);
    EXPECT_EQ(Sent[0].first, "UpdateProjectCfg");
    EXPECT_EQ(Server.Calls(QStringLiteral("UpdateProjectSetCfg"))[0].Arg(u"ProjectName").AsString(), kClientProject);
    EXPECT_EQ(Sent[0].second.HPassword, 77U);
    // Fields the dialog was not asked to change, such as the two proxy paths, are sent back as
    // they came.
    EXPECT_EQ(Sent[0].second.ProxyPaths.size(), 2U);
    // The edited comment reaches the server state, not just the sent document.
    EXPECT_EQ(UpdateState().Projects[kClientProject].Cfg.Comment, "pobočka");
}

TEST_F(UpdatePage, TheProjectDialogRefusesItsEntriesInOrderAndStaysOpen)
{
    TlxSetupUpdate* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    OnNextDialog([this](QDialog& Dialog) {
        auto* Pages = Control<TcrPageControl>(Dialog, "Pages");
        EXPECT_EQ(Control<QToolButton>(Dialog, "CancelBtn")->text(), "Zrušit");
        EXPECT_EQ(PasswordMark(*Control<TcrEdit>(Dialog, "PasswordEdi")), QLatin1Char('*'));
        // Entries refused one after another: an empty name, a name with a slash, then a good name
        // with no database chosen. Each row gives the message expected and the caption of the page
        // that must become active.
        const struct
        {
            const char* Name;
            const char* Told;
            const char* Page;
        } Cases[] = {
            {"", "Jméno projektu musí být zadáno!", "Projekt"},
            {"NOVY/2", "Chybné jméno projektu!", "Projekt"},
            {"NOVY", "Pracovní databáze musí být zadána!", "Server"},
        };
        for (const auto& Case : Cases) {
            SCOPED_TRACE(Case.Told);
            // Cleared on each round so that exactly one message per click is expected.
            Messages.clear();
            // Activates the last page first, so the check below sees the dialog switch to the page
            // holding the refused entry.
            Pages->SetActivePage(Pages->GetPage(Pages->PageCount() - 1));
            Control<TcrEdit>(Dialog, "NameEdi")->setText(QString::fromUtf8(Case.Name));
            Control<QToolButton>(Dialog, "OkBtn")->click();
            EXPECT_EQ(Messages, QStringList {QString::fromUtf8(Case.Told)});
            EXPECT_EQ(Pages->ActivePage()->Caption(), QString::fromUtf8(Case.Page));
            EXPECT_TRUE(Dialog.isVisible());
        }
        // With a database chosen the last name, NOVY, passes, and the dialog closes and sends the
        // project once.
        Control<QComboBox>(Dialog, "DatabaseCbx")->setCurrentIndex(0);
        Control<QToolButton>(Dialog, "OkBtn")->click();
    });
    ClickOn(*Page, "AddBtn");
    ASSERT_TRUE(NextDialogAnswered());
    const auto Sent = SentCfgs("UpdateProjectAdd");
    ASSERT_EQ(Sent.size(), 1U);
    EXPECT_EQ(Sent[0].second.ProjectName, "NOVY");
}

TEST_F(UpdatePage, TheProjectDialogEditsAClientsIntervalAndProxyDirectories)
{
    // 600 seconds stored, so the interval field opens at ten minutes and the sent 900 can only
    // come from the edit.
    Server.Edit([](TTestServerState& State) { State.Update.Projects[kClientProject].Cfg.ConnectPingInterval = 600; });
    TlxSetupUpdate* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    Page->FocusRow(RowOf(*Page, kClientProject));
    OnNextDialog([this](QDialog& Dialog) {
        TcrTreeView& List = *Control<TcrTreeView>(Dialog, "ProxyList");
        // Lists every node as name=folder, in display order.
        const auto Rows = [&List] {
            QStringList Result;
            for (TVtNode Node = List.GetFirst(); Node; Node = List.GetNext(Node))
                Result << List.DoGetText(Node, 0, ttNormal) + QLatin1Char('=') + List.DoGetText(Node, 1, ttNormal);
            return Result;
        };
        // The focused node's index in the store, or -1 when none is focused.
        const auto FocusedIndex = [&List] {
            return List.FocusedNode() ? int(List.Store().Index(List.FocusedNode())) : -1;
        };
        // The folders show relative to the default location D:\Lumerix, a file name whose folder is D:\.
        EXPECT_EQ(Rows(), (QStringList {"BIN=C:\\Lumerix\\bin", "MAPY=Lumerix\\mapy"}));
        // Sets the interval to 0:15:00, which is sent as 15 × 60 = 900 seconds.
        Control<TcrTimeEdit>(Dialog, "IntervalEdi")->SetTime(EncodeTime(0, 15, 0, 0));

        // A proxy name already listed, in other letter case, is refused and its row focused.
        TNextDialog Input([](QDialog& Shown) {
            Control<QLineEdit>(Shown, "Edi0")->setText(QStringLiteral("mapy"));
            Control<QToolButton>(Shown, "OkBtn")->click();
        });
        Control<QToolButton>(Dialog, "AddProxyBtn")->click();
        // The button's action waits for its own dialog as for a server: the answer comes from
        // the event loop.
        EXPECT_TRUE(RunEventsUntil([&] { return Input.Answered() && LiveTasks(&Dialog) == 0; }));
        EXPECT_EQ(Messages, QStringList {"Toto proxy označení je již použito!"});
        // Row 1 is MAPY, the entry matching "mapy" without regard to letter case.
        EXPECT_EQ(FocusedIndex(), 1);

        // "Prohledat" adds only the directories whose names are new.
        Messages.clear();
        // The first search finds one new folder, SABLONY. The second finds only names already
        // listed and reports that nothing new was found.
        Press(Dialog, "DetectBtn");
        Press(Dialog, "DetectBtn");
        ASSERT_EQ(Messages.size(), 2);
        EXPECT_EQ(Messages[0], "Nalezeno 1 nových adresářů!");
        EXPECT_TRUE(Messages[1].startsWith("Nenalezen žádný nový adresář")) << Messages[1].toStdString();
        EXPECT_EQ(Rows(), (QStringList {"BIN=C:\\Lumerix\\bin", "MAPY=Lumerix\\mapy", "SABLONY=Lumerix\\sablony"}));

        // Removing a row focuses the following one; removing the last row focuses none.
        List.SetFocusedNode(List.GetFirst());
        // Removes BIN, the focused first row, so MAPY becomes row 0 and takes the focus.
        Control<QToolButton>(Dialog, "DeleteProxyBtn")->click();
        EXPECT_EQ(Rows().first(), "MAPY=Lumerix\\mapy");
        EXPECT_EQ(FocusedIndex(), 0);
        List.SetFocusedNode(List.Store().GetNextSibling(List.GetFirst()));
        // The second of two rows is the last one, so after its removal nothing is focused and
        // Delete is disabled.
        Control<QToolButton>(Dialog, "DeleteProxyBtn")->click();
        EXPECT_EQ(Rows(), QStringList {"MAPY=Lumerix\\mapy"});
        EXPECT_EQ(FocusedIndex(), -1);
        EXPECT_FALSE(Control<QToolButton>(Dialog, "DeleteProxyBtn")->isEnabled());
        Control<QToolButton>(Dialog, "OkBtn")->click();
    });
    ClickOn(*Page, "SettingsBtn");
    ASSERT_TRUE(NextDialogAnswered());
    const auto Sent = SentCfgs("UpdateProjectSetCfg");
    ASSERT_EQ(Sent.size(), 1U);
    // 0:15:00 set in the dialog gives 900 seconds.
    EXPECT_EQ(Sent[0].second.ConnectPingInterval, 900);
    ASSERT_EQ(Sent[0].second.ProxyPaths.size(), 1U);
    // Shown relative as Lumerix\mapy, the folder is sent whole again under D:\.
    EXPECT_EQ(Sent[0].second.ProxyPaths[0].Path, "D:\\Lumerix\\mapy");
}

// The location takes at most 30 typed characters; the server's longer one is shown and handed
// to the project dialog whole, which shows the proxy folders below it relative to it.
TEST_F(UpdatePage, ALocationLongerThanTheTypedLimitReachesTheProjectDialogWhole)
{
    // 38 characters ending in a backslash, more than the 30 the field takes when typed.
    const QString Root = QStringLiteral("D:\\Lumerix\\Aktualizace_aplikaci_mesta\\");
    Server.Edit([&](TTestServerState& State) {
        State.Update.Root = Root;
        State.Update.Projects[kClientProject].Cfg.ProxyPaths = {{QStringLiteral("MAPY"), Root + "mapy"}};
    });
    TlxSetupUpdate* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    ASSERT_GT(Root.size(), 30);
    EXPECT_EQ(Control<TcrComboEdit>(*Page, "UpdateRootEdi")->text(), Root);
    Page->FocusRow(RowOf(*Page, kClientProject));
    QString Shown;
    OnNextDialog([&Shown](QDialog& Dialog) {
        auto* Proxies = Control<TcrTreeView>(Dialog, "ProxyList");
        Shown = Proxies->DoGetText(Proxies->GetFirst(), 1, ttNormal);
        Control<QToolButton>(Dialog, "OkBtn")->click();
    });
    ClickOn(*Page, "SettingsBtn");
    ASSERT_TRUE(NextDialogAnswered());
    // The folder below the long location shows as just its last part, so the dialog had the whole
    // location and not a truncated one.
    EXPECT_EQ(Shown, "mapy");
    const auto Sent = SentCfgs("UpdateProjectSetCfg");
    ASSERT_EQ(Sent.size(), 1U);
    ASSERT_EQ(Sent[0].second.ProxyPaths.size(), 1U);
    // Sent back exactly as stored, without the location being cut at the typed limit.
    EXPECT_EQ(Sent[0].second.ProxyPaths[0].Path, Root + "mapy");
}

TEST_F(UpdatePage, RemovingAProjectAsksAndTheNextTickDropsIt)
{
    TlxSetupUpdate* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    Page->FocusRow(RowOf(*Page, kClientProject));
    // Answer is what the next confirmation box returns; Cancel must leave the server untouched.
    Answer = mrCancel;
    ClickOn(*Page, "RemoveBtn");
    EXPECT_TRUE(Server.Calls(QStringLiteral("UpdateProjectRemove")).empty());
    Answer = mrYes;
    ClickOn(*Page, "RemoveBtn");
    ASSERT_EQ(Server.Calls(QStringLiteral("UpdateProjectRemove")).size(), 1U);
    // The question names the project, so the user sees which one is removed.
    EXPECT_EQ(Messages.last(), "Odebrat projekt MESTO_KLIENT?");
    // The row stays until a poll no longer lists the project.
    Tick();
    EXPECT_EQ(RowOf(*Page, kClientProject), -1);
}

TEST_F(UpdatePage, FilesOpensTheServerProjectsFiles)
{
    TlxSetupUpdate* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    Page->FocusRow(RowOf(*Page, kServerProject));
    OnNextDialog([](QDialog& Dialog) {
        // The Files button must open this files dialog and not some other one.
        auto* Files = qobject_cast<TUpdateFilesDlg*>(&Dialog);
        ASSERT_NE(Files, nullptr);
        EXPECT_EQ(Dialog.windowTitle(), "Soubory aktualizace projektu MESTO_PROGRAMY");
        // The fixture's server project has files under two proxies; the first, BIN, holds two
        // files.
        ASSERT_EQ(Files->Rows().size(), 2U);
        EXPECT_EQ(Files->Rows()[0].Rec.Proxy, "BIN");
        EXPECT_EQ(Files->Rows()[0].Files.size(), 2U);
        EXPECT_EQ(Control<QLineEdit>(Dialog, "CommentEdi")->text(), "oprava tisku mapových listů");
    });
    ClickOn(*Page, "FilesBtn");
    EXPECT_TRUE(NextDialogAnswered());
}

// A file row that carries no "Size" has its size read from "Name": a file name there is size 0, and
// the files dialog opens with the row.
TEST_F(UpdatePage, AFileRowWithOnlyANameOpensTheFiles)
{
    TlxSetupUpdate* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    Page->FocusRow(RowOf(*Page, kServerProject));
    // One Table row with Id, Proxy, FileName and Name but no Size element.
    const QString Files = QStringLiteral("<?xml version=\"1.0\"?><Files><Table><Id>7</Id><Proxy>BIN</Proxy>"
                                         "<FileName>app.dll</FileName><Name>app.dll</Name></Table></Files>");
    TUpdateFileRows Shown;
    OnNextDialog([&](QDialog& Dialog) {
        auto* Dlg = qobject_cast<TUpdateFilesDlg*>(&Dialog);
        ASSERT_NE(Dlg, nullptr);
        Shown = Dlg->Rows();
    });
    Messages.clear();
    // While the click runs, the server answers UpdateGetProjectFiles with the XML above.
    WithOnlyReadsAnswered(Server, "UpdateGetProjectFiles", Files, [&] { ClickOn(*Page, "FilesBtn"); });
    EXPECT_TRUE(NextDialogAnswered());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    ASSERT_EQ(Shown.size(), 1U);
    ASSERT_EQ(Shown[0].Files.size(), 1U);
    EXPECT_EQ(Shown[0].Files[0].FileName, QStringLiteral("app.dll"));
    EXPECT_EQ(Shown[0].Files[0].Id, 7);
    // The missing Size comes out as 0, not as an error message.
    EXPECT_EQ(Shown[0].Files[0].Size, 0);
}

TEST_F(UpdatePage, AFailedPollIsShownInTheLogAndTheNextOneRecovers)
{
    TlxSetupUpdate* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    // Each case breaks UpdateInfo in its own way and says what text the log must then show.
    for (const TServerFailure& Failure : ServerFailures(QStringLiteral("UpdateInfo"), QStringLiteral("modul neodpovídá"))) {
        SCOPED_TRACE(Failure.Name);
        Failure.Break(Server);
        Tick();
        // A failed poll leaves no stale rows, and the list is disabled until a poll succeeds.
        EXPECT_TRUE(Page->Rows().empty());
        EXPECT_FALSE(Enabled(*Page, "Tree"));
        EXPECT_TRUE(Control<TcrMemo>(*Page, "LogEdi")->toPlainText().contains(Failure.Shown));
        // The page shows its own failure in the log only (a lost server is the console's news).
        if (std::string_view(Failure.Name) != "lost server") {
            EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
        }
        Messages.clear();
        // Mends the server, refreshes and gives two ticks before expecting the two rows and an
        // enabled list again.
        Mend();
        Act([this] { Window->RefreshBtnClick(); });
        Tick();
        Tick();
        EXPECT_EQ(Page->Rows().size(), 2U);
        EXPECT_TRUE(Enabled(*Page, "Tree"));
    }
}

TEST_F(UpdatePage, AFailedActionIsShownAndLeavesThePageUsable)
{
    TlxSetupUpdate* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    // Only fetching the configuration fails, so the settings dialog cannot open.
    Server.InjectFault(QStringLiteral("UpdateProjectGetCfg"), TTestFault::SoapFault(QStringLiteral("projekt zamčen")));
    Page->FocusRow(RowOf(*Page, kServerProject));
    ClickOn(*Page, "SettingsBtn");
    // Exactly one message, carrying the server's fault text.
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains("projekt zamčen"));
    // Without a configuration nothing is sent back.
    EXPECT_TRUE(Server.Calls(QStringLiteral("UpdateProjectSetCfg")).empty());
    Mend();
    Tick();
    // The failed action left the polling and the buttons working.
    EXPECT_EQ(Page->Rows().size(), 2U);
    EXPECT_TRUE(Enabled(*Page, "SettingsBtn"));
}

TEST_F(UpdatePage, ModuleSettingsWarnOfARestartOnlyForANewPort)
{
    TlxSetupUpdate* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    // The first round keeps the port and the second types a new one.
    for (const bool NewPort : {false, true}) {
        Messages.clear();
        OnNextDialog([NewPort](QDialog& Dialog) {
            EXPECT_EQ(Dialog.windowTitle(), "Společné nastavení aktualizace");
            auto* Port = Dialog.findChild<QLineEdit*>(QStringLiteral("Edi0"));
            ASSERT_NE(Port, nullptr);
            if (NewPort)
                Port->setText(QStringLiteral("8410"));
            Control<QToolButton>(Dialog, "OkBtn")->click();
        });
        ClickOn(*Page, "CommonBtn");
        ASSERT_TRUE(NextDialogAnswered());
        // The journal is not cleared between rounds, so the second round's count of 2 includes the
        // first round's call.
        ASSERT_EQ(Server.Calls(QStringLiteral("UpdateCommonSetCfg")).size(), NewPort ? 2U : 1U);
        // Saving without a port change shows nothing; a new port shows the restart notice.
        EXPECT_EQ(Messages, NewPort ? QStringList {"Pro provedení změn je třeba modul restartovat"} : QStringList());
    }
    EXPECT_EQ(UpdateState().Common.Port, 8410);
}

// "Zahájit" and "Instalovat" act on the project the user focused, wherever the next tick puts
// it: a project that sorts before it appears in between. "Instalovat" asks first, naming the
// version and the project; "Zahájit" asks nothing.
TEST_F(UpdatePage, ProjectActionsFollowTheFocusedProjectAcrossTicks)
{
    TlxSetupUpdate* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    Page->FocusRow(RowOf(*Page, kClientProject));
    // A copy of the client project under a name that sorts first, added on the server after the
    // focus was set.
    Server.Edit([](TTestServerState& State) {
        TTestUpdateProject Other = State.Update.Projects[kClientProject];
        Other.Cfg.ProjectName = QStringLiteral("AAA_KLIENT");
        State.Update.Projects.insert(Other.Cfg.ProjectName, Other);
    });
    Tick();
    // The new project takes row 0 and pushes the client project down by one, yet the focus stays
    // on the client project.
    ASSERT_EQ(RowOf(*Page, QStringLiteral("AAA_KLIENT")), 0);
    EXPECT_EQ(Page->FocusedRow(), RowOf(*Page, kClientProject));
    ASSERT_TRUE(Enabled(*Page, "InstallBtn"));

    Answer = mrCancel;
    ClickOn(*Page, "InstallBtn");
    // Version 4 and the project name come from the focused project's row.
    EXPECT_EQ(
        Messages, QStringList {"Připravena instalace 4 projektu MESTO_KLIENT<br>Instalovat nyní?"});
    EXPECT_TRUE(Server.Calls(QStringLiteral("UpdateInstallVersion")).empty());
    Answer = mrYes;
    ClickOn(*Page, "InstallBtn");
    EXPECT_EQ(
        CallArgs(Server, "UpdateInstallVersion", "ProjectName"), QStringList {kClientProject});

    Messages.clear();
    Tick();
    ASSERT_TRUE(Enabled(*Page, "EstablishBtn"));
    ClickOn(*Page, "EstablishBtn");
    EXPECT_EQ(
        CallArgs(Server, "UpdateProjectEstablish", "ProjectName"), QStringList {kClientProject});
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    // The copy keeps the upload version 4 it was made with, so neither action reached it.
    EXPECT_EQ(UpdateState().Projects[QStringLiteral("AAA_KLIENT")].Cfg.UploadVersion, 4);
}

// The log memo keeps the newest lines only, as many as the poll keeps, however much the module
// writes between ticks.
TEST_F(UpdatePage, TheLogKeepsOnlyItsNewestLines)
{
    TlxSetupUpdate* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    // Three fifths of the limit per round, so two rounds write six fifths. For a limit of 100 that
    // is 60 lines per round and 120 in all, of which 100 stay.
    const int Lines = TReplicationPoll::kMaxLogLines * 3 / 5;
    for (int Round = 0; Round < 2; ++Round) {
        Server.Edit([&](TTestServerState& State) {
            for (int Line = 0; Line < Lines; ++Line)
                State.Update.AddLog(QStringLiteral("řádka %1").arg(Round * Lines + Line));
        });
        Tick();
    }
    auto* Log = Control<TcrMemo>(*Page, "LogEdi");
    // Also covers the three lines the server starts with: however many were written, the memo
    // holds exactly the limit.
    EXPECT_EQ(Log->blockCount(), TReplicationPoll::kMaxLogLines);
    // The newest line is the last written: with 60 lines per round, "řádka 119".
    EXPECT_EQ(Log->document()->lastBlock().text(), QStringLiteral("řádka %1").arg(2 * Lines - 1));
}

// A stored log height that the page cannot give leaves the project list its room; one that fits
// is given back. The user moves the border between the list and the log.
TEST_F(UpdatePage, TheStoredLogHeightStaysWithinThePage)
{
    // The page is 600 high, so half of it is 300. 6000 exceeds that and is cut; 200 fits and is
    // kept as stored.
    for (const int Stored : {6000, 200}) {
        SCOPED_TRACE(Stored);
        TlxSetupUpdate Page;
        Page.resize(900, 600);
        TMemIniFile Cfg;
        // Writes the height under the page's class name, where LoadConfiguration reads it.
        WriteLogEdiHeight(Cfg, Page.ClassName(), Stored);
        // Loaded before show, so the layout applies the stored height when the page is first laid
        // out.
        Page.LoadConfiguration(Cfg);
        Page.show();
        const int Log = Control<TcrMemo>(Page, "LogEdi")->height();
        const int List = Control<TcrTreeView>(Page, "Tree")->height();
        if (Stored <= Page.height() / 2) {
            EXPECT_EQ(Log, Stored);
        } else {
            EXPECT_LT(Log, Page.height() / 2);
            EXPECT_GT(List, Page.height() / 2);
        }
        EXPECT_NE(Page.findChild<QSplitter*>(QStringLiteral("Splitter")), nullptr);
    }
}

// The port field holds 1024 to 9999 and the interval field less than a day: a stored value the
// field cannot show goes back as read while its field is not changed; a value typed in is taken
// as the field keeps it.
TEST_F(UpdatePage, TheProjectDialogGivesUntouchedValuesBackAsRead)
{
    // Ports outside 1024 to 9999 and intervals over a day are sent back unchanged while untouched.
    // A typed 8410 is taken, and a typed 50 is sent as 1024, the field's lowest value.
    const struct
    {
        std::uint16_t Port;
        std::int32_t Interval;  // seconds
        const char* TypedPort;  // nullptr: the field is left as shown
        std::uint16_t SentPort;
        std::int32_t SentInterval;
    } Cases[] = {
        {0, 900, nullptr, 0, 900},
        {80, 900, nullptr, 80, 900},
        {12000, 900, nullptr, 12000, 900},
        {8407, 2 * 86400 + 5, nullptr, 8407, 2 * 86400 + 5},
        {80, 900, "8410", 8410, 900},
        {12000, 900, "50", 1024, 900},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(testing::Message()
            << Case.Port << " " << Case.Interval << " " << (Case.TypedPort ? Case.TypedPort : "-"));
        TUpdateProjectCfg Cfg = UpdateProjectCfgDefault;
        Cfg.ProjectName = kClientProject;
        Cfg.Mode = TUpdateProjectMode::pmClient;
        Cfg.ConnectPort = Case.Port;
        Cfg.ConnectPingInterval = Case.Interval;
        // Built directly, without a console, from a location, a flag, the configuration and a
        // one-entry database list.
        TUpdateProjectCfgDlg Dialog(
            QStringLiteral("D:\\Lumerix"), false, Cfg, {QStringLiteral("UpdateMesto")});
        if (Case.TypedPort)
            Control<TcrNumericEdit>(Dialog, "PortEdi")
                ->setText(QString::fromLatin1(Case.TypedPort));
        // Runs the OK handler directly, so the checks read the configuration it builds.
        Dialog.OkBtnClick();
        EXPECT_EQ(Dialog.Cfg().ConnectPort, Case.SentPort);
        EXPECT_EQ(Dialog.Cfg().ConnectPingInterval, Case.SentInterval);
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST(UpdatePageCells, ConnectionColumnByModeStateAndRates)
{
    struct TCase
    {
        TUpdateRow Row;
        TUpdateConnectionCell Cell;
    };
    // Rows hold name, mode, state, a text and two rates; a cell holds its text and an image index.
    // In mode 0 the first rate shows in state 2, with 2048 as 2.0 Kb/s. State 3 shows nothing, and
    // state 4 shows the row's text. In mode 1 state 1, the first rate wins over the second when
    // both are set (1024 gives 1.0 Kb/s); with the first at 0, the second's 1536 gives 1.5 Kb/s
    // with image 345.
    const TCase Cases[] = {
        {{"K", 0, 2, "", "včera", "", "", 2048, 0}, {"2.0 Kb/s", 347}},
        {{"K", 0, 2, "", "včera", "", "", 0, 0}, {"", -1}},
        {{"K", 0, 3, "", "včera", "", "", 2048, 0}, {"", -1}},
        {{"K", 0, 4, "", "včera", "", "", 2048, 0}, {"včera", -1}},
        {{"S", 1, 1, "", "včera", "", "", 0, 1536}, {"1.5 Kb/s", 345}},
        {{"S", 1, 1, "", "včera", "", "", 1024, 1536}, {"1.0 Kb/s", 347}},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(UpdateConnectionCell(Case.Row), Case.Cell) << Case.Row.Mode << "/" << int(Case.Row.State);
}

TEST(UpdateProjectCfgRules, DetectedProxies)
{
    TProxyPaths Proxies = {{QStringLiteral("BIN"), QStringLiteral("D:\\a")}};
    // "bin" matches BIN without regard to letter case, so only MAPY is added and the return is 1.
    EXPECT_EQ(MergeDetectedProxies(Proxies,
                  {{QStringLiteral("bin"), QStringLiteral("D:\\b")}, {QStringLiteral("MAPY"), QStringLiteral("D:\\m")}}),
        1);
    ASSERT_EQ(Proxies.size(), 2U);
    // The existing entry keeps its own path; the detected D:\b does not replace it.
    EXPECT_EQ(Proxies[0].Path, "D:\\a");
    EXPECT_EQ(Proxies[1].Proxy, "MAPY");
    // The lookup also ignores letter case.
    EXPECT_EQ(UpdateProxyIndex(Proxies, QStringLiteral("mapy")), 1);
}

}  // namespace

// Clicks through the window at the pictures of a project's row as they are drawn: each only
// chooses the project, whose buttons then act on it; nothing changes on the server.
TEST_F(UpdatePage, AClickOnAPictureOfARowOnlyChoosesItsProject)
{
    // Holds the console's pictures for the test, so the rows are drawn with their images.
    const TConsolePictures Pictures;
    TlxSetupUpdate* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    // Clicks land on drawn pixels only once the window is shown on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    TcrTreeView& List = *Control<TcrTreeView>(*Page, "Tree");
    const int Row = RowOf(*Page, kServerProject);
    // The server project's row node, taken as the Row-th child of the root node.
    const TVtNode Node = List.Store().Child(TVtNode(), std::uint32_t(Row));
    const std::vector<int> Columns = ColumnsWithImages(List, Node);
    EXPECT_GE(Columns.size(), 2U);
    // Clears the journal so ChangingCalls sees only calls made by the clicks.
    Server.ClearJournal();
    for (const int Column : Columns) {
        SCOPED_TRACE(Column);
        // Focuses the other project first, so each click has to move the focus to the server
        // project.
        Page->FocusRow(RowOf(*Page, kClientProject));
        ClickDrawn(List, Node, Column, hiOnNormalIcon);
        EXPECT_EQ(Page->FocusedRow(), Row);
        EXPECT_TRUE(Enabled(*Page, "FilesBtn"));
    }
    // No call that changes server state was made by any of the clicks.
    EXPECT_EQ(ChangingCalls(Server), QStringList());
}
