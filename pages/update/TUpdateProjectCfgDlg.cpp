#include "pages/update/TUpdateProjectCfgDlg.h"

#include "console/TlxSession.h"
#include "console/TlxSetup.h"
#include "foundation/Hashes.h"
#include "pages/shared/ServerPath.h"
#include "pages/shared/TSelectDirDlg.h"
#include "pages/shared/XmlFields.h"
#include "pages/update/UpdateCodecs.h"
#include "pages/update/UpdateTrees.h"
#include "ui/dialogs/InputEditDlg.h"
#include "ui/forms/Messages.h"
#include "ui/style/WaitCursor.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cmath>

namespace {

enum TPage { pProject, pServer, pConnection, pProxies, pComment };

constexpr double kDaySeconds = 86400.0;

QTime TimeOfDay(double Days)
{
    const int Seconds = int(std::lround((Days - std::floor(Days)) * kDaySeconds)) % 86400;
    return QTime(0, 0).addSecs(Seconds);
}

double DaysOf(const QTime& Time)
{
    return Time.msecsSinceStartOfDay() / 1000.0 / kDaySeconds;
}

QPushButton* ListButton(QWidget* Parent, const char* Name, const QString& Caption)
{
    auto* Button = new QPushButton(Caption, Parent);
    Button->setObjectName(QString::fromLatin1(Name));
    return Button;
}

}  // namespace

std::uint32_t UpdatePasswordHash(const QString& Text, std::uint32_t Hash)
{
    return Text == kUpdatePasswordMask ? Hash : StrElfHash(Text);
}

int UpdateProxyIndex(const TProxyPaths& Proxies, const QString& Proxy)
{
    for (std::size_t Index = 0; Index < Proxies.size(); ++Index)
        if (Proxies[Index].Proxy.compare(Proxy, Qt::CaseInsensitive) == 0)
            return int(Index);
    return -1;
}

int MergeDetectedProxies(TProxyPaths& Proxies, const TProxyPaths& Found)
{
    int Added = 0;
    for (const TProxyPath& Each : Found)
        if (UpdateProxyIndex(Proxies, Each.Proxy) < 0) {
            Proxies.push_back(Each);
            ++Added;
        }
    return Added;
}

bool TUpdateProjectCfgDlg::Execute(const QString& Root, bool DisableClient, TUpdateProjectCfg& Cfg)
{
    if (!lxSetup)
        return false;
    TUpdateProjectCfgDlg Dialog(Root, DisableClient, Cfg, lxSetup);
    if (Dialog.exec() != QDialog::Accepted)
        return false;
    Cfg = Dialog.Cfg();
    return true;
}

