#include "pages/sync/TlxSetupSynchronization.h"

#include "console/TlxSetup.h"
#include "foundation/IniFile.h"
#include "foundation/Tokens.h"
#include "pages/shared/PageParts.h"
#include "pages/shared/ReplicationView.h"
#include "pages/sync/SyncCodecs.h"
#include "pages/sync/SyncPageModel.h"
#include "pages/sync/TSyncProjectCfgDlg.h"
#include "pages/sync/TSyncServersDlg.h"
#include "pages/sync/TSyncTablesDlg.h"
#include "ui/controls/TcrMemo.h"
#include "ui/dialogs/InputEditDlg.h"
#include "ui/forms/Messages.h"
#include "ui/reports/HtmlReport.h"
#include "ui/style/AplikRes.h"
#include "ui/style/WaitCursor.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

constexpr int kColumnWidths[scColumnCount] = {140, 170, 120, 100, 100, 70, 100, 100, 110, 110, 200};

}  // namespace

TlxSetupSynchronization::TlxSetupSynchronization(QWidget* Owner)
    : TlxBaseSetupFrame(Owner)
    , FPoll(SyncReplicationPage.AfterFailedQuery)
{
    resize(900, 560);
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);

    // The project list with the buttons beside it, above the module's log.
    auto* Split = new QSplitter(Qt::Vertical, this);
    Split->setObjectName(QStringLiteral("Splitter"));
    auto* Top = new QWidget(Split);
    auto* TopLayout = new QHBoxLayout(Top);
    TopLayout->setContentsMargins(0, 0, 0, 0);
    TopLayout->setSpacing(4);
    auto* Tools = new QFrame(Top);
    Tools->setObjectName(QStringLiteral("ButtonPanel"));
    auto* Buttons = new QVBoxLayout(Tools);
    Buttons->setContentsMargins(4, 4, 4, 4);
    Buttons->setSpacing(3);
    FProjectAddBtn = ImageButton(Tools, "ProjectAddBtn", "Přidat", "Přidání nového projektu", 132);
    FProjectDeleteBtn = ImageButton(Tools, "ProjectDeleteBtn", "Odebrat", QString(), 134);
    FProjectEditBtn = ImageButton(Tools, "ProjectEditBtn", "Nastavení", "Nastavit projekt", 133);
    FEstablishBtn = ImageButton(Tools, "EstablishBtn", "Zahájit", "Zahájit nové sdílení", 150);
    FRestartBtn = ImageButton(Tools, "RestartBtn", "Restart", "Restart projektu", 238);
    FTableBtn = ImageButton(Tools, "TableBtn", "Tabulky", "Tabulky sdílení", 128);
    FProjectServersBtn = ImageButton(Tools, "ProjectServersBtn", "Servery", QString(), 503);
    FUsersBtn = ImageButton(Tools, "UsersBtn", "Uživatelé", QString(), 126);
    FMsgBtn = ImageButton(Tools, "MsgBtn", "Zpráva", "Poslat zprávu všem připojeným uživatelům projektu", 184);
    FStatBtn = ImageButton(Tools, "StatBtn", "Statistika", QString(), 63);
    FCommonRestartBtn = ImageButton(Tools, "CommonRestartBtn", "Restart",
        "Zastaví a znovu spustí modul synchronizace", 238);
    FCommonCfgBtn = ImageButton(Tools, "CommonCfgBtn", "Nastavení", "Společná nastavení modulu", 72);
    AddReplicationButtonGroup(*Buttons, {FProjectAddBtn, FProjectDeleteBtn, FProjectEditBtn, FEstablishBtn, FRestartBtn});
    AddReplicationButtonGroup(*Buttons, {FTableBtn, FProjectServersBtn, FUsersBtn, FMsgBtn});
    AddReplicationButtonGroup(*Buttons, {FStatBtn});
    // The module's own buttons stand apart at the bottom.
    Buttons->addStretch(1);
    AddReplicationButtonGroup(*Buttons, {FCommonRestartBtn, FCommonCfgBtn});

    FTree = new TcrTreeView(Top);
    FTree->setObjectName(QStringLiteral("Tree"));
    FTree->Store().SetNodeDataType<TSyncProjectRow>();
    SetupReplicationTree(
        *FTree, SyncColumnHeaders, kColumnWidths, {scIncome, scOutcome, scActions, scSent, scWaiting});
    FTree->OnGetText = [this](TVtNode Node, int Column, TVtTextType, QString& Text) {
        Text = SyncCellText(FTree->NodeData<TSyncProjectRow>(Node), Column);
    };
    FTree->OnGetImageIndex = [this](TVtNode Node, TVtImageKind Kind, int Column, bool&, int& Image) {
        if (Kind == ikNormal || Kind == ikSelected)
            Image = SyncCellImage(FTree->NodeData<TSyncProjectRow>(Node), Column);
    };
    FTree->OnPaintText = [this](TVtNode Node, int Column, TVtTextType, TVtCellLook& Look) {
        if (const auto Color = SyncCellColor(FTree->NodeData<TSyncProjectRow>(Node), Column, Now()))
            Look.Color = *Color;
    };
    FTree->OnFocusChanged = [this](TVtNode, int) { UpdateButtons(); };
    TopLayout->addWidget(FTree, 1);
    TopLayout->addWidget(Tools);

    const TReplicationLogPanel Log = BuildReplicationLogPanel(Split);
    FLogEdi = Log.Log;
    FLogCountEdi = Log.Counters;
    FLogClearBtn = Log.ClearBtn;
    Split->addWidget(Top);
    Split->addWidget(Log.Panel);
    Split->setStretchFactor(0, 3);
    Split->setStretchFactor(1, 1);
    Layout->addWidget(Split, 1);

    ShowReport = [](THtmlReport& Report) { Report.Show(); };

    const std::pair<QPushButton*, void (TlxSetupSynchronization::*)()> Actions[] = {
        {FProjectAddBtn, &TlxSetupSynchronization::ProjectAddBtnClick},
        {FProjectDeleteBtn, &TlxSetupSynchronization::ProjectDeleteBtnClick},
        {FProjectEditBtn, &TlxSetupSynchronization::ProjectEditBtnClick},
        {FEstablishBtn, &TlxSetupSynchronization::EstablishBtnClick},
        {FRestartBtn, &TlxSetupSynchronization::RestartBtnClick},
        {FTableBtn, &TlxSetupSynchronization::TableBtnClick},
        {FProjectServersBtn, &TlxSetupSynchronization::ProjectServersBtnClick},
        {FUsersBtn, &TlxSetupSynchronization::UsersBtnClick},
        {FMsgBtn, &TlxSetupSynchronization::MsgBtnClick},
        {FStatBtn, &TlxSetupSynchronization::StatBtnClick},
        {FCommonRestartBtn, &TlxSetupSynchronization::CommonRestartBtnClick},
        {FCommonCfgBtn, &TlxSetupSynchronization::CommonCfgBtnClick},
        {FLogClearBtn, &TlxSetupSynchronization::LogClearBtnClick},
    };
    for (const auto& [Button, Action] : Actions)
        connect(Button, &QPushButton::clicked, this,
            [this, Action = Action] { TlxSetup::Guarded([this, Action] { (this->*Action)(); }); });
    UpdateButtons();
}

