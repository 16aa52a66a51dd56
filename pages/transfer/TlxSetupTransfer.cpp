/*
 * Builds the transfer page on the shared replication-project page, adding a Run button, a
 * Statistics button and the project list's column widths. UpdateButtons derives every button's
 * enabled state from TransferButtonStates, using the connection and the focused row. Run and
 * Statistics act on the focused project's name through WithFocusedProject, and each call builds
 * its own model from the session. CommonCfgBtnClick reads the module's shared settings, edits them
 * in a dialog and writes them back only on OK.
 */
#include "pages/transfer/TlxSetupTransfer.h"

#include "console/TlxSetup.h"
#include "foundation/Task.h"
#include "pages/shared/PageParts.h"
#include "pages/shared/ReplicationCommonCfgDlg.h"
#include "ui/reports/HtmlReport.h"
#include "ui/style/AplikRes.h"
#include "ui/style/WaitCursor.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One width per column, in the order of TransferColumnHeaders.
constexpr int kColumnWidths[tcColumnCount] = {140, 140, 140, 90, 90};

}  // namespace

TlxSetupTransfer::TlxSetupTransfer(QWidget* Owner)
    : TlxReplicationProjectPage(Owner, TransferReplicationPage, QStringLiteral("Odebrat projekt"),
        QStringLiteral("Zastaví a znovu spustí modul přenosu dat"))
{
    QWidget* Tools = ButtonPanel();
    FAccomplishBtn = ImageButton(Tools, "AccomplishBtn", "Spustit", "Spustit projekt ručně", 199);
    FProjectStatBtn = ImageButton(Tools, "ProjectStatBtn", "Statistika", "Statistika projektu", 63);
    QVBoxLayout& Buttons = ButtonColumn();
    AddReplicationButtonGroup(Buttons, {ProjectAddButton(), ProjectDeleteButton(), ProjectEditButton()});
    AddReplicationButtonGroup(Buttons, {FAccomplishBtn, FProjectStatBtn});

    BuildProjectList(TransferColumnHeaders, kColumnWidths, {tcIncome, tcOutcome});

    ConnectActions<TlxSetupTransfer>({
        {FAccomplishBtn, &TlxSetupTransfer::AccomplishBtnClick},
    });
    // The project's statistics are only read and shown.
    ReadOnClick(FProjectStatBtn, this, &TlxSetupTransfer::ProjectStatBtnClick);
    // Sets the initial enabled states before any row is focused or any poll has run.
    UpdateButtons();
}

TlxSetupTransfer::~TlxSetupTransfer() = default;

void TlxSetupTransfer::UpdateButtons()
{
    const TTransferButtonStates States = TransferButtonStates(Connected(), FocusedRow());
    EnableSharedButtons(States.Connected, States.Project);
    FProjectStatBtn->setEnabled(States.Project);
    FAccomplishBtn->setEnabled(States.Accomplish);
}

void TlxSetupTransfer::AccomplishBtnClick()
{
    WithFocusedProject([](const QString& Name) { TTransferPageModel(Session()).Accomplish(Name); });
}

void TlxSetupTransfer::ProjectStatBtnClick()
{
    WithFocusedProject([this](const QString& Name) {
        // A failed query is shown and the report still follows, with zeros.
        TTransferProjectStat Stat;
        // Guarded returns false when the query failed; Stat then keeps its zero values.
        const bool Read = TlxSetup::Guarded([&] {
            const TWaitCursor Wait;
            Stat = TTransferPageModel(Session()).Stat(Name);
        });
        // The page was left while the query waited: nobody waits for the report.
        if (!Read && TaskCancelled())
            return;
        THtmlReport Report(QStringLiteral("Statistika ") + Name);
        for (const QString& Line : TransferStatisticsLines(Name, Stat))
            Report.Add(Line);  // rich text: built from escaped parts
        // With no ShowReport handler, the report is built and then dropped.
        if (ShowReport)
            ShowReport(Report);
    });
}

void TlxSetupTransfer::CommonCfgBtnClick()
{
    // Without a connection, there are no settings to read.
    if (!Connected())
        return;
    const TTransferPageModel Model(Session());
    TTransferCommonCfg Cfg = Model.GetCommonCfg();
    // The default settings go to the dialog along with the read ones. On cancel nothing is written
    // back to the server.
    if (!EditReplicationCommonCfg(
            DialogOwner(), QStringLiteral("Společné nastavení přenosu"), Cfg, kTransferCommonCfgDefault))
        return;
    Model.SetCommonCfg(Cfg);
}
