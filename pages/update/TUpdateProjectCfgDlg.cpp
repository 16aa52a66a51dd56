/*
 * Edits an update project's configuration on five tab pages: project, server, connection, proxy
 * directories and note. Execute reads the database names from the server under a wait cursor,
 * builds the dialog over a copy of the configuration, and writes the result back to the caller
 * only when OK is accepted. The constructor loads every control from FCfg, and OkBtnClick
 * validates the name and database before writing the controls back into FCfg. Proxy directories
 * are edited in the separate list FProxies. They are shown through a virtual tree whose text is
 * looked up by row index, so every change to FProxies is followed by ShowProxies, which rebuilds
 * the rows.
 */
#include "pages/update/TUpdateProjectCfgDlg.h"

#include "console/TlxSession.h"
#include "console/TlxSetup.h"
#include "pages/shared/DatabaseDocuments.h"
#include "pages/shared/DialogKit.h"
#include "pages/shared/ProjectPassword.h"
#include "pages/shared/ServerPath.h"
#include "pages/shared/TSelectDirDlg.h"
#include "pages/shared/XmlFields.h"
#include "pages/update/UpdateCodecs.h"
#include "pages/update/UpdateProjectCfgRules.h"
#include "pages/update/UpdateTrees.h"
#include "ui/controls/PasswordChar.h"
#include "ui/controls/TcrCheckBox.h"
#include "ui/controls/TcrComboBox.h"
#include "ui/controls/TcrEdit.h"
#include "ui/controls/TcrMemo.h"
#include "ui/controls/TcrNumericEdit.h"
#include "ui/controls/TcrPageControl.h"
#include "ui/controls/TcrRadioButton.h"
#include "ui/controls/TcrTimeEdit.h"
#include "ui/dialogs/InputEditDlg.h"
#include "ui/forms/Messages.h"
#include "ui/style/WaitCursor.h"
#include "ui/trees/TcrCustomTreeView.h"
#include "pages/shared/PageParts.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Returns the same control after naming it, so creation, naming and assignment fit in one
// expression.
template <class T> T* Named(T* Control, const char* Name)
{
    Control->setObjectName(QString::fromLatin1(Name));
    return Control;
}

}  // namespace

// Returns false without touching Cfg when there is no setup or the dialog is cancelled.
bool TUpdateProjectCfgDlg::Execute(const QString& Root, bool DisableClient, TUpdateProjectCfg& Cfg)
{
    if (!lxSetup)
        return false;
    const TlxSession& Session = lxSetup->Session();
    QStringList Databases;
    {
        // The wait cursor lasts only for the server's database list, not for the modal dialog.
        const TWaitCursor Wait;
        Databases = ReadDatabaseNames(Session.LiveProxy().GetDatabaseList(Session.ClientId(), Session.Auth()));
    }
    TUpdateProjectCfgDlg Dialog(Root, DisableClient, Cfg, Databases, lxSetup);
    if (!Dialog.DoExecute())
        return false;
    // Cfg is replaced only after acceptance, so a cancelled edit leaves the caller's configuration
    // as it was.
    Cfg = Dialog.Cfg();
    return true;
}

