#include "console/soap/ControllerFactory.h"

#include "console/soap/CallFate.h"
#include "foundation/EventDelivery.h"
#include "foundation/Log.h"
#include "foundation/Task.h"
#include "platform/soap/CurlTransport.h"
#include "platform/soap/HTTPRIO.h"
#include "platform/soap/InvokableRegistry.h"
#include "platform/soap/SoapCallWait.h"
#include "platform/soap/SoapError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSysInfo>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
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

// A new watch of an answer of the operation's list (the count of its items); none for an
// operation that answers none.
std::shared_ptr<ISoapAnswerWatch> WatchOf(int Index)
{
    if (Index < 0)
        return nullptr;
    const TLumerixControllerOperation& Operation = LumerixControllerOperations()[std::size_t(Index)];
    return Operation.Watch ? Operation.Watch() : nullptr;
}

// A new parse of an answer of the operation, with the bounds of its texts and bytes (AnswerParse).
std::shared_ptr<TSoapAnswerParse> ParseOf(int Index)
{
    if (Index < 0)
        return nullptr;
    const TLumerixControllerOperation& Operation = LumerixControllerOperations()[std::size_t(Index)];
    return AnswerParse(Operation.Soap, Operation.Bound);
}

// A query: it changes nothing on the server, so it may be sent again.
bool IsQuery(TLumerixControllerCallKind Kind)
{
    return Kind == ckPoll || Kind == ckRead;
}

// A call that changes the server: its fate matters when its answer is lost or unreadable.
bool Changes(TLumerixControllerCallKind Kind)
{
    return Kind == ckAction || Kind == ckServerWork || Kind == ckUploadPart;
}


// The session's check, which every piece of work lets through and which no count of call ends
// takes in.
bool IsSessionCheck(int Index)
{
    static const int Check = FindLumerixControllerOperation(u"IsRunning");
    return Index == Check;
}