TlxSetupSynchronization::~TlxSetupSynchronization() = default;

void TlxSetupSynchronization::DoOnShow()
{
    FPoll.Reset();
    FLogEdi->clear();
    DoOnUpdateControls();
}

void TlxSetupSynchronization::DoOnUpdateControls()
{
    RefreshInfo();
    UpdateButtons();
}

void TlxSetupSynchronization::LoadConfiguration(TCustomIniFile& Cfg)
{
    FTree->LoadHeaderLayout(Cfg, ClassName());
    if (auto* Split = findChild<QSplitter*>(QStringLiteral("Splitter")))
        RestoreReplicationLogHeight(*Split, Cfg, ClassName(), *FLogEdi);
    UpdateButtons();
}

void TlxSetupSynchronization::SaveConfiguration(TCustomIniFile& Cfg)
{
    FTree->SaveHeaderLayout(Cfg, ClassName());
    WriteLogEdiHeight(Cfg, ClassName(), FLogEdi->height());
}

bool TlxSetupSynchronization::Connected() const
{
    return lxSetup && lxSetup->Connected();
}

void TlxSetupSynchronization::RefreshInfo()
{
    const bool Live = Connected();
    const TReplicationTick Tick = FPoll.Tick(Live, [](int LogFromLine) {
        const TlxSession& Session = lxSetup->Session();
        return Session.Lumerix()->SyncInfo(Session.ClientId(), Session.Auth(), LogFromLine);
    });
    ShowReplicationTick(*FTree, Tick, &SyncProjectRowFromXml, *FLogEdi, *FLogCountEdi);
}