TUpdateProjectCfgDlg::TUpdateProjectCfgDlg(const QString& Root, bool DisableClient, const TUpdateProjectCfg& Cfg,
    const QStringList& Databases, QWidget* Owner)
    : TxForm(Owner)
    , FRoot(Root)
    , FCfg(Cfg)
    , FDisableClient(DisableClient)
    , FProxies(Cfg.ProxyPaths)
{
    setObjectName(QStringLiteral("TUpdateProjectCfgDlg"));
    setWindowTitle(QStringLiteral("Aktualizace - nastavení  projektu"));
    resize(480, 360);
    auto* Layout = new QVBoxLayout(this);
    FPages = Named(new TcrPageControl(this), "Pages");
    FPages->SetShowFrame(true);
    FProjectPage = new TcrPage(FPages, QStringLiteral("Projekt"));
    FServerPage = new TcrPage(FPages, QStringLiteral("Server"));
    FConnectPage = new TcrPage(FPages, QStringLiteral("Připojení"));
    FProxiesPage = new TcrPage(FPages, QStringLiteral("Proxy adresáře"));
    // Kept local because the note page is never hidden or shown by ShowPages, unlike the other
    // four.
    auto* CommentPage = new TcrPage(FPages, QStringLiteral("Poznámka"));
    Layout->addWidget(FPages, 1);

    // "Projekt"
    QWidget* ProjectClient = FProjectPage->Client();
    auto* Project = new QFormLayout(ProjectClient);
    FActiveChk = Named(new TcrCheckBox(QStringLiteral("Aktivní"), ProjectClient), "ActiveChk");
    Project->addRow(QString(), FActiveChk);
    auto* Modes = new QHBoxLayout;
    FClientRb = Named(new TcrRadioButton(QStringLiteral("Klient"), ProjectClient), "ClientRb");
    FServerRb = Named(new TcrRadioButton(QStringLiteral("Server"), ProjectClient), "ServerRb");
    Modes->addWidget(FClientRb);
    Modes->addWidget(FServerRb);
    Modes->addStretch(1);
    Project->addRow(QString(), Modes);
    FNameEdi = Named(new TcrEdit(ProjectClient), "NameEdi");
    FNameEdi->SetIndicateAsRequired(true);
    Project->addRow(QStringLiteral("Jméno projektu"), FNameEdi);
    FPasswordEdi = Named(new TcrEdit(ProjectClient), "PasswordEdi");
    SetPasswordChar(*FPasswordEdi, QLatin1Char('*'));
    Project->addRow(QStringLiteral("Heslo "), FPasswordEdi);

    // "Server"
    auto* Server = new QFormLayout(FServerPage->Client());
    FDatabaseCbx = Named(new TcrComboBox(FServerPage->Client()), "DatabaseCbx");
    // A drop-down list allows only the server's database names, never free text.
    FDatabaseCbx->SetStyle(csDropDownList);
    FDatabaseCbx->SetIndicateAsRequired(true);
    FDatabaseCbx->addItems(Databases);
    Server->addRow(QStringLiteral("Pracovní databáze"), FDatabaseCbx);

    // "Připojení"
    QWidget* ConnectClient = FConnectPage->Client();
    auto* Connect = new QFormLayout(ConnectClient);
    auto* Address = new QHBoxLayout;
    FAddressEdi = Named(new TcrEdit(ConnectClient), "AddressEdi");
    FPortEdi = Named(new TcrNumericEdit(ConnectClient), "PortEdi");
    // The port takes whole numbers from 1024 to 9999.
    FPortEdi->SetNumberType(ntInteger);
    FPortEdi->SetMinValue(1024);
    FPortEdi->SetMaxValue(9999);
    FPortEdi->setMaximumWidth(70);
    Address->addWidget(FAddressEdi, 1);
    Address->addWidget(new QLabel(QStringLiteral("Port"), ConnectClient));
    Address->addWidget(FPortEdi);
    Connect->addRow(QStringLiteral("Adresa serveru"), Address);
    FTimeoutCbx = Named(new TcrComboBox(ConnectClient), "TimeoutCbx");
    FTimeoutCbx->SetStyle(csDropDownList);
    // The captions are added in UpdateTimeoutCaptions order, so an item's index is what FTimeout
    // loads and reads back.
    FTimeoutCbx->addItems(QStringList(UpdateTimeoutCaptions.begin(), UpdateTimeoutCaptions.end()));
    Connect->addRow(QStringLiteral("Odezva odpovědi"), FTimeoutCbx);
    FIntervalEdi = Named(new TcrTimeEdit(ConnectClient), "IntervalEdi");
    FIntervalEdi->setMaximumWidth(100);
    Connect->addRow(QStringLiteral("Připojit každých "), FIntervalEdi);
    // The group keeps one of the three install modes checked at a time.
    auto* InstallModes = new QButtonGroup(this);
    FManualRb = Named(new TcrRadioButton(QStringLiteral("ručně (nebo při vypnutí)"), ConnectClient), "ManualRb");
    FAtTimeRb = Named(new TcrRadioButton(QStringLiteral("v"), ConnectClient), "AtTimeRb");
    FImmediateRb = Named(new TcrRadioButton(QStringLiteral("okamžitě s novou aktualizací"), ConnectClient), "ImmediateRb");
    for (TcrRadioButton* Mode : {FManualRb, FAtTimeRb, FImmediateRb})
        InstallModes->addButton(Mode);
    FInstallTimeEdi = Named(new TcrTimeEdit(ConnectClient), "InstallTimeEdi");
    FInstallTimeEdi->setMaximumWidth(100);
    auto* AtTime = new QHBoxLayout;
    AtTime->addWidget(FAtTimeRb);
    AtTime->addWidget(FInstallTimeEdi);
    AtTime->addWidget(new QLabel(QStringLiteral("hodin"), ConnectClient));
    AtTime->addStretch(1);
    auto* Install = new QVBoxLayout;
    Install->addWidget(FManualRb);
    Install->addLayout(AtTime);
    Install->addWidget(FImmediateRb);
    Connect->addRow(QStringLiteral("Automaticky instalovat"), Install);

    // "Proxy adresáře"
    QWidget* ProxiesClient = FProxiesPage->Client();
    auto* Proxies = new QVBoxLayout(ProxiesClient);
    FProxyList = Named(new TcrTreeView(ProxiesClient), "ProxyList");
    TVtTreeOptions Options = FProxyList->TreeOptions();
    Options.SelectionOptions.Include(toFullRowSelect);
    FProxyList->SetTreeOptions(Options);
    AddUpdateColumns(*FProxyList, {{"Proxy", 120}, {"Adresář", 280}});
    // The tree holds no text of its own: each node's text is read from FProxies at the node's
    // index, and a node past the end of FProxies keeps the text it was given.
    FProxyList->OnGetText = [this](TVtNode Node, int Column, TVtTextType, QString& Text) {
        const auto Index = std::size_t(FProxyList->Store().Index(Node));
        if (Index < FProxies.size())
            Text = Column == 0 ? FProxies[Index].Proxy : ProxyDirText(FProxies[Index]);
    };
    // Editing and removing need a focused row, so the buttons follow the focus.
    FProxyList->OnFocusChanged = [this](TVtNode, int) { UpdateProxyButtons(); };
    FAddProxyBtn = DialogButton(ProxiesClient, "AddProxyBtn", QStringLiteral("Přidat"), QString(), 132);
    FEditProxyBtn = DialogButton(ProxiesClient, "EditProxyBtn", QStringLiteral("Upravit"), QString(), 133);
    FDeleteProxyBtn = DialogButton(ProxiesClient, "DeleteProxyBtn", QStringLiteral("Odebrat "), QString(), 134);
    FDetectBtn = DialogButton(ProxiesClient, "DetectBtn", QStringLiteral("Prohledat"),
        QStringLiteral("Prohledat adresářovou strukturu a automaticky připojit proxy definované v $Proxy.ini"), 15);
    auto* ProxyButtons = new QHBoxLayout;
    for (QToolButton* Button : {FAddProxyBtn, FEditProxyBtn, FDeleteProxyBtn, FDetectBtn})
        ProxyButtons->addWidget(Button);
    ProxyButtons->addStretch(1);
    Proxies->addWidget(FProxyList, 1);
    Proxies->addLayout(ProxyButtons);

    // "Poznámka"
    auto* Comment = new QVBoxLayout(CommentPage->Client());
    FCommentEdi = Named(new TcrMemo(CommentPage->Client()), "CommentEdi");
    Comment->addWidget(FCommentEdi);

    Layout->addLayout(OkCancelRow(*this, FOkBtn, FCancelBtn));

    // The configuration as it stands.
    FPages->SetActivePage(FProjectPage);
    FActiveChk->SetChecked(FCfg.Active);
    // Where no client project may be made, the mode is the server's.
    FMode.Load(ModeButtons(), int(FDisableClient ? TUpdateProjectMode::pmServer : FCfg.Mode));
    // A project that already has a name can change neither its name nor its mode.
    const bool Existing = !FCfg.ProjectName.isEmpty();
    FClientRb->setEnabled(!Existing && !FDisableClient);
    FServerRb->setEnabled(!Existing && !FDisableClient);
    // Runs after the mode is loaded so that only the tabs of that mode are visible from the start.
    ShowPages();
    FNameEdi->setText(FCfg.ProjectName);
    FNameEdi->setReadOnly(Existing);
    FPasswordEdi->setText(ProjectPasswordText(FCfg.HPassword));
    // A database that is not in the server's list gives index -1, leaving nothing selected, so OK
    // then sees an empty database.
    FDatabaseCbx->SetItemIndex(int(Databases.indexOf(FCfg.WorkDatabaseName)));
    FAddressEdi->setText(FCfg.ConnectAddress);
    FPort.Load(*FPortEdi, int(FCfg.ConnectPort));
    FTimeout.Load(*FTimeoutCbx, int(FCfg.ConnectTimeout));
    FIntervalEdi->SetTime(UpdateIntervalTime(FCfg.ConnectPingInterval));
    FInstallTimeEdi->SetTime(TimeOf(FCfg.AutoInstallTime));
    FInstall.Load(InstallButtons(), int(FCfg.AutoInstallMode));
    FCommentEdi->setPlainText(FCfg.Comment);
    // Focuses the first proxy row when there is one.
    ShowProxies(0);

    connect(FClientRb, &QRadioButton::toggled, this, [this] { ShowPages(); });
    connect(FServerRb, &QRadioButton::toggled, this, [this] { ShowPages(); });
    // Editing the install time also picks the mode that installs at that time.
    FInstallTimeEdi->OnChange = [this](QObject*) { FAtTimeRb->SetChecked(true); };
    FProxiesPage->OnShow = [this](QObject*) { FProxyList->setFocus(); };
    const std::pair<QToolButton*, void (TUpdateProjectCfgDlg::*)()> Handlers[] = {{FOkBtn, &TUpdateProjectCfgDlg::OkBtnClick},
        {FAddProxyBtn, &TUpdateProjectCfgDlg::AddProxyBtnClick}, {FEditProxyBtn, &TUpdateProjectCfgDlg::EditProxyBtnClick},
        {FDeleteProxyBtn, &TUpdateProjectCfgDlg::DeleteProxyBtnClick}, {FDetectBtn, &TUpdateProjectCfgDlg::DetectBtnClick}};
    for (const auto& [Button, Handler] : Handlers)
        ActOnClick(Button, this, Handler);
}

