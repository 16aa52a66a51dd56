/*
 * Builds the update page: a tree of the module's projects in four columns, a row of project
 * buttons, and a splitter with the module's log below. DoOnPoll returns a fetch that asks the
 * server for the projects and new log lines and reads them into rows; the fetch returns an apply
 * step that passes both to ShowTick. ShowTick replaces FRows, keeps the focus on the same project
 * name and appends to the log. The tree's text and image callbacks read only FRows, by node index.
 * Each action works on a copy of the focused row through TUpdatePageModel over the session, and
 * UpdateButtons recomputes the enabled states after every focus change and tick.
 */
#include "pages/update/TlxSetupUpdate.h"

#include "console/TlxSession.h"
#include "console/TlxSetup.h"
#include "pages/shared/PageParts.h"
#include "pages/shared/ReplicationCommonCfgDlg.h"
#include "pages/shared/ReplicationView.h"
#include "pages/update/TUpdateFilesDlg.h"
#include "pages/update/TUpdateProjectCfgDlg.h"
#include "pages/update/UpdateTrees.h"
#include "ui/controls/TcrComboEdit.h"
#include "ui/controls/TcrMemo.h"
#include "ui/dialogs/FileDialogs.h"
#include "ui/forms/Messages.h"
#include "ui/style/AplikRes.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Column order of the tree, matching the four headers added in the constructor; CellText and the
// image callback switch on these values.
enum TColumn { cProject, cState, cConnection, cVersion };

}  // namespace

