/*
 * The server page of the setup console: the constructor builds its boxes, the statistics tree and
 * the buttons, and every value shown comes from a TlxServerModel, which is made on first use.
 * DoOnShow has the model Load the page's data, copies the model's TView into the controls with
 * ShowView and fills the statistics tree. DoOnUpdateControls repeats that when no model exists yet
 * or the connection changed since the last Load. DoOnPoll refreshes only the tree. The button
 * handlers ask the model or open editors, and after a settings editor reports a change the whole
 * page is read again.
 */
#include "pages/server/TlxSetupServer.h"

#include "console/TlxSession.h"
#include "console/TlxSetup.h"
#include "foundation/DrawnText.h"
#include "foundation/XmlDocument.h"
#include "pages/server/ServerDialogs.h"
#include "pages/server/TlxServerModel.h"
#include "pages/shared/PageParts.h"
#include "platform/soap/SoapError.h"
#include "ui/dialogs/FileDialogs.h"
#include "ui/dialogs/InputEditDlg.h"
#include "ui/forms/Messages.h"
#include "ui/style/WaitCursor.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {

// Said by the controls that only the direct local connection may use, when it is not in use.
const QString kDirectOnlyHint = QStringLiteral("Jen při přímém přístupu k serveru (Přímý přístup).");
// Said by the settings editors' buttons, which open read-only then.
const QString kReadOnlyHint
    = QStringLiteral("Bez přímého přístupu k serveru (Přímý přístup) jen ke čtení.");

// The hints of the buttons that ShowView completes with what the connection allows.
const QString kDataSetupHint = QStringLiteral("Nastavení databázového serveru");
const QString kAppSetupHint = QStringLiteral("Nastavení aplikačního serveru");
const QString kPortableSetupHint = QStringLiteral("Nastavení serveru přenosných aplikací");
const QString kRemoteAccessHint = QStringLiteral("Uživatelé pro vzdálený přístup");
const QString kSslSetupHint = QStringLiteral("Nastavení certifikátu SSL");

// A read-only edit without a frame, so that its text can be copied.
QLineEdit* BoldEdit(QWidget* Parent, const char* Name, const QString& Text)
{
    // The edit is parented to Parent, so Qt deletes it with its box.
    auto* Edit = new QLineEdit(Text, Parent);
    Edit->setObjectName(QString::fromLatin1(Name));
    Edit->setReadOnly(true);
    Edit->setFrame(false);
    // Focus comes only by a click, so Tab skips these values while a click still lets the user
    // select and copy the text.
    Edit->setFocusPolicy(Qt::ClickFocus);
    QPalette Palette = Edit->palette();
    // A transparent base together with no frame makes the edit look like the bold labels beside
    // it.
    Palette.setColor(QPalette::Base, Qt::transparent);
    Edit->setPalette(Palette);
    QFont Font = Edit->font();
    Font.setBold(true);
    Edit->setFont(Font);
    return Edit;
}

// A label whose text the server gives: it yields its width to the buttons beside it and shows its
// text as a hint, both as text and both bounded as drawn texts are.
void SetServerText(QLabel* Label, const QString& Text)
{
    // With the Ignored horizontal policy a long server text never widens the grid; the button
    // column keeps its width and the label keeps at least 40 pixels.
    Label->setMinimumWidth(40);
    Label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    Label->setTextFormat(Qt::PlainText);
    // The label shows the bounded form of the text; the hint repeats the text.
    Label->setText(DrawnText(Text));
    Label->setToolTip(Text);
}

// A caption in Column of Row and Value beside it, in the next column.
void AddValueRow(QGridLayout* Grid, int Row, int Column, const QString& Caption, QWidget* Value)
{
    auto* Label = new QLabel(Caption, Grid->parentWidget());
    Label->setTextFormat(Qt::PlainText);
    Grid->addWidget(Label, Row, Column);
    Grid->addWidget(Value, Row, Column + 1);
}

// When Allowed is false the reason is put on a second line under the hint, e.g. "Nastavení
// certifikátu SSL" followed by kDirectOnlyHint.
void SetHint(QToolButton* Button, const QString& Hint, bool Allowed, const QString& Why)
{
    Button->setToolTip(Allowed ? Hint : Hint + QLatin1Char('\n') + Why);
}

}  // namespace

