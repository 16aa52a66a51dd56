#include "console/TlxSetup.h"

#include "console/ConnectionDialogs.h"
#include "console/LatestSend.h"
#include "console/SecretStore.h"
#include "console/TRegistryIniFile.h"
#include "console/soap/AscTypes.h"
#include "console/soap/ControllerFactory.h"
#include "data/IdaTypes.h"
#include "data/TidaManager.h"
#include "foundation/EventDelivery.h"
#include "foundation/Fiber.h"
#include "foundation/FileLock.h"
#include "foundation/Log.h"
#include "foundation/ProgramPaths.h"
#include "foundation/Task.h"
#include "platform/registry/Registry.h"
#include "platform/system/ProgramFolders.h"
#include "ui/controls/TcrComboBox.h"
#include "ui/controls/TcrNavBar.h"
#include "ui/forms/CallWait.h"
#include "ui/forms/Messages.h"
#include "ui/forms/TxApplication.h"
#include "ui/reports/Progress.h"
#include "ui/style/AplikRes.h"
#include "ui/style/BtnImageList.h"
#include "ui/style/DialogWait.h"
#include "ProgramVersion.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <exception>
#include <optional>
#include <utility>

TlxSetup* lxSetup = nullptr;

namespace {

// The navigation items' height as the window was designed.
constexpr int kNavItemHeight = 30;
// How much of a failure's text the connection list shows.
constexpr int kListedFailureLength = 200;

QString ErrorText(const std::exception& Error)
{
    return QString::fromUtf8(Error.what());
}

// The calls that the window has a page make in one showing or one tick: one piece of work
// (TControllerCallBatch), which asks a silent server once. From the second failure on the
// transport the main thread runs silent (messages are logged, not shown) until the end, but never
// inside a progress run, which would lose its balance.
class TPageCalls
{
public:
    explicit TPageCalls(const TConnectionManager& Connection)
        : FWasSilent(SilentMode)
        , FBatch(Connection.Lumerix.get(), nullptr, [this](int Number) { Met(Number); })
    {
    }
    ~TPageCalls()
    {
        if (FSilenced)
            SilentMode = FWasSilent;
    }
    TPageCalls(const TPageCalls&) = delete;
    TPageCalls& operator=(const TPageCalls&) = delete;

private:
    void Met(int Number)
    {
        if (Number < 2 || FSilenced || ProgressDepth() > 0
            || QThread::currentThread() != QCoreApplication::instance()->thread())
            return;
        SilentMode = true;
        FSilenced = true;
    }

    bool FWasSilent;
    bool FSilenced = false;
    TControllerCallBatch FBatch;
};

QFrame* LoweredPanel(QWidget* Parent)
{
    auto* Panel = new QFrame(Parent);
    Panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return Panel;
}

QToolButton* SmallButton(QWidget* Parent, const QString& Hint, int Image)
{
    auto* Button = new QToolButton(Parent);
    Button->setToolTip(Hint);
    Button->setAutoRaise(true);
    Button->setFixedSize(25, 25);
    if (AplikRes)
        Button->setIcon(AplikRes->Images()->Icon(Image));
    return Button;
}

// Whether the per-user program folder, which holds the local database, can be used.
bool DataFolderUsable()
{
    try {
        ProgramDataDirectory();
        return true;
    } catch (const EProgramPathError&) {
        return false;
    }
}

}  // namespace

TlxSetup::TlxSetup(
    std::vector<TPageFactory> Pages, std::unique_ptr<TSecretStore> Secrets, QWidget* Parent)
    : TxForm(Parent)
    , FSecrets(Secrets ? std::move(Secrets) : CreateSecretStore())
    , FStorage(std::make_unique<TRegistryIniFile>(QStringLiteral("\\Software\\") + ExeBaseName()))
    , FConnection(TConnectionManager::THooks {[this] { ShowConnections(); },
          [this](quint16& Port, QString& SslUrl) {
              return EditLocalServerAddress(this, Port, SslUrl);
          },
          [this] { LoginConfirmed(); }, [this] { FillConnections(); }})
{
    // Without it every tick would count as the outermost one: see Outermost().
    assert(TxApplication::Instance() != nullptr);
    lxSetup = this;
    // Calls that got no answer in time before this window came say nothing of its pages.
    FTimeOutsSeen = ControllerTimeOuts();
    FConnection.Secrets = FSecrets.get();
    // A kept save of the list (another console held the lock) never runs into a login.
    SetKeptWriteGate([Window = QPointer<TlxSetup>(this)] { return !Window || Window->FConnecting == 0; });
    // An action whose page or dialog was left while it waited ends on its own; its failure is
    // still the user's to know, told by this window, or logged once it is gone.
    SetAbandonedActionReport(
        [Window = QPointer<TlxSetup>(this)](const QString&, const QString& Text) {
            if (Window)
                MessageError(MessageText(Text));
            else
                WriteLog(mtErr, Text);
        });
    setObjectName(QStringLiteral("lxSetup"));
    // A main window, not a dialog: the window manager gives it every frame button.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Lumerix - Ovládací centrum"));
    resize(887, 533);
    // 899 x 400 with the frame of a usual window manager.
    setMinimumSize(899 - 12, 400 - 39);
    BuildControls();

    FFrames.reserve(Pages.size());
    for (const TPageFactory& Make : Pages) {
        TlxBaseSetupFrame* Page = Make(this);
        FFrames.push_back(Page);
        Page->DoOnCreate();
    }
    FNavBar->ClearItems();
    for (TlxBaseSetupFrame* Page : FFrames)
        FNavBar->AddItem(Page->Caption());
    // Items 30 pixels high as designed, or as high as a caption needs that the font here wraps
    // onto more lines than that holds ("Aktualizace programů a dat").
    FNavBar->SetItemHeight(std::max(kNavItemHeight, FNavBar->CaptionItemHeight()));
}