TlxSetupUpdate::TlxSetupUpdate(QWidget* Owner)
    : TlxBaseSetupFrame(Owner)
{
    // The default chooser opens a dialog that shows only folders; a cancelled dialog gives an
    // empty list and so an empty string, which RootEdiButtonClick treats as cancelled.
    ChooseLocalFolder = [this] {
        QFileDialog Dialog(this, QStringLiteral("Výchozí umístění aplikací"));
        Dialog.setFileMode(QFileDialog::Directory);
        Dialog.setOption(QFileDialog::ShowDirsOnly);
        const QStringList Folders = ExecFileDialog(Dialog, QStringLiteral("UpdateRoot"));
        return Folders.isEmpty() ? QString() : Folders.constFirst();
    };

    auto* RootLabel = new QLabel(QStringLiteral("Výchozí umístění"), this);
    FRootEdi = new TcrComboEdit(this);
    FRootEdi->setObjectName(QStringLiteral("UpdateRootEdi"));
    FRootEdi->SetMaxLength(30);
    RootLabel->setBuddy(FRootEdi);
    FRootEdi->OnButtonClick = [this](QObject*) { TlxSession::Act(this, [this] { RootEdiButtonClick(); }); };

    FTree = new TcrTreeView(this);
    FTree->setObjectName(QStringLiteral("Tree"));
    TVtTreeOptions Options = FTree->TreeOptions();
    Options.PaintOptions = {toShowHorzGridLines, toShowVertGridLines, toFullVertGridLines};
    Options.SelectionOptions.Include(toFullRowSelect);
    Options.MiscOptions = {toWheelPanning};
    FTree->SetTreeOptions(Options);
    FTree->Images = SharedImage;
    AddUpdateColumns(*FTree, {{"Projekt", 180}, {"Stav", 200}, {"Připojení", 160}, {"Aktuální verze", 110}});
    // Text comes from FRows by the node's index in the store; CellText returns empty text for an
    // index past FRows, so such a node shows blank.
    FTree->OnGetText = [this](TVtNode Node, int Column, TVtTextType, QString& Text) {
        Text = CellText(int(FTree->Store().Index(Node)), Column);
    };
    // Images are set only for the normal and selected kinds and for rows inside FRows; other
    // kinds, out-of-range nodes and the version column leave Image as the tree passed it.
    FTree->OnGetImageIndex = [this](TVtNode Node, TVtImageKind Kind, int Column, bool&, int& Image) {
        const auto Index = std::size_t(FTree->Store().Index(Node));
        if ((Kind != ikNormal && Kind != ikSelected) || Index >= FRows.size())
            return;
        const TUpdateRow& Row = FRows[Index];
        if (Column == cProject)
            Image = UpdateProjectModeImage(Row.Mode);
        else if (Column == cState)
            Image = UpdateStateImage(Row.State);
        else if (Column == cConnection)
            Image = UpdateConnectionCell(Row).Image;
    };
    // Moving the focus changes which project actions apply, so the buttons are recomputed.
    FTree->OnFocusChanged = [this](TVtNode, int) { UpdateButtons(); };

    FAddBtn = ImageButton(this, "AddBtn", QStringLiteral("Přidat"), QStringLiteral("Přidat projekt"), 132);
    FRemoveBtn = ImageButton(this, "RemoveBtn", QStringLiteral("Odebrat"), QStringLiteral("Odebrat projekt"), 134);
    FSettingsBtn = ImageButton(this, "SettingsBtn", QStringLiteral("Nastavení"), QStringLiteral("Nastavení projektu"), 133);
    FFilesBtn = ImageButton(this, "FilesBtn", QStringLiteral("Soubory"), QStringLiteral("Soubory serverového projektu"), 461);
    FEstablishBtn = ImageButton(this, "EstablishBtn", QStringLiteral("Zahájit"), QStringLiteral("Zahájit stahování aktualizace"), 29);
    FInstallBtn = ImageButton(this, "InstallBtn", QStringLiteral("Instalovat"), QStringLiteral("Instalovat připravenou verzi"), 36);
    FRestartBtn = ImageButton(this, "RestartBtn", QStringLiteral("Restart"), QStringLiteral("Restartovat modul aktualizace"), 28);
    FCommonBtn = ImageButton(this, "CommonBtn", QStringLiteral("Nastavení"), QStringLiteral("Společné nastavení aktualizace"), 133);
    // Each button is paired with its member handler and wired in one loop; a new button needs a
    // pair here and a place in one of the layouts below.
    const std::pair<QPushButton*, void (TlxSetupUpdate::*)()> Handlers[] = {{FAddBtn, &TlxSetupUpdate::AddBtnClick},
        {FRemoveBtn, &TlxSetupUpdate::RemoveBtnClick}, {FSettingsBtn, &TlxSetupUpdate::SettingsBtnClick},
        {FFilesBtn, &TlxSetupUpdate::FilesBtnClick}, {FEstablishBtn, &TlxSetupUpdate::EstablishBtnClick},
        {FInstallBtn, &TlxSetupUpdate::InstallBtnClick}, {FRestartBtn, &TlxSetupUpdate::RestartBtnClick},
        {FCommonBtn, &TlxSetupUpdate::CommonBtnClick}};
    for (const auto& [Button, Handler] : Handlers)
        ActOnClick(Button, this, Handler);

    // The project list and its buttons above the module's log, which the user may make taller.
    FSplit = new QSplitter(Qt::Vertical, this);
    FSplit->setObjectName(QStringLiteral("Splitter"));
    auto* Top = new QWidget(FSplit);
    // The log panel is built inside the splitter, so it becomes its second pane; FRestartBtn and
    // FCommonBtn go into the log's counter row under the label "Modul:", apart from the project
    // buttons.
    const TReplicationLogPanel Log = BuildReplicationLogPanel(FSplit);
    FLogEdi = Log.Log;
    FLogCountEdi = Log.Counters;
    FLogClearBtn = Log.ClearBtn;
    ActOnClick(FLogClearBtn, this, &TlxSetupUpdate::LogClearBtnClick);
    Log.CountRow->addSpacing(20);
    Log.CountRow->addWidget(new QLabel(QStringLiteral("Modul:"), Log.Panel));
    Log.CountRow->addWidget(FRestartBtn);
    Log.CountRow->addWidget(FCommonBtn);

    auto* RootRow = new QHBoxLayout;
    RootRow->addWidget(RootLabel);
    RootRow->addWidget(FRootEdi, 1);
    auto* Buttons = new QHBoxLayout;
    for (QPushButton* Button : {FAddBtn, FRemoveBtn, FSettingsBtn, FFilesBtn, FEstablishBtn, FInstallBtn})
        Buttons->addWidget(Button);
    Buttons->addStretch(1);
    auto* TopLayout = new QVBoxLayout(Top);
    TopLayout->setContentsMargins(0, 0, 0, 0);
    TopLayout->addWidget(FTree, 1);
    TopLayout->addLayout(Buttons);
    FSplit->addWidget(Top);
    FSplit->addWidget(Log.Panel);
    // With factors 3 and 1, the project pane gets three quarters of any extra height and the log
    // one quarter.
    FSplit->setStretchFactor(0, 3);
    FSplit->setStretchFactor(1, 1);
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(10, 10, 10, 10);
    Layout->addLayout(RootRow);
    Layout->addWidget(FSplit, 1);
    // Sets the button states once at construction, before the first show or poll.
    UpdateButtons();
}

TlxSetupUpdate::~TlxSetupUpdate()
{
    // The focus callback is cleared before the tree is emptied, so that clearing the nodes cannot
    // call UpdateButtons while the page is being destroyed.
    FTree->OnFocusChanged = nullptr;
    FTree->Clear();
}

