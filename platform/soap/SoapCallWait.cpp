/*
 * Makes a SOAP call's caller wait for its exchange as its thread allows, either blocking on a
 * condition variable or suspending the current task until WhenFinished wakes it.
 */
#include "platform/soap/SoapCallWait.h"

#include "foundation/Task.h"
#include "platform/soap/SoapError.h"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

void BlockUntilFinished(TSoapPendingCall& Call)
{
    struct TSignal
    {
        std::mutex Mutex;
        std::condition_variable Ended;
        bool Done = false;
    };
    auto Signal = std::make_shared<TSignal>();
    Call.WhenFinished([Signal] {
        const std::lock_guard Lock(Signal->Mutex);
        Signal->Done = true;
        Signal->Ended.notify_all();
    });
    // Locked only after WhenFinished returns: a Notify run at once takes Mutex itself, and the
    // predicate then sees Done.
    std::unique_lock Lock(Signal->Mutex);
    Signal->Ended.wait(Lock, [&] { return Signal->Done; });
}

}  // namespace

void AdmitSoapCall()
{
    if (WaitMayBlock())
        return;
    if (!TaskMayWait())
        throw ETaskRequired();
    if (TaskCancelled())
        throw ECallDropped();
}

void WaitForSoapCall(TSoapPendingCall& Call, bool Query)
{
    if (WaitMayBlock()) {
        BlockUntilFinished(Call);
        return;
    }
    SuspendTask([&Call](std::function<void()> Wake) { Call.WhenFinished(std::move(Wake)); });
    if (TaskCancelled()) {
        if (Query)
            Call.Abort();
        throw ECallDropped();
    }
}