TUpdateProjectCfgDlg::TUpdateProjectCfgDlg(
    const QString& Root, bool DisableClient, const TUpdateProjectCfg& Cfg, QWidget* Owner)
    : TxForm(Owner)
    , FRoot(Root)
    , FCfg(Cfg)
    , FDisableClient(DisableClient)
    , FProxies(Cfg.ProxyPaths)
{
    setObjectName(QStringLiteral("TUpdateProjectCfgDlg"));
    setWindowTitle(QStringLiteral("Aktualizace - nastavení  projektu"));
    resize(520, 400);
    FPages = new QTabWidget(this);
    FPages->setObjectName(QStringLiteral("Pages"));

    auto* Project = new QWidget(FPages);
    auto* ProjectLayout = new QFormLayout(Project);
    FActiveChk = new QCheckBox(QStringLiteral("Aktivní"), Project);
    FActiveChk->setObjectName(QStringLiteral("ActiveChk"));
    FClientRb = new QRadioButton(QStringLiteral("Klient"), Project);
    FClientRb->setObjectName(QStringLiteral("ClientRb"));
    FServerRb = new QRadioButton(QStringLiteral("Server"), Project);
    FServerRb->setObjectName(QStringLiteral("ServerRb"));
    auto* Modes = new QHBoxLayout;
    Modes->addWidget(FClientRb);
    Modes->addWidget(FServerRb);
    Modes->addStretch(1);
    FNameEdi = new QLineEdit(Project);
    FNameEdi->setObjectName(QStringLiteral("NameEdi"));
    FNameEdi->setStyleSheet(QStringLiteral("QLineEdit:!read-only { background: #FFFFE0; }"));
    FPasswordEdi = new QLineEdit(Project);
    FPasswordEdi->setObjectName(QStringLiteral("PasswordEdi"));
    FPasswordEdi->setEchoMode(QLineEdit::Password);
    ProjectLayout->addRow(FActiveChk);
    ProjectLayout->addRow(Modes);
    ProjectLayout->addRow(QStringLiteral("Jméno projektu"), FNameEdi);
    ProjectLayout->addRow(QStringLiteral("Heslo "), FPasswordEdi);
    FPages->addTab(Project, QStringLiteral("Projekt"));

    auto* Server = new QWidget(FPages);
    auto* ServerLayout = new QFormLayout(Server);
    FDatabaseCbx = new QComboBox(Server);
    FDatabaseCbx->setObjectName(QStringLiteral("DatabaseCbx"));
    FDatabaseCbx->setStyleSheet(QStringLiteral("QComboBox { background: #FFFFE0; }"));
    ServerLayout->addRow(QStringLiteral("Pracovní databáze"), FDatabaseCbx);
    FPages->addTab(Server, QStringLiteral("Server"));

    auto* Connection = new QWidget(FPages);
    auto* ConnectionLayout = new QFormLayout(Connection);
    FAddressEdi = new QLineEdit(Connection);
    FAddressEdi->setObjectName(QStringLiteral("AddressEdi"));
    FPortEdi = new QSpinBox(Connection);
    FPortEdi->setObjectName(QStringLiteral("PortEdi"));
    FPortEdi->setRange(1024, 9999);
    auto* Address = new QHBoxLayout;
    Address->addWidget(FAddressEdi, 1);
    Address->addWidget(new QLabel(QStringLiteral("Port"), Connection));
    Address->addWidget(FPortEdi);
    FTimeoutCbx = new QComboBox(Connection);
    FTimeoutCbx->setObjectName(QStringLiteral("TimeoutCbx"));
    for (const QString& Caption : UpdateTimeoutCaptions)
        FTimeoutCbx->addItem(Caption);
    FIntervalEdi = new QTimeEdit(Connection);
    FIntervalEdi->setObjectName(QStringLiteral("IntervalEdi"));
    FIntervalEdi->setDisplayFormat(QStringLiteral("hh:mm:ss"));
    FManualRb = new QRadioButton(QStringLiteral("ručně (nebo při vypnutí)"), Connection);
    FManualRb->setObjectName(QStringLiteral("ManualRb"));
    FAtTimeRb = new QRadioButton(QStringLiteral("v"), Connection);
    FAtTimeRb->setObjectName(QStringLiteral("AtTimeRb"));
    FInstallTimeEdi = new QTimeEdit(Connection);
    FInstallTimeEdi->setObjectName(QStringLiteral("InstallTimeEdi"));
    FInstallTimeEdi->setDisplayFormat(QStringLiteral("hh:mm"));
    FImmediateRb = new QRadioButton(QStringLiteral("okamžitě s novou autualizací"), Connection);
    FImmediateRb->setObjectName(QStringLiteral("ImmediateRb"));
    auto* AtTime = new QHBoxLayout;
    AtTime->addWidget(FAtTimeRb);
    AtTime->addWidget(FInstallTimeEdi);
    AtTime->addWidget(new QLabel(QStringLiteral("hodin"), Connection));
    AtTime->addStretch(1);
    auto* Install = new QVBoxLayout;
    Install->addWidget(FManualRb);
    Install->addLayout(AtTime);
    Install->addWidget(FImmediateRb);
    ConnectionLayout->addRow(QStringLiteral("Adresa serveru"), Address);
    ConnectionLayout->addRow(QStringLiteral("Odezva odpovědi"), FTimeoutCbx);
    ConnectionLayout->addRow(QStringLiteral("Připojit každých "), FIntervalEdi);
    ConnectionLayout->addRow(QStringLiteral("Automaticky instalovat"), Install);
    FPages->addTab(Connection, QStringLiteral("Připojení"));

    auto* Proxies = new QWidget(FPages);
    auto* ProxiesLayout = new QVBoxLayout(Proxies);
    FProxyList = new TcrTreeView(Proxies);
    FProxyList->setObjectName(QStringLiteral("ProxyList"));
    TVtTreeOptions Options = FProxyList->TreeOptions();
    Options.SelectionOptions.Include(toFullRowSelect);
    FProxyList->SetTreeOptions(Options);
    AddUpdateColumns(*FProxyList, {{"Proxy", 120}, {"Adresář", 300}});
    FProxyList->OnGetText = [this](TVtNode Node, int Column, TVtTextType, QString& Text) {
        const auto Index = std::size_t(FProxyList->Store().Index(Node));
        if (Index < FProxies.size())
            Text = Column == 0 ? FProxies[Index].Proxy : ProxyDirText(FProxies[Index]);
    };
    FProxyList->OnFocusChanged = [this](TVtNode, int) { UpdateProxyButtons(); };
    FAddProxyBtn = ListButton(Proxies, "AddProxyBtn", QStringLiteral("Přidat"));
    FEditProxyBtn = ListButton(Proxies, "EditProxyBtn", QStringLiteral("Upravit"));
    FDeleteProxyBtn = ListButton(Proxies, "DeleteProxyBtn", QStringLiteral("Odebrat "));
    FDetectBtn = ListButton(Proxies, "DetectBtn", QStringLiteral("Prohledat"));
    FDetectBtn->setToolTip(QStringLiteral(
        "Prohledat adresářovou strukturu a automaticky připojit proxy definované v $Proxy.ini"));
    auto* ProxyButtons = new QHBoxLayout;
    for (QPushButton* Button : {FAddProxyBtn, FEditProxyBtn, FDeleteProxyBtn, FDetectBtn})
        ProxyButtons->addWidget(Button);
    ProxyButtons->addStretch(1);
    ProxiesLayout->addWidget(FProxyList, 1);
    ProxiesLayout->addLayout(ProxyButtons);
    FPages->addTab(Proxies, QStringLiteral("Proxy adresáře"));

    FCommentEdi = new QPlainTextEdit(FPages);
    FCommentEdi->setObjectName(QStringLiteral("CommentEdi"));
    FPages->addTab(FCommentEdi, QStringLiteral("Poznámka"));

    auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OkBtn"));
    Buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelBtn"));
    Buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Storno"));
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(FPages, 1);
    Layout->addWidget(Buttons);

    connect(Buttons, &QDialogButtonBox::accepted, this, [this] { TlxSession::Guarded([this] { OkBtnClick(); }); });
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(FClientRb, &QRadioButton::toggled, this, [this] { ShowPages(); });
    connect(FInstallTimeEdi, &QTimeEdit::timeChanged, this, [this] { FAtTimeRb->setChecked(true); });
    connect(FPages, &QTabWidget::currentChanged, this, [this](int Index) {
        if (Index == pProxies)
            FProxyList->setFocus();
    });
    const std::pair<QPushButton*, void (TUpdateProjectCfgDlg::*)()> Handlers[]
        = {{FAddProxyBtn, &TUpdateProjectCfgDlg::AddProxyBtnClick}, {FEditProxyBtn, &TUpdateProjectCfgDlg::EditProxyBtnClick},
            {FDeleteProxyBtn, &TUpdateProjectCfgDlg::DeleteProxyBtnClick}, {FDetectBtn, &TUpdateProjectCfgDlg::DetectBtnClick}};
    for (const auto& [Button, Handler] : Handlers)
        connect(Button, &QPushButton::clicked, this,
            [this, Click = Handler] { TlxSession::Guarded([this, Click] { (this->*Click)(); }); });

    // The database list: the dialog is of no use without it, so a failure reaches the caller.
    if (lxSetup && lxSetup->Connected()) {
        const TlxSession& Session = lxSetup->Session();
        const QString List = Session.Lumerix()->GetDatabaseList(Session.ClientId(), Session.Auth());
        const auto Databases = AnswerRoot(List, QStringLiteral("seznam databází"));
        for (const auto& Database : ChildrenNamed(Databases.get(), QStringLiteral("database")))
            FDatabaseCbx->addItem(Database->ReadStr(QStringLiteral("name"), 0, QString()));
    }

    FPages->setCurrentIndex(pProject);
    FActiveChk->setChecked(FCfg.Active);
    const bool ServerMode = FDisableClient || FCfg.Mode == TUpdateProjectMode::pmServer;
    (ServerMode ? FServerRb : FClientRb)->setChecked(true);
    const bool Existing = !FCfg.ProjectName.isEmpty();
    FClientRb->setEnabled(!Existing && !FDisableClient);
    FServerRb->setEnabled(!Existing && !FDisableClient);
    ShowPages();
    FNameEdi->setText(FCfg.ProjectName);
    FNameEdi->setReadOnly(Existing);
    FPasswordEdi->setText(FCfg.HPassword != 0 ? kUpdatePasswordMask : QString());
    FDatabaseCbx->setCurrentIndex(FDatabaseCbx->findText(FCfg.WorkDatabaseName));
    FAddressEdi->setText(FCfg.ConnectAddress);
    FPortEdi->setValue(FCfg.ConnectPort);
    FTimeoutCbx->setCurrentIndex(int(FCfg.ConnectTimeout));
    FIntervalEdi->setTime(TimeOfDay(FCfg.ConnectPingInterval / kDaySeconds));
    FInstallTimeEdi->setTime(TimeOfDay(FCfg.AutoInstallTime.Value));
    const TUpdateAutoInstallMode Mode = FCfg.AutoInstallMode;
    (Mode == TUpdateAutoInstallMode::aimManually ? FManualRb
            : Mode == TUpdateAutoInstallMode::aimImmediately ? FImmediateRb
                                                            : FAtTimeRb)
        ->setChecked(true);
    FCommentEdi->setPlainText(FCfg.Comment);
    ShowProxies(0);
}

