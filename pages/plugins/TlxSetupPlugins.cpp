/*
 * Builds the plug-in page: a flat, read-only tree of the server's plug-ins above a panel that
 * holds the focused plug-in's text and the action buttons, and keeps both in step with the server.
 * A list arrives in one of two ways. LoadPlugins fetches it at once, on show or after a refresh.
 * DoOnPoll instead returns a fetch that calls the server and yields an apply step, which runs
 * ShowPlugins and ShowPluginButtons. Both paths pass the list's raw text, so ShowPlugins can skip
 * a list equal to FShownList. Button handlers call the server through OnServer, patch the focused
 * row, clear FShownList so the next list rewrites it, and schedule ShowFocusedPlugin through
 * ReadAfterAction.
 */
#include "pages/plugins/TlxSetupPlugins.h"

#include "console/TlxSetup.h"
#include "foundation/IniFile.h"
#include "pages/plugins/TPluginSetupModule.h"
#include "pages/shared/PageLists.h"
#include "platform/soap/SoapError.h"
#include "ui/controls/TcrMemo.h"
#include "ui/forms/Messages.h"
#include "ui/style/AplikRes.h"
#include "ui/style/BtnImageList.h"
#include "ui/trees/TcrCustomTreeView.h"
#include "pages/shared/PageParts.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QScopeGuard>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <utility>

namespace {

// Height of the info panel in pixels when the settings hold none; the constructor also gives it to
// the splitter as the panel's first size.
constexpr int kDefaultPanelHeight = 120;
// Key under the page's ClassName section; LoadConfiguration reads it and SaveConfiguration writes
// it.
const QString kPanelHeightKey = QStringLiteral("PluginPanel.Height");
// Prefix of the message shown when the list cannot be fetched or read; the exception's text is
// appended to it.
const TMarkup kLoadFailed = "Chyba při načítání tabulky pluginů - ";
// Prefix of the message shown when a start, stop, auto-run or set-up call fails.
const TMarkup kActionFailed = "Chyba při komunikaci s Lumerixem - ";

// Creates a text-beside-icon button at least 110 pixels wide; a negative Image leaves it without
// an icon, as the auto-run and refresh buttons are.
QToolButton* PanelButton(
    QWidget* Parent, const char* Name, const QString& Caption, const QString& Hint, int Image)
{
    auto* Button = new QToolButton(Parent);
    Button->setObjectName(QString::fromLatin1(Name));
    Button->setText(Caption);
    Button->setToolTip(Hint);
    Button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    Button->setMinimumWidth(110);
    if (Image >= 0)
        Button->setIcon(SharedImage(Image));
    return Button;
}

// Runs Op(Lumerix, ClientId, Auth) on the live session; throws while not connected.
template <class F> auto OnServer(F&& Op)
{
    // A missing setup object, a dropped connection or a session without a server controller all
    // throw the same error, so each caller's catch turns it into a message or info text.
    if (!lxSetup || !lxSetup->Connected() || !lxSetup->Lumerix())
        throw std::runtime_error(kNotConnectedText);
    const TlxSession& Session = lxSetup->Session();
    // Op's result is passed through unchanged, so the same helper serves calls that return text
    // and actions that return nothing.
    return Op(*Session.Lumerix(), Session.ClientId(), Session.Auth());
}

// Unlike OnServer, this does not require the controller; it only decides whether the page is
// emptied.
bool Connected()
{
    return lxSetup && lxSetup->Connected();
}

// Widens Tree's first column, once, to the names of the first rows it holds (up to about forty
// characters), so that they show whole however large the desktop's font makes them; the width
// the user gives the column later stays.
void FitNamesOnce(TcrTreeView& Tree)
{
    // One flag is shared by both connections below, so whichever signal comes first uses up the
    // single fit.
    auto Done = std::make_shared<bool>(false);
    const auto Fit = [&Tree, Done] {
        // An empty model does not count, so a reset to no rows leaves the fit for the first signal
        // that brings rows.
        if (*Done || Tree.RootNodeCount() == 0)
            return;
        *Done = true;
        const QAbstractItemView& View = Tree;
        // Example: if the names need 500 px and the average character is 7 px, the cap is 280 px,
        // and a column narrower than that becomes 280. A wider column is never narrowed.
        const int Wanted = std::min(View.sizeHintForColumn(0), 40 * Tree.fontMetrics().averageCharWidth());
        if (Wanted > Tree.columnWidth(0))
            Tree.setColumnWidth(0, Wanted);
    };
    // Both a reset and a row insertion are watched because the tree may be filled either way. The
    // tree is the context object, so the connections end with it.
    QObject::connect(&Tree.Model(), &QAbstractItemModel::modelReset, &Tree, Fit);
    QObject::connect(&Tree.Model(), &QAbstractItemModel::rowsInserted, &Tree, Fit);
}

}  // namespace

