#include "pages/update/TlxSetupUpdate.h"

#include "pages/shared/XmlFields.h"
#include "pages/update/TUpdateFilesDlg.h"
#include "pages/update/TUpdateProjectCfgDlg.h"
#include "pages/update/UpdateCodecs.h"
#include "tests/pages/PageFixture.h"
#include "tests/pages/PageTestHelpers.h"
#include "ui/controls/TcrComboEdit.h"
#include "ui/controls/TcrMemo.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <string_view>

namespace {

const QString kServerProject = QStringLiteral("MESTO_PROGRAMY");
const QString kClientProject = QStringLiteral("MESTO_KLIENT");

class UpdatePage : public TPageFixture
{
protected:
    // A console with the update page alone, logged in over Kind, after its first tick.
    TlxSetupUpdate* Open(TLoginKind Kind)
    {
        TlxSetupUpdate* Page = nullptr;
        OpenConsole(Kind, {[&](QWidget* Owner) { return Page = new TlxSetupUpdate(Owner); }});
        if (Page != nullptr && Kind != lkNone)
            Tick();
        return Page;
    }

    static bool Enabled(QWidget& Parent, const char* Name) { return Control<QWidget>(Parent, Name)->isEnabled(); }

    static int RowOf(const TlxSetupUpdate& Page, const QString& Name)
    {
        for (std::size_t Index = 0; Index < Page.Rows().size(); ++Index)
            if (Page.Rows()[Index].ProjectName == Name)
                return int(Index);
        return -1;
    }

    // The configuration document of each call of Operation, read back.
    std::vector<std::pair<QString, TUpdateProjectCfg>> SentCfgs(const char* Operation) const
    {
        std::vector<std::pair<QString, TUpdateProjectCfg>> Sent;
        for (const TJournalEntry& Entry : Server.Calls(QString::fromLatin1(Operation))) {
            const auto Root = AnswerRoot(Entry.Arg(u"ProjectCfg").AsString(), QStringLiteral("test"));
            Sent.emplace_back(Root->GetName(), UpdateProjectCfgFromXml(Root.get()));
        }
        return Sent;
    }

