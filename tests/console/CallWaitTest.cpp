// How the window's thread waits for a server call: the exchange runs on the proxy's call thread
// while the window's loop goes on, the user's input to the window's navigation waits and comes
// after while other input is dropped, windows opened inside a wait get their own input, and work
// that input may drop gives its queries up.
#include "console/soap/ControllerFactory.h"
#include "platform/soap/SoapError.h"
#include "tests/console/WindowWork.h"
#include "tests/server/TestServer.h"
#include "ui/forms/CallWait.h"

#include "ui/forms/TxForm.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <QDeadlineTimer>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace {

class CallWait : public testing::Test
{
protected:
    CallWait()
    {
        Window.setObjectName(QStringLiteral("Window"));
        auto* Layout = new QVBoxLayout(&Window);
        Layout->addWidget(Inside);
        Layout->addWidget(Outside);
        Window.resize(200, 100);
        Window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Window));
        // "venku" stands for the window's navigation, which no waiting work changes.
        SetKeptInput([this](const QWidget* Target) { return Target == Outside; });
    }
    ~CallWait() override { SetKeptInput(nullptr); }

    // A click on Button as a display delivers it: to the window first.
    void Click(QPushButton* Button)
    {
        QTest::mouseClick(Window.windowHandle(), Qt::LeftButton, {},
            Button->mapTo(&Window, Button->rect().center()));
    }

    TTestServer Server;
    std::shared_ptr<LumerixController> Proxy = CreateControllerProxy(false, Server.Url());
    QWidget Window;
    QPushButton* Inside = new QPushButton(QStringLiteral("uvnitř"));
    QPushButton* Outside = new QPushButton(QStringLiteral("venku"));
};

}  // namespace

TEST_F(CallWait, TheWindowsLoopGoesOnWhileTheServerHoldsTheAnswerAndTheCallRunsOffItsThread)
{
    Server.InjectFault(QStringLiteral("ServerName"), TTestFault::Delay(60000));
    int Turns = 0;
    QTimer Ticker;
    Ticker.setInterval(5);
    QObject::connect(&Ticker, &QTimer::timeout, [&] {
        // The answer comes only once the loop has turned while the server held the call; the
        // server lets the call go a little later, and the loop turns meanwhile.
        if (Server.HeldCalls() == 1 && ++Turns == 3) {
            Ticker.stop();
            Server.AnswerHeld();
        }
    });
    Ticker.start();
    EXPECT_FALSE(Proxy->ServerName().isEmpty());
    EXPECT_EQ(Turns, 3);
    EXPECT_FALSE(CallWaiting());
}

TEST_F(CallWait, InputToTheNavigationDuringACallComesAfterTheAnswerAndOtherInputIsDropped)
{
    // A click on what the waiting work may change would land on what it shows after the wait:
    // only the navigation's click comes, after the answer.
    Server.InjectFault(QStringLiteral("ServerName"), TTestFault::Delay(60000));
    QStringList Order;
    QObject::connect(Inside, &QPushButton::clicked, [&] { Order << QStringLiteral("inside"); });
    QObject::connect(Outside, &QPushButton::clicked, [&] { Order << QStringLiteral("outside"); });
    WhenServerHolds(Server, [&] {
        Click(Inside);
        Click(Outside);
        QTest::keyClick(Window.windowHandle(), Qt::Key_Space);
        Order << QStringLiteral("clicked");
        EXPECT_TRUE(InputHeld());
        Server.AnswerHeld();
    });
    Inside->setFocus();
    Proxy->ServerName();
    Order << QStringLiteral("answered");
    ASSERT_TRUE(RunEventsUntil([] { return !InputHeld(); }));
    EXPECT_EQ(Order, QStringList({"clicked", "answered", "outside"})) << Order.join(u',').toStdString();
    // Input after the wait acts as usual.
    Click(Inside);
    EXPECT_EQ(Order.back(), QStringLiteral("inside"));
}

