#pragma once
#include "platform/soap/SoapTransport.h"
#include "tests/server/TestController.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

// A failure that the server plays instead of (or before) answering an operation.
struct TTestFault
{
    enum TKind {
        fkSoapFault,  // HTTP 500 with a SOAP fault carrying Text
        fkHttp500,  // HTTP 500 without a body
        fkDrop,  // the connection breaks before the answer is complete
        fkDelay,  // the answer comes after DelayMs (the call is answered normally then); the
                  // server's stop and ClearFaults end the wait with a broken connection instead
        fkAnswer,  // a well-formed answer whose texts are Text (a text result, the one item of a
                   // string array, every var and out text; other values are zero), in place of
                   // what the operation would answer; the operation does not run
        fkNoReply,  // the operation runs, then the connection closes without a byte of answer
        fkGarbled,  // the operation runs, then its answer (status 200) is no SOAP message
    };

    static TTestFault SoapFault(const QString& Text) { return {fkSoapFault, Text, 0, -1, {}, 0}; }
    static TTestFault Http500() { return {fkHttp500, QString(), 0, -1, {}, 0}; }
    static TTestFault Drop() { return {fkDrop, QString(), 0, -1, {}, 0}; }
    static TTestFault Delay(int Milliseconds)
    {
        return {fkDelay, QString(), Milliseconds, -1, {}, 0};
    }
    static TTestFault Answer(const QString& Text) { return {fkAnswer, Text, 0, -1, {}, 0}; }
    static TTestFault NoReply() { return {fkNoReply, QString(), 0, -1, {}, 0}; }
    static TTestFault Garbled() { return {fkGarbled, QString(), 0, -1, {}, 0}; }
    // The same fault for the next Calls calls only.
    TTestFault Times(int Calls) const { return {Kind, Text, DelayMs, Calls, Except, Passing}; }
    // The same fault for every operation but those named (of a fault for every operation).
    TTestFault ExceptFor(QStringList Operations) const
    {
        return {Kind, Text, DelayMs, Count, std::move(Operations), Passing};
    }
    // The same fault once the next Calls calls that it would apply to have passed it (answered as
    // if it were not there): with Times(1), the fault of a bulk action's item Calls (counted from
    // 0) where the action makes one call of the operation per item.
    TTestFault After(int Calls) const { return {Kind, Text, DelayMs, Count, Except, Calls}; }

    TKind Kind = fkSoapFault;
    QString Text;
    int DelayMs = 0;
    int Count = -1;  // how many calls it applies to; -1 until cleared
    QStringList Except;  // operations it leaves alone
    int Passing = 0;  // the calls it lets pass before it applies
};

// A time-out test makes the server hold the call whose limit it shows (TTestFault::Delay with a
// delay far past the limit, ended by ClearFaults), and gives only that call a short limit,
// kHeldCallMs: a TControllerCallTimeout around it, or the session check's QuickCallTimeoutMs while
// the check is held. Every call the server answers keeps the console's own limits, so that no pace
// of the machine makes an answered call reach one; a short limit set for the whole session (the
// login included) fails on a busy machine.
inline constexpr int kHeldCallMs = 300;

// One call as the server received it.
struct TJournalEntry
{
    QString Operation;
    int OperationIndex = -1;
    TSoapArgs Args;  // the inputs as received; outputs hold their zero values
    // The session the call came in: that of its client identifier and authentication string
    // when they are valid; DirectConnect and RemoteConnect count as the kind they open; other
    // calls have none.
    TSessionKind Session = skNone;

    // The argument of that parameter name; throws std::out_of_range for an unknown name.
    const TSoapValue& Arg(QStringView Name) const;
};

struct TTestServerOptions
{
    // 0: an ephemeral port. A port that another socket listens on at 127.0.0.1, or holds at
    // [::1], is refused: the constructor throws std::runtime_error. The server holds the port at
    // [::1] too (without answering there), so that "localhost" never reaches another program.
    quint16 Port = 0;
    // Makes the implementation that serves the calls; TTestController when empty.
    std::function<std::unique_ptr<LumerixController>(TTestServerState&)> MakeController;
    // Longer request bodies are refused with status 413 before they are read further, whether
    // they come with a length or in chunks.
    qsizetype MaxBodyBytes = qsizetype(64) << 20;
    // How many requests it serves at once (a held one counts); 0: the library's default.
    int Threads = 0;
};

// The loopback test server: speaks the server's administration interface over HTTP on
// 127.0.0.1 (and only there) from threads of its own, and in process through InProcessTransport.
// It serves the generated dispatch over TTestServerState, checks the SOAP action, namespace and
// login of every call, keeps a journal of the calls and plays injected faults. It starts
// listening in the constructor and stops in the destructor. Every member may be called from any
// thread.
class TTestServer
{
public:
    explicit TTestServer(TTestServerOptions Options = {});
    ~TTestServer();
    TTestServer(const TTestServer&) = delete;
    TTestServer& operator=(const TTestServer&) = delete;

