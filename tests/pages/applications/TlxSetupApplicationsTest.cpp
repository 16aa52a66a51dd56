#include "pages/applications/TlxSetupApplications.h"

#include "console/TRegistryIniFile.h"
#include "console/soap/AnswerBounds.h"
#include "console/soap/ApplicationList.h"
#include "foundation/MemIniFile.h"
#include "foundation/ProgramPaths.h"
#include "pages/devices/TlxSetupDevices.h"
#include "pages/portable/TlxPortable.h"
#include "pages/shared/TSelectDirDlg.h"
#include "tests/pages/PageClicks.h"
#include "tests/pages/PageFixture.h"
#include "tests/pages/PageTestHelpers.h"
#include "ui/controls/TcrCheckBox.h"
#include "ui/controls/TcrComboBox.h"
#include "ui/controls/TcrComboEdit.h"
#include "ui/controls/TcrEdit.h"
#include "ui/controls/TcrInlineEditButton.h"
#include "ui/controls/TcrMemo.h"
#include "ui/controls/TcrNumericEdit.h"
#include "ui/controls/TcrPageControl.h"
#include "ui/controls/TcrTimeEdit.h"
#include "ui/reports/Progress.h"
#include "ui/style/SystemBeep.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>
#include <tuple>

namespace {

class ApplicationsPage : public TPageFixture, public testing::WithParamInterface<TLoginKind>
{
protected:
    void SetUp() override
    {
        TPageFixture::SetUp();
        SetProgressWindowFactory([this] { return std::make_unique<TRecordingWindow>(RunLines); });
    }
    void TearDown() override
    {
        SetProgressWindowFactory({});
        TPageFixture::TearDown();
    }

    // A console with the applications page alone, logged in over Kind.
    TlxSetupApplications* Open(TLoginKind Kind)
    {
        TlxSetupApplications* Page = nullptr;
        OpenConsole(Kind, {[&](QWidget* Owner) { return Page = new TlxSetupApplications(Owner); }});
        return Page;
    }

    template <class T = QWidget> static T* Control(TlxSetupApplications& Page, const char* Name)
    {
        auto* Found = Page.findChild<T*>(QString::fromLatin1(Name));
        EXPECT_NE(Found, nullptr) << Name;
        return Found;
    }
    static QString Text(TlxSetupApplications& Page, const char* Name) { return Control<QLineEdit>(Page, Name)->text(); }
    static bool Checked(TlxSetupApplications& Page, const char* Name)
    {
        return Control<TcrCheckBox>(Page, Name)->Checked();
    }

    // The arguments after the client identifier and authentication string of each call of
    // Operation, in their wire form, joined by "|".
    QStringList CallsOf(const char* Operation) const { return ::CallsOf(Server, Operation); }

    TTestApplication Held(const QString& LicName)
    {
        return Server.Edit([&](TTestServerState& State) { return State.Applications.Settings.value(LicName); });
    }

    // The layer rows as the server holds them: the database of a layer that can have one, and
    // whether it is enabled.
    QList<TLayerRow> ServerLayers(const QString& LicName, const QList<TLayerRow>& Shown)
    {
        const TTestApplication App = Held(LicName);
        QList<TLayerRow> Rows;
        for (const TLayerRow& Row : Shown)
            Rows.append({Row.Layer, LayerHasProxy(Row.Layer) ? App.DbProxy[Row.Layer] : QString(kNoOwnProxy),
                App.EnabledLayers.Contains(Row.Layer)});
        return Rows;
    }

    static QStringList Lines(const QList<TLayerRow>& Rows)
    {
        QStringList Result;
        for (const TLayerRow& Row : Rows)
            Result << LayerSigns[Row.Layer] + '=' + Row.Proxy + (Row.Enabled ? " x" : " -");
        return Result;
    }

    // Answers the next one-row prompt with Value and OK.
    void TypeValue(const QString& Value)
    {
        OnNextDialog([Value](QDialog& Input) {
            Input.findChild<QLineEdit*>(QStringLiteral("Edi0"))->setText(Value);
            Input.findChild<QToolButton*>(QStringLiteral("OkBtn"))->click();
        });
    }

    // Answers the next database prompt with the entry Database ("" for the empty one); Offered
    // gets the entries and the one the prompt started on.
    void ChooseDatabase(const QString& Database, QStringList* Offered = nullptr)
    {
        OnNextDialog([Database, Offered](QDialog& Input) {
            auto* Combo = Input.findChild<QComboBox*>(QStringLiteral("Edi0"));
            ASSERT_NE(Combo, nullptr);
            if (Offered) {
                for (int Index = 0; Index < Combo->count(); ++Index)
                    *Offered << Combo->itemText(Index);
                *Offered << "chosen " + Combo->currentText();
            }
            Combo->setCurrentIndex(Combo->findText(Database));
            Input.findChild<QToolButton*>(QStringLiteral("OkBtn"))->click();
        });
    }

    // Answers the next folder picker by choosing the folder at Path.
    void PickFolder(const QString& Path)
    {
        OnNextDialog([Path](QDialog& Shown) { PickFolderIn(Shown, Path); });
    }

    // Layers in the order of the page's list.
    static QList<TLayerType> InListOrder(const TlxSetupApplications& Page, const QList<TLayerType>& Layers)
    {
        QList<TLayerType> Ordered;
        for (const TLayerRow& Row : Page.LayerRows())
            if (Layers.contains(Row.Layer))
                Ordered.append(Row.Layer);
        return Ordered;
    }

    // The user chooses the application LicName in the list, and what that starts ends.
    void Choose(TlxSetupApplications& Page, const QString& LicName)
    {
        Act([&Page, &LicName] { ChooseNow(Page, LicName); });
    }
    // The same choice where the test already runs from the window's loop (a dialog's answer).
    static void ChooseNow(TlxSetupApplications& Page, const QString& LicName)
    {
        auto* Licences = Control<TcrComboBox>(Page, "LicencesEdi");
        Licences->setCurrentIndex(Licences->findText(LicName));
    }
    // The page is shown again as the window shows it: its showing runs as the page's read.
    void ShowAgain(TlxSetupApplications& Page)
    {
        Act([&Page] { RunTask(&Page, tkRead, [&Page] { TlxSession::Guarded([&Page] { Page.DoOnShow(); }); }); });
    }
    // Handler runs as the page's action on the user's input (a button's or a menu's click),
    // from the window's event loop, and the window's work then settles.
    void Do(TlxSetupApplications& Page, void (TlxSetupApplications::*Handler)())
    {
        Act([&Page, Handler] { TlxSession::Act(&Page, [&Page, Handler] { (Page.*Handler)(); }); });
    }

    QStringList RunLines;
    const QString kRoot = QStringLiteral("D:\\Lumerix\\Data");
};

// Every setting control of both tabs.
const char* const kSettingControls[] = {"CfgDbNameEdi", "AppTitleEdi", "WndTitleEdi", "DefaultAppTableNameEdi",
    "ActiveEdi", "LayerList", "AppModuleList", "TestAscEdi", "VersionAscEdi", "AutoUpdateAscEdi", "SupportTestBtn",
    "TestAppEdi", "VersionAppEdi", "AutoUpdateAppEdi", "ArchiveAutoCleanedEdi", "ArchiveAutoTimeEdi",
    "ArchiveDocDurabilityEdi", "ArchiveActDurabilityEdi", "ArchiveCleanForceBtn", "ArchiveRestrucBtn",
    "ArchivePackBtn"};

}  // namespace

