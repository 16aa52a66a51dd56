/*
 * Lets the user pick a table permission's kind with three radio buttons and tick servers in a
 * check-box tree built for this server; Execute runs it modally and copies the result back on OK.
 * The constructor builds the controls and wires radio clicks, tick changes, focus changes and
 * every context-menu action to UpdateControls. UpdateControls keeps the tree, the action states
 * and the count label in step with the kind and the ticks. The tree is filled, and its ticks are
 * set from the stored permission, by FormShow on the first show only. The header layout is loaded
 * after filling and saved on each hide.
 */
#include "pages/sync/TSyncAccessDlg.h"

#include "pages/shared/DialogKit.h"
#include "pages/sync/SyncTablesModel.h"
#include "pages/sync/SyncTablesWidgets.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

// The dialog lives on the stack; on cancel Permition is left untouched, on OK it is replaced by
// the permission rebuilt from the controls.
bool TSyncAccessDlg::Execute(const QString& Caption, TSyncTablePermition& Permition, std::uint32_t ServerId,
    const TSyncServerLicences& Servers, QWidget* Owner)
{
    TSyncAccessDlg Dialog(Permition, ServerId, Servers, Owner ? Owner : QApplication::activeModalWidget());
    Dialog.setWindowTitle(Caption);
    if (!Dialog.DoExecute())
        return false;
    Permition = Dialog.Permition();
    return true;
}

