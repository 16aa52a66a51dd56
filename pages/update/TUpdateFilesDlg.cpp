/*
 * Edits the file list of one update project as a two-level tree. Top-level rows are proxy
 * directories with their files as children, or plain files kept apart from any directory. FRows is
 * the only store of records: tree nodes are virtual and resolve to (row, file) index pairs. After
 * each change FRows is spliced or re-sorted, and ShowRows rebuilds the tree and restores the
 * focus. The button handlers call the server through the session: upload, remove (files marked for
 * deletion at the clients), delete (rows dropped from the update) and release. FChanged records
 * whether a release should be sent. The dialog's settings keep its layout and the last chosen file
 * from one showing to the next.
 */
#include "pages/update/TUpdateFilesDlg.h"

#include "console/TlxSession.h"
#include "console/TlxSetup.h"
#include "foundation/Log.h"
#include "foundation/TextForms.h"
#include "foundation/TextRules.h"
#include "pages/shared/DialogKit.h"
#include "pages/update/UpdateTrees.h"
#include "pages/update/UpdateUpload.h"
#include "ui/dialogs/FileDialogs.h"
#include "ui/dialogs/InputEditDlg.h"
#include "ui/forms/Messages.h"
#include "ui/reports/Progress.h"
#include "ui/style/AplikRes.h"
#include "ui/trees/TcrCustomTreeView.h"
#include "pages/shared/PageParts.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <memory>

namespace {

// The pictures of a proxy directory, a file and a file marked for deletion.
constexpr int kProxyImage = 461;
constexpr int kFileImage = 131;
constexpr int kDeletedImage = 134;

// The ident of the last chosen file in the dialog's settings.
const QString kFileNameIdent = QStringLiteral("FileName");

// Orders rows and files by file name through AnsiCompareText. A proxy row's FileName holds the
// proxy name, so directories sort among the plain files.
bool NameBefore(const TUpdateRec& Left, const TUpdateRec& Right)
{
    return AnsiCompareText(Left.FileName, Right.FileName) < 0;
}

bool IsReplaced(const TUpdateUploadOutcome& Outcome, const TUpdateRec& File)
{
    // Outcome.Replaced lists record ids, so matching is by Id alone.
    return std::find(Outcome.Replaced.begin(), Outcome.Replaced.end(), File.Id) != Outcome.Replaced.end();
}

}  // namespace

TUpdateFileRows UpdateFileRows(const TUpdateRecs& Files)
{
    TUpdateFileRows Rows;
    QString Previous;
    int Directory = -1;
    for (const TUpdateRec& File : Files) {
        // A new directory row starts whenever the proxy differs from the previous one, ignoring
        // case. For proxies "", "", "a", "A", "b" this gives two plain file rows, directory "a"
        // with two files and directory "b" with one. A proxy that comes back after another one
        // gets a second row of the same name.
        if (File.Proxy.compare(Previous, Qt::CaseInsensitive) != 0) {
            TUpdateFileRow Proxy;
            Proxy.IsProxy = true;
            Proxy.Rec.Proxy = File.Proxy;
            Proxy.Rec.FileName = File.Proxy;
            Rows.push_back(Proxy);
            Directory = int(Rows.size()) - 1;
            Previous = File.Proxy;
        }
        // Directory stays -1 only while the leading files have an empty proxy, which matches the
        // initial empty Previous.
        if (Directory < 0)
            Rows.push_back({false, File, {}});
        else
            Rows[std::size_t(Directory)].Files.push_back(File);
    }
    SortUpdateFileRows(Rows);
    return Rows;
}

void SortUpdateFileRows(TUpdateFileRows& Rows)
{
    // A stable sort keeps rows of equal names in their current order, which the insertion in
    // AddProxyBtnClick relies on.
    std::stable_sort(Rows.begin(), Rows.end(),
        [](const TUpdateFileRow& Left, const TUpdateFileRow& Right) {
            return NameBefore(Left.Rec, Right.Rec);
        });
    // Only directory rows have files to sort; a plain file row's Files is empty.
    for (TUpdateFileRow& Row : Rows)
        std::stable_sort(Row.Files.begin(), Row.Files.end(), NameBefore);
}