TlxSetupPlugins::TlxSetupPlugins(QWidget* Owner)
    : TlxBaseSetupFrame(Owner)
{
    resize(760, 480);
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(6, 6, 6, 6);
    auto* Box = new QGroupBox(QStringLiteral("Moduly"), this);
    Layout->addWidget(Box);
    auto* BoxLayout = new QVBoxLayout(Box);

    // The splitter holds the tree on top and the info panel below; non-collapsible children keep
    // both parts visible.
    FSplitter = new QSplitter(Qt::Vertical, Box);
    FSplitter->setObjectName(QStringLiteral("Splitter"));
    FSplitter->setChildrenCollapsible(false);
    BoxLayout->addWidget(FSplitter);

    FTree = new TcrTreeView(FSplitter);
    FTree->setObjectName(QStringLiteral("PluginTree"));
    // Each node holds a TPluginItem. Every callback below reads it through NodeData, and
    // ShowPlugins overwrites it in place.
    FTree->Store().SetNodeDataType<TPluginItem>();
    const TListColumn Columns[] = {{"Jméno", 200}, {"Verze", 80}, {"Automatické spuštění", 115}, {"Stav", 250}};
    AddListColumns(*FTree, Columns);
    TVtTreeOptions Options = FTree->TreeOptions();
    Options.MiscOptions.Include(toReadOnly);
    // Double click opens the set-up module (OnDblClick below), so it must not also toggle the row.
    Options.MiscOptions.Exclude(toToggleOnDblClick);
    MakeFlatList(Options);
    FTree->SetTreeOptions(Options);
    FTree->Images = SharedImage;
    // The column numbers follow the Columns array above: name, version, start mode and status.
    FTree->OnGetText = [this](TVtNode Node, int Column, TVtTextType, QString& Text) {
        const TPluginItem& Item = FTree->NodeData<TPluginItem>(Node);
        switch (Column) {
        case 0:
            Text = Item.ModuleName;
            break;
        case 1:
            Text = PluginVersionText(Item.Version);
            break;
        case 2:
            Text = Item.AutoRun ? QStringLiteral("automaticky") : QStringLiteral("ručně");
            break;
        case 3:
            Text = Item.Status;
            break;
        default:
            Text.clear();
        }
    };
    FTree->OnGetImageIndex
        = [this](TVtNode Node, TVtImageKind Kind, int Column, bool&, int& Image) {
              // Only the name column gets an image, chosen by the active flag; other image kinds
              // keep the tree's default.
              if (Column == 0 && (Kind == ikNormal || Kind == ikSelected))
                  Image = FTree->NodeData<TPluginItem>(Node).Active ? kActiveImage : kInactiveImage;
          };
    FTree->OnGetNodeName = [this](TVtNode Node, QString& Name) {
        // The node name is the braced, upper-case GUID, the same text the server calls take.
        Name = PluginIdText(FTree->NodeData<TPluginItem>(Node).Id);
    };
    // FLoading is set while ShowPlugins or ClearTree rewrite the tree, so the focus moves they
    // cause do not start a server read for each row.
    FTree->OnFocusChanged = [this](TVtNode, int) {
        // The focused module's information is a read of the page: leaving it drops the answer.
        if (!FLoading)
            TlxSession::Read(this, [this] { ShowFocusedPlugin(); });
    };
    // A double click goes through Act, as the buttons do, so the set-up runs as an action rather
    // than a read.
    FTree->OnDblClick = [this] { TlxSession::Act(this, [this] { PluginSetupBtnClick(); }); };
    FitNamesOnce(*FTree);

    FPluginPanel = new QWidget(FSplitter);
    FPluginPanel->setObjectName(QStringLiteral("PluginPanel"));
    auto* PanelLayout = new QVBoxLayout(FPluginPanel);
    PanelLayout->setContentsMargins(0, 4, 0, 0);
    FPluginInfo = new TcrMemo(FPluginPanel);
    FPluginInfo->setObjectName(QStringLiteral("PluginInfo"));
    FPluginInfo->setReadOnly(true);
    FPluginInfo->setStyleSheet(QStringLiteral("QPlainTextEdit { background-color: #f3f3f5; }"));
    PanelLayout->addWidget(FPluginInfo, 1);
    auto* Buttons = new QHBoxLayout();
    FRunBtn = PanelButton(FPluginPanel, "PluginRunBtn", QStringLiteral("Spustit"),
        QStringLiteral("Zapnutí / vypnutí činnosti pluginu"), kActiveImage);
    FAutoRunBtn = PanelButton(FPluginPanel, "PluginAutoRunBtn", QStringLiteral("Automaticky"),
        QStringLiteral("Nastavení automatické aktivity pluginu při startu LX"), -1);
    FSetupBtn = PanelButton(
        FPluginPanel, "PluginSetupBtn", QStringLiteral("Administrace"), QString(), kSetupImage);
    FRefreshBtn = PanelButton(FPluginPanel, "sbtRefresh", QStringLiteral("Přenačíst"),
        QStringLiteral("Přenačíst seznam dostupných pluginů"), -1);
    for (QToolButton* Button : {FRunBtn, FAutoRunBtn, FSetupBtn})
        Buttons->addWidget(Button);
    Buttons->addStretch();
    Buttons->addWidget(FRefreshBtn);
    PanelLayout->addLayout(Buttons);
    // Stretch factors 1 and 0 make a resized window grow or shrink the tree while the panel keeps
    // its height.
    FSplitter->setStretchFactor(0, 1);
    FSplitter->setStretchFactor(1, 0);
    // These are the starting sizes; LoadConfiguration later sets them again from the stored panel
    // height.
    FSplitter->setSizes({360, kDefaultPanelHeight});

    ActOnClick(FRunBtn, this, &TlxSetupPlugins::PluginRunBtnClick);
    ActOnClick(FAutoRunBtn, this, &TlxSetupPlugins::PluginAutoRunBtnClick);
    ActOnClick(FSetupBtn, this, &TlxSetupPlugins::PluginSetupBtnClick);
    ActOnClick(FRefreshBtn, this, &TlxSetupPlugins::sbtRefreshClick);
}