TUpdateProjectCfgDlg::~TUpdateProjectCfgDlg()
{
    // Detached before Clear so that removing the nodes, which can move the focus, does not call
    // UpdateProxyButtons while the dialog is being destroyed.
    FProxyList->OnFocusChanged = nullptr;
    FProxyList->Clear();
}

QString TUpdateProjectCfgDlg::ProxyDirText(const TProxyPath& Proxy) const
{
    // With no root, the stored path is shown as it is; otherwise it is shown relative to FRoot.
    return FRoot.isEmpty() ? Proxy.Path : ServerRelativePath(Proxy.Path, FRoot);
}

std::array<TcrRadioButton*, 2> TUpdateProjectCfgDlg::ModeButtons() const
{
    return {FClientRb, FServerRb};
}

std::array<TcrRadioButton*, 3> TUpdateProjectCfgDlg::InstallButtons() const
{
    return {FManualRb, FAtTimeRb, FImmediateRb};
}

// Server mode shows only the Server tab among these three; client mode shows Připojení and Proxy
// adresáře instead.
void TUpdateProjectCfgDlg::ShowPages()
{
    const bool Server = FServerRb->isChecked();
    FServerPage->SetTabVisible(Server);
    FConnectPage->SetTabVisible(!Server);
    FProxiesPage->SetTabVisible(!Server);
}

