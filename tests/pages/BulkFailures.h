#pragma once
// A bulk action of a page (one call of an operation per item of a list) against a server that
// fails at one of its items: it refuses an item's call with its fault, or holds it and goes away,
// and how long the window's thread stood still meanwhile, measured from its event loop.
#include "tests/console/LoopStall.h"
#include "tests/console/WindowWork.h"
#include "tests/pages/ListAtBound.h"
#include "tests/server/TestServer.h"

#include <QElapsedTimer>

#include <functional>
#include <vector>

// How the server fails a bulk action's items: the items (counted from 0 among the calls of the
// operation) whose calls it refuses with its fault, or the item whose call it holds and then goes
// away (the call breaks, later ones find no server).
struct TItemFailure
{
    const char* Name;
    std::vector<int> Refused;
    int GoneAt = -1;  // -1: the server stays
};

// The server refusing the first, a middle and the last of Count items, and going away at the
// middle one. An action that goes on past a refused item meets the three refusals in one run;
// one that stops at the first failure meets each in a run of its own.
inline std::vector<TItemFailure> ItemFailures(int Count, bool GoesOnAfterRefusal)
{
    const int Middle = Count / 2;
    std::vector<TItemFailure> Failures;
    if (GoesOnAfterRefusal) {
        Failures.push_back(
            {"refused at the first, a middle and the last item", {0, Middle, Count - 1}});
    } else {
        Failures.push_back({"refused at the first item", {0}});
        Failures.push_back({"refused at a middle item", {Middle}});
        Failures.push_back({"refused at the last item", {Count - 1}});
    }
    Failures.push_back({"gone part way", {}, Middle});
    return Failures;
}

// Makes Server fail the calls of Operation as Failure says; a refusal carries the fault Text.
inline void InjectItemFailure(
    TTestServer& Server, const QString& Operation, const TItemFailure& Failure, const QString& Text)
{
    // From the last item back: a call that the fault of a later item lets pass reaches those of
    // the earlier items, so that each fault counts every call.
    for (auto Item = Failure.Refused.crbegin(); Item != Failure.Refused.crend(); ++Item)
        Server.InjectFault(Operation, TTestFault::SoapFault(Text).After(*Item).Times(1));
    if (Failure.GoneAt >= 0)
        Server.InjectFault(Operation, TTestFault::Delay(600000).After(Failure.GoneAt).Times(1));
}

// One bulk action's run: the longest stall of the window's thread while it ran, and how long it
// took from its start until the window's work had settled, in ms.
struct TBulkRun
{
    qint64 LongestStallMs = 0;
    qint64 TookMs = 0;
};

// Runs a bulk action against a server that fails as Failure says (none: it serves every call):
// Start gives the action from the window's loop (the fixture's GiveFromLoop), Settle runs the
// window's events until its work has settled; it stops and resumes Stall around work of the test's
// own body that blocks (a look at the server's state), which is not the window's. A server that
// goes away does so once it holds the item's call; the test's own body that takes it down is not
// measured either. A server that never held the call fails the test.
inline TBulkRun RunBulkAction(TTestServer& Server, const TItemFailure* Failure,
    const std::function<void()>& Start, const std::function<void(TLoopStall& Stall)>& Settle)
{
    TLoopStall Stall;
    QElapsedTimer Clock;
    Clock.start();
    Stall.Start();
    Start();
    if (Failure && Failure->GoneAt >= 0) {
        EXPECT_TRUE(RunEventsLongUntil([&Server] { return Server.HeldCalls() == 1; }))
            << "the server held no call of the action";
        Stall.Stop();
        Server.SetDown(true);
        Stall.Resume();
    }
    Settle(Stall);
    Stall.Stop();
    return {Stall.LongestMs(), Clock.elapsed()};
}
