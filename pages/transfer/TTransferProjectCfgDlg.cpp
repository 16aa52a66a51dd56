/*
 * Builds and runs the modal editor for one transfer project's configuration, working on a copy
 * held in FCfg. Execute reads the database list once, builds the dialog over that copy and
 * supplies ReadTables, so table names are fetched from the server only when the user adds tables.
 * The constructor lays out three pages, loads every control from FCfg and only then connects the
 * handlers, so loading itself never switches the schedule. The TLoaded* members remember what was
 * loaded, which lets OkBtnClick tell an edited value from one the control could not show.
 * OkBtnClick checks the entries through CheckTransferProjectEntries and writes FCfg only when they
 * pass.
 */
#include "pages/transfer/TTransferProjectCfgDlg.h"

#include "console/TlxSetup.h"
#include "foundation/Exception.h"
#include "pages/shared/DialogKit.h"
#include "pages/shared/ProjectPassword.h"
#include "pages/shared/TSelectTablesDlg.h"
#include "pages/transfer/TransferPageModel.h"
#include "pages/transfer/TransferProjectCfgRules.h"
#include "platform/soap/SoapError.h"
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
#include "ui/style/WaitCursor.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One caption per day checkbox. The checkbox at index Day stands for TCzDay(Day), so this order
// must follow TCzDay's order.
const char* const kDayCaptions[] = {"Po", "Út", "St", "Čt", "Pá", "So", "Ne"};

// Returns the same pointer it was given, so a control can be created, named and stored in one
// expression.
template <class T> T* Named(T* Control, const QString& Name)
{
    Control->setObjectName(Name);
    return Control;
}

}  // namespace

bool TTransferProjectCfgDlg::Execute(TTransferProjectCfg& Cfg, QWidget* Owner)
{
    // Without the main setup window there is no session to read from, so no dialog is shown and
    // Cfg stays as it is.
    if (!lxSetup)
        return false;
    const TTransferPageModel Model(lxSetup->Session());
    QStringList Databases;
    {
        // The wait cursor covers only the database query and is gone before the modal dialog
        // appears; an exception from the query leaves Execute before any dialog is built.
        const TWaitCursor Wait;
        Databases = Model.Databases();
    }
    TTransferProjectCfgDlg Dialog(Cfg, Databases, Owner);
    // Each call builds its own model from the current session and keeps a wait cursor up only
    // while the tables are read.
    Dialog.ReadTables = [](const QString& Database) {
        const TWaitCursor Wait;
        return TTransferPageModel(lxSetup->Session()).Tables(Database);
    };
    if (!Dialog.DoExecute())
        return false;
    // The caller's Cfg is overwritten only after OK; on cancel it keeps its old value.
    Cfg = Dialog.Cfg();
    return true;
}

