/*
 * Edits a copy of the project's shared tables in a sortable list whose nodes each hold one
 * TSyncProjectTableRec. The constructor fills and sorts the rows from the given records. Every
 * edit works on the node data through Row, followed by ApplyDisabled and a repaint. FTables
 * receives Rows() only in OkBtnClick, and Execute hands it back to the caller only on OK.
 * UpdateButtons derives all enablement from the row and selection counts, the project's mode and
 * whether a row has been copied, and writes the table count into FCountBtn. Import and export go
 * through .synt files, with an HTML report of the list as shown.
 */
#include "pages/sync/TSyncTablesDlg.h"

#include "foundation/Exception.h"
#include "foundation/TextRules.h"
#include "foundation/Tokens.h"
#include "pages/shared/DialogKit.h"
#include "pages/shared/TSelectTablesDlg.h"
#include "pages/sync/SyncTableListFile.h"
#include "pages/sync/SyncTablesModel.h"
#include "pages/sync/SyncTablesWidgets.h"
#include "pages/sync/TSyncAccessDlg.h"
#include "pages/sync/TSyncReplaceServersDlg.h"
#include "ui/dialogs/FileDialogs.h"
#include "ui/dialogs/InputEditDlg.h"
#include "ui/forms/Messages.h"
#include "ui/reports/HtmlReport.h"
#include "ui/reports/Progress.h"
#include "ui/style/AplikRes.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// Column c from tcFirstPermition on shows permission slot c - tcFirstPermition, so column 4 shows
// slot 2.
enum TTableColumn { tcName, tcPassword, tcFirstPermition, kTableColumnCount = tcFirstPermition + kSyncPermitionCount };

constexpr int kPasswordImage = 68;

// The list sorts by and searches in the table's name; the permissions' captions show their image.
constexpr TListColumn kTableColumns[kTableColumnCount] = {
    {.Caption = "Tabulka", .Width = 150, .Sortable = true, .IncSearch = ismText},
    {.Caption = "Heslo", .Width = 60, .Image = 0},
    {.Caption = "Viditelnost (na serveru vždy)", .Width = 150, .Image = 15},
    {.Caption = "Aktivní přístup", .Width = 150, .Image = 126},
    {.Caption = "Nastavení práv (pro grf)", .Width = 150, .Image = 128},
    {.Caption = "Kompletní dokumentace (pro DocP, na serveru vždy)", .Width = 150, .Image = 137},
    {.Caption = "Kompletní archiv (i cizí operace, na serveru vždy)", .Width = 150, .Image = 467},
};

// The permission buttons: name, caption, hint, image and the caption of the permission dialog.
struct TPermitionButtonDef
{
    const char* Name;
    const char* Caption;
    const char* Hint;
    int Image;
    const char* DialogCaption;
};
// Entry i belongs to permission slot i: PermitionBtnClick uses the same index for the slot and for
// DialogCaption, so this order must follow SyncPermitions and the permission columns.
constexpr TPermitionButtonDef kPermitionButtons[kSyncPermitionCount] = {
    {"AllowBtn", "Rozesílat", "Nastavit viditelnost tabulek", 15, "Rozesílat tabulky"},
    {"AccessBtn", "Přístup", "Nastavit přístup k tabulkám", 126, "Aktivní přístup"},
    {"ControllBtn", "Práva", "Nastavit přístup k právům uživatelů souboru", 128, "Nastavení práv k souboru"},
    {"CompleteDocBtn", "Dokument.", "Povolit kompletní stahování dokumentace", 137, "Kompletní dokumentace"},
    {"CompleteArchiveBtn", "Archiv", "Povolit zápis cizích akcí do archivu", 467, "Kompletní archiv"},
};

// A fixed mask that does not reveal a password's length.
const QString kPasswordMask = QStringLiteral("*****");
// The file dialogs' filter in the form Qt reads.
const QString kSyntDialogFilter = QStringLiteral("Tabulky synchronizace (synt) (*.synt)");

// Decodes the button table's literals, which hold non-ASCII captions.
QString U8(const char* Text)
{
    return QString::fromUtf8(Text);
}

}  // namespace

// Tables is both input and result; it changes only when the dialog ends with OK. With no Owner the
// active window is the parent.
bool TSyncTablesDlg::Execute(const TSyncProjectCfg& Cfg, quint32 ServerId, const TSyncServerLicences& Servers,
    const QStringList& TableNames, TSyncProjectTableRecs& Tables, QWidget* Owner)
{
    TSyncTablesDlg Dialog(
        Cfg, ServerId, Servers, TableNames, Tables, Owner ? Owner : QApplication::activeWindow());
    if (!Dialog.DoExecute())
        return false;
    Tables = Dialog.Tables();
    return true;
}