TlxSetup::~TlxSetup()
{
    SetCallWaitIndicator(nullptr);
    SetAbandonedActionReport(nullptr);
    SetKeptWriteGate({});
    // No task of the window outlives its pages.
    CancelTasks(nullptr);
    FTimer->stop();
    FConnection.Disconnect();
    for (TlxBaseSetupFrame*& Page : FFrames) {
        try {
            Page->DoOnDestroy();
        } catch (const std::exception& Error) {
            WriteLog(mtErr, ErrorText(Error));
        }
        delete Page;
        Page = nullptr;
    }
    FFrames.clear();
    if (lxSetup == this)
        lxSetup = nullptr;
}

void TlxSetup::BuildControls()
{
    auto* Layout = new QHBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);

    FNavBar = new TcrNavBar(this);
    FNavBar->setObjectName(QStringLiteral("NavBar"));
    FNavBar->setFixedWidth(145);
    FNavBar->SetItemHeight(kNavItemHeight);
    QFont NavFont(QStringLiteral("Verdana"));
    NavFont.setPointSize(8);
    FNavBar->setFont(NavFont);
    FNavBar->OnChanged = [this](QObject*) { NavBarChanged(); };
    Layout->addWidget(FNavBar);

    auto* Panel2 = new QWidget(this);
    auto* Column = new QVBoxLayout(Panel2);
    Column->setContentsMargins(0, 0, 0, 0);
    Column->setSpacing(0);
    Layout->addWidget(Panel2, 1);

    FConnectPnl = LoweredPanel(Panel2);
    FConnectPnl->setFixedHeight(35);
    auto* Bar = new QHBoxLayout(FConnectPnl);
    Bar->setContentsMargins(8, 4, 6, 4);
    Bar->addWidget(new QLabel(QStringLiteral("Server"), FConnectPnl));
    FConnectEdi = new TcrComboBox(FConnectPnl);
    FConnectEdi->setObjectName(QStringLiteral("ConnectEdi"));
    FConnectEdi->setFocusPolicy(Qt::ClickFocus);
    FConnectEdi->setFont(NavFont);
    Bar->addWidget(FConnectEdi, 1);
    FRefreshBtn = SmallButton(FConnectPnl, QStringLiteral("Obnovit připojení"), 238);
    FInsertBtn = SmallButton(FConnectPnl, QStringLiteral("Přidat připojení"), 132);
    FDeleteBtn = SmallButton(FConnectPnl, QStringLiteral("Odebrat připojení"), 134);
    FRefreshBtn->setObjectName(QStringLiteral("RefreshBtn"));
    FInsertBtn->setObjectName(QStringLiteral("InsertBtn"));
    FDeleteBtn->setObjectName(QStringLiteral("DeleteBtn"));
    for (QToolButton* Button : {FRefreshBtn, FInsertBtn, FDeleteBtn})
        Bar->addWidget(Button);
    Column->addWidget(FConnectPnl);
    connect(FConnectEdi, qOverload<int>(&QComboBox::activated), this,
        [this](int Index) { Guarded([this, Index] { ConnectEdiChange(Index); }); });
    connect(FRefreshBtn, &QToolButton::clicked, this,
        [this] { Guarded([this] { RefreshBtnClick(); }); });
    connect(FInsertBtn, &QToolButton::clicked, this,
        [this] { WindowAction([this] { InsertBtnClick(); }); });
    connect(FDeleteBtn, &QToolButton::clicked, this,
        [this] { WindowAction([this] { DeleteBtnClick(); }); });

    FFramesPnl = LoweredPanel(Panel2);
    FFramesPnl->setObjectName(QStringLiteral("FramesPnl"));
    auto* FramesLayout = new QVBoxLayout(FFramesPnl);
    FramesLayout->setContentsMargins(2, 2, 2, 2);
    Column->addWidget(FFramesPnl, 1);

    auto* Panel1 = new QWidget(Panel2);
    Panel1->setFixedHeight(29);
    auto* Bottom = new QHBoxLayout(Panel1);
    Bottom->setContentsMargins(4, 2, 6, 2);
    // Shown while an action has waited for the server for half a second.
    FWaitLbl = new QLabel(QStringLiteral("Čekání na odpověď serveru…"), Panel1);
    FWaitLbl->setObjectName(QStringLiteral("WaitLbl"));
    FWaitLbl->setTextFormat(Qt::PlainText);
    FWaitLbl->hide();
    Bottom->addWidget(FWaitLbl);
    Bottom->addStretch();
    auto* CloseBtn = new QPushButton(QStringLiteral("Zavřít"), Panel1);
    CloseBtn->setObjectName(QStringLiteral("btnClose"));
    if (AplikRes)
        CloseBtn->setIcon(AplikRes->Images()->Icon(3));
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);
    Bottom->addWidget(CloseBtn);
    Column->addWidget(Panel1);

    FTimer = new QTimer(this);
    FTimer->setObjectName(QStringLiteral("Timer"));  // found by name, as the tests pause it
    FTimer->setInterval(1000);
    connect(FTimer, &QTimer::timeout, this, [this] { TimerFired(); });
    SetCallWaitIndicator([Label = QPointer<QLabel>(FWaitLbl)](bool Waiting) {
        if (Label)
            Label->setVisible(Waiting);
    });
}

