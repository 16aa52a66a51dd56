/*
 * Keeps the server's list of remote-access users in a flat, checkable tree and sends every change
 * to the server through TRemoteAccessModel before the row shows it. Execute checks for full
 * access, builds the dialog, fills it with LoadRemoteUsers and shows it only when that load
 * succeeds. Insert, edit, delete and the database password each ask for input, call the model and
 * change the row only when the call succeeds. A tick passes through the store's OnChecking
 * handler, which lets list-set ticks through while FLoading is true and otherwise refuses the
 * click and sends it later as the dialog's action.
 */
#include "pages/server/TRemoteAccessDlg.h"

#include "console/TlxSession.h"
#include "console/TlxSetup.h"
#include "foundation/Task.h"
#include "foundation/Tokens.h"
#include "pages/server/DialogParts.h"
#include "pages/shared/PageLists.h"
#include "pages/shared/PageParts.h"
#include "ui/dialogs/InputEditDlg.h"
#include "ui/forms/Messages.h"
#include "ui/style/AplikRes.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// kColumns needs exactly racColumnCount entries, in the order that RemoteUserCellText and
// RemoteUserCellImage read Column; the entry with no width takes TListColumn's default.
constexpr TListColumn kColumns[racColumnCount] = {
    {"Přihlašovaní jméno", 100},
    {"Jméno uživatele", 150},
    {"Databázový přístup", 20},
    {"Adresa připojení", 160},
    {"Počítač"},
    {"Naposledy připojeno", 120},
    {"Založeno", 120},
};

}  // namespace

void TRemoteAccessDlg::Execute(QWidget* Owner)
{
    // Without lxSetup there is no session to read and no fallback owner, so nothing is shown.
    if (!lxSetup)
        return;
    const TlxSession& Session = lxSetup->Session();
    // A session without full access gets an error message and no dialog.
    if (!Session.FullAccess()) {
        MessageError("Uživatele pro vzdálený přístup lze spravovat jen přímým přístupem k serveru.");
        return;
    }
    // With no Owner given, lxSetup becomes the parent.
    TRemoteAccessDlg Dialog(Session, Owner ? Owner : lxSetup);
    // When the load fails, the dialog is never shown.
    if (!Dialog.LoadRemoteUsers())
        return;
    Dialog.DoExecute();
}

TRemoteAccessDlg::TRemoteAccessDlg(const TlxSession& Session, QWidget* Owner)
    : TxForm(Owner)
    , FModel(Session)
{
    setObjectName(QStringLiteral("RemoteAccessDlg"));
    setWindowTitle(QStringLiteral("Uživatelé pro vzdálený přístup"));
    resize(724, 247);

    FTree = new TcrTreeView(this);
    FTree->setObjectName(QStringLiteral("Tree"));
    // The store's node data type must be set before any row is added, because every
    // NodeData<TRemoteUser> call reads that storage.
    FTree->Store().SetNodeDataType<TRemoteUser>();
    TVtTreeOptions Options = FTree->TreeOptions();
    Options.MiscOptions.Include(toCheckSupport);
    // MakeFlatList works on the same options after the check support is added, and SetTreeOptions
    // applies both at once.
    MakeFlatList(Options);
    FTree->SetTreeOptions(Options);
    FTree->Images = SharedImage;
    FTree->StateImages = SharedImage;
    AddListColumns(*FTree, kColumns);

    FTree->OnGetText = [this](TVtNode Node, int Column, TVtTextType, QString& Text) {
        Text = RemoteUserCellText(FTree->NodeData<TRemoteUser>(Node), Column);
    };
    FTree->OnGetImageIndex = [this](TVtNode Node, TVtImageKind Kind, int Column, bool&, int& ImageIndex) {
        // Only the normal and selected image kinds get a user image; other kinds keep the tree's
        // ImageIndex.
        if (Kind != ikNormal && Kind != ikSelected)
            return;
        const int Image = RemoteUserCellImage(FTree->NodeData<TRemoteUser>(Node), Column);
        // A negative result means the cell has no image, so the default stays.
        if (Image >= 0)
            ImageIndex = Image;
    };
    FTree->Store().OnChecking = [this](TVtNode Node, TVtCheckState& NewState) {
        // While AppendUser sets a row's first tick, FLoading lets it through without a server
        // call.
        if (FLoading)
            return true;
        if (CallMayWaitHere())
            return TreeChecking(Node, IsChecked(NewState));
        // The user's click: the tick is sent as the dialog's action, which sets it once the
        // server took it; until then the box stays as it was. The action changes the box only
        // after its call has waited, when this change has long been refused.
        TlxSession::Act(this, [this, Node, State = NewState] { FTree->Store().SetCheckState(Node, State); });
        // The click is refused for now, so the box keeps its old state until the action sets it
        // again.
        return false;
    };
    // Focus and change events both refresh which buttons apply to the focused row.
    FTree->OnFocusChanged = [this](TVtNode, int) { UpdateButtons(); };
    FTree->OnChange = [this](TVtNode) { UpdateButtons(); };

    auto* Panel = new QFrame(this);
    Panel->setObjectName(QStringLiteral("ButtonPanel"));
    FInsertBtn = DialogButton(Panel, "InsertBtn", QString(), QStringLiteral("Založit nového operátora"), 132);
    FEditBtn = DialogButton(Panel, "EditBtn", QString(), QStringLiteral("Upravit popis operátora"), 133);
    FDeleteBtn = DialogButton(Panel, "DeleteBtn", QString(), QStringLiteral("Odebrat operátora"), 134);
    FDbPasswordBtn = DialogButton(Panel, "DbPasswordBtn", QString(), QStringLiteral("Povolit přihlášení k databázím"),
        kDbAccessImage);
    FCancelBtn = DialogButton(Panel, "CancelBtn", QStringLiteral("Zavřít"), QString(), 3);
    auto* Buttons = new QHBoxLayout(Panel);
    Buttons->setContentsMargins(0, 0, 0, 0);
    for (QToolButton* Button : {FInsertBtn, FEditBtn, FDeleteBtn, FDbPasswordBtn})
        Buttons->addWidget(Button);
    Buttons->addStretch(1);
    Buttons->addWidget(FCancelBtn);
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(6, 6, 6, 6);
    Layout->addWidget(FTree, 1);
    Layout->addWidget(Panel);

    // Insert, edit, delete and the database password go through ActOnClick, while Close rejects
    // the dialog directly.
    ActOnClick(FInsertBtn, this, &TRemoteAccessDlg::InsertBtnClick);
    ActOnClick(FEditBtn, this, &TRemoteAccessDlg::EditBtnClick);
    ActOnClick(FDeleteBtn, this, &TRemoteAccessDlg::DeleteBtnClick);
    ActOnClick(FDbPasswordBtn, this, &TRemoteAccessDlg::DbPasswordBtnClick);
    connect(FCancelBtn, &QToolButton::clicked, this, &QDialog::reject);
    // No row has focus yet, so only Insert starts enabled.
    UpdateButtons();
}