QString UpdateFileSizeText(const TUpdateRec& File)
{
    // A file marked for deletion shows no size.
    if (File.Delete)
        return QString();
    // For example, 1536 bytes gives 1.5 before formatting, followed by " kB".
    return FormatNumber(double(File.Size) / 1024.0, 1, true) + QStringLiteral(" kB");
}

void TUpdateFilesDlg::Execute(const TUpdateProjectCfg& Cfg, const TUpdateRecs& Files)
{
    // Without a setup object nothing happens; the setup also serves as the dialog's owner.
    if (!lxSetup)
        return;
    TUpdateFilesDlg Dialog(lxSetup->Session(), Cfg, Files, lxSetup);
    Dialog.DoExecute();
}

TUpdateFilesDlg::TUpdateFilesDlg(
    const TlxSession& Session, const TUpdateProjectCfg& Cfg, const TUpdateRecs& Files, QWidget* Owner)
    : TxForm(Owner)
    , FSession(Session)
    , FCfg(Cfg)
    , FRows(UpdateFileRows(Files))
    , FChanged(!Cfg.ServerUpdating.isEmpty())
{
    setObjectName(QStringLiteral("TUpdateFilesDlg"));
    setWindowTitle(QStringLiteral("Soubory aktualizace projektu ") + FCfg.ProjectName);
    resize(640, 460);
    // The file picker is a replaceable member function object and starts from FLastFileName.
    ChooseFiles = [this] {
        QFileDialog Dialog(this, QStringLiteral("Přidat soubory"));
        Dialog.setFileMode(QFileDialog::ExistingFiles);
        return ExecFileDialog(Dialog, QStringLiteral("UpdateFiles"), FLastFileName);
    };

    FTree = new TcrTreeView(this);
    FTree->setObjectName(QStringLiteral("FilesTree"));
    TVtTreeOptions Options = FTree->TreeOptions();
    Options.SelectionOptions.Include(toFullRowSelect);
    Options.PaintOptions.Include(toShowTreeLines);
    Options.PaintOptions.Include(toShowButtons);
    FTree->SetTreeOptions(Options);
    FTree->Images = SharedImage;
    AddUpdateColumns(*FTree, {{"Jméno", 300}, {"Velikost", 100}, {"Datum a čas souboru", 150}});
    // A root node maps to (its index, -1) and a child node to (its parent's index, its own index).
    // This matches FRows because ShowRows creates the root nodes in FRows order.
    auto RowOf = [this](TVtNode Node) -> std::pair<int, int> {
        const TVtNodeStore& Store = FTree->Store();
        if (Store.Level(Node) == 0)
            return {int(Store.Index(Node)), -1};
        return {int(Store.Index(Store.Parent(Node))), int(Store.Index(Node))};
    };
    // The record of a node; null for a node the rows do not hold.
    auto RecOfNode = [this, RowOf](TVtNode Node) -> const TUpdateRec* {
        const auto [Row, File] = RowOf(Node);
        // Nodes outside FRows resolve to null, so the callbacks below do nothing for them.
        if (Row < 0 || std::size_t(Row) >= FRows.size())
            return nullptr;
        const TUpdateFileRow& Top = FRows[std::size_t(Row)];
        if (File < 0)
            return &Top.Rec;
        return std::size_t(File) < Top.Files.size() ? &Top.Files[std::size_t(File)] : nullptr;
    };
    FTree->OnGetText = [this, RecOfNode, RowOf](TVtNode Node, int Column, TVtTextType, QString& Text) {
        const TUpdateRec* Rec = RecOfNode(Node);
        if (!Rec)
            return;
        const auto [Row, File] = RowOf(Node);
        // A proxy row shows its name in the first column only.
        if (File < 0 && FRows[std::size_t(Row)].IsProxy) {
            Text = Column == 0 ? Rec->FileName : QString();
            return;
        }
        // The date column is empty for a file marked for deletion, as the size column is.
        Text = Column == 0 ? Rec->FileName
            : Column == 1  ? UpdateFileSizeText(*Rec)
            : Rec->Delete  ? QString()
                           : DateTimeToStr(Rec->DateTime);
    };
    // The stored layout names a row by its proxy directory and file name.
    FTree->OnGetNodeName = [RecOfNode](TVtNode Node, QString& Name) {
        if (const TUpdateRec* Rec = RecOfNode(Node))
            Name = Rec->FileName;
    };
    FTree->OnGetImageIndex = [this, RecOfNode, RowOf](TVtNode Node, TVtImageKind Kind, int Column, bool&, int& Image) {
        // Pictures are given only in the first column, for the normal and selected image kinds.
        if ((Kind != ikNormal && Kind != ikSelected) || Column != 0)
            return;
        const TUpdateRec* Rec = RecOfNode(Node);
        if (!Rec)
            return;
        const auto [Row, File] = RowOf(Node);
        Image = File < 0 && FRows[std::size_t(Row)].IsProxy ? kProxyImage : Rec->Delete ? kDeletedImage : kFileImage;
    };
    // Both focus and selection changes refresh the enabled buttons.
    FTree->OnFocusChanged = [this](TVtNode, int) { UpdateButtons(); };
    FTree->OnChange = [this](TVtNode) { UpdateButtons(); };

    FAddProxyBtn = DialogButton(this, "AddProxyBtn", QStringLiteral("Přidat proxy"), QString(), kProxyImage);
    FAddFileBtn = DialogButton(this, "AddFileBtn", QStringLiteral("Přidat soubor"), QString(), 132);
    FRemoveBtn = DialogButton(this, "RemoveBtn", QStringLiteral("Odebrat"), QString(), kDeletedImage);
    FDeleteBtn = DialogButton(this, "DeleteBtn", QStringLiteral("Vymazat"), QString(), 155);
    FReleaseBtn = RaisedDialogButton(this, "ReleaseBtn", QStringLiteral("Vydat novou verzi"), QString(), 1, 90);
    FCommentEdi = new QLineEdit(FCfg.ActualVersionComment, this);
    FCommentEdi->setObjectName(QStringLiteral("CommentEdi"));
    // Pairs each button with the member function it triggers, bound through ActOnClick.
    const std::pair<QToolButton*, void (TUpdateFilesDlg::*)()> Handlers[] = {{FAddProxyBtn, &TUpdateFilesDlg::AddProxyBtnClick},
        {FAddFileBtn, &TUpdateFilesDlg::AddFileBtnClick}, {FRemoveBtn, &TUpdateFilesDlg::RemoveBtnClick},
        {FDeleteBtn, &TUpdateFilesDlg::DeleteBtnClick}, {FReleaseBtn, &TUpdateFilesDlg::ReleaseBtnClick}};
    for (const auto& [Button, Handler] : Handlers)
        ActOnClick(Button, this, Handler);

    auto* Buttons = new QHBoxLayout;
    // The release button sits next to the comment edit, not in this row of buttons.
    for (QToolButton* Button : {FAddProxyBtn, FAddFileBtn, FRemoveBtn, FDeleteBtn})
        Buttons->addWidget(Button);
    Buttons->addStretch(1);
    auto* Comment = new QHBoxLayout;
    Comment->addWidget(new QLabel(QStringLiteral("Komentář"), this));
    Comment->addWidget(FCommentEdi, 1);
    Comment->addWidget(FReleaseBtn);
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(6, 6, 6, 6);
    Layout->addLayout(Buttons);
    Layout->addWidget(FTree, 1);
    Layout->addLayout(Comment);
    // Focuses the first row, or nothing when the list is empty.
    ShowRows({FRows.empty() ? -1 : 0, -1});
}