    TTestUpdateState UpdateState()
    {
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
    EXPECT_EQ(Page->CellText(Client, 1), "Ok");
    EXPECT_EQ(Page->CellText(Client, 2), "13.12. 05:10");
    EXPECT_EQ(Page->CellText(Client, 3), "3");
    EXPECT_EQ(Page->CellText(ServerRow, 3), "3");
    EXPECT_EQ(Control<TcrComboEdit>(*Page, "UpdateRootEdi")->text(), "D:\\Lumerix");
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
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(UpdatePage, ButtonsFollowTheFocusedProjectsModeAndState)
{
    TlxSetupUpdate* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    EXPECT_TRUE(Enabled(*Page, "AddBtn"));
    EXPECT_FALSE(Enabled(*Page, "RemoveBtn"));
    Page->FocusRow(RowOf(*Page, kClientProject));
    EXPECT_TRUE(Enabled(*Page, "RemoveBtn"));
    EXPECT_FALSE(Enabled(*Page, "FilesBtn"));
    EXPECT_TRUE(Enabled(*Page, "EstablishBtn"));
    EXPECT_TRUE(Enabled(*Page, "InstallBtn"));
    Page->FocusRow(RowOf(*Page, kServerProject));
    EXPECT_TRUE(Enabled(*Page, "FilesBtn"));
    EXPECT_FALSE(Enabled(*Page, "EstablishBtn"));
    EXPECT_FALSE(Enabled(*Page, "InstallBtn"));

    // A client project that is updating cannot be started again.
    Page->FocusRow(RowOf(*Page, kClientProject));
    Page->EstablishBtnClick();
    Tick();
    Page->FocusRow(RowOf(*Page, kClientProject));
    EXPECT_EQ(Page->Rows()[std::size_t(RowOf(*Page, kClientProject))].State, 2);
    EXPECT_FALSE(Enabled(*Page, "EstablishBtn"));
}

class UpdatePageRoot : public UpdatePage, public testing::WithParamInterface<TLoginKind>
{
};

TEST_P(UpdatePageRoot, TheDefaultLocationChangesOnlyOverTheDirectConnection)
{
    TlxSetupUpdate* Page = Open(GetParam());
    ASSERT_NE(Page, nullptr);
    int Asked = 0;
    Page->ChooseLocalFolder = [&Asked] {
        ++Asked;
        return QStringLiteral("/srv/lumerix/aplikace");
    };
    auto* Root = Control<TcrComboEdit>(*Page, "UpdateRootEdi");
    Page->RootEdiButtonClick();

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

INSTANTIATE_TEST_SUITE_P(, UpdatePageRoot, testing::Values(lkDirect, lkRemote), LoginKindName);

TEST_F(UpdatePage, AddingAProjectSendsANewServerProjectWhileAClientExists)
{
    TlxSetupUpdate* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    OnNextDialog([](QDialog& Dialog) {
        // A client project exists: server mode is chosen and locked.
        EXPECT_TRUE(Control<QRadioButton>(Dialog, "ServerRb")->isChecked());
        EXPECT_FALSE(Control<QRadioButton>(Dialog, "ClientRb")->isEnabled());
        Control<QLineEdit>(Dialog, "NameEdi")->setText(QStringLiteral("NOVY"));
        Control<QLineEdit>(Dialog, "PasswordEdi")->setText(QStringLiteral("tajne"));
        auto* Database = Control<QComboBox>(Dialog, "DatabaseCbx");
        ASSERT_GT(Database->count(), 0);
        Database->setCurrentIndex(0);
        Control<QPushButton>(Dialog, "OkBtn")->click();
    });
    Page->AddBtnClick();
    ASSERT_TRUE(NextDialogAnswered());

    const auto Sent = SentCfgs("UpdateProjectAdd");
    ASSERT_EQ(Sent.size(), 1U);
    EXPECT_EQ(Sent[0].first, "SyncProjectCfg");
    EXPECT_EQ(Sent[0].second.ProjectName, "NOVY");
    EXPECT_EQ(Sent[0].second.Mode, TUpdateProjectMode::pmServer);
    EXPECT_EQ(Sent[0].second.HPassword, UpdatePasswordHash(QStringLiteral("tajne"), 0));
    EXPECT_NE(Sent[0].second.HPassword, 0U);
    EXPECT_FALSE(Sent[0].second.WorkDatabaseName.isEmpty());
    Tick();
    EXPECT_GE(RowOf(*Page, QStringLiteral("NOVY")), 0);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(UpdatePage, EditingKeepsNameModeAndPasswordAndSendsTheChangedProject)
{
    Server.Edit([](TTestServerState& State) { State.Update.Projects[kClientProject].Cfg.HPassword = 77; });
    TlxSetupUpdate* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    Page->FocusRow(RowOf(*Page, kClientProject));
    OnNextDialog([](QDialog& Dialog) {
        EXPECT_TRUE(Control<QLineEdit>(Dialog, "NameEdi")->isReadOnly());
        EXPECT_FALSE(Control<QRadioButton>(Dialog, "ClientRb")->isEnabled());
        EXPECT_FALSE(Control<QRadioButton>(Dialog, "ServerRb")->isEnabled());
        EXPECT_EQ(Control<QLineEdit>(Dialog, "PasswordEdi")->text(), kUpdatePasswordMask);
        Control<QPlainTextEdit>(Dialog, "CommentEdi")->setPlainText(QStringLiteral("pobočka"));
        Control<QPushButton>(Dialog, "OkBtn")->click();
    });
    Page->SettingsBtnClick();
    ASSERT_TRUE(NextDialogAnswered());

    const auto Sent = SentCfgs("UpdateProjectSetCfg");
    ASSERT_EQ(Sent.size(), 1U);
    EXPECT_EQ(Sent[0].first, "UpdateProjectCfg");
    EXPECT_EQ(Server.Calls(QStringLiteral("UpdateProjectSetCfg"))[0].Arg(u"ProjectName").AsString(), kClientProject);
    EXPECT_EQ(Sent[0].second.HPassword, 77U);
    EXPECT_EQ(Sent[0].second.ProxyPaths.size(), 2U);
    EXPECT_EQ(UpdateState().Projects[kClientProject].Cfg.Comment, "pobočka");
}

// The location takes at most 30 typed characters; the server's longer one is shown and handed
// to the project dialog whole, which shows the proxy folders below it relative to it.
TEST_F(UpdatePage, ALocationLongerThanTheTypedLimitReachesTheProjectDialogWhole)
{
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
        Control<QPushButton>(Dialog, "OkBtn")->click();
    });
    Page->SettingsBtnClick();
    ASSERT_TRUE(NextDialogAnswered());
    EXPECT_EQ(Shown, "mapy");
    const auto Sent = SentCfgs("UpdateProjectSetCfg");
    ASSERT_EQ(Sent.size(), 1U);
    ASSERT_EQ(Sent[0].second.ProxyPaths.size(), 1U);
    EXPECT_EQ(Sent[0].second.ProxyPaths[0].Path, Root + "mapy");
}

TEST_F(UpdatePage, RemovingAProjectAsksAndTheNextTickDropsIt)
{
    TlxSetupUpdate* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    Page->FocusRow(RowOf(*Page, kClientProject));
    Answer = mrCancel;
    Page->RemoveBtnClick();
    EXPECT_TRUE(Server.Calls(QStringLiteral("UpdateProjectRemove")).empty());
    Answer = mrYes;
    Page->RemoveBtnClick();
    ASSERT_EQ(Server.Calls(QStringLiteral("UpdateProjectRemove")).size(), 1U);
    EXPECT_EQ(Messages.last(), "Odebrat projekt MESTO_KLIENT?");
    Tick();
    EXPECT_EQ(RowOf(*Page, kClientProject), -1);
}

TEST_F(UpdatePage, FilesOpensTheServerProjectsFiles)
{
    TlxSetupUpdate* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    Page->FocusRow(RowOf(*Page, kServerProject));
    OnNextDialog([](QDialog& Dialog) {
        auto* Files = qobject_cast<TUpdateFilesDlg*>(&Dialog);
        ASSERT_NE(Files, nullptr);
        EXPECT_EQ(Dialog.windowTitle(), "Soubory aktualizace projektu MESTO_PROGRAMY");
        ASSERT_EQ(Files->Groups().size(), 2U);
        EXPECT_EQ(Files->Groups()[0].Proxy, "BIN");
        EXPECT_EQ(Files->Groups()[0].Files.size(), 2U);
        EXPECT_EQ(Control<QLineEdit>(Dialog, "CommentEdi")->text(), "oprava tisku mapových listů");
    });
    Page->FilesBtnClick();
    EXPECT_TRUE(NextDialogAnswered());
}

TEST_F(UpdatePage, AFailedPollIsShownInTheLogAndTheNextOneRecovers)
{
    TlxSetupUpdate* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    for (const TServerFailure& Failure : ServerFailures(QStringLiteral("UpdateInfo"), QStringLiteral("modul neodpovídá"))) {
        SCOPED_TRACE(Failure.Name);
        Failure.Break(Server);
        Tick();
        EXPECT_TRUE(Page->Rows().empty());
        EXPECT_FALSE(Enabled(*Page, "Tree"));
        EXPECT_TRUE(Control<TcrMemo>(*Page, "LogEdi")->toPlainText().contains(Failure.Shown));
        // The page shows its own failure in the log only (a lost server is the console's news).
        if (std::string_view(Failure.Name) != "lost server") {
            EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
        }
        Messages.clear();
        Mend();
        Window->RefreshBtnClick();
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
    Server.InjectFault(QStringLiteral("UpdateProjectGetCfg"), TTestFault::SoapFault(QStringLiteral("projekt zamčen")));
    Page->FocusRow(RowOf(*Page, kServerProject));
    Page->SettingsBtnClick();
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains("projekt zamčen"));
    EXPECT_TRUE(Server.Calls(QStringLiteral("UpdateProjectSetCfg")).empty());
    Mend();
    Tick();
    EXPECT_EQ(Page->Rows().size(), 2U);
    EXPECT_TRUE(Enabled(*Page, "SettingsBtn"));
}

TEST_F(UpdatePage, ModuleSettingsWarnOfARestartOnlyForANewPort)
{
    TlxSetupUpdate* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    for (const bool NewPort : {false, true}) {
        Messages.clear();
        OnNextDialog([NewPort](QDialog& Dialog) {
            auto* Port = Dialog.findChild<QLineEdit*>(QStringLiteral("Edi0"));
            ASSERT_NE(Port, nullptr);
            if (NewPort)
                Port->setText(QStringLiteral("8410"));
            Control<QToolButton>(Dialog, "OkBtn")->click();
        });
        Page->CommonBtnClick();
        ASSERT_TRUE(NextDialogAnswered());
        ASSERT_EQ(Server.Calls(QStringLiteral("UpdateCommonSetCfg")).size(), NewPort ? 2U : 1U);
        EXPECT_EQ(Messages, NewPort ? QStringList {"Pro provedení změn je třeba modul restartovat"} : QStringList());
    }
    EXPECT_EQ(UpdateState().Common.Port, 8410);
}

TEST(UpdatePageCells, ConnectionColumnByModeStateAndRates)
{
    struct TCase
    {
        TUpdateRow Row;
        TUpdateConnectionCell Cell;
    };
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

TEST(UpdateProjectCfgDlgRules, PasswordAndDetectedProxies)
{
    EXPECT_EQ(UpdatePasswordHash(kUpdatePasswordMask, 1234), 1234U);
    EXPECT_EQ(UpdatePasswordHash(QString(), 1234), 0U);
    EXPECT_NE(UpdatePasswordHash(QStringLiteral("heslo"), 1234), 1234U);

    TProxyPaths Proxies = {{QStringLiteral("BIN"), QStringLiteral("D:\\a")}};
    EXPECT_EQ(MergeDetectedProxies(Proxies,
                  {{QStringLiteral("bin"), QStringLiteral("D:\\b")}, {QStringLiteral("MAPY"), QStringLiteral("D:\\m")}}),
        1);
    ASSERT_EQ(Proxies.size(), 2U);
    EXPECT_EQ(Proxies[0].Path, "D:\\a");
    EXPECT_EQ(Proxies[1].Proxy, "MAPY");
    EXPECT_EQ(UpdateProxyIndex(Proxies, QStringLiteral("mapy")), 1);
}

}  // namespace
