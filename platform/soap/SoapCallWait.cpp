#include "platform/soap/SoapCallWait.h"

#include <QCoreApplication>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// Blocks the calling thread until the exchange has ended; nothing is ever dropped.
class TBlockingWait : public ISoapCallWait
{
public:
    void Admit() override {}

    void Wait(TSoapPendingCall& Call, bool) override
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
        std::unique_lock Lock(Signal->Mutex);
        Signal->Ended.wait(Lock, [&] { return Signal->Done; });
    }
};

TBlockingWait Blocking;
ISoapCallWait* Installed = nullptr;

}  // namespace

ISoapCallWait& SoapCallWait()
{
    const QCoreApplication* Application = QCoreApplication::instance();
    if (Installed && Application && QThread::currentThread() == Application->thread())
        return *Installed;
    return Blocking;
}

ISoapCallWait& BlockingSoapCallWait()
{
    return Blocking;
}

void SetSoapCallWait(ISoapCallWait* Wait)
{
    Installed = Wait;
}