TlxSetupServer::TlxSetupServer(QWidget* Owner)
    : TlxBaseSetupFrame(Owner)
{
    // An empty result means the dialog was cancelled, and SaveLogBtnClick then saves nothing.
    ChooseLogFile = [this](const QString& Preset) {
        QFileDialog Dialog(this, QStringLiteral("Uložit log soubor"));
        Dialog.setAcceptMode(QFileDialog::AcceptSave);
        Dialog.setFileMode(QFileDialog::AnyFile);
        Dialog.setDefaultSuffix(QStringLiteral("log"));
        Dialog.setNameFilters({QStringLiteral("Log (*.log)"), QStringLiteral("*.*")});
        const QStringList Files = ExecFileDialog(Dialog, QStringLiteral("ServerLog"), Preset);
        return Files.isEmpty() ? QString() : Files.constFirst();
    };

    // "Lumerix": the server and its modules.
    auto* ServerBox = new QGroupBox(QStringLiteral("Lumerix"), this);
    auto* ServerLayout = new QGridLayout(ServerBox);
    FServerId = BoldEdit(ServerBox, "lblServerId", QStringLiteral("Server"));
    ServerLayout->addWidget(FServerId, 0, 0, 1, 3);
    // Both tables follow the order of TlxServerModel::kModules, which ShowView relies on when it
    // takes View.Modules[Index] for FStateLabels[Index]; their entry count must match
    // FStateLabels.
    static const char* const kStateNames[] = {"DataStateEdi", "AppStateEdi", "MapStateEdi", "WmsStateEdi", "PortableStateEdi"};
    static const char* const kModuleTitles[] = {"Databázový server", "Aplikační server",
        "Mapový server", "Wms/Wfs server", "Přenosný server"};
    FDataSetupBtn = PageButton(
        ServerBox, "DataSetupBtn", QStringLiteral("Databázový server"), kDataSetupHint, 72);
    FAppSetupBtn = PageButton(
        ServerBox, "AppSetupBtn", QStringLiteral("Aplikační server"), kAppSetupHint, 72);
    FPortableSetupBtn = PageButton(
        ServerBox, "PortableSetupBtn", QStringLiteral("Přenosný server"), kPortableSetupHint, 72);
    // Each settings button stands on the row of its module; the states of the modules without
    // one (map, WMS) take the button's column too. Rows keep the button's height.
    QToolButton* const RowButtons[]
        = {FDataSetupBtn, FAppSetupBtn, nullptr, nullptr, FPortableSetupBtn};
    for (std::size_t Index = 0; Index < FStateLabels.size(); ++Index) {
        // Row 0 holds the server id across all three columns, so module Index takes row Index + 1.
        const int Row = int(Index) + 1;
        ServerLayout->addWidget(
            new QLabel(QString::fromUtf8(kModuleTitles[Index]), ServerBox), Row, 0);
        FStateLabels[Index] = BoldLabel(ServerBox, kStateNames[Index], QStringLiteral("Stav"));
        // A module without a button lets its state span columns 1 and 2; e.g. the map module
        // (Index 2) fills both.
        ServerLayout->addWidget(FStateLabels[Index], Row, 1, 1, RowButtons[Index] ? 1 : 2);
        if (RowButtons[Index])
            ServerLayout->addWidget(RowButtons[Index], Row, 2);
        // Every row, including those without a button, takes the data button's height, so all five
        // rows are equally high.
        ServerLayout->setRowMinimumHeight(Row, FDataSetupBtn->sizeHint().height());
    }
    ServerLayout->setColumnStretch(1, 1);

    // "Fyzické umístění".
    auto* PlaceBox = new QGroupBox(QStringLiteral("Fyzické umístění"), this);
    auto* PlaceLayout = new QGridLayout(PlaceBox);
    FIpEdi = BoldEdit(PlaceBox, "IpEdi", QStringLiteral("---"));
    FCompNameEdi = BoldEdit(PlaceBox, "CompNameEdi", QStringLiteral("---"));
    FBuildTime = BoldLabel(PlaceBox, "LblBuildTime", QStringLiteral("---"));
    FPlatform = BoldLabel(PlaceBox, "lblPlatform", QStringLiteral("---"));
    AddValueRow(PlaceLayout, 0, 0, QStringLiteral("IP adresa "), FIpEdi);
    AddValueRow(PlaceLayout, 1, 0, QStringLiteral("Název počítače"), FCompNameEdi);
    AddValueRow(PlaceLayout, 2, 0, QStringLiteral("Sestaveno"), FBuildTime);
    AddValueRow(PlaceLayout, 3, 0, QStringLiteral("Platforma"), FPlatform);
    FRemoteAccessBtn = PageButton(
        PlaceBox, "RemoteAccessBtn", QStringLiteral("Vzdálený přístup"), kRemoteAccessHint, 126);
    PlaceLayout->setRowStretch(4, 1);  // the values at the top, the button at the bottom
    PlaceLayout->addWidget(FRemoteAccessBtn, 5, 0, 1, 2, Qt::AlignLeft);
    PlaceLayout->setColumnStretch(1, 1);

    // "Nastavení certifikátu SSL", with the SMTP summary.
    auto* SslBox = new QGroupBox(QStringLiteral("Nastavení certifikátu SSL"), this);
    auto* SslLayout = new QGridLayout(SslBox);
    FSslState = BoldLabel(SslBox, "lblSSLState", QStringLiteral("Stav"));
    FSslCertificate = BoldLabel(SslBox, "lblSSLCertificate", QStringLiteral("Stav"));
    FSslPrivateKey = BoldLabel(SslBox, "lblSSLPrivateKey", QStringLiteral("Stav"));
    FSmtpAddress = BoldLabel(SslBox, "SMTPAddressLbl", QStringLiteral("Stav"));
    FSmtpPort = BoldLabel(SslBox, "SMTPPortLbl", QStringLiteral("Stav"));
    FSmtpUse = BoldLabel(SslBox, "SMTPUseLbl", QStringLiteral("Stav"));
    AddValueRow(SslLayout, 0, 0, QStringLiteral("SSL použití povoleno/zakázáno"), FSslState);
    AddValueRow(SslLayout, 1, 0, QStringLiteral("Soubor SSL certifikátu (*.pem)"), FSslCertificate);
    AddValueRow(
        SslLayout, 2, 0, QStringLiteral("Soubor SSL privátního klíče (*.txt)"), FSslPrivateKey);
    // The SMTP summary fills columns 2 and 3 of the same grid: its title sits on row 0 with its
    // values below, so its button goes beside the title in column 3.
    SslLayout->addWidget(new QLabel(QStringLiteral("Nastavení SMTP"), SslBox), 0, 2);
    AddValueRow(SslLayout, 1, 2, QStringLiteral("Adresa"), FSmtpAddress);
    AddValueRow(SslLayout, 2, 2, QStringLiteral("Port"), FSmtpPort);
    AddValueRow(SslLayout, 3, 2, QStringLiteral("Zabezpečení"), FSmtpUse);
    FSslSetupBtn
        = PageButton(SslBox, "btnSSLSetup", QStringLiteral("SSL nastavení"), kSslSetupHint, 72);
    FSmtpSetupBtn = PageButton(SslBox, "SMTPSetupBtn", QStringLiteral("SMTP nastavení"),
        QStringLiteral("Nastavení protokolu SMTP pro poštu"), 72);
    // Each button under or beside its own half, so that the values have the width of the box.
    SslLayout->addWidget(FSslSetupBtn, 3, 0, Qt::AlignLeft);
    SslLayout->addWidget(FSmtpSetupBtn, 0, 3, Qt::AlignLeft);
    SslLayout->setColumnStretch(1, 1);
    SslLayout->setColumnStretch(3, 1);

    // The statistics.
    FStatsTree = new TcrTreeView(this);
    FStatsTree->setObjectName(QStringLiteral("StatsTree"));
    TVtTreeOptions Options = FStatsTree->TreeOptions();
    Options.PaintOptions.Include(toShowTreeLines);
    Options.PaintOptions.Include(toShowButtons);
    Options.PaintOptions.Include(toShowRoot);
    Options.SelectionOptions.Include(toFullRowSelect);
    FStatsTree->SetTreeOptions(Options);
    // Column 0 shows the caption or name and column 1 the description or value, as
    // StatisticsCellText chooses for a Column of 0 or 1.
    TVtColumn& StatColumn = FStatsTree->Header().AddColumn();
    StatColumn.SetText(QStringLiteral("Statistika"));
    StatColumn.SetWidth(640);
    FStatsTree->Header().AddColumn().SetWidth(200);
    TVtHeaderOptions HeaderOptions = FStatsTree->Header().Options();
    HeaderOptions.Include(hoVisible);
    HeaderOptions.Include(hoAutoResize);
    FStatsTree->Header().SetOptions(HeaderOptions);
    // With hoAutoResize set, column 0 is the one that takes up the width left over.
    FStatsTree->Header().SetAutoSizeIndex(0);
    // This must happen before the first fill, because FillStatisticsNode and OnGetText both read
    // the node data as TStatisticsNode.
    FStatsTree->Store().SetNodeDataType<TStatisticsNode>();
    // The texts are not stored in the tree; they are asked for at paint time, so a change of node
    // data shows only after a repaint.
    FStatsTree->OnGetText = [this](TVtNode Node, int Column, TVtTextType, QString& Text) {
        Text = StatisticsCellText(FStatsTree->Store().NodeData<TStatisticsNode>(Node), Column);
    };

    // "Protokol".
    auto* LogBox = new QGroupBox(QStringLiteral("Protokol"), this);
    auto* LogLayout = new QHBoxLayout(LogBox);
    FShowLogBtn = PageButton(LogBox, "ShowLogBtn", QStringLiteral("Zprávy"), QStringLiteral("Zobrazit log soubor"), 131);
    FSaveLogBtn = PageButton(LogBox, "SaveLogBtn", QStringLiteral("Zprávy"), QStringLiteral("Uložit log soubor"), 154);
    FClearBtn = PageButton(LogBox, "ClearBtn", QStringLiteral("Vymazat"), QStringLiteral("Vymazat log a statistiku"), 39);
    LogLayout->addWidget(FShowLogBtn);
    LogLayout->addWidget(FSaveLogBtn);
    LogLayout->addWidget(FClearBtn);
    LogLayout->addStretch(1);

    // The boxes never grow in height, so all spare height goes to the statistics tree, which is
    // added with stretch 1.
    for (QGroupBox* Box : {ServerBox, PlaceBox, SslBox, LogBox}) {
        Box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        // Only the grid layouts get the tighter spacing; LogBox has a QHBoxLayout and is skipped.
        if (auto* Grid = qobject_cast<QGridLayout*>(Box->layout()))
            Grid->setVerticalSpacing(2);
        Box->layout()->setContentsMargins(8, 4, 8, 4);
    }
    // The two boxes of the top row are as high as the row.
    PlaceBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* TopRow = new QHBoxLayout;
    // ServerBox takes all spare width of the row and PlaceBox only its preferred width.
    TopRow->addWidget(ServerBox, 1);
    TopRow->addWidget(PlaceBox, 0);
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(10, 10, 10, 10);
    Layout->setSpacing(6);
    Layout->addLayout(TopRow);
    Layout->addWidget(SslBox);
    Layout->addWidget(FStatsTree, 1);
    Layout->addWidget(LogBox);

    const std::pair<QToolButton*, void (TlxSetupServer::*)()> Handlers[] = {
        {FDataSetupBtn, &TlxSetupServer::DataSetupBtnClick},
        {FAppSetupBtn, &TlxSetupServer::AppSetupBtnClick},
        {FPortableSetupBtn, &TlxSetupServer::PortableSetupBtnClick},
        {FRemoteAccessBtn, &TlxSetupServer::RemoteAccessBtnClick},
        {FSslSetupBtn, &TlxSetupServer::btnSSLSetupClick},
        {FSmtpSetupBtn, &TlxSetupServer::SMTPSetupBtnClick},
        {FSaveLogBtn, &TlxSetupServer::SaveLogBtnClick},
        {FClearBtn, &TlxSetupServer::ClearBtnClick},
    };
    for (const auto& [Button, Handler] : Handlers)
        ActOnClick(Button, this, Handler);
    // The server's log is only read and shown.
    ReadOnClick(FShowLogBtn, this, &TlxSetupServer::ShowLogBtnClick);
    // No model exists yet, so this shows the never-loaded values and the hints for the access that
    // lxSetup grants now.
    ShowView();
}