TUpdateProjectCfgDlg::~TUpdateProjectCfgDlg()
{
    FProxyList->OnFocusChanged = nullptr;
    FProxyList->Clear();
}

QString TUpdateProjectCfgDlg::ProxyDirText(const TProxyPath& Proxy) const
{
    return FRoot.isEmpty() ? Proxy.Path : ServerRelativePath(Proxy.Path, FRoot);
}

void TUpdateProjectCfgDlg::ShowPages()
{
    const bool Server = FServerRb->isChecked();
    FPages->setTabVisible(pServer, Server);
    FPages->setTabVisible(pConnection, !Server);
    FPages->setTabVisible(pProxies, !Server);
}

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

void TUpdateProjectCfgDlg::OkBtnClick()
{
    const QString Name = FNameEdi->text().trimmed();
    if (Name.isEmpty()) {
        MessageWarning(QStringLiteral("Jméno projektu musí být zadáno!"), {}, 0);
        FPages->setCurrentIndex(pProject);
        FNameEdi->setFocus();
        return;
    }
    const bool Server = FServerRb->isChecked();
    if (Server && FDatabaseCbx->currentIndex() < 0) {
        MessageWarning(QStringLiteral("Pracovní databáze musí být zadána!"), {}, 0);
        FPages->setCurrentIndex(pServer);
        FDatabaseCbx->setFocus();
        return;
    }
    FCfg.Active = FActiveChk->isChecked();
    FCfg.Mode = Server ? TUpdateProjectMode::pmServer : TUpdateProjectMode::pmClient;
    FCfg.ProjectName = Name;
    FCfg.HPassword = UpdatePasswordHash(FPasswordEdi->text(), FCfg.HPassword);
    FCfg.WorkDatabaseName = FDatabaseCbx->currentIndex() >= 0 ? FDatabaseCbx->currentText() : QString();
    FCfg.ConnectAddress = FAddressEdi->text();
    FCfg.ConnectPort = std::uint16_t(FPortEdi->value());
    FCfg.ConnectTimeout = TUpdateTimeout(std::max(FTimeoutCbx->currentIndex(), 0));
    FCfg.ConnectPingInterval = FIntervalEdi->time().msecsSinceStartOfDay() / 1000;
    FCfg.AutoInstallMode = FManualRb->isChecked() ? TUpdateAutoInstallMode::aimManually
        : FImmediateRb->isChecked()               ? TUpdateAutoInstallMode::aimImmediately
                                                  : TUpdateAutoInstallMode::aimTime;
    FCfg.AutoInstallTime = TDateTime(DaysOf(FInstallTimeEdi->time()));
    FCfg.ProxyPaths = FProxies;
    FCfg.Comment = FCommentEdi->toPlainText();
    accept();
}

