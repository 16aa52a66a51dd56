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

// How a thread waits for the exchanges of its calls. The thread that runs the windows installs a
// wait of its own (SetSoapCallWait): it keeps the windows painting and answering while a call
// waits, and may drop the work a call belongs to. Every other thread blocks.
class ISoapCallWait
{
public:
    virtual ~ISoapCallWait() = default;

    // Before a call is handed to its exchange: throws ECallDropped when the work that makes it
    // was dropped already.
    virtual void Admit() = 0;
    // Returns once Call has ended. Throws ECallDropped when the caller's work was dropped
    // meanwhile, after asking Call to abort. Query: the call only asks the peer something (its
    // answer may be dropped); a change is always waited for to its end.
    virtual void Wait(TSoapPendingCall& Call, bool Query) = 0;
};

// The wait of the calling thread: the installed one on the thread that created the application
// object, the blocking one elsewhere and while none is installed.
ISoapCallWait& SoapCallWait();
// The wait that blocks the calling thread until the exchange has ended, whichever thread it is.
ISoapCallWait& BlockingSoapCallWait();
// Installs the wait of the application object's thread; null restores the blocking one. Wait must
// live until it is replaced. Main thread.
void SetSoapCallWait(ISoapCallWait* Wait);
