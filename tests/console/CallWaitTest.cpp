// How the window's thread waits for a server call: the exchange runs on the proxy's call thread
// while the window's loop goes on, the user's input to a kept control waits and comes after to that
// control while other input is dropped with a beep, windows opened inside a wait get their own
// input, and work that input may drop gives its queries up.
#include "console/soap/ControllerFactory.h"
#include "platform/soap/SoapError.h"
#include "tests/console/WindowWork.h"
#include "tests/server/TestServer.h"
#include "ui/forms/CallWait.h"

#include "ui/forms/TxForm.h"
#include "ui/style/SystemBeep.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QWheelEvent>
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
        Layout = new QVBoxLayout(&Window);
        Layout->addWidget(Inside);
        Layout->addWidget(Outside);
        Window.resize(200, 300);
        Window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Window));
        // "venku" stands for the window's navigation, which no waiting work changes.
        SetWaitInput(Outside, wiKept);
        SetBeepFunction([this] { ++Beeps; });
    }
    ~CallWait() override { SetBeepFunction({}); }

    // A click on Button as a display delivers it: to the window first.
    void Click(QPushButton* Button)
    {
        QTest::mouseClick(Window.windowHandle(), Qt::LeftButton, {},
            Button->mapTo(&Window, Button->rect().center()));
    }

    // A turn of the wheel at Position of the window, as a display delivers it.
    void Wheel(QPoint Position)
    {
        QWheelEvent Turn(QPointF(Position), Window.mapToGlobal(QPointF(Position)), QPoint(),
            QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(Window.windowHandle(), &Turn);
    }

    TTestServer Server;
    std::shared_ptr<LumerixController> Proxy = CreateControllerProxy(false, Server.Url());
    QWidget Window;
    QVBoxLayout* Layout = nullptr;
    int Beeps = 0;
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
    EXPECT_EQ(Beeps, 2);  // the click inside and the key
    // Input after the wait acts as usual.
    Click(Inside);
    EXPECT_EQ(Order.back(), QStringLiteral("inside"));
}

TEST_F(CallWait, AHeldClickIsDroppedWithABeepWhenItsControlNoLongerStandsWhereItWasClicked)
{
    // The waiting work puts the kept control above the other one, which lies now where the kept
    // one was clicked and must not get the click.
    Server.InjectFault(QStringLiteral("ServerName"), TTestFault::Delay(60000));
    int InsideClicks = 0;
    int OutsideClicks = 0;
    QObject::connect(Inside, &QPushButton::clicked, [&] { ++InsideClicks; });
    QObject::connect(Outside, &QPushButton::clicked, [&] { ++OutsideClicks; });
    const QPoint Where = Outside->mapTo(&Window, Outside->rect().center());
    WhenServerHolds(Server, [&] {
        Click(Outside);
        Layout->removeWidget(Outside);
        Layout->insertWidget(0, Outside);
        Layout->activate();
        Server.AnswerHeld();
    });
    Proxy->ServerName();
    ASSERT_TRUE(RunEventsUntil([] { return !InputHeld(); }));
    ASSERT_NE(Window.childAt(Where), Outside);
    EXPECT_EQ(OutsideClicks, 0);
    EXPECT_EQ(InsideClicks, 0);
    EXPECT_EQ(Beeps, 1);
}

