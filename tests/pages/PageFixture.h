#pragma once
#include "console/TlxSession.h"
#include "console/TlxSetup.h"
#include "console/soap/ControllerFactory.h"
#include "console/soap/MachineIdentity.h"
#include "data/nexus/TidaNexusSession.h"
#include "foundation/TaskWatch.h"
#include "tests/console/LoopStall.h"
#include "tests/console/ConsoleFixture.h"
#include "tests/console/WindowWork.h"
#include "tests/pages/TickInside.h"
#include "tests/pages/WindowGaps.h"
#include "tests/server/SampleData.h"
#include "tests/server/TestServer.h"
#include "ui/controls/TcrNavBar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

// How a page test's console logs in to the loopback server.
enum TLoginKind {
    lkNone,  // not at all: the console stays disconnected
    lkDirect,  // the direct local connection ("Přímý přístup", full access)
    lkRemote,  // a saved connection of the remote user "admin"
};

inline const char* LoginKindName(const testing::TestParamInfo<TLoginKind>& Info)
{
    return Info.param == lkDirect ? "Direct" : Info.param == lkRemote ? "Remote" : "None";
}

// The message that tells the server's fault Text answering a call of Operation.
inline QString ServerFault(const char* Operation, const QString& Text)
{
    return QStringLiteral("Server při volání %1 ohlásil chybu: %2").arg(QLatin1StringView(Operation), Text);
}

// Runs an answer on the next modal dialog once it is shown (in its own event loop) and cancels
// the dialog when the answer leaves it open. Lives until that dialog was answered.
class TNextDialog : public QObject
{
public:
    explicit TNextDialog(std::function<void(QDialog&)> Answer)
        : FAnswer(std::move(Answer))
    {
        qApp->installEventFilter(this);
    }
    ~TNextDialog() override { qApp->removeEventFilter(this); }

    bool Answered() const { return FAnswered; }

    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        auto* Dialog = qobject_cast<QDialog*>(Watched);
        if (Event->type() == QEvent::Show && Dialog && Dialog->isModal() && !FTaken) {
            FTaken = true;
            WhenWindowIdle(Dialog, [this, Shown = QPointer<QDialog>(Dialog)] {
                if (!Shown)
                    return;
                FAnswer(*Shown);
                FAnswered = true;
                // What the answer started (an action that waits for the server) ends first.
                WhenWindowIdle(Shown, [Shown] {
                    if (Shown && Shown->isVisible())
                        Shown->reject();
                });
            });
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    std::function<void(QDialog&)> FAnswer;
    bool FTaken = false;
    bool FAnswered = false;
};

// While it lives, every modal dialog that is shown is answered by Answer (when given) and then,
// when still open, cancelled (rejected): for actions whose dialogs a test does not drive, so that
// none of them waits for a user. Count tells how many were shown.
class TCancelDialogs : public QObject
{
public:
    explicit TCancelDialogs(std::function<void(QDialog&)> Answer = nullptr)
        : FAnswer(std::move(Answer))
    {
        qApp->installEventFilter(this);
    }
    ~TCancelDialogs() override { qApp->removeEventFilter(this); }

    int Count() const { return FCount; }

    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        auto* Dialog = qobject_cast<QDialog*>(Watched);
        if (Event->type() == QEvent::Show && Dialog && Dialog->isModal()) {
            ++FCount;
            WhenWindowIdle(Dialog, [this, Shown = QPointer<QDialog>(Dialog)] {
                if (Shown && FAnswer)
                    FAnswer(*Shown);
                WhenWindowIdle(Shown, [Shown] {
                    if (Shown && Shown->isVisible())
                        Shown->reject();
                });
            });
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    std::function<void(QDialog&)> FAnswer;
    int FCount = 0;
};

// The world a page test starts from: the loopback server seeded with the sample data, a console's
// per-user files in a scratch folder, its messages recorded instead of shown (questions get
// Answer), and a transport time-out that only a hang reaches (a busy machine's slow answers never
// do; a test that plays a silent server sets a short one of its own). A test then opens either a
// console window with its pages (OpenConsole) or, for a page's GUI-free part, only the live
// session of a login (OpenSession).
//
// A window is driven as a display and its timer drive it: the login, showing a page, a tick and
// the user's actions are given from the event loop, so that each handler runs as the user's task
// and suspends where it waits for the server. Once the window is open, a handler that the test's
// own body calls directly (where the work would run at once and its calls would block) fails the
// test: give it through Act, Click or GiveFromLoop. While the fixture drives the window it measures
// how long the window's thread stood still (LongestStallMs); the window's thread standing still as
// long as only a hang makes it (a call that blocks it) fails the test.
class TPageFixture : public TConsoleFixture
{
protected:
    static constexpr int kTestCallTimeoutMs = 45000;
    // A stall of the window's thread that only a blocking wait for the server reaches: a held call
    // is held for a minute, and a test's call limit is 45 s.
    static constexpr int kHangStallMs = 20000;