// Rebuilds the list with one root node per FProxies entry, then walks Focus siblings from the
// first. With 5 rows and Focus 2, it steps twice and focuses the third row. A Focus of -1, or one
// past the last row, focuses nothing.
void TUpdateProjectCfgDlg::ShowProxies(int Focus)
{
    FProxyList->Clear();
    FProxyList->SetRootNodeCount(std::uint32_t(FProxies.size()));
    TVtNode Node = FProxyList->GetFirst();
    for (int Step = 0; Node && Step < Focus; ++Step)
        Node = FProxyList->Store().GetNextSibling(Node);
    if (Node && Focus >= 0) {
        FProxyList->SetFocusedNode(Node);
        FProxyList->Store().SetSelected(Node, true);
    }
    UpdateProxyButtons();
}

// Gives -1 when nothing is focused or the focused node's index lies outside FProxies.
int TUpdateProjectCfgDlg::FocusedProxy() const
{
    const TVtNode Node = FProxyList->FocusedNode();
    const int Index = Node ? int(FProxyList->Store().Index(Node)) : -1;
    return Index >= 0 && std::size_t(Index) < FProxies.size() ? Index : -1;
}

void TUpdateProjectCfgDlg::UpdateProxyButtons()
{
    const bool Focused = FocusedProxy() >= 0;
    FEditProxyBtn->setEnabled(Focused);
    FDeleteProxyBtn->setEnabled(Focused);
}

