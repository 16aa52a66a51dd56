#pragma once
#include <functional>

// An exchange with a peer that runs on another thread than its caller's, as the caller waits for
// it. Thread-safe.
class TSoapPendingCall
{
public:
    virtual ~TSoapPendingCall() = default;

    // Notify runs once when the exchange has ended (answered, failed or aborted), on the thread
    // that ends it; at once, on the caller's thread, when it has ended already.
    virtual void WhenFinished(std::function<void()> Notify) = 0;
    // Ends the exchange as soon as it can: the caller no longer waits for its answer. Any thread.
    virtual void Abort() = 0;
};

// Before a call is handed to its exchange: throws ECallDropped when the task that makes it was
// cancelled already (foundation/Task.h).
void AdmitSoapCall();

// Returns once Call has ended. Off the window's thread, and on it where nothing else can run (a
// program's start, a test's own body), the thread blocks; inside a task of the window's thread the
// task gives the thread back to the event loop until then (foundation/Task.h). A task cancelled
// meanwhile stops waiting at once and gets ECallDropped: a query (Query) is aborted, an action
// goes on to its end without anyone waiting. Anywhere else on the window's thread the call is
// refused with ETaskRequired before it is made: no call ever waits in an event loop of its own.
void WaitForSoapCall(TSoapPendingCall& Call, bool Query);