TRemoteAccessDlg::~TRemoteAccessDlg()
{
    // Qt deletes the tree as a child only after this body has run, so these handlers, which
    // capture this, are cleared first; otherwise a late check or focus event would reach a
    // half-destroyed dialog.
    FTree->Store().OnChecking = nullptr;
    FTree->OnFocusChanged = nullptr;
    FTree->OnChange = nullptr;
}

bool TRemoteAccessDlg::LoadRemoteUsers()
{
    const std::optional<QList<TRemoteUser>> Users = FModel.Load();
    // A failed read leaves the tree untouched.
    if (!Users)
        return false;
    // The list is cleared inside the update bracket, so a reload replaces every row instead of
    // adding to them.
    FTree->BeginUpdate();
    FTree->Clear();
    for (const TRemoteUser& User : *Users)
        AppendUser(User, User.Permited);
    FTree->EndUpdate();
    return true;
}

TVtNode TRemoteAccessDlg::AppendUser(const TRemoteUser& User, bool Permitted)
{
    // FLoading is raised only for the time the row's tick is set and is lowered before returning.
    FLoading = true;
    const TVtNode Node = FTree->AddChild(TVtNode());
    FTree->Store().InitNode(Node);
    FTree->NodeData<TRemoteUser>(Node) = User;
    // The row's copy loses any password the record carried.
    FTree->NodeData<TRemoteUser>(Node).Password.clear();
    FTree->Store().SetCheckType(Node, ctCheckBox);
    // SetCheckStateDirect sets the first state of the box, unlike the SetCheckState used for the
    // user's clicks.
    FTree->Store().SetCheckStateDirect(Node, Permitted ? csCheckedNormal : csUncheckedNormal);
    FLoading = false;
    return Node;
}

void TRemoteAccessDlg::showEvent(QShowEvent* Event)
{
    TxForm::showEvent(Event);
    UpdateButtons();
    FTree->setFocus();
    // The header layout is loaded after the show and saved on hide, so column widths survive
    // between openings.
    LoadDialogHeaderLayout(*this, *FTree);
}

void TRemoteAccessDlg::hideEvent(QHideEvent* Event)
{
    SaveDialogHeaderLayout(*this, *FTree);
    TxForm::hideEvent(Event);
}

TRemoteUser* TRemoteAccessDlg::FocusedUser() const
{
    const TVtNode Node = FTree->FocusedNode();
    // The pointer points into the node's data and is valid only until that row is deleted or the
    // list is reloaded.
    return Node ? &FTree->NodeData<TRemoteUser>(Node) : nullptr;
}

void TRemoteAccessDlg::UpdateButtons()
{
    const bool Focused = bool(FTree->FocusedNode());
    FInsertBtn->setEnabled(true);
    FEditBtn->setEnabled(Focused);
    FDeleteBtn->setEnabled(Focused);
    FDbPasswordBtn->setEnabled(Focused);
}

