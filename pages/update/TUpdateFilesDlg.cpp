#include "pages/update/TUpdateFilesDlg.h"

#include "console/TRegistryIniFile.h"
#include "console/TlxSession.h"
#include "console/TlxSetup.h"
#include "foundation/Log.h"
#include "foundation/ProgramPaths.h"
#include "foundation/TextForms.h"
#include "pages/update/UpdateTrees.h"
#include "pages/update/UpdateUpload.h"
#include "ui/dialogs/InputEditDlg.h"
#include "ui/forms/Messages.h"
#include "ui/reports/Progress.h"
#include "ui/style/AplikRes.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <limits>
#include <memory>

namespace {

// The pictures of a proxy directory, a file and a file marked for deletion.
constexpr int kProxyImage = 461;
constexpr int kFileImage = 131;
constexpr int kDeletedImage = 134;

// The key and ident of the dialog's settings beside its placement.
const QString kFileNameIdent = QStringLiteral("FileName");

TRegistryIniFile FormSettings()
{
    return TRegistryIniFile(QStringLiteral("\\Software\\") + ExeBaseName() + QStringLiteral("\\Forms"));
}

QPushButton* DialogButton(QWidget* Parent, const char* Name, const QString& Caption)
{
    auto* Button = new QPushButton(Caption, Parent);
    Button->setObjectName(QString::fromLatin1(Name));
    return Button;
}

}  // namespace

TUpdateProxyGroups GroupUpdateFiles(const TUpdateRecs& Files)
{
    TUpdateProxyGroups Groups;
    for (const TUpdateRec& File : Files) {
        if (Groups.empty() || Groups.back().Proxy.compare(File.Proxy, Qt::CaseInsensitive) != 0)
            Groups.push_back({File.Proxy, {}});
        Groups.back().Files.push_back(File);
    }
    return Groups;
}

int FindUpdateGroup(const TUpdateProxyGroups& Groups, const QString& Proxy)
{
    for (std::size_t Index = 0; Index < Groups.size(); ++Index)
        if (Groups[Index].Proxy.compare(Proxy, Qt::CaseInsensitive) == 0)
            return int(Index);
    return -1;
}

QString UpdateFileSizeText(const TUpdateRec& File)
{
    if (File.Delete)
        return QString();
    return FormatNumber(double(File.Size) / 1024.0, 1, true) + QStringLiteral(" kB");
}

void TUpdateFilesDlg::Execute(const TUpdateProjectCfg& Cfg, const TUpdateRecs& Files)
{
    if (!lxSetup)
        return;
    TUpdateFilesDlg Dialog(lxSetup->Session(), Cfg, Files, lxSetup);
    Dialog.exec();
}