    void SetUp() override
    {
        TConsoleFixture::SetUp();
        RegisterNexusBackEnd();
        FSavedTimeoutMs = ControllerCallTimeoutMs();
        SetControllerCallTimeoutMs(kTestCallTimeoutMs);
        Server.Edit([](TTestServerState& State) { SeedSampleData(State, MachineIdentifier()); });
    }

    void TearDown() override
    {
        SetInlineWorkObserver(nullptr);
        EXPECT_LT(FStall.LongestMs(), kHangStallMs) << "the window's thread stood still while the test drove it";
        Window.reset();
        Session.reset();
        if (Connection)
            Connection->Disconnect();
        Connection.reset();
        SetControllerCallTimeoutMs(FSavedTimeoutMs);
        TConsoleFixture::TearDown();
    }

    // Shows a console window with Pages, its first page active, logged in over Kind.
    void OpenConsole(TLoginKind Kind, std::vector<TPageFactory> Pages)
    {
        PrepareLogin(Kind);
        Window = std::make_unique<TlxSetup>(
            std::move(Pages), std::make_unique<TFileSecretStore>(SecretFile()));
        Window->Connection().SlowServerMs = SlowServerMs;
        const TDriven Driven(FStall);
        Window->show();
        if (Kind != lkNone) {
            Login();
            ASSERT_TRUE(Window->Connected()) << Window->Connection().CurrentItemText().toStdString();
        }
        SettleWindow(*Window);
        SetInlineWorkObserver([](QObject* Host, TTaskKind Work) {
            // The logout of a window the test destroys runs at once, as at the program's end.
            if (Host)
                ADD_FAILURE() << "the test's own body ran the work (kind " << unsigned(Work) << ") of "
                              << Host->metaObject()->className() << " \"" << Host->objectName().toStdString()
                              << "\" at once: give the handler from the event loop (Act, Click, GiveFromLoop)";
        });
    }

    // The live session of a login over Kind, without a window.
    const TlxSession& OpenSession(TLoginKind Kind)
    {
        PrepareLogin(Kind);
        Connection = std::make_unique<TConnectionManager>(TConnectionManager::THooks {
            [] {}, [](quint16&, QString&) { return false; }});
        Connection->SlowServerMs = SlowServerMs;
        if (Kind == lkRemote) {
            Connection->List.Items.push_back(RemoteConnection());
            Connection->List.Index = 0;
        }
        if (Kind != lkNone) {
            Connection->Connect();
            EXPECT_TRUE(Connection->Connected) << Connection->CurrentItemText().toStdString();
        }
        Session = std::make_unique<TlxSession>(*Connection);
        return *Session;
    }

    // One tick of the console's one-second timer, from its outermost event loop, with the page's
    // poll answered and applied.
    void Tick()
    {
        const TDriven Driven(FStall);
        TickWindow(*Window);
    }
    // Shows the page of navigation item Item, filled; the window's work settles within SettleMs.
    void ShowPage(int Item, int SettleMs = 60000)
    {
        const TDriven Driven(FStall);
        ASSERT_TRUE(RunFromLoop([this, Item] { Window->NavBar()->SetActiveItem(Item); }));
        SettleWindow(*Window, SettleMs);
    }

    // Shows the page of navigation item Item as ShowPage does and returns how long the window's
    // thread stood still at most until the page was filled, in ms.
    qint64 ShowPageStall(int Item)
    {
        TWindowGaps Gaps;
        ShowPage(Item);
        Gaps.Stop();
        return Gaps.LongestMs();
    }

    // Runs Action as a user's action runs: delivered as an event (TDeliveredCall), as one task that
    // runs to its end, so that a tick inside it is nested in it and a silent server is asked once
    // by it. For a dialog without a window, and for the pages' own work run as one action.
    static void UserAction(const std::function<void()>& Action) { TDeliveredCall::Run(Action); }
    // Runs Action from the window's event loop, in an event's delivery of its own, as the window's
    // timer or a widget's handler runs: the handlers it calls start their work as tasks of their
    // own hosts. Returns once Action has returned: what it started may still wait for the server
    // (a test that holds a call goes on from there).
    void GiveFromLoop(const std::function<void()>& Action)
    {
        const TDriven Driven(FStall);
        EXPECT_TRUE(RunFromLoop(Action)) << "the user's action did not return within a minute";
    }
    // The same, and then the window's work settles: what Action started has ended.
    void Act(const std::function<void()>& Action)
    {
        const TDriven Driven(FStall);
        EXPECT_TRUE(RunFromLoop(Action)) << "the user's action did not return within a minute";
        if (Window)
            SettleWindow(*Window);
    }
    // A click on Button (its whole action, as Act).
    void Click(QAbstractButton& Button)
    {
        Act([Pressed = QPointer<QAbstractButton>(&Button)] {
            if (Pressed)
                Pressed->click();
        });
    }
    // While the result lives the window's own timer stands still, and the test gives every tick
    // itself: a tick of the window's own while the test has broken the server would lose the
    // connection at the machine's pace.
    std::unique_ptr<QObject> HoldWindowTimer()
    {
        auto Held = std::make_unique<QObject>();
        const QPointer<QTimer> Own
            = Window->findChild<QTimer*>(QStringLiteral("Timer"), Qt::FindDirectChildrenOnly);
        if (Own && Own->isActive()) {
            Own->stop();
            QObject::connect(Held.get(), &QObject::destroyed, [Own] {
                if (Own)
                    Own->start();
            });
        }
        return Held;
    }
    // The window's own timer stands still for the rest of the test.
    void StopWindowTimer()
    {
        if (auto* Own = Window->findChild<QTimer*>(QStringLiteral("Timer"), Qt::FindDirectChildrenOnly))
            Own->stop();
    }
    // How long the window's thread stood still at most while the fixture drove it, in ms.
    qint64 LongestStallMs() const { return FStall.LongestMs(); }

