#include "pages/transfer/TlxSetupTransfer.h"

#include "console/TlxSetup.h"
#include "foundation/Exception.h"
#include "foundation/IniFile.h"
#include "foundation/Tokens.h"
#include "pages/shared/PageParts.h"
#include "pages/shared/ReplicationView.h"
#include "pages/transfer/TTransferProjectCfgDlg.h"
#include "pages/transfer/TransferCodecs.h"
#include "pages/transfer/TransferPageModel.h"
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

constexpr int kColumnWidths[tcColumnCount] = {140, 140, 140, 90, 90};

}  // namespace

TlxSetupTransfer::TlxSetupTransfer(QWidget* Owner)
    : TlxBaseSetupFrame(Owner)
    , FPoll(TransferReplicationPage.AfterFailedQuery)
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
    FProjectDeleteBtn = ImageButton(Tools, "ProjectDeleteBtn", "Odebrat", "Odebrat projekt", 134);
    FProjectEditBtn = ImageButton(Tools, "ProjectEditBtn", "Nastavení", "Nastavit projekt", 133);
    FAccomplishBtn = ImageButton(Tools, "AccomplishBtn", "Spustit", "Spustit projekt ručně", 199);
    FProjectStatBtn = ImageButton(Tools, "ProjectStatBtn", "Statistika", "Statistika projektu", 63);
    FCommonRestartBtn = ImageButton(Tools, "CommonRestartBtn", "Restart",
        "Zastaví a znovu spustí modul přenosu dat", 238);
    FCommonCfgBtn = ImageButton(Tools, "CommonCfgBtn", "Nastavení", "Společná nastavení modulu", 72);
    AddReplicationButtonGroup(*Buttons, {FProjectAddBtn, FProjectDeleteBtn, FProjectEditBtn});
    AddReplicationButtonGroup(*Buttons, {FAccomplishBtn, FProjectStatBtn});
    // The module's own buttons stand apart at the bottom.
    Buttons->addStretch(1);
    AddReplicationButtonGroup(*Buttons, {FCommonRestartBtn, FCommonCfgBtn});

    FTree = new TcrTreeView(Top);
    FTree->setObjectName(QStringLiteral("Tree"));
    FTree->Store().SetNodeDataType<TTransferProjectRow>();
    SetupReplicationTree(*FTree, TransferColumnHeaders, kColumnWidths, {tcIncome, tcOutcome});
    FTree->OnGetText = [this](TVtNode Node, int Column, TVtTextType, QString& Text) {
        Text = TransferCellText(FTree->NodeData<TTransferProjectRow>(Node), Column);
    };
    FTree->OnGetImageIndex = [this](TVtNode Node, TVtImageKind Kind, int Column, bool&, int& Image) {
        if (Kind == ikNormal || Kind == ikSelected)
            Image = TransferCellImage(FTree->NodeData<TTransferProjectRow>(Node), Column);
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

    const std::pair<QPushButton*, void (TlxSetupTransfer::*)()> Actions[] = {
        {FProjectAddBtn, &TlxSetupTransfer::ProjectAddBtnClick},
        {FProjectDeleteBtn, &TlxSetupTransfer::ProjectDeleteBtnClick},
        {FProjectEditBtn, &TlxSetupTransfer::ProjectEditBtnClick},
        {FAccomplishBtn, &TlxSetupTransfer::AccomplishBtnClick},
        {FProjectStatBtn, &TlxSetupTransfer::ProjectStatBtnClick},
        {FCommonRestartBtn, &TlxSetupTransfer::CommonRestartBtnClick},
        {FCommonCfgBtn, &TlxSetupTransfer::CommonCfgBtnClick},
        {FLogClearBtn, &TlxSetupTransfer::LogClearBtnClick},
    };
    for (const auto& [Button, Action] : Actions)
        connect(Button, &QPushButton::clicked, this,
            [this, Action = Action] { TlxSetup::Guarded([this, Action] { (this->*Action)(); }); });
    UpdateButtons();
}

TlxSetupTransfer::~TlxSetupTransfer() = default;

void TlxSetupTransfer::DoOnShow()
{
    FPoll.Reset();
    FLogEdi->clear();
}

void TlxSetupTransfer::DoOnUpdateControls()
{
    RefreshInfo();
    UpdateButtons();
}

void TlxSetupTransfer::LoadConfiguration(TCustomIniFile& Cfg)
{
    FTree->LoadHeaderLayout(Cfg, ClassName());
    if (auto* Split = findChild<QSplitter*>(QStringLiteral("Splitter")))
        RestoreReplicationLogHeight(*Split, Cfg, ClassName(), *FLogEdi);
    UpdateButtons();
}

void TlxSetupTransfer::SaveConfiguration(TCustomIniFile& Cfg)
{
    FTree->SaveHeaderLayout(Cfg, ClassName());
    WriteLogEdiHeight(Cfg, ClassName(), FLogEdi->height());
}

bool TlxSetupTransfer::Connected() const
{
    return lxSetup && lxSetup->Connected();
}

void TlxSetupTransfer::RefreshInfo()
{
    const TReplicationTick Tick = FPoll.Tick(Connected(), [](int LogFromLine) {
        const TlxSession& Session = lxSetup->Session();
        return Session.Lumerix()->TransferInfo(Session.ClientId(), Session.Auth(), LogFromLine);
    });
    ShowReplicationTick(*FTree, Tick, &TransferProjectRowFromXml, *FLogEdi, *FLogCountEdi);
}