TUpdateFilesDlg::~TUpdateFilesDlg()
{
    // The handlers capture this, so they are detached before the tree is cleared during
    // destruction.
    FTree->OnFocusChanged = nullptr;
    FTree->OnChange = nullptr;
    FTree->Clear();
}

void TUpdateFilesDlg::showEvent(QShowEvent* Event)
{
    TxForm::showEvent(Event);
    // FShown limits loading the layout and the stored file name to the first showing.
    if (FShown)
        return;
    FShown = true;
    LoadDialogLayout(*this, *FTree, true);
    // If reading fails, FLastFileName keeps its current value.
    try {
        FLastFileName = DialogSettings().ReadString(DialogSection(*this), kFileNameIdent, QString());
    } catch (const std::exception&) {
        // A damaged or unreadable store: no file name to start from.
    }
    UpdateButtons();
}

void TUpdateFilesDlg::hideEvent(QHideEvent* Event)
{
    // The layout and file name are saved on every hide. A failed write is only logged, so hiding
    // always completes.
    SaveDialogLayout(*this, *FTree, true);
    try {
        DialogSettings().WriteString(DialogSection(*this), kFileNameIdent, FLastFileName);
    } catch (const std::exception& Error) {
        WriteLog(mtErr, QStringLiteral("%1: the last file name was not stored: %2")
                            .arg(DialogSection(*this), QString::fromUtf8(Error.what())));
    }
    TxForm::hideEvent(Event);
}

