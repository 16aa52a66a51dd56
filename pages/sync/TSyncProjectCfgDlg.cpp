/*
 * Edits a synchronisation project's configuration in a three-page dialog: project, connection and
 * comment. Execute needs the global setup object and reads the database names and licence names
 * through its session before building the dialog. The constructor loads every field from the copy
 * FCfg. OkBtnClick writes the fields back into FCfg only after CheckSyncProjectEntries passes, so
 * Cfg() differs from the input only after an accepted OK. The connection page is visible only
 * while client mode is checked. Mode, port and time-out pass through loaded-value helpers, and the
 * two intervals are written only when their fields show another value.
 */
#include "pages/sync/TSyncProjectCfgDlg.h"

#include "console/PageFailures.h"
#include "console/TlxSetup.h"
#include "console/soap/ApplicationList.h"
#include "pages/shared/DatabaseDocuments.h"
#include "pages/shared/DialogKit.h"
#include "pages/shared/ProjectPassword.h"
#include "pages/sync/SyncPageModel.h"
#include "pages/sync/SyncProjectCfgRules.h"
#include "ui/controls/PasswordChar.h"
#include "ui/controls/TcrCheckBox.h"
#include "ui/controls/TcrComboBox.h"
#include "ui/controls/TcrEdit.h"
#include "ui/controls/TcrMemo.h"
#include "ui/controls/TcrNumericEdit.h"
#include "ui/controls/TcrPageControl.h"
#include "ui/controls/TcrRadioButton.h"
#include "ui/controls/TcrTimeEdit.h"
#include "ui/forms/Messages.h"
#include "ui/style/AplikRes.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Sets the object name and returns the same pointer, so a control can be created and named in one
// expression.
template <class T> T* Named(T* Control, const char* Name)
{
    Control->setObjectName(QString::fromLatin1(Name));
    return Control;
}

}  // namespace

// Without lxSetup no dialog is shown and the result is false. Both lists are read before the
// dialog is built, so a failed read leaves Cfg untouched.
bool TSyncProjectCfgDlg::Execute(TSyncProjectCfg& Cfg, QWidget* Owner)
{
    if (!lxSetup)
        return false;
    const TlxSession& Session = lxSetup->Session();
    const QStringList Databases = ReadDatabases(Session);
    const QStringList Licences = ReadLicences(Session);
    TSyncProjectCfgDlg Dialog(Cfg, Databases, Licences, Owner);
    if (!Dialog.DoExecute())
        return false;
    Cfg = Dialog.Cfg();
    return true;
}

QStringList TSyncProjectCfgDlg::ReadDatabases(const TlxSession& Session)
{
    // A proxy is made for each call from the session and given its client id and auth.
    return ReadDatabaseNames(SyncLiveProxy(Session).GetDatabaseList(Session.ClientId(), Session.Auth()));
}

// ReadLicenceList fills LeftOut while reading, and TellLeftOut receives it before the names are
// returned.
QStringList TSyncProjectCfgDlg::ReadLicences(const TlxSession& Session)
{
    QString LeftOut;
    const QStringList Names
        = LicNames(ReadLicenceList(SyncLiveProxy(Session).GetLicenceList(Session.ClientId(), Session.Auth()), LeftOut));
    TellLeftOut(LeftOut);
    return Names;
}

