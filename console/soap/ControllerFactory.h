#pragma once
#include "console/soap/LumerixController.h"
#include "platform/soap/SoapCallWait.h"
#include "platform/soap/SoapError.h"

#include <QString>
#include <QStringView>

#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class THTTPRIO;

// The binding of the server's administration interface.
inline constexpr char kControllerNamespace[] = "urn:I_lxManager-LumerixController";
inline constexpr char kControllerSoapAction[] = "urn:I_lxManager-LumerixController#%operationName%";
inline constexpr char kControllerGuid[] = "{B56A1D55-A3ED-4152-BA6C-B7FB88E1DE20}";
inline constexpr char kControllerService[] = "LumerixControllerservice";
inline constexpr char kControllerPort[] = "LumerixControllerPort";
inline constexpr int kControllerDefaultPort = 8404;
// The time-outs of the calls of the server's administration interface, in milliseconds: how long
// a call may wait for its answer (the connection included) before it fails with the transport's
// "no answer in time" error. The kind of each operation in the operation table chooses its limit,
// wherever the call is made (CallKindTimeoutMs). A limit never makes a call wait longer than the
// proxy's own (ControllerCallTimeoutMs(), which tests shorten) nor than a TControllerCallTimeout
// around it.
//
// A slow server is not a lost one: a server that takes 10 s for each answer stays usable (the
// connection list says that it answers slowly), and only one that stays silent past these limits
// is told lost or stuck. The limits are twice or three times that slow answer, so that a hung
// server is still found out within half a minute.
//
// The login's calls, the once-a-second check of the live session and the logout; also the state
// that pages ask for on every tick of the timer.
inline constexpr int kCallTimeoutQuickMs = 20000;
// Every other query.
inline constexpr int kCallTimeoutReadMs = 30000;
// A change; also the proxy's own limit.
inline constexpr int kCallTimeoutActionMs = 60000;
// A change that makes the server do real work: moving databases, archive maintenance, building a
// release.
inline constexpr int kCallTimeoutServerWorkMs = 60000;
// One block of a log or telemetry download.
inline constexpr int kCallTimeoutDownloadBlockMs = 60000;
// One part of an upload (a portable package, a file of an update).
inline constexpr int kCallTimeoutUploadPartMs = 60000;

// The limit of the calls of an operation of that kind (scaled by SetCallKindTimeoutScale).
int CallKindTimeoutMs(TLumerixControllerCallKind Kind);
// Scales the limits of every kind of call by Permille / 1000 from now on (1000: the limits above),
// so that a test plays a slow server in a fraction of its time. Main thread.
void SetCallKindTimeoutScale(int Permille);
// From now on no call of any kind waits longer than Milliseconds for its answer (0: no ceiling),
// whichever task or thread makes it; the session's check keeps its own limit. A test plays a
// silent server with it in a fraction of its time. Main thread.
void SetControllerCallCeilingMs(int Milliseconds);

// The endpoint at which the console calls a server: "http://" or "https://", the host, ":",
// the port and "/soap/AppServerController".
QString ControllerEndpointUrl(bool Https, const QString& Host, int Port);

// The proxy's own limit: the time-out of a whole call of the HTTP transport that new proxies make
// for themselves, in milliseconds; kCallTimeoutActionMs unless set. Proxies already made keep
// theirs. Main thread.
void SetControllerCallTimeoutMs(int Milliseconds);
int ControllerCallTimeoutMs();
// The limits that a call of Operation through Controller has now, for the whole call and for
// making the connection; 0 for a controller that is no HTTP proxy of CreateControllerProxy.
int ControllerCallLimitMs(const LumerixController* Controller, QStringView Operation);
int ControllerConnectLimitMs(const LumerixController* Controller, QStringView Operation);

// How long the calls made by the calling code have waited for their answers so far, in
// milliseconds: every call of a proxy of CreateControllerProxy over HTTP, failed ones included.
// Each thread counts its own, and on the window's thread each task its own (it begins with the
// count of the code that started it).
qint64 ControllerWaitMs();
// How many calls of such proxies the calling thread has made so far, its tasks' together (the jobs
// of RunControllerJob and the session's checks not counted).
quint64 ControllerCallsMade();
// How many calls of such proxies made on the calling thread got no answer in time so far, its
// tasks' together (the jobs of RunControllerJob not counted).
quint64 ControllerTimeOuts();