    quint16 Port() const { return FPort; }
    // "http://127.0.0.1:<port>/soap/AppServerController".
    QString Url() const;
    // A transport that hands requests to this server without a socket.
    std::shared_ptr<ISoapTransport> InProcessTransport();

    // Runs Function on the state under the server's lock and returns its result.
    template <class F> auto Edit(F&& Function)
    {
        std::lock_guard Guard(FLock);
        return Function(FState);
    }

    std::vector<TJournalEntry> Journal() const;
    std::vector<TJournalEntry> Calls(const QString& Operation) const;
    void ClearJournal();

    // Plays Fault for calls of Operation (every operation for an empty name).
    void InjectFault(const QString& Operation, TTestFault Fault);
    // Removes every fault; calls held by a delay end at once with a broken connection.
    void ClearFaults();
    // Calls held by a delay are answered now, as the operation answers (the faults stay).
    void AnswerHeld();
    // How many calls a delay holds now.
    int HeldCalls() const;
    // How many held calls have ended because their client closed the connection meanwhile (the
    // call was given up); such a call gets no answer.
    int ClosedWhileHeld() const;
    // A down server refuses connections (its port stays reserved); back up, it listens on the
    // same port again (it throws std::runtime_error when another socket listens there meanwhile).
    // Not to be called from several threads at once.
    void SetDown(bool Down);
    // A refusing server closes its listener, so that new connections are refused (its port stays
    // reserved), and keeps the connections it holds calls on, open and unanswered until AnswerHeld
    // or ClearFaults ends them. An idle connection kept alive serves one request more when it
    // comes within the second the connection waits for one, then closes. Back from refusing, it
    // listens on the same port again at once, the calls held meanwhile still held on their
    // connections. Not to be called from several threads at once, nor while down.
    void SetRefusing(bool Refusing);

    // Answers one request: what both transports do. Exposed for the in-process transport.
    TSoapHttpReply Handle(const TSoapHttpRequest& Request);

private:
    struct TInjected
    {
        QString Operation;
        TTestFault Fault;
    };
    struct TAnswer
    {
        TSoapHttpReply Reply;
        bool Drop = false;
        bool NoReply = false;  // the connection closes without any answer
    };

    // PeerClosed, when given, says whether the client has closed the request's connection.
    TAnswer Answer(TSoapHttpRequest Request, const std::function<bool()>& PeerClosed = {});
    // What the operation answers; under FLock.
    TAnswer Dispatch(const QString& Name, int Index, TSoapArgs& Args);
    bool TakeFault(const QString& Operation, TTestFault& Fault);
    // The kind of session that the journal records for a call; under FLock.
    TSessionKind SessionOf(const QString& Name, const TLumerixControllerOperation& Operation,
        const TSoapArgs& Args) const;
    void Listen();
    void CloseReservation();
    void StopListening();

    TTestServerState FState;
    std::unique_ptr<LumerixController> FController;
    std::vector<TJournalEntry> FJournal;
    std::vector<TInjected> FFaults;
    mutable std::mutex FLock;  // guards the members above

    mutable std::mutex FWakeLock;
    std::condition_variable FWake;  // ends delays when the server stops
    bool FStopping = false;  // guarded by FWakeLock
    quint64 FReleases = 0;  // ClearFaults calls; guarded by FWakeLock
    quint64 FAnswers = 0;  // AnswerHeld calls; guarded by FWakeLock
    int FHeld = 0;  // calls held by a delay now; guarded by FWakeLock
    int FClosedWhileHeld = 0;  // guarded by FWakeLock
    bool FDown = false;  // guarded by FWakeLock

    std::unique_ptr<httplib::Server> FHttp;
    std::thread FThread;
    quint16 FPort = 0;
    qsizetype FMaxBodyBytes = 0;
    int FThreads = 0;
    int FReservedSocket = -1;  // holds the port from the start to the end, up or down
    int FReservedIpv6Socket = -1;  // holds the port on [::1] as well; -1 without IPv6
    bool FRefusing = false;  // the listener is closed, the held calls go on (SetRefusing)
    // Set when the listener of FHttp is closed, for the threads that answer its calls.
    std::shared_ptr<std::atomic<bool>> FListenerClosed;
    // The servers whose listeners were closed while calls were held, until the server stops.
    struct TRetired
    {
        std::unique_ptr<httplib::Server> Http;
        std::thread Thread;
    };
    std::vector<TRetired> FRetired;
};