void TUpdateProjectCfgDlg::AddProxyBtnClick()
{
    QString Proxy;
    if (!TInputEditDlg::Execute(QStringLiteral("Přidat nový adresář pro aktualizaci?"), QStringLiteral("Proxy"), 100,
            Proxy, 0, {ipRequired}))
        return;
    const int Existing = UpdateProxyIndex(FProxies, Proxy);
    if (Existing >= 0) {
        MessageWarning(QStringLiteral("Toto proxy označení je již použito!"), {}, 0);
        ShowProxies(Existing);
        return;
    }
    QString Dir;
    if (!TSelectDirDlg::Execute(QStringLiteral("Umístění databáze ") + Proxy, FRoot, Dir))
        return;
    FProxies.push_back({Proxy, Dir});
    ShowProxies(int(FProxies.size()) - 1);
}

void TUpdateProjectCfgDlg::EditProxyBtnClick()
{
    const int Index = FocusedProxy();
    if (Index < 0)
        return;
    QString Dir = FProxies[std::size_t(Index)].Path;
    if (TSelectDirDlg::Execute(QStringLiteral("Umístění databáze ") + FProxies[std::size_t(Index)].Proxy, FRoot, Dir))
        FProxies[std::size_t(Index)].Path = Dir;
    ShowProxies(Index);
}