TEST_F(ApplicationsPage, ShowsTheFirstApplicationWithItsLayersModulesAndSupportSettings)
{
    TlxSetupApplications* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    auto* Licences = Control<TcrComboBox>(*Page, "LicencesEdi");
    ASSERT_EQ(Licences->count(), 3);
    EXPECT_EQ(Licences->currentText(), "MESTO");
    EXPECT_EQ(Page->ActiveLicName(), "MESTO");
    EXPECT_EQ(Text(*Page, "AppTitleEdi"), "Město");
    EXPECT_EQ(Text(*Page, "WndTitleEdi"), "Mapový portál města");
    EXPECT_EQ(Text(*Page, "DefaultAppTableNameEdi"), "Mesto.app");
    EXPECT_EQ(Text(*Page, "CfgDbNameEdi"), kRoot + "\\Mesto");
    EXPECT_TRUE(Checked(*Page, "ActiveEdi"));

    const QList<TLayerRow> Layers = Page->LayerRows();
    ASSERT_EQ(Layers.size(), 28);
    EXPECT_EQ(Lines(Layers), Lines(ServerLayers("MESTO", Layers)));
    EXPECT_TRUE(std::is_sorted(Layers.begin(), Layers.end(),
        [](const TLayerRow& Left, const TLayerRow& Right) { return CompareLayerRows(Left, Right) < 0; }));
    const QList<TModuleRow> Modules = Page->ModuleRows();
    ASSERT_EQ(Modules.size(), 37);
    EXPECT_TRUE(std::is_sorted(Modules.begin(), Modules.end(),
        [](const TModuleRow& Left, const TModuleRow& Right) { return CompareModuleRows(Left, Right) < 0; }));
    QStringList ModuleLines;
    for (const TModuleRow& Row : Modules)
        if (Row.Module == amCodebook || Row.Module == amWCE || Row.Module == amArchive)
            ModuleLines << ModuleSigns[Row.Module] + '=' + ModuleCellText(Row, 1) + (Row.Enabled ? " x" : " -");
    ModuleLines.sort();
    EXPECT_EQ(ModuleLines, (QStringList {"Archive= -  x", "Codebook=Mesto_cfg x", "WCE=aplikační -"}));

    EXPECT_EQ(Text(*Page, "VersionAscEdi"), "2.15");
    EXPECT_EQ(Text(*Page, "VersionAppEdi"), "2.3");
    EXPECT_TRUE(Checked(*Page, "TestAscEdi"));
    EXPECT_FALSE(Checked(*Page, "TestAppEdi"));
    EXPECT_TRUE(Checked(*Page, "ArchiveAutoCleanedEdi"));
    EXPECT_EQ(Text(*Page, "ArchiveAutoTimeEdi"), "02:30:00");
    EXPECT_EQ(Text(*Page, "ArchiveActDurabilityEdi"), "12");
    EXPECT_EQ(Text(*Page, "ArchiveDocDurabilityEdi"), "2");
    EXPECT_EQ(Control<TcrMemo>(*Page, "ArchiveInfoEdi")->Lines().value(0), "Archiv aplikace MESTO");
    for (const char* Name : kSettingControls)
        EXPECT_TRUE(Control(*Page, Name)->isEnabled()) << Name;
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(ApplicationsPage, ChoosesTheRememberedApplicationIgnoringCaseOrElseTheFirst)
{
    TlxSetupApplications* Page = Open(lkRemote);
    ASSERT_NE(Page, nullptr);
    const struct
    {
        const char* Remembered;
        const char* Chosen;
    } Cases[] = {{"voda", "VODA"}, {"ZRUSENA", "MESTO"}, {"", "MESTO"}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Remembered);
        TMemIniFile Cfg;
        Cfg.WriteString(TlxSetupApplications::kClassName, "ActiveLicName", Case.Remembered);
        Act([&] { Page->LoadConfiguration(Cfg); });
        ShowAgain(*Page);
        EXPECT_EQ(Page->ActiveLicName(), Case.Chosen);
        EXPECT_EQ(Control<TcrComboBox>(*Page, "LicencesEdi")->currentText(), Case.Chosen);
        TMemIniFile Saved;
        Page->SaveConfiguration(Saved);
        EXPECT_EQ(Saved.ReadString(TlxSetupApplications::kClassName, "ActiveLicName", "?"), Case.Chosen);
    }

    // Without applications, or with one listed without an identifier first, nothing is chosen, no
    // settings are asked for and nothing can be set.
    const QList<QList<TLicenceItem>> Lists
        = {{}, {{QString(), {apMap}}, {QStringLiteral("MESTO"), {apMap}}}};
    for (const QList<TLicenceItem>& Listed : Lists) {
        SCOPED_TRACE(Listed.size());
        Server.Edit([&Listed](TTestServerState& State) { State.Applications.Licences = Listed; });
        Server.ClearJournal();
        Do(*Page, &TlxSetupApplications::RefreshBtnClick);
        EXPECT_EQ(Page->ActiveLicName(), "");
        EXPECT_EQ(Control<TcrComboBox>(*Page, "LicencesEdi")->count(), Listed.size());
        EXPECT_TRUE(Server.Calls("GetAppSettings").empty());
        EXPECT_TRUE(Page->LayerRows().isEmpty());
        for (const char* Name : kSettingControls)
            EXPECT_FALSE(Control(*Page, Name)->isEnabled()) << Name;
        EXPECT_TRUE(Control(*Page, "LicencesEdi")->isEnabled());
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    }
}

// An application identifier too long to send back or keep (10 MB) is refused where the pages read
// the list: no page sends it to the server or keeps it, and the session's other settings are
// saved at close.
TEST_F(ApplicationsPage, AnIdentifierTooLongToKeepIsRefusedAndTheOtherSettingsAreSavedAtClose)
{
    const QString Huge(10 * 1024 * 1024, QLatin1Char('M'));
    Server.Edit([&Huge](TTestServerState& State) { State.Applications.Licences.prepend({Huge, {apMap, apPortable}}); });
    TlxSetupApplications* Page = nullptr;
    OpenConsole(lkDirect,
        {[&](QWidget* Owner) { return Page = new TlxSetupApplications(Owner); },
            [](QWidget* Owner) { return new TlxPortable(Owner); },
            [](QWidget* Owner) { return new TlxSetupDevices(Owner); }});
    ASSERT_NE(Page, nullptr);
    for (const int Item : {1, 2, 0}) {
        ShowPage(Item);
        Tick();
    }
    Control<TcrPageControl>(*Page, "PageControl")->SetActivePageIndex(2);
    EXPECT_FALSE(Messages.isEmpty());
    for (const QString& Told : Messages)
        EXPECT_TRUE(Told.startsWith(QStringLiteral("Odpověď serveru na GetLicenceList, pole lic-name: ")))
            << Told.left(200).toStdString();
    for (const TJournalEntry& Call : Server.Journal())
        for (const TSoapValue& Argument : Call.Args)
            EXPECT_FALSE(Argument.Type() == stString && Argument.AsString().size() > kMaxAnswerNameLength)
                << Call.Operation.toStdString();

    Messages.clear();
    EXPECT_TRUE(Window->close());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').left(400).toStdString();
    Window.reset();
    TRegistryIniFile Saved(QStringLiteral("\\Software\\") + ExeBaseName());
    EXPECT_EQ(Saved.ReadInteger(TlxSetupApplications::kClassName, "PageControll", -1), 2);
    for (const char* Section : {TlxSetupApplications::kClassName, TlxPortable::kClassName, TlxSetupDevices::kClassName})
        EXPECT_LE(Saved.ReadString(Section, "ActiveLicName", QString()).size(), kMaxAnswerNameLength) << Section;
}

