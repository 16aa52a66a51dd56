/*
 * Shows the partner servers of one synchronisation project in a flat list and lets the user
 * disconnect, remove or start a new sharing for the focused partner. FModel makes every server
 * call. Each tree node holds its own TSyncServerInfo, which the tree's callbacks turn into text,
 * images and colours through the SyncServerCell helpers. FServerTime, taken from the last load, is
 * passed to the text helper. The first show restores the header layout and starts RefreshBtnClick.
 * UpdateButtons enables the three action buttons together, from SyncServerActionsEnabled for the
 * focused row, whenever the focus moves, the dialog shows or an action ends.
 */
#include "pages/sync/TSyncServersDlg.h"

#include "console/TlxSetup.h"
#include "foundation/Task.h"
#include "foundation/Tokens.h"
#include "pages/shared/DialogKit.h"
#include "pages/shared/PageLists.h"
#include "platform/soap/SoapError.h"
#include "ui/forms/CallWait.h"
#include "ui/forms/Messages.h"
#include "ui/style/AplikRes.h"
#include "ui/trees/TcrCustomTreeView.h"
#include "pages/shared/PageParts.h"

#include <QHBoxLayout>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One width per column, indexed by the ssc constants. A column count below the thirteen widths
// given fails to compile; a larger one leaves the extra widths zero.
constexpr int kColumnWidths[sscColumnCount] = {80, 60, 140, 50, 90, 110, 110, 120, 120, 120, 120, 70, 160};

// Decodes the UTF-8 literals and passes the same last argument, 85, for every button. A null Hint,
// as the establish and close buttons pass, becomes a null QString.
QToolButton* ServersButton(QWidget* Parent, const char* Name, const char* Caption, const char* Hint, int Image)
{
    return RaisedDialogButton(Parent, Name, QString::fromUtf8(Caption), QString::fromUtf8(Hint), Image, 85);
}

}  // namespace

void TSyncServersDlg::Execute(const TSyncProjectCfg& Cfg, QWidget* Owner)
{
    // Without the set-up object there is no session to read from, so nothing is shown.
    if (!lxSetup)
        return;
    TSyncServersDlg Dialog(lxSetup->Session(), Cfg, Owner);
    // The result is ignored because each action is already made on the server when it runs, so
    // closing has nothing to hand back.
    Dialog.DoExecute();
}

TSyncServersDlg::TSyncServersDlg(const TlxSession& Session, const TSyncProjectCfg& Cfg, QWidget* Owner)
    : TxForm(Owner)
    , FCfg(Cfg)
    , FModel(Session, Cfg.ProjectName)
{
    setObjectName(QStringLiteral("SyncServersDlg"));
    setWindowTitle(QStringLiteral("Servery projektu ") + FCfg.ProjectName);
    resize(900, 320);
    auto* Layout = new QVBoxLayout(this);
    FTree = new TcrTreeView(this);
    FTree->setObjectName(QStringLiteral("Tree"));
    // Every NodeData<TSyncServerInfo> call in this file relies on this type being set before the
    // first node is added.
    FTree->Store().SetNodeDataType<TSyncServerInfo>();
    TVtTreeOptions Options = FTree->TreeOptions();
    MakeFlatList(Options);
    // A click never starts editing a cell, since the list only displays the server's data.
    Options.MiscOptions.Exclude(toEditOnClick);
    FTree->SetTreeOptions(Options);
    FTree->Images = SharedImage;
    AddListColumns(*FTree, SyncServerColumnHeaders, kColumnWidths, {sscId, sscLastAction, sscEstablish});
    // The cell text is computed with the server time stored by the last load, while the colours
    // below use the local Now().
    FTree->OnGetText = [this](TVtNode Node, int Column, TVtTextType, QString& Text) {
        Text = SyncServerCellText(FTree->NodeData<TSyncServerInfo>(Node), Column, FServerTime);
    };
    FTree->OnGetImageIndex = [this](TVtNode Node, TVtImageKind Kind, int Column, bool&, int& Image) {
        // Only the normal and selected image kinds get a picture; any other kind keeps the tree's
        // default.
        if (Kind == ikNormal || Kind == ikSelected)
            Image = SyncServerCellImage(FTree->NodeData<TSyncServerInfo>(Node), Column);
    };
    FTree->OnPaintText = [this](TVtNode Node, int Column, TVtTextType, TVtCellLook& Look) {
        // An empty optional from SyncServerCellColor leaves the cell's default colour.
        if (const auto Color = SyncServerCellColor(FTree->NodeData<TSyncServerInfo>(Node), Column, Now()))
            Look.Color = *Color;
    };
    // Whether the actions apply depends on the focused row, so every focus move re-evaluates the
    // buttons.
    FTree->OnFocusChanged = [this](TVtNode, int) { UpdateButtons(); };
    Layout->addWidget(FTree, 1);

    auto* Buttons = new QHBoxLayout;
    FDisconnectBtn = ServersButton(this, "DisconnectBtn", "Odpojit", "Odpojit server", 160);
    FDeleteBtn = ServersButton(this, "DeleteBtn", "Odebrat", "Odebrat server", 134);
    FEstablishBtn = ServersButton(this, "EstablishBtn", "Zahájit", nullptr, 150);
    FRefreshBtn = ServersButton(this, "RefreshBtn", "Obnovit", "Obnovit seznam", 238);
    FCloseBtn = ServersButton(this, "CloseBtn", "Zavřít", nullptr, 3);
    for (QToolButton* Button : {FDisconnectBtn, FDeleteBtn, FEstablishBtn, FRefreshBtn})
        Buttons->addWidget(Button);
    Buttons->addStretch(1);
    // The close button sits after the stretch, at the far end of the row.
    Buttons->addWidget(FCloseBtn);
    Layout->addLayout(Buttons);

    // Pairs each action button with its handler, so the three get one wiring through ActOnClick.
    const std::pair<QToolButton*, void (TSyncServersDlg::*)()> Actions[] = {
        {FDisconnectBtn, &TSyncServersDlg::DisconnectBtnClick},
        {FDeleteBtn, &TSyncServersDlg::DeleteBtnClick},
        {FEstablishBtn, &TSyncServersDlg::EstablishBtnClick},
    };
    for (const auto& [Button, Action] : Actions)
        ActOnClick(Button, this, Action);
    // Reading the list again changes nothing: it is a read of the dialog.
    ReadOnClick(FRefreshBtn, this, &TSyncServersDlg::RefreshBtnClick);
    connect(FCloseBtn, &QToolButton::clicked, this, &QDialog::accept);
    // "Zavřít" and Esc close the dialog at once, also while its list is read.
    CloseActsWhileFilling(FCloseBtn);
}

