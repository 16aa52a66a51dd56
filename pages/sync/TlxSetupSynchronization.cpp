/*
 * Builds the synchronisation page. Its own tool buttons join the shared project buttons in three
 * groups. The project list gets its column widths and a cell colouring, and each button is
 * connected to a handler. The project handlers go through WithFocusedProject, which hands them the
 * focused project's name. Each handler builds a fresh TSyncPageModel on the session to make its
 * calls. UpdateButtons takes every enabled state from one TSyncButtonStates value, worked out from
 * the connection and the focused row.
 */
#include "pages/sync/TlxSetupSynchronization.h"

#include "pages/shared/PageParts.h"
#include "pages/shared/ReplicationCommonCfgDlg.h"
#include "pages/sync/TSyncServersDlg.h"
#include "pages/sync/TSyncTablesDlg.h"
#include "ui/dialogs/InputEditDlg.h"
#include "ui/forms/Messages.h"
#include "ui/reports/HtmlReport.h"
#include "ui/style/AplikRes.h"
#include "ui/style/WaitCursor.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One width per list column, in header order; more values than scColumnCount would not compile,
// and any missing value is zero.
constexpr int kColumnWidths[scColumnCount] = {140, 170, 120, 100, 100, 70, 100, 100, 110, 110, 200};

}  // namespace

TlxSetupSynchronization::TlxSetupSynchronization(QWidget* Owner)
    : TlxReplicationProjectPage(
        Owner, SyncReplicationPage, QString(), QStringLiteral("Zastaví a znovu spustí modul synchronizace"))
{
    // The tool buttons are made on the button panel first, so the groups in the button column
    // below can place them.
    QWidget* Tools = ButtonPanel();
    FEstablishBtn = ImageButton(Tools, "EstablishBtn", "Zahájit", "Zahájit nové sdílení", 150);
    FRestartBtn = ImageButton(Tools, "RestartBtn", "Restart", "Restart projektu", 238);
    FTableBtn = ImageButton(Tools, "TableBtn", "Tabulky", "Tabulky sdílení", 128);
    FProjectServersBtn = ImageButton(Tools, "ProjectServersBtn", "Servery", QString(), 503);
    FUsersBtn = ImageButton(Tools, "UsersBtn", "Uživatelé", QString(), 126);
    FMsgBtn = ImageButton(Tools, "MsgBtn", "Zpráva", "Poslat zprávu všem připojeným uživatelům projektu", 184);
    FStatBtn = ImageButton(Tools, "StatBtn", "Statistika", QString(), 63);
    QVBoxLayout& Buttons = ButtonColumn();
    // Three groups: the project's lifetime with the shared add, delete and edit buttons, then
    // tables, servers, users and message, then statistics.
    AddReplicationButtonGroup(Buttons,
        {ProjectAddButton(), ProjectDeleteButton(), ProjectEditButton(), FEstablishBtn, FRestartBtn});
    AddReplicationButtonGroup(Buttons, {FTableBtn, FProjectServersBtn, FUsersBtn, FMsgBtn});
    AddReplicationButtonGroup(Buttons, {FStatBtn});

    BuildProjectList(SyncColumnHeaders, kColumnWidths, {scIncome, scOutcome, scActions, scSent, scWaiting});
    TcrTreeView* List = Tree();
    // Colours a cell only when SyncCellColor returns a colour for the row's data, the column and
    // the current time; otherwise the cell keeps its default look.
    List->OnPaintText = [List](TVtNode Node, int Column, TVtTextType, TVtCellLook& Look) {
        if (const auto Color = SyncCellColor(List->NodeData<TSyncProjectRow>(Node), Column, Now()))
            Look.Color = *Color;
    };

    ConnectActions<TlxSetupSynchronization>({
        {FEstablishBtn, &TlxSetupSynchronization::EstablishBtnClick},
        {FRestartBtn, &TlxSetupSynchronization::RestartBtnClick},
        {FTableBtn, &TlxSetupSynchronization::TableBtnClick},
        {FProjectServersBtn, &TlxSetupSynchronization::ProjectServersBtnClick},
        {FUsersBtn, &TlxSetupSynchronization::UsersBtnClick},
        {FMsgBtn, &TlxSetupSynchronization::MsgBtnClick},
    });
    // The statistics are only read and shown.
    ReadOnClick(FStatBtn, this, &TlxSetupSynchronization::StatBtnClick);
    // Sets the first enabled states before any connection or focus change updates them.
    UpdateButtons();
}