// The pointer refers to the tree's node data, so handlers that call the server copy the item or
// its fields first.
const TPluginItem* TlxSetupPlugins::FocusedPlugin() const
{
    const TVtNode Node = FTree->FocusedNode();
    return Node ? &FTree->NodeData<TPluginItem>(Node) : nullptr;
}

void TlxSetupPlugins::DoOnShow()
{
    // Loads the list synchronously, then shows the buttons and text for whatever is focused once
    // the tree is filled.
    LoadPlugins();
    ShowFocusedPlugin();
}

void TlxSetupPlugins::DoOnUpdateControls()
{
    // The method acts only on disconnection; while connected, the poll keeps the page current.
    if (!Connected()) {
        ClearTree();
        ShowPluginButtons();
    }
}

TPollFetch TlxSetupPlugins::DoOnPoll()
{
    // FUpdate is false before DoOnCreate, after DoOnDestroy and during a start or stop, so no
    // fetch is made then.
    if (!FUpdate || !Connected())
        return nullptr;
    const TPluginItem* Focused = FocusedPlugin();
    // The fetch captures only copies (the shown list text and the focused id as text), never tree
    // pointers, because its result is applied later.
    const std::optional<QString> FocusedId
        = Focused ? std::optional<QString>(PluginIdText(Focused->Id)) : std::nullopt;
    return [this, Shown = FShownList, FocusedId](
               LumerixController& Lumerix, TCID ClientId, const QString& Auth) -> TPollApply {
        QString Text;
        std::vector<TPluginItem> Plugins;
        TMarkup Failure;
        try {
            // An empty Text leaves Plugins empty; ShowPlugins then clears and disables the tree.
            Text = Lumerix.PluginList(ClientId, Auth);
            // The list the tree shows, unchanged, is not read again.
            if (!Text.isEmpty() && Text != Shown)
                Plugins = ReadPluginList(Text);
        } catch (const std::exception& Error) {
            // A failure skips ShowPlugins' fill: it shows the message and the tree keeps its rows.
            Failure = kLoadFailed + MessageText(Error);
        }
        // The text of the plug-in focused when the tick began; its failure is its text.
        std::optional<QString> Info;
        if (FocusedId) {
            try {
                Info = Lumerix.PluginInfo(ClientId, Auth, *FocusedId);
            } catch (const std::exception& Error) {
                // A failed info call becomes the info text rather than a message box, as in
                // ShowFocusedPlugin.
                Info = QString::fromUtf8(Error.what());
            }
        }
        // The vector is held in a shared_ptr so the apply lambda stays copyable while ShowPlugins
        // can still take the list by move.
        auto Read = std::make_shared<std::vector<TPluginItem>>(std::move(Plugins));
        return [this, Text, Read, Failure, FocusedId, Info] {
            ShowPlugins(Text, std::move(*Read), Failure);
            const bool Told = ShowPluginButtons();
            const TPluginItem* Now = FocusedPlugin();
            // The text is written only if a plug-in is focused and it is still the one focused
            // when the tick began. Example: if focus moved from A to B in between, A's text is
            // dropped and B's comes from the focus handler.
            if (Told && Info && Now && PluginIdText(Now->Id) == *FocusedId)
                FPluginInfo->setPlainText(*Info);
        };
    };
}