TSyncServersDlg::~TSyncServersDlg()
{
    // A fill or an action still under way ends while the dialog is whole.
    CancelTasks(this);
}

void TSyncServersDlg::showEvent(QShowEvent* Event)
{
    TxForm::showEvent(Event);
    // Runs on every show, before the once-only part, so the buttons reflect the current focus.
    UpdateButtons();
    if (FShown)
        return;
    FShown = true;
    LoadDialogHeaderLayout(*this, *FTree);
    // Shown modal at once, the dialog waits for its list as a read of its own.
    TlxSession::Read(this, [this] { RefreshBtnClick(); });
}

void TSyncServersDlg::hideEvent(QHideEvent* Event)
{
    SaveDialogHeaderLayout(*this, *FTree);
    TxForm::hideEvent(Event);
}

void TSyncServersDlg::RefreshBtnClick()
{
    TVtNodeStore& Store = FTree->Store();
    // Clearing inside BeginUpdate/EndUpdate repaints the tree once, after the new rows are in.
    Store.BeginUpdate();
    Store.Clear();
    // A failure leaves the list empty; the tree takes the focus either way.
    const auto Ended = qScopeGuard([this, &Store] {
        Store.EndUpdate();
        FTree->setFocus();
        UpdateButtons();
    });
    try {
        // "Zavřít" and Esc close the dialog while the list is read.
        const TDialogFill Fill(this);
        const TSyncServersAnswer Answer = FModel.Load();
        // If Load throws, FServerTime keeps the previous load's value while the rows stay cleared.
        FServerTime = Answer.ServerTime;
        for (const TSyncServerInfo& Server : Answer.Servers)
            Store.NodeData<TSyncServerInfo>(Store.AddChild(TVtNode())) = Server;
    } catch (const ECallDropped&) {
        throw;  // the dialog was closed meanwhile
    } catch (const Exception& Error) {
        MessageError(MessageText(Error));
    } catch (const std::exception& Error) {
        MessageError(MessageText(Error));
    }
}

TSyncServerInfo* TSyncServersDlg::Focused() const
{
    const TVtNode Node = FTree->FocusedNode();
    // Null when no row is focused or the focused node is no longer valid. The pointer aims into
    // the node's data and lasts only until that row is deleted or the list is refilled.
    return Node && FTree->Store().IsValid(Node) ? &FTree->NodeData<TSyncServerInfo>(Node) : nullptr;
}

void TSyncServersDlg::UpdateButtons()
{
    const bool Enabled = SyncServerActionsEnabled(FCfg, Focused());
    for (QToolButton* Button : {FDisconnectBtn, FDeleteBtn, FEstablishBtn})
        Button->setEnabled(Enabled);
}

