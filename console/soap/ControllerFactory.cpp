#include "console/soap/ControllerFactory.h"

#include "foundation/EventDelivery.h"
#include "platform/soap/CurlTransport.h"
#include "platform/soap/HTTPRIO.h"
#include "platform/soap/InvokableRegistry.h"
#include "platform/soap/SoapError.h"

#include "platform/soap/SoapCallWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSysInfo>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <typeinfo>
#include <utility>
#include <vector>

void RegisterLumerixController()
{
    static std::once_flag Once;
    std::call_once(Once, [] {
        const std::type_index Type = typeid(LumerixController);
        InvRegistry().RegisterInterface(Type, QStringLiteral("LumerixController"),
            QUuid::fromString(QLatin1StringView(kControllerGuid)),
            QLatin1StringView(kControllerNamespace), QStringLiteral("utf-8"));
        InvRegistry().RegisterDefaultSOAPAction(Type, QLatin1StringView(kControllerSoapAction));
    });
}

namespace {

// The index of the operation that Request calls (its SOAP action's name after "#"); -1 for none.
int OperationOf(const TSoapHttpRequest& Request)
{
    const qsizetype Hash = Request.SoapAction.lastIndexOf('#');
    return Hash < 0 ? -1
                    : FindLumerixControllerOperation(
                        QString::fromLatin1(Request.SoapAction.mid(Hash + 1)));
}

TLumerixControllerCallKind KindOf(int Index)
{
    return Index < 0 ? ckAction : LumerixControllerOperations()[std::size_t(Index)].Kind;
}

// A new watch of an answer of the operation; none for an operation without one.
std::shared_ptr<ISoapAnswerWatch> WatchOf(int Index)
{
    const TSoapAnswerWatchFactory Make
        = Index < 0 ? nullptr : LumerixControllerOperations()[std::size_t(Index)].Watch;
    return Make ? Make() : nullptr;
}

// A query: it changes nothing on the server, so it may be sent again.
bool IsQuery(TLumerixControllerCallKind Kind)
{
    return Kind == ckPoll || Kind == ckRead;
}

// The session's check, which every piece of work lets through and which no count of call ends
// takes in.
bool IsSessionCheck(int Index)
{
    static const int Check = FindLumerixControllerOperation(u"IsRunning");
    return Index == Check;
}

thread_local qint64 WaitedMs = 0;
thread_local quint64 CallsMade = 0;
thread_local quint64 TimedOut = 0;

// Adds the time from its making to its end to WaitedMs.
class TWaitClock
{
public:
    TWaitClock() { FClock.start(); }
    ~TWaitClock() { WaitedMs += FClock.elapsed(); }
    TWaitClock(const TWaitClock&) = delete;
    TWaitClock& operator=(const TWaitClock&) = delete;

private:
    QElapsedTimer FClock;
};

// The failure of one piece of work (see EControllerCallSkipped) and how often its calls met it.
struct TGate
{
    std::optional<ESoapTransportError> Failure;
    int Met = 0;
    std::function<void(int Number)> OnFailure;

    void Reset()
    {
        Failure.reset();
        Met = 0;
    }
    // The exception of a call that the failure stops: the failure itself for the first call of
    // a piece that started failed, EControllerCallSkipped after that.
    [[noreturn]] void Refuse()
    {
        const bool First = Meet() == 1;
        if (First)
            throw *Failure;
        throw EControllerCallSkipped(*Failure);
    }
    int Meet()
    {
        ++Met;
        if (OnFailure)
            OnFailure(Met);
        return Met;
    }
};

// One piece of work handed to a call thread: the exchanges of one call, or a job that makes
// several calls there. Thread-safe.
class TExchange : public TSoapPendingCall
{
public:
    explicit TExchange(std::function<void()> Work = nullptr)
        : FWork(std::move(Work))
    {
    }

    // The work, when it was not given at once. Before the exchange is handed over.
    void SetWork(std::function<void()> Work) { FWork = std::move(Work); }

    void WhenFinished(std::function<void()> Notify) override
    {
        std::unique_lock Lock(FMutex);
        if (!FFinished) {
            FNotify.push_back(std::move(Notify));
            return;
        }
        Lock.unlock();
        Notify();
    }

    void Abort() override
    {
        // The stop runs under the lock, so that it never reaches a transfer that began after
        // this exchange's own ended.
        const std::lock_guard Lock(FMutex);
        FAborted = true;
        if (FStop)
            FStop();
    }

