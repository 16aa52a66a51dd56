#include "foundation/FileLock.h"

#include "foundation/EventDelivery.h"
#include "tests/support/LockHolderProcess.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

class FileLockTest : public testing::Test
{
protected:
    void TearDown() override
    {
        SetKeptWriteGate({});
        FinishLockedWrites(0);
    }
};

// A kept write that the window's gate holds ("not now", as while a login runs) waits for the timer
// after the gate lets it.
TEST_F(FileLockTest, AKeptWriteWaitsWhileTheGateSaysNotNow)
{
    int Asked = 0;
    int RanAt = -1;
    SetKeptWriteGate([&Asked] { return ++Asked > 2; });
    RetryLockedWrite(QStringLiteral("brána"), [&Asked, &RanAt](bool) {
        RanAt = Asked;
        return TLockedWriteResult {true, QString()};
    });
    ASSERT_TRUE(RunEventsUntil([] { return !LockedWritesPending(); }));
    EXPECT_EQ(RanAt, 3);
}

// A kept write never runs inside a nested loop (a dialog's or message box's event loop, or a loop
// of the console's own such as a progress run): the timers that come meanwhile pass it by, and it
// runs once the loop has ended.
TEST_F(FileLockTest, AKeptWriteWaitsUntilNoNestedLoopRuns)
{
    const struct
    {
        const char* Name;
        // Runs the events until Done answers true, inside a nested loop.
        std::function<void(const std::function<bool()>& Done)> Nested;
    } Cases[] = {
        {"event loop",
            [](const std::function<bool()>& Done) {
                QEventLoop Loop;
                QTimer Check;
                QObject::connect(&Check, &QTimer::timeout, &Loop, [&Loop, &Done] {
                    if (Done())
                        Loop.quit();
                });
                Check.start(10);
                QTimer::singleShot(60000, &Loop, &QEventLoop::quit);  // a hang only
                Loop.exec();
            }},
        {"loop of the console's own",
            [](const std::function<bool()>& Done) {
                const TNestedLoop Marked;
                RunEventsUntil(Done);
            }},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        int Asked = 0;
        bool Ran = false;
        SetKeptWriteGate([&Asked] {
            ++Asked;
            return true;
        });
        RetryLockedWrite(QStringLiteral("vnořená smyčka"), [&Ran](bool) {
            Ran = true;
            return TLockedWriteResult {true, QString()};
        });
        Case.Nested([&Asked, &Ran] { return Asked >= 3 || Ran; });
        EXPECT_GE(Asked, 3);
        EXPECT_FALSE(Ran);
        ASSERT_TRUE(RunEventsUntil([] { return !LockedWritesPending(); }));
        EXPECT_TRUE(Ran);
    }
}
