#pragma once
// What a page test of a list at its bound needs besides the page fixture.
#include "console/TlxSetup.h"
#include "console/soap/ControllerFactory.h"
#include "tests/console/WindowWork.h"
#include "tests/pages/WindowGaps.h"
#include "ui/controls/TcrNavBar.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>

#include <functional>

// While it lives, the limit of every call is four times its own: a test of a list at its bound
// makes one before its console opens, so that a loaded machine's slow answers of such a list
// (under the sanitizers) reach none of the limits, which only a hang then reaches.
class TWideCallLimits
{
public:
    TWideCallLimits()
        : FSavedMs(ControllerCallTimeoutMs())
    {
        SetControllerCallTimeoutMs(4 * kCallTimeoutReadMs);
        SetCallKindTimeoutScale(4000);
    }
    ~TWideCallLimits()
    {
        SetCallKindTimeoutScale(1000);
        SetControllerCallTimeoutMs(FSavedMs);
    }
    TWideCallLimits(const TWideCallLimits&) = delete;
    TWideCallLimits& operator=(const TWideCallLimits&) = delete;

private:
    int FSavedMs;
};

// How long the window's work at a list's bound may take to settle before a test fails: what a hang
// alone reaches on a loaded machine under the sanitizers (SettleWindow's own minute does not).
inline constexpr int kListAtBoundSettleMs = 4 * 60000;

// Runs the window's events until Done holds, four minutes at most (false then): under the
// sanitizers a loaded machine takes longer than the minute of the window's settling to bring a
// list at its bound and build its rows.
inline bool RunEventsLongUntil(const std::function<bool()>& Done)
{
    const QDeadlineTimer Deadline(4 * 60000);
    while (!Done() && !Deadline.hasExpired())
        RunEventsUntil(Done);
    return Done();
}

// Shows the page of navigation item Item of Window as a click on the navigation bar does and
// returns how long the window's thread stood still at most until Filled held and the window's work
// settled, in ms: TPageFixture::ShowPageStall with the limit of RunEventsLongUntil.
inline qint64 ShowPageStallLong(TlxSetup& Window, int Item, const std::function<bool()>& Filled)
{
    TWindowGaps Gaps;
    EXPECT_TRUE(RunFromLoop([&Window, Item] { Window.NavBar()->SetActiveItem(Item); }));
    EXPECT_TRUE(RunEventsLongUntil(Filled)) << "the page was not filled within four minutes";
    SettleWindow(Window, kListAtBoundSettleMs);
    Gaps.Stop();
    return Gaps.LongestMs();
}