void TlxSetup::showEvent(QShowEvent* Event)
{
    // The base form restores the placement at the first show, before anything else runs.
    TxForm::showEvent(Event);
    if (FShown)
        return;
    FShown = true;
    Guarded([this] { RestoreActiveItem(); });
    Guarded([this] { FormShow(); });
}

void TlxSetup::RestoreActiveItem()
{
    // A stored item other than 0 is shown at once, before the pages are configured; 0 and a
    // missing, negative or unknown item are left to the first showing.
    const int Stored = FStorage->ReadInteger(
        FormStorage().IniSection(), QString::fromLatin1(kActiveItemValue), 0);
    if (Stored > 0 && Stored < FNavBar->Count())
        FNavBar->SetActiveItem(Stored);  // runs NavBarChanged
}

void TlxSetup::SaveActiveItem()
{
    FStorage->WriteInteger(
        FormStorage().IniSection(), QString::fromLatin1(kActiveItemValue), FNavBar->ActiveItem());
}

void TlxSetup::reject()
{
    close();
}

void TlxSetup::keyPressEvent(QKeyEvent* Event)
{
    // No default button: Enter belongs to the focused control, never to a button of some page.
    if ((Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter)
        && Event->modifiers() == Qt::NoModifier) {
        Event->ignore();
        return;
    }
    TxForm::keyPressEvent(Event);
}

void TlxSetup::FormShow()
{
    auto Manager = std::make_shared<TidaManager>();
    FIDA = Manager;
    TidaSessionConfig Local;
    Local.Name = QStringLiteral("Lumerix");
    Local.DBType = stNexus4;
    Local.ConnType = ctLocalServer;
    Local.AutoStart = true;
    Local.Port = 0;
    if (FIDA->SessionAdd(Local))
        FIDA->SetDefaultSession(Local.Name);
    else if (DataFolderUsable())
        MessageError("Chyba při připojování k lokální databázi " + MessageText(IdaSessionTypeNames[stNexus4]));
    // else: the local database lives in the program folder, whose loss the start-up has told.

    if (kProgramVersionMajor != kInterfaceVersion.Major
        || kProgramVersionMinor != kInterfaceVersion.Minor)
        MessageError("Neodpovídá verze aplikačního rozhraní s verzí ovládacího centra!");

    auto* FramesLayout = FFramesPnl->layout();
    for (TlxBaseSetupFrame* Page : FFrames) {
        // A page already shown for the restored navigation item stays visible.
        const bool Visible = !Page->isHidden();
        Page->setParent(FFramesPnl);
        FramesLayout->addWidget(Page);
        Page->setVisible(Visible);
        try {
            Page->LoadConfiguration(*FStorage);
        } catch (const std::exception& Error) {
            MessageError(MessageText(Error));
        }
    }

    ReadConnections();
    UpdateConnectButtons();
    ShowConnections();
    TimerTimer();

    if (FNavBar->ActiveItem() < 0 && FNavBar->Count() > 0)
        FNavBar->SetActiveItem(0);
    else if (FNavBar->ActiveItem() == 0)
        NavBarChanged();
    FTimer->start();
}

bool TlxSetup::Outermost()
{
    return OutermostAction();
}

bool TlxSetup::CloseMustWait()
{
    if (ProgressDepth() > 0)
        ProgressCancel();
    return NestedLoopDepth() > 0 || CurrentTaskId() != 0;
}

TlxBaseSetupFrame* TlxSetup::ActivePage() const
{
    const int Active = FNavBar->ActiveItem();
    return Active >= 0 && Active < int(FFrames.size()) ? FFrames[std::size_t(Active)] : nullptr;
}

bool TlxSetup::PageFree(const TlxBaseSetupFrame* Page) const
{
    return Outermost() && !TaskMayWait() && FConnecting == 0 && !FSwitching && Page
        && LiveTasks(Page) == 0;
}

void TlxSetup::NavBarChanged()
{
    if (FSwitching)
        return;
    // Inside another handler or a dialog's, a message's or a progress run's loop the switch waits
    // for the tick after it; the bar shows the new item. Elsewhere it acts at once: what the page
    // left was doing ends.
    if (!Outermost()) {
        FSwitchPending = true;
        return;
    }
    FSwitchPending = false;
    FReshowPending = false;
    FReshowQueued = false;
    FSwitching = true;
    // The page's frame shows at once; the page fills itself right after, as the server's
    // answers come. The reads and background work of the page left end first (a read's answer
    // is dropped); its actions and sends go on to their ends.
    Guarded([this] {
        const int Active = FNavBar->ActiveItem();
        for (TlxBaseSetupFrame* Page : FFrames) {
            if (!Page->isHidden()) {
                CancelTasks(Page, kLeaveTaskKinds);
                Page->DoOnHide();
            }
        }
        for (int Index = 0; Index < int(FFrames.size()); ++Index)
            FFrames[Index]->setVisible(Index == Active);
    });
    FSwitching = false;
    FShowPending = true;
    QTimer::singleShot(0, this, [this] { RunPendingShow(); });
}

void TlxSetup::RunPendingShow()
{
    // A tick or the end of the login runs it when the page cannot take it now; a re-show on its
    // way shows the page in its place.
    if (!FShowPending || FSwitching || !Outermost() || TaskMayWait() || FConnecting > 0
        || FReshowQueued)
        return;
    FShowPending = false;
    TlxBaseSetupFrame* Page = ActivePage();
    if (!Page)
        return;
    CancelTasks(Page, kLeaveTaskKinds);
    StartShowing(Page, [Page] { Page->DoOnShow(); }, false);
}