void TlxSetupSynchronization::UpdateButtons()
{
    const TSyncButtonStates States
        = SyncButtonStates(Connected(), FocusedReplicationRow<TSyncProjectRow>(*FTree));
    for (QWidget* Control : std::initializer_list<QWidget*> {FProjectAddBtn, FStatBtn, FLogClearBtn,
             FCommonRestartBtn, FCommonCfgBtn, FTree})
        Control->setEnabled(States.Connected);
    for (QPushButton* Button : {FProjectDeleteBtn, FProjectEditBtn, FEstablishBtn, FRestartBtn})
        Button->setEnabled(States.Project);
    for (QPushButton* Button : {FTableBtn, FUsersBtn, FMsgBtn})
        Button->setEnabled(States.Running);
    FProjectServersBtn->setEnabled(States.Servers);
}

std::vector<TSyncProjectRow> TlxSetupSynchronization::Rows() const
{
    return ReplicationRows<TSyncProjectRow>(*FTree);
}

QString TlxSetupSynchronization::CellText(int Index, int Column) const
{
    TSyncProjectRow* Row = ReplicationRowAt<TSyncProjectRow>(*FTree, Index);
    return Row ? SyncCellText(*Row, Column) : QString();
}

int TlxSetupSynchronization::CellImage(int Index, int Column) const
{
    const TSyncProjectRow* Row = ReplicationRowAt<TSyncProjectRow>(*FTree, Index);
    return Row ? SyncCellImage(*Row, Column) : -1;
}

QString TlxSetupSynchronization::FocusedProject() const
{
    return FocusedReplicationProject<TSyncProjectRow>(*FTree);
}

void TlxSetupSynchronization::FocusProject(const QString& Name)
{
    FocusReplicationRow(*FTree, ReplicationRowOfProject(Rows(), Name));
    UpdateButtons();
}

void TlxSetupSynchronization::WithFocusedProject(const std::function<void(const QString& Name)>& Action)
{
    const QString Name = FocusedProject();
    if (!Name.isEmpty() && Connected())
        Action(Name);
}

void TlxSetupSynchronization::ProjectAddBtnClick()
{
    if (!Connected())
        return;
    TSyncProjectCfg Cfg = SyncProjectCfgDefault;
    if (TSyncProjectCfgDlg::Execute(Cfg, lxSetup))
        TSyncPageModel(lxSetup->Session()).Add(Cfg);
}

void TlxSetupSynchronization::ProjectDeleteBtnClick()
{
    WithFocusedProject([](const QString& Name) {
        if (MessageQuestion(QStringLiteral("Odebrat projekt ") + HtmlEncode(Name) + QLatin1Char('?')))
            TSyncPageModel(lxSetup->Session()).Remove(Name);
    });
}

void TlxSetupSynchronization::ProjectEditBtnClick()
{
    WithFocusedProject([](const QString& Name) {
        const TSyncPageModel Model(lxSetup->Session());
        TSyncProjectCfg Cfg = Model.GetCfg(Name);
        if (TSyncProjectCfgDlg::Execute(Cfg, lxSetup))
            Model.SetCfg(Name, Cfg);
    });
}

void TlxSetupSynchronization::EstablishBtnClick()
{
    WithFocusedProject([](const QString& Name) { TSyncPageModel(lxSetup->Session()).Establish(Name); });
}

void TlxSetupSynchronization::RestartBtnClick()
{
    WithFocusedProject([](const QString& Name) { TSyncPageModel(lxSetup->Session()).Restart(Name); });
}