TlxSetupServer::~TlxSetupServer()
{
    // The callback captures this page, so it is removed before the tree's nodes are cleared, and
    // the tree never calls into a page that is being destroyed.
    FStatsTree->OnGetText = nullptr;
    FStatsTree->Clear();
}

TlxServerModel& TlxSetupServer::TheModel()
{
    // The model borrows lxSetup's session, so lxSetup must exist on the first call.
    if (!FModel)
        FModel = std::make_unique<TlxServerModel>(lxSetup->Session());
    return *FModel;
}

void TlxSetupServer::DoOnShow()
{
    if (!lxSetup)
        return;
    // The Load comes first so that ShowView copies fresh values; the statistics are fetched after
    // that, in their own server call.
    TheModel().Load();
    ShowView();
    FillStatistics();
}

void TlxSetupServer::DoOnUpdateControls()
{
    if (!lxSetup)
        return;
    // For example, when the connection drops, the model still reports connected while lxSetup does
    // not, so the page loads again and the model records the new state.
    if (!FModel || FModel->Connected() != lxSetup->Connected())
        DoOnShow();
}

TPollFetch TlxSetupServer::DoOnPoll()
{
    // No polling happens until a Load has seen the connection; a null fetch means there is nothing
    // to do on this tick.
    if (!lxSetup || !lxSetup->Connected() || !FModel || !FModel->Connected())
        return nullptr;
    // The fetch only calls the server and parses the answer; the tree is touched only by the apply
    // step that it returns.
    return [this](LumerixController& Lumerix, TCID Id, const QString& Auth) -> TPollApply {
        QString Text;
        try {
            Text = Lumerix.GetStatistics(Id, Auth);
        } catch (const ECallDropped&) {
            throw;  // the answer is not wanted: the tree stays for the next tick
        } catch (...) {
            // A failed tick empties the tree (it is filled from the empty document) and is told
            // as before.
            return [this, Failure = std::current_exception()] {
                // The document parsed from an empty text gives no children, so filling from it
                // empties the tree; after that the original failure is thrown again to be
                // reported.
                ShowStatistics(*TlxServerModel::StatisticsFromText(QString()));
                std::rethrow_exception(Failure);
            };
        }
        // Parsing happens in the fetch, so the apply step only has to bring the tree in line with
        // the document.
        const std::shared_ptr<IXmlDocument> Statistics = TlxServerModel::StatisticsFromText(Text);
        return [this, Statistics] { ShowStatistics(*Statistics); };
    };
}