TEST_F(ApplicationsPage, WithoutAConnectionNothingIsAskedAndTheListIsDisabled)
{
    TlxSetupApplications* Page = Open(lkNone);
    ASSERT_NE(Page, nullptr);
    EXPECT_TRUE(Server.Journal().empty());
    EXPECT_FALSE(Control(*Page, "LicencesEdi")->isEnabled());
    EXPECT_EQ(Control<TcrComboBox>(*Page, "LicencesEdi")->count(), 0);
    Tick();
    EXPECT_TRUE(Control<TcrMemo>(*Page, "ArchiveInfoEdi")->Lines().join("").isEmpty());
    EXPECT_TRUE(Server.Journal().empty());
}

// Nothing on this page is kept to the direct local connection: a remote console changes the same.
TEST_P(ApplicationsPage, EachChangeReachesTheServerAtOnce)
{
    TlxSetupApplications* Page = Open(GetParam());
    ASSERT_NE(Page, nullptr);
    Server.ClearJournal();

    TypeValue("Nové město");
    Do(*Page, &TlxSetupApplications::AppTitleEdiButtonClick);
    TypeValue("Portál");
    Do(*Page, &TlxSetupApplications::WndTitleEdiButtonClick);
    TypeValue("");
    Do(*Page, &TlxSetupApplications::DefaultAppTableNameEdiButtonClick);
    EXPECT_EQ(CallsOf("SetAppTitle"), QStringList {"MESTO|Nové město"});
    EXPECT_EQ(CallsOf("SetWndTitle"), QStringList {"MESTO|Portál"});
    EXPECT_EQ(CallsOf("SetDefaultAppTableName"), QStringList {"MESTO|"});
    EXPECT_EQ(Text(*Page, "AppTitleEdi"), "Nové město");
    EXPECT_EQ(Text(*Page, "DefaultAppTableNameEdi"), "");

    Click(*Control<TcrCheckBox>(*Page, "ActiveEdi"));
    EXPECT_EQ(CallsOf("SetAppActive"), QStringList {"MESTO|false"});

    Act([&] { Page->ToggleLayer(ltRas); });
    Act([&] { Page->ToggleModule(amTD); });
    EXPECT_EQ(CallsOf("SetLayer"), QStringList {"MESTO|RAS|false"});
    EXPECT_EQ(CallsOf("SetAppModule"), QStringList {"MESTO|TD|true"});

    Act([&] { Page->SelectLayers({ltGrf, ltCad}); });
    Do(*Page, &TlxSetupApplications::SetLayerMnuClick);
    Do(*Page, &TlxSetupApplications::ResetLayerMnuClick);
    EXPECT_EQ(CallsOf("SetLayer").size(), 5);

    // Only the selected layers with a database of their own get one; the prompt starts on the
    // first selected row's database.
    const QList<TLayerType> Selected = InListOrder(*Page, {ltPar, ltSgfX, ltDig});
    QStringList Offered;
    ChooseDatabase("Vodovody", &Offered);
    Act([&] { Page->SelectLayers(Selected); });
    Do(*Page, &TlxSetupApplications::DbProxyEditMnuClick);
    const QString First = Selected.first() == ltPar ? "Parcely" : Selected.first() == ltDig ? "Budovy" : "";
    EXPECT_EQ(Offered, (QStringList {"", "Parcely", "Budovy", "Vodovody", "Mesto_cfg", "Stara_data", "chosen " + First}));
    QStringList Assigned, Removed;
    for (const TLayerType Layer : Selected) {
        if (Layer != ltSgfX)
            Assigned << "MESTO|" + LayerSigns[Layer] + "|Vodovody";
        Removed << "MESTO|" + LayerSigns[Layer] + "|";
    }
    EXPECT_EQ(CallsOf("SetDbProxy"), Assigned);
    // Removing goes to every selected row and empties its cell, also where the layer has no
    // database of its own.
    Do(*Page, &TlxSetupApplications::DbProxyDeleteMnuClick);
    EXPECT_EQ(CallsOf("SetDbProxy").mid(2), Removed);
    for (const TLayerRow& Row : Page->LayerRows()) {
        if (Selected.contains(Row.Layer)) {
            EXPECT_EQ(LayerCellText(Row, 1), "") << LayerSigns[Row.Layer].toStdString();
        }
    }

    ChooseDatabase("Mesto_cfg");
    Act([&] { Page->SelectModules({amWCE}); });
    Do(*Page, &TlxSetupApplications::AppModuleProxyEditMnuClick);
    Act([&] { Page->SelectModules({amCodebook}); });
    Do(*Page, &TlxSetupApplications::AppModuleProxyDeleteMnuClick);
    EXPECT_EQ(CallsOf("SetAppModuleProxy"), (QStringList {"MESTO|WCE|Mesto_cfg", "MESTO|Codebook|"}));

    // The page shows what the server now holds, and the emptied cell until it loads again.
    const QList<TLayerRow> Layers = Page->LayerRows();
    QList<TLayerRow> Expected = ServerLayers("MESTO", Layers);
    for (TLayerRow& Row : Expected)
        if (Row.Layer == ltSgfX)
            Row.Proxy.clear();
    EXPECT_EQ(Lines(Layers), Lines(Expected));
    const TTestApplication App = Held("MESTO");
    EXPECT_EQ(App.AppTitle, "Nové město");
    EXPECT_FALSE(App.Active);
    EXPECT_EQ(App.ModuleProxy[amWCE], "Mesto_cfg");
    EXPECT_EQ(App.ModuleProxy[amCodebook], "");
    for (const TJournalEntry& Entry : Server.Journal())
        EXPECT_EQ(Entry.Session, GetParam() == lkDirect ? skDirect : skRemote) << Entry.Operation.toStdString();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(BothConnections, ApplicationsPage, testing::Values(lkDirect, lkRemote), LoginKindName);

TEST_F(ApplicationsPage, ASingleLayerWithoutADatabaseOfItsOwnGetsNoPrompt)
{
    TlxSetupApplications* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    Act([&] { Page->SelectLayers({ltSgfX}); });
    Do(*Page, &TlxSetupApplications::DbProxyEditMnuClick);
    EXPECT_EQ(Messages, QStringList {"Tato vrstva nepoužívá vlastního zástupce"});
    Messages.clear();
    Act([&] { Page->SelectModules({amArchive}); });
    Do(*Page, &TlxSetupApplications::AppModuleProxyEditMnuClick);
    EXPECT_EQ(Messages, QStringList {"Tento modul nepoužívá vlastního zástupce databáze"});
    EXPECT_FALSE(NextDialogAnswered());
    // Two such rows: the prompt opens and nothing is sent.
    ChooseDatabase("Parcely");
    Act([&] { Page->SelectLayers({ltSgfX, ltWmt}); });
    Do(*Page, &TlxSetupApplications::DbProxyEditMnuClick);
    EXPECT_TRUE(NextDialogAnswered());
    EXPECT_TRUE(Server.Calls("SetDbProxy").empty());
}

TEST_F(ApplicationsPage, TheSystemDatabaseMovesToTheChosenFolderAndARefusalKeepsTheShownOne)
{
    TlxSetupApplications* Page = Open(lkRemote);
    ASSERT_NE(Page, nullptr);
    PickFolder(kRoot + "\\Archiv");
    Do(*Page, &TlxSetupApplications::CfgDbNameEdiButtonClick);
    EXPECT_EQ(CallsOf("DatabaseModify"), QStringList {"Mesto_cfg|" + kRoot + "\\Archiv"});
    EXPECT_EQ(Text(*Page, "CfgDbNameEdi"), kRoot + "\\Archiv");

    // Another console dropped the database meanwhile: the server refuses, the folder stays.
    Server.Edit([](TTestServerState& State) { State.Databases.List.removeAt(State.Databases.FindDatabase("Mesto_cfg")); });
    PickFolder(kRoot + "\\Voda");
    Do(*Page, &TlxSetupApplications::CfgDbNameEdiButtonClick);
    EXPECT_EQ(Messages, QStringList {"Umístění databáze se nepodařilo změnit!"});
    EXPECT_EQ(Text(*Page, "CfgDbNameEdi"), kRoot + "\\Archiv");
}

// The edits take at most 30 typed characters; what the server holds is shown and sent back whole.
TEST_F(ApplicationsPage, ValuesLongerThanTheTypedLimitAreShownAndSentBackWhole)
{
    const QString Title = QStringLiteral("Mapový portál statutárního města Brna");
    const QString File = QStringLiteral("Mapovy_portal_statutarniho_mesta.app");
    const QString Folder = kRoot + QStringLiteral("\\Statutarni_mesto\\Systemova_data");
    Server.Edit([&](TTestServerState& State) {
        TTestApplication& App = State.Applications.Settings["MESTO"];
        App.AppTitle = Title;
        App.WndTitle = Title;
        App.DefaultAppTableName = File;
        State.Databases.List[State.Databases.FindDatabase("Mesto_cfg")].DiskPath = Folder;
    });
    TlxSetupApplications* Page = Open(lkRemote);
    ASSERT_NE(Page, nullptr);
    ASSERT_GT(Title.size(), 30);
    EXPECT_EQ(Text(*Page, "CfgDbNameEdi"), Folder);
    Server.ClearJournal();

    const struct
    {
        const char* Edit;
        void (TlxSetupApplications::*Click)();
        const char* Operation;
        QString Value;
    } Cases[] = {
        {"AppTitleEdi", &TlxSetupApplications::AppTitleEdiButtonClick, "SetAppTitle", Title},
        {"WndTitleEdi", &TlxSetupApplications::WndTitleEdiButtonClick, "SetWndTitle", Title},
        {"DefaultAppTableNameEdi", &TlxSetupApplications::DefaultAppTableNameEdiButtonClick,
            "SetDefaultAppTableName", File},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Edit);
        EXPECT_EQ(Text(*Page, Case.Edit), Case.Value);
        QString Offered;
        OnNextDialog([&Offered](QDialog& Input) {
            Offered = Input.findChild<QLineEdit*>(QStringLiteral("Edi0"))->text();
            Input.findChild<QToolButton*>(QStringLiteral("OkBtn"))->click();
        });
        Do(*Page, Case.Click);
        EXPECT_EQ(Offered, Case.Value);
        EXPECT_EQ(CallsOf(Case.Operation), QStringList {"MESTO|" + Case.Value});
        EXPECT_EQ(Text(*Page, Case.Edit), Case.Value);
    }
    EXPECT_EQ(Held("MESTO").AppTitle, Title);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A title longer than an edit lays out: the prompt shows its beginning and refuses the user's
// edits, saying why, and OK sends the title back whole, never what the edit shows of it. Clicks
// and keys go through the windows.
TEST_F(ApplicationsPage, ALongTitleEditedAtItsEndGoesBackWholeNeverCut)
{
    const QString Title = QString(5000, QLatin1Char('M')) + QStringLiteral("KONEC");
    Server.Edit([&](TTestServerState& State) { State.Applications.Settings["MESTO"].AppTitle = Title; });
    TlxSetupApplications* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    auto* TitleEdit = Control<TcrComboEdit>(*Page, "AppTitleEdi");
    EXPECT_TRUE(TitleEdit->text() == Title);
    Server.ClearJournal();

    QString Tip;
    OnNextDialog([&Tip](QDialog& Input) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Input));
        auto* Edit = Input.findChild<QLineEdit*>(QStringLiteral("Edi0"));
        ASSERT_NE(Edit, nullptr);
        ClickThroughWindow(*Edit, QPoint(10, Edit->height() / 2));
        QToolTip::showText(QPoint(1, 1), QStringLiteral("jiný tip"));
        QTest::keyClick(Input.windowHandle(), Qt::Key_End);
        QTest::keyClick(Input.windowHandle(), Qt::Key_X);
        Tip = QToolTip::text();
        auto* Ok = Input.findChild<QToolButton*>(QStringLiteral("OkBtn"));
        ClickThroughWindow(*Ok, Ok->rect().center());
    });
    ClickThroughWindow(*TitleEdit->Button(), TitleEdit->Button()->rect().center());
    SettleWindow(*Window);
    EXPECT_TRUE(NextDialogAnswered());
    EXPECT_EQ(Tip, TcrCustomEdit::LongTextNote());
    const QStringList Calls = CallsOf("SetAppTitle");
    ASSERT_EQ(Calls.size(), 1);
    EXPECT_TRUE(Calls.first() == "MESTO|" + Title)
        << Calls.first().size() << " characters ending " << Calls.first().right(8).toStdString();
    EXPECT_TRUE(Held("MESTO").AppTitle == Title);
    EXPECT_TRUE(TitleEdit->text() == Title);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(ApplicationsPage, AChangeTheServerRefusesPartWayIsToldAndThePageShowsTheServersState)
{
    TlxSetupApplications* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    Choose(*Page, "UZEMNI_PLAN");
    ASSERT_EQ(Page->ActiveLicName(), "UZEMNI_PLAN");
    // The licence covers neither WMS nor DSP: select one of them between two other layers, in the
    // list's order.
    const QList<TLayerRow> Rows = Page->LayerRows();
    ASSERT_EQ(Rows.size(), 28);
    const auto Refused = std::find_if(Rows.begin() + 1, Rows.end() - 1,
        [](const TLayerRow& Row) { return Row.Layer == ltWms || Row.Layer == ltDsp; });
    ASSERT_TRUE(Refused != Rows.end() - 1);
    const TLayerType Before = (Refused - 1)->Layer, After = (Refused + 1)->Layer;
    ASSERT_FALSE(Before == ltWms || Before == ltDsp || After == ltWms || After == ltDsp);
    const QString Sign = LayerSigns[Refused->Layer];
    Act([&] { Page->SelectLayers({Before, Refused->Layer, After}); });
    Do(*Page, &TlxSetupApplications::SetLayerMnuClick);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains("nezahrnuje " + Sign)) << Messages[0].toStdString();
    EXPECT_EQ(CallsOf("SetLayer"), (QStringList {"UZEMNI_PLAN|" + LayerSigns[Before] + "|true", "UZEMNI_PLAN|" + Sign + "|true"}));
    const QList<TLayerRow> Shown = Page->LayerRows();
    EXPECT_EQ(Lines(Shown), Lines(ServerLayers("UZEMNI_PLAN", Shown)));

    // The same for a single box: it shows the server's state again.
    Messages.clear();
    Act([&] { Page->ToggleModule(amPE); });
    EXPECT_EQ(Messages.size(), 1);
    const QList<TModuleRow> Modules = Page->ModuleRows();
    EXPECT_FALSE(std::find_if(Modules.begin(), Modules.end(), [](const TModuleRow& Row) { return Row.Module == amPE; })->Enabled);
}