    bool Aborted() const
    {
        const std::lock_guard Lock(FMutex);
        return FAborted;
    }

    // Sets what ends the transfer under way from another thread (none between transfers), unless
    // the exchange was aborted already: false then, and the transfer is not to begin. The look and
    // the setting are one step under the lock, so that no abort falls between them and misses the
    // transfer. The thread that runs the exchange only.
    bool SetStop(std::function<void()> Stop)
    {
        const std::lock_guard Lock(FMutex);
        if (FAborted && Stop)
            return false;
        FStop = std::move(Stop);
        return true;
    }

    // Runs the work on the calling thread (unless the exchange was aborted before it began), keeps
    // what it threw and tells everyone waiting.
    void Run()
    {
        if (Aborted())
            FError = std::make_exception_ptr(ECallDropped());
        else {
            Running = this;
            try {
                FWork();
            } catch (...) {
                FError = std::current_exception();
            }
            Running = nullptr;
        }
        FWork = nullptr;  // what the work holds goes here, on the thread that ran it
        Finish();
    }

    // The failure of the work; null after a success. Read once it has finished.
    std::exception_ptr Error() const { return FError; }
    TSoapValue Value;  // the result of a call's exchange

    // The exchange that the calling thread runs now; null outside every exchange.
    static TExchange* Current() { return Running; }

private:
    void Finish()
    {
        std::vector<std::function<void()>> Notify;
        {
            const std::lock_guard Lock(FMutex);
            FFinished = true;
            FStop = nullptr;
            Notify.swap(FNotify);
        }
        for (const auto& Each : Notify)
            Each();
    }

    static thread_local TExchange* Running;

    std::function<void()> FWork;
    std::exception_ptr FError;
    mutable std::mutex FMutex;
    bool FFinished = false;
    bool FAborted = false;
    std::function<void()> FStop;
    std::vector<std::function<void()>> FNotify;
};

thread_local TExchange* TExchange::Running = nullptr;

// The thread that runs a transport's exchanges, one at a time, in the order they were handed
// over. Ending it aborts what waits in its queue; the exchange under way runs to its end. An
// exchange that holds the last reference to the transport may end the transport on this very
// thread: the thread then goes on alone until its queue is empty and ends itself.
class TCallThread
{
public:
    TCallThread()
        : FShared(std::make_shared<TShared>())
        , FThread(Loop, FShared)
    {
    }

    ~TCallThread()
    {
        {
            const std::lock_guard Lock(FShared->Mutex);
            FShared->Stop = true;
            for (const auto& Waiting : FShared->Queue)
                Waiting->Abort();
        }
        FShared->Wake.notify_all();
        if (OnThread())
            FThread.detach();
        else
            FThread.join();
    }
    TCallThread(const TCallThread&) = delete;
    TCallThread& operator=(const TCallThread&) = delete;

    void Submit(std::shared_ptr<TExchange> Exchange)
    {
        {
            const std::lock_guard Lock(FShared->Mutex);
            FShared->Queue.push_back(std::move(Exchange));
        }
        FShared->Wake.notify_one();
    }

    bool OnThread() const { return std::this_thread::get_id() == FThread.get_id(); }

private:
    struct TShared
    {
        std::mutex Mutex;
        std::condition_variable Wake;
        std::deque<std::shared_ptr<TExchange>> Queue;
        bool Stop = false;
    };

    static void Loop(std::shared_ptr<TShared> Shared)
    {
        for (;;) {
            std::shared_ptr<TExchange> Next;
            {
                std::unique_lock Lock(Shared->Mutex);
                Shared->Wake.wait(Lock, [&] { return Shared->Stop || !Shared->Queue.empty(); });
                if (Shared->Queue.empty())
                    return;
                Next = std::move(Shared->Queue.front());
                Shared->Queue.pop_front();
            }
            Next->Run();
        }
    }

    std::shared_ptr<TShared> FShared;
    std::thread FThread;
};

}  // namespace

