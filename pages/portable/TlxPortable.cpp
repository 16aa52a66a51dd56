#include "pages/portable/TlxPortable.h"

#include "console/TRegistryIniFile.h"
#include "console/TlxSession.h"
#include "console/TlxSetup.h"
#include "foundation/IniFile.h"
#include "foundation/ProgramPaths.h"
#include "foundation/Task.h"
#include "pages/shared/OffThread.h"
#include "pages/shared/PageLists.h"
#include "pages/shared/PageParts.h"
#include "platform/vtree/VtNodeStore.h"
#include "ui/controls/TcrCheckBox.h"
#include "ui/controls/TcrComboBox.h"
#include "ui/controls/TcrComboEdit.h"
#include "ui/controls/TcrStatusBar.h"
#include "ui/dialogs/FileDialogs.h"
#include "ui/dialogs/InputEditDlg.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace {

using TModel = TlxPortableModel;

QLabel* NewLabel(QWidget* Parent, const char* Name, const QString& Text)
{
    auto* Label = new QLabel(Text, Parent);
    Label->setTextFormat(Qt::PlainText);
    Label->setObjectName(QString::fromLatin1(Name));
    Label->setFont(DesignFont("Verdana"));
    return Label;
}

constexpr TListColumn kColumns[pcColumnCount] = {
    {"Sekce", 300},
    {"Vrstva", 60},
    {"Velikost [Kb]", 100, cvText, taRightJustify},
    {"Datum", 160},
    {"Verze", 60},
    {"Typ souboru", 150},
};

// The main window's settings store, for the layouts written between its loads and saves.
QString FormStorageRoot()
{
    return QStringLiteral("\\Software\\") + ExeBaseName();
}

TRegistryIniFile FormStorage()
{
    return TRegistryIniFile(FormStorageRoot());
}

}  // namespace

TlxPortable::TlxPortable(QWidget* Owner)
    : TPortableApplicationPage(Owner)
{
    FActiveEdi = new TcrCheckBox(QStringLiteral("Aktivní"), this);
    FActiveEdi->setObjectName(QStringLiteral("ActiveEdi"));
    FActiveEdi->setFont(DesignFont("Verdana", true));
    // The refresh button stands at the right of the first row, so that the status bar below the
    // list has the page's width for its explanation.
    FRefreshBtn = ImageButton(
        this, "RefreshBtn", QStringLiteral("Přenačíst seznam souborů"), QString(), 238);
    FTopRow->addSpacing(12);
    FTopRow->addWidget(FActiveEdi);
    FTopRow->addStretch();
    FTopRow->addWidget(FRefreshBtn);

    auto* Apk = new QHBoxLayout();
    FLabel3 = NewLabel(this, "Label3", QStringLiteral("Apk aplikace"));
    FApkNameEdi = new TcrComboEdit(this);
    FApkNameEdi->setObjectName(QStringLiteral("ApkNameEdi"));
    FApkNameEdi->SetMaxLength(30);
    FApkNameEdi->setFixedWidth(233);
    FApkDeleteBtn = ImageButton(this, "ApkDeleteBtn", QString(), QString(), 155);
    FLabel5 = NewLabel(this, "Label5", QStringLiteral("Verze"));
    FApkVersionEdi = new TcrEdit(this);
    FApkVersionEdi->setObjectName(QStringLiteral("ApkVersionEdi"));
    FApkVersionEdi->setReadOnly(true);
    FApkVersionEdi->SetMaxLength(30);
    FApkVersionEdi->setFixedWidth(90);
    FLabel4 = NewLabel(this, "Label4", QStringLiteral("Nahráno"));
    FApkUploadTimeEdi = new TcrEdit(this);
    FApkUploadTimeEdi->setObjectName(QStringLiteral("ApkUploadTimeEdi"));
    FApkUploadTimeEdi->setReadOnly(true);
    FApkUploadTimeEdi->setFixedWidth(160);
    Apk->addWidget(FLabel3);
    Apk->addWidget(FApkNameEdi);
    Apk->addWidget(FApkDeleteBtn);
    Apk->addSpacing(12);
    Apk->addWidget(FLabel5);
    Apk->addWidget(FApkVersionEdi);
    Apk->addSpacing(12);
    Apk->addWidget(FLabel4);
    Apk->addWidget(FApkUploadTimeEdi);
    Apk->addStretch();
    FPageLayout->addLayout(Apk);

    BuildTree();
    FPageLayout->addWidget(FTree, 1);

    FStatusBar = new TcrStatusBar(this);
    FStatusBar->setObjectName(QStringLiteral("StatusBar"));
    // In the page's own 8-point font, like its labels and list: the explanation of "*" then
    // shows whole beside the two totals in the console's default window.
    FStatusBar->SetUseSystemFont(false);
    FStatusBar->setFont(DesignFont("Tahoma"));
    // The bar lies above the window's button panel, not in its corner: no grip, and no room
    // kept for one in the last panel.
    FStatusBar->SetSizeGrip(false);
    for (const auto& [Text, Width] : {std::pair {"Celkem vystaveno:", 200},
             std::pair {"Default:", 200},
             std::pair {"* soubor není vyžadován celý, nezapočítává se do Default", 50}}) {
        TStatusPanelPro* Panel = FStatusBar->AddPanel();
        Panel->SetText(QString::fromUtf8(Text));
        Panel->SetWidth(Width);
    }
    FPageLayout->addWidget(FStatusBar);

    for (QWidget* Control : std::initializer_list<QWidget*> {FLicencesEdi, FActiveEdi,
             FApkNameEdi, FApkDeleteBtn, FApkVersionEdi, FApkUploadTimeEdi, FTree, FRefreshBtn})
        Control->setEnabled(false);

    // The box sends each change itself, one at a time: its handler never waits.
    connect(FActiveEdi, &QCheckBox::clicked, this,
        [this] { TlxSetup::Guarded([this] { ActiveEdiClick(); }); });
    FApkNameEdi->OnButtonClick
        = [this](QObject*) { TlxSession::Act(this, [this] { ApkNameEdiButtonClick(); }); };
    ActOnClick(FApkDeleteBtn, this, &TlxPortable::ApkDeleteBtnClick);
    ActOnClick(FRefreshBtn, this, &TlxPortable::RefreshBtnClick);
}