// Where the calls go. Every call of a proxy of CreateControllerProxy over HTTP is an exchange
// (sending the request, waiting for the answer, reading it) that runs on one of the call threads of
// the proxy's transport: up to four at once, each with a connection of its own, and the session's
// check (IsRunning) on one of its own, so that a call the server holds holds no other. Nobody ever
// waits for a call thread to end: when the proxy goes, its queries are aborted and an action
// already sent runs to its end (or its limit) on its thread, which then ends by itself. A call made
// on the window's thread waits for its exchange as SoapCallWait.h says: a task gives the thread
// back meanwhile; a call made elsewhere blocks its thread.
//
// Work that runs on a call thread itself: Job calls the proxy there, each call waiting for its
// own answer on that thread, while the caller waits for the whole job as for one query (a task
// cancelled meanwhile aborts the job and gets ECallDropped). What Job throws reaches the caller.
// Job's calls have the limits the caller has set (TControllerCallTimeout).
// A controller that is no HTTP proxy of CreateControllerProxy runs Job at once on the calling
// thread. The job holds Controller until it has ended.
void RunControllerJob(
    std::shared_ptr<LumerixController> Controller, std::function<void(LumerixController& Lumerix)> Job);

// RunControllerJob in two halves, so that the caller works while the job runs: StartControllerJob
// hands Job to a call thread at once (a controller that is no HTTP proxy of CreateControllerProxy
// runs it there and then), and Wait waits for it as RunControllerJob does, throwing what Job threw.
// A job that nobody waits for (its handle dropped before Wait) is aborted where it can be and
// ends on its own thread. The handle belongs to the thread that started the job. A job started as
// jcOwnCalls stands for calls of the code that waits for it: when it ends in a call that got no
// answer in time, ControllerTimeOuts of the waiting code counts it (a poll's jobs, jcApart, as
// RunControllerJob's, are not counted).
enum TControllerJobCalls { jcApart, jcOwnCalls };
class TControllerJob
{
public:
    TControllerJob() = default;
    TControllerJob(TControllerJob&&) noexcept = default;
    TControllerJob& operator=(TControllerJob&& Other) noexcept;
    TControllerJob(const TControllerJob&) = delete;
    TControllerJob& operator=(const TControllerJob&) = delete;
    ~TControllerJob();

    // Returns once the job has ended; throws what it threw (ECallDropped for a task cancelled
    // meanwhile, whose job is aborted). Once only.
    void Wait();

private:
    friend TControllerJob StartControllerJob(
        std::shared_ptr<LumerixController>, std::function<void(LumerixController&)>, TControllerJobCalls);
    std::shared_ptr<TSoapPendingCall> FPending;
    std::exception_ptr FError;  // what a job run at once threw
    TControllerJobCalls FCalls = jcApart;
};
TControllerJob StartControllerJob(std::shared_ptr<LumerixController> Controller,
    std::function<void(LumerixController& Lumerix)> Job, TControllerJobCalls Calls = jcApart);

// An action whose task was cancelled while it waited goes on to its end; when it fails then (its
// fate may be unknown), the Report set when its task was cancelled is told on the window's thread,
// with the operation and the failure's text, so that the window that made the call tells it (a
// report that outlives its window logs instead). None: the failure is logged.
void SetAbandonedActionReport(std::function<void(const QString& Operation, const QString& Text)> Report);

// While it lives, a call of the code in its scope (its task's, as TControllerCallTimeout says)
// that its task's end leaves running has its later failure logged, not reported: work the window
// does by itself (a logout), whose failure is no user's action. Main thread.
class TAbandonedCallsLogged
{
public:
    TAbandonedCallsLogged();
    ~TAbandonedCallsLogged();
    TAbandonedCallsLogged(const TAbandonedCallsLogged&) = delete;
    TAbandonedCallsLogged& operator=(const TAbandonedCallsLogged&) = delete;

private:
    bool FPrevious;
};

// The program's end: waits up to WithinMs for the calls that call threads still run (an action
// sent before the close, a logout), then aborts the rest; their threads end by themselves. True
// when no call ran any more at the return. Any thread but a call thread.
bool EndControllerCalls(int WithinMs);

// A proxy of the interface. An empty Addr stands for port 8404 of this machine with the path
// "/soap/LumerixController" ("/wsdl/LumerixController" with UseWSDL). The proxy uses HTTPRIO when
// given, otherwise a new remote-interface object over HTTP of its own
// (with ControllerCallTimeoutMs()). Without UseWSDL Addr is the
// URL of the calls; with UseWSDL it is kept as the service description's location together with
// the service and port names, and calls fail, since this client binds only to a URL. The proxy
// lives as long as the returned reference.
std::shared_ptr<LumerixController> CreateControllerProxy(
    bool UseWSDL, const QString& Addr, std::shared_ptr<THTTPRIO> HTTPRIO = nullptr);

class TControllerTransport;

// From now on every call of Controller fails at once with Error, without calling: its session is
// known to be lost, and work that still holds the proxy stops at its next call. Only a proxy of
// CreateControllerProxy over HTTP is affected.
void CloseControllerProxy(const LumerixController* Controller, const ESoapTransportError& Error);

