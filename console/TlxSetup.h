#pragma once
#include "console/ConnectionManager.h"
#include "console/PageFailures.h"
#include "console/SecretStore.h"
#include "console/TlxBaseSetupFrame.h"
#include "console/TlxSession.h"
#include "foundation/DateTime.h"
#include "foundation/Log.h"
#include "ui/forms/TxForm.h"

#include <QElapsedTimer>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class IidaManager;
class QLabel;
class QTimer;
class TSoapPendingCall;
class QToolButton;
class TRegistryIniFile;
class TcrComboBox;
class TcrNavBar;
class TcrPanel;

// How the main window makes one of its pages.
using TPageFactory = std::function<TlxBaseSetupFrame*(QWidget* Owner)>;

// The main window of the console: the page host. It creates one page per navigation item,
// switches between them, watches the live connection once a second, keeps the active page up to
// date, and publishes the live connection and the local data-access manager to the pages, which
// reach it through lxSetup. The saved connections and the login are kept by its
// TConnectionManager. As a TxForm it keeps its placement between runs (with the active navigation
// item beside it); Esc closes it like its close button, and Enter stays with the focused control.
// No exception leaves its handlers. Main thread.
class TlxSetup : public TxForm
{
    Q_OBJECT
public:
    // Creates the pages in the order of Pages. Secrets keeps the saved passwords
    // (CreateSecretStore() when null).
    explicit TlxSetup(std::vector<TPageFactory> Pages,
        std::unique_ptr<TSecretStore> Secrets = nullptr, QWidget* Parent = nullptr);
    ~TlxSetup() override;

    // What pages and dialogs use: the live session with its one call helper, and the rest of the
    // shared state. The session's getters are repeated here for the code that reads them so.
    const TlxSession& Session() const { return FSession; }
    LumerixController* Lumerix() const { return FSession.Lumerix(); }
    bool Connected() const { return FSession.Connected(); }
    TCID ClientId() const { return FSession.ClientId(); }
    const QString& Auth() const { return FSession.Auth(); }
    TDateTime FocusedTime() const { return FFocusedTime; }
    void SetFocusedTime(TDateTime Value) { FFocusedTime = Value; }
    std::shared_ptr<IidaManager> Ida() const { return FIDA; }
    const QString& SSLUrl() const { return FConnection.SSLUrl; }
    // True while the direct local connection is the current connection.
    bool FullAccess() const { return FSession.FullAccess(); }
    QString ConnectionName() const { return FSession.ConnectionName(); }

    const std::vector<TlxBaseSetupFrame*>& Frames() const { return FFrames; }
    TcrNavBar* NavBar() const { return FNavBar; }
    TcrComboBox* ConnectEdi() const { return FConnectEdi; }
    TConnectionManager& Connection() { return FConnection; }

    // The timer's tick: checks the live session (TConnectionManager) and updates the active page. A tick that starts while another runs does nothing.
    //
    // The window's work on its pages (a page switch, a re-show, the page's DoOnUpdateControls and
    // its poll) runs only as an outermost action (OutermostAction): from the window's own event
    // loop or as a user's action delivered by it (a click, a key, as the display delivers them),
    // never inside another action's handler nor inside a loop nested in one. A tick delivered by
    // the loop of a dialog, a message, a progress run or processEvents (also when the handler that
    // opened the loop was called directly, outside every delivery) only checks the session and
    // leaves the rest for the first tick that runs outermost (within a second of the handler's
    // end): the switch or one re-show, however often it was asked for, then the update. So no
    // handler of a page finds its page reloaded, emptied or hidden under it.
    //
    // No tick holds the window: the session's check waits off the window's thread and any input
    // of the user drops it (the tick then ends there); the page's poll (DoOnPoll) runs on the call
    // thread and its answer is applied when it comes. Only the session's check decides whether the
    // server is lost: a page's query that got no answer in time fails that query alone, and the
    // pages go on asking. A failure of the page's showing, update or poll is told once while it
    // lasts (TPageFailures) and shown in the connection list until a tick or a showing succeeds
    // (TConnectionManager::TickFailed).
    void TimerTimer();
    // The timer's event: a tick, unless the last one has not ended (its poll still waits), a call
    // waits, held input is due at the outermost loop, or a mouse button is down (in a dialog it
    // checks the session whatever input is held); tells the connection how slow the server is.
    void TimerFired();
    // The active page's DoOnUpdateControls and its poll, when outermost.
    void UpdateActivePage();
    // Hides the visible page, shows the navigation bar's active one at once and fills it from the
    // outermost loop right after (when outermost; see TimerTimer).
    void NavBarChanged();
    // A page's showing waits to run; a poll waits for its answer. For tests and the smoke run.
    bool ShowPending() const { return FShowPending || FReshowQueued; }
    bool Polling() const { return FPolling; }
    // Refills the connection list and re-shows the active page (when outermost; see TimerTimer).
    void ShowConnections();
    // Refills the connection list only.
    void FillConnections();
    void UpdateConnectButtons();
    void ReadConnections();
    void WriteConnections();
    void ConnectEdiChange(int ItemIndex);
    void RefreshBtnClick();
    void InsertBtnClick();
    void DeleteBtnClick();