TSyncTablesDlg::TSyncTablesDlg(const TSyncProjectCfg& Cfg, std::uint32_t ServerId, const TSyncServerLicences& Servers,
    const QStringList& TableNames, const TSyncProjectTableRecs& Tables, QWidget* Owner)
    : TxForm(Owner)
    , FCfg(Cfg)
    , FServerId(ServerId)
    , FServers(Servers)
    , FTableNames(TableNames)
    , FTables(Tables)
{
    setObjectName(QStringLiteral("SyncTablesDlg"));
    setWindowTitle(QStringLiteral("Tabulky projektu ") + FCfg.ProjectName);
    resize(1000, 480);

    FTree = NewSyncList(this, kTableColumns, tcName, true);
    FTree->Store().SetNodeDataType<TSyncProjectTableRec>();
    // With the ascending direction set here, the header and SortRows agree from the start.
    FTree->Header().SetSortDirection(sdAscending);

    // Columns outside the known range leave Text untouched.
    FTree->OnGetText = [this](TVtNode Node, int Column, TVtTextType, QString& Text) {
        const TSyncProjectTableRec& Table = Row(Node);
        if (Column == tcName)
            Text = Table.Name;
        else if (Column == tcPassword)
            Text = Table.Password.isEmpty() ? QString() : kPasswordMask;
        else if (Column >= tcFirstPermition && Column < kTableColumnCount)
            Text = SyncPermitionText(*SyncPermitions(Table)[static_cast<size_t>(Column - tcFirstPermition)], FServers);
    };
    FTree->OnPaintText = [this](TVtNode Node, int Column, TVtTextType, TVtCellLook& Look) {
        // The permission cells take their colour from the permission's kind.
        if (Column >= tcFirstPermition && Column < kTableColumnCount)
            Look.Color = SyncPermitionKindColor(
                SyncPermitions(Row(Node))[static_cast<size_t>(Column - tcFirstPermition)]->Kind);
    };
    FTree->OnGetImageIndex = [this](TVtNode Node, TVtImageKind Kind, int Column, bool&, int& Index) {
        if ((Kind == ikNormal || Kind == ikSelected) && Column == tcPassword && !Row(Node).Password.isEmpty())
            Index = kPasswordImage;
    };
    FTree->Store().OnCompareNodes = [this](TVtNode Left, TVtNode Right, int) {
        // Sorting compares names only, whatever column is asked for.
        return AnsiCompareText(Row(Left).Name, Row(Right).Name);
    };
    FTree->OnGetNodeName = [this](TVtNode Node, QString& Name) { Name = Row(Node).Name; };
    // Enablement depends on the selected count, so both selection changes and focus moves refresh
    // the buttons.
    FTree->OnChange = [this](TVtNode) { UpdateButtons(); };
    FTree->OnFocusChanged = [this](TVtNode, int) { UpdateButtons(); };

    FAddBtn = DialogButton(this, "AddBtn", QStringLiteral("Přidat"), QStringLiteral("Přidání nové tabulky"), 132);
    FDeleteBtn = DialogButton(this, "DeleteBtn", QStringLiteral("Odebrat"), QStringLiteral("Odebrat tabulky"), 134);
    FPasswordBtn = DialogButton(
        this, "PasswordBtn", QStringLiteral("Heslo"), QStringLiteral("Nastavit heslo tabulky"), kPasswordImage);
    for (int Index = 0; Index < kSyncPermitionCount; ++Index) {
        const TPermitionButtonDef& Def = kPermitionButtons[Index];
        QToolButton* Button = DialogButton(this, Def.Name, U8(Def.Caption), U8(Def.Hint), Def.Image);
        // Index is captured by value, so each button keeps its own slot after the loop ends.
        connect(Button, &QToolButton::clicked, this, [this, Index] { PermitionBtnClick(Index); });
        FPermitionBtns.push_back(Button);
    }
    FChangeServerBtn = DialogButton(
        this, "ChangeServerBtn", QStringLiteral("Migrace"), QStringLiteral("Zaměnit práva při změně čísla serveru"), 238);
    FImportBtn = DialogButton(this, "ImportBtn", QStringLiteral("Import"), QStringLiteral("Naimportovat tabulku z XML"), 131);
    FExportBtn = DialogButton(
        this, "ExportBtn", QStringLiteral("Export"), QStringLiteral("Vyexportovat celou tabulku do XML"), 154);
    FSestavaBtn = DialogButton(this, "SestavaBtn", QStringLiteral("Sestava"), QStringLiteral("Sestava HTML"), 63);
    QHBoxLayout* Bottom = OkCloseRow(*this, FOkBtn, FCancelBtn);
    FCountBtn = new QLabel(this);
    FCountBtn->setObjectName(QStringLiteral("CountBtn"));

    connect(FAddBtn, &QToolButton::clicked, this, [this] { AddBtnClick(); });
    connect(FDeleteBtn, &QToolButton::clicked, this, [this] { DeleteBtnClick(); });
    connect(FPasswordBtn, &QToolButton::clicked, this, [this] { PasswordBtnClick(); });
    connect(FChangeServerBtn, &QToolButton::clicked, this, [this] { ChangeServerBtnClick(); });
    connect(FImportBtn, &QToolButton::clicked, this, [this] { ImportBtnClick(); });
    connect(FExportBtn, &QToolButton::clicked, this, [this] { ExportBtnClick(); });
    connect(FSestavaBtn, &QToolButton::clicked, this, [this] { SestavaBtnClick(); });
    connect(FOkBtn, &QToolButton::clicked, this, [this] { OkBtnClick(); });

    // With Qt::ActionsContextMenu, the actions added to the tree make up its context menu, and
    // their shortcuts act on the tree.
    FTree->setContextMenuPolicy(Qt::ActionsContextMenu);
    FInsertMnu = SyncMenuItem(FTree, "InsertMnu", QStringLiteral("Přidat tabulky"), {QKeySequence(Qt::Key_Insert)});
    FDeleteMnu = SyncMenuItem(FTree, "DeleteMnu", QStringLiteral("Odebrat vybrané tabulky"), {QKeySequence(Qt::Key_Delete)});
    FPasswordMnu = SyncMenuItem(FTree, "PasswordMnu", QStringLiteral("Nastavit heslo"));
    FSelectAllMnu = SyncMenuItem(
        FTree, "SelectAllMnu", QStringLiteral("Vybrat všechny tabulky"), {QKeySequence(Qt::CTRL | Qt::Key_A)});
    FInvertAllMnu
        = SyncMenuItem(FTree, "InvertAllMnu", QStringLiteral("Invertovat výběr"), {QKeySequence(Qt::CTRL | Qt::Key_B)});
    FCopyMnu = SyncMenuItem(FTree, "CopyMnu", QStringLiteral("Kopírovat nastavení"),
        {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)});
    FPasteMnu = SyncMenuItem(FTree, "PasteMnu", QStringLiteral("Vložit zkopírované nastavení"),
        {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)});
    connect(FInsertMnu, &QAction::triggered, this, [this] { AddBtnClick(); });
    connect(FDeleteMnu, &QAction::triggered, this, [this] {
        if (FDeleteMnu->isEnabled())
            DeleteBtnClick();
    });
    connect(FPasswordMnu, &QAction::triggered, this, [this] { PasswordBtnClick(); });
    connect(FSelectAllMnu, &QAction::triggered, this, [this] {
        FTree->SelectAll();
        // The counts change after selecting or inverting, so the buttons are refreshed directly.
        UpdateButtons();
    });
    connect(FInvertAllMnu, &QAction::triggered, this, [this] {
        FTree->InvertSelection();
        UpdateButtons();
    });
    connect(FCopyMnu, &QAction::triggered, this, [this] { CopyMnuClick(); });
    connect(FPasteMnu, &QAction::triggered, this, [this] { PasteMnuClick(); });

    auto* Tools = new QHBoxLayout;
    for (QToolButton* Button : {FAddBtn, FDeleteBtn, FPasswordBtn})
        Tools->addWidget(Button);
    Tools->addSpacing(8);
    for (QToolButton* Button : FPermitionBtns)
        Tools->addWidget(Button);
    Tools->addWidget(FChangeServerBtn);
    Tools->addStretch(1);
    Tools->addWidget(FImportBtn);
    Tools->addWidget(FExportBtn);
    Tools->addWidget(FSestavaBtn);
    // The table count sits at the left of the OK/Cancel row.
    Bottom->insertWidget(0, FCountBtn);
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(6, 6, 6, 6);
    Layout->addLayout(Tools);
    Layout->addWidget(FTree, 1);
    Layout->addLayout(Bottom);

    // The rows are there from the start, so that the dialog can be driven before it is shown.
    FTree->BeginUpdate();
    for (const TSyncProjectTableRec& Table : FTables)
        AddRow(Table);
    // Sorting happens inside the update, so the tree is drawn once, already in name order.
    SortRows();
    FTree->EndUpdate();
    // Runs after sorting, so the focus lands on the alphabetically first table.
    FocusFirstRow();
    UpdateButtons();
}