void TlxSetupUpdate::DoOnShow()
{
    // Resets the poll and empties the log at the same point, so the log pane and the poll's log
    // position start together.
    FPoll.Reset();
    FLogEdi->clear();
    // FConnected records the state this show was built for; DoOnUpdateControls compares against it
    // and runs DoOnShow again when the connection changes.
    FConnected = lxSetup && lxSetup->Connected();
    // An empty reason means the root may be edited; otherwise the field is disabled and the reason
    // becomes its tooltip.
    const QString Lock = UpdateRootLockReason(FConnected, lxSetup && lxSetup->FullAccess());
    FRootEdi->clear();
    if (FConnected) {
        // The root is read only while connected; without a connection, or when the model gives
        // none, the field stays empty.
        if (const std::optional<QString> Root = TUpdatePageModel(lxSetup->Session()).Root())
            FRootEdi->setText(*Root);
    }
    FRootEdi->setEnabled(Lock.isEmpty());
    FRootEdi->setToolTip(Lock);
}

void TlxSetupUpdate::DoOnUpdateControls()
{
    // Not connected, the poll asks nothing and empties the page.
    if (!lxSetup || !lxSetup->Connected())
        RefreshInfo();
    UpdateButtons();
    // For example, if the page was shown while connected and the link then dropped, FConnected is
    // true but Connected() is false, so DoOnShow runs and records false.
    if (lxSetup && lxSetup->Connected() != FConnected)
        DoOnShow();
}

TPollFetch TlxSetupUpdate::DoOnPoll()
{
    // No fetch without a connection; in that case DoOnUpdateControls empties the page through
    // RefreshInfo.
    if (!lxSetup || !lxSetup->Connected())
        return nullptr;
    // The first log line to ask for is captured when the fetch is made, not when it runs.
    return [this, From = FPoll.LogFromLine()](
               LumerixController& Lumerix, TCID Id, const QString& Auth) -> TPollApply {
        // The rows and the answer are held in shared pointers so that the apply closure returned
        // below keeps them after the fetch has returned.
        auto Rows = std::make_shared<std::vector<TUpdateRow>>();
        auto Answer = std::make_shared<TReplicationAnswer>(TReplicationPoll::Read(
            UpdateReplicationPage.StateQuery, [&] { return Lumerix.UpdateInfo(Id, Auth, From); },
            ReadRowsInto(*Rows)));
        // The apply step moves the answer and rows into ShowTick and then recomputes the buttons,
        // because the focused project's state may have changed.
        return [this, Answer, Rows] {
            ShowTick(FPoll.Tick(std::move(*Answer)), std::move(*Rows));
            UpdateButtons();
        };
    };
}

void TlxSetupUpdate::LoadConfiguration(TCustomIniFile& Cfg)
{
    // The header layout and the log height are stored under ClassName(), the same keys
    // SaveConfiguration writes.
    FTree->LoadHeaderLayout(Cfg, ClassName());
    RestoreReplicationLogHeight(*FSplit, Cfg, ClassName(), *FLogEdi);
    UpdateButtons();
}

void TlxSetupUpdate::SaveConfiguration(TCustomIniFile& Cfg)
{
    FTree->SaveHeaderLayout(Cfg, ClassName());
    SaveReplicationLogHeight(*FSplit, Cfg, ClassName(), *FLogEdi);
}

void TlxSetupUpdate::RefreshInfo()
{
    // Runs one tick at once, in the form that DoOnPoll splits into fetch and apply, and shows it
    // through the same ShowTick.
    const bool Connected = lxSetup && lxSetup->Connected();
    std::vector<TUpdateRow> Rows;
    const TReplicationTick Tick = FPoll.Tick(
        Connected,
        [](int LogFromLine) {
            return lxSetup->Session().Lumerix()->UpdateInfo(
                lxSetup->Session().ClientId(), lxSetup->Session().Auth(), LogFromLine);
        },
        ReadRowsInto(Rows));
    ShowTick(Tick, std::move(Rows));
}

TReplicationPoll::TRowsReader TlxSetupUpdate::ReadRowsInto(std::vector<TUpdateRow>& Rows)
{
    // The rows are read inside the poll, so that a field it cannot read fails the answer.
    return [&Rows](const std::vector<std::shared_ptr<IXmlNode>>& Projects) {
        // Rows is assigned only after every project has been read, so a throwing ReadUpdateRow
        // leaves the caller's vector unchanged.
        std::vector<TUpdateRow> Read;
        Read.reserve(Projects.size());
        for (const auto& Node : Projects)
            Read.push_back(ReadUpdateRow(*Node));
        Rows = std::move(Read);
    };
}

