#include "tests/console/LoopStall.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

constexpr qint64 kStallMs = 100;

// A handler that runs right after a stall reads it, before any turn of the loop has closed the
// gap: the measuring programs read the longest stall so when the page they wait for is filled.
TEST(LoopStall, AStallIsCountedBeforeTheLoopTurnsAgain)
{
    TLoopStall Stall;
    Stall.Start();
    qint64 ReadRightAfter = -1;
    QEventLoop Loop;
    QTimer::singleShot(0, &Loop, [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(kStallMs));  // the stall measured
        ReadRightAfter = Stall.LongestMs();
        Loop.quit();
    });
    Loop.exec();
    Stall.Stop();
    EXPECT_GE(ReadRightAfter, kStallMs);
    EXPECT_GE(Stall.LongestMs(), kStallMs);
}

}  // namespace