bool TRemoteAccessDlg::TreeChecking(TVtNode Node, bool Permit)
{
    // The user is found by UserName; the model's result decides whether the tick is accepted.
    return FModel.Permit(FTree->NodeData<TRemoteUser>(Node).UserName, Permit);
}

void TRemoteAccessDlg::FocusRow(TVtNode Node)
{
    // A null Node clears the focus and selection, for example after the last row is deleted.
    FTree->SetFocusedNode(Node);
    FTree->Store().ClearSelection();
    if (Node) {
        FTree->Store().SetSelected(Node, true);
        FTree->ScrollIntoView(Node, false);
    }
    FTree->setFocus();
    UpdateButtons();
}

void TRemoteAccessDlg::InsertBtnClick()
{
    QString UserName;
    QString Caption;
    {
        // The input dialog lives in its own block, so it is closed and destroyed before the server
        // call.
        TInputEditDlg Input(this);
        Input.AddString(QStringLiteral("Přihlašovací jméno"), 100, UserName, 0, {ipRequired});
        Input.AddString(QStringLiteral("Jméno"), 200, Caption, 0, {ipRequired});
        if (!Input.Execute(QStringLiteral("Nový uživatel")))
            return;
    }
    std::optional<QString> Password = FModel.Add(UserName, Caption);
    // When the model refuses, no row is added.
    if (!Password)
        return;
    TRemoteUser User;
    User.UserName = UserName;
    User.Caption = Caption;
    // The creation time shown is the local clock's, not one read back from the server.
    User.CreateTime = Now();
    // The new row starts ticked, and the focused row is set so that Edit and Delete apply to it
    // right away.
    FocusRow(AppendUser(User, true));
    // Shown this once; the server is never asked for it again.
    TInputEditDlg::Execute(QStringLiteral("Byl přidán nový uživatel"), QStringLiteral("Heslo přístupu"), 120,
        *Password, 0, {ipReadOnly});
    // The password's characters are overwritten in place before the string is released; fill keeps
    // its length.
    Password->fill(QLatin1Char(' '));
}

void TRemoteAccessDlg::EditBtnClick()
{
    const TVtNode Node = FTree->FocusedNode();
    if (!Node)
        return;
    TRemoteUser& User = FTree->NodeData<TRemoteUser>(Node);
    QString Caption = User.Caption;
    {
        TInputEditDlg Input(this);
        Input.AddString(QStringLiteral("Jméno"), 200, Caption, 0, {ipRequired});
        if (!Input.Execute(QStringLiteral("Nový uživatel")))
            return;
    }
    // The row's caption changes only after the server accepts the new one; a refusal leaves the
    // old text.
    if (!FModel.Edit(User.UserName, Caption))
        return;
    User.Caption = Caption;
    FTree->InvalidateNode(Node);
}

void TRemoteAccessDlg::DeleteBtnClick()
{
    const TVtNode Node = FTree->FocusedNode();
    if (!Node)
        return;
    const QString UserName = FTree->NodeData<TRemoteUser>(Node).UserName;
    if (!MessageQuestion("Odebrat uživatele " + MessageText(UserName) + "?"))
        return;
    if (!FModel.Delete(UserName))
        return;
    // Focus moves to the next row, or to the previous row when the deleted row was last; deleting
    // the only row leaves Next null.
    TVtNode Next = FTree->Store().GetNextSibling(Node);
    if (!Next)
        Next = FTree->Store().GetPreviousSibling(Node);
    // Focus is taken off the row before DeleteNode, so the focus handlers never see the node while
    // it is being deleted.
    FTree->SetFocusedNode(TVtNode());
    FTree->DeleteNode(Node);
    FocusRow(Next);
}

void TRemoteAccessDlg::DbPasswordBtnClick()
{
    const TVtNode Node = FTree->FocusedNode();
    if (!Node)
        return;
    QString Text;
    if (!TInputEditDlg::Execute(QStringLiteral("Povolit přístup k databázím"), QStringLiteral("Heslo"), 100, Text, 0,
            {}, QLatin1Char('*')))
        return;
    const QString UserName = FTree->NodeData<TRemoteUser>(Node).UserName;
    // A null digest means the password was refused; the message shown says that fewer than 8
    // characters are too few.
    const std::optional<QString> HPassword = DbPasswordDigest(UserName, Text);
    // The typed text is wiped right after hashing, before any return, so no path keeps it.
    Text.fill(QLatin1Char(' '));
    if (!HPassword) {
        MessageWarning("Heslo musí obsahovat minimálně 8 znaků", {}, 0);
        return;
    }
    if (!FModel.SetDbPassword(UserName, *HPassword))
        return;
    // An empty digest clears the row's DbPassword; any other digest shows "*", never the digest
    // itself.
    FTree->NodeData<TRemoteUser>(Node).DbPassword = HPassword->isEmpty() ? QString() : QStringLiteral("*");
    FTree->InvalidateNode(Node);
}