TTransferProjectCfgDlg::TTransferProjectCfgDlg(
    const TTransferProjectCfg& Cfg, const QStringList& Databases, QWidget* Owner)
    : TxForm(Owner)
    , FCfg(Cfg)
{
    setObjectName(QStringLiteral("TransferProjectCfgDlg"));
    setWindowTitle(QStringLiteral("Přenos dat - nastavení  projektu"));
    resize(440, 420);
    auto* Layout = new QVBoxLayout(this);
    FPages = Named(new TcrPageControl(this), QStringLiteral("Pages"));
    FPages->SetShowFrame(true);
    FProjectPage = new TcrPage(FPages, QStringLiteral("Projekt"));
    FConnectPage = new TcrPage(FPages, QStringLiteral("Připojení"));
    auto* CommentPage = new TcrPage(FPages, QStringLiteral("Poznámky"));
    Layout->addWidget(FPages, 1);

    // "Projekt"
    QWidget* ProjectClient = FProjectPage->Client();
    auto* ProjectLayout = new QVBoxLayout(ProjectClient);
    auto* Project = new QFormLayout;
    ProjectLayout->addLayout(Project);
    FProjectNameEdi = Named(new TcrEdit(ProjectClient), QStringLiteral("ProjectNameEdi"));
    FProjectNameEdi->SetIndicateAsRequired(true);
    Project->addRow(QStringLiteral("Jméno projektu"), FProjectNameEdi);
    FDatabaseNameEdi = Named(new TcrComboBox(ProjectClient), QStringLiteral("DatabaseNameEdi"));
    // A drop-down list only allows the server's databases. A stored name missing from the list
    // gets index -1 at loading, and OK then reads it as an empty name.
    FDatabaseNameEdi->SetStyle(csDropDownList);
    FDatabaseNameEdi->SetIndicateAsRequired(true);
    FDatabaseNameEdi->addItems(Databases);
    Project->addRow(QStringLiteral("Databáze"), FDatabaseNameEdi);
    FActiveEdi = Named(new TcrCheckBox(QStringLiteral("Aktivní"), ProjectClient), QStringLiteral("ActiveEdi"));
    Project->addRow(QString(), FActiveEdi);
    auto* Modes = new QHBoxLayout;
    FServerEdi = Named(new TcrRadioButton(QStringLiteral("Server"), ProjectClient), QStringLiteral("ServerEdi"));
    FClientEdi = Named(new TcrRadioButton(QStringLiteral("Klient"), ProjectClient), QStringLiteral("ClientEdi"));
    Modes->addWidget(FServerEdi);
    Modes->addWidget(FClientEdi);
    Modes->addStretch(1);
    Project->addRow(QString(), Modes);
    FPasswordEdi = Named(new TcrEdit(ProjectClient), QStringLiteral("PasswordEdi"));
    SetPasswordChar(*FPasswordEdi, QLatin1Char('*'));
    Project->addRow(QStringLiteral("Heslo "), FPasswordEdi);
    auto* TablesBox = new QGroupBox(QStringLiteral(" Tabulky pro odesílání "), ProjectClient);
    auto* TablesLayout = new QHBoxLayout(TablesBox);
    FTablesEdi = Named(new TcrMemo(TablesBox), QStringLiteral("TablesEdi"));
    // Read-only, so the list changes only through the add and remove buttons; Tables() parses this
    // text back into names.
    FTablesEdi->setReadOnly(true);
    TablesLayout->addWidget(FTablesEdi, 1);
    auto* TableButtons = new QVBoxLayout;
    FTableAddBtn = Named(new QPushButton(SharedImage(132), QStringLiteral("Přidat"), TablesBox),
        QStringLiteral("TableAddBtn"));
    FTableAddBtn->setToolTip(QStringLiteral("Přidání tabulek do sdílení"));
    FTableDeleteBtn = Named(new QPushButton(SharedImage(134), QStringLiteral("Odebrat"), TablesBox),
        QStringLiteral("TableDeleteBtn"));
    TableButtons->addWidget(FTableAddBtn);
    TableButtons->addWidget(FTableDeleteBtn);
    TableButtons->addStretch(1);
    TablesLayout->addLayout(TableButtons);
    ProjectLayout->addWidget(TablesBox, 1);

    // "Připojení"
    QWidget* ConnectClient = FConnectPage->Client();
    auto* ConnectLayout = new QVBoxLayout(ConnectClient);
    auto* Connect = new QFormLayout;
    ConnectLayout->addLayout(Connect);
    FConnectAddressEdi = Named(new TcrEdit(ConnectClient), QStringLiteral("ConnectAddressEdi"));
    Connect->addRow(QStringLiteral("Adresa serveru"), FConnectAddressEdi);
    FConnectPortEdi = Named(new TcrNumericEdit(ConnectClient), QStringLiteral("ConnectPortEdi"));
    FConnectPortEdi->SetNumberType(ntInteger);
    // A stored port outside 1024..9999 is kept by FConnectPort rather than clamped by the field.
    FConnectPortEdi->SetMinValue(1024);
    FConnectPortEdi->SetMaxValue(9999);
    FConnectPortEdi->setMaximumWidth(80);
    Connect->addRow(QStringLiteral("Port"), FConnectPortEdi);
    FConnectTimeoutEdi = Named(new TcrComboBox(ConnectClient), QStringLiteral("ConnectTimeoutEdi"));
    FConnectTimeoutEdi->SetStyle(csDropDownList);
    // The position of each caption is the index that FConnectTimeout loads and gives back as the
    // TTransferTimeout value.
    FConnectTimeoutEdi->addItems(QStringList(TransferTimeoutCaptions.begin(), TransferTimeoutCaptions.end()));
    Connect->addRow(QStringLiteral("Odezva odpovědi"), FConnectTimeoutEdi);
    // The group keeps the three schedule buttons mutually exclusive. A button's index in
    // FConnectModeEdi is its TTransferConnectMode value.
    auto* ModeGroup = new QButtonGroup(this);
    for (std::size_t Mode = 0; Mode < FConnectModeEdi.size(); ++Mode) {
        FConnectModeEdi[Mode] = Named(new TcrRadioButton(TransferConnectModeCaptions[Mode], ConnectClient),
            QStringLiteral("ConnectMode%1Edi").arg(Mode));
        ModeGroup->addButton(FConnectModeEdi[Mode]);
    }
    // Schedule 0 has no settings of its own; schedule 1 owns the interval row, and schedule 2 owns
    // the time and the days.
    ConnectLayout->addWidget(FConnectModeEdi[0]);
    auto* IntervalRow = new QHBoxLayout;
    IntervalRow->addWidget(FConnectModeEdi[1]);
    FConnectIntervalEdi = Named(new TcrNumericEdit(ConnectClient), QStringLiteral("ConnectIntervalEdi"));
    // Hours with two decimals. TransferIntervalHours and TransferIntervalSeconds convert to and
    // from the stored ConnectInterval.
    FConnectIntervalEdi->SetNumberType(ntFloat);
    FConnectIntervalEdi->SetDecimal(2);
    FConnectIntervalEdi->SetMinValue(0.0);
    FConnectIntervalEdi->SetMaxValue(9999.0);
    FConnectIntervalEdi->setMaximumWidth(80);
    IntervalRow->addWidget(FConnectIntervalEdi);
    IntervalRow->addWidget(new QLabel(QStringLiteral("hodin"), ConnectClient));
    IntervalRow->addStretch(1);
    ConnectLayout->addLayout(IntervalRow);
    auto* TimeRow = new QHBoxLayout;
    TimeRow->addWidget(FConnectModeEdi[2]);
    FConnectTimeEdi = Named(new TcrTimeEdit(ConnectClient), QStringLiteral("ConnectTimeEdi"));
    FConnectTimeEdi->setMaximumWidth(100);
    TimeRow->addWidget(FConnectTimeEdi);
    TimeRow->addStretch(1);
    ConnectLayout->addLayout(TimeRow);
    auto* DaysRow = new QHBoxLayout;
    DaysRow->addSpacing(20);
    for (std::size_t Day = 0; Day < FConnectDayEdi.size(); ++Day) {
        // Object names number the days from 1, while the array index starts at 0.
        FConnectDayEdi[Day] = Named(new TcrCheckBox(QString::fromUtf8(kDayCaptions[Day]), ConnectClient),
            QStringLiteral("ConnectDay%1Edi").arg(Day + 1));
        DaysRow->addWidget(FConnectDayEdi[Day]);
    }
    DaysRow->addStretch(1);
    ConnectLayout->addLayout(DaysRow);
    ConnectLayout->addStretch(1);

    // "Poznámky"
    auto* Comment = new QVBoxLayout(CommentPage->Client());
    FCommentEdi = Named(new TcrMemo(CommentPage->Client()), QStringLiteral("CommentEdi"));
    Comment->addWidget(FCommentEdi);

    Layout->addLayout(OkCancelRow(*this, FOkBtn, FCancelBtn));

    // The configuration as it stands.
    FPages->SetActivePage(FProjectPage);
    FActiveEdi->SetChecked(FCfg.Active);
    // A new project is recognised by its empty name. Only a new project may choose server or
    // client; an existing one keeps its mode.
    const bool NewProject = FCfg.ProjectName.isEmpty();
    FServerEdi->setEnabled(NewProject);
    FClientEdi->setEnabled(NewProject);
    // ModeButtons orders the buttons by TTransferProjectMode, so the loaded int selects the
    // matching button.
    FMode.Load(ModeButtons(), int(FCfg.Mode));
    FProjectNameEdi->setText(FCfg.ProjectName);
    // The field shows text derived from the stored hash. On OK, ProjectPasswordHash receives both
    // the field's text and this old hash.
    FPasswordEdi->setText(ProjectPasswordText(FCfg.HPassword));
    FDatabaseNameEdi->SetItemIndex(int(Databases.indexOf(FCfg.DatabaseName)));
    SetTables(FCfg.Tables);
    FConnectAddressEdi->setText(FCfg.ConnectAddress);
    FConnectPort.Load(*FConnectPortEdi, int(FCfg.ConnectPort));
    FConnectTimeout.Load(*FConnectTimeoutEdi, int(FCfg.ConnectTimeout));
    FConnectInterval.Load(*FConnectIntervalEdi, TransferIntervalHours(FCfg.ConnectInterval));
    FConnectTimeEdi->SetTime(FCfg.ConnectTime);
    for (std::size_t Day = 0; Day < FConnectDayEdi.size(); ++Day)
        FConnectDayEdi[Day]->SetChecked(FCfg.ConnectDays.Contains(TCzDay(Day)));
    FConnectMode.Load(FConnectModeEdi, int(FCfg.ConnectMode));
    FCommentEdi->setPlainText(FCfg.Comment);
    // Sets the connection tab's initial visibility, because the toggled handlers below are not
    // connected yet.
    ShowConnectionPage();

    // Both buttons are connected, since toggling either one changes whether Client is checked.
    connect(FServerEdi, &QRadioButton::toggled, this, [this] { ShowConnectionPage(); });
    connect(FClientEdi, &QRadioButton::toggled, this, [this] { ShowConnectionPage(); });
    // Setting a schedule's value chooses that schedule.
    // Only the user's typing chooses it: the interval's own new form of an interval it read (when
    // it is left) is no choice.
    connect(FConnectIntervalEdi, &QLineEdit::textEdited, this, [this] { FConnectModeEdi[1]->SetChecked(true); });
    // Assigned after SetTime has loaded the stored time, so the loaded value does not choose
    // schedule 2.
    FConnectTimeEdi->OnChange = [this](QObject*) { FConnectModeEdi[2]->SetChecked(true); };
    for (TcrCheckBox* Day : FConnectDayEdi)
        connect(Day, &QCheckBox::clicked, this, [this] { FConnectModeEdi[2]->SetChecked(true); });
    // Actions of the dialog: adding tables reads them from the server.
    const auto Act = [this](void (TTransferProjectCfgDlg::*Action)()) {
        return [this, Action] { TlxSession::Act(this, [this, Action] { (this->*Action)(); }); };
    };
    connect(FTableAddBtn, &QPushButton::clicked, this, Act(&TTransferProjectCfgDlg::TableAddBtnClick));
    connect(FTableDeleteBtn, &QPushButton::clicked, this, Act(&TTransferProjectCfgDlg::TableDeleteBtnClick));
    connect(FOkBtn, &QToolButton::clicked, this, Act(&TTransferProjectCfgDlg::OkBtnClick));
}