void TUpdateFilesDlg::ShowRows(std::pair<int, int> Focus)
{
    FTree->BeginUpdate();
    FTree->Clear();
    // Nodes are virtual: only the counts are set here, and the text and pictures come from the
    // callbacks.
    FTree->SetRootNodeCount(std::uint32_t(FRows.size()));
    TVtNode Node = FTree->GetFirst();
    for (const TUpdateFileRow& Row : FRows) {
        if (Row.IsProxy) {
            // Only directory rows get children, and they are shown expanded.
            FTree->SetChildCount(Node, std::uint32_t(Row.Files.size()));
            FTree->Store().SetExpanded(Node, true);
        }
        // The walk over the siblings keeps step with FRows.
        Node = FTree->Store().GetNextSibling(Node);
    }
    FTree->EndUpdate();
    // The focus is set after EndUpdate, once the nodes exist.
    FocusRow(Focus.first, Focus.second);
}

void TUpdateFilesDlg::FocusRow(int Row, int File)
{
    FTree->Store().ClearSelection();
    // Row -1 gives no node. An index past the end also leaves Node null, so the focus and
    // selection are cleared.
    TVtNode Node = Row < 0 ? TVtNode() : FTree->GetFirst();
    for (int Step = 0; Node && Step < Row; ++Step)
        Node = FTree->Store().GetNextSibling(Node);
    if (Node && File >= 0) {
        Node = FTree->Store().GetFirstChild(Node);
        for (int Step = 0; Node && Step < File; ++Step)
            Node = FTree->Store().GetNextSibling(Node);
    }
    FTree->SetFocusedNode(Node);
    if (Node)
        FTree->Store().SetSelected(Node, true);
    // The buttons are refreshed directly, in addition to what the tree events do.
    UpdateButtons();
}

std::pair<int, int> TUpdateFilesDlg::FocusedRow() const
{
    const TVtNode Node = FTree->FocusedNode();
    if (!Node)
        return {-1, -1};
    const TVtNodeStore& Store = FTree->Store();
    const std::pair<int, int> Row = Store.Level(Node) == 0
        ? std::pair<int, int>(int(Store.Index(Node)), -1)
        : std::pair<int, int>(int(Store.Index(Store.Parent(Node))), int(Store.Index(Node)));
    // A stale node beyond FRows gives (-1, -1). For a root node second is -1, which always passes
    // the file test.
    if (Row.first >= int(FRows.size()) || Row.second >= int(FRows[std::size_t(Row.first)].Files.size()))
        return {-1, -1};
    return Row;
}