void TSyncTablesDlg::hideEvent(QHideEvent* Event)
{
    SaveDialogLayout(*this, *FTree, true);
    TxForm::hideEvent(Event);
}

void TSyncTablesDlg::showEvent(QShowEvent* Event)
{
    TxForm::showEvent(Event);
    if (FShown)
        return;
    FShown = true;
    FormShow();
}

void TSyncTablesDlg::FormShow()
{
    // The stored layout is applied on the first show only, after the rows already exist.
    LoadDialogLayout(*this, *FTree, true);
    UpdateButtons();
    FTree->setFocus();
}

TSyncProjectTableRec& TSyncTablesDlg::Row(TVtNode Node) const
{
    // A reference into the node's own data: writing through it changes the list directly. Node
    // must be a live node of FTree.
    return FTree->NodeData<TSyncProjectTableRec>(Node);
}

std::vector<TVtNode> TSyncTablesDlg::AllRows() const
{
    std::vector<TVtNode> Nodes;
    // Follows the tree's order, which after SortRows is name order.
    for (TVtNode Node = FTree->GetFirst(); Node; Node = FTree->GetNext(Node))
        Nodes.push_back(Node);
    return Nodes;
}

TSyncProjectTableRecs TSyncTablesDlg::Rows() const
{
    TSyncProjectTableRecs Tables;
    for (const TVtNode Node : AllRows())
        Tables.push_back(Row(Node));
    return Tables;
}

