/*
 * Shows the server's databases with their locations and the default database folder, and offers
 * the actions on them: create, change a folder, rename, remove, search, and move the default
 * folder. Each server call goes through a short-lived TDatabasesModel over lxSetup's session. Load
 * copies the model's view into FRows, and the tree holds only a node count: its text and colour
 * callbacks read FRows by node index. After every action the page is loaded again through
 * ReadAfterAction. FConnected records the connection state of the last Load, so that
 * DoOnUpdateControls loads again only when that state changes.
 */
#include "pages/databases/TlxSetupDatabases.h"

#include "console/TlxSession.h"
#include "console/TlxSetup.h"
#include "foundation/DrawnText.h"
#include "foundation/Log.h"
#include "pages/shared/PageParts.h"
#include "pages/shared/TSelectDirDlg.h"
#include "ui/controls/TcrComboEdit.h"
#include "ui/dialogs/FileDialogs.h"
#include "ui/dialogs/InputEditDlg.h"
#include "ui/forms/Messages.h"
#include "ui/style/BtnImageList.h"
#include "ui/style/DialogWait.h"
#include "ui/style/WaitCursor.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

TlxSetupDatabases::TlxSetupDatabases(QWidget* Owner)
    : TlxBaseSetupFrame(Owner)
{
    // Returns the chosen folder of this computer, or an empty string when the dialog is cancelled;
    // DatabaseRootEdiButtonClick treats an empty string as no move.
    ChooseLocalFolder = [this] {
        QFileDialog Dialog(this, QStringLiteral("Výchozí umístění databáze"));
        Dialog.setFileMode(QFileDialog::Directory);
        Dialog.setOption(QFileDialog::ShowDirsOnly);
        const QStringList Folders = ExecFileDialog(Dialog, QStringLiteral("DatabaseRoot"));
        return Folders.isEmpty() ? QString() : Folders.constFirst();
    };

    auto* RootLabel = new QLabel(QStringLiteral("Výchozí umístění"), this);
    FDatabaseRootEdi = new TcrComboEdit(this);
    FDatabaseRootEdi->setObjectName(QStringLiteral("DatabaseRootEdi"));
    RootLabel->setBuddy(FDatabaseRootEdi);
    // The edit's button runs as an action through TlxSession::Act, as the page buttons do through
    // ActOnClick, and not as a read like the focus change below.
    FDatabaseRootEdi->OnButtonClick = [this](QObject*) {
        TlxSession::Act(this, [this] { DatabaseRootEdiButtonClick(); });
    };

    FDbTree = new TcrTreeView(this);
    FDbTree->setObjectName(QStringLiteral("DbTree"));
    TVtTreeOptions Options = FDbTree->TreeOptions();
    Options.PaintOptions = {toShowHorzGridLines, toShowVertGridLines, toFullVertGridLines};
    Options.SelectionOptions.Include(toFullRowSelect);
    Options.MiscOptions = {toWheelPanning};
    FDbTree->SetTreeOptions(Options);
    TVtColumn& NameColumn = FDbTree->Header().AddColumn();
    NameColumn.SetText(QStringLiteral("Databáze"));
    NameColumn.SetWidth(150);
    TVtColumn& PathColumn = FDbTree->Header().AddColumn();
    PathColumn.SetText(QStringLiteral("Umístění"));
    PathColumn.SetWidth(465);
    TVtHeaderOptions HeaderOptions = FDbTree->Header().Options();
    HeaderOptions.Include(hoVisible);
    FDbTree->Header().SetOptions(HeaderOptions);
    // A node's index is its row in FRows, because Load sets the root node count to FRows.size()
    // after replacing FRows.
    FDbTree->OnGetText = [this](TVtNode Node, int Column, TVtTextType, QString& Text) {
        Text = CellText(int(FDbTree->Store().Index(Node)), Column);
    };
    // Only the location column of a row whose Exists is false is drawn grey (C0 C0 C0); every
    // other cell is black.
    FDbTree->OnPaintText = [this](TVtNode Node, int Column, TVtTextType, TVtCellLook& Look) {
        Look.Color = CellGrey(int(FDbTree->Store().Index(Node)), Column) ? QColor(0xC0, 0xC0, 0xC0) : QColor(Qt::black);
    };
    // The focused database's information is a read of the page: leaving it drops the answer.
    FDbTree->OnFocusChanged
        = [this](TVtNode, int) { TlxSession::Read(this, [this] { FocusChanged(); }); };
    // Modify is enabled only while the tree is enabled and a row is focused, so a double-click on
    // an empty or disabled list does nothing.
    FDbTree->OnDblClick = [this] {
        if (FModifyBtn->isEnabled())
            TlxSession::Act(this, [this] { ModifyBtnClick(); });
    };
    // Only a plain Delete key acts; with Shift, Ctrl or Alt held it is ignored. DeleteBtnClick
    // still checks the focused row and asks before removing.
    FDbTree->OnKeyDown = [this](int& Key, Qt::KeyboardModifiers Modifiers) {
        if (Key == Qt::Key_Delete && !(Modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
            TlxSession::Act(this, [this] { DeleteBtnClick(); });
    };

    FAutoDetectBtn = PageButton(this, "AutoDetectBtn", QStringLiteral("Prohledat"),
        QStringLiteral("Prohledat adresářovou strukturu a automaticky připojit  zástupce  definované v $Proxy.ini"), 150);
    FInsertBtn = PageButton(this, "InsertBtn", QStringLiteral("Přidat"), QStringLiteral("Přidat nového zástupce"), 132);
    FModifyBtn = PageButton(this, "ModifyBtn", QStringLiteral("Změnit"), QStringLiteral("Změnit umístění databáze"), 133);
    FRenameBtn = PageButton(this, "RenameBtn", QStringLiteral("Přejmenovat"), QStringLiteral("Přejmenovat zástupce"), 163);
    FDeleteBtn = PageButton(this, "DeleteBtn", QStringLiteral("Odebrat"), QStringLiteral("Odebrat zástupce"), 134);
    ActOnClick(FAutoDetectBtn, this, &TlxSetupDatabases::AutoDetectBtnClick);
    ActOnClick(FInsertBtn, this, &TlxSetupDatabases::InsertBtnClick);
    ActOnClick(FModifyBtn, this, &TlxSetupDatabases::ModifyBtnClick);
    ActOnClick(FRenameBtn, this, &TlxSetupDatabases::RenameBtnClick);
    ActOnClick(FDeleteBtn, this, &TlxSetupDatabases::DeleteBtnClick);

    auto* Info = new QGroupBox(QStringLiteral("Informace"), this);
    auto* InfoLayout = new QGridLayout(Info);
    FDbName = BoldLabel(Info, "lblDbName");
    FDbTbls = BoldLabel(Info, "lblDbTbls");
    FDbSize = BoldLabel(Info, "lblDbSize");
    InfoLayout->addWidget(new QLabel(QStringLiteral("Název databáze"), Info), 0, 0);
    InfoLayout->addWidget(FDbName, 0, 1);
    InfoLayout->addWidget(new QLabel(QStringLiteral("Počet tabulek"), Info), 1, 0);
    InfoLayout->addWidget(FDbTbls, 1, 1);
    InfoLayout->addWidget(new QLabel(QStringLiteral("Velikost na disku"), Info), 2, 0);
    InfoLayout->addWidget(FDbSize, 2, 1);
    InfoLayout->setColumnStretch(1, 1);

    auto* RootRow = new QHBoxLayout;
    RootRow->addWidget(RootLabel);
    RootRow->addWidget(FDatabaseRootEdi, 1);
    auto* Buttons = new QHBoxLayout;
    for (QToolButton* Button : {FAutoDetectBtn, FInsertBtn, FModifyBtn, FRenameBtn, FDeleteBtn})
        Buttons->addWidget(Button);
    Buttons->addStretch(1);
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(10, 10, 10, 10);
    Layout->addLayout(RootRow);
    Layout->addWidget(FDbTree, 1);
    Layout->addLayout(Buttons);
    Layout->addWidget(Info);

    // Fills the page at construction; while lxSetup is missing or not connected, this leaves the
    // list empty and the controls disabled.
    Load();
}

TlxSetupDatabases::~TlxSetupDatabases()
{
    // The handler is removed first so that clearing the nodes cannot run FocusChanged, which reads
    // labels and the session, while the page is being destroyed.
    FDbTree->OnFocusChanged = nullptr;
    FDbTree->Clear();
}

void TlxSetupDatabases::DoOnShow()
{
    Load();
}

void TlxSetupDatabases::DoOnUpdateControls()
{
    // Reloads only on a change of connection, such as a connect or a disconnect, and not on every
    // update. The poll does not refresh this page.
    if (lxSetup && FConnected != lxSetup->Connected())
        DoOnShow();
}

void TlxSetupDatabases::LoadConfiguration(TCustomIniFile& Cfg)
{
    FDbTree->LoadHeaderLayout(Cfg, ClassName());
}

void TlxSetupDatabases::SaveConfiguration(TCustomIniFile& Cfg)
{
    FDbTree->SaveHeaderLayout(Cfg, ClassName());
}

QString TlxSetupDatabases::CellText(int Index, int Column) const
{
    // Guards against a node index that has no row in FRows, for example one asked for while the
    // tree is being rebuilt.
    if (Index < 0 || Index >= FRows.size())
        return QString();
    const TDatabaseRow& Row = FRows.at(Index);
    // The location is computed against the root as the edit shows it now, so it follows the text
    // that Load puts there.
    return Column == 0 ? Row.Name : DatabaseLocationText(Row.DiskPath, FDatabaseRootEdi->text());
}

bool TlxSetupDatabases::CellGrey(int Index, int Column) const
{
    return Column == 1 && Index >= 0 && Index < FRows.size() && !FRows.at(Index).Exists;
}

void TlxSetupDatabases::FocusRow(int Index)
{
    // Walks Index siblings from the first node. An index past the end leaves Node null, so focus
    // and selection are cleared, just as for a negative index.
    TVtNode Node = FDbTree->GetFirst();
    for (int Step = 0; Node && Step < Index; ++Step)
        Node = FDbTree->Store().GetNextSibling(Node);
    FDbTree->SetFocusedNode(Index < 0 ? TVtNode() : Node);
    FDbTree->Store().ClearSelection();
    if (Index >= 0 && Node)
        FDbTree->Store().SetSelected(Node, true);
}

int TlxSetupDatabases::FocusedRow() const
{
    const TVtNode Node = FDbTree->FocusedNode();
    return Node ? int(FDbTree->Store().Index(Node)) : -1;
}

void TlxSetupDatabases::Load()
{
    // FConnected is set before the read so that DoOnUpdateControls compares against this load's
    // state, even when the read fails.
    FConnected = lxSetup && lxSetup->Connected();
    TDatabasesView View;
    if (FConnected)
        View = TDatabasesModel(lxSetup->Session()).Load();

    // The clear, the new rows and the new node count happen inside one update, and FRows is
    // replaced before the count, so that OnGetText never reads old rows for new nodes.
    FDbTree->BeginUpdate();
    FDbTree->Clear();
    FRows = View.Rows;
    FDatabaseRootEdi->setText(View.Root);
    FDbTree->SetRootNodeCount(std::uint32_t(FRows.size()));
    FDbTree->EndUpdate();
    // A view that failed or was not read has Enabled false. That disables everything here, and
    // through FocusChanged also the row buttons.
    FDatabaseRootEdi->setEnabled(View.Enabled && View.RootEditable);
    FDbTree->setEnabled(View.Enabled);
    FInsertBtn->setEnabled(View.Enabled);
    FAutoDetectBtn->setEnabled(View.Enabled);
    // The rebuild changed the nodes, so the row buttons and the information panel are worked out
    // again from whatever is focused now.
    FocusChanged();
}

void TlxSetupDatabases::FocusChanged()
{
    const int Index = FocusedRow();
    // A focused row counts only while the tree is enabled, so a disabled list also disables
    // Modify, Rename and Delete.
    const bool Focused = FDbTree->isEnabled() && Index >= 0 && Index < FRows.size();
    FModifyBtn->setEnabled(Focused);
    FRenameBtn->setEnabled(Focused);
    FDeleteBtn->setEnabled(Focused);
    // The labels are cleared before the read so that a missing row or a missing lxSetup leaves
    // them empty rather than showing the previous database.
    ClearInfo();
    if (!Focused || !lxSetup)
        return;
    // Info throws whatever the server call throws, so a failure here leaves the labels cleared.
    const TDatabaseInfo Info = TDatabasesModel(lxSetup->Session()).Info(FRows.at(Index).Name);
    FDbName->setText(DrawnText(Info.Name));
    FDbTbls->setText(DrawnText(Info.TableCount));
    // Shown in megabytes with one decimal, for example 1572864 bytes gives "1.5 MB".
    FDbSize->setText(DatabaseSizeText(Info.Size));
}

void TlxSetupDatabases::ClearInfo()
{
    FDbName->clear();
    FDbTbls->clear();
    FDbSize->clear();
}

// The actions copy the focused row before any prompt: the timer may load the page again while a
// prompt waits, and the row is then gone.

void TlxSetupDatabases::InsertBtnClick()
{
    if (!lxSetup)
        return;
    QString NewName;
    // Cancelling either this dialog or the folder dialog ends the action before any server call.
    if (!TInputEditDlg::Execute(QStringLiteral("Nová databáze"), QStringLiteral("Název"), 150, NewName, 128, {ipRequired}))
        return;
    QString Dir;
    if (!TSelectDirDlg::Execute(QStringLiteral("Umístění databáze ") + NewName, FDatabaseRootEdi->text(), Dir))
        return;
    // The result is not needed: the model tells any refusal or failure, and the page is loaded
    // again either way.
    TDatabasesModel(lxSetup->Session()).Create(NewName, Dir);
    ReadAfterAction(this, [this] { Load(); });
}

void TlxSetupDatabases::ModifyBtnClick()
{
    const int Index = FocusedRow();
    if (!lxSetup || Index < 0 || Index >= FRows.size())
        return;
    const TDatabaseRow Row = FRows.at(Index);
    // The folder dialog opens on the database's current folder, alongside the default folder from
    // the edit.
    QString Dir = Row.DiskPath;
    if (!TSelectDirDlg::Execute(QStringLiteral("Změna umístění databáze ") + Row.Name, FDatabaseRootEdi->text(), Dir))
        return;
    TDatabasesModel(lxSetup->Session()).Modify(Row.Name, Dir);
    ReadAfterAction(this, [this] { Load(); });
}

void TlxSetupDatabases::RenameBtnClick()
{
    const int Index = FocusedRow();
    if (!lxSetup || Index < 0 || Index >= FRows.size())
        return;
    const QString Name = FRows.at(Index).Name;
    QString NewName = Name;
    // The reload below runs even when the rename dialog is cancelled.
    if (TInputEditDlg::Execute(QStringLiteral("Přejmenovat zástupce databáze"), QStringLiteral("Jméno"), 150, NewName))
        TDatabasesModel(lxSetup->Session()).Rename(Name, NewName);
    ReadAfterAction(this, [this] { Load(); });
}

void TlxSetupDatabases::DeleteBtnClick()
{
    const int Index = FocusedRow();
    if (!lxSetup || Index < 0 || Index >= FRows.size())
        return;
    const QString Name = FRows.at(Index).Name;
    if (!MessageQuestion("Odebrat databázi " + MessageText(Name) + "?"))
        return;
    // A failure was told; only the server's refusal gets the box.
    const std::optional<bool> Dropped = TDatabasesModel(lxSetup->Session()).Drop(Name);
    // There are three outcomes: true reloads the page; no value means a failure the session
    // already told, so nothing more is done; false is the server's refusal, which gets the box
    // below.
    if (Dropped && *Dropped) {
        ReadAfterAction(this, [this] { Load(); });
        return;
    }
    if (!Dropped)
        return;
    QMessageBox Box(QMessageBox::Critical, ApplicationTitle, QStringLiteral("Databázi se nepodařilo odstranit!"),
        QMessageBox::Ok, this);
    WaitForDialog(Box);
}

void TlxSetupDatabases::AutoDetectBtnClick()
{
    if (!lxSetup)
        return;
    // The wait cursor stays for the server's search and the reload that follows, until the
    // function returns.
    TWaitCursor Wait;
    TDatabasesModel(lxSetup->Session()).AutoDetect();
    ReadAfterAction(this, [this] { Load(); });
}

void TlxSetupDatabases::DatabaseRootEdiButtonClick()
{
    // The folders of the dialog are this computer's: only the direct local connection, on the
    // server's own computer, may choose them.
    if (!lxSetup || !lxSetup->Connected() || !lxSetup->FullAccess())
        return;
    // What the move starts from is copied before the folder is asked for.
    const QString OldRoot = FDatabaseRootEdi->text();
    // The rows are copied because the move plans against the list as it was when the folder was
    // asked for.
    const QList<TDatabaseRow> Rows = FRows;
    const QString NewRoot = ChooseLocalFolder();
    if (NewRoot.isEmpty())
        return;
    {
        // The braces end the wait cursor after the move, before the reload.
        TWaitCursor Wait;
        // The folder check looks at this computer's disk with QFileInfo and touches nothing of the
        // page, because MoveRoot calls it on a thread of its own.
        TDatabasesModel(lxSetup->Session())
            .MoveRoot(Rows, OldRoot, NewRoot, [](const QString& Folder) { return QFileInfo(Folder).isDir(); });
    }
    // Also after a failure part-way: the page then shows what the server holds now.
    ReadAfterAction(this, [this] { Load(); });
}
