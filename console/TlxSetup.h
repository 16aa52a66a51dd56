#pragma once
#include "console/ConnectionManager.h"
#include "console/SecretStore.h"
#include "console/TlxBaseSetupFrame.h"
#include "console/TlxSession.h"
#include "foundation/DateTime.h"
#include "ui/forms/TxForm.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class IidaManager;
class QTimer;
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

    // The timer's tick: watches the live connection and updates the active page. A tick that
    // starts while another runs does nothing. While a page works (PagesAtWork) the tick only
    // checks the session; a re-show asked for meanwhile runs at the first tick without work,
    // before the page's update.
    void TimerTimer();
    // The active page's DoOnUpdateControls, unless a page works or the page's tick is paused
    // after a call that got no answer in time (see kTickPauseFirst).
    void UpdateActivePage();
    // Hides the visible page, shows the navigation bar's active one.
    void NavBarChanged();
    // Refills the connection list and re-shows the active page; while a page works, the re-show
    // waits for the tick after the work.
    void ShowConnections();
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

    std::vector<TlxBaseSetupFrame*> FFrames;
    bool FTiming = false;  // a tick runs
    bool FShown = false;  // the first showing ran
    bool FSwitching = false;  // a page switch runs
    bool FReshowPending = false;  // a re-show waits for the end of a page's work
    int FTickPause = 0;  // ticks that still leave the page's update out
    int FTickPauseNext = 0;  // the pause after the next failed tick; 0 after a good one
    TDateTime FFocusedTime {};
    std::shared_ptr<IidaManager> FIDA;
    std::unique_ptr<TSecretStore> FSecrets;
    std::unique_ptr<TRegistryIniFile> FStorage;  // settings of the window and its pages
    TConnectionManager FConnection;
    TlxSession FSession {FConnection};  // the pages' view of FConnection

    TcrNavBar* FNavBar = nullptr;
    TcrComboBox* FConnectEdi = nullptr;
    QToolButton* FRefreshBtn = nullptr;
    QToolButton* FInsertBtn = nullptr;
    QToolButton* FDeleteBtn = nullptr;
    QWidget* FConnectPnl = nullptr;
    QWidget* FFramesPnl = nullptr;
    QTimer* FTimer = nullptr;
};

// After a tick whose page call got no answer in time, the page's update is left out for
// kTickPauseFirst ticks, and after each further such tick for twice as many as before, up to
// kTickPauseMax; a tick without a time-out, a re-show or a page switch ends the pausing.
inline constexpr int kTickPauseFirst = 4;
inline constexpr int kTickPauseMax = 128;

// The main window from its creation until the end of the program.
extern TlxSetup* lxSetup;

// The window's active navigation item in its settings store, in the form storage's section
// ("Forms\TlxSetup") beside the placement.
inline constexpr char kActiveItemValue[] = "NavBar.ActiveItem";