TEST_F(ApplicationsPage, AFailureWhileChoosingAnotherApplicationIsToldAndRefreshShowsTheServersState)
{
    TlxSetupApplications* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    for (const TServerFailure& Failure : ServerFailures("GetDatabaseInfo", "Databáze je zamčena")) {
        if (QByteArray(Failure.Name) == "lost server")
            continue;
        SCOPED_TRACE(Failure.Name);
        Choose(*Page, "MESTO");
        Messages.clear();
        Failure.Break(Server);
        Choose(*Page, "VODA");
        ASSERT_EQ(Messages.size(), 1);
        EXPECT_TRUE(Messages[0].contains(Failure.Shown)) << Messages[0].toStdString();
        // The settings read part-way are not shown as if they were the application's.
        EXPECT_EQ(Page->ActiveLicName(), "VODA");
        EXPECT_EQ(Text(*Page, "AppTitleEdi"), "");
        EXPECT_TRUE(Page->LayerRows().isEmpty());
        EXPECT_TRUE(Control(*Page, "AppTitleEdi")->isEnabled());
        Mend();
        Do(*Page, &TlxSetupApplications::RefreshBtnClick);
        EXPECT_EQ(Text(*Page, "AppTitleEdi"), "Vodárny");
        EXPECT_EQ(Text(*Page, "CfgDbNameEdi"), kRoot + "\\Voda\\Vodovody");
        EXPECT_EQ(Page->LayerRows().size(), 28);
    }
}