void TlxSetupUpdate::ShowTick(const TReplicationTick& Tick, std::vector<TUpdateRow> Rows)
{
    // The focus stays on its project, wherever the new list puts it (none when it is gone).
    const std::optional<TUpdateRow> Before = Focused();
    // Only the project name is kept, because the rows themselves are replaced below.
    const QString FocusedProject = Before ? Before->ProjectName : QString();
    // Set when any row is in client mode; AddBtnClick passes it to the project dialog as
    // DisableClient, so a new project cannot choose client mode while a client project exists.
    bool ClientExists = false;
    for (const TUpdateRow& Row : Rows)
        ClientExists = ClientExists || Row.Mode == std::uint8_t(TUpdateProjectMode::pmClient);
    // A failed poll keeps the flag of the last successful one.
    if (Tick.TreeEnabled.value_or(true))
        FClientExists = ClientExists;
    // The row count is set after FRows is replaced, because the text callbacks read FRows;
    // BeginUpdate and EndUpdate bracket the count change and the refocus.
    FTree->BeginUpdate();
    FRows = std::move(Rows);
    FTree->SetRootNodeCount(std::uint32_t(FRows.size()));
    // The focus follows the project's name: if B was focused at index 1 and the new list is A, C,
    // B, the focus moves to index 2.
    FocusReplicationRow(*FTree, ReplicationRowOfProject(FRows, FocusedProject));
    FTree->EndUpdate();
    FTree->viewport()->update();
    ApplyReplicationTickLog(Tick, *FTree, *FLogEdi, *FLogCountEdi);
}

QString TlxSetupUpdate::CellText(int Index, int Column) const
{
    // Negative or past-the-end indices give empty text, as do unknown columns.
    if (Index < 0 || std::size_t(Index) >= FRows.size())
        return QString();
    const TUpdateRow& Row = FRows[std::size_t(Index)];
    switch (Column) {
    case cProject: return Row.ProjectName;
    case cState: return Row.StateMsg;
    case cConnection: return UpdateConnectionCell(Row).Text;
    case cVersion: return Row.ActualVersion;
    default: return QString();
    }
}

void TlxSetupUpdate::FocusRow(int Index)
{
    FocusReplicationRow(*FTree, Index);
    UpdateButtons();
}

int TlxSetupUpdate::FocusedRow() const
{
    const TVtNode Node = FTree->FocusedNode();
    // -1 means no focus, also when the focused node's index lies beyond FRows.
    const int Index = Node ? int(FTree->Store().Index(Node)) : -1;
    return Index >= 0 && std::size_t(Index) < FRows.size() ? Index : -1;
}

std::optional<TUpdateRow> TlxSetupUpdate::Focused() const
{
    const int Index = FocusedRow();
    if (Index < 0)
        return std::nullopt;
    return FRows[std::size_t(Index)];
}

void TlxSetupUpdate::UpdateButtons()
{
    const bool Connected = lxSetup && lxSetup->Connected();
    const std::optional<TUpdateRow> Row = Focused();
    // UpdateButtonStates decides every enabled flag from the connection and the focused row; the
    // pointer is null when nothing is focused.
    const TUpdateButtons States = UpdateButtonStates(Connected, Row ? &*Row : nullptr);
    FTree->setEnabled(States.Tree && FTree->isEnabled());
    // The module-wide actions follow the tree's flag; Settings shares Remove's flag because both
    // need a focused project.
    for (QPushButton* Button : {FAddBtn, FLogClearBtn, FRestartBtn, FCommonBtn})
        Button->setEnabled(States.Tree);
    FRemoveBtn->setEnabled(States.Remove);
    FSettingsBtn->setEnabled(States.Remove);
    FFilesBtn->setEnabled(States.Files);
    FEstablishBtn->setEnabled(States.Establish);
    FInstallBtn->setEnabled(States.Install);
}

// The actions copy the focused row before any prompt: the timer may rebuild the list while a
// dialog waits.

void TlxSetupUpdate::RootEdiButtonClick()
{
    // The folders of the dialog are this computer's: only the direct local connection, on the
    // server's own computer, may choose them.
    if (!lxSetup || !UpdateRootLockReason(lxSetup->Connected(), lxSetup->FullAccess()).isEmpty())
        return;
    // An empty folder means the dialog was cancelled, and nothing is sent.
    const QString Folder = ChooseLocalFolder();
    if (Folder.isEmpty())
        return;
    // After SetRoot, DoOnShow runs through ReadAfterAction, so the field shows the root as the
    // model reads it back, not the chosen text.
    TUpdatePageModel(lxSetup->Session()).SetRoot(Folder);
    ReadAfterAction(this, [this] { DoOnShow(); });
}

