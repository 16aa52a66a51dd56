// Every dialog that shows a server's settings in a ranged or listed control gives a setting back
// as it came when the user did not change it, also one that the control's range or list cannot
// hold: the dialog, accepted with the focus passed through its number fields, sends settings that
// leave the server's answer as it was, and says nothing of a restart.
#include "pages/log/TlxSetupLog.h"
#include "pages/server/TlxSetupServer.h"
#include "pages/sync/TlxSetupSynchronization.h"
#include "pages/transfer/TlxSetupTransfer.h"
#include "pages/update/TlxSetupUpdate.h"
#include "tests/pages/PageFixture.h"
#include "tests/ui/UiTestHelpers.h"
#include "ui/controls/TcrComboBox.h"
#include "ui/controls/TcrNumericEdit.h"

#include <QAbstractButton>

namespace {

// Each case opens its own console, and the fixture adds a way to read a settings answer from that
// console's live session.
class UntouchedSettings : public TPageFixture
{
protected:
    // What the live session's Ask answers now.
    QString Answer(const std::function<QString(LumerixController&, TCID, const QString&)>& Ask) const
    {
        const TlxSession& Live = Window->Session();
        // The asker gets the session's proxy, client id and auth; askers that need no id or auth,
        // such as the SMTP one, ignore them.
        return Ask(Live.LiveProxy(), Live.ClientId(), Live.Auth());
    }
};

using TAsk = std::function<QString(LumerixController&, TCID, const QString&)>;

}  // namespace