TEST_F(ApplicationsPage, TheSupportTestWritesOneLinePerTableAndStopsAtTheFirstFailure)
{
    TlxSetupApplications* Page = Open(lkRemote);
    ASSERT_NE(Page, nullptr);
    Choose(*Page, "VODA");
    Do(*Page, &TlxSetupApplications::SupportTestBtnClick);
    ASSERT_EQ(RunLines.size(), 12) << RunLines.join('\n').toStdString();
    EXPECT_EQ(RunLines.first(), "init Test verzí souborů");
    EXPECT_EQ(RunLines.filter(SProgressWarningMark.Text()).size(), 1);
    EXPECT_TRUE(RunLines[8].contains("stfkPrivateStyles aplikace VODA nemá aktuální strukturu"));
    EXPECT_EQ(RunLines.filter(SProgressInfoMark.Text()).size(), 9);

    RunLines.clear();
    Server.ClearJournal();
    Server.Edit([](TTestServerState& State) { State.Applications.Settings["VODA"].BrokenSupportTables = {stfkMembership}; });
    Do(*Page, &TlxSetupApplications::SupportTestBtnClick);
    EXPECT_EQ(RunLines.size(), 5) << RunLines.join('\n').toStdString();
    EXPECT_EQ(RunLines.filter(SProgressInfoMark.Text()).size(), 2);
    EXPECT_TRUE(RunLines[3].startsWith(SProgressErrorMark.Text()));
    EXPECT_TRUE(RunLines[3].contains("nelze otevřít"));
    EXPECT_EQ(RunLines.last(), "done");
    EXPECT_EQ(Server.Calls("SupportTestOpen").size(), 3);
}

TEST_F(ApplicationsPage, TheSupportControlsSendEachChange)
{
    TlxSetupApplications* Page = Open(lkRemote);
    ASSERT_NE(Page, nullptr);
    Server.ClearJournal();

    // Every change of the version's text is sent.
    auto* Version = Control<TcrEdit>(*Page, "VersionAppEdi");
    for (const char* Typed : {"", "2", "2.", "2.1", "2.15"})
        Act([&] { Version->setText(QString::fromLatin1(Typed)); });
    EXPECT_EQ(CallsOf("SetAppVersion"),
        (QStringList {"MESTO|avkApp|0", "MESTO|avkApp|512", "MESTO|avkApp|512", "MESTO|avkApp|513", "MESTO|avkApp|527"}));
    Click(*Control<TcrCheckBox>(*Page, "TestAppEdi"));
    Click(*Control<TcrCheckBox>(*Page, "AutoUpdateAscEdi"));
    EXPECT_EQ(CallsOf("SetAppVersionTest"), QStringList {"MESTO|avkApp|true"});
    EXPECT_EQ(CallsOf("SetAppVersionAutoUpdate"), QStringList {"MESTO|avkAsc|false"});

    Click(*Control<TcrCheckBox>(*Page, "ArchiveAutoCleanedEdi"));
    Act([&] { Control<TcrTimeEdit>(*Page, "ArchiveAutoTimeEdi")->setText("03:15:00"); });
    EXPECT_EQ(CallsOf("SetArchiveAutoCleaning"), QStringList {"MESTO|false"});
    EXPECT_EQ(Held("MESTO").ArchiveAutoTime.Value * 24 * 60, 3 * 60 + 15);

    // The documentation may not outlast the actions: leaving the actions' edit lowers it.
    Act([&] { Control<TcrNumericEdit>(*Page, "ArchiveDocDurabilityEdi")->setText("5"); });
    Act([&] { Control<TcrNumericEdit>(*Page, "ArchiveActDurabilityEdi")->setText("2"); });
    Act([&] { Page->ArchiveActDurabilityEdiExit(); });
    EXPECT_EQ(CallsOf("SetArchiveActDurability"), QStringList {"MESTO|60"});
    EXPECT_EQ(CallsOf("SetArchiveDocDurability"), (QStringList {"MESTO|150", "MESTO|60"}));
    EXPECT_EQ(Text(*Page, "ArchiveDocDurabilityEdi"), "2");
    Act([&] { Control<TcrNumericEdit>(*Page, "ArchiveDocDurabilityEdi")->setText("4"); });
    EXPECT_EQ(CallsOf("SetArchiveDocDurability").last(), "MESTO|60");

    // A maintenance action is started only after a Yes.
    Answer = mrCancel;
    Do(*Page, &TlxSetupApplications::ArchiveCleanForceBtnClick);
    EXPECT_TRUE(Server.Calls("ArchiveForceState").empty());
    Answer = mrYes;
    Do(*Page, &TlxSetupApplications::ArchivePackBtnClick);
    EXPECT_EQ(CallsOf("ArchiveForceState"), QStringList {"assPack|MESTO"});
    EXPECT_EQ(Messages, (QStringList {"Vyčistit záznamy archivu podle nastavených parametrů nyní?",
                            "Zahájit pakování tabulek archivu?"}));

    // A refused box shows the server's state again.
    Messages.clear();
    Server.InjectFault("SetAppVersionTest", TTestFault::SoapFault("Nelze uložit"));
    Click(*Control<TcrCheckBox>(*Page, "TestAscEdi"));
    EXPECT_EQ(Messages.size(), 1);
    EXPECT_EQ(Checked(*Page, "TestAscEdi"), Held("MESTO").Versions[avkAsc].Test);
}