TUpdateRec& TUpdateFilesDlg::RecOf(std::pair<int, int> Row)
{
    // Expects a valid pair as returned by FocusedRow; nothing is bounds-checked here.
    TUpdateFileRow& Top = FRows[std::size_t(Row.first)];
    return Row.second < 0 ? Top.Rec : Top.Files[std::size_t(Row.second)];
}

void TUpdateFilesDlg::UpdateButtons()
{
    // Adding files needs a focused row; deleting also needs a selection. The other buttons stay
    // enabled.
    const bool Focused = FocusedRow().first >= 0;
    FAddFileBtn->setEnabled(Focused);
    FDeleteBtn->setEnabled(Focused && FTree->Store().SelectedCount() > 0);
}

void TUpdateFilesDlg::AddProxyBtnClick()
{
    QString Proxy;
    if (!TInputEditDlg::Execute(QStringLiteral("Přidat adresář do projektu ") + FCfg.ProjectName, QStringLiteral("Proxy"),
            200, Proxy, 0, {ipRequired}))
        return;
    // A name is refused if any directory row or any file already uses it, ignoring case: "Bin" is
    // refused when "bin" exists.
    const auto SameProxy = [&Proxy](const TUpdateRec& Rec) { return Rec.Proxy.compare(Proxy, Qt::CaseInsensitive) == 0; };
    const bool Used = std::any_of(FRows.begin(), FRows.end(), [&](const TUpdateFileRow& Row) {
        return SameProxy(Row.Rec) || std::any_of(Row.Files.begin(), Row.Files.end(), SameProxy);
    });
    if (Used) {
        MessageWarning("Zástupný adresář tohoto jména je již použit!", {}, 0);
        return;
    }
    // The server learns the proxy name with the first file uploaded into it.
    TUpdateFileRow Row;
    Row.IsProxy = true;
    Row.Rec.Proxy = Proxy;
    Row.Rec.FileName = Proxy;
    // The rows are kept sorted: the new directory goes after the rows of the same name, where
    // SortUpdateFileRows would put it.
    const auto At = std::upper_bound(FRows.begin(), FRows.end(), Row,
        [](const TUpdateFileRow& Left, const TUpdateFileRow& Right) {
            return NameBefore(Left.Rec, Right.Rec);
        });
    // For rows "a" and "c", a new "b" is inserted at index 1, which is then focused.
    const int Added = int(At - FRows.begin());
    FRows.insert(At, std::move(Row));
    ShowRows({Added, -1});
}