// The HTTP transport of the proxies that CreateControllerProxy makes: libcurl's, with the limit of
// each call chosen by its operation's kind, the gates of the pieces of work in front of it, and the
// count of how each operation's calls ended. Every exchange (sending, waiting and reading
// the answer) runs on the transport's own call thread: the window's thread waits for it in its own
// way (SoapCallWait), other threads block. The bookkeeping is shared by those threads under one
// lock; the gates and the limits of TControllerCallTimeout are the window's thread's.
class TControllerTransport : public ISoapTransport
{
public:
    explicit TControllerTransport(const TCurlTransportOptions& Options)
        : FCurl(Options)
        , FOptions(Options)
    {
    }

    TSoapHttpReply Post(const TSoapHttpRequest& Request) override
    {
        TSoapHttpReply Answer;
        Call(Request, [&Answer](TSoapHttpReply&& Reply) {
            Answer = std::move(Reply);
            return TSoapValue();
        });
        return Answer;
    }

    TSoapValue Call(TSoapHttpRequest Request, const TSoapReplyReader& Read) override
    {
        const int Index = OperationOf(Request);
        const TLumerixControllerCallKind Kind = KindOf(Index);
        const bool OwnThread = FThread.OnThread();
        // Only what changes nothing may be sent twice by the transport.
        Request.Resendable = IsQuery(Kind) || IsSessionCheck(Index);
        TGate* Gate = nullptr;
        TCurlTransportOptions Options;
        {
            std::unique_lock Lock(FMutex);
            if (FClosed)
                throw *FClosed;
            // The session's check is the window's own, asked whatever a piece of work met; the
            // jobs of the call thread are pieces of their own.
            Gate = IsSessionCheck(Index) || OwnThread ? nullptr : CurrentGate();
            if (Gate && Gate->Failure) {
                Lock.unlock();
                Gate->Refuse();
            }
            Options = FOptions;
            Options.TimeoutMs = LimitMs(Kind);
            Options.ConnectTimeoutMs = ConnectLimitMs(Kind);
        }
        // A list past its bound is refused while it arrives.
        Options.Watch = WatchOf(Index);
        if (!OwnThread && !IsSessionCheck(Index))
            ++CallsMade;
        const TWaitClock Clock;
        try {
            TSoapValue Value = OwnThread
                ? Exchange(std::move(Request), Read, Options)
                : Hand(std::move(Request), Read, Options, IsQuery(Kind) || IsSessionCheck(Index));
            Ended(Index, true);
            return Value;
        } catch (const ECallDropped&) {
            throw;
        } catch (const ESoapTransportError& Error) {
            Ended(Index, false);
            if (Error.Kind() == ESoapTransportError::tkTimeout && !OwnThread)
                ++TimedOut;
            if (Error.Kind() == ESoapTransportError::tkRefused && Options.Watch)
                Options.Watch->Refuse();
            if (Error.Kind() == ESoapTransportError::tkTooLarge
                || Error.Kind() == ESoapTransportError::tkRefused)
                throw;
            const std::lock_guard Lock(FMutex);
            // A user's action stops at a time-out only: a failure that ends at once costs no wait,
            // and the action may go on with its next step. A time-out says nothing
            // of the session: the session's check of the next tick tells whether the server lives.
            if (Gate && (Gate == &FBatchGate || Error.Kind() == ESoapTransportError::tkTimeout)) {
                Gate->Failure = Error;
                Gate->Meet();
            }
            throw;
        } catch (const ESoapError&) {
            // The server answered, if only with a fault or an answer that could not be read.
            Ended(Index, false);
            throw;
        }
    }

    // Runs Job on the call thread as an exchange of its own.
    std::shared_ptr<TSoapPendingCall> Start(std::function<void()> Job)
    {
        auto Work = std::make_shared<TExchange>(std::move(Job));
        {
            const std::lock_guard Lock(FMutex);
            std::erase_if(FJobs, [](const std::weak_ptr<TExchange>& Each) { return Each.expired(); });
            FJobs.push_back(Work);
        }
        FThread.Submit(Work);
        return Work;
    }

    // The limit of a call of that kind now. REQUIRES: FMutex is held.
    int LimitMs(TLumerixControllerCallKind Kind) const
    {
        int Limit = std::min(CallKindTimeoutMs(Kind), FOptions.TimeoutMs);
        if (FCapMs > 0)
            Limit = std::min(Limit, FCapMs);
        return Limit;
    }
    int ConnectLimitMs(TLumerixControllerCallKind Kind) const
    {
        return std::min(FOptions.ConnectTimeoutMs, LimitMs(Kind));
    }

