/*
 * Implements the three server-module settings editors on top of TInputEditDlg. Each editor runs
 * inside RunEditor, reads the module's settings document, maps it to rows, shows the dialog, turns
 * the confirmed rows back into settings, sends them and tells about a needed restart. The helpers
 * share two rules: without full access every row is read-only, and SendSettings refuses to send.
 * Each failed step returns false at once, so nothing is sent after a failed read or a cancelled
 * dialog.
 */
#include "pages/server/ServerDialogs.h"

#include "console/TlxSession.h"
#include "console/TlxSetup.h"
#include "console/soap/AnswerFields.h"
#include "pages/server/ServerSettingsEditors.h"
#include "ui/dialogs/InputEditDlg.h"
#include "ui/forms/Messages.h"

#include <QStringList>

#include <optional>

namespace {

template <std::size_t N> QStringList Items(const std::array<QString, N>& Captions)
{
    // The list keeps the array's order, so a combo row's index is the value stored, for example a
    // priority.
    return QStringList(Captions.begin(), Captions.end());
}

// Every row is read-only without full access, so that OK stays disabled and nothing is sent.
TInputParams RowParams(const TlxSession& Session)
{
    TInputParams Params;
    if (!Session.FullAccess())
        Params.Include(ipReadOnly);
    return Params;
}

TInputParams Required(TInputParams Params)
{
    // Params is taken by value, so the caller's shared Params stays unchanged and only this one
    // row becomes required.
    Params.Include(ipRequired);
    return Params;
}

QWidget* DialogOwner(QWidget* Owner)
{
    // A dialog without an owner is parented to lxSetup.
    return Owner ? Owner : lxSetup;
}

// Runs Edit over the main window's session, inside the page's action: its calls wait without
// holding the window. False without a session or after a failure (shown).
bool RunEditor(const std::function<bool(const TlxSession&)>& Edit)
{
    // Without lxSetup there is no session to run over, so the editor does nothing and reports
    // false.
    if (!lxSetup)
        return false;
    bool Sent = false;
    // Sent is assigned only if Edit returns, so an exception caught by Guarded leaves the result
    // false.
    TlxSession::Guarded([&] { Sent = Edit(lxSetup->Session()); });
    return Sent;
}

using TReadSettings = QString (LumerixController::*)(TCID, const QString&);
using TSendSettings = void (LumerixController::*)(TCID, const QString&, const QString&);

// The settings document that Read answers; nothing after a failure (shown).
std::optional<QString> ReadSettings(const TlxSession& Session, TReadSettings Read)
{
    // Read is a member-function pointer, so this one helper serves every Get…Settings call.
    return Session.Call([&](LumerixController& Lumerix, TCID Id, const QString& Auth) { return (Lumerix.*Read)(Id, Auth); });
}

// Sends Text with Send, only over the direct local connection; true when the server took it.
bool SendSettings(const TlxSession& Session, TSendSettings Send, const QString& Text)
{
    // The full-access check is repeated here, so sending does not rest on the rows being read-only
    // alone.
    if (!Session.FullAccess())
        return false;
    return Session.Call([&](LumerixController& Lumerix, TCID Id, const QString& Auth) {
        (Lumerix.*Send)(Id, Auth, Text);
    });
}

}  // namespace

bool EditDataServerSettings(QWidget* Owner)
{
    return RunEditor([Owner](const TlxSession& Session) {
        // The clients are read before the settings; each child of the answer's root counts as one
        // connected client.
        const std::optional<QString> Clients = ReadSettings(Session, &LumerixController::ClientDataTable);
        if (!Clients)
            return false;
        // For example, 3 children ask whether to go on with 3 clients connected, while 0 skips the
        // question.
        const int Connected = AnswerRoot(*Clients, QStringLiteral("ClientDataTable"))->GetChildCount();
        if (Connected > 0
            && !MessageQuestion(TMarkup("K serveru je připojeno %1 klientů<br>Pokračovat?").Arg(Connected)))
            return false;

        const std::optional<QString> Text = ReadSettings(Session, &LumerixController::GetDataServerSettings);
        if (!Text)
            return false;
        // A bad document throws out of this lambda into TlxSession::Guarded, before any dialog is
        // shown.
        const TDataServerSettings Read = DataServerSettingsFromXml(*Text);
        TDataServerRows Rows = DataServerRows(Read);

        const TInputParams Params = RowParams(Session);
        TInputEditDlg Dialog(DialogOwner(Owner));
        // Rows is read again after Execute as the edited values, so the rows must stay bound to
        // these Rows fields.
        Dialog.AddCombo(QStringLiteral("využití paměti"), 120, Rows.UseLimit, Items(MemoryUseCaptions), Params);
        Dialog.AddInteger(QStringLiteral("limit "), 60, Rows.MaxRam, kMaxRamMin, kMaxRamMax, 1, QStringLiteral("MB"), Params);
        Dialog.AddCombo(QStringLiteral("priorita práce"), 120, Rows.Priority, Items(PriorityCaptions), Params);
        Dialog.AddCheck(QStringLiteral("uvolnit neaktivní databáze "), Rows.InactiveDb, Params);
        Dialog.AddCheck(QStringLiteral("uvolnit neaktivní tabulky "), Rows.InactiveTbl, Params);
        Dialog.AddWord(QStringLiteral("datový port"), 50, Rows.Port, kDataPortMin, kDataPortMax, 0, QString(), Params);
        if (!Dialog.Execute(QStringLiteral("Nastavení datového serveru")))
            return false;

        // Read is passed as well, so a no-limit choice left as it was shown sends the server's own
        // MaxRam back.
        const TDataServerSettings Sent = DataServerSettingsOf(Rows, Read);
        if (!SendSettings(Session, &LumerixController::SetDataServerSettings, DataServerSettingsToXml(Sent)))
            return false;
        // DataServerNeedsRestart compares the whole records, so any change sent brings up the
        // notice.
        if (DataServerNeedsRestart(Read, Sent))
            MessageInfo("Některé úpravy se projeví až po restartování serveru!");
        return true;
    });
}