TTransferProjectCfgDlg::~TTransferProjectCfgDlg() = default;

std::array<TcrRadioButton*, 2> TTransferProjectCfgDlg::ModeButtons() const
{
    // The array index is the TTransferProjectMode value: client at 0, server at 1.
    return {FClientEdi, FServerEdi};
}

void TTransferProjectCfgDlg::ShowConnectionPage()
{
    // Connection settings are shown only while Client is checked; with Server checked, or with
    // neither checked, the tab is hidden.
    FConnectPage->SetTabVisible(FClientEdi->isChecked());
}

QStringList TTransferProjectCfgDlg::Tables() const
{
    // TransferTablesOfText turns the memo back into names; SetTables writes one name per line.
    return TransferTablesOfText(FTablesEdi->toPlainText());
}

void TTransferProjectCfgDlg::SetTables(const QStringList& Tables)
{
    FTablesEdi->setPlainText(Tables.join(QLatin1Char('\n')));
}

QStringList TTransferProjectCfgDlg::PickTables(const QStringList& AllTables, const QStringList& UsedTables)
{
    QStringList Chosen;
    // A cancelled picker yields an empty list, so the callers receive no picked names.
    if (!TSelectTablesDlg::Execute(FCfg.ProjectName, AllTables, UsedTables, Chosen, this))
        return {};
    return Chosen;
}