TSyncProjectCfgDlg::TSyncProjectCfgDlg(const TSyncProjectCfg& Cfg, const QStringList& Databases,
    const QStringList& Licences, QWidget* Owner)
    : TxForm(Owner)
    , FCfg(Cfg)
{
    setObjectName(QStringLiteral("SyncProjectCfgDlg"));
    setWindowTitle(QStringLiteral("Synchronizace - nastavení  projektu"));
    resize(420, 330);
    auto* Layout = new QVBoxLayout(this);
    FPages = Named(new TcrPageControl(this), "Pages");
    FPages->SetShowFrame(true);
    FProjectPage = new TcrPage(FPages, QStringLiteral("Projekt"));
    FConnectPage = new TcrPage(FPages, QStringLiteral("Připojení"));
    auto* CommentPage = new TcrPage(FPages, QStringLiteral("Poznámka"));
    Layout->addWidget(FPages, 1);

    auto* Project = new QFormLayout(FProjectPage->Client());
    FProjectNameEdi = Named(new TcrEdit(FProjectPage->Client()), "ProjectNameEdi");
    FProjectNameEdi->SetIndicateAsRequired(true);
    Project->addRow(QStringLiteral("Jméno projektu"), FProjectNameEdi);
    FActiveEdi = Named(new TcrCheckBox(QStringLiteral("Aktivní"), FProjectPage->Client()), "ActiveEdi");
    Project->addRow(QString(), FActiveEdi);
    auto* Modes = new QHBoxLayout;
    FServerEdi = Named(new TcrRadioButton(QStringLiteral("Server"), FProjectPage->Client()), "ServerEdi");
    FClientEdi = Named(new TcrRadioButton(QStringLiteral("Klient"), FProjectPage->Client()), "ClientEdi");
    Modes->addWidget(FServerEdi);
    Modes->addWidget(FClientEdi);
    Modes->addStretch(1);
    Project->addRow(QString(), Modes);
    // Drop-down list style: only offered names can be chosen, and the stored name is located later
    // with indexOf.
    FLicenceEdi = Named(new TcrComboBox(FProjectPage->Client()), "LicenceEdi");
    FLicenceEdi->SetStyle(csDropDownList);
    FLicenceEdi->SetIndicateAsRequired(true);
    FLicenceEdi->addItems(Licences);
    Project->addRow(QStringLiteral("Licence"), FLicenceEdi);
    FWorkDatabaseNameEdi = Named(new TcrComboBox(FProjectPage->Client()), "WorkDatabaseNameEdi");
    FWorkDatabaseNameEdi->SetStyle(csDropDownList);
    FWorkDatabaseNameEdi->SetIndicateAsRequired(true);
    FWorkDatabaseNameEdi->addItems(Databases);
    Project->addRow(QStringLiteral("Pracovní databáze"), FWorkDatabaseNameEdi);
    FPasswordEdi = Named(new TcrEdit(FProjectPage->Client()), "PasswordEdi");
    // The field is masked and shows ProjectPasswordText of the stored hash, not a password.
    SetPasswordChar(*FPasswordEdi, QLatin1Char('*'));
    Project->addRow(QStringLiteral("Heslo "), FPasswordEdi);

    auto* Connect = new QFormLayout(FConnectPage->Client());
    FConnectAddressEdi = Named(new TcrEdit(FConnectPage->Client()), "ConnectAddressEdi");
    Connect->addRow(QStringLiteral("Adresa serveru"), FConnectAddressEdi);
    FConnectPortEdi = Named(new TcrNumericEdit(FConnectPage->Client()), "ConnectPortEdi");
    FConnectPortEdi->SetNumberType(ntInteger);
    // The port field accepts integers from 1024 to 9999.
    FConnectPortEdi->SetMinValue(1024);
    FConnectPortEdi->SetMaxValue(9999);
    Connect->addRow(QStringLiteral("Port"), FConnectPortEdi);
    FConnectIntervalEdi = Named(new TcrTimeEdit(FConnectPage->Client()), "ConnectIntervalEdi");
    Connect->addRow(QStringLiteral("Připojit každých "), FConnectIntervalEdi);
    FConnectErrorIntervalEdi = Named(new TcrTimeEdit(FConnectPage->Client()), "ConnectErrorIntervalEdi");
    Connect->addRow(QStringLiteral("Připojit po chybě"), FConnectErrorIntervalEdi);
    FConnectTimeoutEdi = Named(new TcrComboBox(FConnectPage->Client()), "ConnectTimeoutEdi");
    FConnectTimeoutEdi->SetStyle(csDropDownList);
    FConnectTimeoutEdi->addItems(QStringList(SyncTimeoutCaptions.begin(), SyncTimeoutCaptions.end()));
    Connect->addRow(QStringLiteral("Odezva odpovědi"), FConnectTimeoutEdi);

    auto* Comment = new QVBoxLayout(CommentPage->Client());
    FCommentEdi = Named(new TcrMemo(CommentPage->Client()), "CommentEdi");
    Comment->addWidget(FCommentEdi);

    Layout->addLayout(OkCancelRow(*this, FOkBtn, FCancelBtn));

    // The configuration as it stands.
    FPages->SetActivePage(FProjectPage);
    FActiveEdi->SetChecked(FCfg.Active);
    // FMode loads through ModeButtons, whose order, client then server, must match
    // TSyncProjectMode.
    FMode.Load(ModeButtons(), FCfg.Mode);
    // An empty name means a new project: only then are the mode buttons enabled and the name
    // editable.
    const bool NewProject = FCfg.ProjectName.isEmpty();
    FServerEdi->setEnabled(NewProject);
    FClientEdi->setEnabled(NewProject);
    FProjectNameEdi->setText(FCfg.ProjectName);
    FProjectNameEdi->setReadOnly(!NewProject);
    FPasswordEdi->setText(ProjectPasswordText(FCfg.HPassword));
    // A stored name the server no longer lists gives index -1, which OkBtnClick reads back as an
    // empty text.
    FLicenceEdi->SetItemIndex(int(Licences.indexOf(FCfg.LicName)));
    FWorkDatabaseNameEdi->SetItemIndex(int(Databases.indexOf(FCfg.WorkDatabaseName)));
    FCommentEdi->setPlainText(FCfg.Comment);
    FConnectAddressEdi->setText(FCfg.ConnectAddress);
    FConnectPort.Load(*FConnectPortEdi, int(FCfg.ConnectPort));
    FConnectTimeout.Load(*FConnectTimeoutEdi, FCfg.ConnectTimeout);
    // Intervals are stored in seconds and shown as times; IntervalChanged later compares them the
    // same way.
    FConnectIntervalEdi->SetTime(TimeOfSeconds(FCfg.ConnectPingInterval));
    FConnectErrorIntervalEdi->SetTime(TimeOfSeconds(FCfg.ConnectErrorInterval));
    // Runs before the toggles are connected, so the loaded mode sets the page's visibility once.
    ShowConnectionPage();

    connect(FServerEdi, &QRadioButton::toggled, this, [this] { ShowConnectionPage(); });
    connect(FClientEdi, &QRadioButton::toggled, this, [this] { ShowConnectionPage(); });
    // Leaving the ping interval field applies the interval limit at once.
    connect(FConnectIntervalEdi, &QLineEdit::editingFinished, this, [this] { ConnectIntervalEdiExit(); });
    connect(FOkBtn, &QToolButton::clicked, this, [this] { TlxSetup::Guarded([this] { OkBtnClick(); }); });
}