void TlxSetup::StartShowing(TlxBaseSetupFrame* Page, std::function<void()> Work, bool UpdateAfter)
{
    const auto Show = [this, Page, Work = std::move(Work), UpdateAfter] {
        ++FShowing;
        const auto Ended = qScopeGuard([this] { --FShowing; });
        // The page's own actions and sends (begun before it was left, or before its re-show)
        // end first: the page then reads what they left on the server, and nothing it acts on
        // is rebuilt under them.
        if (TaskMayWait() && !WaitForTasks(Page, tkAction | tkSend))
            return;
        const bool Done = PageWork([this, &Work] {
            const TPageCalls Calls(FConnection);
            Work();
        });
        if (Done && UpdateAfter && !TaskCancelled() && Connected())
            PageTick(Page, nullptr);
    };
    // Inside the session's check that lost the server the page is shown again at once, while the
    // connection still counts as live: its calls fail at once with the loss, without waiting.
    if (TaskMayWait())
        Show();
    else
        RunTask(Page, tkRead, Show);
}

bool TlxSetup::PageWork(const std::function<void()>& Work, const std::function<bool()>& Then,
    const TControllerCallEnds* Since)
{
    std::optional<QString> Failure;
    bool Abandoned = false;
    NoteTimeOuts();
    // The work's own calls that get no answer in time are told by the work.
    const auto SeenTimeOuts = qScopeGuard([this] { FTimeOutsSeen = ControllerTimeOuts(); });
    // A new session begins without the failures of the one before.
    if (FFailuresLogins != FConnection.Logins()) {
        FFailures.EndAll();
        FFailuresLogins = FConnection.Logins();
    }
    const TlxBaseSetupFrame* Page = ActivePage();
    const TControllerCallEnds Began = Since ? *Since : ControllerCallEnds(Lumerix());
    // The operations that the work's failure concerns: those whose calls failed in it, or, when
    // none did, the one whose answer came last (an answer the page could not use).
    const auto Concerned = [this, &Began] {
        const TControllerCallEnds Now = ControllerCallEnds(Lumerix());
        QList<int> Failed = TPageFailures::Grown(Began.Failed, Now.Failed);
        if (Failed.isEmpty() && !TPageFailures::Grown(Began.Answered, Now.Answered).isEmpty())
            Failed.append(Now.LastAnswered);
        return Failed;
    };
    {
        // One message per distinct failure: a failure is the page and its text (which names the
        // operation that failed), told once while it lasts (FFailures) until an operation it
        // concerns is answered; the first failure of the work that does not last yet is the one
        // shown, the rest only go to the log. Another page's failure is told while one lasts. The
        // connection list shows the work's first failure until work runs without one.
        bool Shown = false;
        const TErrorMessageFilter Told(
            [this, Page, &Concerned, &Failure, &Shown](const QString& Text) -> TErrorMessageFilter::TVerdict {
                // What the calls of work that was ended met says nothing of the server.
                if (TaskCancelled())
                    return {false, nullptr, true};
                // A server the session's check lost is said in the connection list alone (and
                // logged once by the check): the re-show that follows the loss ends without a
                // message.
                if (FConnection.LostBy && Text.contains(FConnection.LostBy->Message())) {
                    if (!Failure)
                        Failure = Text;
                    return {false, nullptr, true};
                }
                const TPageFailures::TMet Met = FFailures.Meet(Page, Text, Concerned());
                const bool Show = !Shown && Met.New;
                Shown = Shown || Show;
                if (!Failure)
                    Failure = Text;
                return {Show, Met.Log};
            });
        try {
            Work();
        } catch (const ECallDropped& Error) {
            // A call whose answer nobody needs any more is never told, and says nothing of the
            // server.
            WriteLog(mtInf, Error.Message());
            Abandoned = true;
        } catch (const std::exception& Error) {
            MessageError(MessageText(Error));
        }
    }
    // Work that was ended (the page left, a login) tells nothing: what comes next shows the page.
    if (TaskCancelled())
        return false;
    if (Abandoned && !Failure)
        return true;
    if (!Failure) {
        const TControllerCallEnds Now = ControllerCallEnds(Lumerix());
        FFailures.Succeeded(Page, TPageFailures::Grown(Began.Answered, Now.Answered));
    }
    if (!Failure && Then && Then())
        return true;
    PageWorkEnded(Failure);
    return true;
}

void TlxSetup::NoteTimeOuts()
{
    if (ControllerTimeOuts() == FTimeOutsSeen)
        return;
    FTimeOutsSeen = ControllerTimeOuts();
    FStale = true;
}

void TlxSetup::PageWorkEnded(const std::optional<QString>& Failure)
{
    if (Failure)
        FConnection.TickFailed(ListedFailureText(*Failure, kListedFailureLength));
    else
        FConnection.TickSucceeded();
}

// How long the calls of one tick waited: the session's check and the page's update and poll,
// which run beside each other. The last of them to end tells the connection how slow the server
// is.
struct TlxSetup::TTickWait
{
    explicit TTickWait(TConnectionManager& Connection)
        : FConnection(Connection)
    {
    }
    ~TTickWait()
    {
        if (Measured)
            FConnection.TickWaited(WaitedMs);
    }
    TTickWait(const TTickWait&) = delete;
    TTickWait& operator=(const TTickWait&) = delete;

    void Add(qint64 Milliseconds)
    {
        Measured = true;
        WaitedMs = std::max(WaitedMs, Milliseconds);
    }

private:
    TConnectionManager& FConnection;
    qint64 WaitedMs = 0;
    bool Measured = false;
};

void TlxSetup::TimerFired()
{
    TimerTimer();
}