// Validation comes first. When it refuses, nothing in FCfg changes, and the page and field named
// by the refusal get the focus: the name for uceProjectName, otherwise the database.
void TUpdateProjectCfgDlg::OkBtnClick()
{
    const QString Name = FNameEdi->text();
    const bool Server = FServerRb->isChecked();
    // With no selection, the database is empty rather than whatever text the box shows.
    const QString Database = FDatabaseCbx->currentIndex() >= 0 ? FDatabaseCbx->currentText() : QString();
    if (const auto Refusal = CheckUpdateProjectEntries(Name, Server, Database)) {
        MessageWarning(MessageText(Refusal->Message), {}, 0);
        const bool NamePage = Refusal->Entry == uceProjectName;
        FPages->SetActivePage(NamePage ? FProjectPage : FServerPage);
        (NamePage ? static_cast<QWidget*>(FNameEdi) : static_cast<QWidget*>(FDatabaseCbx))->setFocus();
        return;
    }
    FCfg.Active = FActiveChk->isChecked();
    FCfg.Mode = TUpdateProjectMode(FMode.Value(ModeButtons()));
    FCfg.ProjectName = Name;
    // The previous hash is passed along with the field's text.
    FCfg.HPassword = ProjectPasswordHash(FPasswordEdi->text(), FCfg.HPassword);
    FCfg.WorkDatabaseName = Database;
    FCfg.ConnectAddress = FAddressEdi->text();
    // The port is written only when FPort.Changed yields a non-null value; otherwise the stored
    // port stays.
    if (const std::optional<Variant> Port = FPort.Changed(*FPortEdi); Port && !Port->IsNull())
        FCfg.ConnectPort = std::uint16_t(Port->AsInteger());
    // A negative index means no timeout is selected, so the stored timeout stays.
    if (const int Timeout = FTimeout.Value(*FTimeoutCbx); Timeout >= 0)
        FCfg.ConnectTimeout = TUpdateTimeout(Timeout);
    // An interval of a day or more cannot be shown; it stays unless its field was changed.
    const std::int32_t Interval = UpdateIntervalSeconds(FIntervalEdi->Time());
    if (Interval != UpdateIntervalSeconds(UpdateIntervalTime(FCfg.ConnectPingInterval)))
        FCfg.ConnectPingInterval = Interval;
    FCfg.AutoInstallMode = TUpdateAutoInstallMode(FInstall.Value(InstallButtons()));
    // The install time is stored whichever install mode is chosen.
    FCfg.AutoInstallTime = FInstallTimeEdi->Time();
    FCfg.ProxyPaths = FProxies;
    FCfg.Comment = FCommentEdi->toPlainText();
    accept();
}