TSyncProjectCfgDlg::~TSyncProjectCfgDlg() = default;

// Index 0 is client and 1 is server; FMode uses this order both to load and to read the mode back.
std::array<TcrRadioButton*, 2> TSyncProjectCfgDlg::ModeButtons() const
{
    return {FClientEdi, FServerEdi};  // by TSyncProjectMode
}

// The connection page is visible only in client mode and follows every toggle of either button.
void TSyncProjectCfgDlg::ShowConnectionPage()
{
    FConnectPage->SetTabVisible(FClientEdi->isChecked());
}

// Both sides pass through the time type, so a stored interval that the field still shows as loaded
// compares equal even when the time type cannot hold it exactly.
bool TSyncProjectCfgDlg::IntervalChanged(const TcrTimeEdit& Edit, std::int32_t Seconds)
{
    return SecondsOfTime(Edit.Time()) != SecondsOfTime(TimeOfSeconds(Seconds));
}

void TSyncProjectCfgDlg::ConnectIntervalEdiExit()
{
    // The limit is the field's: an interval the project already has stays as it is.
    if (!IntervalChanged(*FConnectIntervalEdi, FCfg.ConnectPingInterval))
        return;
    // For example, a field changed to 8 minutes gives 480 s, which the limit turns into 300 s, and
    // the field is reset to 5 minutes. A value already within the limit is left alone.
    const std::int32_t Seconds = SecondsOfTime(FConnectIntervalEdi->Time());
    if (SyncPingIntervalLimit(Seconds) != Seconds)
        FConnectIntervalEdi->SetTime(TimeOfSeconds(SyncPingIntervalLimit(Seconds)));
}

