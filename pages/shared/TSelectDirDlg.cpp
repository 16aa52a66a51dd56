#include "pages/shared/TSelectDirDlg.h"

#include "console/TlxSession.h"
#include "console/TlxSetup.h"
#include "foundation/DrawnText.h"
#include "foundation/Task.h"
#include "foundation/Tokens.h"
#include "pages/shared/DialogKit.h"
#include "pages/shared/PageParts.h"
#include "ui/dialogs/InputEditDlg.h"
#include "ui/forms/CallWait.h"
#include "ui/forms/Messages.h"
#include "ui/style/AplikRes.h"
#include "ui/style/BtnImageList.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <vector>

namespace {

constexpr int kFolderImage = 461;

}  // namespace

bool TSelectDirDlg::Execute(const QString& Caption, const QString& Root, QString& Dir)
{
    if (!lxSetup)
        return false;
    TSelectDirDlg Dialog(lxSetup->Session(), Root, Dir, lxSetup);
    Dialog.setWindowTitle(Caption);
    if (!Dialog.DoExecute())
        return false;
    Dir = Dialog.Dir();
    return true;
}

TSelectDirDlg::TSelectDirDlg(const TlxSession& Session, const QString& Root, const QString& InitialDir, QWidget* Owner)
    : TxForm(Owner)
    , FModel(Session, Root, InitialDir)
    , FDir(InitialDir)
{
    setObjectName(QStringLiteral("SelectDirDlg"));
    setWindowTitle(QStringLiteral("Vybrat adresář"));
    resize(383, 259);

    FDirEdi = new QLabel(QStringLiteral("C:\\"), this);
    FDirEdi->setObjectName(QStringLiteral("DirEdi"));
    FDirEdi->setTextFormat(Qt::PlainText);

    FTree = new TcrTreeView(this);
    FTree->setObjectName(QStringLiteral("Tree"));
    TVtTreeOptions Options = FTree->TreeOptions();
    Options.PaintOptions.Include(toShowButtons);
    Options.PaintOptions.Include(toShowTreeLines);
    Options.PaintOptions.Include(toShowRoot);
    Options.SelectionOptions.Include(toFullRowSelect);
    Options.MiscOptions = {toToggleOnDblClick, toWheelPanning};
    FTree->SetTreeOptions(Options);
    FTree->Store().SetNodeDataType<TDirNode*>();
    FTree->Images = SharedImage;
    FTree->StateImages = FTree->Images;

    // A row's folder is the subfolder at the row's index of its parent row's folder.
    FTree->Store().OnInitNode = [this](TVtNode Parent, TVtNode Node, TVtInitStates& States) {
        TDirNode* Dir = FModel.Top();
        if (Parent) {
            TDirNode* ParentDir = FTree->NodeData<TDirNode*>(Parent);
            const std::uint32_t Index = FTree->Store().Index(Node);
            Dir = ParentDir && Index < ParentDir->Children.size() ? ParentDir->Children[Index].get() : nullptr;
        }
        FTree->NodeData<TDirNode*>(Node) = Dir;
        // Unread folders show an expand button until their subfolders are read.
        if (Dir && (!Dir->Loaded || !Dir->Children.empty()))
            States.Include(ivsHasChildren);
    };
    FTree->Store().OnInitChildren = [this](TVtNode Node, std::uint32_t& ChildCount) {
        TDirNode* Dir = FTree->NodeData<TDirNode*>(Node);
        if (!Dir)
            return;
        if (!Dir->Loaded) {
            // The tree's own handling of a click or a key cannot wait for the server: the row
            // shows no subfolders until the dialog's action has read them.
            if (!CallMayWaitHere()) {
                ReadChildrenLater(Node);
                return;
            }
            FModel.LoadDirs(*Dir);
        }
        ChildCount = static_cast<std::uint32_t>(Dir->Children.size());
    };
    FTree->OnGetText = [this](TVtNode Node, int, TVtTextType, QString& Text) {
        if (const TDirNode* Dir = FTree->NodeData<TDirNode*>(Node))
            Text = Dir->Name;
    };
    FTree->OnGetImageIndex = [](TVtNode, TVtImageKind Kind, int, bool&, int& ImageIndex) {
        if (Kind == ikNormal || Kind == ikSelected)
            ImageIndex = kFolderImage;
    };
    FTree->OnFocusChanged = [this](TVtNode, int) { UpdateButtons(); };
    FTree->OnChange = [this](TVtNode) { UpdateButtons(); };
    FTree->OnDblClick = [this] { TreeDblClick(); };

    FInsertBtn = DialogButton(this, "InsertBtn", QString(), QStringLiteral("Založit nový adresář"), 132);
    FModifyBtn = DialogButton(this, "ModifyBtn", QString(), QStringLiteral("Přejmenovat adresář"), 133);
    FDeleteBtn = DialogButton(this, "DeleteBtn", QString(), QStringLiteral("Odebrat adresář"), 134);
    FOkBtn = DialogButton(this, "OkBtn", QStringLiteral("OK"), QString(), 1);
    FCancelBtn = DialogButton(this, "CancelBtn", QStringLiteral("Zavřít"), QString(), 2);
    ActOnClick(FInsertBtn, this, &TSelectDirDlg::InsertBtnClick);
    ActOnClick(FModifyBtn, this, &TSelectDirDlg::ModifyBtnClick);
    ActOnClick(FDeleteBtn, this, &TSelectDirDlg::DeleteBtnClick);
    connect(FOkBtn, &QToolButton::clicked, this, [this] { OkBtnClick(); });
    connect(FCancelBtn, &QToolButton::clicked, this, &QDialog::reject);
    // "Zavřít" and Esc close the dialog at once, also while its folders are read.
    CloseActsWhileFilling(FCancelBtn);

    auto* Buttons = new QHBoxLayout;
    Buttons->addWidget(FInsertBtn);
    Buttons->addWidget(FModifyBtn);
    Buttons->addWidget(FDeleteBtn);
    Buttons->addStretch(1);
    Buttons->addWidget(FOkBtn);
    Buttons->addWidget(FCancelBtn);
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(6, 6, 6, 6);
    Layout->addWidget(FDirEdi);
    Layout->addWidget(FTree, 1);
    Layout->addLayout(Buttons);

    FOkBtn->setEnabled(false);
    FModifyBtn->setEnabled(false);
    FDeleteBtn->setEnabled(false);
}