    // While the result lives, the console's tick runs inside the pages' own work at Place, and
    // the first such tick finds the server as Turn says (see TTickInside).
    std::unique_ptr<TTickInside> TickInside(TTickPlace Place, TServerTurn Turn)
    {
        return std::make_unique<TTickInside>(*Window, Server, Place, Turn, Messages, Answer);
    }
    // After a page's work: the tick that follows it, and a new login when the console lost the
    // server or its list still shows a failure, so that the page shows what the server holds.
    void Settle()
    {
        const TDriven Driven(FStall);
        Tick();
        if (!Window->Connected() || Window->Connection().State != csOk) {
            Login();
            ASSERT_TRUE(Window->Connected()) << Window->Connection().CurrentItemText().toStdString();
            SettleWindow(*Window);
        }
        Tick();
    }

    // Respond runs on the next modal dialog once it is shown; a dialog it leaves open is cancelled.
    void OnNextDialog(std::function<void(QDialog&)> Respond)
    {
        FNextDialog = std::make_unique<TNextDialog>(std::move(Respond));
    }
    bool NextDialogAnswered() const { return FNextDialog && FNextDialog->Answered(); }

    // The ways a call of Operation can fail: the server's fault with FaultText, an answer cut
    // off, a lost server. Shown is a part of the message the console shows (empty: any message).
    // Mend() undoes each of them.
    struct TServerFailure
    {
        const char* Name;
        std::function<void(TTestServer&)> Break;
        QString Shown;
    };
    static std::vector<TServerFailure> ServerFailures(const QString& Operation, const QString& FaultText)
    {
        return {
            {"fault of the server",
                [=](TTestServer& Loopback) {
                    Loopback.InjectFault(Operation, TTestFault::SoapFault(FaultText));
                },
                FaultText},
            {"answer cut off",
                [=](TTestServer& Loopback) { Loopback.InjectFault(Operation, TTestFault::Drop()); },
                QString()},
            {"lost server", [](TTestServer& Loopback) { Loopback.SetDown(true); }, QString()},
        };
    }
    void Mend()
    {
        Server.ClearFaults();
        Server.SetDown(false);
    }

    // The saved connection of the sample data's remote user.
    TConnection RemoteConnection() const
    {
        TConnection Entry;
        Entry.Caption = QStringLiteral("Ukázkový server");
        Entry.Address = QStringLiteral("127.0.0.1");
        Entry.Port = Server.Port();
        Entry.UserName = QStringLiteral("admin");
        Entry.Password = QStringLiteral("admin");
        return Entry;
    }

    TTestServer Server;
    // The threshold of "Server odpovídá pomalu" of the consoles and sessions the test opens: one
    // that no loopback call reaches, however busy the machine, unless the test is about slowness.
    int SlowServerMs = kNeverSlowMs;
    std::unique_ptr<TlxSetup> Window;
    std::unique_ptr<TConnectionManager> Connection;
    std::unique_ptr<TlxSession> Session;

private:
    // "Obnovit připojení" clicked, and the login it starts ended with the window's work settled.
    void Login()
    {
        ASSERT_TRUE(RunFromLoop([this] { Window->RefreshBtnClick(); }));
        SettleWindow(*Window);
    }

    // The direct connection's address file, and for a remote login the saved connection (as
    // the console keeps it) with its password.
    void PrepareLogin(TLoginKind Kind)
    {
        WriteLocalServerIni(Server.Port());
        if (Kind != lkRemote)
            return;
        TConnectionList List;
        List.Add(RemoteConnection(), [](const QString&) { return true; });
        TRegistry Registry;
        TFileSecretStore Secrets(SecretFile());
        WriteConnections(Registry, Secrets, List);
    }

    // Measures the window's thread while it lives (drives nest).
    class TDriven
    {
    public:
        explicit TDriven(TLoopStall& Stall)
            : FStallOf(Stall)
            , FOuter(Depth()++ == 0)
        {
            if (FOuter)
                FStallOf.Resume();
        }
        ~TDriven()
        {
            if (--Depth() == 0)
                FStallOf.Stop();
        }
        TDriven(const TDriven&) = delete;
        TDriven& operator=(const TDriven&) = delete;

    private:
        static int& Depth()
        {
            static int Count = 0;
            return Count;
        }
        TLoopStall& FStallOf;
        bool FOuter;
    };

    int FSavedTimeoutMs = 60000;
    TLoopStall FStall;
    std::unique_ptr<TNextDialog> FNextDialog;
};