TEST_F(CallWait, AReleaseOfAPressDroppedDuringAWaitIsDroppedWhenItComesAfterTheWait)
{
    // The press came while the call waited, its release after: the button never sees a click.
    Server.InjectFault(QStringLiteral("ServerName"), TTestFault::Delay(60000));
    int Clicks = 0;
    QObject::connect(Inside, &QPushButton::clicked, [&] { ++Clicks; });
    const QPoint Where = Inside->mapTo(&Window, Inside->rect().center());
    // A press before the wait primes the button's own state as a user's would.
    WhenServerHolds(Server, [&] {
        QTest::mousePress(Window.windowHandle(), Qt::LeftButton, {}, Where);
        Server.AnswerHeld();
    });
    Proxy->ServerName();
    QTest::mouseRelease(Window.windowHandle(), Qt::LeftButton, {}, Where);
    ASSERT_TRUE(RunEventsUntil([] { return !InputHeld(); }));
    EXPECT_EQ(Clicks, 0);
    EXPECT_FALSE(Inside->isDown());
    Click(Inside);
    EXPECT_EQ(Clicks, 1);
}

TEST_F(CallWait, AMessageThatWorkRunningInsideAWaitShowsCanBeAnsweredAndClosed)
{
    // Work posted before a call's handler began runs while the call waits; the message it shows
    // takes its own clicks while the call still waits.
    Server.InjectFault(QStringLiteral("ServerName"), TTestFault::Delay(60000));
    int Answer = -1;
    bool AnsweredWhileWaiting = false;
    bool Returned = false;
    QObject Context;
    QMetaObject::invokeMethod(&Context, [&] {
        Proxy->ServerName();
        Returned = true;
    }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(&Context, [&] {
        QMessageBox Box(QMessageBox::Warning, QStringLiteral("Chyba"),
            QStringLiteral("Uživatele nelze odebrat"), QMessageBox::Ok | QMessageBox::Cancel);
        // Answered once the server holds the call, so that the answer comes while the call waits.
        WhenServerHolds(Server, [&Box] {
            EXPECT_TRUE(CallWaiting());
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&Box));
            QAbstractButton* Ok = Box.button(QMessageBox::Ok);
            QTest::mouseClick(Box.windowHandle(), Qt::LeftButton, {}, Ok->mapTo(&Box, Ok->rect().center()));
        }, &Box);
        // A message nobody can answer is hidden after a minute, so that the test fails, not hangs.
        QTimer::singleShot(60000, &Box, [&Box] { Box.hide(); });
        Answer = Box.exec();
        AnsweredWhileWaiting = CallWaiting();
        Server.AnswerHeld();
    }, Qt::QueuedConnection);
    ASSERT_TRUE(RunEventsUntil([&] { return Returned; }));
    EXPECT_EQ(Answer, QMessageBox::Ok);
    EXPECT_TRUE(AnsweredWhileWaiting);
    EXPECT_FALSE(InputHeld());
}

TEST_F(CallWait, ADialogsRejectFromATimerWhileItsShowingWaitsEndsItsRun)
{
    // A form that fills itself from the server as it shows; a timer rejects it while the answer
    // waits (as the picture tool does): its run ends, and the dialog's own close is never held.
    class TFilledForm : public TxForm
    {
    public:
        explicit TFilledForm(LumerixController& Lumerix)
            : FLumerix(Lumerix)
        {
            // A form that nobody can close is hidden after a minute, so that the test fails.
            QTimer::singleShot(60000, this, [this] {
                Stuck = true;
                hide();
            });
        }
        bool Stuck = false;

    protected:
        void showEvent(QShowEvent* Event) override
        {
            TxForm::showEvent(Event);
            FLumerix.ServerName();
        }

    private:
        LumerixController& FLumerix;
    };
    Server.InjectFault(QStringLiteral("ServerName"), TTestFault::Delay(60000));
    TFilledForm Form(*Proxy);
    WhenServerHolds(Server, [&] {
        Form.reject();
        Server.AnswerHeld();
    });
    EXPECT_FALSE(Form.DoExecute());
    EXPECT_FALSE(Form.Stuck);
    EXPECT_FALSE(Form.isVisible());
    EXPECT_FALSE(InputHeld());
}