void TlxSetupPlugins::LoadConfiguration(TCustomIniFile& Cfg)
{
    const int Height = Cfg.ReadInteger(ClassName(), kPanelHeightKey, kDefaultPanelHeight);
    const QList<int> Sizes = FSplitter->sizes();
    const int Total = Sizes.value(0) + Sizes.value(1);
    // Example: splitter sizes 360 and 120 give Total 480, so a stored height of 200 yields sizes
    // 280 and 200. A height above Total gives the tree 0 rather than a negative size.
    FSplitter->setSizes({std::max(Total - Height, 0), Height});
    FTree->LoadLayout(Cfg, ClassName(), true);
    // After the layout is loaded, the focused plug-in is shown again through a read, like the
    // focus handler's.
    TlxSession::Read(this, [this] { ShowFocusedPlugin(); });
}

void TlxSetupPlugins::SaveConfiguration(TCustomIniFile& Cfg)
{
    // The panel's actual height is stored, so a height the user dragged survives to the next
    // LoadConfiguration.
    Cfg.WriteInteger(ClassName(), kPanelHeightKey, FPluginPanel->height());
    FTree->SaveLayout(Cfg, ClassName(), true);
}

void TlxSetupPlugins::ClearTree()
{
    // With FShownList emptied, the next non-empty list rebuilds the tree even if its text equals
    // the last one.
    FShownList.clear();
    FLoading = true;
    FTree->Clear();
    FLoading = false;
    // A disabled tree marks that no list is shown; only a completed fill in ShowPlugins enables it
    // again.
    FTree->setEnabled(false);
}

void TlxSetupPlugins::LoadPlugins()
{
    if (!Connected()) {
        ClearTree();
        return;
    }
    QString Text;
    std::vector<TPluginItem> Plugins;
    TMarkup Failure;
    try {
        Text = OnServer([](LumerixController& Lumerix, TCID ClientId, const QString& Auth) {
            return Lumerix.PluginList(ClientId, Auth);
        });
        // The list the tree shows, unchanged, is not read again.
        if (!Text.isEmpty() && Text != FShownList)
            Plugins = ReadPluginList(Text);
    } catch (const ECallDropped&) {
        throw;  // the page was left: nothing to show
    } catch (const std::exception& Error) {
        Failure = kLoadFailed + MessageText(Error);
    }
    // An unchanged Text arrives with an empty Plugins, which ShowPlugins never uses because it
    // returns at Text == FShownList.
    ShowPlugins(Text, std::move(Plugins), Failure);
}