void TlxSetupServer::FillStatistics()
{
    if (!lxSetup || !lxSetup->Connected()) {
        // While disconnected the tree is emptied without any server call.
        FStatsTree->SetRootNodeCount(0);
        return;
    }
    const std::shared_ptr<IXmlDocument> Statistics = TheModel().FetchStatistics();
    // A null document (not connected, or the page was left while the call waited) leaves the tree
    // as it was; an empty document after a failure still gets through and empties it.
    if (!Statistics)
        return;
    ShowStatistics(*Statistics);
}

void TlxSetupServer::ShowStatistics(const IXmlDocument& Statistics)
{
    ::FillStatistics(FStatsTree->Store(), Statistics);
    // The texts come from OnGetText, so the viewport has to repaint to show nodes whose data
    // changed in place.
    FStatsTree->viewport()->update();
}

void TlxSetupServer::ShowView()
{
    // Before the model exists, the controls show the defaults of a TView that was never loaded.
    static const TlxServerModel::TView kNeverLoaded;
    const TlxServerModel::TView& View = FModel ? FModel->View() : kNeverLoaded;
    FServerId->setText(View.ServerId);
    for (std::size_t Index = 0; Index < FStateLabels.size(); ++Index) {
        SetTextColor(*FStateLabels[Index], QColor::fromRgb(View.Modules[Index].Color));
        SetServerText(FStateLabels[Index], View.Modules[Index].Text);
    }
    FIpEdi->setText(View.Ip);
    FCompNameEdi->setText(View.ComputerName);
    FBuildTime->setText(View.BuildTime);
    SetServerText(FPlatform, View.Platform);
    // These three values are set as plain text, without the hint and the width policy of
    // SetServerText.
    FSslState->setText(View.SslState);
    SetServerText(FSslCertificate, View.SslCertificate);
    SetServerText(FSslPrivateKey, View.SslPrivateKey);
    SetServerText(FSmtpAddress, View.SmtpAddress);
    FSmtpPort->setText(View.SmtpPort);
    SetServerText(FSmtpUse, View.SmtpUse);

    FDataSetupBtn->setEnabled(View.DataSetupEnabled);
    FAppSetupBtn->setEnabled(View.AppSetupEnabled);
    FPortableSetupBtn->setVisible(View.PortableSetupVisible);
    FPortableSetupBtn->setEnabled(View.PortableSetupEnabled);
    FRemoteAccessBtn->setEnabled(View.RemoteAccessEnabled);
    FSslSetupBtn->setEnabled(View.SslSetupEnabled);
    FSmtpSetupBtn->setEnabled(View.SmtpSetupEnabled);
    FShowLogBtn->setEnabled(View.LogEnabled);
    FSaveLogBtn->setEnabled(View.LogEnabled);
    FClearBtn->setEnabled(View.LogEnabled);

    // The enabled states come from the last Load, while the hints follow the access that lxSetup
    // grants at this moment.
    const bool FullAccess = lxSetup && lxSetup->FullAccess();
    SetHint(FRemoteAccessBtn, kRemoteAccessHint, FullAccess, kDirectOnlyHint);
    SetHint(FSslSetupBtn, kSslSetupHint, FullAccess, kDirectOnlyHint);
    SetHint(FDataSetupBtn, kDataSetupHint, FullAccess, kReadOnlyHint);
    SetHint(FAppSetupBtn, kAppSetupHint, FullAccess, kReadOnlyHint);
    SetHint(FPortableSetupBtn, kPortableSetupHint, FullAccess, kReadOnlyHint);
}