// While it lives, every call of Controller ends after Milliseconds at the latest, making the
// connection included; the limit set before comes back when it ends. Scopes nest; an inner one
// only shortens, unless it is Own: then its calls have Milliseconds whatever the code around set
// (the session's check, which runs beside any work and has a limit of its own). Only the calls of
// the code that runs in its scope are affected: those of its thread, and on the window's thread
// those of its task (and of the tasks it starts meanwhile). Only a proxy of
// CreateControllerProxy over HTTP is affected; other controllers are left alone.
class TControllerCallTimeout
{
public:
    enum TScope { tsShortens, tsOwn };
    TControllerCallTimeout(const LumerixController* Controller, int Milliseconds, TScope Scope = tsShortens);
    // Only the calls of Operation (the others keep the limits around).
    TControllerCallTimeout(const LumerixController* Controller, int Milliseconds, QStringView Operation);
    ~TControllerCallTimeout();
    TControllerCallTimeout(const TControllerCallTimeout&) = delete;
    TControllerCallTimeout& operator=(const TControllerCallTimeout&) = delete;

private:
    void KeepPrevious();

    std::shared_ptr<THTTPRIO> FRIO;  // keeps the transport alive
    TControllerTransport* FTransport = nullptr;
    // The limits before.
    quint64 FPreviousTransport = 0;
    int FPreviousMs = 0;
    int FPreviousOperation = -1;
    int FPreviousOperationMs = 0;
};

// A silent server is asked once per piece of work. The calls that one outermost event delivery
// makes (a click's handler with every dialog, message, progress run and nested event it opens,
// and the tasks it starts, whichever delivery resumes them: one user action; one tick of the
// timer) form one piece of work: once one of them got no answer
// in time, every later one fails at once with that failure, without calling. The calls made while
// a TControllerCallBatch lives form a piece of their own, which stops at any failure on the
// transport (no connection, no answer in time, a broken connection; not a fault the server
// answered). A call that a piece's failure stops throws that failure itself when it is the first
// of a piece that started failed, EControllerCallSkipped otherwise. Calls made outside every
// delivery and batch (a program's start, a test's own body) are each a piece of their own; the
// session's check (IsRunning) is never stopped. A piece remembers a failure of the proxy that met
// it: the calls of another proxy (a new one after a login, wherever its memory lies) are asked.
class EControllerCallSkipped : public ESoapTransportError
{
public:
    // Change: the operation of a call that would have changed the server (what the user asked
    // for did not happen); empty for a query.
    explicit EControllerCallSkipped(const ESoapTransportError& Failure, QString Change = {})
        : ESoapTransportError(Failure)
        , FChange(std::move(Change))
    {
    }
    const QString& Change() const { return FChange; }

private:
    QString FChange;
};

// While it lives, the calls of the code in its scope (its task's, as TControllerCallTimeout says)
// form a piece of work of their own, apart from the user action around them: one send of a
// control that sends every change, whose failure stops no later send. Main thread.
class TControllerCallPiece
{
public:
    TControllerCallPiece();
    ~TControllerCallPiece();
    TControllerCallPiece(const TControllerCallPiece&) = delete;
    TControllerCallPiece& operator=(const TControllerCallPiece&) = delete;

private:
    quint64 FPrevious;
};

// The calls of one piece of the main window's work (one re-show, one tick's update, the session's
// check) as one piece of work (see EControllerCallSkipped). Failed makes the batch start failed
// (the session check's failure before a re-show). OnFailure is told of each failure the batch's
// calls meet, numbered from 1, on the thread of that call. Batches nest: an inner one shares the
// outer one's failure; the outermost one's end forgets it. A batch holds the calls of the code in
// its scope, as TControllerCallTimeout does.
class TControllerCallBatch
{
public:
    explicit TControllerCallBatch(const LumerixController* Controller,
        const ESoapTransportError* Failed = nullptr,
        std::function<void(int Number)> OnFailure = nullptr);
    ~TControllerCallBatch();
    TControllerCallBatch(const TControllerCallBatch&) = delete;
    TControllerCallBatch& operator=(const TControllerCallBatch&) = delete;

private:
    std::shared_ptr<THTTPRIO> FRIO;
    TControllerTransport* FTransport = nullptr;
    std::shared_ptr<void> FPrevious;  // the batch around this one, when it is another's
    bool FOwnsOnFailure = false;
};

// How the calls of each operation of Controller have ended so far, by operation index (the order
// of LumerixControllerOperations()): Answered counts the calls that brought their result back,
// Failed those that ended in a failure (no connection, no answer in time, a broken connection, a
// fault of the server, an answer that could not be read). A dropped call, a call that a piece of
// work's earlier failure stopped without calling and the session's check (IsRunning) count in
// neither; LastAnswered is the operation whose call was answered last (-1 before any). Both counts
// are empty for a controller that is no HTTP proxy of CreateControllerProxy. Any thread.
struct TControllerCallEnds
{
    std::vector<quint64> Answered;
    std::vector<quint64> Failed;
    int LastAnswered = -1;
};
TControllerCallEnds ControllerCallEnds(const LumerixController* Controller);