TEST_F(UntouchedSettings, EveryDialogGivesBackWhatItDidNotChange)
{
    // One row per dialog: how to build its page, what to plant on the server, how to open the
    // dialog, how to read the settings back, and what the dialog must show.
    const struct
    {
        const char* Name;
        TPageFactory Page;
        // Runs on the server state before the console opens, so the page loads the planted values.
        std::function<void(TTestServerState&)> Plant;
        std::function<void(TlxBaseSetupFrame&)> Open;  // opens the dialog
        // Compared as a whole reply string taken before and after the dialog is accepted.
        TAsk Settings;  // the server's answer that must stay as it was
        // Used to count the set calls by name in the server's journal.
        const char* Set;  // the operation that sends the dialog's settings
        std::function<QStringList(QDialog&)> Shown;  // what the dialog shows of the planted values
        // Compared in order with the list that Shown returns.
        QStringList Expected;
    } Cases[] = {
        {"synchronisation module", [](QWidget* Owner) { return new TlxSetupSynchronization(Owner); },
            [](TTestServerState& State) { State.Sync.Common = {18405, 20, TMsgType(7)}; },
            [](TlxBaseSetupFrame& Page) { static_cast<TlxSetupSynchronization&>(Page).CommonCfgBtnClick(); },
            [](LumerixController& Lumerix, TCID Id, const QString& Auth) { return Lumerix.SyncCommonGetCfg(Id, Auth); },
            "SyncCommonSetCfg",
            [](QDialog& Dialog) {
                // Edi0 and Edi1 are expected to show the first two planted numbers as plain text.
                // The combo box shows TMsgType(7) as (7), the planted number in parentheses.
                return QStringList {Dialog.findChild<QLineEdit*>(QStringLiteral("Edi0"))->text(),
                    Dialog.findChild<QLineEdit*>(QStringLiteral("Edi1"))->text(),
                    Dialog.findChild<QComboBox*>(QStringLiteral("Edi2"))->currentText()};
            },
            {QStringLiteral("18405"), QStringLiteral("20"), QStringLiteral("(7)")}},
        {"transfer module", [](QWidget* Owner) { return new TlxSetupTransfer(Owner); },
            [](TTestServerState& State) { State.Transfer.Common = {18405, std::nullopt, TMsgType(9)}; },
            [](TlxBaseSetupFrame& Page) { static_cast<TlxSetupTransfer&>(Page).CommonCfgBtnClick(); },
            [](LumerixController& Lumerix, TCID Id, const QString& Auth) { return Lumerix.TransferCommonGetCfg(Id, Auth); },
            "TransferCommonSetCfg",
            [](QDialog& Dialog) {
                // The middle field is planted as std::nullopt and is not read back; only the port
                // and the combo box are checked.
                return QStringList {Dialog.findChild<QLineEdit*>(QStringLiteral("Edi0"))->text(),
                    Dialog.findChild<QComboBox*>(QStringLiteral("Edi1"))->currentText()};
            },
            {QStringLiteral("18405"), QStringLiteral("(9)")}},
        {"update module", [](QWidget* Owner) { return new TlxSetupUpdate(Owner); },
            [](TTestServerState& State) { State.Update.Common = {18405, 30, TMsgType(200)}; },
            [](TlxBaseSetupFrame& Page) { static_cast<TlxSetupUpdate&>(Page).CommonBtnClick(); },
            [](LumerixController& Lumerix, TCID Id, const QString& Auth) { return Lumerix.UpdateCommonGetCfg(Id, Auth); },
            "UpdateCommonSetCfg",
            [](QDialog& Dialog) {
                // Edi1 is not read; the port and the message type (200) are checked.
                return QStringList {Dialog.findChild<QLineEdit*>(QStringLiteral("Edi0"))->text(),
                    Dialog.findChild<QComboBox*>(QStringLiteral("Edi2"))->currentText()};
            },
            {QStringLiteral("18405"), QStringLiteral("(200)")}},
        {"log settings", [](QWidget* Owner) { return new TlxSetupLog(Owner); },
            [](TTestServerState& State) {
                State.Log.LogLevel = 7;
                // The expected list shows -3 as (253), which is -3 + 256. The test therefore
                // expects the value in its unsigned byte form.
                State.Log.TextLogLevel = -3;
            },
            [](TlxBaseSetupFrame& Page) { static_cast<TlxSetupLog&>(Page).CfgBtnClick(); },
            [](LumerixController& Lumerix, TCID Id, const QString& Auth) { return Lumerix.LogGetCfg(Id, Auth); },
            "LogSetCfg",
            [](QDialog& Dialog) {
                return QStringList {Dialog.findChild<QComboBox*>(QStringLiteral("Edi0"))->currentText(),
                    Dialog.findChild<QComboBox*>(QStringLiteral("Edi1"))->currentText()};
            },
            {QStringLiteral("(7)"), QStringLiteral("(253)")}},
        {"SMTP", [](QWidget* Owner) { return new TlxSetupServer(Owner); },
            [](TTestServerState& State) { State.Settings.Smtp.UseTLS = TSmtpUseTLS(7); },
            [](TlxBaseSetupFrame& Page) { static_cast<TlxSetupServer&>(Page).SMTPSetupBtnClick(); },
            [](LumerixController& Lumerix, TCID, const QString&) { return Lumerix.GetSmtpSettings(); },
            "SetSmtpSettings",
            [](QDialog& Dialog) {
                // Only the TLS combo box is read; TSmtpUseTLS(7) is expected as (7).
                return QStringList {Dialog.findChild<QComboBox*>(QStringLiteral("UseTlsEdi"))->currentText()};
            },
            {QStringLiteral("(7)")}},
        {"data server", [](QWidget* Owner) { return new TlxSetupServer(Owner); },
            [](TTestServerState& State) {
                State.Settings.DataServer.Priority = 9;
                State.Settings.DataServer.Port = 80;
                // Each is planted to be read back from a different control, so a field that shows
                // the wrong value is caught.
                State.Settings.DataServer.MaxRam = 9000;
            },
            [](TlxBaseSetupFrame& Page) { static_cast<TlxSetupServer&>(Page).DataSetupBtnClick(); },
            [](LumerixController& Lumerix, TCID Id, const QString& Auth) { return Lumerix.GetDataServerSettings(Id, Auth); },
            "SetDataServerSettings",
            [](QDialog& Dialog) {
                // The controls are read in this order: Edi1 shows MaxRam 9000, Edi2 shows Priority
                // 9 as (9), and Edi5 shows Port 80. The Expected list follows the same order.
                return QStringList {Dialog.findChild<QLineEdit*>(QStringLiteral("Edi1"))->text(),
                    Dialog.findChild<QComboBox*>(QStringLiteral("Edi2"))->currentText(),
                    Dialog.findChild<QLineEdit*>(QStringLiteral("Edi5"))->text()};
            },
            {QStringLiteral("9000"), QStringLiteral("(9)"), QStringLiteral("80")}},
        {"data server without a limit", [](QWidget* Owner) { return new TlxSetupServer(Owner); },
            [](TTestServerState& State) { State.Settings.DataServer.MaxRam = 0; },
            [](TlxBaseSetupFrame& Page) { static_cast<TlxSetupServer&>(Page).DataSetupBtnClick(); },
            [](LumerixController& Lumerix, TCID Id, const QString& Auth) { return Lumerix.GetDataServerSettings(Id, Auth); },
            "SetDataServerSettings",
            [](QDialog& Dialog) {
                // A MaxRam of 0 is expected to show in the Edi0 combo box as a word, not as a
                // number.
                return QStringList {Dialog.findChild<QComboBox*>(QStringLiteral("Edi0"))->currentText()};
            },
            {QStringLiteral("maximální")}},
        {"application server", [](QWidget* Owner) { return new TlxSetupServer(Owner); },
            [](TTestServerState& State) {
                State.Settings.AppServer.ServerPort = 18405;
                State.Settings.AppServer.ProxyPort = 20000;
                // The three values are read back from Edi1, Edi3 and Edi4, in that order.
                State.Settings.AppServer.SuspendLimit = 50;
            },
            [](TlxBaseSetupFrame& Page) { static_cast<TlxSetupServer&>(Page).AppSetupBtnClick(); },
            [](LumerixController& Lumerix, TCID Id, const QString& Auth) { return Lumerix.GetAppServerSettings(Id, Auth); },
            "SetAppServerSettings",
            [](QDialog& Dialog) {
                return QStringList {Dialog.findChild<QLineEdit*>(QStringLiteral("Edi1"))->text(),
                    Dialog.findChild<QLineEdit*>(QStringLiteral("Edi3"))->text(),
                    Dialog.findChild<QLineEdit*>(QStringLiteral("Edi4"))->text()};
            },
            {QStringLiteral("18405"), QStringLiteral("20000"), QStringLiteral("50")}},
        {"portable server", [](QWidget* Owner) { return new TlxSetupServer(Owner); },
            [](TTestServerState& State) { State.Settings.PortableServer.Port = 18405; },
            [](TlxBaseSetupFrame& Page) { static_cast<TlxSetupServer&>(Page).PortableSetupBtnClick(); },
            [](LumerixController& Lumerix, TCID Id, const QString& Auth) { return Lumerix.GetPortableServerSettings(Id, Auth); },
            "SetPortableServerSettings",
            [](QDialog& Dialog) { return QStringList {Dialog.findChild<QLineEdit*>(QStringLiteral("Edi1"))->text()}; },
            {QStringLiteral("18405")}},
        {"synchronisation project", [](QWidget* Owner) { return new TlxSetupSynchronization(Owner); },
            [](TTestServerState& State) {
                // front() requires the server state to already hold at least one synchronisation
                // project.
                TSyncProjectCfg& Cfg = State.Sync.Projects.front().Cfg;
                Cfg.ConnectPort = 80;
                Cfg.ConnectTimeout = TSyncTimeout(5);
            },
            [](TlxBaseSetupFrame& Page) {
                auto& Sync = static_cast<TlxSetupSynchronization&>(Page);
                // Focus goes to the first row before the click, so the project being edited
                // matches the one that Plant changed through front().
                Sync.Tree()->SetFocusedNode(Sync.Tree()->GetFirst());
                Sync.ProjectEditBtnClick();
            },
            [this](LumerixController& Lumerix, TCID Id, const QString& Auth) {
                // The lambda captures this to reach Server. Server.Edit returns the project name
                // that its lambda reads, and the name picks which project's settings are asked
                // for.
                return Lumerix.SyncProjectGetCfg(Id, Auth,
                    Server.Edit([](TTestServerState& State) { return State.Sync.Projects.front().Cfg.ProjectName; }));
            },
            "SyncProjectSetCfg",
            [](QDialog& Dialog) {
                return QStringList {Dialog.findChild<QLineEdit*>(QStringLiteral("ConnectPortEdi"))->text(),
                    Dialog.findChild<QComboBox*>(QStringLiteral("ConnectTimeoutEdi"))->currentText()};
            },
            {QStringLiteral("80"), QStringLiteral("(5)")}},
        {"transfer project", [](QWidget* Owner) { return new TlxSetupTransfer(Owner); },
            [](TTestServerState& State) {
                // Like the synchronisation project, this requires at least one planted transfer
                // project. ConnectMode and ConnectInterval are planted but not read back; they
                // must still survive the round trip, which the comparison of the answer checks.
                TTransferProjectCfg& Cfg = State.Transfer.Projects.front().Cfg;
                Cfg.ConnectPort = 80;
                Cfg.ConnectTimeout = TTransferTimeout(5);
                Cfg.ConnectMode = TTransferConnectMode(7);
                Cfg.ConnectInterval = 3601;
            },
            [](TlxBaseSetupFrame& Page) {
                auto& Transfer = static_cast<TlxSetupTransfer&>(Page);
                // Focus on the first row ties the edited project to the one planted through
                // front().
                Transfer.Tree()->SetFocusedNode(Transfer.Tree()->GetFirst());
                Transfer.ProjectEditBtnClick();
            },
            [this](LumerixController& Lumerix, TCID Id, const QString& Auth) {
                return Lumerix.TransferProjectGetCfg(Id, Auth,
                    Server.Edit([](TTestServerState& State) { return State.Transfer.Projects.front().Cfg.ProjectName; }));
            },
            "TransferProjectSetCfg",
            [](QDialog& Dialog) {
                return QStringList {Dialog.findChild<QLineEdit*>(QStringLiteral("ConnectPortEdi"))->text(),
                    Dialog.findChild<QComboBox*>(QStringLiteral("ConnectTimeoutEdi"))->currentText()};
            },
            {QStringLiteral("80"), QStringLiteral("(5)")}},
        {"update project", [](QWidget* Owner) { return new TlxSetupUpdate(Owner); },
            [](TTestServerState& State) {
                // first() requires at least one update project. AutoInstallMode is planted but not
                // read back; the comparison of the answer covers it.
                TUpdateProjectCfg& Cfg = State.Update.Projects.first().Cfg;
                Cfg.ConnectPort = 80;
                Cfg.ConnectTimeout = TUpdateTimeout(5);
                Cfg.AutoInstallMode = TUpdateAutoInstallMode(7);
            },
            [](TlxBaseSetupFrame& Page) {
                auto& Update = static_cast<TlxSetupUpdate&>(Page);
                // Row 0 is focused so that the settings dialog edits the project that Plant
                // changed.
                Update.FocusRow(0);
                Update.SettingsBtnClick();
            },
            [this](LumerixController& Lumerix, TCID Id, const QString& Auth) {
                return Lumerix.UpdateProjectGetCfg(Id, Auth,
                    Server.Edit([](TTestServerState& State) { return State.Update.Projects.first().Cfg.ProjectName; }));
            },
            "UpdateProjectSetCfg",
            [](QDialog& Dialog) {
                return QStringList {Dialog.findChild<QLineEdit*>(QStringLiteral("PortEdi"))->text(),
                    Dialog.findChild<QComboBox*>(QStringLiteral("TimeoutCbx"))->currentText()};
            },
            {QStringLiteral("80"), QStringLiteral("(5)")}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Dropping the previous case's console makes each case start from a new window.
        Window.reset();
        // The case's values are planted before OpenConsole, so the page reads them when it loads.
        Server.Edit(Case.Plant);
        OpenConsole(lkDirect, {Case.Page});
        // Lets the new page finish its first load before the test uses it.
        Tick();
        TlxBaseSetupFrame& Page = *Window->Frames().front();
        // The answer is read before the journal and messages are cleared, so the reading itself is
        // neither counted nor reported.
        const QString Before = Answer(Case.Settings);
        Messages.clear();
        Server.ClearJournal();
        QStringList Shown;
        // The handler is armed before Case.Open, which is what shows the dialog.
        OnNextDialog([&](QDialog& Dialog) {
            // Read first, before any field is left, so Shown holds what the dialog showed when it
            // opened.
            Shown = Case.Shown(Dialog);
            // Focus leaves every number field in turn, as a user tabbing through would, so
            // whatever a field does on leaving has run before OK is clicked.
            for (TcrNumericEdit* Edit : Dialog.findChildren<TcrNumericEdit*>())
                LeaveWidget(Edit);
            Dialog.findChild<QAbstractButton*>(QStringLiteral("OkBtn"))->click();
        });
        Case.Open(Page);
        EXPECT_EQ(Shown, Case.Expected);
        // Accepting the dialog must send its settings exactly once.
        EXPECT_EQ(Server.Calls(QString::fromLatin1(Case.Set)).size(), 1u);
        // The reply after OK must equal the one from before, so no value was changed on the way
        // through the dialog.
        EXPECT_EQ(Answer(Case.Settings), Before);
        // The data-server editor asks first whether clients are connected; nothing else is said.
        Messages.removeIf([](const QString& Text) { return Text.contains(QStringLiteral("Pokračovat?")); });
        // Any message that is left fails the case, including any mention of a restart.
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    }
}