// A slow server: keys typed into an edit that sends every change, and two Spaces on a box that
// sends each change, while the server holds the first send. The control takes every key at once,
// without a beep; once the server answers, the last value has reached it (values between may be
// skipped) and the server holds what the control shows.
TEST_F(ApplicationsPage, ControlsThatSendEveryChangeTakeEachKeyWhileTheServerHoldsTheFirst)
{
    TlxSetupApplications* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    Control<TcrPageControl>(*Page, "PageControl")->SetActivePageIndex(2);
    int Beeps = 0;
    SetBeepFunction([&Beeps] { ++Beeps; });
    const auto BeepsBack = qScopeGuard([] { SetBeepFunction({}); });
    const struct
    {
        const char* Control;
        const char* Operation;
        QString Keys;  // typed over the edit's selected text; Spaces on a box
        QStringList Sent;
        std::function<bool(const TTestApplication&)> Holds;
    } Cases[] = {
        {"VersionAppEdi", "SetAppVersion", "2.15", {"MESTO|avkApp|512", "MESTO|avkApp|527"},
            [](const TTestApplication& App) { return App.Versions[avkApp].Version == 2 * 256 + 15; }},
        // Twelve months of 30 days.
        {"ArchiveDocDurabilityEdi", "SetArchiveDocDurability", "12", {"MESTO|30", "MESTO|360"},
            [](const TTestApplication& App) { return App.ArchiveDocDurability == 360; }},
        {"TestAscEdi", "SetAppVersionTest", "  ", {"MESTO|avkAsc|false", "MESTO|avkAsc|true"},
            [](const TTestApplication& App) { return App.Versions[avkAsc].Test; }},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Control);
        QWidget* Target = Control(*Page, Case.Control);
        auto* Edit = qobject_cast<QLineEdit*>(Target);
        if (Edit) {
            ClickThroughWindow(*Edit, Edit->rect().center());
            QTest::keyClick(Window->windowHandle(), Qt::Key_A, Qt::ControlModifier);
        } else {
            Target->setFocus();
        }
        ASSERT_TRUE(Target->hasFocus());
        Server.ClearJournal();
        Server.InjectFault(Case.Operation, TTestFault::Delay(60000).Times(1));
        TypeThroughWindow(*Window, Case.Keys.left(1));
        ASSERT_TRUE(RunEventsUntil([this] { return Server.HeldCalls() == 1; }));
        TypeThroughWindow(*Window, Case.Keys.mid(1));
        EXPECT_EQ(Beeps, 0);
        if (Edit)
            EXPECT_EQ(Edit->text(), Case.Keys);
        else
            EXPECT_TRUE(Checked(*Page, Case.Control));
        Server.AnswerHeld();
        ASSERT_TRUE(RunEventsUntil([&] { return CallsOf(Case.Operation).size() == Case.Sent.size(); }));
        SettleWindow(*Window);
        EXPECT_EQ(CallsOf(Case.Operation), Case.Sent);
        EXPECT_TRUE(Case.Holds(Held("MESTO")));
        if (Edit)
            EXPECT_EQ(Edit->text(), Case.Keys);
        else
            EXPECT_TRUE(Checked(*Page, Case.Control));
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(ApplicationsPage, TheArchiveInformationIsAskedForEverySecond)
{
    TlxSetupApplications* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    auto* Info = Control<TcrMemo>(*Page, "ArchiveInfoEdi");
    Do(*Page, &TlxSetupApplications::ArchiveCleanForceBtnClick);
    Server.ClearJournal();
    Messages.clear();
    QStringList Last;
    for (int Second = 0; Second < 4; ++Second) {
        Tick();
        Last << Info->Lines().last();
    }
    EXPECT_EQ(Server.Calls("ArchiveInfo").size(), 4);
    EXPECT_EQ(Last, (QStringList {"Probíhá čištění: krok 1 z 3", "Probíhá čištění: krok 2 z 3", "Probíhá čištění: krok 3 z 3",
                        "Dokončeno: čištění"}));

    // A failing answer shows in the memo, without a message box.
    Server.InjectFault("ArchiveInfo", TTestFault::SoapFault("Archiv je nedostupný"));
    Tick();
    EXPECT_EQ(Info->Lines(), QStringList {ServerFault("ArchiveInfo", "Archiv je nedostupný")});
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();

    // A lost connection empties it and the page shows its unconnected form.
    Mend();
    Server.SetDown(true);
    Tick();
    Tick();
    EXPECT_TRUE(Info->Lines().join("").isEmpty());
    EXPECT_FALSE(Control(*Page, "LicencesEdi")->isEnabled());
    EXPECT_FALSE(Control(*Page, "AppTitleEdi")->isEnabled());
    EXPECT_EQ(Page->ActiveLicName(), "MESTO");
}

TEST_F(ApplicationsPage, TheDurabilitiesShownNeverDependOnTheApplicationLoadedBefore)
{
    TlxSetupApplications* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    const struct
    {
        const char* LicName;
        const char* Actions;
        const char* Documents;
    } Cases[] = {
        {"UZEMNI_PLAN", "1", "1"},  // 30 and 30 days
        {"MESTO", "12", "2"},  // 360 and 60 days
        {"VODA", "24", "1"},  // 720 and 45 days
        {"MESTO", "12", "2"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.LicName);
        Choose(*Page, Case.LicName);
        EXPECT_EQ(Text(*Page, "ArchiveActDurabilityEdi"), Case.Actions);
        EXPECT_EQ(Text(*Page, "ArchiveDocDurabilityEdi"), Case.Documents);
    }
    // Loading sends nothing back.
    EXPECT_TRUE(Server.Calls("SetArchiveActDurability").empty());
    EXPECT_TRUE(Server.Calls("SetArchiveDocDurability").empty());
    EXPECT_TRUE(Server.Calls("SetAppVersion").empty());

    // A durability the user empties is no number: that is told and nothing is sent.
    auto* Actions = Control<TcrNumericEdit>(*Page, "ArchiveActDurabilityEdi");
    Actions->setFocus();
    Actions->selectAll();
    QTest::keyClick(Actions, Qt::Key_Backspace);
    EXPECT_EQ(Actions->text(), "");
    EXPECT_EQ(Messages, QStringList {"Trvanlivost není číslo."});
    EXPECT_TRUE(Server.Calls("SetArchiveActDurability").empty());
}

TEST_F(ApplicationsPage, APromptAnsweredAfterAnotherApplicationWasLoadedSendsNothing)
{
    TlxSetupApplications* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    OnNextDialog([&](QDialog& Input) {
        // The page is loaded again while the prompt waits.
        ChooseNow(*Page, "VODA");
        Input.findChild<QLineEdit*>(QStringLiteral("Edi0"))->setText("Jiný titulek");
        Input.findChild<QToolButton*>(QStringLiteral("OkBtn"))->click();
    });
    Do(*Page, &TlxSetupApplications::AppTitleEdiButtonClick);
    // The load the choice started ends by itself.
    SettleWindow(*Window);
    EXPECT_TRUE(NextDialogAnswered());
    EXPECT_TRUE(Server.Calls("SetAppTitle").empty());
    EXPECT_EQ(Text(*Page, "AppTitleEdi"), "Vodárny");

    ChooseDatabase("Parcely");
    Act([&] { Page->SelectLayers({ltPar}); });
    OnNextDialog([&](QDialog& Input) {
        ChooseNow(*Page, "MESTO");
        Input.findChild<QToolButton*>(QStringLiteral("OkBtn"))->click();
    });
    Do(*Page, &TlxSetupApplications::DbProxyEditMnuClick);
    SettleWindow(*Window);
    EXPECT_TRUE(Server.Calls("SetDbProxy").empty());
}

TEST_F(ApplicationsPage, TheMenusCarryTheirShortcutsAndActOnTheSelection)
{
    TlxSetupApplications* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    auto* Remove = Control<QAction>(*Page, "DbProxyDeleteMnu");
    EXPECT_EQ(Remove->shortcut(), QKeySequence(Qt::Key_Delete));
    EXPECT_EQ(Control<QAction>(*Page, "AppModuleProxyEditMnu")->shortcut(), QKeySequence(Qt::Key_Space));
    Act([&] { Page->SelectLayers({ltDig}); });
    Act([&] { Remove->trigger(); });
    EXPECT_EQ(CallsOf("SetDbProxy"), QStringList {"MESTO|DIG|"});
    Act([&] { Page->SelectModules({amLocks}); });
    Act([&] { Control<QAction>(*Page, "ResetAppModuleMnu")->trigger(); });
    EXPECT_EQ(CallsOf("SetAppModule"), QStringList {"MESTO|Locks|false"});

    // The active tab is kept with the page's settings.
    Control<TcrPageControl>(*Page, "PageControl")->SetActivePageIndex(2);
    TMemIniFile Saved;
    Page->SaveConfiguration(Saved);
    EXPECT_EQ(Saved.ReadInteger(TlxSetupApplications::kClassName, "PageControll", -1), 2);
}

// Clicks through the window at the first row of each list as it is drawn: the name only chooses
// the row, the box enables or disables the layer or the module on the server.
TEST_F(ApplicationsPage, AClickOnARowsDrawnBoxEnablesItAndOneOnItsNameOnlyChooses)
{
    TlxSetupApplications* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    auto* Tabs = Control<TcrPageControl>(*Page, "PageControl");
    const auto Enabled = [&](int Tab) {
        const TTestApplication App = Held(QStringLiteral("MESTO"));
        if (Tab == 0)
            return App.EnabledLayers.Contains(Page->LayerRows().first().Layer);
        return App.EnabledModules.Contains(Page->ModuleRows().first().Module);
    };
    for (const auto& [Tab, Name, Operation] : {std::tuple(0, "LayerList", "SetLayer"),
             std::tuple(1, "AppModuleList", "SetAppModule")}) {
        SCOPED_TRACE(Name);
        Tabs->SetActivePageIndex(Tab);
        TcrTreeView& List = *Control<TcrTreeView>(*Page, Name);
        const TVtNode First = List.GetFirst();
        const bool Before = Enabled(Tab);
        ASSERT_EQ(IsChecked(List.Store().CheckState(First)), Before);

        ClickDrawn(List, First, 0, hiOnItemLabel);
        EXPECT_TRUE(List.Store().Selected(First));
        EXPECT_EQ(IsChecked(List.Store().CheckState(First)), Before);
        EXPECT_TRUE(CallsOf(Operation).isEmpty());

        ClickDrawn(List, First, 0, hiOnItemCheckbox);
        SettleWindow(*Window);
        EXPECT_EQ(CallsOf(Operation).size(), 1);
        EXPECT_EQ(Enabled(Tab), !Before);
        EXPECT_EQ(IsChecked(List.Store().CheckState(First)), !Before);
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

namespace {

// The connection bar's "Obnovit připojení" (the page has a button of that name too).
QToolButton* ReconnectButton(TlxSetup& Window, const QWidget& Page)
{
    for (QToolButton* Each : Window.findChildren<QToolButton*>(QStringLiteral("RefreshBtn")))
        if (!Page.isAncestorOf(Each))
            return Each;
    return nullptr;
}

// The version a version edit shows as the server stores it: major * 256 + minor.
constexpr int StoredVersion(int Major, int Minor)
{
    return Major * 256 + Minor;
}

}  // namespace

// A version typed while its first key's send is held, then the window closed or the session
// renewed: the sends finish in the session they were typed in before the close or the login goes
// on, so the server holds the whole value.
TEST_F(ApplicationsPage, ValuesTypedBeforeTheCloseOrANewLoginReachTheServerOfTheirSession)
{
    const struct
    {
        const char* End;
        QString Keys;
        int Stored;
    } Cases[] = {{"Zavřít", "8.12", StoredVersion(8, 12)},
        {"Obnovit připojení", "4.56", StoredVersion(4, 56)}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.End);
        TlxSetupApplications* Page = Open(lkDirect);
        ASSERT_NE(Page, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
        // No pace of the machine ends the close's wait before the held send is answered.
        Window->CloseWaitMs = 60000;
        Control<TcrPageControl>(*Page, "PageControl")->SetActivePageIndex(2);
        auto* Edit = Control<QLineEdit>(*Page, "VersionAppEdi");
        ClickThroughWindow(*Edit, Edit->rect().center());
        QTest::keyClick(Window->windowHandle(), Qt::Key_A, Qt::ControlModifier);
        Server.ClearJournal();
        Server.InjectFault("SetAppVersion", TTestFault::Delay(60000).Times(1));
        TypeThroughWindow(*Window, Case.Keys.left(1));
        ASSERT_TRUE(RunEventsUntil([this] { return Server.HeldCalls() == 1; }));
        TypeThroughWindow(*Window, Case.Keys.mid(1));
        const bool Closing = QString::fromUtf8(Case.End) == "Zavřít";
        if (Closing) {
            CloseAsTheUser(*Window);
        } else {
            QToolButton* Reconnect = ReconnectButton(*Window, *Page);
            ASSERT_NE(Reconnect, nullptr);
            ClickThroughWindow(*Reconnect, Reconnect->rect().center());
        }
        // The end waits for the sends with the window live.
        EXPECT_TRUE(Window->isVisible());
        Server.AnswerHeld();
        if (Closing) {
            ASSERT_TRUE(RunEventsUntil([this] { return !Window->isVisible(); }));
        } else {
            ASSERT_TRUE(
                RunEventsUntil([this] { return !Window->Connecting() && Window->Connected(); }));
            SettleWindow(*Window);
            // Every send came before the new login, in the session the keys were typed in.
            QStringList Order;
            for (const TJournalEntry& Entry : Server.Journal())
                if (Entry.Operation == "SetAppVersion" || Entry.Operation == "DirectConnect")
                    Order << Entry.Operation;
            EXPECT_EQ(Order, (QStringList {"SetAppVersion", "SetAppVersion", "DirectConnect"}));
            EXPECT_EQ(Edit->text(), Case.Keys);
        }
        EXPECT_EQ(Held("MESTO").Versions[avkApp].Version, Case.Stored);
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
        Window.reset();
        Messages.clear();
    }
}

// The close that cannot wait longer ends the sends and names the value not sent, once.
TEST_F(ApplicationsPage, AValueTheCloseCouldNotSendIsToldByName)
{
    TlxSetupApplications* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    Window->CloseWaitMs = kHeldCallMs;
    Control<TcrPageControl>(*Page, "PageControl")->SetActivePageIndex(2);
    auto* Edit = Control<QLineEdit>(*Page, "VersionAppEdi");
    ClickThroughWindow(*Edit, Edit->rect().center());
    QTest::keyClick(Window->windowHandle(), Qt::Key_A, Qt::ControlModifier);
    Server.InjectFault("SetAppVersion", TTestFault::Delay(60000));
    TypeThroughWindow(*Window, "7");
    ASSERT_TRUE(RunEventsUntil([this] { return Server.HeldCalls() == 1; }));
    TypeThroughWindow(*Window, ".5");
    CloseAsTheUser(*Window);
    ASSERT_TRUE(RunEventsUntil([this] { return !Window->isVisible(); }));
    ASSERT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
    EXPECT_EQ(Messages[0], "Před zavřením nebylo dokončeno: Mapová aplikace (APP) – verze (MESTO)");
    // The send under way was sent: its end, here a broken connection, is of unknown fate.
    Mend();
    ASSERT_TRUE(RunEventsUntil([this] { return Messages.size() == 2; }));
    EXPECT_TRUE(Messages[1].contains("není známo")) << Messages[1].toStdString();
}

// Each application keeps its own waiting send: another application chosen while a send is held
// is read once the values typed for the first one have landed, and the last value typed for each
// reaches the server.
TEST_F(ApplicationsPage, TheLastValueTypedForEachApplicationReachesTheServer)
{
    TlxSetupApplications* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    Control<TcrPageControl>(*Page, "PageControl")->SetActivePageIndex(2);
    auto* Edit = Control<QLineEdit>(*Page, "VersionAppEdi");
    const auto TypeVersion = [&](const QString& Keys) {
        ClickThroughWindow(*Edit, Edit->rect().center());
        QTest::keyClick(Window->windowHandle(), Qt::Key_A, Qt::ControlModifier);
        TypeThroughWindow(*Window, Keys);
    };
    Server.ClearJournal();
    Server.InjectFault("SetAppVersion", TTestFault::Delay(60000).Times(1));
    TypeVersion("2");
    ASSERT_TRUE(RunEventsUntil([this] { return Server.HeldCalls() == 1; }));
    TypeThroughWindow(*Window, ".15");
    // Another application chosen while that send is held: its settings are read once the values
    // typed for the first one have landed.
    GiveFromLoop([&] { ChooseNow(*Page, "VODA"); });
    EXPECT_EQ(Server.HeldCalls(), 1);
    Server.AnswerHeld();
    SettleWindow(*Window);
    ASSERT_EQ(Page->ActiveLicName(), "VODA");
    EXPECT_EQ(Text(*Page, "AppTitleEdi"), "Vodárny");
    TypeVersion("3");
    ASSERT_TRUE(RunEventsUntil([this] { return CallsOf("SetAppVersion").size() == 3; }));
    SettleWindow(*Window);
    QStringList Order;
    for (const TJournalEntry& Entry : Server.Journal())
        if (Entry.Operation == "SetAppVersion" || Entry.Operation == "GetAppSettings")
            Order << Entry.Operation;
    EXPECT_EQ(Order, (QStringList {"SetAppVersion", "SetAppVersion", "GetAppSettings", "SetAppVersion"}));
    EXPECT_EQ(CallsOf("SetAppVersion"),
        (QStringList {"MESTO|avkApp|512", "MESTO|avkApp|527",
            QStringLiteral("VODA|avkApp|%1").arg(StoredVersion(3, 0))}));
    EXPECT_EQ(Held("MESTO").Versions[avkApp].Version, StoredVersion(2, 15));
    EXPECT_EQ(Held("VODA").Versions[avkApp].Version, StoredVersion(3, 0));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A send that gets no answer in time ends alone: its value is told as of unknown fate, and the
// value typed meanwhile is still sent. Only the held send has a short limit: the limit of the
// calls of its kind is shortened until it is held.
TEST_F(ApplicationsPage, ASendPastItsLimitStopsNoValueTypedAfterIt)
{
    TlxSetupApplications* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    StopWindowTimer();
    Control<TcrPageControl>(*Page, "PageControl")->SetActivePageIndex(2);
    auto* Edit = Control<QLineEdit>(*Page, "VersionAppEdi");
    ClickThroughWindow(*Edit, Edit->rect().center());
    QTest::keyClick(Window->windowHandle(), Qt::Key_A, Qt::ControlModifier);
    Server.ClearJournal();
    Server.InjectFault("SetAppVersion", TTestFault::Delay(120000).Times(1));
    const auto Mended = qScopeGuard([this] {
        SetCallKindTimeoutScale(1000);
        Server.ClearFaults();
    });
    SetCallKindTimeoutScale(kHeldCallMs * 1000 / kCallTimeoutActionMs);
    TypeThroughWindow(*Window, "6");
    ASSERT_TRUE(RunEventsUntil([this] { return Server.HeldCalls() == 1; }));
    SetCallKindTimeoutScale(1000);
    TypeThroughWindow(*Window, ".12");
    ASSERT_TRUE(RunEventsUntil([this] { return CallsOf("SetAppVersion").size() == 2; }));
    SettleWindow(*Window);
    EXPECT_EQ(CallsOf("SetAppVersion"),
        (QStringList {QStringLiteral("MESTO|avkApp|%1").arg(StoredVersion(6, 0)),
            QStringLiteral("MESTO|avkApp|%1").arg(StoredVersion(6, 12))}));
    EXPECT_EQ(Held("MESTO").Versions[avkApp].Version, StoredVersion(6, 12));
    ASSERT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
    EXPECT_TRUE(Messages[0].contains("SetAppVersion") && Messages[0].contains("není známo"))
        << Messages[0].toStdString();
}

// "Obnovit", or leaving the page and coming back, while the page's sends wait reads the settings
// once they have landed: the page shows what the server holds after them.
TEST_F(ApplicationsPage, ARereadReadsTheSettingsAfterThePagesSends)
{
    for (const bool Leaving : {false, true}) {
        SCOPED_TRACE(Leaving ? "leaving and coming back" : "Obnovit");
        TlxSetupApplications* Page = nullptr;
        OpenConsole(lkDirect,
            {[&](QWidget* Owner) { return Page = new TlxSetupApplications(Owner); },
                [](QWidget* Owner) { return new TlxSetupDevices(Owner); }});
        ASSERT_NE(Page, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
        Control<TcrPageControl>(*Page, "PageControl")->SetActivePageIndex(2);
        auto* Edit = Control<QLineEdit>(*Page, "VersionAppEdi");
        ClickThroughWindow(*Edit, Edit->rect().center());
        QTest::keyClick(Window->windowHandle(), Qt::Key_A, Qt::ControlModifier);
        Server.ClearJournal();
        // Both sends are held in turn: the re-read is asked for while the first is held and the
        // second waits, and both are answered only once the re-read could have read.
        Server.InjectFault("SetAppVersion", TTestFault::Delay(60000).Times(2));
        TypeThroughWindow(*Window, "6");
        ASSERT_TRUE(RunEventsUntil([this] { return Server.HeldCalls() == 1; }));
        TypeThroughWindow(*Window, ".78");
        if (Leaving) {
            Window->NavBar()->SetActiveItem(1);
            Window->NavBar()->SetActiveItem(0);
        } else {
            auto* Refresh = Control<QToolButton>(*Page, "RefreshBtn");
            ClickThroughWindow(*Refresh, Refresh->rect().center());
        }
        Server.AnswerHeld();
        ASSERT_TRUE(RunEventsUntil(
            [this] { return CallsOf("SetAppVersion").size() == 2 && Server.HeldCalls() == 1; }));
        Server.AnswerHeld();
        ASSERT_TRUE(RunEventsUntil(
            [&] { return CallsOf("GetAppSettings").size() > 0 && !HostWaiting(Page); }));
        SettleWindow(*Window);
        EXPECT_EQ(Held("MESTO").Versions[avkApp].Version, StoredVersion(6, 78));
        EXPECT_EQ(Edit->text(), "6.78");
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
        Window.reset();
        Server.Edit([](TTestServerState& State) {
            State.Applications.Settings["MESTO"].Versions[avkApp].Version = 0;
        });
    }
}

// A table's long message is only a message: each kind is tested, and the message is written cut.
TEST_F(ApplicationsPage, TheSupportTestTestsEveryKindWhateverTheLengthOfItsMessages)
{
    TlxSetupApplications* Page = Open(lkRemote);
    ASSERT_NE(Page, nullptr);
    Choose(*Page, "VODA");
    Server.ClearJournal();
    Server.InjectFault(QStringLiteral("SupportTestOpen"), TTestFault::Answer(QString(5000, QLatin1Char('m'))));
    Do(*Page, &TlxSetupApplications::SupportTestBtnClick);
    EXPECT_EQ(Server.Calls("SupportTestOpen").size(), 10);
    const QStringList Warnings = RunLines.filter(SProgressWarningMark.Text());
    ASSERT_EQ(Warnings.size(), 10) << RunLines.join('\n').toStdString();
    for (const QString& Warning : Warnings)
        EXPECT_TRUE(Warning.contains(QStringLiteral("(zkráceno, text má 5 000 znaků)"))) << Warning.left(200).toStdString();
    EXPECT_EQ(RunLines.filter(SProgressErrorMark.Text()).size(), 0);
}

// A box's change of unknown fate (it went out, and its answer was lost or could not be read: the
// server may hold it) keeps what the user set; one that the server refused turns back.
TEST_F(ApplicationsPage, ABoxChangeOfUnknownFateKeepsWhatTheUserSet)
{
    TlxSetupApplications* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    const struct
    {
        const char* Name;
        TTestFault Fault;
        bool Kept;
        const char* Shown;
    } Cases[] = {
        {"answer lost", TTestFault::NoReply(), true, "známo, zda"},
        {"answer unreadable", TTestFault::Garbled(), true, "známo, zda"},
        {"refused", TTestFault::SoapFault("Nelze uložit"), false, "Nelze uložit"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Messages.clear();
        const bool Before = Checked(*Page, "ActiveEdi");
        Server.InjectFault("SetAppActive", Case.Fault.Times(1));
        Click(*Control<TcrCheckBox>(*Page, "ActiveEdi"));
        ASSERT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
        EXPECT_TRUE(Messages[0].contains(Case.Shown)) << Messages[0].toStdString();
        EXPECT_EQ(Checked(*Page, "ActiveEdi"), Case.Kept ? !Before : Before);
        EXPECT_EQ(Held("MESTO").Active, Checked(*Page, "ActiveEdi"));
        Settle();
    }
}