void TlxPortable::BuildTree()
{
    CreateTree();
    FTree->Store().SetNodeDataType<TPortableNodeRec>();
    AddListColumns(*FTree, kColumns, {hoColumnResize, hoDrag, hoVisible});

    TVtTreeOptions Options = FTree->TreeOptions();
    Options.MiscOptions.Include(toCheckSupport);
    Options.MiscOptions.Include(toToggleOnDblClick);
    Options.MiscOptions.Exclude(toEditOnClick);
    Options.PaintOptions.Include(toShowTreeLines);
    Options.PaintOptions.Include(toShowButtons);
    Options.PaintOptions.Include(toShowRoot);
    Options.SelectionOptions = {toFullRowSelect};
    FTree->SetTreeOptions(Options);

    FTree->OnGetText = [this](TVtNode Each, int Column, TVtTextType, QString& Text) {
        Text = TModel::CellText(Node(Each), Column);
    };
    FTree->OnGetImageIndex = [this](TVtNode Each, TVtImageKind Kind, int Column, bool&, int& Index) {
        if (Column != pcSection)
            return;
        if (Kind == ikNormal || Kind == ikSelected)
            Index = TModel::NodeImage(Node(Each));
        else if (Kind == ikState)
            Index = TModel::NodeStateImage(Node(Each));
    };
    FTree->OnPaintText = [this](TVtNode Each, int, TVtTextType, TVtCellLook& Look) {
        Look.Color = Node(Each).IsTable() ? QColor(Qt::darkBlue) : QColor(Qt::black);
    };
    FTree->OnGetNodeName = [this](TVtNode Each, QString& Name) { Name = TModel::NodeName(Node(Each)); };
    FTree->Store().OnChecked = [this](TVtNode Each) {
        TlxSession::Act(this, [this, Each] { TreeChecked(Each); });
    };
    FTree->viewport()->installEventFilter(this);
}