    TControllerCallEnds CallEnds() const
    {
        const std::lock_guard Lock(FMutex);
        return FEnds;
    }

    // Guards what follows, which the window's thread and the call thread share.
    mutable std::mutex FMutex;
    // The failure every call meets once the proxy's session is known lost.
    std::optional<ESoapTransportError> FClosed;
    // The limit of a TControllerCallTimeout; 0 for none.
    int FCapMs = 0;
    // The gate of the batches (how many live) and that of the current outermost delivery.
    int FBatches = 0;
    TGate FBatchGate;
    TGate FDeliveryGate;
    quint64 FDelivery = 0;  // the outermost delivery of FDeliveryGate
    TControllerCallEnds FEnds;  // how the calls ended, by operation

private:
    // REQUIRES: FMutex is held.
    TGate* CurrentGate()
    {
        if (FBatches > 0)
            return &FBatchGate;
        const quint64 Delivery = OutermostDelivery();
        if (Delivery == 0)
            return nullptr;
        if (Delivery != FDelivery) {
            FDelivery = Delivery;
            FDeliveryGate.Reset();
        }
        return &FDeliveryGate;
    }

    void AbortJobs()
    {
        std::vector<std::shared_ptr<TExchange>> Jobs;
        {
            const std::lock_guard Lock(FMutex);
            for (const std::weak_ptr<TExchange>& Each : FJobs)
                if (std::shared_ptr<TExchange> Job = Each.lock())
                    Jobs.push_back(std::move(Job));
            FJobs.clear();
        }
        for (const auto& Job : Jobs)
            Job->Abort();
    }

    // A call of operation Index ended: Answered, with its result, or failed.
    void Ended(int Index, bool Answered)
    {
        if (Index < 0 || IsSessionCheck(Index))
            return;
        const std::lock_guard Lock(FMutex);
        std::vector<quint64>& Count = Answered ? FEnds.Answered : FEnds.Failed;
        if (Count.empty()) {
            FEnds.Answered.resize(LumerixControllerOperations().size());
            FEnds.Failed.resize(LumerixControllerOperations().size());
        }
        ++Count[std::size_t(Index)];
        if (Answered)
            FEnds.LastAnswered = Index;
    }

    // Hands the exchange to the call thread and waits for it the calling thread's way.
    TSoapValue Hand(TSoapHttpRequest Request, const TSoapReplyReader& Read,
        const TCurlTransportOptions& Options, bool Query)
    {
        ISoapCallWait& Wait = SoapCallWait();
        Wait.Admit();
        // What the jobs under way would bring is older than the window's call: they give way.
        const QCoreApplication* Application = QCoreApplication::instance();
        if (Application && QThread::currentThread() == Application->thread())
            AbortJobs();
        auto Pending = std::make_shared<TExchange>();
        // The work owns its request and reader: it may outlive a caller that stopped waiting.
        Pending->SetWork([this, Request = std::move(Request), Read, Options]() mutable {
            TExchange* Exchanging = TExchange::Current();
            Exchanging->Value = Exchange(std::move(Request), Read, Options);
        });
        FThread.Submit(Pending);
        Wait.Wait(*Pending, Query);
        if (const std::exception_ptr Error = Pending->Error())
            std::rethrow_exception(Error);
        return std::move(Pending->Value);
    }

    // One exchange on the call thread: the transfer, which an abort of the exchange under way
    // ends, and the reading of the answer.
    TSoapValue Exchange(TSoapHttpRequest Request, const TSoapReplyReader& Read,
        const TCurlTransportOptions& Options)
    {
        TExchange* Current = TExchange::Current();
        FCurl.SetOptions(Options);
        FCurl.ClearAbort();
        if (Current && !Current->SetStop([this] { FCurl.Abort(); }))
            throw ECallDropped();
        TSoapHttpReply Reply;
        try {
            Reply = FCurl.Post(Request);
        } catch (const ESoapTransportError&) {
            if (Current)
                Current->SetStop(nullptr);
            if (Current && Current->Aborted())
                throw ECallDropped();
            throw;
        }
        if (Current)
            Current->SetStop(nullptr);
        Request.Body.clear();  // sent: not kept while the answer is read
        return Read(std::move(Reply));
    }