TSelectDirDlg::~TSelectDirDlg()
{
    // A fill or an action still under way ends while the dialog is whole.
    CancelTasks(this);
    // The rows point into the model, which goes first.
    FTree->Store().OnInitNode = nullptr;
    FTree->Store().OnInitChildren = nullptr;
    FTree->Clear();
}

void TSelectDirDlg::showEvent(QShowEvent* Event)
{
    TxForm::showEvent(Event);
    if (FShown)
        return;
    FShown = true;
    // The dialog is modal from here on and waits for its folders as a read of its own: it refuses
    // the user's input meanwhile but for "Zavřít" and Esc, which close it at once, and the main
    // window, which it blocks, gets none.
    TlxSession::Read(this, [this] {
        const TDialogFill Fill(this);
        FormShow();
    });
}

void TSelectDirDlg::FormShow()
{
    FTree->Clear();
    const TDirNode* Focused = FModel.Open();
    FTree->SetRootNodeCount(1);
    Reveal(Focused);
    UpdateButtons();
    FTree->setFocus();
}

TVtNode TSelectDirDlg::Reveal(const TDirNode* Dir)
{
    std::vector<const TDirNode*> Chain;
    for (const TDirNode* Each = Dir; Each; Each = Each->Parent)
        Chain.insert(Chain.begin(), Each);
    TVtNode Row = FTree->GetFirst();
    for (size_t Level = 1; Row && Level < Chain.size(); ++Level) {
        FTree->Store().SetExpanded(Row, true);
        TVtNode Found;
        for (TVtNode Child = FTree->Store().GetFirstChild(Row); Child; Child = FTree->Store().GetNextSibling(Child))
            if (DirOf(Child) == Chain[Level])
                Found = Child;
        Row = Found;
    }
    if (!Row)
        return Row;
    FTree->Store().SetExpanded(Row, true);
    FTree->SetFocusedNode(Row);
    FTree->Store().ClearSelection();
    FTree->Store().SetSelected(Row, true);
    FTree->ScrollIntoView(Row, false);
    return Row;
}

TDirNode* TSelectDirDlg::FocusedDir() const
{
    const TVtNode Row = FTree->FocusedNode();
    return DirOf(Row);
}