TPortableNodeRec& TlxPortable::Node(TVtNode Each) const
{
    return FTree->NodeData<TPortableNodeRec>(Each);
}

void TlxPortable::DoOnShow()
{
    const TlxSession* Session = LiveSession();
    FConnected = Session && Session->Connected();
    bool Ok = FConnected;
    const QScopedValueRollback<bool> Updating(FUpdate, true);
    const QSignalBlocker Blocker(FLicencesEdi);
    TlxSetup::Guarded([&] {
        FLicencesEdi->clear();
        if (Ok) {
            // A failed call shows its message and leaves nothing to choose.
            const std::optional<bool> Running = TModel(*Session).ServerIsRunning();
            if (Running && !*Running) {
                FLicencesEdi->addItem(QStringLiteral("Server přenosných aplikací neaktivní"));
                FLicencesEdi->setCurrentIndex(0);
            }
            Ok = Running.value_or(false);
        }
        FApkNameEdi->clear();
        FApkNameEdi->setToolTip(QString());
        FApkVersionEdi->clear();
        FApkUploadTimeEdi->clear();
        FActiveEdi->setChecked(false);
        // The stored choice stays when the list did not come.
        Ok = Ok && OfferApplications(*Session);
        if (!Ok) {
            ClearTree();
            return;
        }
        if (FActiveLicName.isEmpty()) {
            ClearTree();
            return;
        }
        if (const auto Settings = TModel(*Session).LoadAppSettings(FActiveLicName)) {
            FActiveEdi->setChecked(Settings->Active);
            FApkNameEdi->setText(Settings->ApkFileName);
            FApkNameEdi->setToolTip(Settings->ApkComment);
            FApkVersionEdi->setText(Settings->ApkVersion);
            if (Settings->ApkUploadTime.Value != 0)
                FApkUploadTimeEdi->setText(DateTimeToStr(Settings->ApkUploadTime));
        }
        DownloadListReload();
    });
    const bool On = Ok && !FActiveLicName.isEmpty();
    for (QWidget* Control : std::initializer_list<QWidget*> {FLicencesEdi, FActiveEdi,
             FApkNameEdi, FApkDeleteBtn, FApkVersionEdi, FApkUploadTimeEdi, FTree, FRefreshBtn})
        Control->setEnabled(On);
}

void TlxPortable::SaveConfiguration(TCustomIniFile& Cfg)
{
    TPortableApplicationPage::SaveConfiguration(Cfg);
    SaveTreeLayout(Cfg);
}

void TlxPortable::SaveTreeLayout(TCustomIniFile& Cfg)
{
    // The layout belongs to the application the tree shows, which the choice of another
    // application has already left.
    if (FLoaded && !FTreeLicName.isEmpty())
        FTree->SaveBodyLayout(Cfg, TModel::LayoutSection(ClassName(), FTreeLicName), false);
}

void TlxPortable::StoreTreeLayout()
{
    // The layout's values are taken from the tree here, into one update of a settings store of
    // their own; the update's write, which replaces the file and waits for the disk, runs off the
    // window's thread. The work owns the store and the update: a routine cancelled meanwhile
    // leaves the write to end on its own.
    auto Cfg = std::make_unique<TRegistryIniFile>(FormStorageRoot());
    auto Update = std::make_unique<TRegistryUpdate>(Cfg->Registry());
    // The expanded nodes are ordered and their paths made off the thread too: at the tree's
    // bound that took longer than a frame.
    std::optional<TcrCustomTreeView::TBodyLayoutSnapshot> Layout;
    if (FLoaded && !FTreeLicName.isEmpty())
        Layout = FTree->SnapshotBodyLayout(false);
    const QString Section = TModel::LayoutSection(ClassName(), FTreeLicName);
    const QString Error = AwaitOffThread([Cfg = std::move(Cfg), Update = std::move(Update),
                                             Layout = std::move(Layout), Section]() mutable {
        if (Layout)
            TcrCustomTreeView::WriteBodyLayout(*Layout, *Cfg, Section);
        const bool Written = Update->Commit();
        Update.reset();
        return Written ? QString() : Cfg->Registry().LastWriteError();
    });
    if (!Error.isEmpty())
        throw ERegistryException(Error);
}