TSyncAccessDlg::TSyncAccessDlg(
    const TSyncTablePermition& Permition, std::uint32_t ServerId, const TSyncServerLicences& Servers, QWidget* Owner)
    : TxForm(Owner)
    , FPermition(Permition)
    , FServerId(ServerId)
    , FServers(Servers)
{
    setObjectName(QStringLiteral("SyncAccessDlg"));
    resize(600, 360);

    // Captions are indexed by the kind, so each button's text matches the kind that Kind() maps it
    // to.
    FKindCommonEdi = new QRadioButton(SyncTablePermitionKindCaptions[stpkCommon], this);
    FKindCommonEdi->setObjectName(QStringLiteral("KindCommonEdi"));
    FKindGrantedEdi = new QRadioButton(SyncTablePermitionKindCaptions[stpkGranted], this);
    FKindGrantedEdi->setObjectName(QStringLiteral("KindGrantedEdi"));
    FKindDeniedEdi = new QRadioButton(SyncTablePermitionKindCaptions[stpkDenied], this);
    FKindDeniedEdi->setObjectName(QStringLiteral("KindDeniedEdi"));
    // Each radio click re-runs UpdateControls, so the tree's enabled state follows the chosen
    // kind.
    for (QRadioButton* Radio : {FKindCommonEdi, FKindGrantedEdi, FKindDeniedEdi})
        connect(Radio, &QRadioButton::clicked, this, [this] { UpdateControls(); });

    // Check support is switched on here; FormShow gives every node a check box only once the tree
    // has been filled.
    FTree = NewSyncServerTree(this, FServerId);
    TVtTreeOptions Options = FTree->TreeOptions();
    Options.MiscOptions.Include(toCheckSupport);
    FTree->SetTreeOptions(Options);
    // Both a tick and a change of focused node refresh the count label and the action states.
    FTree->Store().OnChecked = [this](TVtNode) { UpdateControls(); };
    FTree->OnChange = [this](TVtNode) { UpdateControls(); };
    // A double click acts as the invert action, but only while that action is enabled, that is,
    // while at least one row is selected.
    FTree->OnDblClick = [this] {
        if (FInvertSelecMnu->isEnabled())
            FInvertSelecMnu->trigger();
    };
    // With ActionsContextMenu the tree's right-click menu lists the actions attached to it.
    FTree->setContextMenuPolicy(Qt::ActionsContextMenu);

    FSelectAllMnu = SyncMenuItem(FTree, "SelectAllMnu", QStringLiteral("Vybrat všechny servery"), {QKeySequence(Qt::CTRL | Qt::Key_A)});
    FInvertAllMnu = SyncMenuItem(FTree, "InvertAllMnu", QStringLiteral("Invertovat výběr"), {QKeySequence(Qt::CTRL | Qt::Key_B)});
    FInsertSelectMnu = SyncMenuItem(FTree, "InsertSelectMnu", QStringLiteral("Přidat vybrané servery"), {QKeySequence(Qt::Key_Insert)});
    FInvertSelecMnu = SyncMenuItem(
        FTree, "InvertSelecMnu", QStringLiteral("Změnit přiřazení vybraných serveru"), {QKeySequence(Qt::Key_Space)});
    FRemoveSelectMnu = SyncMenuItem(FTree, "RemoveSelectMnu", QStringLiteral("Odebrat vybrané servery"), {QKeySequence(Qt::Key_Delete)});
    // Select all and invert change the selection, not the ticks, so UpdateControls must run
    // afterwards to enable the selection actions.
    connect(FSelectAllMnu, &QAction::triggered, this, [this] {
        FTree->SelectAll();
        UpdateControls();
    });
    connect(FInvertAllMnu, &QAction::triggered, this, [this] {
        FTree->InvertSelection();
        UpdateControls();
    });
    // Insert ticks, Space inverts and Delete unticks the selected rows; nullopt makes each row
    // flip from its own state.
    connect(FInsertSelectMnu, &QAction::triggered, this, [this] { TickSelected(true); });
    connect(FInvertSelecMnu, &QAction::triggered, this, [this] { TickSelected(std::nullopt); });
    connect(FRemoveSelectMnu, &QAction::triggered, this, [this] { TickSelected(false); });

    FSelectCountEdi = new QLabel(this);
    FSelectCountEdi->setObjectName(QStringLiteral("SelectCountEdi"));
    FSelectCountEdi->setTextFormat(Qt::PlainText);
    // OkCloseRow fills FOkBtn and FCancelBtn; only OK is connected here, to accept.
    QHBoxLayout* Buttons = OkCloseRow(*this, FOkBtn, FCancelBtn);
    connect(FOkBtn, &QToolButton::clicked, this, &QDialog::accept);
    // Index 0 puts the count label at the left of the button row.
    Buttons->insertWidget(0, FSelectCountEdi);

    auto* Kinds = new QHBoxLayout;
    Kinds->addWidget(FKindCommonEdi);
    Kinds->addWidget(FKindGrantedEdi);
    Kinds->addWidget(FKindDeniedEdi);
    Kinds->addStretch(1);
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(6, 6, 6, 6);
    Layout->addLayout(Kinds);
    Layout->addWidget(FTree, 1);
    Layout->addLayout(Buttons);
}

// The header layout is saved on every hide, before the base handling.
void TSyncAccessDlg::hideEvent(QHideEvent* Event)
{
    SaveDialogHeaderLayout(*this, *FTree);
    TxForm::hideEvent(Event);
}

// A dialog can be shown more than once, so FShown makes FormShow run only on the first show, after
// the base handling.
void TSyncAccessDlg::showEvent(QShowEvent* Event)
{
    TxForm::showEvent(Event);
    if (FShown)
        return;
    FShown = true;
    FormShow();
}

