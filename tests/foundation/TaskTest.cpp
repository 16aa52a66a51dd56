#include "foundation/Task.h"

#include "foundation/Log.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

// Runs Body from the event loop of a nested loop (where a task may wait, as in a window's
// handler) and returns once Done says so; a test failure after a minute.
void InLoop(const std::function<void()>& Body, const std::function<bool()>& Done)
{
    QEventLoop Loop;
    QTimer::singleShot(0, &Loop, Body);
    QTimer Check;
    QObject::connect(&Check, &QTimer::timeout, &Loop, [&] {
        if (Done())
            Loop.quit();
    });
    Check.start(1);
    QTimer::singleShot(60000, &Loop, [&] {
        ADD_FAILURE() << "not done within a minute";
        Loop.quit();
    });
    Loop.exec();
}

// What a test wakes by hand: the task waiting on it resumes from the event loop.
struct TGate
{
    std::function<void()> Wake;
    void Wait()
    {
        SuspendTask([this](std::function<void()> Given) { Wake = std::move(Given); });
    }
};

int TaskLocalValue = 0;
[[maybe_unused]] const bool ValueOfEachTask = RegisterTaskLocal(TaskLocalValue);

}  // namespace

TEST(Task, AWaitingTaskGivesTheThreadBackAndGoesOnInOrderWhenWoken)
{
    QObject Host;
    TGate Gate;
    QStringList Steps;
    bool Ended = false;
    InLoop(
        [&] {
            const bool Finished = RunTask(&Host, tkAction, [&] {
                Steps << "before";
                Gate.Wait();
                Steps << "after";
                Ended = true;
            });
            EXPECT_FALSE(Finished);
            Steps << "handler returned";
            EXPECT_EQ(LiveTasks(&Host), 1);
            EXPECT_TRUE(HostWaiting(&Host));
            QTimer::singleShot(5, [&] { Gate.Wake(); });
        },
        [&] { return Ended; });
    EXPECT_EQ(Steps, QStringList({"before", "handler returned", "after"}));
    EXPECT_EQ(LiveTasks(&Host), 0);
    EXPECT_FALSE(HostWaiting(&Host));
}

TEST(Task, CancellingEndsTheWaitAtOnceAndTheTaskRunsSilentToItsEnd)
{
    QObject Host;
    QObject Other;
    TGate Gate;
    bool Cancelled = false;
    bool SilentInside = false;
    bool Ended = false;
    InLoop(
        [&] {
            RunTask(&Host, tkAction, [&] {
                Gate.Wait();
                Cancelled = TaskCancelled();
                SilentInside = SilentMode;
                Gate.Wait();  // a cancelled task never waits again
                Ended = true;
            });
            RunTask(&Other, tkAction, [&] { TGate().Wait(); });
            CancelTasks(&Host);
            EXPECT_TRUE(Ended);  // at once, within the cancel
            EXPECT_FALSE(SilentMode);
            EXPECT_EQ(LiveTasks(&Other), 1);  // another host's task goes on
            CancelTasks(nullptr);
        },
        [&] { return Ended && LiveTasks() == 0; });
    EXPECT_TRUE(Cancelled);
    EXPECT_TRUE(SilentInside);
    // A wake of the ended wait that comes late resumes nothing.
    Gate.Wake();
    QCoreApplication::processEvents();
}

// A container's cancel ends the tasks of the hosts inside it, at any depth, and leaves the others.
TEST(Task, CancellingAContainerEndsTheTasksOfTheHostsInsideIt)
{
    QObject Container;
    QObject Child(&Container);
    QObject Grandchild(&Child);
    QObject Outside;
    std::vector<QObject*> Cancelled;
    InLoop(
        [&] {
            for (QObject* Host : {&Container, &Child, &Grandchild, &Outside})
                RunTask(Host, tkAction, [&Cancelled, Host] {
                    TGate().Wait();
                    if (TaskCancelled())
                        Cancelled.push_back(Host);
                });
            EXPECT_EQ(LiveTasks(&Container), 3);
            CancelTasks(&Container);
            EXPECT_EQ(LiveTasks(&Container), 0);
            EXPECT_EQ(LiveTasks(&Outside), 1);
            CancelTasks(nullptr);
        },
        [&] { return LiveTasks() == 0; });
    EXPECT_EQ(Cancelled, std::vector<QObject*>({&Container, &Child, &Grandchild, &Outside}));
}

TEST(Task, AnActionOfAHostEndsItsBackgroundWork)
{
    QObject Host;
    bool BackgroundCancelled = false;
    InLoop(
        [&] {
            RunTask(&Host, tkBackground, [&] {
                TGate().Wait();
                BackgroundCancelled = TaskCancelled();
            });
            EXPECT_FALSE(HostWaiting(&Host));  // the window's own work refuses no input
            RunTask(&Host, tkAction, [] {});
        },
        [&] { return LiveTasks() == 0; });
    EXPECT_TRUE(BackgroundCancelled);
}