TDirNode* TSelectDirDlg::DirOf(TVtNode Row) const
{
    if (!Row)
        return nullptr;
    FTree->Store().InitNode(Row);
    return FTree->NodeData<TDirNode*>(Row);
}

void TSelectDirDlg::UpdateButtons()
{
    const TDirNode* Dir = FocusedDir();
    if (!Dir)
        return;
    FInsertBtn->setEnabled(true);
    FDirEdi->setText(DrawnText(Dir->Path));
    const bool Choosable = FModel.CanChoose(Dir);
    FOkBtn->setEnabled(Choosable);
    FModifyBtn->setEnabled(Choosable);
    FDeleteBtn->setEnabled(Choosable);
}

void TSelectDirDlg::OkBtnClick()
{
    const TDirNode* Dir = FocusedDir();
    if (!FModel.CanChoose(Dir))
        return;
    FDir = Dir->Path;
    accept();
}

void TSelectDirDlg::TreeDblClick()
{
    const TVtNode Row = FTree->FocusedNode();
    if (Row && !FTree->Store().HasChildren(Row) && FOkBtn->isEnabled())
        OkBtnClick();
}

void TSelectDirDlg::ShowChildren(TVtNode Row)
{
    const TDirNode* Dir = DirOf(Row);
    FTree->DeleteChildren(Row);
    if (!Dir)
        return;
    FTree->SetChildCount(Row, static_cast<std::uint32_t>(Dir->Children.size()));
    FTree->Store().SetExpanded(Row, true);
}

void TSelectDirDlg::ReadChildrenLater(TVtNode Row)
{
    // Not from inside the store's counting of Row's children, which the reading changes. A dialog
    // closed meanwhile (a double click that chose the row) starts no reading.
    QTimer::singleShot(0, this, [this, Row] {
        TlxSession::Read(this, [this, Row] {
            TDirNode* Dir = FTree->Store().IsValid(Row) ? DirOf(Row) : nullptr;
            if (!Dir || Dir->Loaded)
                return;
            const TDialogFill Fill(this);
            FModel.LoadDirs(*Dir);
            if (FTree->Store().IsValid(Row) && DirOf(Row) == Dir)
                ShowChildren(Row);
        });
    });
}

void TSelectDirDlg::InsertBtnClick()
{
    const TVtNode Row = FTree->FocusedNode();
    TDirNode* Dir = FocusedDir();
    if (!Dir)
        return;
    QString NewName;
    if (!TInputEditDlg::Execute(QStringLiteral("Založit nový adresář v ") + Dir->Path, QStringLiteral("Jméno"), 250,
            NewName, 0, {ipRequired}))
        return;
    // The folder is read again, also after a refusal, which frees its subfolders: their rows go
    // first and are rebuilt from the new reading.
    FTree->DeleteChildren(Row);
    FModel.Insert(*Dir, NewName);
    ShowChildren(Row);
    UpdateButtons();
}

void TSelectDirDlg::ModifyBtnClick()
{
    const TVtNode Row = FTree->FocusedNode();
    TDirNode* Dir = FocusedDir();
    if (!Dir)
        return;
    QString NewName = Dir->Name;
    if (!TInputEditDlg::Execute(QStringLiteral("Přejmenovat adresář ") + Dir->Path, QStringLiteral("Jméno"), 250,
            NewName, 0, {ipRequired}))
        return;
    if (!FModel.Rename(*Dir, NewName))
        return;
    // The renamed folder forgot its subfolders: their rows go, and it is read again when expanded.
    FTree->DeleteChildren(Row);
    FTree->Store().SetHasChildren(Row, true);
    FTree->InvalidateNode(Row);
    UpdateButtons();
}

void TSelectDirDlg::DeleteBtnClick()
{
    const TVtNode Row = FTree->FocusedNode();
    TDirNode* Dir = FocusedDir();
    if (!Dir || !Dir->Parent)
        return;
    if (!MessageQuestion("Odebrat adresář " + MessageText(Dir->Path) + "?"))
        return;
    if (!FModel.Delete(*Dir))
        return;
    // The folder is gone from the model; its row follows at once. The rows after it keep their
    // folders, which the model keeps in the same order.
    const TVtNode ParentRow = FTree->Store().Parent(Row);
    FTree->SetFocusedNode(ParentRow);
    FTree->DeleteNode(Row);
    FTree->Store().ClearSelection();
    FTree->Store().SetSelected(ParentRow, true);
    UpdateButtons();
}
