#pragma once
#include <QtGlobal>

// The nesting of event deliveries and event loops on the calling thread, as the user meets it.
//
// The application object counts every event it delivers while the event's handlers run. A display
// delivers an input event to a top-level window first, and the window hands it on to the widget
// under the pointer or with the focus: that hand-over is one user action, so a delivery to a
// top-level window counts as a forwarding (it adds no depth) and the widget's delivery inside it
// is the outermost one. An event delivered while another one's handler is still on the stack (from
// a dialog's loop, a message box, a progress run's step or processEvents) is nested: the depth then
// is above 1. Code that runs outside every delivery (a program's main before its event loop, a
// test's own body) sees depth 0.
//
// Loops count apart from deliveries, so that a loop opened by code that runs outside every
// delivery is seen too: every event loop above the main one (a dialog's, a message box's), and
// every loop the console runs itself (a progress run, processEvents inside a handler), which marks
// itself with TNestedLoop. The main loop is the application's exec() (TxApplication::exec), or,
// where none runs (a test), the code that runs outside every loop.

// Counts one delivery while it lives. The application object's only.
class TEventDelivery
{
public:
    // Forwarding: the delivery only hands its event on to another receiver (an input event to a
    // top-level window, handed to its widget) and adds no depth.
    explicit TEventDelivery(bool Forwarding = false);
    ~TEventDelivery();
    TEventDelivery(const TEventDelivery&) = delete;
    TEventDelivery& operator=(const TEventDelivery&) = delete;

private:
    bool FCounted;
};

// Marks a loop that the console runs itself (a progress run from its start to its end, a
// processEvents inside a handler) as nested while it lives. Main thread.
class TNestedLoop
{
public:
    TNestedLoop();
    ~TNestedLoop();
    TNestedLoop(const TNestedLoop&) = delete;
    TNestedLoop& operator=(const TNestedLoop&) = delete;
};

// Marks the application's main event loop while it lives (around QCoreApplication::exec): the
// loop level it runs at is the base that nested loops count from.
class TMainLoop
{
public:
    TMainLoop();
    ~TMainLoop();
    TMainLoop(const TMainLoop&) = delete;
    TMainLoop& operator=(const TMainLoop&) = delete;

private:
    int FBaseBefore;
};

// The deliveries on the stack now.
int EventDeliveryDepth();

// The loops on the stack above the main one now: event loops (QEventLoop::exec) above the main
// loop's level and the loops marked with TNestedLoop.
int NestedLoopDepth();

// True when the caller runs as one user action or one tick runs, with no other action's handler
// and no nested loop under it: at most one delivery (its own) and no nested loop on the stack.
bool OutermostAction();

// A number of the outermost delivery on the stack, new for each one (one user action, one tick of
// a timer); 0 outside every delivery.
quint64 OutermostDelivery();