// Asks for a required proxy name; cancelling adds nothing.
void TUpdateProjectCfgDlg::AddProxyBtnClick()
{
    QString Proxy;
    if (!TInputEditDlg::Execute(QStringLiteral("Přidat nový adresář pro aktualizaci?"), QStringLiteral("Proxy"), 100,
            Proxy, 0, {ipRequired}))
        return;
    const int Existing = UpdateProxyIndex(FProxies, Proxy);
    // A name already in the list is refused, and its row is focused instead.
    if (Existing >= 0) {
        MessageWarning("Toto proxy označení je již použito!", {}, 0);
        ShowProxies(Existing);
        return;
    }
    QString Dir;
    // Picking the directory starts at FRoot; cancelling here also adds nothing.
    if (!TSelectDirDlg::Execute(QStringLiteral("Umístění databáze ") + Proxy, FRoot, Dir))
        return;
    FProxies.push_back({Proxy, Dir});
    // The new row is appended last and takes the focus.
    ShowProxies(int(FProxies.size()) - 1);
}

// Only the directory of the focused proxy can be changed; its name stays.
void TUpdateProjectCfgDlg::EditProxyBtnClick()
{
    const int Index = FocusedProxy();
    if (Index < 0)
        return;
    QString Dir = FProxies[std::size_t(Index)].Path;
    if (TSelectDirDlg::Execute(QStringLiteral("Umístění databáze ") + FProxies[std::size_t(Index)].Proxy, FRoot, Dir))
        FProxies[std::size_t(Index)].Path = Dir;
    // The list is rebuilt and refocused at the same row even when the directory choice was
    // cancelled.
    ShowProxies(Index);
}

void TUpdateProjectCfgDlg::DeleteProxyBtnClick()
{
    const int Index = FocusedProxy();
    if (Index < 0)
        return;
    // Removal happens only after the user confirms.
    if (!MessageQuestion("Odebrat proxy " + MessageText(FProxies[std::size_t(Index)].Proxy) + "?"))
        return;
    FProxies.erase(FProxies.begin() + Index);
    // The following row takes the focus; after the last row none does.
    ShowProxies(Index < int(FProxies.size()) ? Index : -1);
}

// Asks the server to search for proxy directories and merges the ones it reports into FProxies.
void TUpdateProjectCfgDlg::DetectBtnClick()
{
    if (!lxSetup)
        return;
    std::optional<TUpdateProjectCfg> Found;
    {
        TWaitCursor Wait;
        // The answer text is parsed as a project configuration; Found stays empty when the call
        // yields nothing.
        Found = lxSetup->Session().Call([](LumerixController& Lumerix, TCID Id, const QString& Auth) {
            const QString Text = Lumerix.UpdateAutoDetect(Id, Auth);
            return ReadEditedAnswer(Text, QStringLiteral("UpdateAutoDetect"), UpdateProjectCfgFromXml);
        });
    }
    // Added is the count MergeDetectedProxies reports for FProxies, and it is zero when the server
    // found nothing.
    const int Added = Found ? MergeDetectedProxies(FProxies, Found->ProxyPaths) : 0;
    // FocusedProxy is read before ShowProxies rebuilds the list, so the previously focused row
    // keeps the focus, or the first row gets it when none was focused.
    ShowProxies(std::max(FocusedProxy(), 0));
    if (Added == 0)
        MessageWarning("Nenalezen žádný nový adresář s kódem<BR>Přesvědčte se, že adresáře obsahují soubor $ProxyUpdate.ini", {}, 0);
    else
        MessageInfo("Nalezeno " + MessageText(QString::number(Added)) + " nových adresářů!");
}