void TSyncProjectCfgDlg::OkBtnClick()
{
    // A click on OK takes no focus from the interval field: the limit of a changed interval
    // holds all the same.
    ConnectIntervalEdiExit();
    const QString Name = FProjectNameEdi->text();
    // A negative index gives an empty text, so CheckSyncProjectEntries sees that no choice was
    // made.
    const QString Database = FWorkDatabaseNameEdi->currentIndex() >= 0 ? FWorkDatabaseNameEdi->currentText() : QString();
    const QString Licence = FLicenceEdi->currentIndex() >= 0 ? FLicenceEdi->currentText() : QString();
    if (const auto Refusal = CheckSyncProjectEntries(Name, Database, Licence)) {
        MessageWarning(MessageText(Refusal->Message), {}, 0);
        FPages->SetActivePage(FProjectPage);
        // Any refused entry other than the name or the database focuses the licence.
        QWidget* Entry = Refusal->Entry == sceProjectName ? static_cast<QWidget*>(FProjectNameEdi)
            : Refusal->Entry == sceWorkDatabase           ? static_cast<QWidget*>(FWorkDatabaseNameEdi)
                                                          : static_cast<QWidget*>(FLicenceEdi);
        Entry->setFocus();
        return;
    }
    FCfg.Active = FActiveEdi->isChecked();
    FCfg.Mode = TSyncProjectMode(FMode.Value(ModeButtons()));
    FCfg.ProjectName = Name;
    // The old hash is passed along with the field's text, which was loaded from that hash.
    FCfg.HPassword = ProjectPasswordHash(FPasswordEdi->text(), FCfg.HPassword);
    FCfg.LicName = Licence;
    FCfg.WorkDatabaseName = Database;
    FCfg.Comment = FCommentEdi->toPlainText();
    FCfg.ConnectAddress = FConnectAddressEdi->text();
    // The port is written only when Changed gives a non-null value; otherwise the stored port
    // stays, even one outside 1024 to 9999.
    if (const std::optional<Variant> Port = FConnectPort.Changed(*FConnectPortEdi);
        Port && !Port->IsNull())
        FCfg.ConnectPort = std::uint16_t(Port->AsInteger());
    // A negative time-out index keeps the stored time-out.
    if (const int Timeout = FConnectTimeout.Value(*FConnectTimeoutEdi); Timeout >= 0)
        FCfg.ConnectTimeout = TSyncTimeout(Timeout);
    // An interval of a day or more cannot be shown; it stays unless its field was changed.
    const auto Interval = [](const TcrTimeEdit* Edit, std::int32_t& Seconds) {
        if (IntervalChanged(*Edit, Seconds))
            Seconds = SecondsOfTime(Edit->Time());
    };
    Interval(FConnectIntervalEdi, FCfg.ConnectPingInterval);
    Interval(FConnectErrorIntervalEdi, FCfg.ConnectErrorInterval);
    // Closes only after every field has been written into FCfg, so Execute's Cfg() sees all of
    // them.
    accept();
}