void TlxSetupUpdate::AddBtnClick()
{
    if (!lxSetup || !lxSetup->Connected())
        return;
    // A new project starts from the defaults; FClientExists comes from the last successful poll.
    TUpdateProjectCfg Cfg = UpdateProjectCfgDefault;
    if (TUpdateProjectCfgDlg::Execute(FRootEdi->text(), FClientExists, Cfg))
        TUpdatePageModel(lxSetup->Session()).AddProject(Cfg);
}

void TlxSetupUpdate::RemoveBtnClick()
{
    const std::optional<TUpdateRow> Row = Focused();
    if (!lxSetup || !Row)
        return;
    if (MessageQuestion("Odebrat projekt " + MessageText(Row->ProjectName) + "?"))
        TUpdatePageModel(lxSetup->Session()).RemoveProject(Row->ProjectName);
}

void TlxSetupUpdate::SettingsBtnClick()
{
    const std::optional<TUpdateRow> Row = Focused();
    if (!lxSetup || !Row)
        return;
    // The configuration is read fresh from the server, not built from the row; a failed read gives
    // nothing and no dialog opens. DisableClient is false because an existing project keeps its
    // mode.
    const TUpdatePageModel Model(lxSetup->Session());
    std::optional<TUpdateProjectCfg> Cfg = Model.ProjectCfg(Row->ProjectName);
    if (Cfg && TUpdateProjectCfgDlg::Execute(FRootEdi->text(), false, *Cfg))
        Model.SetProjectCfg(Row->ProjectName, *Cfg);
}

void TlxSetupUpdate::FilesBtnClick()
{
    const std::optional<TUpdateRow> Row = Focused();
    if (!lxSetup || !Row)
        return;
    const TUpdatePageModel Model(lxSetup->Session());
    // The files dialog needs both the configuration and the file table; if either read fails, the
    // action ends without a dialog.
    const std::optional<TUpdateProjectCfg> Cfg = Model.ProjectCfg(Row->ProjectName);
    if (!Cfg)
        return;
    const std::optional<TUpdateRecs> Files = Model.ProjectFiles(Row->ProjectName);
    if (Files)
        TUpdateFilesDlg::Execute(*Cfg, *Files);
}

void TlxSetupUpdate::EstablishBtnClick()
{
    const std::optional<TUpdateRow> Row = Focused();
    if (!lxSetup || !Row)
        return;
    // The page is read again only when the start succeeded.
    if (TUpdatePageModel(lxSetup->Session()).Establish(Row->ProjectName))
        ReadAfterAction(this, [this] { DoOnShow(); });
}

void TlxSetupUpdate::InstallBtnClick()
{
    const std::optional<TUpdateRow> Row = Focused();
    if (!lxSetup || !Row)
        return;
    // The question names the upload version from the row copied before the prompt, which is the
    // version the user saw.
    if (MessageQuestion("Připravena instalace " + MessageText(Row->UploadVersion)
            + " projektu " + MessageText(Row->ProjectName)
            + "<br>Instalovat nyní?"))
        TUpdatePageModel(lxSetup->Session()).Install(Row->ProjectName);
}

void TlxSetupUpdate::RestartBtnClick()
{
    if (lxSetup)
        TUpdatePageModel(lxSetup->Session()).Restart();
}

void TlxSetupUpdate::CommonBtnClick()
{
    if (!lxSetup)
        return;
    const TUpdatePageModel Model(lxSetup->Session());
    // Read keeps the values from before the edit. For example, a port changed from 5000 to 5001
    // and saved successfully brings the restart warning; other changes do not.
    const std::optional<TUpdateCommonCfg> Read = Model.CommonCfg();
    if (!Read)
        return;
    TUpdateCommonCfg Cfg = *Read;
    // Cancelling the edit saves nothing.
    if (!EditReplicationCommonCfg(
            this, QStringLiteral("Společné nastavení aktualizace"), Cfg, kUpdateCommonCfgDefault))
        return;
    if (Model.SetCommonCfg(Cfg) && Cfg.Port != Read->Port)
        MessageWarning("Pro provedení změn je třeba modul restartovat", {}, 0);
}

void TlxSetupUpdate::LogClearBtnClick()
{
    // The poll and the log are reset only after the server has cleared its counters; a failed
    // clear leaves both unchanged.
    if (!lxSetup || !TUpdatePageModel(lxSetup->Session()).ClearCounters())
        return;
    FPoll.Reset();
    FLogEdi->clear();
}