void TlxSetup::TimerTimer()
{
    if (FTiming)
        return;
    FTiming = true;
    const auto Ended = qScopeGuard([this] { FTiming = false; });
    const auto Waited = std::make_shared<TTickWait>(FConnection);
    // The session is checked at every tick, whatever else waits or runs: a lost server shows in
    // the connection list at once, and the calls that wait for it end. The page's work of the tick
    // follows the check's answer, so that it meets the session as the check found it.
    StartCheck(Waited);
    if (FChecking) {
        FTickAfterCheck = true;
        return;
    }
    TickPageWork(Waited);
}

void TlxSetup::TickPageWork(const std::shared_ptr<TTickWait>& Waited)
{
    // The page's work runs only where it finds the page as its own work left it (see the
    // header); a drag goes on undisturbed. A switch asked for inside a loop runs once that loop
    // has ended, whatever the page it leaves was doing.
    if (!Outermost() || TaskMayWait() || QGuiApplication::mouseButtons() != Qt::NoButton)
        return;
    if (FSwitchPending)
        NavBarChanged();
    if (!PageFree(ActivePage()))
        return;
    Guarded([this, &Waited] {
        // After a user's call that got no answer in time the page is shown again from a server
        // that answers its session's check: the call may have left it stale.
        NoteTimeOuts();
        if (std::exchange(FStale, false) && Connected())
            FReshowPending = true;
        if (FReshowPending)
            ReshowActivePage(std::exchange(FUpdateQueued, false));
        RunPendingShow();
        if (!FShowPending && !FReshowPending && PageFree(ActivePage()))
            UpdateActivePage(Waited);
    });
}

void TlxSetup::StartCheck(const std::shared_ptr<TTickWait>& Waited)
{
    // A check that still waits is not started again: each tick tells the list how long it waits.
    if (FChecking) {
        FConnection.CheckWaiting(FCheckClock.elapsed());
        return;
    }
    if (!Connected() || !FConnection.Lumerix)
        return;
    FChecking = true;
    FCheckClock.start();
    const quint64 Check = ++FChecks;
    // Past the slow threshold the list says so at once, before the next tick.
    QTimer::singleShot(FConnection.SlowServerMs, this, [this, Check] {
        if (FChecking && FChecks == Check)
            FConnection.CheckWaiting(FCheckClock.elapsed());
    });
    RunTask(this, tkBackground, [this, Waited] {
        Guarded([this] { FConnection.CheckRunning(); });
        FChecking = false;
        if (TaskCancelled())
            return;
        Waited->Add(FCheckClock.elapsed());
        // The tick's page work, from the window's loop: this task may have been resumed inside a
        // dialog's, where the page is not to be touched.
        if (std::exchange(FTickAfterCheck, false))
            QTimer::singleShot(0, this, [this, Waited] { TickPageWork(Waited); });
    });
}

void TlxSetup::UpdateActivePage(std::shared_ptr<TTickWait> Waited)
{
    TlxBaseSetupFrame* Page = ActivePage();
    if (!PageFree(Page))
        return;
    if (!Waited)
        Waited = std::make_shared<TTickWait>(FConnection);
    RunTask(Page, tkBackground, [this, Page, Waited] { PageTick(Page, Waited); });
}

void TlxSetup::PageTick(TlxBaseSetupFrame* Page, const std::shared_ptr<TTickWait>& Waited)
{
    ++FUpdating;
    const auto Ended = qScopeGuard([this] { --FUpdating; });
    QElapsedTimer Clock;
    Clock.start();
    TPollFetch Fetch;
    const bool Updated = PageWork(
        [this, Page] {
            const TPageCalls Calls(FConnection);
            Page->DoOnUpdateControls();
        },
        // The poll's end tells what the tick met.
        [this, Page, &Fetch] {
            if (!Connected() || !FConnection.Lumerix)
                return false;
            try {
                Fetch = Page->DoOnPoll();
            } catch (const std::exception& Error) {
                MessageError(MessageText(Error));
                return false;
            }
            return bool(Fetch);
        });
    if (!Updated || !Fetch || TaskCancelled())
        return;
    // The poll asks and decodes on a call thread; its answer is applied here, while the page is
    // still the one the poll was made for.
    const TControllerCallEnds Since = ControllerCallEnds(Lumerix());
    const auto Applied = std::make_shared<TPollApply>();
    std::exception_ptr Error;
    try {
        RunControllerJob(FConnection.Lumerix,
            [Fetch = std::move(Fetch), Applied, Id = ClientId(), Token = Auth()](LumerixController& Server) {
                *Applied = Fetch(Server, Id, Token);
            });
    } catch (const ECallDropped&) {
        return;
    } catch (const TFiber::TUnwind&) {
        throw;  // the task's stack unwinds: nothing of it is kept
    } catch (...) {
        Error = std::current_exception();
    }
    if (TaskCancelled() || ActivePage() != Page || !Connected())
        return;
    if (Waited)
        Waited->Add(Clock.elapsed());
    PageWork(
        [&Error, &Applied] {
            if (Error)
                std::rethrow_exception(Error);
            if (*Applied)
                (*Applied)();
        },
        {}, &Since);
}

void TlxSetup::ShowConnections()
{
    FillConnections();
    // Inside another handler, while the page works or a dialog is open the page is re-shown at
    // the tick after it, once; a login by the user's action re-shows it once it has ended.
    if (!Outermost() || FConnecting > 0 || (ActivePage() && LiveTasks(ActivePage()) > 0)) {
        FReshowPending = FReshowPending || !FSwitching;
        return;
    }
    FNavBar->setFocus();
    if (FSwitching)
        return;
    ReshowActivePage();
}

void TlxSetup::WindowAction(std::function<void()> Handler)
{
    RunTask(FFramesPnl, tkAction, [Handler = std::move(Handler)] { Guarded(Handler); });
}