void TUpdateFilesDlg::AddFileBtnClick()
{
    // A focused file yields its parent row, so its directory receives the files.
    const int Directory = FocusedRow().first;
    if (Directory < 0)
        return;
    const QStringList Files = ChooseFiles();
    if (Files.isEmpty())
        return;
    // The first chosen file is remembered for the next picker and stored on hide.
    FLastFileName = Files.constFirst();
    // The files of the chosen proxy directory; a file of the top level stands for the files
    // before the first directory, whose proxy name is empty.
    const bool TopLevel = !FRows[std::size_t(Directory)].IsProxy;
    const QString ProxyName = TopLevel ? QString() : FRows[std::size_t(Directory)].Rec.Proxy;
    TUpdateRecs Existing;
    // Plain files are separate top-level rows, so all of them together form the existing list of
    // the empty proxy.
    if (TopLevel) {
        for (const TUpdateFileRow& Row : FRows)
            if (!Row.IsProxy)
                Existing.push_back(Row.Rec);
    } else {
        Existing = FRows[std::size_t(Directory)].Files;
    }

    // The inner scope closes the progress levels before the rows are rebuilt.
    TUpdateUploadOutcome Outcome;
    {
        // The outer level counts files; FileRun is a nested level counting the bytes of the
        // current file.
        TProgressLevel Run(pmProgress, int(Files.size()), QStringLiteral("Přidat soubory k  ") + ProxyName);
        std::unique_ptr<TProgressLevel> FileRun;
        TUpdateUploadEvents Events;
        Events.FileStarted = [&FileRun](const QString& FileName, std::int64_t Size) {
            // The previous file's level is closed before the next one opens, so the levels stay
            // nested.
            FileRun.reset();
            FileRun = std::make_unique<TProgressLevel>(pmProgress, Size, FileName);
        };
        Events.Advanced = [](std::int64_t Bytes) { ProgressStep(Bytes, false); };
        Events.FileEnded = [&FileRun] {
            FileRun.reset();
            // Closes the file's level, then advances the outer level by one file.
            ProgressStep(1, false);
        };
        Events.Line = [](TMsgType Kind, const QString& Text) {
            // A warning is reported as a warning; any other kind is reported as an error.
            if (Kind == mtWrn)
                ProgressWarning(MessageText(Text));
            else
                ProgressError(MessageText(Text));
        };
        Events.Interrupted = [] { return ProgressCanceled(); };
        TUpdateUploader Uploader(FSession, FCfg.ProjectName, std::move(Events));
        Outcome = Uploader.Upload(ProxyName, Files, Existing);
        // Closes a file level still open when Upload returned without FileEnded, before the outer
        // level ends.
        FileRun.reset();
    }

    // Once set, FChanged stays set until a release succeeds.
    FChanged = FChanged || Outcome.Changed;
    if (TopLevel) {
        // Replaced plain rows are dropped and accepted ones appended; the sort below places them.
        std::erase_if(FRows, [&Outcome](const TUpdateFileRow& Row) { return !Row.IsProxy && IsReplaced(Outcome, Row.Rec); });
        for (const TUpdateRec& Rec : Outcome.Accepted)
            FRows.push_back({false, Rec, {}});
    } else {
        TUpdateRecs& Proxy = FRows[std::size_t(Directory)].Files;
        std::erase_if(Proxy, [&Outcome](const TUpdateRec& File) { return IsReplaced(Outcome, File); });
        Proxy.insert(Proxy.end(), Outcome.Accepted.begin(), Outcome.Accepted.end());
    }
    // Only the level that took files changes its order: the directory row keeps its place.
    SortUpdateFileRows(FRows);
    // The last file accepted takes the focus; without one the directory keeps it.
    std::pair<int, int> Focus {TopLevel ? -1 : Directory, -1};
    // The last accepted record is found by Id because sorting moved it.
    if (!Outcome.Accepted.empty()) {
        const std::int32_t Last = Outcome.Accepted.back().Id;
        if (TopLevel) {
            const auto Row = std::find_if(FRows.begin(), FRows.end(),
                [Last](const TUpdateFileRow& Each) { return !Each.IsProxy && Each.Rec.Id == Last; });
            if (Row != FRows.end())
                Focus = {int(Row - FRows.begin()), -1};
        } else {
            const TUpdateRecs& Took = FRows[std::size_t(Directory)].Files;
            const auto File = std::find_if(
                Took.begin(), Took.end(), [Last](const TUpdateRec& Each) { return Each.Id == Last; });
            if (File != Took.end())
                Focus = {Directory, int(File - Took.begin())};
        }
    }
    ShowRows(Focus);
}

void TUpdateFilesDlg::RemoveBtnClick()
{
    const std::pair<int, int> Focused = FocusedRow();
    if (Focused.first < 0)
        return;
    TUpdateFileRow& Row = FRows[std::size_t(Focused.first)];
    const auto Remove = [this](TUpdateRec& Rec) {
        // The result of Call is taken as whether the server accepted the request. It marks the
        // dialog as changed and decides whether the row is marked.
        const bool Done = FSession.Call([&](LumerixController& Lumerix, TCID Id, const QString& Auth) {
            Lumerix.UpdateFileRemove(Id, Auth, FCfg.ProjectName, Rec.Id);
        });
        FChanged = FChanged || Done;
        return Done;
    };
    // A file, whether in a directory or at the top level, is handled alone; a focused directory
    // row handles all its files.
    if (Focused.second >= 0 || !Row.IsProxy) {
        TUpdateRec& Rec = RecOf(Focused);
        if (!MessageQuestion("Odebrat soubor " + MessageText(Rec.FileName)
                + " z aktualizace<br>(soubor BUDE vymazán u klientů)"))
            return;
        // Asked again for a file already marked: the server is told again.
        if (Remove(Rec))
            Rec.Delete = true;
    } else {
        if (!MessageQuestion("Odebrat všechny soubory v proxy " + MessageText(Row.Rec.Proxy)
                + " z aktualizace<br>(soubory BUDOU vymazány u klientů)"))
            return;
        // Files already marked are skipped without a call. The first refused call stops the loop,
        // leaving the later files unmarked.
        for (TUpdateRec& Rec : Row.Files) {
            if (!Rec.Delete && !Remove(Rec))
                break;
            Rec.Delete = true;
        }
    }
    // Rows are only re-marked, not added or removed, so a repaint is enough without a rebuild.
    FTree->viewport()->update();
}

