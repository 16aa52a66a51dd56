#include "console/soap/ControllerFactory.h"

#include "foundation/EventDelivery.h"
#include "foundation/Exception.h"
#include "foundation/Task.h"
#include "platform/soap/SoapError.h"
#include "tests/console/WaitForEvents.h"
#include "tests/support/LogCapture.h"
#include "tests/server/TestServer.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>

namespace {

// Reached only by a hang.
constexpr qint64 kHangMs = 120000;

// The deliveries given to the event loop that have not come yet.
int Coming = 0;

// Runs Event after AfterMs in an event delivery of its own (one user action).
void GiveFromLoop(QObject& Receiver, std::function<void()> Event, int AfterMs)
{
    ++Coming;
    QTimer::singleShot(AfterMs, &Receiver, [Event = std::move(Event)] {
        --Coming;
        const TEventDelivery Delivery;
        Event();
    });
}

// Runs Work after AfterMs as a task of Host of that kind, started by an event delivery of its
// own.
void StartFromLoop(QObject& Host, TTaskKind Kind, std::function<void()> Work, int AfterMs)
{
    GiveFromLoop(
        Host, [&Host, Kind, Work = std::move(Work)] { RunTask(&Host, Kind, Work); }, AfterMs);
}

// Runs the events until every delivery given has come and no task is left.
bool RunUntilNoTaskIsLeft()
{
    QElapsedTimer Clock;
    Clock.start();
    while (Coming > 0 || LiveTasks() > 0) {
        if (Clock.elapsed() > kHangMs)
            return false;
        WaitForEvents(20);
    }
    return true;
}

// What one round did.
struct TRound
{
    int Connected = 0;  // the actions nobody left that were answered
    QStringList Failures;  // of the actions nobody left
    int LeftActionsSent = 0;  // the actions of the left host that went to their call
};

// One round of the stress: Actions direct logins nobody leaves, started at random moments beside
// tasks of every kind on another host, which is left (its tasks cancelled) at random moments.
// The reads and the background work ask for a list that the server holds a while, so that a
// leave finds them connecting, sending, held or reading; the actions and the sends of the left
// host ask for the version, which goes on to its end when left.
TRound RunRound(LumerixController& Lumerix, unsigned Seed, int Actions, int Left)
{
    std::mt19937 Random(Seed);
    const auto Below = [&Random](int Bound) { return int(Random() % unsigned(Bound)); };
    QObject Staying;
    QObject Leaving;
    TRound Round;
    for (int Each = 0; Each < Actions; ++Each)
        StartFromLoop(
            Staying, tkAction,
            [&Lumerix, &Round] {
                try {
                    TCID Client = 0;
                    QString Auth;
                    Lumerix.DirectConnect(Client, Auth);
                    ++Round.Connected;
                } catch (const Exception& Failure) {
                    Round.Failures.append(Failure.Message());
                }
            },
            Below(60));
    const TTaskKind Kinds[] = {tkRead, tkBackground, tkAction, tkSend};
    for (int Each = 0; Each < Left; ++Each) {
        const TTaskKind Kind = Kinds[Below(4)];
        const int At = Below(60);
        StartFromLoop(
            Leaving, Kind,
            [&Lumerix, &Round, Kind] {
                try {
                    if (Kind == tkRead || Kind == tkBackground) {
                        Lumerix.VersionList();
                    } else {
                        ++Round.LeftActionsSent;  // nothing between here and the call can cancel it
                        Lumerix.Version();
                    }
                } catch (const Exception&) {
                }
            },
            At);
        GiveFromLoop(
            Leaving, [&Leaving] { CancelTasks(&Leaving); }, At + Below(50));
    }
    EXPECT_TRUE(RunUntilNoTaskIsLeft());
    return Round;
}

// Queries left at random moments are aborted beside actions that nobody leaves. An abort ends
// its own transfer only: every action nobody left is answered and reaches the server once, and
// every action of the left host reaches it once too (left, it still runs to its end). Each seed
// plays the same starts and leaves.
TEST(CallStress, QueriesLeftAtRandomMomentsEndOnlyTheirOwnTransfers)
{
    TTestServerOptions Options;
    Options.Threads = 16;
    TTestServer Server(Options);
    Server.InjectFault(QStringLiteral("VersionList"), TTestFault::Delay(40));
    const auto Lumerix = CreateControllerProxy(false, Server.Url());
    constexpr int kActions = 30;
    constexpr int kLeft = 40;
    for (unsigned Seed = 1; Seed <= 12; ++Seed) {
        SCOPED_TRACE(Seed);
        Server.ClearJournal();
        const TRound Round = RunRound(*Lumerix, Seed, kActions, kLeft);
        EXPECT_EQ(Round.Connected, kActions) << Round.Failures.join(u'\n').toStdString();
        // Every left action ends on its own thread: the server counts it once it has answered.
        QElapsedTimer Clock;
        Clock.start();
        while (int(Server.Calls(QStringLiteral("Version")).size()) < Round.LeftActionsSent
            && Clock.elapsed() < kHangMs)
            WaitForEvents(20);
        EXPECT_EQ(int(Server.Calls(QStringLiteral("DirectConnect")).size()), kActions);
        EXPECT_EQ(int(Server.Calls(QStringLiteral("Version")).size()), Round.LeftActionsSent);
    }
    // The leaves found queries that the server held.
    EXPECT_GT(Server.ClosedWhileHeld(), 0);
}

// An action's failure outlives the calls of any number of other user actions: after its query
// got no answer in time, its next call is refused, however many other actions made calls
// meanwhile.
TEST(CallPieces, AnActionsFailureOutlivesTheCallsOfManyOtherActions)
{
    TTestServer Server;
    Server.InjectFault(QStringLiteral("VersionList"), TTestFault::Delay(120000));
    const auto Lumerix = CreateControllerProxy(false, Server.Url());
    QObject Acting;
    QObject Others;
    std::function<void()> GoOn;
    std::optional<QString> First;
    std::optional<QString> Next;
    StartFromLoop(
        Acting, tkAction,
        [&] {
            try {
                const TControllerCallTimeout Short(Lumerix.get(), kHeldCallMs, u"VersionList");
                Lumerix->VersionList();
                First = QString();
            } catch (const ESoapTransportError& Failure) {
                First = Failure.Message();
            }
            SuspendTask([&GoOn](std::function<void()> Wake) { GoOn = std::move(Wake); });
            try {
                Lumerix->Version();
                Next = QString();
            } catch (const ESoapTransportError& Failure) {
                Next = Failure.Message();
            }
        },
        0);
    QElapsedTimer Clock;
    Clock.start();
    while (!GoOn && Clock.elapsed() < kHangMs)
        WaitForEvents(20);
    ASSERT_TRUE(GoOn);
    ASSERT_TRUE(First && First->contains(QStringLiteral("neodpověděl v časovém limitu")))
        << First->toStdString();
    constexpr int kOtherActions = 100;
    int Done = 0;
    for (int Each = 0; Each < kOtherActions; ++Each)
        StartFromLoop(
            Others, tkAction,
            [&] {
                try {
                    TCID Client = 0;
                    QString Auth;
                    Lumerix->DirectConnect(Client, Auth);
                    ++Done;
                } catch (const Exception& Failure) {
                    ADD_FAILURE() << Failure.Message().toStdString();
                }
            },
            0);
    while ((Coming > 0 || LiveTasks(&Others) > 0) && Clock.elapsed() < kHangMs)
        WaitForEvents(20);
    ASSERT_EQ(Done, kOtherActions);
    GoOn();
    ASSERT_TRUE(RunUntilNoTaskIsLeft());
    ASSERT_TRUE(Next);
    EXPECT_EQ(*Next, *First);
    EXPECT_TRUE(Server.Calls(QStringLiteral("Version")).empty());
    Server.ClearFaults();
}

// A change whose answer is refused while it arrives (a text past its bound) may have been carried
// out: its failure names the field's bound and says that its fate is not known, by operation.
TEST(CallFates, AChangeWhoseAnswerIsRefusedWhileItArrivesIsOfUnknownFate)
{
    TTestServer Server;
    const auto Lumerix = CreateControllerProxy(false, Server.Url());
    TCID Client = 0;
    QString Auth;
    Lumerix->DirectConnect(Client, Auth);
    struct TCase
    {
        const char* Operation;
        qsizetype Length;  // of every text of the answer
        std::function<void()> Call;
    };
    const TCase Cases[] = {
        {"RemoteAccessAdd", 300,
            [&] {
                QString Password;
                Lumerix->RemoteAccessAdd(
                    Client, Auth, QStringLiteral("novak"), QStringLiteral("Novák"), Password);
            }},
        {"UpdateFileAddPart", qsizetype(2) << 20,
            [&] {
                QString Err;
                Lumerix->UpdateFileAddPart(
                    Client, Auth, QStringLiteral("Mesto"), 1, 1, QStringLiteral("AA=="), 0, Err);
            }},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Operation);
        const QString Operation = QString::fromLatin1(Case.Operation);
        Server.InjectFault(Operation, TTestFault::Answer(QString(Case.Length, u'x')).Times(1));
        try {
            Case.Call();
            ADD_FAILURE() << "answered";
        } catch (const ESoapError& Failure) {
            EXPECT_TRUE(
                Failure.Message().contains(QStringLiteral("text má více znaků, než smí mít")))
                << Failure.Message().toStdString();
            EXPECT_TRUE(Failure.Message().endsWith(
                QStringLiteral("Není známo, zda server požadavek %1 provedl.").arg(Operation)))
                << Failure.Message().toStdString();
        }
    }
}