TVtNode TSyncTablesDlg::AddRow(const TSyncProjectTableRec& Table)
{
    // Appends an unsorted root node; callers sort afterwards.
    const TVtNode Node = FTree->AddChild(TVtNode());
    Row(Node) = Table;
    ApplyDisabled(Node);
    return Node;
}

void TSyncTablesDlg::ApplyDisabled(TVtNode Node)
{
    // The disabled state depends on the row's contents, so it must be recomputed after every
    // change to a row.
    FTree->Store().SetDisabled(Node, SyncTableRowDisabled(FCfg, FServerId, Row(Node)));
}

void TSyncTablesDlg::FocusFirstRow()
{
    // An empty list leaves nothing focused.
    if (const TVtNode First = FTree->GetFirst()) {
        FTree->SetFocusedNode(First);
        FTree->Store().SetSelected(First, true);
    }
}

void TSyncTablesDlg::SortRows()
{
    FTree->SortTree(tcName, sdAscending);
}

void TSyncTablesDlg::UpdateButtons()
{
    const int Rows = static_cast<int>(FTree->RootNodeCount());
    const int Selected = static_cast<int>(FTree->SelectedCount());
    // One flag drives several controls: Delete also enables the password controls, Permitions also
    // enables the migration, and Export also enables the report and the two selection actions.
    // Paste needs a copied row, which is marked by a non-empty name in FClipboard.
    const TSyncTablesButtons Buttons
        = SyncTablesButtons(Selected, Rows, FCfg.Mode == pmServer, !FClipboard.Name.isEmpty());
    FDeleteBtn->setEnabled(Buttons.Delete);
    FDeleteMnu->setEnabled(Buttons.Delete);
    FPasswordBtn->setEnabled(Buttons.Delete);
    FPasswordMnu->setEnabled(Buttons.Delete);
    for (QToolButton* Button : FPermitionBtns)
        Button->setEnabled(Buttons.Permitions);
    FChangeServerBtn->setEnabled(Buttons.Permitions);
    FExportBtn->setEnabled(Buttons.Export);
    FSestavaBtn->setEnabled(Buttons.Export);
    FSelectAllMnu->setEnabled(Buttons.Export);
    FInvertAllMnu->setEnabled(Buttons.Export);
    FCopyMnu->setEnabled(Buttons.Copy);
    FPasteMnu->setEnabled(Buttons.Paste);
    FCountBtn->setText(QStringLiteral("Tabulek: ") + QString::number(Rows));
}

