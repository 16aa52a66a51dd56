#include "foundation/Task.h"

#include <QCoreApplication>
#include <QObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

// The application object ends inside the test: a program of its own, without the test main's.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace {

struct TCounted
{
    int& Count;
    bool& CancelledThen;
    ~TCounted()
    {
        ++Count;
        CancelledThen = TaskCancelled();
    }
};

}  // namespace

// A task still waiting when the application object goes is unwound: the destructors of its frames
// run, seeing it cancelled, and what it holds is freed (leak detection sees the rest).
TEST(TaskEnd, ATaskStillWaitingWhenTheApplicationEndsUnwindsItsStack)
{
    int Destroyed = 0;
    bool CancelledThen = false;
    bool WentOn = false;
    {
        int Argc = 1;
        char Name[] = "TaskEndTest";
        char* Argv[] = {Name, nullptr};
        QCoreApplication Application(Argc, Argv);
        QObject Host;
        QTimer::singleShot(0, &Host, [&] {
            RunTask(&Host, tkAction, [&] {
                const TCounted Guard {Destroyed, CancelledThen};
                const auto Held = std::make_unique<std::vector<int>>(1000);
                SuspendTask([](const std::function<void()>&) {});
                WentOn = true;
            });
            QCoreApplication::quit();
        });
        QCoreApplication::exec();
        EXPECT_EQ(LiveTasks(), 1);
        EXPECT_EQ(Destroyed, 0);
    }
    EXPECT_EQ(Destroyed, 1);
    EXPECT_TRUE(CancelledThen);
    EXPECT_FALSE(WentOn);
    EXPECT_EQ(LiveTasks(), 0);
}