    // Runs Action; an escaping exception is shown by the message routines. False after one.
    static bool Guarded(const std::function<void()>& Action) { return TlxSession::Guarded(Action); }

public slots:
    // Esc and the window's reject close it through the close query.
    void reject() override;

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    void FormShow();
    void BuildControls();
    // The active navigation item kept with the window's placement.
    void RestoreActiveItem();
    void SaveActiveItem();
    // DoOnHide and DoOnShow of the active page.
    void ReshowActivePage();
    // DoOnShow of the active page after a switch, when it still waits to run.
    void RunPendingShow();
    // Runs Login, a login by the user's action: the page is re-shown once it has ended (see
    // ShowConnections).
    void Connecting(const std::function<void()>& Login);
    // The login's confirmation: the active page is brought up to date, after the re-show when
    // the login is the user's action.
    void LoginConfirmed();
    // The re-show after a login, when it still waits to run, and the update that follows it.
    void RunQueuedReshow();
    // One piece of the window's work on the active page (Work: a showing, an update, the applying
    // of a poll's answer): at most one of its failures is told, and only one that does not last
    // already (FFailures); the window's controls drop its waiting queries (TDroppableWork), and
    // what it met goes to the connection list, unless Then, run after work without a failure,
    // answers that a later step tells it. Since: how the calls had ended when the work began (the
    // poll's start for its answer); none: now. False when it was dropped.
    bool PageWork(const std::function<void()>& Work, const std::function<bool()>& Then = {},
        const TControllerCallEnds* Since = nullptr);
    // What a piece of page work met: its first failure, or none.
    void PageWorkEnded(const std::optional<QString>& Failure);
    // Notes a call of the window's thread that got no answer in time outside the page work (in the
    // user's action): what the page shows may have gone stale, so it is shown again once a tick
    // finds the session alive (FStale).
    void NoteTimeOuts();
    // Starts the active page's poll.
    void StartPoll(TlxBaseSetupFrame& Page);
    // The poll's job has ended: applies its answer now or when the loop is outermost again.
    void PollEnded(std::exception_ptr Error);
    void ApplyPoll();
    // The answers of the polls under way no longer count (a switch, a re-show, a login).
    void ForgetPoll();
    // No other action's handler and no nested loop is on the stack (see TimerTimer).
    static bool Outermost();

    std::vector<TlxBaseSetupFrame*> FFrames;
    bool FTiming = false;  // a tick runs
    bool FShown = false;  // the first showing ran
    bool FSwitching = false;  // a page switch runs
    bool FReshowPending = false;  // a re-show waits for the outermost tick
    bool FReshowQueued = false;  // the re-show after a login runs right after it
    int FConnecting = 0;  // logins by the user's action under way
    bool FUpdateQueued = false;  // the login was confirmed: an update follows its re-show
    bool FSwitchPending = false;  // a page switch waits for the outermost tick
    bool FShowPending = false;  // the shown page waits for its DoOnShow
    TDateTime FFocusedTime {};
    // The poll under way: its job, the page and the tick it belongs to, what it returned.
    bool FPolling = false;
    std::shared_ptr<TSoapPendingCall> FPoll;  // its job; null when it runs on no call thread
    TlxBaseSetupFrame* FPollPage = nullptr;
    quint64 FPollGeneration = 0;  // raised by what makes a poll's answer stale
    quint64 FPollCalls = 0;  // the calls of the window's thread when the poll began
    std::shared_ptr<TPollApply> FPollApply;
    std::exception_ptr FPollError;
    bool FPollAnswered = false;  // the answer waits for the outermost loop
    bool FPollRepeated = false;  // the tick's poll was asked again after the window's own calls
    TControllerCallEnds FPollEnds;  // how the calls had ended when the poll began
    QElapsedTimer FTickClock;  // since the current tick began
    std::shared_ptr<IidaManager> FIDA;
    std::unique_ptr<TSecretStore> FSecrets;
    std::unique_ptr<TRegistryIniFile> FStorage;  // settings of the window and its pages
    TConnectionManager FConnection;
    TPageFailures FFailures;  // the failures of the pages' work that last, each told once
    quint64 FTimeOutsSeen = 0;  // ControllerTimeOuts() when the page work last ended
    bool FStale = false;  // a user's call got no answer in time: the page is to be shown again
    quint64 FFailuresLogins = 0;  // the login that FFailures belong to
    TlxSession FSession {FConnection};  // the pages' view of FConnection

    TcrNavBar* FNavBar = nullptr;
    TcrComboBox* FConnectEdi = nullptr;
    QToolButton* FRefreshBtn = nullptr;
    QToolButton* FInsertBtn = nullptr;
    QToolButton* FDeleteBtn = nullptr;
    QWidget* FConnectPnl = nullptr;
    QWidget* FFramesPnl = nullptr;
    QLabel* FWaitLbl = nullptr;  // "the window waits for the server"
    QTimer* FTimer = nullptr;
};

// The main window from its creation until the end of the program.
extern TlxSetup* lxSetup;

// The window's active navigation item in its settings store, in the form storage's section
// ("Forms\TlxSetup") beside the placement.
inline constexpr char kActiveItemValue[] = "NavBar.ActiveItem";