TEST(Task, EachTaskKeepsItsOwnValuesOfTaskLocalVariables)
{
    QObject Host;
    TGate First;
    TGate Second;
    int SeenByFirst = 0;
    int SeenBySecond = 0;
    InLoop(
        [&] {
            TaskLocalValue = 1;
            RunTask(&Host, tkAction, [&] {
                TaskLocalValue = 10;
                First.Wait();
                SeenByFirst = TaskLocalValue;
            });
            EXPECT_EQ(TaskLocalValue, 1);
            RunTask(&Host, tkAction, [&] {
                EXPECT_EQ(TaskLocalValue, 1);  // begins with its starter's value
                TaskLocalValue = 20;
                Second.Wait();
                SeenBySecond = TaskLocalValue;
            });
            EXPECT_EQ(TaskLocalValue, 1);
            First.Wake();
            Second.Wake();
        },
        [&] { return LiveTasks() == 0; });
    EXPECT_EQ(SeenByFirst, 10);
    EXPECT_EQ(SeenBySecond, 20);
    EXPECT_EQ(TaskLocalValue, 1);
}

TEST(Task, ExceptionsBeingHandledStayWithTheTaskThatWaitsInsideItsCatch)
{
    QObject Host;
    TGate Gate;
    QString Rethrown;
    InLoop(
        [&] {
            RunTask(&Host, tkAction, [&] {
                try {
                    try {
                        throw std::runtime_error("first");
                    } catch (const std::runtime_error&) {
                        Gate.Wait();  // waits inside the handler
                        throw;
                    }
                } catch (const std::runtime_error& Error) {
                    Rethrown = QString::fromUtf8(Error.what());
                }
            });
            // Meanwhile the thread throws and handles exceptions of its own.
            try {
                throw std::logic_error("second");
            } catch (const std::logic_error&) {
                EXPECT_EQ(std::uncaught_exceptions(), 0);
            }
            Gate.Wake();
        },
        [&] { return LiveTasks() == 0; });
    EXPECT_EQ(Rethrown, "first");
}

TEST(Task, AWaitOutsideEveryTaskInsideAnEventLoopIsRefused)
{
    bool Refused = false;
    InLoop(
        [&] {
            EXPECT_FALSE(WaitMayBlock());
            try {
                TGate().Wait();
            } catch (const ETaskRequired&) {
                Refused = true;
            }
        },
        [&] { return Refused; });
    EXPECT_TRUE(Refused);
    // Outside every loop nothing else can run: code there runs at once and its waits may block.
    EXPECT_TRUE(WaitMayBlock());
    bool Ran = false;
    EXPECT_TRUE(RunTask(nullptr, tkAction, [&] { Ran = true; }));
    EXPECT_TRUE(Ran);
}

TEST(Task, ATaskStartedInsideAnotherTasksLoopWaitsOnItsOwn)
{
    QObject Outer;
    QObject Inner;
    TGate InnerGate;
    QStringList Steps;
    InLoop(
        [&] {
            RunTask(&Outer, tkAction, [&] {
                // A dialog's loop inside the outer task: its handler is a task of its own.
                QEventLoop Dialog;
                QTimer::singleShot(0, &Dialog, [&] {
                    EXPECT_FALSE(TaskMayWait());  // the outer task may not wait in its dialog
                    RunTask(&Inner, tkAction, [&] {
                        InnerGate.Wait();
                        Steps << "inner";
                        Dialog.quit();
                    });
                    InnerGate.Wake();
                });
                Dialog.exec();
                Steps << "outer";
            });
        },
        [&] { return LiveTasks() == 0; });
    EXPECT_EQ(Steps, QStringList({"inner", "outer"}));
}

TEST(Task, InsideABlockingScopeAWaitOutsideEveryTaskBlocksInsteadOfBeingRefused)
{
    bool Blocks = false;
    InLoop(
        [&] {
            const TBlockingWaits Synchronous;
            Blocks = WaitMayBlock();
        },
        [] { return true; });
    EXPECT_TRUE(Blocks);
    InLoop([&] { Blocks = WaitMayBlock(); }, [] { return true; });
    EXPECT_FALSE(Blocks);
}

// Leaving a host ends its reads and background work; its actions and sends go on. A read holds
// the host's input as an action does.
TEST(Task, LeavingEndsReadsAndBackgroundWorkButNotActionsOrSends)
{
    QObject Page;
    auto* Child = new QObject(&Page);  // a host inside the page counts as the page's
    const struct
    {
        TTaskKind Kind;
        bool Ended;
        bool HoldsInput;
    } Cases[] = {{tkRead, true, true}, {tkBackground, true, false}, {tkAction, false, true},
        {tkSend, false, false}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(int(Case.Kind));
        TGate Gate;
        bool Cancelled = false;
        bool Done = false;
        InLoop(
            [&] {
                RunTask(Child, Case.Kind, [&] {
                    Gate.Wait();
                    Cancelled = TaskCancelled();
                    Done = true;
                });
                EXPECT_EQ(HostWaiting(Child), Case.HoldsInput);
                CancelTasks(&Page, kLeaveTaskKinds);
                EXPECT_EQ(Done, Case.Ended);
                if (!Done)
                    Gate.Wake();
            },
            [&] { return Done; });
        EXPECT_EQ(Cancelled, Case.Ended);
    }
}