TEST_F(CallWait, AHeldClickOnAViewLandsOnlyOnTheRowThatWasUnderIt)
{
    // The waiting work fills the list anew: with the same rows the click comes to the row clicked;
    // with a row put above it, the row under the point is another one and the click is dropped.
    struct TCase
    {
        const char* Name;
        QStringList Refilled;
        QString Chosen;
        int Beeps;
    };
    const TCase Cases[] = {
        {"the same rows", {"Brno", "Praha", "Zlín"}, "Praha", 0},
        {"a row put above", {"Aš", "Brno", "Praha", "Zlín"}, "", 1},
    };
    auto* List = new QListWidget;
    Layout->addWidget(List);
    List->show();
    Layout->activate();
    SetWaitInput(List, wiKept);
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Beeps = 0;
        List->clear();
        List->addItems({"Brno", "Praha", "Zlín"});
        List->setCurrentRow(-1);
        const QPoint Praha = List->viewport()->mapTo(&Window, List->visualItemRect(List->item(1)).center());
        Server.InjectFault(QStringLiteral("ServerName"), TTestFault::Delay(60000).Times(1));
        WhenServerHolds(Server, [&] {
            QTest::mouseClick(Window.windowHandle(), Qt::LeftButton, {}, Praha);
            List->clear();
            List->addItems(Case.Refilled);
            List->setCurrentRow(-1);
            Server.AnswerHeld();
        });
        Proxy->ServerName();
        ASSERT_TRUE(RunEventsUntil([] { return !InputHeld(); }));
        EXPECT_EQ(List->currentItem() ? List->currentItem()->text() : QString(), Case.Chosen);
        EXPECT_EQ(Beeps, Case.Beeps);
    }
}

TEST_F(CallWait, AKeyHeldForAKeptFieldGoesToThatFieldWhenTheWorkMovedTheFocusMeanwhile)
{
    auto* Field = new QLineEdit;
    auto* Other = new QLineEdit;
    Layout->addWidget(Field);
    Layout->addWidget(Other);
    Field->show();
    Other->show();
    SetWaitInput(Field, wiKept);
    SetWaitInput(Other, wiKept);
    Window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
    Field->setFocus();
    ASSERT_TRUE(Field->hasFocus());
    Server.InjectFault(QStringLiteral("ServerName"), TTestFault::Delay(60000));
    WhenServerHolds(Server, [&] {
        QTest::keyClick(Window.windowHandle(), Qt::Key_X);
        Other->setFocus();  // as a page that moves the focus to its list once it is filled
        Server.AnswerHeld();
    });
    Proxy->ServerName();
    ASSERT_TRUE(RunEventsUntil([] { return !InputHeld(); }));
    EXPECT_EQ(Field->text(), QStringLiteral("x"));
    EXPECT_EQ(Other->text(), QString());
    EXPECT_EQ(Beeps, 0);
}

TEST_F(CallWait, TheWheelOverContentDuringAWaitIsDroppedWithOneBeepForARunOfTurns)
{
    Server.InjectFault(QStringLiteral("ServerName"), TTestFault::Delay(60000));
    const QPoint Over = Inside->mapTo(&Window, Inside->rect().center());
    int BeepsAfterTurns = -1;
    WhenServerHolds(Server, [&] {
        for (int Turn = 0; Turn < 3; ++Turn)
            Wheel(Over);
        BeepsAfterTurns = Beeps;
        Click(Inside);
        Server.AnswerHeld();
    });
    Proxy->ServerName();
    ASSERT_TRUE(RunEventsUntil([] { return !InputHeld(); }));
    EXPECT_EQ(BeepsAfterTurns, 1);
    EXPECT_EQ(Beeps, 2);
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
        Server.InjectFault(QStringLiteral("ServerName"), TTestFault::Delay(60000).Times(1));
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
    // The server still holds the dropped query: it lets it go, so that the change below is the
    // call it holds.
    Server.ClearFaults();
    ASSERT_TRUE(RunEventsUntil([this] { return Server.HeldCalls() == 0; }));

    QTimer::singleShot(0, [&] {
        Server.InjectFault(QStringLiteral("RequestConnect"), TTestFault::Delay(60000).Times(1));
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
    // The server's own answer to an unknown user, neither a time-out nor a value never read.
    EXPECT_TRUE(ChangeError.contains(QStringLiteral("Uživatel nikdo nemá povolen vzdálený přístup")))
        << ChangeError.toStdString();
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