void TlxSetupServer::btnSSLSetupClick()
{
    // Without full access the model would refuse anyway; returning here avoids even the read.
    if (!lxSetup || !lxSetup->FullAccess())
        return;
    TSSLSettings Cfg;
    if (!TheModel().ReadSslForEdit(Cfg))
        return;
    // The flag is kept so that the restart notice appears only when the editor changed it.
    const bool WasActive = Cfg.Active;
    if (!TSSLConfig::Execute(Cfg, this))
        return;
    // For example, turning SSL from off to on shows the notice before the settings are sent.
    if (Cfg.Active != WasActive)
        MessageInfo("Změna použití SSL se projeví po restartu aplikace!");
    // The model shows any failure itself; ShowView runs either way so the SSL summary on the page
    // is redrawn.
    TheModel().SendSsl(Cfg, lxSetup->SSLUrl());
    ShowView();
}

void TlxSetupServer::SMTPSetupBtnClick()
{
    TSmtpSettings Cfg;
    // The editor opens only after a successful read, so a read that failed can never lead to
    // sending defaults over the server's settings.
    if (!TheModel().ReadSmtpForEdit(Cfg) || !TSMTPConfig::Execute(Cfg, this))
        return;
    TheModel().SendSmtp(Cfg);
    ShowView();
}