TlxSetupSynchronization::~TlxSetupSynchronization() = default;

void TlxSetupSynchronization::UpdateButtons()
{
    // One snapshot of the states keeps all buttons in step with the same connection and focus.
    const TSyncButtonStates States = SyncButtonStates(Connected(), FocusedRow());
    EnableSharedButtons(States.Connected, States.Project);
    FStatBtn->setEnabled(States.Connected);
    // Establish and restart need only a focused project; tables, users and message need
    // States.Running, and the servers dialog has its own flag.
    for (QPushButton* Button : {FEstablishBtn, FRestartBtn})
        Button->setEnabled(States.Project);
    for (QPushButton* Button : {FTableBtn, FUsersBtn, FMsgBtn})
        Button->setEnabled(States.Running);
    FProjectServersBtn->setEnabled(States.Servers);
}

void TlxSetupSynchronization::EstablishBtnClick()
{
    WithFocusedProject([](const QString& Name) { TSyncPageModel(Session()).Establish(Name); });
}

void TlxSetupSynchronization::RestartBtnClick()
{
    WithFocusedProject([](const QString& Name) { TSyncPageModel(Session()).Restart(Name); });
}

void TlxSetupSynchronization::UsersBtnClick()
{
    WithFocusedProject([](const QString& Name) { TSyncPageModel(Session()).Users(Name); });
}

void TlxSetupSynchronization::MsgBtnClick()
{
    WithFocusedProject([](const QString& Name) {
        QString Text;
        if (!TInputEditDlg::Execute(QStringLiteral("Poslat zprávu"), QStringLiteral("Text"), 200, 60,
                Text, TInputParams {ipRequired}))
            return;
        // Sent only when the input dialog was confirmed; the number the model returns is the count
        // shown in the info message.
        const int SendCount = TSyncPageModel(Session()).SendMessage(Name, Text);
        MessageInfo("Zpráva poslána " + MessageText(QString::number(SendCount))
            + " uživatelům");
    });
}

void TlxSetupSynchronization::ProjectServersBtnClick()
{
    WithFocusedProject([](const QString& Name) { TSyncServersDlg::Execute(ReadProjectCfg(Name), DialogOwner()); });
}

void TlxSetupSynchronization::TableBtnClick()
{
    WithFocusedProject([](const QString& Name) {
        const TSyncPageModel Model(Session());
        // LoadTables gives nothing when there is no application licence; then the warning is shown
        // and the dialog never opens.
        std::optional<TSyncTablesInput> Input;
        {
            const TWaitCursor Wait;
            Input = Model.LoadTables(Name);
        }
        // Told with the hourglass gone.
        if (!Input) {
            MessageWarning("Není zadána licence aplikace!", {}, 0);
            return;
        }
        // Execute writes the edited list into Input->Tables only on OK, so Cancel returns before
        // anything is saved.
        if (!TSyncTablesDlg::Execute(Input->Cfg, Input->ServerId, Input->Servers, Input->TableNames,
                Input->Tables, DialogOwner()))
            return;
        // This wait cursor lasts until the lambda returns and covers the save of the tables.
        const TWaitCursor Wait;
        Model.SetTables(Name, Input->Tables);
    });
}

void TlxSetupSynchronization::StatBtnClick()
{
    if (!Connected())
        return;
    QStringList Projects;
    // The statistics take every project row in the list, not just the focused one.
    for (const TSyncProjectRow& Row : Rows())
        Projects << Row.ProjectName;
    THtmlReport Report(QStringLiteral("Statistika synchronizace"));
    TSyncPageModel(Session()).Statistics(Report, Projects);
    // When ShowReport is unset, the report is built but not shown.
    if (ShowReport)
        ShowReport(Report);
}

void TlxSetupSynchronization::CommonCfgBtnClick()
{
    if (!Connected())
        return;
    const TSyncPageModel Model(Session());
    TSyncCommonCfg Cfg = Model.GetCommonCfg();
    // The old port tells afterwards whether a restart is needed: 5000 changed to 5001 brings the
    // warning, while any other edit is only saved.
    const std::uint16_t OldPort = Cfg.Port;
    if (!EditReplicationCommonCfg(
            DialogOwner(), QStringLiteral("Společné nastavení synchronizace"), Cfg, kSyncCommonCfgDefault))
        return;
    Model.SetCommonCfg(Cfg);
    if (Cfg.Port != OldPort)
        MessageWarning("Pro provedení změn je třeba modul restartovat", {}, 0);
}