// A task that waits for the tasks of a host resumes once the last of them has ended, and at once
// when it is cancelled meanwhile; it never counts itself.
TEST(Task, WaitingForAHostsTasksEndsWhenTheLastEndsOrTheWaiterIsCancelled)
{
    QObject Page;
    QObject Window;
    TGate First;
    TGate Second;
    QStringList Steps;
    InLoop(
        [&] {
            RunTask(&Page, tkSend, [&] {
                First.Wait();
                Steps << "first sent";
            });
            RunTask(&Page, tkAction, [&] {
                Second.Wait();
                Steps << "action done";
            });
            RunTask(&Page, tkAction, [&] {
                // Counts the other two, never itself.
                EXPECT_EQ(LiveTasks(&Page, tkAction | tkSend), 2);
                EXPECT_TRUE(WaitForTasks(&Page, tkAction | tkSend));
                Steps << "read";
            });
            QTimer::singleShot(5, [&] {
                First.Wake();
                QTimer::singleShot(5, [&] { Second.Wake(); });
            });
        },
        [&] { return Steps.size() == 3; });
    EXPECT_EQ(Steps, QStringList({"first sent", "action done", "read"}));

    bool Waited = true;
    bool Ended = false;
    TGate Held;
    InLoop(
        [&] {
            RunTask(&Page, tkSend, [&] { Held.Wait(); });
            RunTask(&Window, tkRead, [&] {
                Waited = WaitForTasks(&Page, tkSend);
                Ended = true;
            });
            CancelTasks(&Window, kLeaveTaskKinds);
            EXPECT_TRUE(Ended);
            EXPECT_EQ(LiveTasks(&Page), 1);
            Held.Wake();
        },
        [&] { return LiveTasks() == 0; });
    EXPECT_FALSE(Waited);
}

// A blocking scope lets only the waits of its own code block: work that starts meanwhile (the
// session's check of a tick in a plug-in's window) is a task that gives the thread back.
TEST(Task, InsideABlockingScopeNewWorkStillRunsAsATaskThatWaits)
{
    TGate Gate;
    bool Finished = true;
    bool Ended = false;
    InLoop(
        [&] {
            const TBlockingWaits Synchronous;
            Finished = RunTask(nullptr, tkBackground, [&] {
                Gate.Wait();
                Ended = true;
            });
            ASSERT_TRUE(Gate.Wake);
            Gate.Wake();
        },
        [&] { return Ended; });
    EXPECT_FALSE(Finished);
    EXPECT_TRUE(Ended);
}

// A task that runs another party's loop counts as a waiting one while it is held: an end that
// waits for it sees it, and a cancel marks it, seen once the loop has returned. Without the hold
// it is on the stack, which no end counts.
TEST(Task, ATaskHeldInALoopOfAnotherPartyCountsAsWaiting)
{
    for (const bool Held : {true, false}) {
        SCOPED_TRACE(Held);
        QObject Host;
        int Counted = -1;
        bool CancelSeen = false;
        InLoop(
            [&] {
                RunTask(&Host, tkAction, [&] {
                    std::optional<TTaskOnHold> Hold;
                    if (Held)
                        Hold.emplace();
                    QEventLoop Other;
                    QTimer::singleShot(0, &Other, [&] {
                        Counted = LiveTasks(&Host, tkAction);
                        CancelTasks(&Host);
                        Other.quit();
                    });
                    Other.exec();
                    Hold.reset();
                    CancelSeen = TaskCancelled();
                });
            },
            [&] { return LiveTasks() == 0; });
        EXPECT_EQ(Counted, Held ? 1 : 0);
        EXPECT_EQ(CancelSeen, Held);
    }
}

// A task that waits for the user (a question) is a live task of its kind, but its host shows
// no wait for a server and refuses no input.
TEST(Task, AWaitForTheUserHoldsNoInput)
{
    QObject Host;
    TGate Gate;
    bool Waiting = true;
    InLoop(
        [&] {
            RunTask(&Host, tkAction, [&] {
                SuspendTask([&](std::function<void()> Wake) { Gate.Wake = std::move(Wake); }, TTaskWait::User);
            });
            Waiting = HostWaiting(&Host);
            EXPECT_EQ(LiveTasks(&Host, tkAction), 1);
            Gate.Wake();
        },
        [&] { return LiveTasks() == 0; });
    EXPECT_FALSE(Waiting);
}