void TlxSetupServer::RemoteAccessBtnClick()
{
    // Without full access the button does nothing.
    if (lxSetup && lxSetup->FullAccess())
        TRemoteAccessDlg::Execute(this);
}

void TlxSetupServer::ShowLogBtnClick()
{
    // A failure leaves the block, and so the hourglass, before the handler's guard shows it.
    QString Text;
    {
        TWaitCursor Wait;
        Text = TheModel().LogText();
    }
    // The log opens in a read-only editor of 600 by 400.
    TInputEditDlg::Execute(QStringLiteral("Zprávy"), QString(), 600, 400, Text, {ipReadOnly});
}

void TlxSetupServer::SaveLogBtnClick()
{
    const std::optional<QString> Preset = TheModel().LogFilePreset();
    // After a failure the model has already shown it, and no file dialog opens.
    if (!Preset)
        return;
    const QString FileName = ChooseLogFile ? ChooseLogFile(*Preset) : QString();
    // An empty name (the dialog was cancelled, or no chooser was set) saves nothing.
    if (!FileName.isEmpty())
        TheModel().SaveLog(FileName);
}

void TlxSetupServer::ClearBtnClick()
{
    // The model shows any failure; the page does not reload afterwards.
    TheModel().ClearLog();
}

void TlxSetupServer::DataSetupBtnClick()
{
    // The page is read again only when the editor returns true.
    if (EditDataServerSettings(this))
        ReadAfterAction(this, [this] { DoOnShow(); });
}

void TlxSetupServer::AppSetupBtnClick()
{
    // As for the data server, the page is read again only after the editor returns true.
    if (EditAppServerSettings(this))
        ReadAfterAction(this, [this] { DoOnShow(); });
}

void TlxSetupServer::PortableSetupBtnClick()
{
    // As for the data server, the page is read again only after the editor returns true.
    if (EditPortableServerSettings(this))
        ReadAfterAction(this, [this] { DoOnShow(); });
}