void TlxSetup::Connecting(std::function<void()> Login)
{
    // The reads (the pages' and their dialogs'), the window's own work and an earlier login
    // belong to the session this one replaces: they end. The pages' actions and sends go on in
    // that session, and the login waits for them (the window stays live meanwhile; the pages
    // refuse input).
    CancelTasks(nullptr, tkRead);
    CancelTasks(FFramesPnl, kLeaveTaskKinds);
    CancelHostTasks(FFramesPnl, kEveryTaskKind);
    CancelTasks(this, tkBackground);
    WindowAction([this, Login = std::move(Login)] {
        ++FConnecting;
        const auto Ended = qScopeGuard([this] {
            if (--FConnecting > 0 || TaskCancelled())
                return;
            if (FReshowPending || FShowPending || FUpdateQueued)
                QueueReshow();
        });
        if (TaskMayWait() && !WaitForTasks(FFramesPnl, tkAction | tkSend))
            return;
        Login();
    });
}

void TlxSetup::CloseAfterWork()
{
    if (FCloseWaited || !isVisible())
        return;
    if (LiveTasks(FFramesPnl, tkAction | tkSend) > 0 && !FCloseWait.hasExpired(CloseWaitMs)) {
        QTimer::singleShot(kCloseRecheckMs, this, [this] { CloseAfterWork(); });
        return;
    }
    // The close ends what is left from the window's own loop, never from inside another: a run
    // still under way stops at its next step, and the close goes on once its loop has ended.
    if (CloseMustWait()) {
        QTimer::singleShot(kCloseRecheckMs, this, [this] { CloseAfterWork(); });
        return;
    }
    FCloseWaited = true;
    close();
    // A page that refused the close leaves the window open: a later close waits again.
    FCloseWaited = false;
    FCloseAgreed = false;
    FCloseWait.invalidate();
}

void TlxSetup::CloseBySignal()
{
    FCloseBySignal = true;
    EndWaitsForUser(this);
    // The window's own close is under way or has ended (the signal came under the last message of
    // "Zavřít", which has just ended): it goes on by itself.
    if (FClosing)
        return;
    if (CloseMustWait()) {
        QTimer::singleShot(kCloseRecheckMs, this, [this] { CloseBySignal(); });
        return;
    }
    close();
}

void TlxSetup::TellClose(const TMarkup& Text) const
{
    if (!FCloseBySignal) {
        MessageError(Text);
        return;
    }
    const QScopedValueRollback Silent(SilentMode, true);
    MessageError(Text);
    std::fprintf(stderr, "lumerix: %s\n", MessagePlainText(Text.Text()).toUtf8().constData());
}

QStringList TlxSetup::UnfinishedWork() const
{
    QStringList Names;
    for (TlxBaseSetupFrame* Page : FFrames) {
        if (LiveTasks(Page, tkAction) == 0)
            continue;
        const QStringList Steps = Page->UnfinishedSteps();
        if (Steps.isEmpty())
            Names.append(QStringLiteral("akce stránky „%1“").arg(Page->Caption()));
        else
            Names.append(Steps);
    }
    Names.append(TLatestSend::Unfinished());
    Names.removeDuplicates();
    return Names;
}

void TlxSetup::QueueReshow()
{
    if (std::exchange(FReshowQueued, true))
        return;
    QTimer::singleShot(0, this, [this] { RunQueuedReshow(); });
}

void TlxSetup::LoginConfirmed()
{
    // A login by the user's action brings the page up to date after its re-show.
    if (FConnecting > 0 || TaskMayWait())
        FUpdateQueued = true;
    else
        UpdateActivePage();
}

void TlxSetup::RunQueuedReshow()
{
    if (!std::exchange(FReshowQueued, false))
        return;
    // A tick runs it when the page cannot take it now.
    if (!PageFree(ActivePage())) {
        FReshowPending = FReshowPending || FUpdateQueued;
        return;
    }
    const bool Update = std::exchange(FUpdateQueued, false);
    if (FSwitchPending)
        NavBarChanged();
    else if (FReshowPending || FShowPending)
        ReshowActivePage(Update);
    else if (Update)
        UpdateActivePage();
}

void TlxSetup::FillConnections()
{
    TConnectionList& List = FConnection.List;
    {
        QSignalBlocker Block(FConnectEdi);
        FConnectEdi->clear();
        FConnectEdi->addItem(QString::fromUtf8(kDirectConnectionCaption));
        for (const TConnection& Entry : List.Items)
            FConnectEdi->addItem(Entry.Caption);
        if (List.Index > List.Count() - 1)
            List.Index = -1;
        const int Current = std::max(List.Index, -1) + 1;
        const QString ItemText = FConnection.CurrentItemText();
        if (!FConnection.Result.isEmpty())
            FConnectEdi->setItemText(Current, ItemText);
        // The list is narrower than a failure's text: its hint holds the whole text. The
        // application shows every hint as plain text (HelpAsText), so markup in a server's
        // text is drawn as it stands.
        FConnectEdi->setToolTip(ItemText);
        FConnectEdi->setItemData(Current, ItemText, Qt::ToolTipRole);
        QColor Colour = Qt::black;
        if (FConnection.State == csOk)
            Colour = QColor(0, 128, 0);
        else if (FConnection.State == csError)
            Colour = QColor(255, 0, 0);
        QPalette Palette = FConnectEdi->palette();
        Palette.setColor(QPalette::Text, Colour);
        Palette.setColor(QPalette::ButtonText, Colour);
        Palette.setColor(QPalette::WindowText, Colour);
        FConnectEdi->setPalette(Palette);
        FConnectEdi->setCurrentIndex(Current);
    }
}