void TlxPortable::ClearTree()
{
    StoreTreeLayout();
    // The nodes go to a store of their own, freed off the window's thread: a tree at its bound
    // takes long to free.
    auto Former = std::make_unique<TVtNodeStore>();
    Former->SetNodeDataType<TPortableNodeRec>();
    TModel::TakeTree(FTree->Store(), *Former);
    ++FTreeGeneration;
    FTreeLicName.clear();
    FSums = {};
    ShowTotals();
    TlxSetup::Guarded([&] { AwaitOffThread([Former = std::move(Former)]() mutable { Former.reset(); }); });
}

void TlxPortable::DownloadListReload()
{
    const TlxSession* Session = LiveSession();
    if (!Session)
        return;
    // A list that cannot be read leaves the tree as it was.
    std::optional<TPortableDownloadList> List
        = TModel(*Session).LoadDownloadList(FActiveLicName, FListFailures);
    if (!List) {
        // Another application's tree must not stay under this one's name.
        if (FTreeLicName != FActiveLicName)
            ClearTree();
        return;
    }
    // The layout of the tree shown is kept first: a new tree of the same application takes it.
    const QString LicName = FActiveLicName;
    StoreTreeLayout();
    TRegistryIniFile Cfg = FormStorage();
    const TcrCustomTreeView::TBodyLayout Layout
        = FTree->ReadBodyLayout(Cfg, TModel::LayoutSection(ClassName(), LicName), false);
    // A list too large for a tree is shown and leaves the tree as it was, as one that cannot be
    // read does. A tree at its bound takes seconds to build and its layout a walk of its nodes:
    // it is built, with its sums and layout, off the window's thread, and the tree takes it whole.
    struct TLaidTree
    {
        TModel::TBuiltTree Built;
        TcrCustomTreeView::TAppliedBodyLayout Applied;
    };
    std::optional<TLaidTree> Laid;
    TlxSetup::Guarded([&] {
        // The list goes with the work: freeing it takes long too.
        Laid = AwaitOffThread([List = std::exchange(*List, {}), Layout] {
            TLaidTree Tree {TModel::NewTree(List), {}};
            TVtNodeStore& Nodes = *Tree.Built.Nodes;
            Tree.Applied = TcrCustomTreeView::ApplyBodyLayout(Nodes, Layout, [&Nodes](TVtNode Each) {
                Nodes.InitNode(Each);
                return TModel::NodeName(Nodes.NodeData<TPortableNodeRec>(Each));
            });
            return Tree;
        });
    });
    if (!Laid) {
        if (FTreeLicName != FActiveLicName)
            ClearTree();
        return;
    }
    std::unique_ptr<TVtNodeStore>& Former = Laid->Built.Nodes;
    {
        const QScopedValueRollback<bool> Updating(FUpdate, true);
        ++FTreeGeneration;
        TModel::TakeTree(FTree->Store(), *Former);
        FTreeLicName = LicName;
        FTree->ShowBodyLayout(Laid->Applied);
        FLoaded = true;
        FSums = Laid->Built.Sums;
        ShowTotals();
    }
    // The former tree goes off the window's thread too.
    TlxSetup::Guarded([&] { AwaitOffThread([Former = std::move(Former)]() mutable { Former.reset(); }); });
}

void TlxPortable::ShowTotals()
{
    const TModel::TTotals Totals = FSums.Totals();
    FStatusBar->Panel(0)->SetText(TModel::UsedText(Totals));
    FStatusBar->Panel(1)->SetText(TModel::DefaultText(Totals));
    FTree->viewport()->update();
}

void TlxPortable::LicencesEdiChange()
{
    if (FUpdate || FLicencesEdi->currentIndex() < 0)
        return;
    FActiveLicName = FLicencesEdi->currentText();
    DoOnShow();
}