void TTransferProjectCfgDlg::TableAddBtnClick()
{
    QStringList Offered;
    try {
        if (ReadTables)
            Offered = ReadTables(FDatabaseNameEdi->currentIndex() >= 0 ? FDatabaseNameEdi->currentText() : QString());
    } catch (const ECallDropped&) {
        throw;  // the dialog was closed meanwhile
    } catch (const std::exception&) {
        // Any other read error is reported, and the picker still opens, offering no tables.
        MessageError("Chyba při čtení tabulek databáze");
        Offered.clear();
    }
    const QStringList Listed = Tables();
    // The listed names go to the picker as already used, and TransferTablesAdded merges the picked
    // ones into the list.
    SetTables(TransferTablesAdded(Listed, PickTables(Offered, Listed)));
}

void TTransferProjectCfgDlg::TableDeleteBtnClick()
{
    const QStringList Listed = Tables();
    // The listed names are offered as the whole choice with none marked as used, and the picked
    // ones are removed.
    SetTables(TransferTablesRemoved(Listed, PickTables(Listed, {})));
}

void TTransferProjectCfgDlg::OkBtnClick()
{
    // Gathers only the entries that the rules check; the remaining fields are read after the check
    // passes.
    TTransferCfgEntries Entries;
    Entries.ProjectName = FProjectNameEdi->text();
    Entries.DatabaseName = FDatabaseNameEdi->currentIndex() >= 0 ? FDatabaseNameEdi->currentText() : QString();
    Entries.ConnectMode = TTransferConnectMode(FConnectMode.Value(FConnectModeEdi));
    // An interval the field cannot show to two decimals of an hour goes back as read.
    const std::optional<Variant> Hours = FConnectInterval.Changed(*FConnectIntervalEdi);
    Entries.IntervalHours = !Hours ? TransferIntervalHours(FCfg.ConnectInterval)
        : Hours->IsNull()          ? 0.0
                                   : Hours->AsDouble();
    Entries.ConnectTime = FConnectTimeEdi->Time();
    for (std::size_t Day = 0; Day < FConnectDayEdi.size(); ++Day)
        if (FConnectDayEdi[Day]->isChecked())
            Entries.ConnectDays.Include(TCzDay(Day));
    if (const auto Refusal = CheckTransferProjectEntries(Entries)) {
        MessageWarning(MessageText(Refusal->Message), {}, 0);
        // The project name and the database are on the Projekt page; every other refused entry is
        // on the Připojení page. An entry with no control gets the page but no focus.
        const bool ProjectPage = Refusal->Entry == tceProjectName || Refusal->Entry == tceDatabase;
        FPages->SetActivePage(ProjectPage ? FProjectPage : FConnectPage);
        QWidget* Entry = Refusal->Entry == tceProjectName ? static_cast<QWidget*>(FProjectNameEdi)
            : Refusal->Entry == tceDatabase               ? static_cast<QWidget*>(FDatabaseNameEdi)
            : Refusal->Entry == tceInterval               ? static_cast<QWidget*>(FConnectIntervalEdi)
            : Refusal->Entry == tceTime                   ? static_cast<QWidget*>(FConnectTimeEdi)
                                                          : nullptr;
        if (Entry)
            Entry->setFocus();
        // Returning here keeps the dialog open and FCfg unchanged.
        return;
    }
    // Reached only after the check passes, so FCfg is never partly updated by a refused OK.
    FCfg.Active = FActiveEdi->isChecked();
    FCfg.Mode = TTransferProjectMode(FMode.Value(ModeButtons()));
    FCfg.ProjectName = Entries.ProjectName;
    FCfg.HPassword = ProjectPasswordHash(FPasswordEdi->text(), FCfg.HPassword);
    FCfg.DatabaseName = Entries.DatabaseName;
    FCfg.Tables = Tables();
    FCfg.ConnectAddress = FConnectAddressEdi->text();
    // The port is written only when it was edited and not emptied. A stored port that the field
    // could not show, or an emptied field, keeps the old port.
    if (const std::optional<Variant> Port = FConnectPort.Changed(*FConnectPortEdi);
        Port && !Port->IsNull())
        FCfg.ConnectPort = std::uint16_t(Port->AsInteger());
    // A negative value means no caption matches, and the stored time-out stays.
    if (const int Timeout = FConnectTimeout.Value(*FConnectTimeoutEdi); Timeout >= 0)
        FCfg.ConnectTimeout = TTransferTimeout(Timeout);
    FCfg.ConnectMode = Entries.ConnectMode;
    if (Hours)
        FCfg.ConnectInterval = TransferIntervalSeconds(Entries.IntervalHours);
    FCfg.ConnectTime = Entries.ConnectTime;
    FCfg.ConnectDays = Entries.ConnectDays;
    FCfg.Comment = FCommentEdi->toPlainText();
    // Closes with OK; Execute then copies Cfg() to the caller.
    accept();
}
