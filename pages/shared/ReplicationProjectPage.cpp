/*
 * Builds a replication page's common layout: a vertical splitter holding the project tree with a
 * button column beside it, above the module's log panel. The constructor makes the project
 * buttons; BuildListAndLog then adds the module buttons, the tree and the log, and wires each
 * button to its handler as an action. FPoll, set up from the page's configuration, keeps the log
 * position that ResetLog clears when the page is shown. Showing, updating and the settings calls
 * reach the connection and session through the main window lxSetup.
 */
#include "pages/shared/ReplicationProjectPage.h"

#include "console/TlxSetup.h"
#include "foundation/IniFile.h"
#include "foundation/Tokens.h"
#include "pages/shared/PageParts.h"
#include "ui/controls/TcrMemo.h"
#include "ui/forms/Messages.h"
#include "ui/reports/HtmlReport.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

TlxReplicationPage::TlxReplicationPage(QWidget* Owner, const TReplicationPageCfg& Page, const QString& DeleteHint,
    const QString& ModuleRestartHint)
    : TlxBaseSetupFrame(Owner)
    , FPage(Page)
    , FModuleRestartHint(ModuleRestartHint)
    , FPoll(Page.AfterFailedQuery, Page.StateQuery)
{
    resize(900, 560);
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);

    // The project list with the buttons beside it, above the module's log.
    FSplit = new QSplitter(Qt::Vertical, this);
    FSplit->setObjectName(QStringLiteral("Splitter"));
    FTop = new QWidget(FSplit);
    auto* Tools = new QFrame(FTop);
    Tools->setObjectName(QStringLiteral("ButtonPanel"));
    FTools = Tools;
    FButtons = new QVBoxLayout(Tools);
    FButtons->setContentsMargins(4, 4, 4, 4);
    FButtons->setSpacing(3);
    FProjectAddBtn = ImageButton(Tools, "ProjectAddBtn", "Přidat", "Přidání nového projektu", 132);
    FProjectDeleteBtn = ImageButton(Tools, "ProjectDeleteBtn", "Odebrat", DeleteHint, 134);
    FProjectEditBtn = ImageButton(Tools, "ProjectEditBtn", "Nastavení", "Nastavit projekt", 133);
    // Only the splitter takes the page column's extra height.
    Layout->addWidget(FSplit, 1);

    ShowReport = [](THtmlReport& Report) { Report.Show(); };
}

// This must run before DoOnShow, LoadConfiguration or EnableSharedButtons, because FTree, FLogEdi
// and FLogClearBtn stay null until it has run.
void TlxReplicationPage::BuildListAndLog(
    std::span<const QString> Headers, std::span<const int> Widths, std::initializer_list<int> RightAligned)
{
    FCommonRestartBtn = ImageButton(FTools, "CommonRestartBtn", "Restart", FModuleRestartHint, 238);
    FCommonCfgBtn = ImageButton(FTools, "CommonCfgBtn", "Nastavení", "Společná nastavení modulu", 72);
    // The module's own buttons stand apart at the bottom.
    FButtons->addStretch(1);
    AddReplicationButtonGroup(*FButtons, {FCommonRestartBtn, FCommonCfgBtn});

    auto* TopLayout = new QHBoxLayout(FTop);
    TopLayout->setContentsMargins(0, 0, 0, 0);
    TopLayout->setSpacing(4);
    FTree = new TcrTreeView(FTop);
    FTree->setObjectName(QStringLiteral("Tree"));
    SetupReplicationTree(*FTree, Headers, Widths, RightAligned);
    TopLayout->addWidget(FTree, 1);
    TopLayout->addWidget(FTools);

    const TReplicationLogPanel Log = BuildReplicationLogPanel(FSplit);
    FLogEdi = Log.Log;
    FLogCountEdi = Log.Counters;
    FLogClearBtn = Log.ClearBtn;
    // Adding both panes again fixes their order regardless of how they were created: the list is
    // at index 0 and the log at 1, which the 3-to-1 stretch factors below then size.
    FSplit->addWidget(FTop);
    FSplit->addWidget(Log.Panel);
    FSplit->setStretchFactor(0, 3);
    FSplit->setStretchFactor(1, 1);

    ConnectActions<TlxReplicationPage>({
        {FProjectAddBtn, &TlxReplicationPage::ProjectAddBtnClick},
        {FProjectDeleteBtn, &TlxReplicationPage::ProjectDeleteBtnClick},
        {FProjectEditBtn, &TlxReplicationPage::ProjectEditBtnClick},
        {FCommonRestartBtn, &TlxReplicationPage::CommonRestartBtnClick},
        {FCommonCfgBtn, &TlxReplicationPage::CommonCfgBtnClick},
        {FLogClearBtn, &TlxReplicationPage::LogClearBtnClick},
    });
}

TlxReplicationPage::~TlxReplicationPage() = default;

void TlxReplicationPage::DoOnShow()
{
    ResetLog();
    if (FPage.UpdateOnShow) {
        RefreshInfo();
        UpdateButtons();
    }
}

void TlxReplicationPage::DoOnUpdateControls()
{
    // Not connected, the poll asks nothing and empties the page.
    if (!Connected())
        RefreshInfo();
    UpdateButtons();
}

void TlxReplicationPage::LoadConfiguration(TCustomIniFile& Cfg)
{
    FTree->LoadHeaderLayout(Cfg, ClassName());
    RestoreReplicationLogHeight(*FSplit, Cfg, ClassName(), *FLogEdi);
    UpdateButtons();
}

void TlxReplicationPage::SaveConfiguration(TCustomIniFile& Cfg)
{
    FTree->SaveHeaderLayout(Cfg, ClassName());
    SaveReplicationLogHeight(*FSplit, Cfg, ClassName(), *FLogEdi);
}

bool TlxReplicationPage::Connected()
{
    // With no main window the page counts as not connected.
    return lxSetup && lxSetup->Connected();
}

const TlxSession& TlxReplicationPage::Session()
{
    // This dereferences lxSetup, so call it only while Connected() is true.
    return lxSetup->Session();
}

QWidget* TlxReplicationPage::DialogOwner()
{
    return lxSetup;
}

bool TlxReplicationPage::ConfirmRemove(const QString& Name)
{
    return MessageQuestion("Odebrat projekt " + MessageText(Name) + "?");
}

void TlxReplicationPage::ResetLog()
{
    FPoll.Reset();
    FLogEdi->clear();
}

void TlxReplicationPage::EnableSharedButtons(bool Connected, bool ProjectFocused)
{
    for (QWidget* Control : std::initializer_list<QWidget*> {
             FProjectAddBtn, FLogClearBtn, FCommonRestartBtn, FCommonCfgBtn, FTree})
        Control->setEnabled(Connected);
    // Delete and edit follow only whether a project is focused, not Connected.
    FProjectDeleteBtn->setEnabled(ProjectFocused);
    FProjectEditBtn->setEnabled(ProjectFocused);
}

// Unlike a read, the click runs as an action, so leaving the page, a login and the close wait for
// it.
void TlxReplicationPage::ConnectAction(QPushButton* Button, const std::function<void()>& Action)
{
    // An action of the page: its calls wait without holding the window.
    connect(Button, &QPushButton::clicked, this, [this, Action] { TlxSession::Act(this, Action); });
}