void TUpdateFilesDlg::DeleteBtnClick()
{
    const std::pair<int, int> Focused = FocusedRow();
    if (Focused.first < 0)
        return;
    TUpdateFileRow& Row = FRows[std::size_t(Focused.first)];
    // True only for a focused directory row itself.
    const bool WholeDirectory = Focused.second < 0 && Row.IsProxy;
    if (!WholeDirectory) {
        if (!MessageQuestion("Vymazat soubor " + MessageText(RecOf(Focused).FileName)
                + " z aktualizace<br>(soubor nebude vymazán u klientů)"))
            return;
    } else if (!MessageQuestion("Vymazat všechny soubory v proxy " + MessageText(Row.Rec.Proxy)
                   + " z aktualizace<br>(soubory nebudou vymazány u klientů)")) {
        return;
    }
    const auto Drop = [this](const TUpdateRec& Rec) {
        return FSession.Call([&](LumerixController& Lumerix, TCID Id, const QString& Auth) {
            Lumerix.UpdateFileDelete(Id, Auth, FCfg.ProjectName, Rec.Id);
        });
    };
    if (!WholeDirectory) {
        if (!Drop(RecOf(Focused)))
            return;
        // A file inside a directory leaves the directory focused. A plain file row is replaced by
        // the next row, or by no focus after the last one: deleting index 2 of 3 leaves 2 rows and
        // focus -1.
        if (Focused.second >= 0) {
            Row.Files.erase(Row.Files.begin() + Focused.second);
            ShowRows({Focused.first, -1});
        } else {
            FRows.erase(FRows.begin() + Focused.first);
            ShowRows({Focused.first < int(FRows.size()) ? Focused.first : -1, -1});
        }
        return;
    }
    std::size_t Dropped = 0;
    // Files are dropped in order until the first refused call.
    while (Dropped < Row.Files.size() && Drop(Row.Files[Dropped]))
        ++Dropped;
    // The rows of the files the server dropped go, also when a later one failed: the list shows
    // what the server holds.
    const bool All = Dropped == Row.Files.size();
    // Only the prefix of dropped files is removed.
    Row.Files.erase(Row.Files.begin(), Row.Files.begin() + std::ptrdiff_t(Dropped));
    // The directory row stays while any of its files remain.
    if (!All) {
        ShowRows({Focused.first, -1});
        return;
    }
    // The following row takes the focus; after the last row none does.
    FRows.erase(FRows.begin() + Focused.first);
    ShowRows({Focused.first < int(FRows.size()) ? Focused.first : -1, -1});
}

void TUpdateFilesDlg::ReleaseBtnClick()
{
    // A release is sent only after a change, and FChanged is cleared when it succeeds. The dialog
    // closes in every case, including a failed call.
    if (FChanged) {
        const QString Comment = FCommentEdi->text();
        if (FSession.Call([&](LumerixController& Lumerix, TCID Id, const QString& Auth) {
                Lumerix.UpdateReleaseVersion(Id, Auth, FCfg.ProjectName, Comment);
            }))
            FChanged = false;
    }
    accept();
}
