#pragma once

class QWidget;

// What the input gate (ui/forms/InputGate.h) and its queue of held input know of the server calls
// that the window's thread waits for: the wait's (ui/forms/CallWait.cpp). Main thread.
class IWaitingCalls
{
public:
    virtual ~IWaitingCalls() = default;

    // A call waits now.
    virtual bool Waiting() const = 0;
    // The level of the innermost wait's event loop while it runs (a loop above it was opened inside
    // the wait) and the delivery depth of the handler that waits. Only while Waiting().
    virtual int InnermostLoopLevel() const = 0;
    virtual int InnermostDelivery() const = 0;
    // Input meant for Target (null: the closing of a window) came while the innermost call waits:
    // drops the call's work when the work says so. True when it did.
    virtual bool DropInnermostFor(const QWidget* Target) = 0;
    // One call waits, and the handler that waits for it does nothing more once its work was
    // dropped.
    virtual bool OnlyWaitEndsItsHandler() const = 0;
};