void TlxSetup::ReshowActivePage(bool UpdateAfter)
{
    FReshowPending = false;
    FShowPending = false;
    TlxBaseSetupFrame* Page = ActivePage();
    if (!Page)
        return;
    CancelTasks(Page, kLeaveTaskKinds);
    StartShowing(
        Page,
        [Page] {
            Page->DoOnHide();
            Page->DoOnShow();
        },
        UpdateAfter);
}

void TlxSetup::UpdateConnectButtons()
{
    FConnectPnl->setVisible(true);
    FInsertBtn->setEnabled(true);
    FRefreshBtn->setEnabled(true);
    FConnectEdi->setEnabled(true);
    FDeleteBtn->setEnabled(!FConnection.List.IsDirect());
}

void TlxSetup::ReadConnections()
{
    try {
        TRegistry Registry;
        // A settings file that cannot be read was told at the start: the list starts empty.
        if (!Registry.ReadError().isEmpty())
            return;
        const QString Found = TidyConnectionStores(Registry, *FSecrets);
        ::ReadConnections(Registry, *FSecrets, FConnection.List);
        if (!Found.isEmpty())
            throw ERegistryException(Found);
    } catch (const std::exception& Error) {
        MessageError("Chyba při čtení konfigurace z registrů: " + MessageText(Error));
    }
}

void TlxSetup::WriteConnections()
{
    // One try: done, or not yet while another console holds the settings or the passwords, or
    // while the settings or the passwords cannot be written (a spoiled file, a full disk). A save
    // merges what other consoles stored meanwhile: the drop-down shows the list at once.
    const auto Save = [this]() -> TLockedWriteResult {
        // Why the changes of the list are not stored, naming the connections they touch (at the
        // close, whose one message says it).
        const auto Unsaved = [this](const QString& Why) {
            QStringList Named;
            for (const QString& Caption : UnsavedConnections(FConnection.List))
                Named.append(QStringLiteral("„%1“").arg(Caption));
            return Named.isEmpty() ? Why
                                   : QStringLiteral("Připojení %1 nelze uložit. %2")
                                         .arg(Named.join(QStringLiteral(", ")), Why);
        };
        try {
            TRegistry Registry;
            // A settings file that cannot be read is left as it is, as its start said; the changes
            // of the list are kept (and named) until it can be.
            if (!Registry.ReadError().isEmpty()) {
                if (!UnsavedConnections(FConnection.List).isEmpty())
                    throw ERegistryException(Registry.ReadError());
                WriteLog(mtWrn, QStringLiteral("Seznam připojení se neukládá: ") + Registry.ReadError());
                return {true, QString()};
            }
            if (!::WriteConnections(Registry, *FSecrets, FConnection.List))
                return {false, Unsaved(QStringLiteral("Seznam připojení nelze uložit: soubor nastavení nebo hesel právě mění jiný program."))};
            FWriteFailureTold.clear();
            FillConnections();
            return {true, QString()};
        } catch (const std::exception& Error) {
            // The list keeps what the user changed, for the next try and every later save; a
            // failure that lasts (a file spoiled by another program) is told once, and the close
            // says what stayed unsaved.
            const QString Text = ErrorText(Error);
            if (!FClosing && Text != FWriteFailureTold) {
                FWriteFailureTold = Text;
                MessageError("Chyba při zápisu konfigurace do registrů: " + MessageText(Unsaved(Text)));
            }
            FillConnections();
            return {false, Unsaved(Text)};
        }
    };
    if (Save().Done)
        return;
    // The list keeps its changes; it is saved once the lock is free or the file usable again (or
    // said at the close), and a later change of the list is saved with it.
    RetryLockedWrite(QStringLiteral("connections"), [Window = QPointer<TlxSetup>(this), Save](bool Last) {
        if (!Window)
            return TLockedWriteResult {true, QString()};
        TLockedWriteResult Result = Save();
        Result.Done = Result.Done || Last;
        return Result;
    });
}

void TlxSetup::ConnectEdiChange(int ItemIndex)
{
    // The pick is the entry the drop-down shows at that place, taken before anything waits.
    FConnection.List.Pick(ItemIndex);
    FillConnections();
    Connecting([this] {
        FConnection.Disconnect();
        if (TaskCancelled())
            return;  // a later pick logs in in its place
        UpdateConnectButtons();
        WriteConnections();
        FConnection.Connect();
    });
}

void TlxSetup::RefreshBtnClick()
{
    Connecting([this] { FConnection.Connect(); });
}

void TlxSetup::InsertBtnClick()
{
    TConnection Entry;
    Entry.Address = QString::fromLatin1(kLocalMachineHost);
    Entry.Port = kControllerDefaultPort;
    if (!EditNewConnection(this, Entry))
        return;
    const qsizetype Scheme = Entry.Address.indexOf(QStringLiteral("//"));
    if (Scheme >= 0)
        Entry.Address = Entry.Address.mid(Scheme + 2);
    if (Entry.Password.isEmpty()) {
        try {
            auto Proxy = CreateControllerProxy(
                false, ControllerEndpointUrl(Entry.Https, Entry.Address, Entry.Port));
            const TControllerCallTimeout Quick(Proxy.get(), FConnection.QuickCallTimeoutMs);
            Proxy->RequestConnect(Entry.UserName, ComputerName(), Entry.Password);
        } catch (const std::exception& Error) {
            MessageError(MessageText(Error));
            return;
        }
    }
    const bool Added = FConnection.List.Add(std::move(Entry), [](const QString& Caption) {
        return MessageQuestion(
            "Přepsat připojení " + MessageText(Caption) + "?");
    });
    if (!Added)
        return;
    UpdateConnectButtons();
    WriteConnections();
    Connecting([this] { FConnection.Connect(); });
}