void TSyncTablesDlg::AddBtnClick()
{
    QStringList Used;
    for (const TVtNode Node : AllRows())
        Used << Row(Node).Name;
    // Cleared before the picker, so afterwards only the new rows are selected; a cancelled pick
    // leaves nothing selected.
    FTree->Store().ClearSelection();
    QStringList Picked;
    // The names already listed go to the picker as Used.
    if (TSelectTablesDlg::Execute(FCfg.ProjectName, FTableNames, Used, Picked, this) && !Picked.isEmpty()) {
        // One change of the list however many tables come: the new rows selected, the last
        // picked one focused.
        FTree->BeginUpdate();
        TVtNode Node;
        for (const QString& Name : Picked) {
            Node = AddRow(SyncNewTableRec(Name, FCfg, FServerId));
            FTree->Store().SetSelected(Node, true);
        }
        // Focus is set before sorting, so it stays on that node wherever the sort moves it.
        FTree->SetFocusedNode(Node);
        SortRows();
        FTree->EndUpdate();
    }
    UpdateButtons();
}

void TSyncTablesDlg::DeleteBtnClick()
{
    if (FTree->SelectedCount() == 0)
        return;
    if (!MessageQuestion("Odebrat vybrané tabulky ze sdílení<br>(tabulky nebudou fyzicky vymazány)"))
        return;
    FTree->BeginUpdate();
    // Only the rows leave the dialog's list; the confirmation text says the tables themselves are
    // kept.
    FTree->DeleteSelectedNodes();
    FTree->EndUpdate();
    UpdateButtons();
}

void TSyncTablesDlg::PasswordBtnClick()
{
    const std::vector<TVtNode> Selected = FTree->Selection();
    if (Selected.empty())
        return;
    QString Password;
    if (!TInputEditDlg::Execute(
            QStringLiteral("Zadat heslo k souboru"), QStringLiteral("Heslo"), 150, Password, 0, {}, QLatin1Char('*')))
        return;
    // An empty password is also applied: it clears the password column and its image for every
    // selected row.
    for (const TVtNode Node : Selected) {
        Row(Node).Password = Password;
        FTree->InvalidateNode(Node);
    }
}

void TSyncTablesDlg::PermitionBtnClick(int Index)
{
    const std::vector<TVtNode> Selected = FTree->Selection();
    // Permissions are edited only for a server-mode project, with a valid slot and at least one
    // selected row.
    if (Selected.empty() || Index < 0 || Index >= kSyncPermitionCount || FCfg.Mode != pmServer)
        return;
    const auto Slot = static_cast<size_t>(Index);
    // The first selected row supplies the starting value. With three rows selected, the dialog
    // opens on the first row's permission and OK writes the result to all three.
    TSyncTablePermition Permition = *SyncPermitions(Row(Selected.front()))[Slot];
    if (!TSyncAccessDlg::Execute(U8(kPermitionButtons[Slot].DialogCaption), Permition, FServerId, FServers, this))
        return;
    for (const TVtNode Node : Selected) {
        *SyncPermitions(Row(Node))[Slot] = Permition;
        // Recomputed because a permission change can disable or enable the row.
        ApplyDisabled(Node);
        FTree->InvalidateNode(Node);
    }
}

void TSyncTablesDlg::ChangeServerBtnClick()
{
    // A selection must exist, but the migration rewrites all rows, not only the selected ones.
    if (FTree->SelectedCount() == 0 || FCfg.Mode != pmServer)
        return;
    TSyncProjectTableRecs Tables = Rows();
    std::uint32_t OldId = SyncProposedOldServer(Tables, FServers);
    std::uint32_t NewId = 0;
    if (!TSyncReplaceServersDlg::Execute(OldId, NewId, FServers, this))
        return;
    SyncReplaceServer(Tables, OldId, NewId);
    const std::vector<TVtNode> Nodes = AllRows();
    // Rows and AllRows walk the same order, so Tables[Index] belongs to Nodes[Index]; this
    // requires SyncReplaceServer to keep the count and order of Tables.
    for (size_t Index = 0; Index < Nodes.size(); ++Index) {
        Row(Nodes[Index]) = Tables[Index];
        ApplyDisabled(Nodes[Index]);
        FTree->InvalidateNode(Nodes[Index]);
    }
}

void TSyncTablesDlg::CopyMnuClick()
{
    const std::vector<TVtNode> Selected = FTree->Selection();
    // Copying needs exactly one selected row; the whole record is kept, name included.
    if (Selected.size() != 1)
        return;
    FClipboard = Row(Selected.front());
    UpdateButtons();
}