void TlxPortable::ActiveEdiClick()
{
    if (FUpdate || !LiveSession())
        return;
    const bool Checked = FActiveEdi->isChecked();
    const quint64 Change = ++FActiveChanges;
    FActiveSends.Send(FActiveLicName, [this, LicName = FActiveLicName, Checked, Change] {
        const TlxSession* Session = LiveSession();
        if (!Session || TModel(*Session).SetActive(LicName, Checked) != TlxSession::aeRefused)
            return;
        // A change the server refused (or that never went out) shows what the server kept,
        // unless the box has changed since (the send of that change follows) or shows another
        // application now. One of unknown fate keeps what the user set.
        if (Change == FActiveChanges && FActiveEdi->isChecked() == Checked && LicName == FActiveLicName) {
            const QScopedValueRollback<bool> Updating(FUpdate, true);
            FActiveEdi->setChecked(!Checked);
        }
    });
}

void TlxPortable::ApkNameEdiButtonClick()
{
    QFileDialog OpenDlg(this);
    OpenDlg.setObjectName(QStringLiteral("OpenDlg"));
    OpenDlg.setDefaultSuffix(QStringLiteral("apk"));
    OpenDlg.setNameFilter(QStringLiteral("APK balíček (*.apk)"));
    OpenDlg.setFileMode(QFileDialog::ExistingFile);
    OpenDlg.setOption(QFileDialog::ReadOnly, false);
    OpenDlg.setOption(QFileDialog::DontUseNativeDialog, true);
    OpenDlg.setSizeGripEnabled(true);
    const QStringList Files = ExecFileDialog(OpenDlg, QStringLiteral("ApkPackage"));
    if (Files.isEmpty())
        return;
    UploadPackage(Files.constFirst());
}

void TlxPortable::UploadPackage(const QString& FileName)
{
    const QString LicName = FActiveLicName;
    int Version = 0;
    QString Comment;
    {
        TInputEditDlg Dialog(this);
        Dialog.AddInteger(QStringLiteral("Číslo verze"), 60, Version, 0, 0, 0, QString(),
            TInputParams {ipRequired});
        Dialog.AddMemo(QStringLiteral("Poznámka"), 200, 100, Comment);
        if (!Dialog.Execute(QStringLiteral("Nahrát balíček APK")))
            return;
    }
    // The package belongs to the application it was chosen for.
    const TlxSession* Session = LiveSession();
    if (!Session || LicName != FActiveLicName)
        return;
    // The server takes the version as a cardinal: the entered number's bits as they stand.
    if (TModel(*Session).Upload(LicName, FileName, quint32(Version), Comment))
        ReadAfterAction(this, [this] { DoOnShow(); });
}

void TlxPortable::ApkDeleteBtnClick()
{
    const TlxSession* Session = LiveSession();
    if (FUpdate || !Session)
        return;
    if (TModel(*Session).DeletePackage(FActiveLicName))
        ReadAfterAction(this, [this] { DoOnShow(); });
}

void TlxPortable::RefreshBtnClick()
{
    const TlxSession* Session = LiveSession();
    if (!Session || !TModel(*Session).Refresh(FActiveLicName))
        return;
    ReadAfterAction(this, [this] { DownloadListReload(); });
}

void TlxPortable::TreeChecked(TVtNode Each)
{
    const TlxSession* Session = LiveSession();
    if (FUpdate || !Session)
        return;
    // A folder's or section's box sets the boxes of every table below it: each of them changes
    // its use on the server, as a table's own box does. Over a tree at its bound the walks give
    // the window its turn between their parts; the page refuses input while its action waits, and
    // a showing waits for the action, so that the tree keeps its nodes meanwhile.
    const TModel::TPause Pause = [] { YieldToWindow(); };
    const std::vector<TVtNode> Tables = TModel::TakeChecks(FTree->Store(), Each, Pause);
    TModel::CountUseTurned(FTree->Store(), Tables, FSums, Pause);
    for (auto Table = Tables.cbegin(); Table != Tables.cend(); ++Table)
        if (!TModel(*Session).SetTableUse(FActiveLicName, Node(*Table))) {
            // Work that was ended (the page left) leaves the tree to the next showing.
            if (TaskCancelled())
                return;
            // The server kept the use of this table and of those not sent yet: so do the boxes.
            const QScopedValueRollback<bool> Updating(FUpdate, true);
            const std::vector<TVtNode> Kept(Table, Tables.cend());
            TModel::RestoreChecks(FTree->Store(), Kept, Pause);
            TModel::CountUseTurned(FTree->Store(), Kept, FSums, Pause);
            break;
        }
    ShowTotals();
}