void TlxSetupPlugins::ShowPlugins(const QString& Text, std::vector<TPluginItem> Plugins, const TMarkup& Failure)
{
    if (!Failure.IsEmpty()) {
        // The tree keeps what it showed.
        MessageError(Failure);
        return;
    }
    // No list at all disables the tree; a list without plug-ins only empties it.
    if (Text.isEmpty()) {
        ClearTree();
        return;
    }
    // The list the tree shows, unchanged: nothing to change.
    if (Text == FShownList)
        return;
    // The node count is adjusted in place and only the rows that changed are written, so that an
    // unchanged row keeps focus, selection and scroll position and is not drawn again. When
    // plug-ins came or went before the focused one, the focus follows the plug-in; when it went,
    // nothing stays focused, so that no button acts on another plug-in.
    const TPluginItem* Focused = FocusedPlugin();
    const bool Following = Focused != nullptr;
    const QUuid FocusedId = Following ? Focused->Id : QUuid();
    // FShownList is cleared before the fill, so a throw midway leaves the tree marked as partly
    // filled and the next list is applied in full.
    FShownList.clear();
    FLoading = true;
    FTree->BeginUpdate();
    TVtNode Follow;
    try {
        // Rows are matched to plug-ins by position. Example: the tree shows A, B, C and the new
        // list is A, C. Row 2 becomes C and is invalidated, and the count drops to 2. If C was
        // focused, Follow is row 2 and focus moves there.
        FTree->SetRootNodeCount(std::uint32_t(Plugins.size()));
        TVtNode Node = FTree->GetFirst();
        for (TPluginItem& Item : Plugins) {
            // The !Follow test keeps the first row with the id when ids repeat, such as several
            // unreadable ids read as the all-zero GUID.
            if (Following && !Follow && Item.Id == FocusedId)
                Follow = Node;
            TPluginItem& Shown = FTree->NodeData<TPluginItem>(Node);
            // The defaulted equality compares every field, so a change in status text alone is
            // enough to repaint the row.
            if (!(Shown == Item)) {
                Shown = std::move(Item);
                FTree->InvalidateNode(Node);
            }
            Node = FTree->GetNext(Node);
        }
        // If the focused id has gone, Follow is null: the selection is cleared and nothing stays
        // focused.
        if (Following && Follow != FTree->FocusedNode()) {
            FTree->Store().ClearSelection();
            FTree->SetFocusedNode(Follow);
            if (Follow)
                FTree->Store().SetSelected(Follow, true);
        }
    } catch (const std::exception& Error) {
        // FShownList stays empty here, so the next list is applied again in full.
        FTree->EndUpdate();
        FLoading = false;
        MessageError(kLoadFailed + MessageText(Error));
        return;
    }
    FShownList = Text;
    FTree->setEnabled(true);
    FTree->EndUpdate();
    FLoading = false;
}

bool TlxSetupPlugins::ShowPluginButtons()
{
    if (!Connected()) {
        for (QToolButton* Button : {FRunBtn, FAutoRunBtn, FSetupBtn, FRefreshBtn})
            Button->setEnabled(false);
        FPluginInfo->clear();
        return false;
    }
    const TPluginItem* Plugin = FocusedPlugin();
    // The pointer converts to bool: start or stop and auto-run work only with a focused row, while
    // refresh always works when connected.
    FRunBtn->setEnabled(Plugin);
    FAutoRunBtn->setEnabled(Plugin);
    FRefreshBtn->setEnabled(true);
    // Each button names the action it will take.
    const bool Active = Plugin && Plugin->Active;
    FRunBtn->setText(Active ? QStringLiteral("Zastavit") : QStringLiteral("Spustit"));
    FRunBtn->setIcon(SharedImage(Active ? kInactiveImage : kActiveImage));
    FAutoRunBtn->setText(
        Plugin && Plugin->AutoRun ? QStringLiteral("Ručně") : QStringLiteral("Automaticky"));
    // Only the direct local connection loads a plug-in's set-up module.
    FSetupBtn->setEnabled(Plugin && lxSetup->FullAccess());
    return Plugin != nullptr;  // without one the info box keeps its last text
}

// Any error, whether the session is not connected or the server fails, becomes the info text; only
// ECallDropped leaves the method.
void TlxSetupPlugins::ShowFocusedPlugin()
{
    try {
        if (!ShowPluginButtons())
            return;
        // FocusedPlugin is not null here, because ShowPluginButtons returned true.
        const QString Id = PluginIdText(FocusedPlugin()->Id);
        FPluginInfo->setPlainText(
            OnServer([&](LumerixController& Lumerix, TCID ClientId, const QString& Auth) {
                return Lumerix.PluginInfo(ClientId, Auth, Id);
            }));
    } catch (const ECallDropped&) {
        throw;
    } catch (const std::exception& Error) {
        FPluginInfo->setPlainText(QString::fromUtf8(Error.what()));
    }
}

