#include "foundation/Fiber.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

// Built twice: linked to the foundation library, and with foundation/Fiber.cpp compiled into the
// test program itself (tests/foundation/CMakeLists.txt), as a static link of the console has it.

namespace {

// Counts its destruction.
struct TCounted
{
    int& Count;
    ~TCounted() { ++Count; }
};

// Waits in its destructor, as cleanup that asks the server does.
struct TWaitsWhenDestroyed
{
    int& Count;
    ~TWaitsWhenDestroyed()
    {
        TFiber::Current()->Yield();
        ++Count;
    }
};

}  // namespace

TEST(Fiber, AFiberDestroyedWhileItWaitsRunsTheDestructorsOfItsFrames)
{
    int Destroyed = 0;
    bool WentOn = false;
    int Ran = 0;
    {
        TFiber Fiber([&] {
            const TCounted Outer {Destroyed};
            try {
                const TCounted Inner {Destroyed};
                const TWaitsWhenDestroyed Waits {Destroyed};
                const auto Held = std::make_unique<std::vector<int>>(1000);  // a leak if never freed
                TFiber::Current()->Yield();
                WentOn = true;
            } catch (...) {
                throw;
            }
            WentOn = true;
        });
        Fiber.Resume();
        ASSERT_FALSE(Fiber.Ended());
        const TFiber NeverResumed([&] { ++Ran; });
    }
    EXPECT_EQ(Destroyed, 3);
    EXPECT_FALSE(WentOn);
    EXPECT_EQ(Ran, 0);
}

TEST(Fiber, AnUnwindingThatCodeSwallowsIsThrownAgainAtItsNextWait)
{
    int Destroyed = 0;
    int Swallowed = 0;
    {
        TFiber Fiber([&] {
            const TCounted Outer {Destroyed};
            try {
                TFiber::Current()->Yield();
            } catch (...) {
                ++Swallowed;
            }
            TFiber::Current()->Yield();
            ++Swallowed;
        });
        Fiber.Resume();
    }
    EXPECT_EQ(Swallowed, 1);
    EXPECT_EQ(Destroyed, 1);
}

namespace {

// A frame larger than a fiber's whole stack and its guard, written at its lowest byte only.
[[gnu::noinline]] void WriteBelowTheStack()
{
    volatile char Frame[TFiber::kStackBytes + 2 * TFiber::kGuardBytes];
    Frame[0] = 1;
    static_cast<void>(Frame[0]);
}

// Runs the large frame on the highest of several stacks: stacks made one after another lie next to
// each other, so that below that one lies another's memory, which is writable.
void RunLargeFrameAboveOtherStacks()
{
    constexpr int kCount = 12;
    std::vector<std::unique_ptr<TFiber>> Fibers;
    std::vector<const char*> Tops(kCount, nullptr);
    int Chosen = -1;
    for (int Each = 0; Each < kCount; ++Each) {
        Fibers.push_back(std::make_unique<TFiber>([&Tops, &Chosen, Each] {
            const char Mark = 0;
            Tops[Each] = &Mark;
            TFiber::Current()->Yield();
            if (Chosen == Each)
                WriteBelowTheStack();
        }));
        Fibers.back()->Resume();
    }
    Chosen = int(std::max_element(Tops.begin(), Tops.end(), std::less<>()) - Tops.begin());
    Fibers[Chosen]->Resume();
}

}  // namespace

TEST(FiberDeathTest, AFrameLargerThanTheGuardFaultsInsteadOfWritingBelowTheStack)
{
    EXPECT_DEATH(RunLargeFrameAboveOtherStacks(), "");
}

TEST(FiberDeathTest, SwitchesAreToldToTheSanitizerWithoutItsStandInsWarning)
{
    // A new process, so that a warning the sanitizer gives once is given here.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            {
                TFiber Fiber([] { TFiber::Current()->Yield(); });
                Fiber.Resume();
                Fiber.Resume();
            }
            std::exit(0);
        },
        testing::ExitedWithCode(0), testing::Not(testing::HasSubstr("swapcontext")));
}