void TlxSetupSynchronization::UsersBtnClick()
{
    WithFocusedProject([](const QString& Name) { TSyncPageModel(lxSetup->Session()).Users(Name); });
}

void TlxSetupSynchronization::MsgBtnClick()
{
    WithFocusedProject([](const QString& Name) {
        QString Text;
        if (!TInputEditDlg::Execute(QStringLiteral("Poslat zprávu"), QStringLiteral("Text"), 200, 60,
                Text, TInputParams {ipRequired}))
            return;
        const int SendCount = TSyncPageModel(lxSetup->Session()).SendMessage(Name, Text);
        MessageInfo(QStringLiteral("Zpráva poslána ") + QString::number(SendCount)
            + QStringLiteral(" uživatelům"));
    });
}

void TlxSetupSynchronization::ProjectServersBtnClick()
{
    WithFocusedProject([](const QString& Name) {
        TSyncProjectCfg Cfg;
        {
            const TWaitCursor Wait;
            Cfg = TSyncPageModel(lxSetup->Session()).GetCfg(Name);
        }
        TSyncServersDlg::Execute(Cfg, lxSetup);
    });
}

void TlxSetupSynchronization::TableBtnClick()
{
    WithFocusedProject([](const QString& Name) {
        const TSyncPageModel Model(lxSetup->Session());
        std::optional<TSyncTablesInput> Input;
        {
            const TWaitCursor Wait;
            Input = Model.LoadTables(Name);
        }
        if (!Input)
            return;
        if (!TSyncTablesDlg::Execute(Input->Cfg, Input->ServerId, Input->Servers, Input->TableNames,
                Input->Tables, lxSetup))
            return;
        const TWaitCursor Wait;
        Model.SetTables(Name, Input->Tables);
    });
}

void TlxSetupSynchronization::StatBtnClick()
{
    if (!Connected())
        return;
    QStringList Projects;
    for (const TSyncProjectRow& Row : Rows())
        Projects << Row.ProjectName;
    THtmlReport Report(QStringLiteral("Statistika synchronizace"));
    TSyncPageModel(lxSetup->Session()).Statistics(Report, Projects);
    if (ShowReport)
        ShowReport(Report);
}

void TlxSetupSynchronization::CommonRestartBtnClick()
{
    if (Connected())
        TSyncPageModel(lxSetup->Session()).RestartModule();
}

void TlxSetupSynchronization::CommonCfgBtnClick()
{
    if (!Connected())
        return;
    const TSyncPageModel Model(lxSetup->Session());
    TSyncCommonCfg Cfg = Model.GetCommonCfg();
    const std::uint16_t OldPort = Cfg.Port;
    std::uint8_t LogLevel = Cfg.LogLevel;
    int MaxDownloads = Cfg.MaxDownloads.value_or(*kSyncCommonCfgDefault.MaxDownloads);
    TInputEditDlg Dialog(lxSetup);
    Dialog.AddWord(QStringLiteral("Port"), 60, Cfg.Port, 0, 9999, 0, QString(), TInputParams {ipRequired});
    Dialog.AddInteger(QStringLiteral("Max. procesů pro stahování"), 60, MaxDownloads, 1, 12, 1);
    Dialog.AddCombo(QStringLiteral("Úroveň zpráv"), 120, LogLevel,
        QStringList(MsgTypeCaptions.begin(), MsgTypeCaptions.end()));
    if (!Dialog.Execute(QStringLiteral("Společné nastavení synchronizace")))
        return;
    // A list left without a choice keeps the level it had.
    if (LogLevel <= mtDbg)
        Cfg.LogLevel = TMsgType(LogLevel);
    Cfg.MaxDownloads = MaxDownloads;
    Model.SetCommonCfg(Cfg);
    if (Cfg.Port != OldPort)
        MessageWarning(QStringLiteral("Pro provedení změn je třeba modul restartovat"), {}, 0);
}

void TlxSetupSynchronization::LogClearBtnClick()
{
    if (!Connected())
        return;
    const TlxSession& Session = lxSetup->Session();
    if (!Session.Call([](LumerixController& Server, TCID Id, const QString& Auth) {
            Server.SyncLogClearCounter(Id, Auth);
        }))
        return;
    FPoll.Reset();
    FLogEdi->clear();
}