// The logout, which ends the session that the changes under way were sent in.
bool IsLogout(int Index)
{
    static const int Logout = FindLumerixControllerOperation(u"Disconnect");
    return Index == Logout;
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
    bool Batch = false;  // a batch's: it stops at any failure on the transport

    void Reset()
    {
        Failure.reset();
        Met = 0;
    }
    // The exception of a call that the failure stops: the failure itself for the first call of
    // a piece that started failed, EControllerCallSkipped after that (naming Change, the
    // operation of a call that would have changed the server; empty for a query).
    [[noreturn]] void Refuse(const QString& Change)
    {
        const bool First = Meet() == 1;
        if (First)
            throw *Failure;
        throw EControllerCallSkipped(*Failure, Change);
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

// The exchanges that call threads run now, of every transport: the program's end waits for them
// a short while and then ends them (EndControllerCalls).
struct TUnderWay
{
    std::mutex Mutex;
    std::condition_variable Ended;
    std::vector<TExchange*> Running;
};

TUnderWay& UnderWay()
{
    // Never destroyed: a call thread may still end its exchange while the program ends.
    static auto* const All = new TUnderWay;
    return *All;
}

// The threads that run a transport's exchanges: up to Max at once, each with a connection of its
// own, taking the exchanges in the order they were handed over. Ending the pool aborts what waits
// in its queue and never waits for a thread: an exchange under way (an action already sent) runs
// to its end on its thread, which then ends by itself. Each thread holds what it needs (the
// queue, its connection, the exchange's request and reader) by shared ownership, so that it
// outlives the transport that made it.
class TLanePool
{
public:
    TLanePool(int Max, TCurlTransportOptions Options)
        : FShared(std::make_shared<TShared>())
    {
        FShared->Max = Max;
        FShared->Options = std::move(Options);
    }

    ~TLanePool()
    {
        {
            const std::lock_guard Lock(FShared->Mutex);
            FShared->Stop = true;
            for (const auto& Waiting : FShared->Queue)
                Waiting->Abort();
        }
        FShared->Wake.notify_all();
    }
    TLanePool(const TLanePool&) = delete;
    TLanePool& operator=(const TLanePool&) = delete;

    void Submit(std::shared_ptr<TExchange> Exchange)
    {
        {
            const std::lock_guard Lock(FShared->Mutex);
            FShared->Queue.push_back(std::move(Exchange));
            if (FShared->Idle == 0 && FShared->Threads < FShared->Max) {
                ++FShared->Threads;
                std::thread(Loop, FShared).detach();
            }
        }
        FShared->Wake.notify_one();
    }

    // The calling thread is one of the pool's.
    bool OnLane() const { return Lane == FShared.get(); }
    // The connection of the pool's thread that calls; null on any other thread.
    static TCurlSoapTransport* LaneCurl() { return Curl; }

private:
    struct TShared
    {
        std::mutex Mutex;
        std::condition_variable Wake;
        std::deque<std::shared_ptr<TExchange>> Queue;
        int Threads = 0;
        TCurlTransportOptions Options;
        int Max = 1;
        int Idle = 0;
        bool Stop = false;
    };

    static void Loop(std::shared_ptr<TShared> Shared)
    {
        TCurlSoapTransport Own(Shared->Options);
        Lane = Shared.get();
        Curl = &Own;
        for (;;) {
            std::shared_ptr<TExchange> Next;
            {
                std::unique_lock Lock(Shared->Mutex);
                ++Shared->Idle;
                Shared->Wake.wait(Lock, [&] { return Shared->Stop || !Shared->Queue.empty(); });
                --Shared->Idle;
                if (Shared->Queue.empty()) {
                    --Shared->Threads;
                    break;
                }
                Next = std::move(Shared->Queue.front());
                Shared->Queue.pop_front();
            }
            TUnderWay& All = UnderWay();
            {
                const std::lock_guard Lock(All.Mutex);
                All.Running.push_back(Next.get());
            }
            Next->Run();
            {
                const std::lock_guard Lock(All.Mutex);
                std::erase(All.Running, Next.get());
            }
            All.Ended.notify_all();
        }
        Curl = nullptr;
        Lane = nullptr;
    }

    static thread_local const TShared* Lane;
    static thread_local TCurlSoapTransport* Curl;

    std::shared_ptr<TShared> FShared;
};

thread_local const TLanePool::TShared* TLanePool::Lane = nullptr;
thread_local TCurlSoapTransport* TLanePool::Curl = nullptr;

// How long the program's end waits for the transfers it has aborted to end.
constexpr int kEndAbortedCallsMs = 300;

// How many exchanges of one proxy run at once: the tasks of the window wait for their own calls
// only, so that a call the server holds holds no other. The session's check has a lane of its
// own beside them.
constexpr int kWorkLanes = 4;

}  // namespace

namespace {

// The batch of calls (TControllerCallBatch) and the limit (TControllerCallTimeout) that the code
// running now has put around its calls: each task of the window's thread has its own
// (foundation/Task.h), each other thread too. A task may outlive the transport its scope was
// made for, and another transport may then stand where that one stood: the scopes name their
// transport by its number (TControllerTransport::FIdentity), never by its address.
struct TBatchScope
{
    quint64 Transport = 0;
    std::shared_ptr<TGate> Gate;
};
struct TCapScope
{
    quint64 Transport = 0;
    int Ms = 0;  // 0: none
    int Operation = -1;  // the operation OperationMs limits; -1: none
    int OperationMs = 0;
};
thread_local std::shared_ptr<TBatchScope> CurrentBatch;
thread_local TCapScope CurrentCap;
// SetControllerCallCeilingMs's ceiling; read on the call threads too.
std::atomic<int> CallCeilingMs = 0;
[[maybe_unused]] const bool BatchOfEachTask = RegisterTaskLocal(CurrentBatch);
[[maybe_unused]] const bool CapOfEachTask = RegisterTaskLocal(CurrentCap);
[[maybe_unused]] const bool WaitOfEachTask = RegisterTaskLocal(WaitedMs);

// The gates of the pieces of work that the code running now belongs to, one per transport: each
// task holds those of its own pieces (foundation/Task.h), so that a gate lives as long as the code
// that asks it, however many other pieces come and go meanwhile.
struct THeldGate
{
    quint64 Transport = 0;  // the transport's number
    std::weak_ptr<const void> Alive;  // the transport's life: the entry goes with the transport
    quint64 Piece = 0;
    std::shared_ptr<TGate> Gate;
};
thread_local std::vector<THeldGate> HeldGates;
[[maybe_unused]] const bool GatesOfEachTask = RegisterTaskLocal(HeldGates);

// The numbers of the transports, one each, never given twice: what a piece of work keeps of a
// transport is found by it.
std::atomic<quint64> LastTransport = 0;

// The piece of work of its own that the code running now makes its calls in (TControllerCallPiece);
// 0: that of its user action.
thread_local quint64 OwnPiece = 0;
[[maybe_unused]] const bool PieceOfEachTask = RegisterTaskLocal(OwnPiece);
// The numbers of such pieces, apart from those of the deliveries.
constexpr quint64 kOwnPieceBit = quint64(1) << 63;
quint64 LastOwnPiece = 0;

using TAbandonedReport = std::function<void(const QString&, const QString&)>;

TAbandonedReport& AbandonedReport()
{
    static TAbandonedReport Report;
    return Report;
}

// The calls of the code running now that its task's end leaves running are logged when they fail
// (TAbandonedCallsLogged).
thread_local bool AbandonedLogged = false;
[[maybe_unused]] const bool AbandonedLoggedOfEachTask = RegisterTaskLocal(AbandonedLogged);

}  // namespace

// The HTTP transport of the proxies that CreateControllerProxy makes: libcurl's, with the limit of
// each call chosen by its operation's kind, the gates of the pieces of work in front of it, and the
// count of how each operation's calls ended. Every exchange (sending, waiting and reading the
// answer) runs on one of the transport's call threads (the session's check on one of its own): a
// task of the window's thread gives the thread back while it waits (SoapCallWait.h), other
// threads block. The bookkeeping is shared by those threads under one lock.
class TControllerTransport : public ISoapTransport
{
public:
    explicit TControllerTransport(const TCurlTransportOptions& Options)
        : FIdentity(++LastTransport)
        , FOptions(Options)
        , FWork(kWorkLanes, Options)
        , FCheck(1, Options)
    {
    }

    // Nobody waits for a query of a transport that goes: it is aborted. An action already sent
    // runs to its end on its call thread, which nobody waits for.
    ~TControllerTransport() override
    {
        std::vector<std::shared_ptr<TExchange>> Queries;
        {
            const std::lock_guard Lock(FMutex);
            for (const auto& [Each, Query] : FUnderWay)
                if (std::shared_ptr<TExchange> Live = Each.lock(); Live && Query)
                    Queries.push_back(std::move(Live));
        }
        for (const auto& Query : Queries)
            Query->Abort();
    }
    TControllerTransport(const TControllerTransport&) = delete;
    TControllerTransport& operator=(const TControllerTransport&) = delete;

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
        const bool OwnThread = FWork.OnLane() || FCheck.OnLane();
        const bool Check = IsSessionCheck(Index);
        // Only what changes nothing may be sent twice by the transport.
        Request.Resendable = IsQuery(Kind) || Check;
        std::shared_ptr<TGate> Gate;
        TCurlTransportOptions Options;
        {
            std::unique_lock Lock(FMutex);
            if (FClosed)
                throw *FClosed;
            // The session's check is the window's own, asked whatever a piece of work met; the
            // jobs of the call threads are pieces of their own.
            Gate = Check || OwnThread ? nullptr : CurrentGate();
            if (Gate && Gate->Failure) {
                Lock.unlock();
                Gate->Refuse(Changes(Kind) ? Request.Operation : QString());
            }
            Options = FOptions;
            Options.TimeoutMs = LimitMs(Index);
            Options.ConnectTimeoutMs = ConnectLimitMs(Index);
        }
        // A list or a text past its bound is refused while it arrives.
        Options.Watch = WatchOf(Index);
        Options.Parse = ParseOf(Index);
        if (!OwnThread && !Check)
            ++CallsMade;
        // A change whose answer came but could not be read (or was refused while it arrived) may
        // have been carried out: its failure says that its fate is not known, as one whose
        // connection broke after it was sent does.
        const QString Operation = Changes(Kind) ? Request.Operation : QString();
        // The failure of an answer that a bound refused (its parse's, or its watch's when Watched),
        // naming the operation and the field or the bound; a change's also says that its fate is
        // not known, as one whose connection broke does.
        const auto ThrowBound = [&](bool Watched) {
            try {
                if (Options.Parse && Options.Parse->Refusal())
                    ThrowAnswerRefused(LumerixControllerOperations()[std::size_t(Index)].Soap,
                        *Options.Parse->Refusal());
                if (Watched && Options.Watch)
                    Options.Watch->Refuse();
            } catch (const ESoapError& Bound) {
                if (Operation.isEmpty())
                    throw;
                throw ESoapError(UnknownFateText(Bound, Operation));
            }
        };
        const TWaitClock Clock;
        try {
            TSoapValue Value = OwnThread
                ? Exchange(std::move(Request), Read, Options)
                : Hand(std::move(Request), Read, Options, IsQuery(Kind) || Check, Check, IsLogout(Index));
            Ended(Index, true);
            return Value;
        } catch (const ECallDropped&) {
            throw;
        } catch (const ESoapTransportError& Error) {
            Ended(Index, false);
            if (Error.Kind() == ESoapTransportError::tkTimeout && !OwnThread)
                ++TimedOut;
            if (Error.Kind() == ESoapTransportError::tkRefused)
                ThrowBound(true);
            if (Error.Kind() == ESoapTransportError::tkTooLarge
                || Error.Kind() == ESoapTransportError::tkRefused) {
                if (!Operation.isEmpty())
                    throw ESoapTransportError(Error.Kind(), UnknownFateText(Error, Operation));
                throw;
            }
            const std::lock_guard Lock(FMutex);
            // A user's action stops at a time-out only: a failure that ends at once costs no wait,
            // and the action may go on with its next step. A time-out says nothing
            // of the session: the session's check of the next tick tells whether the server lives.
            if (Gate && (Gate->Batch || Error.Kind() == ESoapTransportError::tkTimeout)) {
                Gate->Failure = Error;
                Gate->Meet();
            }
            throw;
        } catch (const ESoapError& Error) {
            // The server answered, if only with a fault or an answer that could not be read. One
            // whose references broke a bound when they were followed is told as one refused while
            // it arrived.
            Ended(Index, false);
            ThrowBound(false);
            if (!Operation.isEmpty() && CallFateUnknown(Error))
                throw ESoapError(UnknownFateText(Error, Operation));
            throw;
        }
    }

    // Runs Job on a call thread as an exchange of its own.
    std::shared_ptr<TSoapPendingCall> Start(std::function<void()> Job)
    {
        auto Work = std::make_shared<TExchange>(std::move(Job));
        FWork.Submit(Work);
        return Work;
    }

    // The limit of a call of that kind now. REQUIRES: FMutex is held.
    int LimitMs(int Operation) const
    {
        int Limit = std::min(CallKindTimeoutMs(KindOf(Operation)), FOptions.TimeoutMs);
        if (const int Ceiling = CallCeilingMs.load(); Ceiling > 0 && !IsSessionCheck(Operation))
            Limit = std::min(Limit, Ceiling);
        if (CurrentCap.Transport != FIdentity)
            return Limit;
        if (CurrentCap.Ms > 0)
            Limit = std::min(Limit, CurrentCap.Ms);
        if (CurrentCap.Operation == Operation && CurrentCap.OperationMs > 0)
            Limit = std::min(Limit, CurrentCap.OperationMs);
        return Limit;
    }
    int ConnectLimitMs(int Operation) const
    {
        return std::min(FOptions.ConnectTimeoutMs, LimitMs(Operation));
    }

    TControllerCallEnds CallEnds() const
    {
        const std::lock_guard Lock(FMutex);
        return FEnds;
    }

    // From now on every call fails at once with Error; the queries under way end at once with it.
    void Close(const ESoapTransportError& Error)
    {
        std::vector<std::shared_ptr<TExchange>> Queries;
        {
            const std::lock_guard Lock(FMutex);
            FClosed = Error;
            for (const auto& [Each, Query] : FUnderWay)
                if (std::shared_ptr<TExchange> Live = Each.lock(); Live && Query)
                    Queries.push_back(std::move(Live));
        }
        for (const auto& Query : Queries)
            Query->Abort();
    }

    // The transport's number, given at its making and never again; what the code around a call
    // keeps of the transport (its batch, its limit, the gates of its pieces of work) names the
    // transport by it.
    const quint64 FIdentity;

    // Guards what follows, which the window's thread and the call threads share.
    mutable std::mutex FMutex;
    // The failure every call meets once the proxy's session is known lost.
    std::optional<ESoapTransportError> FClosed;
    TControllerCallEnds FEnds;  // how the calls ended, by operation

private:
    // The gate of the calling code's piece of work: its batch's, its own piece's, or that of its
    // user action. The code holds it (HeldGates) as long as it runs; the tasks of one piece share
    // it. REQUIRES: FMutex is held.
    std::shared_ptr<TGate> CurrentGate()
    {
        if (CurrentBatch && CurrentBatch->Transport == FIdentity)
            return CurrentBatch->Gate;
        const quint64 Piece = OwnPiece != 0 ? OwnPiece : OutermostDelivery();
        if (Piece == 0)
            return nullptr;
        for (const THeldGate& Held : HeldGates)
            if (Held.Transport == FIdentity && Held.Piece == Piece)
                return Held.Gate;
        std::erase_if(FPieceGates, [](const auto& Each) { return Each.second.expired(); });
        std::shared_ptr<TGate> Gate = FPieceGates[Piece].lock();
        if (!Gate) {
            Gate = std::make_shared<TGate>();
            FPieceGates[Piece] = Gate;
        }
        // The code keeps one gate per transport, and none of a transport that has gone.
        std::erase_if(HeldGates, [this](const THeldGate& Held) {
            return Held.Transport == FIdentity || Held.Alive.expired();
        });
        HeldGates.push_back({FIdentity, FAlive, Piece, Gate});
        return Gate;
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

    // Hands the exchange to a call thread and waits for it the calling thread's way. A logout
    // (Logout) goes out only once the changes handed over before it have ended, each within its
    // own limit, whether anyone still waits for them or not (a close ends their tasks and logs
    // out at once): the server carries them out in the session they were sent in, never after
    // its end.
    TSoapValue Hand(TSoapHttpRequest Request, const TSoapReplyReader& Read,
        const TCurlTransportOptions& Options, bool Query, bool Check, bool Logout = false)
    {
        AdmitSoapCall();
        const QString Operation = Request.Operation;
        auto Pending = std::make_shared<TExchange>();
        {
            const std::lock_guard Lock(FMutex);
            std::erase_if(FUnderWay, [](const auto& Each) { return Each.first.expired(); });
            std::vector<std::shared_ptr<TExchange>> Before;
            for (const auto& [Each, IsQuery] : FUnderWay) {
                if (std::shared_ptr<TExchange> Change = Each.lock(); Logout && Change && !IsQuery)
                    Before.push_back(std::move(Change));
            }
            // The work owns its request and reader: it may outlive a caller that stopped waiting.
            Pending->SetWork(
                [Request = std::move(Request), Read, Options, Before = std::move(Before)]() mutable {
                    // The call thread blocks here; the changes it waits for were handed over
                    // before, so none of them waits for a call thread behind this exchange.
                    for (const std::shared_ptr<TExchange>& Change : std::exchange(Before, {}))
                        WaitForSoapCall(*Change, false);
                    TExchange* Exchanging = TExchange::Current();
                    Exchanging->Value = Exchange(std::move(Request), Read, Options);
                });
            FUnderWay.emplace_back(Pending, Query);
        }
        (Check ? FCheck : FWork).Submit(Pending);
        try {
            WaitForSoapCall(*Pending, Query);
        } catch (const ECallDropped&) {
            if (!Query)
                WatchAbandoned(Pending, Operation, AbandonedLogged ? nullptr : AbandonedReport());
            throw;
        }
        if (const std::exception_ptr Error = Pending->Error()) {
            // A query that the loss of the session ended brings that loss.
            const std::lock_guard Lock(FMutex);
            if (FClosed && Pending->Aborted())
                throw *FClosed;
            std::rethrow_exception(Error);
        }
        return std::move(Pending->Value);
    }

    // An action that nobody waits for any more (its task was cancelled) goes on to its end; a
    // failure, which may leave its fate unknown, goes to Report (SetAbandonedActionReport), or to
    // the log without one.
    static void WatchAbandoned(const std::shared_ptr<TExchange>& Pending, const QString& Operation,
        TAbandonedReport Report)
    {
        const std::weak_ptr<TExchange> Watched = Pending;
        Pending->WhenFinished([Watched, Operation, Report = std::move(Report)] {
            const std::shared_ptr<TExchange> Ended = Watched.lock();
            const std::exception_ptr Error = Ended ? Ended->Error() : nullptr;
            if (!Error)
                return;
            QString Text;
            try {
                std::rethrow_exception(Error);
            } catch (const ECallDropped&) {
                return;
            } catch (const std::exception& Failure) {
                // One that may have been carried out says so, as every change's failure does.
                Text = CallFateUnknown(Failure) ? UnknownFateText(Failure, Operation)
                                                : QString::fromUtf8(Failure.what());
            }
            QCoreApplication* Application = QCoreApplication::instance();
            if (!Report || !Application) {
                WriteLog(mtErr, Text);
                return;
            }
            QMetaObject::invokeMethod(
                Application, [Operation, Text, Report] { Report(Operation, Text); },
                Qt::QueuedConnection);
        });
    }

    // One exchange on a call thread: the transfer, which an abort of the exchange under way ends,
    // and the reading of the answer. Holds nothing of the transport: it may run on after the
    // transport has gone.
    static TSoapValue Exchange(TSoapHttpRequest Request, const TSoapReplyReader& Read,
        const TCurlTransportOptions& Options)
    {
        TExchange* Current = TExchange::Current();
        TCurlSoapTransport& Curl = *TLanePool::LaneCurl();
        Curl.SetOptions(Options);
        Curl.ClearAbort();
        if (Current && !Current->SetStop([&Curl] { Curl.Abort(); }))
            throw ECallDropped();
        TSoapHttpReply Reply;
        try {
            Reply = Curl.Post(Request);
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

    TCurlTransportOptions FOptions;  // the transport's own limits
    // The exchanges handed over and not yet ended, each with whether it is a query; under FMutex.
    std::vector<std::pair<std::weak_ptr<TExchange>, bool>> FUnderWay;
    // The gates of the pieces of work whose code still holds them, by outermost delivery or own
    // piece; under FMutex.
    std::map<quint64, std::weak_ptr<TGate>> FPieceGates;
    // Lives as long as the transport: the gates that code holds of it (HeldGates) go after it.
    const std::shared_ptr<const int> FAlive = std::make_shared<const int>(0);
    // Last, so that they end first: the exchanges under way still find the members above.
    TLanePool FWork;
    TLanePool FCheck;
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

void SetControllerCallCeilingMs(int Milliseconds)
{
    CallCeilingMs = Milliseconds;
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
    return Transport->LimitMs(FindLumerixControllerOperation(Operation));
}

int ControllerConnectLimitMs(const LumerixController* Controller, QStringView Operation)
{
    std::shared_ptr<THTTPRIO> RIO;
    const TControllerTransport* Transport = TransportOf(Controller, RIO);
    if (!Transport)
        return 0;
    const std::lock_guard Lock(Transport->FMutex);
    return Transport->ConnectLimitMs(FindLumerixControllerOperation(Operation));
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
    if (TControllerTransport* Transport = TransportOf(Controller, RIO))
        Transport->Close(Error);
}

void SetAbandonedActionReport(std::function<void(const QString& Operation, const QString& Text)> Report)
{
    AbandonedReport() = std::move(Report);
}

TAbandonedCallsLogged::TAbandonedCallsLogged()
    : FPrevious(AbandonedLogged)
{
    AbandonedLogged = true;
}

TAbandonedCallsLogged::~TAbandonedCallsLogged()
{
    AbandonedLogged = FPrevious;
}

bool EndControllerCalls(int WithinMs)
{
    TUnderWay& All = UnderWay();
    std::unique_lock Lock(All.Mutex);
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WithinMs);
    if (All.Ended.wait_until(Lock, Deadline, [&All] { return All.Running.empty(); }))
        return true;
    WriteLog(mtWrn,
        QStringLiteral("Program končí a %1 volání serveru ještě běží: jejich spojení se ukončí.")
            .arg(All.Running.size()));
    for (TExchange* Each : All.Running)
        Each->Abort();
    // An aborted transfer ends at once: its wait is woken and its connection closed.
    return All.Ended.wait_for(
        Lock, std::chrono::milliseconds(kEndAbortedCallsMs), [&All] { return All.Running.empty(); });
}

TControllerCallTimeout::TControllerCallTimeout(
    const LumerixController* Controller, int Milliseconds, TScope Scope)
    : FTransport(TransportOf(Controller, FRIO))
{
    if (!FTransport)
        return;
    KeepPrevious();
    const bool Inner = Scope == tsShortens && CurrentCap.Transport == FTransport->FIdentity;
    TCapScope Cap = Inner ? CurrentCap : TCapScope {FTransport->FIdentity};
    Cap.Ms = Inner && Cap.Ms > 0 ? std::min(Cap.Ms, Milliseconds) : Milliseconds;
    CurrentCap = Cap;
}

TControllerCallTimeout::TControllerCallTimeout(
    const LumerixController* Controller, int Milliseconds, QStringView Operation)
    : FTransport(TransportOf(Controller, FRIO))
{
    if (!FTransport)
        return;
    KeepPrevious();
    const int Index = FindLumerixControllerOperation(Operation);
    TCapScope Cap = CurrentCap.Transport == FTransport->FIdentity
        ? CurrentCap
        : TCapScope {FTransport->FIdentity};
    const bool Inner = Cap.Operation == Index && Cap.OperationMs > 0;
    Cap.OperationMs = Inner ? std::min(Cap.OperationMs, Milliseconds) : Milliseconds;
    Cap.Operation = Index;
    CurrentCap = Cap;
}

void TControllerCallTimeout::KeepPrevious()
{
    FPreviousTransport = CurrentCap.Transport;
    FPreviousMs = CurrentCap.Ms;
    FPreviousOperation = CurrentCap.Operation;
    FPreviousOperationMs = CurrentCap.OperationMs;
}

TControllerCallTimeout::~TControllerCallTimeout()
{
    if (FTransport)
        CurrentCap = {FPreviousTransport, FPreviousMs, FPreviousOperation, FPreviousOperationMs};
}

TControllerCallPiece::TControllerCallPiece()
    : FPrevious(OwnPiece)
{
    OwnPiece = kOwnPieceBit | ++LastOwnPiece;
}

TControllerCallPiece::~TControllerCallPiece()
{
    OwnPiece = FPrevious;
}

TControllerCallBatch::TControllerCallBatch(const LumerixController* Controller,
    const ESoapTransportError* Failed, std::function<void(int Number)> OnFailure)
    : FTransport(TransportOf(Controller, FRIO))
{
    if (!FTransport)
        return;
    FPrevious = CurrentBatch;
    if (!CurrentBatch || CurrentBatch->Transport != FTransport->FIdentity) {
        auto Scope = std::make_shared<TBatchScope>();
        Scope->Transport = FTransport->FIdentity;
        Scope->Gate = std::make_shared<TGate>();
        Scope->Gate->Batch = true;
        CurrentBatch = std::move(Scope);
    }
    const std::lock_guard Lock(FTransport->FMutex);
    TGate& Gate = *CurrentBatch->Gate;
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
    if (FOwnsOnFailure && CurrentBatch) {
        const std::lock_guard Lock(FTransport->FMutex);
        CurrentBatch->Gate->OnFailure = nullptr;
    }
    CurrentBatch = std::static_pointer_cast<TBatchScope>(FPrevious);
}

TControllerCallEnds ControllerCallEnds(const LumerixController* Controller)
{
    std::shared_ptr<THTTPRIO> RIO;
    const TControllerTransport* Transport = TransportOf(Controller, RIO);
    return Transport ? Transport->CallEnds() : TControllerCallEnds();
}

void RunControllerJob(
    std::shared_ptr<LumerixController> Controller, std::function<void(LumerixController& Lumerix)> Job)
{
    StartControllerJob(std::move(Controller), std::move(Job)).Wait();
}

TControllerJob StartControllerJob(std::shared_ptr<LumerixController> Controller,
    std::function<void(LumerixController& Lumerix)> Job, TControllerJobCalls Calls)
{
    TControllerJob Started;
    Started.FCalls = Calls;
    std::shared_ptr<THTTPRIO> RIO;
    TControllerTransport* Transport = TransportOf(Controller.get(), RIO);
    if (!Transport) {
        try {
            Job(*Controller);
        } catch (...) {
            Started.FError = std::current_exception();
        }
        return Started;
    }
    AdmitSoapCall();
    // The job's calls keep the limits the code that starts it has set.
    Started.FPending = Transport->Start([Controller, Job = std::move(Job), Cap = CurrentCap] {
        const TCapScope Around = std::exchange(CurrentCap, Cap);
        const auto Restore = qScopeGuard([&Around] { CurrentCap = Around; });
        Job(*Controller);
    });
    return Started;
}

TControllerJob& TControllerJob::operator=(TControllerJob&& Other) noexcept
{
    if (this != &Other) {
        if (FPending)
            FPending->Abort();
        FPending = std::move(Other.FPending);
        FError = std::move(Other.FError);
        FCalls = Other.FCalls;
    }
    return *this;
}

TControllerJob::~TControllerJob()
{
    if (FPending)
        FPending->Abort();
}

void TControllerJob::Wait()
{
    if (const std::exception_ptr Error = std::exchange(FError, nullptr))
        std::rethrow_exception(Error);
    const std::shared_ptr<TSoapPendingCall> Pending = std::exchange(FPending, nullptr);
    if (!Pending)
        return;
    WaitForSoapCall(*Pending, true);
    const auto* Exchange = static_cast<const TExchange*>(Pending.get());
    if (Exchange->Aborted())
        throw ECallDropped();
    if (const std::exception_ptr Error = Exchange->Error()) {
        if (FCalls == jcOwnCalls) {
            try {
                std::rethrow_exception(Error);
            } catch (const ESoapTransportError& Failure) {
                if (Failure.Kind() == ESoapTransportError::tkTimeout)
                    ++TimedOut;
            } catch (...) {
            }
        }
        std::rethrow_exception(Error);
    }
}
