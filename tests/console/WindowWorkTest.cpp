#include "tests/console/WindowWork.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// An action given as the display gives input owns what it holds until it has returned, also
// when it waits with QTest's wait, which runs the deferred deletions (the test build's address
// checker sees a use of freed memory otherwise).
TEST(GiveAsTheDisplay, AnActionThatWaitsKeepsWhatItHolds)
{
    const auto Read = std::make_shared<int>(0);
    GiveAsTheDisplay([Read, Held = std::make_shared<int>(7)] {
        QTest::qWait(0);
        *Read = *Held;
    });
    ASSERT_TRUE(RunEventsUntil([Read] { return *Read != 0; }));
    EXPECT_EQ(*Read, 7);
}

}  // namespace