    TCurlSoapTransport FCurl;
    TCurlTransportOptions FOptions;  // the transport's own limits
    std::vector<std::weak_ptr<TExchange>> FJobs;  // the jobs handed over, under FMutex
    // Last, so that it ends first: the exchange under way still finds the members above.
    TCallThread FThread;
};

namespace {

int CallTimeoutMs = kCallTimeoutActionMs;
int CallKindScale = 1000;  // permille

// The transport of Controller when it is a proxy of CreateControllerProxy over HTTP; RIO keeps it.
TControllerTransport* TransportOf(const LumerixController* Controller, std::shared_ptr<THTTPRIO>& RIO)
{
    const auto* Proxy = dynamic_cast<const TLumerixControllerProxy*>(Controller);
    if (!Proxy || !Proxy->RIO())
        return nullptr;
    auto* Transport = dynamic_cast<TControllerTransport*>(&Proxy->RIO()->Transport());
    if (Transport)
        RIO = Proxy->RIO();
    return Transport;
}

}  // namespace

qint64 ControllerWaitMs()
{
    return WaitedMs;
}

quint64 ControllerCallsMade()
{
    return CallsMade;
}

quint64 ControllerTimeOuts()
{
    return TimedOut;
}

void SetControllerCallTimeoutMs(int Milliseconds)
{
    CallTimeoutMs = Milliseconds;
}

int ControllerCallTimeoutMs()
{
    return CallTimeoutMs;
}

void SetCallKindTimeoutScale(int Permille)
{
    CallKindScale = Permille;
}

namespace {

int UnscaledTimeoutMs(TLumerixControllerCallKind Kind)
{
    switch (Kind) {
    case ckQuick:
    case ckPoll:
        return kCallTimeoutQuickMs;
    case ckRead:
        return kCallTimeoutReadMs;
    case ckAction:
        return kCallTimeoutActionMs;
    case ckServerWork:
        return kCallTimeoutServerWorkMs;
    case ckDownloadBlock:
        return kCallTimeoutDownloadBlockMs;
    case ckUploadPart:
        return kCallTimeoutUploadPartMs;
    }
    return kCallTimeoutActionMs;
}

}  // namespace

int CallKindTimeoutMs(TLumerixControllerCallKind Kind)
{
    return int(qint64(UnscaledTimeoutMs(Kind)) * CallKindScale / 1000);
}

int ControllerCallLimitMs(const LumerixController* Controller, QStringView Operation)
{
    std::shared_ptr<THTTPRIO> RIO;
    const TControllerTransport* Transport = TransportOf(Controller, RIO);
    if (!Transport)
        return 0;
    const std::lock_guard Lock(Transport->FMutex);
    return Transport->LimitMs(KindOf(FindLumerixControllerOperation(Operation)));
}

int ControllerConnectLimitMs(const LumerixController* Controller, QStringView Operation)
{
    std::shared_ptr<THTTPRIO> RIO;
    const TControllerTransport* Transport = TransportOf(Controller, RIO);
    if (!Transport)
        return 0;
    const std::lock_guard Lock(Transport->FMutex);
    return Transport->ConnectLimitMs(KindOf(FindLumerixControllerOperation(Operation)));
}

QString ControllerEndpointUrl(bool Https, const QString& Host, int Port)
{
    return (Https ? QStringLiteral("https://") : QStringLiteral("http://")) + Host + u':'
        + QString::number(Port) + QStringLiteral("/soap/AppServerController");
}

std::shared_ptr<LumerixController> CreateControllerProxy(
    bool UseWSDL, const QString& Addr, std::shared_ptr<THTTPRIO> HTTPRIO)
{
    RegisterLumerixController();
    QString Address = Addr;
    if (Address.isEmpty())
        Address = QStringLiteral("http://") + QSysInfo::machineHostName() + u':'
            + QString::number(kControllerDefaultPort)
            + (UseWSDL ? QStringLiteral("/wsdl/LumerixController")
                       : QStringLiteral("/soap/LumerixController"));
    if (!HTTPRIO) {
        TCurlTransportOptions Options;
        Options.TimeoutMs = CallTimeoutMs;
        Options.ConnectTimeoutMs = std::min(Options.ConnectTimeoutMs, CallTimeoutMs);
        HTTPRIO = std::make_shared<THTTPRIO>(std::make_shared<TControllerTransport>(Options));
    }
    if (UseWSDL) {
        HTTPRIO->SetWSDLLocation(Address);
        HTTPRIO->SetService(QLatin1StringView(kControllerService));
        HTTPRIO->SetPort(QLatin1StringView(kControllerPort));
    } else {
        HTTPRIO->SetURL(Address);
    }
    return std::make_shared<TLumerixControllerProxy>(std::move(HTTPRIO));
}

