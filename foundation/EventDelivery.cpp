#include "foundation/EventDelivery.h"

#include "foundation/Task.h"

#include <QThread>

namespace {

thread_local int Depth = 0;
thread_local quint64 Outermost = 0;
thread_local quint64 LastOutermost = 0;
thread_local int MarkedLoops = 0;
thread_local int BaseLoopLevel = 0;  // the main loop's level; 0 where none runs
// A task keeps the outermost delivery it began in: its user action, whichever delivery resumes it.
[[maybe_unused]] const bool OutermostOfEachTask = RegisterTaskLocal(Outermost);
// A loop a task marked (its progress run) is on that task's stack alone: while the task waits, the
// window's input is not nested in it.
[[maybe_unused]] const bool MarkedLoopsOfEachTask = RegisterTaskLocal(MarkedLoops);

}  // namespace

TEventDelivery::TEventDelivery(bool Forwarding)
    : FCounted(!Forwarding)
{
    if (FCounted && Depth++ == 0)
        Outermost = ++LastOutermost;
}

TEventDelivery::~TEventDelivery()
{
    if (FCounted && --Depth == 0)
        Outermost = 0;
}

TNestedLoop::TNestedLoop()
{
    ++MarkedLoops;
}

TNestedLoop::~TNestedLoop()
{
    --MarkedLoops;
}

TMainLoop::TMainLoop()
    : FBaseBefore(BaseLoopLevel)
{
    // exec() enters its loop one level above the caller's.
    BaseLoopLevel = QThread::currentThread()->loopLevel() + 1;
}

TMainLoop::~TMainLoop()
{
    BaseLoopLevel = FBaseBefore;
}

int EventDeliveryDepth()
{
    return Depth;
}

int NestedLoopDepth()
{
    const int Level = QThread::currentThread()->loopLevel();
    return (Level > BaseLoopLevel ? Level - BaseLoopLevel : 0) + MarkedLoops;
}

bool OutermostAction()
{
    return Depth <= 1 && NestedLoopDepth() == 0;
}

quint64 OutermostDelivery()
{
    return Outermost;
}