bool EditAppServerSettings(QWidget* Owner)
{
    return RunEditor([Owner](const TlxSession& Session) {
        const std::optional<QString> Text = ReadSettings(Session, &LumerixController::GetAppServerSettings);
        if (!Text)
            return false;
        const TServerSettings Read = AppServerSettingsFromXml(*Text);
        // A second server call: when the server is single, the port row is left out and the port
        // goes back as it was read.
        const std::optional<bool> Single
            = Session.Call([](LumerixController& Lumerix, TCID, const QString&) { return Lumerix.ServerIsSingle(); });
        if (!Single)
            return false;
        // Rows starts as a copy of Read and the dialog edits it in place; Sent below only refers
        // to it.
        TServerSettings Rows = Read;

        const TInputParams Params = RowParams(Session);
        TInputEditDlg Dialog(DialogOwner(Owner));
        // The name row is required on top of the shared read-only rule.
        Dialog.AddString(QStringLiteral("jméno"), 250, Rows.ServerName, 0, Required(Params));
        if (!*Single)
            Dialog.AddWord(QStringLiteral("port"), 60, Rows.ServerPort, 0, kPortRowMax, 0, QString(), Params);
        Dialog.AddString(QStringLiteral("proxy server"), 250, Rows.ProxyServer, 0, Params);
        Dialog.AddWord(QStringLiteral("proxy port"), 60, Rows.ProxyPort, 0, kPortRowMax, 0, QString(), Params);
        Dialog.AddInteger(QStringLiteral("suspend limit"), 200, Rows.SuspendLimit, kSuspendLimitMin, kSuspendLimitMax,
            0, QStringLiteral("MB"), Params);
        Dialog.AddCheck(QStringLiteral("zavádět přenosný server"), Rows.LoadPortableServer, Params);
        Dialog.AddCheck(QStringLiteral("zavádět mapový server"), Rows.LoadMapServer, Params);
        Dialog.AddCheck(QStringLiteral("zavádět wms server"), Rows.LoadWmsServer, Params);
        Dialog.AddCheck(QStringLiteral("vytvářet denní zálohy konfigurace"), Rows.BackupCfg, Params);
        if (!Dialog.Execute(QStringLiteral("Nastavení aplikačního serveru")))
            return false;

        const TServerSettings& Sent = Rows;
        if (!SendSettings(Session, &LumerixController::SetAppServerSettings, AppServerSettingsToXml(Sent)))
            return false;
        // Only a port or module change brings up the notice; for example, renaming the server
        // alone does not.
        if (AppServerNeedsRestart(Read, Sent))
            MessageInfo("Nastavení se projeví až po restartování serveru!");
        return true;
    });
}

bool EditPortableServerSettings(QWidget* Owner)
{
    return RunEditor([Owner](const TlxSession& Session) {
        const std::optional<QString> Text = ReadSettings(Session, &LumerixController::GetPortableServerSettings);
        if (!Text)
            return false;
        const TPortableServerSettings Read = PortableServerSettingsFromText(*Text);
        // A stored password shows only as the mask, never as its digest.
        TPortableServerRows Rows = PortableServerRows(Read);

        const TInputParams Params = RowParams(Session);
        TInputEditDlg Dialog(DialogOwner(Owner));
        Dialog.AddCheck(QStringLiteral("aktivní"), Rows.Active, Params);
        Dialog.AddWord(QStringLiteral("port"), 60, Rows.Port, 0, kPortRowMax, 0, QString(), Required(Params));
        // The password box echoes '*' for each character.
        Dialog.AddString(QStringLiteral("heslo"), 100, Rows.Password, 0, Params, QLatin1Char('*'));
        if (!Dialog.Execute(QStringLiteral("Nastavení serveru přenosných zařízení")))
            return false;

        const TPortableServerSettings Sent = PortableServerSettingsOf(Rows, Read);
        // The typed password is overwritten with blanks once Sent holds its digest, before
        // anything is sent.
        Rows.Password.fill(QLatin1Char(' '));
        return SendSettings(
            Session, &LumerixController::SetPortableServerSettings, PortableServerSettingsToText(Sent));
    });
}