TUpdateFilesDlg::TUpdateFilesDlg(
    const TlxSession& Session, const TUpdateProjectCfg& Cfg, const TUpdateRecs& Files, QWidget* Owner)
    : TxForm(Owner)
    , FSession(Session)
    , FCfg(Cfg)
    , FGroups(GroupUpdateFiles(Files))
    , FChanged(!Cfg.ServerUpdating.isEmpty())
{
    setObjectName(QStringLiteral("TUpdateFilesDlg"));
    setWindowTitle(QStringLiteral("Soubory aktualizace projektu ") + FCfg.ProjectName);
    resize(640, 460);
    ChooseFiles = [this] {
        return QFileDialog::getOpenFileNames(this, QStringLiteral("Přidat soubory"), FLastFileName);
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
    auto RowOf = [this](TVtNode Node) -> std::pair<int, int> {
        if (FTree->Store().Level(Node) == 0)
            return {int(FTree->Store().Index(Node)), -1};
        return {int(FTree->Store().Index(FTree->Store().Parent(Node))), int(FTree->Store().Index(Node))};
    };
    FTree->OnGetText = [this, RowOf](TVtNode Node, int Column, TVtTextType, QString& Text) {
        const auto [Group, File] = RowOf(Node);
        if (Group < 0 || std::size_t(Group) >= FGroups.size())
            return;
        const TUpdateProxyGroup& Proxy = FGroups[std::size_t(Group)];
        if (File < 0) {
            Text = Column == 0 ? Proxy.Proxy : QString();
            return;
        }
        if (std::size_t(File) >= Proxy.Files.size())
            return;
        const TUpdateRec& Rec = Proxy.Files[std::size_t(File)];
        Text = Column == 0 ? Rec.FileName
            : Column == 1  ? UpdateFileSizeText(Rec)
            : Rec.Delete   ? QString()
                           : DateTimeToStr(Rec.DateTime);
    };
    // The stored layout names a row by its proxy directory and file name.
    FTree->OnGetNodeName = [this, RowOf](TVtNode Node, QString& Name) {
        const auto [Group, File] = RowOf(Node);
        if (Group < 0 || std::size_t(Group) >= FGroups.size())
            return;
        const TUpdateProxyGroup& Proxy = FGroups[std::size_t(Group)];
        if (File < 0)
            Name = Proxy.Proxy;
        else if (std::size_t(File) < Proxy.Files.size())
            Name = Proxy.Files[std::size_t(File)].FileName;
    };
    FTree->OnGetImageIndex = [this, RowOf](TVtNode Node, TVtImageKind Kind, int Column, bool&, int& Image) {
        if ((Kind != ikNormal && Kind != ikSelected) || Column != 0)
            return;
        const auto [Group, File] = RowOf(Node);
        if (Group < 0 || std::size_t(Group) >= FGroups.size())
            return;
        const TUpdateRecs& Recs = FGroups[std::size_t(Group)].Files;
        Image = File < 0 ? kProxyImage
            : std::size_t(File) < Recs.size() && Recs[std::size_t(File)].Delete ? kDeletedImage
                                                                                 : kFileImage;
    };
    FTree->OnFocusChanged = [this](TVtNode, int) { UpdateButtons(); };
    FTree->OnChange = [this](TVtNode) { UpdateButtons(); };

    FAddProxyBtn = DialogButton(this, "AddProxyBtn", QStringLiteral("Přidat proxy"));
    FAddFileBtn = DialogButton(this, "AddFileBtn", QStringLiteral("Přidat soubor"));
    FRemoveBtn = DialogButton(this, "RemoveBtn", QStringLiteral("Odebrat"));
    FDeleteBtn = DialogButton(this, "DeleteBtn", QStringLiteral("Vymazat"));
    FReleaseBtn = DialogButton(this, "ReleaseBtn", QStringLiteral("Vydat novou verzi"));
    FCommentEdi = new QLineEdit(FCfg.ActualVersionComment, this);
    FCommentEdi->setObjectName(QStringLiteral("CommentEdi"));
    const std::pair<QPushButton*, void (TUpdateFilesDlg::*)()> Handlers[] = {{FAddProxyBtn, &TUpdateFilesDlg::AddProxyBtnClick},
        {FAddFileBtn, &TUpdateFilesDlg::AddFileBtnClick}, {FRemoveBtn, &TUpdateFilesDlg::RemoveBtnClick},
        {FDeleteBtn, &TUpdateFilesDlg::DeleteBtnClick}, {FReleaseBtn, &TUpdateFilesDlg::ReleaseBtnClick}};
    for (const auto& [Button, Handler] : Handlers)
        connect(Button, &QPushButton::clicked, this, [this, Click = Handler] { TlxSession::Guarded([this, Click] { (this->*Click)(); }); });

    auto* Buttons = new QHBoxLayout;
    for (QPushButton* Button : {FAddProxyBtn, FAddFileBtn, FRemoveBtn, FDeleteBtn})
        Buttons->addWidget(Button);
    Buttons->addStretch(1);
    Buttons->addWidget(FReleaseBtn);
    auto* Comment = new QHBoxLayout;
    Comment->addWidget(new QLabel(QStringLiteral("Komentář"), this));
    Comment->addWidget(FCommentEdi, 1);
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(FTree, 1);
    Layout->addLayout(Comment);
    Layout->addLayout(Buttons);
    ShowGroups(FGroups.empty() ? -1 : 0, -1);
}

TUpdateFilesDlg::~TUpdateFilesDlg()
{
    FTree->OnFocusChanged = nullptr;
    FTree->OnChange = nullptr;
    FTree->Clear();
}

void TUpdateFilesDlg::showEvent(QShowEvent* Event)
{
    TxForm::showEvent(Event);
    if (FShown)
        return;
    FShown = true;
    const QString Section = QString::fromLatin1(metaObject()->className());
    try {
        TRegistryIniFile Ini = FormSettings();
        // Nothing stored yet: the rows stay expanded as built.
        if (Ini.ValueExists(Section, FTree->objectName() + QStringLiteral("\\ExpandedNodes")))
            FTree->LoadLayout(Ini, Section, true);
        else
            FTree->LoadHeaderLayout(Ini, Section);
        FLastFileName = Ini.ReadString(Section, kFileNameIdent, QString());
    } catch (const std::exception&) {
        // A damaged or unreadable store: the layout as built.
    }
    UpdateButtons();
}

void TUpdateFilesDlg::hideEvent(QHideEvent* Event)
{
    const QString Section = QString::fromLatin1(metaObject()->className());
    try {
        TRegistryIniFile Ini = FormSettings();
        FTree->SaveLayout(Ini, Section, true);
        Ini.WriteString(Section, kFileNameIdent, FLastFileName);
    } catch (const std::exception& Error) {
        WriteLog(mtErr, QStringLiteral("%1: the list layout was not stored: %2").arg(Section, QString::fromUtf8(Error.what())));
    }
    TxForm::hideEvent(Event);
}

void TUpdateFilesDlg::ShowGroups(int Group, int File)
{
    FTree->BeginUpdate();
    FTree->Clear();
    FTree->SetRootNodeCount(std::uint32_t(FGroups.size()));
    TVtNode Node = FTree->GetFirst();
    for (const TUpdateProxyGroup& Each : FGroups) {
        FTree->SetChildCount(Node, std::uint32_t(Each.Files.size()));
        FTree->Store().SetExpanded(Node, true);
        Node = FTree->Store().GetNextSibling(Node);
    }
    FTree->EndUpdate();
    FocusRow(Group, File);
}

void TUpdateFilesDlg::FocusRow(int Group, int File)
{
    FTree->Store().ClearSelection();
    TVtNode Node = FTree->GetFirst();
    for (int Step = 0; Node && Step < Group; ++Step)
        Node = FTree->Store().GetNextSibling(Node);
    if (Node && File >= 0) {
        Node = FTree->Store().GetFirstChild(Node);
        for (int Step = 0; Node && Step < File; ++Step)
            Node = FTree->Store().GetNextSibling(Node);
    }
    if (Group < 0)
        Node = TVtNode();
    FTree->SetFocusedNode(Node);
    if (Node)
        FTree->Store().SetSelected(Node, true);
    UpdateButtons();
}

std::pair<int, int> TUpdateFilesDlg::FocusedRow() const
{
    const TVtNode Node = FTree->FocusedNode();
    if (!Node)
        return {-1, -1};
    std::pair<int, int> Row = FTree->Store().Level(Node) == 0
        ? std::pair<int, int>(int(FTree->Store().Index(Node)), -1)
        : std::pair<int, int>(int(FTree->Store().Index(FTree->Store().Parent(Node))), int(FTree->Store().Index(Node)));
    if (Row.first >= int(FGroups.size()) || Row.second >= int(FGroups[std::size_t(Row.first)].Files.size()))
        return {-1, -1};
    return Row;
}

void TUpdateFilesDlg::UpdateButtons()
{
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
    if (FindUpdateGroup(FGroups, Proxy) >= 0) {
        MessageWarning(QStringLiteral("Zástupný adresář tohoto jména je již použit!"), {}, 0);
        return;
    }
    // The server learns the proxy name with the first file uploaded into it.
    FGroups.push_back({Proxy, {}});
    ShowGroups(int(FGroups.size()) - 1, -1);
}

void TUpdateFilesDlg::AddFileBtnClick()
{
    const int Group = FocusedRow().first;
    if (Group < 0)
        return;
    const QStringList Files = ChooseFiles();
    if (Files.isEmpty())
        return;
    FLastFileName = Files.constFirst();
    TUpdateProxyGroup& Proxy = FGroups[std::size_t(Group)];
    const QString ProxyName = Proxy.Proxy;

    TUpdateUploadOutcome Outcome;
    {
        TProgressLevel Run(pmProgress, int(Files.size()), QStringLiteral("Přidat soubory k  ") + ProxyName);
        std::unique_ptr<TProgressLevel> FileRun;
        TUpdateUploadEvents Events;
        Events.FileStarted = [&FileRun](const QString& FileName, std::int64_t Size) {
            FileRun.reset();
            FileRun = std::make_unique<TProgressLevel>(
                pmProgress, int(std::min<std::int64_t>(Size, std::numeric_limits<int>::max())), FileName);
        };
        Events.Advanced = [](std::int64_t Bytes) { ProgressStep(int(Bytes), false); };
        Events.FileEnded = [&FileRun] {
            FileRun.reset();
            ProgressStep(1, false);
        };
        Events.Line = [](TMsgType Kind, const QString& Text) {
            if (Kind == mtWrn)
                ProgressWarning(MessageText(Text));
            else
                ProgressError(MessageText(Text));
        };
        Events.Interrupted = [] { return ProgressCanceled(); };
        TUpdateUploader Uploader(FSession, FCfg.ProjectName, std::move(Events));
        Outcome = Uploader.Upload(ProxyName, Files, Proxy.Files);
        FileRun.reset();
    }

    FChanged = FChanged || Outcome.Changed;
    std::erase_if(Proxy.Files, [&Outcome](const TUpdateRec& File) {
        return std::find(Outcome.Replaced.begin(), Outcome.Replaced.end(), File.Id) != Outcome.Replaced.end();
    });
    for (const TUpdateRec& Rec : Outcome.Accepted)
        Proxy.Files.push_back(Rec);
    ShowGroups(Group, Outcome.Accepted.empty() ? -1 : int(Proxy.Files.size()) - 1);
}

void TUpdateFilesDlg::RemoveBtnClick()
{
    const auto [Group, File] = FocusedRow();
    if (Group < 0)
        return;
    TUpdateProxyGroup& Proxy = FGroups[std::size_t(Group)];
    std::vector<int> Files;
    if (File >= 0) {
        if (!MessageQuestion(QStringLiteral("Odebrat soubor ") + MessageText(Proxy.Files[std::size_t(File)].FileName)
                + QStringLiteral(" z aktualizace<br>(soubor BUDE vymazán u klientů)")))
            return;
        Files.push_back(File);
    } else {
        if (!MessageQuestion(QStringLiteral("Odebrat všechny soubory v proxy ") + MessageText(Proxy.Proxy)
                + QStringLiteral(" z aktualizace<br>(soubory BUDOU vymazány u klientů)")))
            return;
        for (std::size_t Index = 0; Index < Proxy.Files.size(); ++Index)
            Files.push_back(int(Index));
    }
    RemoveFiles(Group, Files);
    FTree->viewport()->update();
}

void TUpdateFilesDlg::RemoveFiles(int Group, const std::vector<int>& Files)
{
    TUpdateRecs& Recs = FGroups[std::size_t(Group)].Files;
    for (const int Index : Files) {
        TUpdateRec& Rec = Recs[std::size_t(Index)];
        if (!Rec.Delete) {
            const bool Done = FSession.Call([&](LumerixController& Lumerix, TCID Id, const QString& Auth) {
                Lumerix.UpdateFileRemove(Id, Auth, FCfg.ProjectName, Rec.Id);
            });
            if (!Done)
                return;
            FChanged = true;
        }
        Rec.Delete = true;
    }
}

void TUpdateFilesDlg::DeleteBtnClick()
{
    const auto [Group, File] = FocusedRow();
    if (Group < 0)
        return;
    TUpdateProxyGroup& Proxy = FGroups[std::size_t(Group)];
    if (File >= 0) {
        if (!MessageQuestion(QStringLiteral("Vymazat soubor ") + MessageText(Proxy.Files[std::size_t(File)].FileName)
                + QStringLiteral(" z aktualizace<br>(soubor nebude vymazán u klientů)")))
            return;
    } else if (!MessageQuestion(QStringLiteral("Vymazat všechny soubory v proxy ") + MessageText(Proxy.Proxy)
                   + QStringLiteral(" z aktualizace<br>(soubory nebudou vymazány u klientů)"))) {
        return;
    }
    const std::size_t First = File >= 0 ? std::size_t(File) : 0;
    const std::size_t Last = File >= 0 ? First + 1 : Proxy.Files.size();
    std::size_t Dropped = First;
    for (; Dropped < Last; ++Dropped) {
        const std::int32_t FileId = Proxy.Files[Dropped].Id;
        const bool Done = FSession.Call([&](LumerixController& Lumerix, TCID Id, const QString& Auth) {
            Lumerix.UpdateFileDelete(Id, Auth, FCfg.ProjectName, FileId);
        });
        if (!Done)
            break;
    }
    // The rows of the files the server dropped go, also when a later one failed: the list shows
    // what the server holds.
    Proxy.Files.erase(Proxy.Files.begin() + std::ptrdiff_t(First), Proxy.Files.begin() + std::ptrdiff_t(Dropped));
    if (File < 0 && Dropped == Last) {
        FGroups.erase(FGroups.begin() + Group);
        ShowGroups(std::min(Group, int(FGroups.size()) - 1), -1);
        return;
    }
    ShowGroups(Group, -1);
}

void TUpdateFilesDlg::ReleaseBtnClick()
{
    if (FChanged) {
        const QString Comment = FCommentEdi->text();
        if (FSession.Call([&](LumerixController& Lumerix, TCID Id, const QString& Auth) {
                Lumerix.UpdateReleaseVersion(Id, Auth, FCfg.ProjectName, Comment);
            }))
            FChanged = false;
    }
    accept();
}