TEST_F(CallWait, InputThatTheWorkNamesDropsItsQueriesAtOnceAndItsLaterCallsFailWithoutCalling)
{
    Server.InjectFault(QStringLiteral("ServerName"), TTestFault::Delay(60000));
    int OutsideClicks = 0;
    QObject::connect(Outside, &QPushButton::clicked, [&] { ++OutsideClicks; });
    {
        const TDroppableWork Work([this](const QWidget* Target) { return Target == Outside; });
        WhenServerHolds(Server, [&] {
            Click(Inside);  // input to the page waits with the work
            EXPECT_FALSE(Work.Dropped());
            Click(Outside);
        });
        EXPECT_THROW(Proxy->ServerName(), ECallDropped);
        EXPECT_TRUE(Work.Dropped());
        // The server still holds the dropped call; the next call of the work asks nothing.
        const std::size_t Asked = Server.Journal().size();
        EXPECT_THROW(Proxy->ServerIp(), ECallDropped);
        EXPECT_EQ(Server.Journal().size(), Asked);
        EXPECT_EQ(OutsideClicks, 0);
    }
    // The click that dropped the work comes once the work has ended.
    ASSERT_TRUE(RunEventsUntil([] { return !InputHeld(); }));
    EXPECT_EQ(OutsideClicks, 1);
    Server.ClearFaults();
    EXPECT_FALSE(Proxy->ServerIp().isEmpty());
}

TEST_F(CallWait, HeldNavigationDropsTheDroppableWorkThatWouldRunBeforeIt)
{
    // The navigation is clicked while a change waits (no work to drop then); the handler goes on
    // to work the click drops: that work asks the server nothing, and the click comes after.
    Server.InjectFault(QStringLiteral("RequestConnect"), TTestFault::Delay(60000).Times(1));
    int OutsideClicks = 0;
    QObject::connect(Outside, &QPushButton::clicked, [&] { ++OutsideClicks; });
    bool Given = false;
    WhenServerHolds(Server, [&] {
        Given = true;
        Click(Outside);
        Server.AnswerHeld();
    });
    QString Password;
    try {
        Proxy->RequestConnect(QStringLiteral("nikdo"), QStringLiteral("PC"), Password);
    } catch (const ESoapError&) {
        // the server's own answer to an unknown user
    }
    EXPECT_TRUE(Given);
    {
        const TDroppableWork Work([this](const QWidget* Target) { return Target == Outside; });
        const std::size_t Asked = Server.Journal().size();
        EXPECT_THROW(Proxy->ServerName(), ECallDropped);
        EXPECT_EQ(Server.Journal().size(), Asked);
        EXPECT_EQ(OutsideClicks, 0);
    }
    ASSERT_TRUE(RunEventsUntil([] { return !InputHeld(); }));
    EXPECT_EQ(OutsideClicks, 1);
}

TEST_F(CallWait, InputThatDropsTheOnlyWaitingHandlerEndingWithItsWorkComesAfterAsGiven)
{
    // A check that does nothing more once dropped (a tick's) gives way to any input, which then
    // acts on what the user saw: nothing changed it.
    Server.InjectFault(QStringLiteral("ServerName"), TTestFault::Delay(60000));
    int InsideClicks = 0;
    QObject::connect(Inside, &QPushButton::clicked, [&] { ++InsideClicks; });
    {
        const TDroppableWork Check([](const QWidget*) { return true; }, dhEnds);
        WhenServerHolds(Server, [&] { Click(Inside); });
        EXPECT_THROW(Proxy->ServerName(), ECallDropped);
        EXPECT_EQ(InsideClicks, 0);
    }
    ASSERT_TRUE(RunEventsUntil([] { return !InputHeld(); }));
    EXPECT_EQ(InsideClicks, 1);
    Server.ClearFaults();
}

TEST_F(CallWait, AChangeIsWaitedForToItsEndWhateverTheInput)
{
    // RequestConnect is no query: the work's input cannot drop it.
    Server.InjectFault(QStringLiteral("RequestConnect"), TTestFault::Delay(60000));
    const TDroppableWork Work([](const QWidget*) { return true; });
    WhenServerHolds(Server, [&] {
        Click(Outside);
        Server.AnswerHeld();
    });
    QString Password;
    try {
        Proxy->RequestConnect(QStringLiteral("nikdo"), QStringLiteral("PC"), Password);
    } catch (const ECallDropped&) {
        FAIL() << "a change was dropped";
    } catch (const ESoapError&) {
        // the server's own answer to an unknown user
    }
    EXPECT_FALSE(Work.Dropped());
}

