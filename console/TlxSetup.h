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
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class IidaManager;
class QLabel;
class QTimer;
class QToolButton;
class TRegistryIniFile;
class TcrComboBox;
class TcrNavBar;
class TcrPanel;

// How long the window's close waits for the pages' actions and sends to end: with the logout,
// the last writes and the program's end (app/StartUp.cpp) it ends within two seconds.
inline constexpr int kCloseWorkWaitMs = 1000;
// How often the waiting close looks whether they have ended.
inline constexpr int kCloseRecheckMs = 20;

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

    // The timer's tick: checks the live session (TConnectionManager) and updates the active page.
    //
    // The session's check runs at every tick as a task of its own (foundation/Task.h) beside
    // whatever else waits: a page's work, a dialog, a question, a progress run; one check at a
    // time. Only the check decides whether the server is lost: a page's query that got no answer
    // in time fails that query alone, and the pages go on asking.
    //
    // The window's work on its pages (a page switch, a re-show, the page's DoOnUpdateControls and
    // its poll) runs only as an outermost action (OutermostAction): from the window's own event
    // loop, never inside a dialog's, a message's or a progress run's loop, and only while the page
    // has no task of its own under way (an action, a showing) and no login runs. A tick that
    // finds it otherwise leaves the rest for the first tick that does: the switch or one re-show,
    // however often it was asked for, then the update. So no handler of a page finds its page
    // reloaded, emptied or hidden under it. The page's update and poll run as a background task
    // of the page: an action of the page ends it, and leaving the page drops its answer. A failure
    // of the page's showing, update or poll is told once while it lasts (TPageFailures) and shown
    // in the connection list until a tick or a showing succeeds (TConnectionManager::TickFailed).
    void TimerTimer();
    // The timer's event: a tick; with a mouse button down only the session's check (a drag goes
    // on undisturbed).
    void TimerFired();
    // The active page's DoOnUpdateControls and its poll, as a background task of the page, when
    // outermost and the page has no task under way.
    void UpdateActivePage() { UpdateActivePage(nullptr); }
    // Hides the visible page (ending its reads and background work; its actions and sends go on),
    // shows the navigation bar's active one at once
    // and starts filling it (when outermost; see TimerTimer).
    void NavBarChanged();
    // A page's showing waits to run or runs; a tick's update or poll runs. For tests and the smoke
    // run.
    bool ShowPending() const { return FShowPending || FReshowQueued || FShowing > 0; }
    bool Polling() const { return FUpdating > 0; }
    // A login by the user's action runs, or a session check.
    bool Connecting() const { return FConnecting > 0; }
    bool Checking() const { return FChecking; }
    // Refills the connection list and re-shows the active page (when outermost; see TimerTimer).
    void ShowConnections();
    // Refills the connection list only.
    void FillConnections();
    void UpdateConnectButtons();
    void ReadConnections();
    void WriteConnections();
    // The handlers of the connection bar: each is an action of the page area (the pages refuse
    // input while it waits; the navigation and the connection bar act at once). A login ends the
    // pages' reads and background work and the login before it, and waits for the pages' actions
    // and sends to end in the session they were begun in. "Odebrat připojení" removes the entry
    // named in its question before its logout, whatever is picked meanwhile.
    void ConnectEdiChange(int ItemIndex);
    void RefreshBtnClick();
    void InsertBtnClick();
    void DeleteBtnClick();

    // How long the close waits for the pages' actions and sends to end in their session before
    // it ends them and names what they did not do; the window stays live meanwhile.
    int CloseWaitMs = kCloseWorkWaitMs;
    // The close that a signal asks for (SIGTERM, SIGINT, SIGHUP): the one of "Zavřít", whose
    // messages are logged and written to stderr instead of waiting for the user, so that it
    // ends within its wait. Nobody is there to answer: every dialog, question, file picker and
    // review open ends as its cancel would, and any later one at once (EndWaitsForUser), so that
    // what waited for it goes on as after "Ne"; a progress run stops as by its "Přerušit". The
    // close itself runs from the window's own loop, never inside another (a dialog's that runs
    // outside every task, a run's steps): where one is on the stack it runs once that loop has
    // ended. Once the close has ended, the program's loop ends, whatever window is left.
    void CloseBySignal();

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
    struct TTickWait;

    void FormShow();
    void BuildControls();
    // The active navigation item kept with the window's placement.
    void RestoreActiveItem();
    void SaveActiveItem();
    // DoOnHide and DoOnShow of the active page, as a task of the page.
    void ReshowActivePage(bool UpdateAfter = false);
    // DoOnShow of the active page after a switch, when it still waits to run.
    void RunPendingShow();
    // Starts the page's showing (Work) as a read of the page, once the page's own actions and sends
    // have ended; UpdateAfter: its update and poll
    // follow in the same task. From inside another task it starts from the event loop right after.
    void StartShowing(TlxBaseSetupFrame* Page, std::function<void()> Work, bool UpdateAfter);
    // Runs Login, a login by the user's action, as an action of the page area: the page is
    // re-shown once it has ended (see ShowConnections).
    void Connecting(std::function<void()> Login);
    // Runs Handler as an action of the page area.
    void WindowAction(std::function<void()> Handler);
    // The login's confirmation: the active page is brought up to date, after the re-show when
    // the login is the user's action.
    void LoginConfirmed();
    // The re-show after a login, when it still waits to run, and the update that follows it.
    void RunQueuedReshow();
    void QueueReshow();
    // Starts the session's check of this tick, unless one runs.
    void StartCheck(const std::shared_ptr<TTickWait>& Waited);
    // The page's work of a tick, once its check has answered (see TimerTimer).
    void TickPageWork(const std::shared_ptr<TTickWait>& Waited);
    void UpdateActivePage(std::shared_ptr<TTickWait> Waited);
    // The page's update and poll (a tick's page work), in the running task.
    void PageTick(TlxBaseSetupFrame* Page, const std::shared_ptr<TTickWait>& Waited);
    // One piece of the window's work on the active page (Work: a showing, an update, the applying
    // of a poll's answer): at most one of its failures is told, and only one that does not last
    // already (FFailures), and what it met goes to the connection list, unless Then, run after
    // work without a failure, answers that a later step tells it. Since: how the calls had ended
    // when the work began (the poll's start for its answer); none: now. False when its task was
    // cancelled.
    bool PageWork(const std::function<void()>& Work, const std::function<bool()>& Then = {},
        const TControllerCallEnds* Since = nullptr);
    // What a piece of page work met: its first failure, or none.
    void PageWorkEnded(const std::optional<QString>& Failure);
    // Notes a call that got no answer in time outside the page work (in the user's action): what
    // the page shows may have gone stale, so it is shown again once a tick finds the session
    // alive (FStale).
    void NoteTimeOuts();
    // The active page; null when none is.
    TlxBaseSetupFrame* ActivePage() const;
    // The close once the pages' actions and sends have ended or CloseWaitMs has passed, from the
    // window's own loop (a run still under way then is stopped).
    void CloseAfterWork();
    // What the pages have begun and not finished (their actions and sends), by name.
    QStringList UnfinishedWork() const;
    // One of the close's messages: shown, or for a close by a signal logged and on stderr.
    void TellClose(const TMarkup& Text) const;
    // No other action's handler and no nested loop is on the stack (see TimerTimer).
    static bool Outermost();
    // A loop other than the window's own runs the events now (a dialog's outside every task, a
    // run's steps), or a task's code is on the stack: where the close does not run. A run under
    // way is stopped first, as by its "Přerušit", so that its loop ends.
    static bool CloseMustWait();
    // The window may do its work on Page now (see TimerTimer).
    bool PageFree(const TlxBaseSetupFrame* Page) const;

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
    int FShowing = 0;  // showings under way
    int FUpdating = 0;  // ticks' updates and polls under way
    bool FChecking = false;  // the session's check runs
    QElapsedTimer FCheckClock;  // since the check that runs began
    quint64 FChecks = 0;  // the checks begun
    bool FTickAfterCheck = false;  // a tick's page work waits for the check's answer
    bool FCloseAgreed = false;  // the pages agreed to the close, which waits for their work
    bool FCloseBySignal = false;  // the close was asked for by a signal
    bool FCloseWaited = false;  // the close has waited for the pages' work: it goes on now
    QElapsedTimer FCloseWait;  // since the close began to wait
    TDateTime FFocusedTime {};
    std::shared_ptr<IidaManager> FIDA;
    std::unique_ptr<TSecretStore> FSecrets;
    std::unique_ptr<TRegistryIniFile> FStorage;  // settings of the window and its pages
    TConnectionManager FConnection;
    TPageFailures FFailures;  // the failures of the pages' work that last, each told once
    quint64 FTimeOutsSeen = 0;  // ControllerTimeOuts() when the page work last ended
    bool FStale = false;  // a user's call got no answer in time: the page is to be shown again
    QString FWriteFailureTold;  // the failure of saving the list told last; empty after a save
    // The window closes: a save of the list that fails tells nothing, it answers why, naming the
    // connections it could not save, for the close's one message.
    bool FClosing = false;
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