void TSyncAccessDlg::FormShow()
{
    // Any kind other than granted or denied shows as common.
    switch (FPermition.Kind) {
    case stpkGranted:
        FKindGrantedEdi->setChecked(true);
        break;
    case stpkDenied:
        FKindDeniedEdi->setChecked(true);
        break;
    default:
        FKindCommonEdi->setChecked(true);
        break;
    }
    // Each node is ticked when one of these texts parses to its server's id. For example, Servers
    // {3, 7} ticks the rows of servers 3 and 7. An id with no row ticks nothing, and Permition()
    // will not return it, because it reads ids only from nodes.
    const QStringList Ticked = SyncServerIdTexts(FPermition.Servers);
    // The tree is filled before the saved header layout is loaded.
    FillSyncServerTree(*FTree, FServers);
    LoadDialogHeaderLayout(*this, *FTree);
    for (TVtNode Node = FTree->GetFirst(); Node; Node = FTree->GetNext(Node)) {
        FTree->Store().SetCheckType(Node, ctCheckBox);
        const bool Checked = std::any_of(Ticked.begin(), Ticked.end(), [&](const QString& Id) {
            return SyncServerIdValue(Id) == SyncServerOf(*FTree, Node).Id;
        });
        FTree->Store().SetCheckStateDirect(Node, Checked ? csCheckedNormal : csUncheckedNormal);
    }
    // When the tree has a row, the first one is focused and selected, so the selection actions
    // start enabled and Space works at once.
    if (const TVtNode First = FTree->GetFirst()) {
        FTree->SetFocusedNode(First);
        FTree->Store().SetSelected(First, true);
    }
    UpdateControls();
    // The tree is disabled for the common kind, and then it takes no focus.
    if (FTree->isEnabled())
        FTree->setFocus();
}

// Granted is tested before denied; common is also the fallback when no button is checked.
TSyncTablePermitionKind TSyncAccessDlg::Kind() const
{
    if (FKindGrantedEdi->isChecked())
        return stpkGranted;
    if (FKindDeniedEdi->isChecked())
        return stpkDenied;
    return stpkCommon;
}

// Counts ticked nodes over the whole tree, whatever the chosen kind.
int TSyncAccessDlg::TickedCount() const
{
    int Count = 0;
    for (TVtNode Node = FTree->GetFirst(); Node; Node = FTree->GetNext(Node))
        Count += IsChecked(FTree->Store().CheckState(Node)) ? 1 : 0;
    return Count;
}

// Ids are gathered in tree order from ticked nodes only; SyncAccessResult combines them with the
// kind.
TSyncTablePermition TSyncAccessDlg::Permition() const
{
    std::vector<std::uint32_t> Ticked;
    for (TVtNode Node = FTree->GetFirst(); Node; Node = FTree->GetNext(Node))
        if (IsChecked(FTree->Store().CheckState(Node)))
            Ticked.push_back(SyncServerOf(*FTree, Node).Id);
    return SyncAccessResult(Kind(), Ticked);
}

// The tree is disabled for the common kind, but its ticks stay and still count. With 3 rows and
// none selected, select all and invert all are enabled and the three selection actions are
// disabled.
void TSyncAccessDlg::UpdateControls()
{
    const TSyncTablePermitionKind Checked = Kind();
    FTree->setEnabled(Checked != stpkCommon);
    const bool HasRows = FTree->RootNodeCount() > 0;
    const bool HasSelection = FTree->SelectedCount() > 0;
    FSelectAllMnu->setEnabled(HasRows);
    FInvertAllMnu->setEnabled(HasRows);
    FInsertSelectMnu->setEnabled(HasSelection);
    FInvertSelecMnu->setEnabled(HasSelection);
    FRemoveSelectMnu->setEnabled(HasSelection);
    FSelectCountEdi->setText(SyncAccessCountText(Checked, TickedCount()));
}

void TSyncAccessDlg::TickSelected(std::optional<bool> Value)
{
    // With Value empty, a selection of ticked A and unticked B becomes unticked A and ticked B.
    // InvalidateNode repaints each changed row.
    for (const TVtNode Node : FTree->Selection()) {
        const bool Checked = Value.value_or(!IsChecked(FTree->Store().CheckState(Node)));
        FTree->Store().SetCheckStateDirect(Node, Checked ? csCheckedNormal : csUncheckedNormal);
        FTree->InvalidateNode(Node);
    }
    UpdateControls();
}