TEST_F(CallWait, EventsPostedBeforeACallsHandlerBeganAreDeliveredWhileTheCallWaits)
{
    // The call is made from a queued call; an event posted after it (as a window's repaint is,
    // when a click shows a page and the page fills itself from a zero timer) comes while the call
    // waits, before the server answers.
    Server.InjectFault(QStringLiteral("ServerName"), TTestFault::Delay(60000));
    bool Delivered = false;
    bool DeliveredBeforeAnswer = false;
    bool Returned = false;
    QObject Context;
    QMetaObject::invokeMethod(&Context, [&] {
        WhenServerHolds(Server, [&] {
            DeliveredBeforeAnswer = Delivered;
            Server.AnswerHeld();
        });
        Proxy->ServerName();
        Returned = true;
    }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(&Context, [&] { Delivered = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(RunEventsUntil([&] { return Returned; }));
    EXPECT_TRUE(DeliveredBeforeAnswer);
}

TEST_F(CallWait, TheApplicationsExitDuringAWaitEndsItOnlyWithTheCallsEnd)
{
    // The exit ends every loop of the thread, the call's wait among them: a query of droppable work
    // is given up, a change is waited for to its answer; neither returns without one.
    bool QueryDropped = false;
    QString ChangeError;
    QTimer::singleShot(0, [&] {
        Server.InjectFault(QStringLiteral("ServerName"), TTestFault::Delay(60000));
        WhenServerHolds(Server, [] { QCoreApplication::exit(0); });
        const TDroppableWork Work([](const QWidget*) { return false; });
        try {
            Proxy->ServerName();
        } catch (const ECallDropped&) {
            QueryDropped = true;
        }
    });
    QCoreApplication::exec();
    EXPECT_TRUE(QueryDropped);

    QTimer::singleShot(0, [&] {
        Server.InjectFault(QStringLiteral("RequestConnect"), TTestFault::Delay(60000));
        WhenServerHolds(Server, [this] {
            QCoreApplication::exit(0);
            Server.AnswerHeld();
        });
        QString Password;
        try {
            Proxy->RequestConnect(QStringLiteral("nikdo"), QStringLiteral("PC"), Password);
            ChangeError = QStringLiteral("(none)");
        } catch (const ESoapError& Error) {
            ChangeError = QString::fromUtf8(Error.what());
        }
    });
    QCoreApplication::exec();
    // The server's own answer to an unknown user, not a value never read.
    EXPECT_FALSE(ChangeError.isEmpty());
    EXPECT_FALSE(ChangeError.contains(QStringLiteral("TSoapValue"))) << ChangeError.toStdString();
}

TEST_F(CallWait, AJobRunsOnTheCallThreadAfterTheCallsBeforeItAndTellsItsEndOnTheWindowsThread)
{
    std::atomic<bool> OnWindowThread {true};
    QString Name;
    bool Ended = false;
    const auto Job = StartControllerJob(
        Proxy,
        [&](LumerixController& Lumerix) {
            OnWindowThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            Name = Lumerix.ServerName();
        },
        [&](std::exception_ptr Error) {
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
            EXPECT_FALSE(Error);
            Ended = true;
        });
    ASSERT_TRUE(Job);
    EXPECT_FALSE(Ended);  // never before StartControllerJob returned
    ASSERT_TRUE(RunEventsUntil([&] { return Ended; }));
    EXPECT_FALSE(OnWindowThread);
    EXPECT_FALSE(Name.isEmpty());
}

TEST_F(CallWait, AnAbortedJobEndsWithoutWaitingForTheServerAndItsLaterCallsFail)
{
    Server.InjectFault(QStringLiteral("ServerName"), TTestFault::Delay(60000));
    bool SecondAsked = false;
    std::exception_ptr Failure;
    bool Ended = false;
    const auto Job = StartControllerJob(
        Proxy,
        [&](LumerixController& Lumerix) {
            try {
                Lumerix.ServerName();
            } catch (const ECallDropped&) {
            }
            SecondAsked = true;
            Lumerix.ServerIp();
        },
        [&](std::exception_ptr Error) {
            Failure = Error;
            Ended = true;
        });
    ASSERT_TRUE(RunEventsUntil([&] { return Server.HeldCalls() == 1; }));
    Job->Abort();
    ASSERT_TRUE(RunEventsUntil([&] { return Ended; }));
    EXPECT_TRUE(SecondAsked);
    ASSERT_TRUE(Failure);
    EXPECT_THROW(std::rethrow_exception(Failure), ECallDropped);
    EXPECT_EQ(Server.Calls(QStringLiteral("ServerIp")).size(), 0u);
}
