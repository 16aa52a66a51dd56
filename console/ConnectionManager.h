#pragma once
#include "console/Connections.h"
#include "console/soap/ControllerFactory.h"
#include "console/soap/LumerixController.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class TSecretStore;

// The host name of this machine for the direct local connection, the default address of a new
// connection and the connection name of the direct local connection.
inline constexpr char kLocalMachineHost[] = "localhost";
// The caption of the direct local connection in the connection list.
inline constexpr char kDirectConnectionCaption[] = "Přímý přístup";
// How long the calls of one tick of the main window may wait before the server counts as slow: half
// of the one-second rhythm.
inline constexpr int kSlowServerMs = 500;
// How long the logout may take: a silent server never holds the window's close or a new login.
inline constexpr int kDisconnectLimitMs = 1500;

// The file that holds the direct local connection's port and SSL address (section "Lumerix",
// "Port" and "SSLUrl"): $XDG_CONFIG_HOME/Orvinel/ + ExeBaseName + ".ini" unless set; an empty
// name restores the default.
QString LocalServerIniFileName();
void SetLocalServerIniFileName(const QString& FileName);
// The environment variable whose port, when it is set and not empty, the direct local connection
// uses in place of its address file (without an SSL address), for this run of the program: the
// file is then neither read nor written. A value that is no number from 1 to 65535 fails the
// connection. scripts/run points the console at its sample server so.
inline constexpr char kDirectPortVariable[] = "LUMERIX_DIRECT_PORT";
// Beside kDirectPortVariable (and read only with it), the environment variable whose loopback
// address (such as 127.0.0.1 or ::1), when it is set and not empty, the direct local connection
// asks in place of kLocalMachineHost, which may reach another loopback address first. A value
// that is no loopback address fails the connection. scripts/run names the address its sample
// server listens on so.
inline constexpr char kDirectHostVariable[] = "LUMERIX_DIRECT_HOST";

// This computer's name for the server: the host name's first label in upper case, at most 15
// characters; empty when it cannot be read.
QString ComputerName();

// The saved connections and the live connection of the console: the login sequence, the watch
// of the live session and the end of it. The window shows the state; what it must do is handed in
// as hooks, so that this class runs without one. Main thread.
class TConnectionManager
{
public:
    struct THooks
    {
        // Refills the connection list and re-shows the active page.
        std::function<void()> ShowConnections;
        // Asks for the direct local connection's port and SSL address; false when cancelled.
        std::function<bool(quint16& Port, QString& SslUrl)> AskLocalServerAddress;
        // Brings the active page up to date (its periodic work); none: nothing to update.
        std::function<void()> UpdateActivePage = {};
        // Refills the connection list only; none: ShowConnections.
        std::function<void()> ShowState = {};
    };

    explicit TConnectionManager(THooks Hooks);

    // The login sequence for the current connection. Failures of the proxy, the session request
    // and the confirmation end in State and Result; a differing server version is warned about.
    // Once the confirmation is answered the active page is brought up to date. Every call of the
    // login ends within QuickCallTimeoutMs, so that a silent server cannot hold the window.
    void Connect();
    // One look at the live session (the timer's): when connected, asks the server whether the
    // session still runs, within QuickCallTimeoutMs. A failure or a refusal (LostBy) closes the
    // proxy (CloseControllerProxy: work still holding it stops at its next call, and the queries
    // that wait for it end at once with the loss) and marks the connection failed, which re-shows
    // the active page while Connected is still true; then Connected is cleared. An answer that comes after a login or a logout
    // changes nothing. Throws ECallDropped, and changes nothing, when the check was ended (its
    // task cancelled) while it waited.
    void CheckRunning();
    // How many logins have begun: a change of it tells that the session was renewed.
    quint64 Logins() const { return FLogins; }
    // What a tick of the main window met. A failure of the page's work is shown in the connection
    // list (State csError, Result its text, Connected unchanged) until a tick of the page's work
    // succeeds, which shows the list as connected again. A query that got no answer in time is
    // such a failure too: the session's check alone decides whether the server is lost. A tick
    // whose calls waited SlowServerMs or more shows "Server odpovídá pomalu" in place of
    // "Připojeno" until a tick waits less. Each takes effect only while connected; a login forgets
    // both.
    void TickFailed(const QString& Text);
    void TickSucceeded();
    void TickWaited(qint64 WaitedMs);
    // The session's check has waited WaitedMs for its answer so far: from SlowServerMs on, the
    // list says that the server does not answer, with the whole seconds waited, until the check's
    // answer comes (CheckRunning). Only while connected and shown so (State csOk).
    void CheckWaiting(qint64 WaitedMs);
    // Ends the server session when connected, within kDisconnectLimitMs; a failure is logged, never
    // raised. Where the calling code may not wait for it (foundation/Task.h) it goes on by itself.
    void Disconnect();
    // The direct local connection's port and SSL address from kDirectPortVariable when it is set
    // (its port refused as the file's is; Host then from kDirectHostVariable when that is set, and
    // Host is left as it is otherwise), else from LocalServerIniFileName(), asking
    // for them (and writing them in a new file of mode 0600) when nothing stands in the file's
    // place. False when cancelled or refused, when the file is no regular file of a sane size (a
    // link, even one that points nowhere, a pipe, a folder) and when its port is no number from 1
    // to 65535 (a missing port is the default one): that is shown as the connection's failure,
    // and the file is left as it is.
    bool ReadLocalServerAddress(quint16& Port, QString& SslUrl, QString& Host);

    // Of the connection a login was last begun for (its session, live or not), whatever the list
    // does since (another console's removal, a pick not yet logged in); before the first login,
    // of the list's current entry.
    bool FullAccess() const;
    QString ConnectionName() const;
    // The list's text for the current connection: its caption and, when there is a result,
    // " - " and the result.
    QString CurrentItemText() const;

    TConnectionList List;
    TConnectionState State = csConnecting;
    QString Result;
    std::shared_ptr<LumerixController> Lumerix;
    bool Connected = false;
    // What lost the last session, when the session check lost it (no answer, no connection, a
    // refusal); cleared by a login and a logout.
    std::optional<ESoapTransportError> LostBy;
    TCID ClientId = 0;
    QString Auth;
    QString SSLUrl;
    // The time-out of the login's calls and of the session check.
    int QuickCallTimeoutMs = CallKindTimeoutMs(ckQuick);
    // How long the calls of one tick may wait before the server counts as slow.
    int SlowServerMs = kSlowServerMs;
    // Where a password that could not be read at start is looked up again before a login;
    // none: such a login fails without asking the server.
    TSecretStore* Secrets = nullptr;

private:
    void Fail(const QString& Text);
    void Show();
    void ShowState();
    void UpdateActivePage();
    // The list's text of a live session: "Připojeno", that the server answers slowly, or that it
    // does not answer the check that waits.
    QString ConnectedText() const;
    // Shows the live session as connected again (State csOk).
    void ShowConnected();

    THooks FHooks;
    // The connection of the last login begun.
    struct TSessionConnection
    {
        bool Direct = false;
        QString Caption;  // of a saved connection
    };
    std::optional<TSessionConnection> FSession;
    quint64 FLogins = 0;
    bool FTickFailing = false;
    bool FSlow = false;
    // The seconds the session's check has waited for its answer, as the list shows them; none
    // while it is not past SlowServerMs.
    std::optional<qint64> FSilentSeconds;
};

// The login's authentication string: Md5Hex(Challenge + LoginSalt() + Secret).
QString LoginDigest(const QString& Challenge, const QString& Secret);