void TlxSetup::DeleteBtnClick()
{
    TConnectionList& List = FConnection.List;
    if (List.IsDirect())
        return;
    // The entry named in the question is the one removed, whatever is current by then.
    const QString Named = List.Items[List.Index].Caption;
    if (!MessageQuestion("Odebrat připojení " + MessageText(Named) + "?"))
        return;
    const int Position = List.FindCaption(Named);
    if (Position < 0)
        return;  // another console removed it meanwhile and it was left
    // The question was answered for the entry current then: it goes before anything waits, so
    // that a connection picked during the logout is the one logged in to afterwards.
    List.RemoveAt(Position);
    WriteConnections();
    UpdateConnectButtons();
    FillConnections();
    Connecting([this] {
        FConnection.Disconnect();
        // A connection picked during the logout logs in in place of this login.
        if (!TaskCancelled())
            FConnection.Connect();
    });
}

void TlxSetup::closeEvent(QCloseEvent* Event)
{
    if (!FCloseAgreed) {
        bool CanClose = true;
        for (TlxBaseSetupFrame* Page : FFrames) {
            try {
                Page->DoOnPelkorClose(CanClose);
            } catch (const std::exception& Error) {
                MessageError(MessageText(Error));
                CanClose = false;
            }
            if (!CanClose)
                break;
        }
        if (!CanClose) {
            Event->ignore();
            return;
        }
    }
    // The reads, the window's own work and a login end at once (a read's answer is dropped);
    // the pages' actions and sends get a while to end in their session, with the window live.
    CancelTasks(nullptr, kLeaveTaskKinds);
    CancelHostTasks(FFramesPnl, kEveryTaskKind);
    if (!FCloseWaited && LiveTasks(FFramesPnl, tkAction | tkSend) > 0) {
        Event->ignore();
        FCloseAgreed = true;
        if (!FCloseWait.isValid()) {
            FCloseWait.start();
            QTimer::singleShot(kCloseRecheckMs, this, [this] { CloseAfterWork(); });
        }
        return;
    }
    // What is left ends here (a call already sent goes on without anyone waiting), told once by
    // name. A close asked for meanwhile (a signal under the close's own message) finds it under
    // way.
    static bool Ending = false;  // a window's close ends its work and saves its settings now
    if (Ending) {
        Event->ignore();
        return;
    }
    const QScopedValueRollback EndingNow(Ending, true);
    const QStringList Unfinished = UnfinishedWork();
    CancelTasks(nullptr);
    if (ProgressDepth() > 0)
        ProgressCancel();
    // No tick runs under the close's own message.
    FTimer->stop();
    if (!Unfinished.isEmpty())
        TellClose(TMarkup("Před zavřením nebylo dokončeno: ")
            + MessageText(Unfinished.join(QStringLiteral(", "))));
    // Every failure of the close's writes goes to one message, each cause once: the failures of
    // the settings (the active item, the pages', the window's place) that the settings file's own
    // failure caused are told as that one; a text that another holds is told in it.
    QStringList Failures;
    const auto Failed = [&Failures](const QString& Failure) {
        if (!Failure.isEmpty())
            Failures.append(Failure);
    };
    try {
        SaveActiveItem();
    } catch (const std::exception& Error) {
        Failed(ErrorText(Error));
    }
    {
        // The pages' settings reach the registry file in one write, not in one write each.
        TRegistryUpdate Update(FStorage->Registry());
        for (TlxBaseSetupFrame* Page : FFrames) {
            try {
                Page->SaveConfiguration(*FStorage);
            } catch (const std::exception& Error) {
                Failed(ErrorText(Error));
            }
        }
        if (!Update.Commit())
            Failed(FStorage->Registry().LastWriteError());
    }
    // A value too large for the file was refused alone: the others are stored.
    for (const QString& Refused : FStorage->TakeRefused())
        Failed(Refused);
    // The window's place too, before what waits for another console's lock is written (or said
    // that it cannot be): the window never saves after that.
    if (const std::optional<QString> Failure = SavePlacement(); Failure && !Failure->isEmpty())
        Failed(*Failure);
    if (const QString& Cause = FStorage->Registry().LastWriteError(); !Cause.isEmpty()) {
        for (QString& Failure : Failures) {
            if (Failure.contains(Cause))
                Failure = Cause;
        }
    }
    // The connection list's changes that are not stored yet (a save that failed) are saved now,
    // or named in the message.
    FClosing = true;
    if (!UnsavedConnections(FConnection.List).isEmpty())
        WriteConnections();
    for (const QString& Failure : FinishLockedWrites(kCloseLockWaitMs))
        Failed(Failure);
    Failures.removeDuplicates();
    const QStringList All = Failures;
    Failures.removeIf([&All](const QString& Failure) {
        return std::any_of(All.cbegin(), All.cend(),
            [&Failure](const QString& Other) { return Other != Failure && Other.contains(Failure); });
    });
    if (!Failures.isEmpty()) {
        TMarkup Text = "Chyba při zápisu konfigurace do registrů: ";
        for (int Index = 0; Index < Failures.size(); ++Index)
            Text += (Index == 0 ? TMarkup() : TMarkup("<br>")) + MessageText(Failures[Index]);
        TellClose(Text);
    }
    FConnection.Disconnect();
    Event->accept();
    // Nobody is left to close a window that another party left open (a plug-in's own window):
    // the program's loop ends with the close that a signal asked for.
    if (FCloseBySignal && QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::quit();
}