void TUpdateProjectCfgDlg::DeleteProxyBtnClick()
{
    const int Index = FocusedProxy();
    if (Index < 0)
        return;
    if (!MessageQuestion(QStringLiteral("Odebrat proxy ") + MessageText(FProxies[std::size_t(Index)].Proxy) + QStringLiteral("?")))
        return;
    FProxies.erase(FProxies.begin() + Index);
    ShowProxies(std::min(Index, int(FProxies.size()) - 1));
}

void TUpdateProjectCfgDlg::DetectBtnClick()
{
    if (!lxSetup)
        return;
    std::optional<TUpdateProjectCfg> Found;
    {
        TWaitCursor Wait;
        Found = lxSetup->Session().Call([](LumerixController& Lumerix, TCID Id, const QString& Auth) {
            const QString Text = Lumerix.UpdateAutoDetect(Id, Auth);
            return UpdateProjectCfgFromXml(AnswerRoot(Text, QStringLiteral("nalezené adresáře")).get());
        });
    }
    const int Added = Found ? MergeDetectedProxies(FProxies, Found->ProxyPaths) : 0;
    ShowProxies(std::max(FocusedProxy(), 0));
    if (Added == 0)
        MessageWarning(QStringLiteral("Nenalezena žádná nový adresář s kódem<BR>Přesvedčte se, že adresáře obsahují soubor $ProxyUpdate.ini"), {}, 0);
    else
        MessageInfo(QStringLiteral("Nalezeno ") + QString::number(Added) + QStringLiteral(" nových adresářů!"));
}