void TlxSetupTransfer::UpdateButtons()
{
    const TTransferButtonStates States
        = TransferButtonStates(Connected(), FocusedReplicationRow<TTransferProjectRow>(*FTree));
    for (QWidget* Control : std::initializer_list<QWidget*> {
             FProjectAddBtn, FLogClearBtn, FCommonRestartBtn, FCommonCfgBtn, FTree})
        Control->setEnabled(States.Connected);
    for (QPushButton* Button : {FProjectDeleteBtn, FProjectEditBtn, FProjectStatBtn})
        Button->setEnabled(States.Project);
    FAccomplishBtn->setEnabled(States.Accomplish);
}

std::vector<TTransferProjectRow> TlxSetupTransfer::Rows() const
{
    return ReplicationRows<TTransferProjectRow>(*FTree);
}

QString TlxSetupTransfer::CellText(int Index, int Column) const
{
    const TTransferProjectRow* Row = ReplicationRowAt<TTransferProjectRow>(*FTree, Index);
    return Row ? TransferCellText(*Row, Column) : QString();
}

int TlxSetupTransfer::CellImage(int Index, int Column) const
{
    const TTransferProjectRow* Row = ReplicationRowAt<TTransferProjectRow>(*FTree, Index);
    return Row ? TransferCellImage(*Row, Column) : -1;
}

QString TlxSetupTransfer::FocusedProject() const
{
    return FocusedReplicationProject<TTransferProjectRow>(*FTree);
}

void TlxSetupTransfer::FocusProject(const QString& Name)
{
    FocusReplicationRow(*FTree, ReplicationRowOfProject(Rows(), Name));
    UpdateButtons();
}

void TlxSetupTransfer::WithFocusedProject(const std::function<void(const QString& Name)>& Action)
{
    const QString Name = FocusedProject();
    if (!Name.isEmpty() && Connected())
        Action(Name);
}

void TlxSetupTransfer::ProjectAddBtnClick()
{
    if (!Connected())
        return;
    TTransferProjectCfg Cfg = TransferProjectCfgDefault;
    if (TTransferProjectCfgDlg::Execute(Cfg, lxSetup))
        TTransferPageModel(lxSetup->Session()).Add(Cfg);
}

void TlxSetupTransfer::ProjectDeleteBtnClick()
{
    WithFocusedProject([](const QString& Name) {
        if (MessageQuestion(QStringLiteral("Odebrat projekt ") + HtmlEncode(Name) + QLatin1Char('?')))
            TTransferPageModel(lxSetup->Session()).Remove(Name);
    });
}

void TlxSetupTransfer::ProjectEditBtnClick()
{
    WithFocusedProject([](const QString& Name) {
        const TTransferPageModel Model(lxSetup->Session());
        TTransferProjectCfg Cfg;
        {
            const TWaitCursor Wait;
            Cfg = Model.GetCfg(Name);
        }
        // A project renamed in the dialog is still addressed by the name it had.
        if (TTransferProjectCfgDlg::Execute(Cfg, lxSetup))
            Model.SetCfg(Name, Cfg);
    });
}

void TlxSetupTransfer::AccomplishBtnClick()
{
    WithFocusedProject([](const QString& Name) { TTransferPageModel(lxSetup->Session()).Accomplish(Name); });
}

void TlxSetupTransfer::ProjectStatBtnClick()
{
    WithFocusedProject([this](const QString& Name) {
        // A failed query is shown and the report still follows, with zeros.
        TTransferProjectStat Stat;
        TlxSetup::Guarded([&] {
            const TWaitCursor Wait;
            Stat = TTransferPageModel(lxSetup->Session()).Stat(Name);
        });
        THtmlReport Report(QStringLiteral("Statistika ") + Name);
        for (const QString& Line : TransferStatisticsLines(Name, Stat))
            Report.Add(Line);
        if (ShowReport)
            ShowReport(Report);
    });
}

void TlxSetupTransfer::CommonRestartBtnClick()
{
    if (Connected())
        TTransferPageModel(lxSetup->Session()).RestartModule();
}

void TlxSetupTransfer::CommonCfgBtnClick()
{
    if (!Connected())
        return;
    const TTransferPageModel Model(lxSetup->Session());
    TTransferCommonCfg Cfg = Model.GetCommonCfg();
    std::uint8_t LogLevel = Cfg.LogLevel;
    TInputEditDlg Dialog(lxSetup);
    Dialog.AddWord(QStringLiteral("Port"), 60, Cfg.Port, 0, 9999, 0, QString(), TInputParams {ipRequired});
    Dialog.AddCombo(QStringLiteral("Úroveň zpráv"), 120, LogLevel,
        QStringList(MsgTypeCaptions.begin(), MsgTypeCaptions.end()));
    if (!Dialog.Execute(QStringLiteral("Společné nastavení přenosu")))
        return;
    // A list left without a choice keeps the level it had.
    if (LogLevel <= mtDbg)
        Cfg.LogLevel = TMsgType(LogLevel);
    Model.SetCommonCfg(Cfg);
}

void TlxSetupTransfer::LogClearBtnClick()
{
    if (!Connected())
        return;
    TTransferPageModel(lxSetup->Session()).ClearCounters();
    FPoll.Reset();
    FLogEdi->clear();
}