void CloseControllerProxy(const LumerixController* Controller, const ESoapTransportError& Error)
{
    std::shared_ptr<THTTPRIO> RIO;
    if (TControllerTransport* Transport = TransportOf(Controller, RIO)) {
        const std::lock_guard Lock(Transport->FMutex);
        Transport->FClosed = Error;
    }
}

TControllerCallTimeout::TControllerCallTimeout(
    const LumerixController* Controller, int Milliseconds)
    : FTransport(TransportOf(Controller, FRIO))
{
    if (!FTransport)
        return;
    const std::lock_guard Lock(FTransport->FMutex);
    FCapMs = FTransport->FCapMs;
    FTransport->FCapMs = FCapMs > 0 ? std::min(FCapMs, Milliseconds) : Milliseconds;
}

TControllerCallTimeout::~TControllerCallTimeout()
{
    if (!FTransport)
        return;
    const std::lock_guard Lock(FTransport->FMutex);
    FTransport->FCapMs = FCapMs;
}

TControllerCallBatch::TControllerCallBatch(const LumerixController* Controller,
    const ESoapTransportError* Failed, std::function<void(int Number)> OnFailure)
    : FTransport(TransportOf(Controller, FRIO))
{
    if (!FTransport)
        return;
    const std::lock_guard Lock(FTransport->FMutex);
    TGate& Gate = FTransport->FBatchGate;
    if (FTransport->FBatches++ == 0)
        Gate.Reset();
    if (Failed && !Gate.Failure)
        Gate.Failure = *Failed;
    if (OnFailure && !Gate.OnFailure) {
        Gate.OnFailure = std::move(OnFailure);
        FOwnsOnFailure = true;
    }
}

TControllerCallBatch::~TControllerCallBatch()
{
    if (!FTransport)
        return;
    const std::lock_guard Lock(FTransport->FMutex);
    if (FOwnsOnFailure)
        FTransport->FBatchGate.OnFailure = nullptr;
    if (--FTransport->FBatches == 0)
        FTransport->FBatchGate.Reset();
}

TControllerCallEnds ControllerCallEnds(const LumerixController* Controller)
{
    std::shared_ptr<THTTPRIO> RIO;
    const TControllerTransport* Transport = TransportOf(Controller, RIO);
    return Transport ? Transport->CallEnds() : TControllerCallEnds();
}

std::shared_ptr<TSoapPendingCall> StartControllerJob(std::shared_ptr<LumerixController> Controller,
    std::function<void(LumerixController& Lumerix)> Job, std::function<void(std::exception_ptr Error)> Done)
{
    // Done reaches the window's thread as a posted call; it never runs inside this function.
    auto Tell = [Done = std::move(Done)](std::exception_ptr Error) {
        QMetaObject::invokeMethod(QCoreApplication::instance(),
            [Done, Error] { Done(Error); }, Qt::QueuedConnection);
    };
    std::shared_ptr<THTTPRIO> RIO;
    TControllerTransport* Transport = TransportOf(Controller.get(), RIO);
    if (!Transport) {
        std::exception_ptr Error;
        try {
            Job(*Controller);
        } catch (...) {
            Error = std::current_exception();
        }
        Tell(Error);
        return nullptr;
    }
    // The job holds the proxy, which holds the transport: the proxy may end on the call thread
    // (see TCallThread).
    const std::shared_ptr<TSoapPendingCall> Started
        = Transport->Start([Controller, Job = std::move(Job)] { Job(*Controller); });
    const std::weak_ptr<TSoapPendingCall> Watched = Started;
    Started->WhenFinished([Watched, Tell] {
        const std::shared_ptr<TSoapPendingCall> Ended = Watched.lock();
        const auto* Exchange = static_cast<const TExchange*>(Ended.get());
        // An aborted job brings nothing that counts, whatever it made of its dropped call (a
        // page's fetch may have caught it and made a failure to show of it).
        Tell(Exchange && !Exchange->Aborted() ? Exchange->Error()
                                              : std::make_exception_ptr(ECallDropped()));
    });
    return Started;
}