// An action left while it waits goes on; its later failure is told by the report that was set
// when it was left (that of the window that made it), never by one set later, and a call of the
// window's own work (a logout) is logged only.
TEST(CallFates, ALeftActionsFailureIsToldByTheReportOfItsTimeOrLogged)
{
    TTestServer Server;
    const auto Lumerix = CreateControllerProxy(false, Server.Url());
    struct TCase
    {
        const char* Name;
        bool Logged;  // made inside TAbandonedCallsLogged
    };
    const TCase Cases[]
        = {{"the window that made it tells it", false}, {"the window's own work is logged", true}};
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        QStringList ToldByMaker;
        QStringList ToldByLater;
        SetAbandonedActionReport(
            [&ToldByMaker](const QString&, const QString& Text) { ToldByMaker << Text; });
        TLogCapture Log;
        Server.InjectFault(QStringLiteral("Version"), TTestFault::Delay(120000));
        QObject Host;
        StartFromLoop(
            Host, tkAction,
            [&] {
                std::optional<TAbandonedCallsLogged> Logged;
                if (Case.Logged)
                    Logged.emplace();
                try {
                    Lumerix->Version();
                } catch (const ECallDropped&) {
                }
            },
            0);
        QElapsedTimer Clock;
        Clock.start();
        while (Server.HeldCalls() == 0 && Clock.elapsed() < kHangMs)
            WaitForEvents(20);
        ASSERT_EQ(Server.HeldCalls(), 1);
        GiveFromLoop(
            Host, [&Host] { CancelTasks(&Host); }, 0);
        ASSERT_TRUE(RunUntilNoTaskIsLeft());
        // Another window comes before the failure.
        SetAbandonedActionReport(
            [&ToldByLater](const QString&, const QString& Text) { ToldByLater << Text; });
        Server.ClearFaults();  // the held call's connection breaks
        const QString Fate = QStringLiteral("není známo, zda jej server provedl");
        // The transport's own line (with the library's words) is logged either way.
        const auto Logged = [&Log, &Fate] {
            QStringList Lines = Log.Lines().filter(Fate);
            Lines.removeIf([](const QString& Line) {
                return Line.contains(QStringLiteral("Knihovna libcurl"));
            });
            return Lines;
        };
        while (ToldByMaker.isEmpty() && ToldByLater.isEmpty() && Logged().isEmpty()
            && Clock.elapsed() < kHangMs)
            WaitForEvents(20);
        EXPECT_TRUE(ToldByLater.isEmpty()) << ToldByLater.join(u'\n').toStdString();
        EXPECT_EQ(ToldByMaker.filter(Fate).size(), Case.Logged ? 0 : 1)
            << ToldByMaker.join(u'\n').toStdString();
        EXPECT_EQ(Logged().size(), Case.Logged ? 1 : 0) << Log.Lines().join(u'\n').toStdString();
    }
    SetAbandonedActionReport(nullptr);
}

}  // namespace
