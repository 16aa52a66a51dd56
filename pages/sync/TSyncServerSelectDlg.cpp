#include "pages/sync/TSyncServerSelectDlg.h"

#include "pages/shared/DialogKit.h"
#include "pages/sync/SyncTablesWidgets.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QApplication>
#include <QEvent>
#include <QScopedValueRollback>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

bool TSyncServerSelectDlg::Select(
    const QString& Caption, std::uint32_t& ServerId, const TSyncServerLicences& Servers, QWidget* Owner)
{
    TSyncServerSelectDlg Dialog(Servers, ServerId, Owner ? Owner : QApplication::activeModalWidget());
    Dialog.setWindowTitle(Caption);
    if (!Dialog.DoExecute())
        return false;
    ServerId = Dialog.SelectId();
    return true;
}

TSyncServerSelectDlg::TSyncServerSelectDlg(const TSyncServerLicences& Servers, std::uint32_t SelectId, QWidget* Owner)
    : TxForm(Owner)
    , FSelectId(SelectId)
    , FServers(Servers)
{
    setObjectName(QStringLiteral("SyncServerSelectDlg"));
    resize(560, 300);

    FTree = NewSyncServerTree(this, std::nullopt);
    FTree->OnDblClick = [this] { TreeDblClick(); };
    FTree->installEventFilter(this);
    QHBoxLayout* Buttons = OkCloseRow(*this, FOkBtn, FCancelBtn);
    connect(FOkBtn, &QToolButton::clicked, this, &QDialog::accept);
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(6, 6, 6, 6);
    Layout->addWidget(FTree, 1);
    Layout->addLayout(Buttons);
}

void TSyncServerSelectDlg::hideEvent(QHideEvent* Event)
{
    SaveDialogLayout(*this, *FTree, false);
    TxForm::hideEvent(Event);
}

void TSyncServerSelectDlg::showEvent(QShowEvent* Event)
{
    TxForm::showEvent(Event);
    if (FShown)
        return;
    FShown = true;
    FormShow();
}

void TSyncServerSelectDlg::FormShow()
{
    FillSyncServerTree(*FTree, FServers);
    // The stored body brings back the scrolled position; the focus is the given server's, not the
    // one focused last time.
    LoadDialogLayout(*this, *FTree, false);
    FTree->SetFocusedNode(TVtNode());
    FTree->Store().ClearSelection();
    for (TVtNode Node = FTree->GetFirst(); Node; Node = FTree->GetNext(Node))
        if (SyncServerOf(*FTree, Node).Id == FSelectId) {
            FTree->SetFocusedNode(Node);
            FTree->Store().SetSelected(Node, true);
            FTree->ScrollIntoView(Node, false);
            break;
        }
    // Only a move of the focus from here on chooses a server.
    FTree->OnFocusChanged = [this](TVtNode Node, int) {
        if (!FAutoFocus)
            FSelectId = Node ? SyncServerOf(*FTree, Node).Id : 0;
    };
    FTree->setFocus();
}

void TSyncServerSelectDlg::TreeDblClick()
{
    if (FTree->FocusedNode())
        accept();
}

bool TSyncServerSelectDlg::eventFilter(QObject* Watched, QEvent* Event)
{
    // A list without a focused row focuses its first row when it gets the keyboard focus; the
    // picker given a server that is not listed keeps no row focused until the user picks one.
    if (Watched != FTree || Event->type() != QEvent::FocusIn || FTree->FocusedNode())
        return TxForm::eventFilter(Watched, Event);
    const QScopedValueRollback Guard(FAutoFocus, true);
    static_cast<QObject*>(FTree)->event(Event);
    if (FTree->FocusedNode()) {
        FTree->SetFocusedNode(TVtNode());
        FTree->Store().ClearSelection();
    }
    return true;
}