TSyncServersInfo TSyncServersDlg::Servers() const
{
    TSyncServersInfo Result;
    TVtNodeStore& Store = FTree->Store();
    // Copies in the order of the store's root nodes.
    for (std::uint32_t Index = 0; Index < Store.RootNodeCount(); ++Index)
        Result.push_back(Store.NodeData<TSyncServerInfo>(Store.Child(TVtNode(), Index)));
    return Result;
}

TVtNode TSyncServersDlg::NodeOf(std::uint32_t ServerId) const
{
    TVtNodeStore& Store = FTree->Store();
    // Linear search; with duplicate identifiers the first row wins.
    for (std::uint32_t Index = 0; Index < Store.RootNodeCount(); ++Index) {
        const TVtNode Node = Store.Child(TVtNode(), Index);
        if (Store.NodeData<TSyncServerInfo>(Node).ServerId == ServerId)
            return Node;
    }
    return TVtNode();
}

void TSyncServersDlg::FocusServer(std::uint32_t ServerId)
{
    TVtNodeStore& Store = FTree->Store();
    const TVtNode Found = NodeOf(ServerId);
    Store.ClearSelection();
    // An absent identifier clears both the selection and the focus, since Found is then an empty
    // node.
    if (Found)
        Store.SetSelected(Found, true);
    FTree->SetFocusedNode(Found);
    UpdateButtons();
}

QString TSyncServersDlg::CellText(int Index, int Column) const
{
    // A negative Index wraps to a large unsigned value; when Child yields no node, the result is
    // an empty string.
    const TVtNode Node = FTree->Store().Child(TVtNode(), std::uint32_t(Index));
    return Node ? SyncServerCellText(FTree->NodeData<TSyncServerInfo>(Node), Column, FServerTime) : QString();
}

// The actions take the partner's identifier when they start and, once the server has answered,
// change the partner's row as the list holds it then (none when it is gone).

void TSyncServersDlg::DisconnectBtnClick()
{
    const TSyncServerInfo* Server = Focused();
    // The handlers are public and can be called with the buttons disabled, so each checks the
    // focused row itself.
    if (!SyncServerActionsEnabled(FCfg, Server))
        return;
    // The identifier is copied before the call because Server points into node data that may be
    // gone when the call returns.
    const std::uint32_t ServerId = Server->ServerId;
    FModel.Disconnect(ServerId);
    if (const TVtNode Node = NodeOf(ServerId)) {
        // A default TDateTime clears the connection time; InvalidateNode repaints just that row.
        // If Disconnect throws, the row stays as it was.
        FTree->NodeData<TSyncServerInfo>(Node).ConnectTime = TDateTime();
        FTree->InvalidateNode(Node);
    }
}

void TSyncServersDlg::DeleteBtnClick()
{
    const TSyncServerInfo* Server = Focused();
    if (!SyncServerActionsEnabled(FCfg, Server))
        return;
    const std::uint32_t ServerId = Server->ServerId;
    if (MessageQuestion("Odebrat server " + MessageText(Server->ServerName)
            + " z projektu " + MessageText(FCfg.ProjectName) + "?")) {
        TlxSetup::Guarded([&] {
            // The row is removed only after Delete has returned, so a failed removal on the server
            // leaves the row listed.
            FModel.Delete(ServerId);
            if (const TVtNode Node = NodeOf(ServerId))
                FTree->DeleteNode(Node);
        });
    }
    // Deleting may move the focus to another row or to none.
    UpdateButtons();
}

void TSyncServersDlg::EstablishBtnClick()
{
    const TSyncServerInfo* Server = Focused();
    if (Server == nullptr)
        return;
    // The server-mode case is checked before the general rule so the user is told why nothing
    // happens.
    if (Server->Mode == smServer) {
        MessageWarning("Nelze použít na server synchronizace", {}, 0);
        return;
    }
    if (!SyncServerActionsEnabled(FCfg, Server))
        return;
    const std::uint32_t ServerId = Server->ServerId;
    if (MessageQuestion("Zahájit nové sdílení serveru " + MessageText(Server->ServerName)
            + " z projektu " + MessageText(FCfg.ProjectName) + "?")) {
        TlxSetup::Guarded([&] {
            FModel.Establish(ServerId);
            if (const TVtNode Node = NodeOf(ServerId)) {
                TSyncServerInfo& Row = FTree->NodeData<TSyncServerInfo>(Node);
                // A new sharing starts clean: the warnings, errors, establish counter and its time
                // are reset in the listed copy, without reading the list again.
                Row.Warnings.Null();
                Row.Errors.Null();
                Row.Establish = 0;
                Row.EstablishTime = TDateTime();
                FTree->InvalidateNode(Node);
            }
        });
    }
    UpdateButtons();
}