void TlxPortable::TreeMouseDown(TVtNode Each, TPortableHit Hit)
{
    if (!Each || !LiveSession())
        return;
    const std::vector<TVtNode> Changed = TModel::Click(FTree->Store(), Each, Hit);
    // Each node changed turned its Default over, but the pressed one only by its state image.
    if (Hit == phStateImage)
        TModel::CountDefaultTurned(FTree->Store(), Changed, FSums);
    ++FPresses;
    for (const TVtNode Changing : Changed) {
        // The clicked node's own flag, the Default of the nodes above or below it; a press
        // elsewhere on the clicked node changes nothing and sends its flags all the same.
        const bool Default = Changing != Each || Hit == phStateImage;
        FFlagSends.push_back({FPresses, FActiveLicName, FTreeGeneration, Changing, Node(Changing),
            Default, Changing == Each && Hit == phImage});
    }
    // The presses keep their targets (application and node) in FFlagSends: one send takes them all.
    FFlagSender.Send(QString(), [this] { SendFlags(); });
    ShowTotals();
}

void TlxPortable::SendFlags()
{
    while (!FFlagSends.empty()) {
        TFlagSend Next = FFlagSends.front();
        FFlagSends.pop_front();
        // The node's flags as they stand now, which later presses may have changed again.
        const bool Shown = Next.Generation == FTreeGeneration;
        if (Shown)
            Next.Record = Node(Next.Node);
        const TlxSession* Session = LiveSession();
        if (Session && TModel(*Session).SendSettings(Next.LicName, {Next.Record}) == 1)
            continue;
        // The window's close ended the sends once it had waited for them.
        if (TaskCancelled()) {
            FFlagSends.clear();
            return;
        }
        // The failure ends the press's sends: the server kept the flags of this node and of the
        // press's nodes not sent yet, and so do they. Each press turns its flags over, so the
        // presses after it still send what their nodes show then.
        std::vector<TFlagSend> Back {Next};
        while (!FFlagSends.empty() && FFlagSends.front().Press == Next.Press) {
            Back.push_back(FFlagSends.front());
            FFlagSends.pop_front();
        }
        for (const TFlagSend& Each : Back) {
            if (Each.Generation != FTreeGeneration)
                continue;
            TPortableNodeRec& Flags = Node(Each.Node);
            Flags.Default = Flags.Default != Each.TurnsDefault;
            Flags.ReadOnly = Flags.ReadOnly != Each.TurnsReadOnly;
            if (Each.TurnsDefault)
                TModel::CountDefaultTurned(FTree->Store(), {Each.Node}, FSums);
            FTree->InvalidateNode(Each.Node);
        }
        ShowTotals();
    }
}

TPortableHit TlxPortable::HitAt(TVtNode Each, QPoint Pos) const
{
    switch (FTree->CellLayout(Each, pcSection).PartAt(Pos)) {
    case hiOnNormalIcon:
        return phImage;
    case hiOnStateIcon:
        return phStateImage;
    default:
        return phOther;
    }
}

bool TlxPortable::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == FTree->viewport() && Event->type() == QEvent::MouseButtonPress) {
        const QPoint Pos = static_cast<QMouseEvent*>(Event)->position().toPoint();
        const TVtHitInfo Hit = FTree->GetHitTestInfoAt(Pos);
        // Only a press on a node's first cell counts. Its flags are sent by sends of their own:
        // the press never waits, and the rest of the click reaches the tree.
        if (Hit.HitNode && Hit.HitColumn == pcSection && !FUpdate)
            TlxSetup::Guarded([&] { TreeMouseDown(Hit.HitNode, HitAt(Hit.HitNode, Pos)); });
    }
    return TlxBaseSetupFrame::eventFilter(Watched, Event);
}