void TSyncTablesDlg::PasteMnuClick()
{
    if (FClipboard.Name.isEmpty())
        return;
    for (const TVtNode Node : FTree->Selection()) {
        // Each selected row takes the copied permissions through SyncPastePermitions and then gets
        // its disabled state recomputed.
        SyncPastePermitions(Row(Node), FClipboard);
        ApplyDisabled(Node);
        FTree->InvalidateNode(Node);
    }
}

void TSyncTablesDlg::SestavaBtnClick()
{
    try {
        // The report is built from the tree as displayed. Only Exception is caught here, so other
        // exceptions pass on.
        THtmlReport Report(QStringLiteral("Tabulky synchronizace"));
        Report.AddTreeTable(*FTree, {});
        Report.Show();
    } catch (const Exception& Error) {
        MessageError(MessageText(Error.Message()));
    }
}

QFileDialog* TSyncTablesDlg::NewFileDialog(const char* Name, bool Save)
{
    // Parented to the dialog but owned by the caller's unique_ptr; deleting a QObject removes it
    // from its parent's children.
    auto* Dialog = new QFileDialog(this);
    Dialog->setObjectName(QString::fromLatin1(Name));
    Dialog->setOption(QFileDialog::DontUseNativeDialog);
    Dialog->setNameFilter(kSyntDialogFilter);
    // The default suffix is kSyntExtension without its first character.
    Dialog->setDefaultSuffix(kSyntExtension.mid(1));
    Dialog->setAcceptMode(Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving accepts any name, while opening requires an existing file.
    Dialog->setFileMode(Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    return Dialog;
}

void TSyncTablesDlg::ExportBtnClick()
{
    // An empty list offers nothing to export.
    if (FTree->RootNodeCount() == 0)
        return;
    const std::unique_ptr<QFileDialog> Dialog(NewFileDialog("ExportDlg", true));
    const QStringList Files
        = ExecFileDialog(*Dialog, QStringLiteral("SyncTables"), SyntFileName(FCfg.ProjectName));
    if (Files.isEmpty())
        return;
    // Only the first chosen file is used; the result of ExportTo is not needed here.
    ExportTo(Files.constFirst());
}

bool TSyncTablesDlg::ExportTo(const QString& FileName)
{
    const TSyncProjectTableRecs Tables = Rows();
    // A list that the import would refuse is not written.
    if (const QString Problem = SyntTablesProblem(Tables); !Problem.isEmpty()) {
        MessageError(MessageText("Tabulky nelze vyexportovat, " + Problem));
        return false;
    }
    if (SaveSyntFile(FileName, Tables))
        return true;
    // SaveSyntFile reports only success or failure, so the message can name just the file.
    MessageError("Soubor " + MessageText(FileName) + " nelze uložit.");
    return false;
}

void TSyncTablesDlg::ImportBtnClick()
{
    const std::unique_ptr<QFileDialog> Dialog(NewFileDialog("ImportDlg", false));
    const QStringList Files = ExecFileDialog(*Dialog, QStringLiteral("SyncTables"));
    if (Files.isEmpty())
        return;
    ImportFrom(Files.constFirst());
}

void TSyncTablesDlg::ImportFrom(const QString& FileName)
{
    // A file that fails to read leaves the list unchanged.
    const TSyntReadResult Read = LoadSyntFile(FileName);
    if (!Read.Ok) {
        MessageError(MessageText(Read.Message));
        return;
    }
    TSyncProjectTableRecs Tables = Rows();
    {
        const TProgressLevel Progress(
            pmProgress, static_cast<int>(Read.Tables.size()), QStringLiteral("Importuji tabulku synchronizace"));
        // The read tables are merged into a copy of the current rows. A cancel keeps what was
        // merged so far and still rebuilds the list.
        TSyntImport Import(Tables);
        for (const TSyncProjectTableRec& Table : Read.Tables) {
            Import.Add(Table);
            ProgressStep(1, false);
            if (ProgressCanceled())
                break;
        }
    }
    // The progress scope has closed by now; the whole tree is rebuilt from the merged copy, so the
    // previous selection is lost and the first row is focused.
    FTree->BeginUpdate();
    FTree->Clear();
    for (const TSyncProjectTableRec& Table : Tables)
        AddRow(Table);
    SortRows();
    FTree->EndUpdate();
    FocusFirstRow();
    UpdateButtons();
}

void TSyncTablesDlg::OkBtnClick()
{
    // The rows are taken into FTables only here; Cancel leaves FTables as it was given.
    FTables = Rows();
    accept();
}