void TlxSetupPlugins::PluginRunBtnClick()
{
    const TVtNode Node = FTree->FocusedNode();
    if (!Node)
        return;
    // No reload while the request is under way (a message or a modal window lets ticks in).
    FUpdate = false;
    // The guard sets FUpdate back on every exit, including a rethrown ECallDropped.
    const auto Restore = qScopeGuard([this] { FUpdate = true; });
    // The item is copied because the row may be rewritten while the call waits.
    const TPluginItem Plugin = FTree->NodeData<TPluginItem>(Node);
    const QString Id = PluginIdText(Plugin.Id);
    // The button does what it said when it was pressed ("Spustit" or "Zastavit"), whatever the
    // plug-in's row learnt meanwhile.
    const bool Stop = FRunBtn->text() == QStringLiteral("Zastavit");
    try {
        OnServer([&](LumerixController& Lumerix, TCID ClientId, const QString& Auth) {
            if (Stop)
                Lumerix.PluginStop(ClientId, Auth, Id);
            else
                Lumerix.PluginStart(ClientId, Auth, Id);
        });
        // Only a row still focused is patched. Clearing FShownList makes the next list rewrite the
        // row from the server even if its text is unchanged.
        if (FTree->FocusedNode() == Node) {
            FTree->NodeData<TPluginItem>(Node).Active = !Stop;
            FTree->InvalidateNode(Node);
            FShownList.clear();
        }
        ReadAfterAction(this, [this] { ShowFocusedPlugin(); });
    } catch (const ECallDropped&) {
        throw;
    } catch (const std::exception& Error) {
        MessageError(kActionFailed + MessageText(Error));
    }
}

void TlxSetupPlugins::PluginAutoRunBtnClick()
{
    const TVtNode Node = FTree->FocusedNode();
    if (!Node)
        return;
    // Unlike start and stop, the new value is the inverse of the row's copied AutoRun, not read
    // from the button's caption, and polling is not paused.
    const TPluginItem Plugin = FTree->NodeData<TPluginItem>(Node);
    const QString Id = PluginIdText(Plugin.Id);
    try {
        OnServer([&](LumerixController& Lumerix, TCID ClientId, const QString& Auth) {
            Lumerix.PluginSetAutoRun(ClientId, Auth, Id, !Plugin.AutoRun);
        });
    } catch (const ECallDropped&) {
        throw;
    } catch (const std::exception& Error) {
        MessageError(kActionFailed + MessageText(Error));
        return;
    }
    // A failed call returned above, so the row is only patched after the server accepted the
    // change.
    if (FTree->FocusedNode() == Node) {
        FTree->NodeData<TPluginItem>(Node).AutoRun = !Plugin.AutoRun;
        FTree->InvalidateNode(Node);
        FShownList.clear();
    }
    ReadAfterAction(this, [this] { ShowFocusedPlugin(); });
}

void TlxSetupPlugins::PluginSetupBtnClick()
{
    const TPluginItem* Plugin = FocusedPlugin();
    if (!Plugin)
        return;
    // A missing setup object also counts as remote access and gets the warning.
    if (!lxSetup || !lxSetup->FullAccess()) {
        MessageWarning(
            "Nelze spustit administraci modulu ve vzdáleném přístupu", {}, 0);
        return;
    }
    // The module's window may keep the event queue going without being modal; the name is copied
    // first all the same.
    const QString FileName = Plugin->FileName;
    try {
        // An empty FModuleFolder means PluginModuleFolder is used.
        RunPluginSetup(lxSetup->Session(), window(), FileName,
            FModuleFolder.isEmpty() ? PluginModuleFolder() : FModuleFolder);
    } catch (const EPluginSetupError& Error) {
        // A remote session, a module not found and a load failure are warnings; every other code
        // is an error.
        switch (Error.Code()) {
        case pseRemoteSession:
        case pseNotFound:
        case pseLoadFailed:
            MessageWarning(MessageText(Error), {}, 0);
            break;
        default:
            MessageError(MessageText(Error));
        }
    } catch (const ECallDropped&) {
        throw;
    } catch (const std::exception& Error) {
        MessageError(kActionFailed + MessageText(Error));
    }
    // Whatever the outcome, the focused row is repainted once the module's window returns.
    if (const TVtNode Node = FTree->FocusedNode())
        FTree->InvalidateNode(Node);
}

void TlxSetupPlugins::sbtRefreshClick()
{
    // A failure goes to the caller's handling (a message with its text).
    OnServer([](LumerixController& Lumerix, TCID ClientId, const QString& Auth) {
        Lumerix.PluginRefreshList(ClientId, Auth);
    });
    // The list the server found is shown at once, not at the next tick.
    ReadAfterAction(this, [this] {
        // A false FUpdate means the page was destroyed or a start or stop is under way, so the
        // reload is skipped.
        if (FUpdate) {
            LoadPlugins();
            ShowFocusedPlugin();
        }
    });
}
