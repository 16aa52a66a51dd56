/*
 * Tests TSoftCriticalSection, a named lock that a thread may take again and that logs in Czech
 * when it is held past its limit, released by a thread that does not hold it, or waited on. The
 * fixture swaps the tick source for the atomic FTick, so tests move time by adding to it and log
 * lines carry exact millisecond figures. TLogCapture collects the lines that each test compares.
 */
#include "foundation/SoftCriticalSection.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

class SoftCriticalSectionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // FTick is read through this lambda from any thread, hence the atomic.
        SetTickFunction([this] { return FTick.load(); });
    }
    void TearDown() override { SetTickFunction(nullptr); }

    static QString Id(std::uint32_t Thread) { return QString::number(Thread); }

    TLogCapture FLog;
    std::atomic<std::uint64_t> FTick {0};
};

TEST_F(SoftCriticalSectionTest, WarnsOnceWhenTheFinalReleaseComesAfterTheLimit)
{
    const struct
    {
        int HeldMSec;
        bool Warns;
    } Cases[] = {{0, false}, {100, false}, {101, true}, {250, true}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.HeldMSec);
        TSoftCriticalSection Lock(QStringLiteral("TApplicationData.Lock"), 100);
        const QStringList Before = FLog.Lines();
        Lock.Acquire(QStringLiteral("Outer"));
        // Nested acquire: the warning names the outer method and comes once, at the final release,
        // with the whole held time.
        Lock.Acquire(QStringLiteral("Inner"));
        FTick += Case.HeldMSec;
        Lock.Release();
        Lock.Release();
        // Only lines added in this case are compared, because FLog keeps the lines of earlier
        // cases.
        const QStringList Added = FLog.Lines().mid(Before.size());
        if (Case.Warns)
            EXPECT_EQ(Added,
                QStringList {QStringLiteral("WRN: Proces ") + Id(CurrentThreadId())
                    + QStringLiteral(" v metodě Outer zamknul zámek TApplicationData.Lock na ")
                    + QString::number(Case.HeldMSec) + QStringLiteral(" msec")});
        else
            EXPECT_TRUE(Added.isEmpty()) << Added.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(SoftCriticalSectionTest, ReleaseByAThreadThatDoesNotHoldItChangesNothing)
{
    TSoftCriticalSection Lock(QStringLiteral("L"), 1000);
    Lock.Release();  // never taken
    Lock.Acquire(QStringLiteral("Main"));
    std::uint32_t Other = 0;
    std::thread([&] {
        Other = CurrentThreadId();
        // This logs an ERR line naming the other thread and leaves the main thread's hold counted.
        Lock.Release();  // held by the main thread
    }).join();
    Lock.Release();  // the main thread's taking is still counted
    Lock.Release();  // now it is free
    const QString Unlocked = QStringLiteral(" odemknul nezamčený zámek L");
    // Three ERR lines are expected: the release before any acquire, the other thread's release,
    // and the extra release after the lock was freed. The release that matches the acquire logs
    // nothing.
    EXPECT_EQ(FLog.Lines(),
        (QStringList {QStringLiteral("ERR: Proces ") + Id(CurrentThreadId()) + Unlocked,
            QStringLiteral("ERR: Proces ") + Id(Other) + Unlocked,
            QStringLiteral("ERR: Proces ") + Id(CurrentThreadId()) + Unlocked}));
}

// A second thread waits while the main thread holds the lock. The waiter's pauses move the fake
// clock on by 20 ms each; when it reaches ReleaseAt, the pause hands over to the main thread, which
// releases, so the number of lines does not depend on scheduling.
TEST_F(SoftCriticalSectionTest, WaiterReportsEverySecondThenOnceAfterTwentySecondsAndEnters)
{
    const struct
    {
        std::uint64_t ReleaseAt;
        int Warnings;
        bool Error;
    } Cases[] = {{3500, 3, false}, {40000, 19, true}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.ReleaseAt);
        FTick = 0;
        const int LinesBefore = static_cast<int>(FLog.Lines().size());
        std::promise<void> ReleaseWanted;
        std::promise<void> Released;
        std::shared_future<void> ReleasedFuture = Released.get_future().share();
        // The 1000000 ms limit keeps the held-too-long warning out. The lambda is the waiter's
        // pause, and here it only advances FTick by MSec.
        TSoftCriticalSection Lock(QStringLiteral("L"), 1000000, [&](int MSec) {
            // fetch_add returns the old tick, so old plus MSec is the tick after this pause. At
            // ReleaseAt the waiter stays in the pause until the main thread has released, so no
            // later pause can add lines.
            if (FTick.fetch_add(MSec) + MSec == Case.ReleaseAt) {
                ReleaseWanted.set_value();
                ReleasedFuture.wait();
            }
        });
        Lock.Acquire(QStringLiteral("Holder"));
        std::uint32_t Waiter = 0;
        bool Entered = false;
        std::thread WaiterThread([&] {
            Waiter = CurrentThreadId();
            Lock.Acquire(QStringLiteral("Waiter"));
            Entered = true;
            Lock.Release();
        });
        ReleaseWanted.get_future().wait();
        Lock.Release();
        Released.set_value();
        WaiterThread.join();
        EXPECT_TRUE(Entered);

        const QStringList Lines = FLog.Lines().mid(LinesBefore);
        ASSERT_EQ(Lines.size(), Case.Warnings + (Case.Error ? 1 : 0))
            << Lines.join(QLatin1Char('\n')).toStdString();
        const QString Tail = QStringLiteral(" na zámek L od procesu ") + Id(CurrentThreadId())
            + QStringLiteral(" z metody Holder");
        for (int Index = 0; Index < Case.Warnings; ++Index)
            EXPECT_EQ(Lines.at(Index),
                QStringLiteral("WRN: Proces ") + Id(Waiter)
                    + QStringLiteral(" v metodě Waiter čeká ") + QString::number((Index + 1) * 1020)
                    + QStringLiteral(" ms") + Tail);
        if (Case.Error) {
            EXPECT_EQ(Lines.last(),
                QStringLiteral("ERR: Proces ") + Id(Waiter)
                    + QStringLiteral(" v metodě Waiter překročil interval 20 sec při čekání na "
                                     "zámek L od procesu ")
                    + Id(CurrentThreadId()) + QStringLiteral(" z metody Holder"));
        }
    }
}
