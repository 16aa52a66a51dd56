#include "tests/server/TestServer.h"

#include "console/soap/ControllerFactory.h"
#include "console/soap/LoginSalt.h"
#include "platform/soap/InProcessTransport.h"
#include "platform/soap/SoapEnvelope.h"
#include "platform/soap/SoapError.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <poll.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

constexpr char kPath[] = "/soap/AppServerController";
constexpr char kLoopback[] = "127.0.0.1";

// Address reuse alone, never port reuse: a socket in TIME_WAIT does not keep the server from
// binding again, but a port another socket listens on is refused, so that two servers never
// share one.
void AllowAddressReuse(int Socket)
{
    const int Yes = 1;
    ::setsockopt(Socket, SOL_SOCKET, SO_REUSEADDR, &Yes, sizeof Yes);
}

// A socket bound to the loopback port without listening (Port 0: a free port the kernel picks),
// held for the server's whole life: no free port the kernel hands out is this one, also while the
// server is down and connections to the port are refused, and the server's own socket, which
// allows address reuse as well, binds beside it. Refuses a port that another socket listens on;
// -1 when the port cannot be bound.
int ReservePort(quint16 Port)
{
    const int Socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (Socket < 0)
        return -1;
    AllowAddressReuse(Socket);
    sockaddr_in Address {};
    Address.sin_family = AF_INET;
    Address.sin_port = htons(Port);
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(Socket, reinterpret_cast<const sockaddr*>(&Address), sizeof Address) != 0) {
        ::close(Socket);
        return -1;
    }
    return Socket;
}

// The same port of the other loopback address, [::1], bound without listening and held beside the
// reservation of 127.0.0.1, so that a client that tries "localhost" at [::1] first never reaches
// another program there: a port that another socket is bound to on [::1] (or on every IPv6
// address) is refused, and no other program binds it there while the server holds it. Sets Socket
// to the held socket, or to -1 where the machine has no IPv6 loopback (nothing can listen there
// then); false when the port is taken there.
bool ReserveIpv6Loopback(quint16 Port, int& Socket)
{
    Socket = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (Socket < 0)
        return errno == EAFNOSUPPORT;
    const int Yes = 1;
    ::setsockopt(Socket, IPPROTO_IPV6, IPV6_V6ONLY, &Yes, sizeof Yes);
    sockaddr_in6 Address {};
    Address.sin6_family = AF_INET6;
    Address.sin6_port = htons(Port);
    Address.sin6_addr = in6addr_loopback;
    if (::bind(Socket, reinterpret_cast<const sockaddr*>(&Address), sizeof Address) == 0)
        return true;
    const int Error = errno;
    ::close(Socket);
    Socket = -1;
    return Error == EADDRNOTAVAIL;
}

// The port Socket is bound to; 0 when it cannot be told.
quint16 BoundPort(int Socket)
{
    sockaddr_in Address {};
    socklen_t Length = sizeof Address;
    if (::getsockname(Socket, reinterpret_cast<sockaddr*>(&Address), &Length) != 0)
        return 0;
    return ntohs(Address.sin_port);
}

// Closes the connection that a request came in on without a byte of answer: the connection's
// socket, found among the process's descriptors by its two ports, is shut down both ways, so the
// client sees it close before any answer. The library's own writing of the answer then fails.
// The server's socket of the connection between the two ports; -1 when there is none.
int ConnectionSocket(int LocalPort, int RemotePort)
{
    DIR* Descriptors = ::opendir("/proc/self/fd");
    if (Descriptors == nullptr)
        return -1;
    int Found = -1;
    const int Listing = ::dirfd(Descriptors);
    while (const dirent* Entry = ::readdir(Descriptors)) {
        const int Descriptor = std::atoi(Entry->d_name);
        if (Descriptor <= 2 || Descriptor == Listing)
            continue;
        sockaddr_in Local {};
        sockaddr_in Peer {};
        socklen_t LocalSize = sizeof Local;
        socklen_t PeerSize = sizeof Peer;
        if (::getsockname(Descriptor, reinterpret_cast<sockaddr*>(&Local), &LocalSize) != 0
            || ::getpeername(Descriptor, reinterpret_cast<sockaddr*>(&Peer), &PeerSize) != 0
            || Local.sin_family != AF_INET || Peer.sin_family != AF_INET)
            continue;
        if (ntohs(Local.sin_port) == LocalPort && ntohs(Peer.sin_port) == RemotePort) {
            Found = Descriptor;
            break;
        }
    }
    ::closedir(Descriptors);
    return Found;
}

void CloseWithoutReply(int LocalPort, int RemotePort)
{
    if (const int Socket = ConnectionSocket(LocalPort, RemotePort); Socket >= 0)
        ::shutdown(Socket, SHUT_RDWR);
}

// Whether the client has closed its side of the connection between the two ports (the socket
// looked up at the first question).
std::function<bool()> PeerClosedCheck(int LocalPort, int RemotePort)
{
    return [LocalPort, RemotePort, Socket = -2]() mutable {
        if (Socket == -2)
            Socket = ConnectionSocket(LocalPort, RemotePort);
        if (Socket < 0)
            return false;
        pollfd Watch {Socket, POLLRDHUP, 0};
        return ::poll(&Watch, 1, 0) > 0 && (Watch.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
    };
}

// The result of an injected answer Text of Operation: a text result is Text (a string array holds
// it as its one item), and so is each var and out text of Args; other values are their zero.
TSoapValue InjectedAnswer(const TSoapOperation& Operation, TSoapArgs& Args, const QString& Text)
{
    for (std::size_t Index = 0; Index < Operation.Params.size() && Index < Args.size(); ++Index) {
        const TSoapParamInfo& Param = Operation.Params[Index];
        if (IsOutputParam(Param.Kind) && Param.Type == stString)
            Args[Index] = TSoapValue::String(Text);
    }
    switch (Operation.ResultType) {
    case stVoid:
        return TSoapValue();
    case stString:
        return TSoapValue::String(Text);
    case stStringArray:
        return TSoapValue::Strings({Text});
    default:
        return TSoapValue::Zero(Operation.ResultType, Operation.ResultEnum);
    }
}

}  // namespace

const TSoapValue& TJournalEntry::Arg(QStringView Name) const
{
    const TSoapOperation& Soap = LumerixControllerOperations()[OperationIndex].Soap;
    for (size_t Index = 0; Index < Soap.Params.size(); ++Index)
        if (Name == QLatin1StringView(Soap.Params[Index].Name))
            return Args.at(Index);
    throw std::out_of_range("TJournalEntry::Arg: no such parameter");
}

TTestServer::TTestServer(TTestServerOptions Options)
    : FPort(Options.Port)
    , FMaxBodyBytes(Options.MaxBodyBytes)
    , FThreads(Options.Threads)
{
    FState.Salt = LoginSalt();
    FController = Options.MakeController ? Options.MakeController(FState)
                                         : std::make_unique<TTestController>(FState);
    try {
        Listen();
    } catch (...) {
        CloseReservation();
        throw;
    }
}

TTestServer::~TTestServer()
{
    StopListening();
    CloseReservation();
}

void TTestServer::CloseReservation()
{
    for (int* Socket : {&FReservedSocket, &FReservedIpv6Socket}) {
        if (*Socket >= 0)
            ::close(*Socket);
        *Socket = -1;
    }
}

QString TTestServer::Url() const
{
    return ControllerEndpointUrl(false, QLatin1StringView(kLoopback), FPort);
}

std::shared_ptr<ISoapTransport> TTestServer::InProcessTransport()
{
    return std::make_shared<TInProcessSoapTransport>(
        [this](const TSoapHttpRequest& Request) { return Handle(Request); });
}

void TTestServer::Listen()
{
    {
        std::lock_guard Guard(FWakeLock);
        FStopping = false;
        FDown = false;
    }
    FHttp = std::make_unique<httplib::Server>();
    FHttp->set_payload_max_length(size_t(FMaxBodyBytes));
    FHttp->set_keep_alive_max_count(1000000);
    // A connection the client keeps idle is closed after a second: stopping the server waits for
    // its idle connections to end.
    FHttp->set_keep_alive_timeout(1);
    if (FThreads > 0)
        FHttp->new_task_queue = [Threads = std::size_t(FThreads)] {
            return new httplib::ThreadPool(Threads);
        };
    FHttp->set_tcp_nodelay(true);  // headers and body go out in separate writes
    FListenerClosed = std::make_shared<std::atomic<bool>>(false);
    FHttp->Post(kPath,
        [this, ListenerClosed = FListenerClosed](const httplib::Request& HttpRequest,
            httplib::Response& HttpResponse, const httplib::ContentReader& ReadContent) {
            // The body is read here, chunk by chunk, so that the limit holds for chunked bodies
            // too; the parser of the library checks it only against a declared length.
            TSoapHttpRequest Request;
            bool TooLong = HttpRequest.get_header_value<uint64_t>("Content-Length")
                > quint64(FMaxBodyBytes);
            const bool Complete = !TooLong && ReadContent([&](const char* Data, std::size_t Length) {
                if (Request.Body.size() + qsizetype(Length) > FMaxBodyBytes) {
                    TooLong = true;
                    return false;
                }
                Request.Body.append(Data, qsizetype(Length));
                return true;
            });
            if (!Complete) {
                HttpResponse.status = TooLong ? 413 : 400;
                HttpResponse.set_header("Connection", "close");
                return;
            }
            Request.Url = Url();
            QByteArray Action
                = QByteArray::fromStdString(HttpRequest.get_header_value("SOAPAction"));
            if (Action.size() >= 2 && Action.startsWith('"') && Action.endsWith('"'))
                Action = Action.mid(1, Action.size() - 2);
            Request.SoapAction = Action;
            const TAnswer Answered = Answer(std::move(Request),
                PeerClosedCheck(HttpRequest.local_port, HttpRequest.remote_port));
            if (Answered.NoReply) {
                CloseWithoutReply(HttpRequest.local_port, HttpRequest.remote_port);
                return;
            }
            if (Answered.Drop) {
                // Headers promise a body that never comes: the client sees the connection break.
                HttpResponse.set_content_provider(1024, "text/xml",
                    [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
                return;
            }
            HttpResponse.status = Answered.Reply.StatusCode;
            // The body is written from the answer itself, not from a copy.
            const QByteArray Body = Answered.Reply.Body;
            if (Body.isEmpty()) {
                HttpResponse.set_content(std::string(), "text/xml; charset=utf-8");
                return;
            }
            if (*ListenerClosed) {
                // The library ends provided content once its listener is closed: a refusing
                // server hands over a copy.
                HttpResponse.set_content(
                    Body.constData(), std::size_t(Body.size()), "text/xml; charset=utf-8");
                return;
            }
            HttpResponse.set_content_provider(std::size_t(Body.size()), "text/xml; charset=utf-8",
                [Body](std::size_t Offset, std::size_t Length, httplib::DataSink& Sink) {
                    return Sink.write(Body.constData() + Offset, Length);
                });
        });
    // The library's own socket options would share the port with any other socket that asks.
    FHttp->set_socket_options(AllowAddressReuse);
    const auto CannotListen = [this] {
        FHttp.reset();
        return std::runtime_error(
            "TTestServer: cannot listen on 127.0.0.1:" + std::to_string(FPort)
            + " (another program holds the port there or on [::1])");
    };
    // A port the kernel picks may be taken on [::1]: another is picked then, a bounded number of
    // times (each such port stays held until the choice is made, so none comes twice).
    constexpr int kPicks = 64;
    std::vector<int> Passed;
    for (int Pick = 0; FReservedSocket < 0 && Pick < kPicks; ++Pick) {
        const int Socket = ReservePort(FPort);
        const quint16 Bound = Socket >= 0 ? BoundPort(Socket) : 0;
        int Ipv6Socket = -1;
        if (Bound != 0 && ReserveIpv6Loopback(Bound, Ipv6Socket)) {
            FReservedSocket = Socket;
            FReservedIpv6Socket = Ipv6Socket;
            FPort = Bound;
            break;
        }
        if (Socket >= 0)
            Passed.push_back(Socket);
        if (Bound == 0 || FPort != 0)
            break;
    }
    for (const int Socket : Passed)
        ::close(Socket);
    if (FReservedSocket < 0)
        throw CannotListen();
    if (!FHttp->bind_to_port(kLoopback, FPort))
        throw CannotListen();
    FThread = std::thread([Http = FHttp.get()] { Http->listen_after_bind(); });
    while (!FHttp->is_running())
        std::this_thread::yield();
}

void TTestServer::StopListening()
{
    {
        std::lock_guard Guard(FWakeLock);
        FStopping = true;
        FDown = true;
    }
    FWake.notify_all();
    if (FHttp) {
        if (!std::exchange(FRefusing, false))
            FHttp->stop();
        FThread.join();
        FHttp.reset();
    }
    for (TRetired& Retired : FRetired)
        Retired.Thread.join();
    FRetired.clear();
}

void TTestServer::SetDown(bool Down)
{
    if (Down && FHttp) {
        StopListening();
    } else if (!Down && !FHttp) {
        Listen();
    }
}

void TTestServer::SetRefusing(bool Refusing)
{
    if (!FHttp || Refusing == FRefusing)
        return;
    FRefusing = Refusing;
    if (Refusing) {
        // The listener goes; the threads that hold calls go on until the calls end.
        *FListenerClosed = true;
        FHttp->stop();
        return;
    }
    // The closed listener's calls go on beside the new one until they end.
    FRetired.push_back({std::move(FHttp), std::move(FThread)});
    Listen();
}

std::vector<TJournalEntry> TTestServer::Journal() const
{
    std::lock_guard Guard(FLock);
    return FJournal;
}

std::vector<TJournalEntry> TTestServer::Calls(const QString& Operation) const
{
    std::lock_guard Guard(FLock);
    std::vector<TJournalEntry> Result;
    for (const TJournalEntry& Entry : FJournal)
        if (Entry.Operation == Operation)
            Result.push_back(Entry);
    return Result;
}

void TTestServer::ClearJournal()
{
    std::lock_guard Guard(FLock);
    FJournal.clear();
}

void TTestServer::InjectFault(const QString& Operation, TTestFault Fault)
{
    std::lock_guard Guard(FLock);
    FFaults.push_back({Operation, std::move(Fault)});
}

void TTestServer::ClearFaults()
{
    {
        std::lock_guard Guard(FLock);
        FFaults.clear();
    }
    {
        std::lock_guard Guard(FWakeLock);
        ++FReleases;
    }
    FWake.notify_all();
}

void TTestServer::AnswerHeld()
{
    {
        std::lock_guard Guard(FWakeLock);
        ++FAnswers;
    }
    FWake.notify_all();
}

int TTestServer::HeldCalls() const
{
    std::lock_guard Guard(FWakeLock);
    return FHeld;
}

int TTestServer::ClosedWhileHeld() const
{
    std::lock_guard Guard(FWakeLock);
    return FClosedWhileHeld;
}

bool TTestServer::TakeFault(const QString& Operation, TTestFault& Fault)
{
    for (auto It = FFaults.begin(); It != FFaults.end(); ++It) {
        if (!It->Operation.isEmpty() && It->Operation != Operation)
            continue;
        if (It->Fault.Except.contains(Operation))
            continue;
        if (It->Fault.Passing > 0) {
            --It->Fault.Passing;
            continue;
        }
        Fault = It->Fault;
        if (It->Fault.Count > 0 && --It->Fault.Count == 0)
            FFaults.erase(It);
        return true;
    }
    return false;
}

TSoapHttpReply TTestServer::Handle(const TSoapHttpRequest& Request)
{
    {
        std::lock_guard Guard(FWakeLock);
        if (FDown)
            throw ESoapTransportError(ESoapTransportError::tkConnect,
                QStringLiteral("Nelze se připojit k serveru %1 (server neběží).").arg(Request.Url));
    }
    TAnswer Answered = Answer(Request);
    if (Answered.Drop || Answered.NoReply)
        throw ESoapTransportError(ESoapTransportError::tkBroken,
            QStringLiteral("Spojení se serverem %1 bylo přerušeno.").arg(Request.Url));
    return Answered.Reply;
}

TSessionKind TTestServer::SessionOf(
    const QString& Name, const TLumerixControllerOperation& Operation, const TSoapArgs& Args) const
{
    if (Name == u"DirectConnect")
        return skDirect;
    if (Name == u"RemoteConnect")
        return skRemote;
    if (Operation.Open)
        return skNone;
    const TTestSession* Session = FState.FindSession(Args[0].AsCardinal(), Args[1].AsString());
    return Session ? Session->Kind() : skNone;
}

TTestServer::TAnswer TTestServer::Answer(TSoapHttpRequest Request, const std::function<bool()>& PeerClosed)
{
    const auto Fault = [](const char* Code, const QString& Text) {
        return TAnswer {
            {500, "Internal Server Error", WriteSoapFault(QLatin1StringView(Code), Text)}};
    };

    TSoapElement Entry;
    try {
        Entry = ReadSoapBodyEntry(std::move(Request.Body));
    } catch (const ESoapError& Error) {
        return Fault("SOAP-ENV:Client", Error.Message());
    }
    const QString Namespace = QLatin1StringView(kControllerNamespace);
    if (Entry.NamespaceUri != Namespace)
        return Fault("SOAP-ENV:Client",
            QStringLiteral("Neznámý jmenný prostor „%1“.").arg(Entry.NamespaceUri));
    const int Index = FindLumerixControllerOperation(Entry.Name);
    if (Index < 0)
        return Fault("SOAP-ENV:Client", QStringLiteral("Neznámá operace %1.").arg(Entry.Name));
    const TLumerixControllerOperation& Operation = LumerixControllerOperations()[Index];
    const QString Action = QLatin1StringView(kControllerSoapAction)
                               .toString()
                               .replace(QStringLiteral("%operationName%"), Entry.Name);
    if (QString::fromUtf8(Request.SoapAction) != Action)
        return Fault("SOAP-ENV:Client",
            QStringLiteral("SOAPAction „%1“ neodpovídá operaci %2.")
                .arg(QString::fromUtf8(Request.SoapAction), Entry.Name));
    TSoapArgs Args;
    try {
        Args = ReadSoapArguments(Entry, Operation.Soap);
    } catch (const ESoapError& Error) {
        return Fault("SOAP-ENV:Client", Error.Message());
    }

    TTestFault Injected;
    bool HasFault = false;
    {
        std::lock_guard Guard(FLock);
        FJournal.push_back({Entry.Name, Index, Args, SessionOf(Entry.Name, Operation, Args)});
        HasFault = TakeFault(Entry.Name, Injected);
    }
    if (HasFault) {
        switch (Injected.Kind) {
        case TTestFault::fkSoapFault:
            return Fault("SOAP-ENV:Server", Injected.Text);
        case TTestFault::fkHttp500:
            return TAnswer {{500, "Internal Server Error", QByteArray()}};
        case TTestFault::fkDrop:
            return TAnswer {{}, true};
        case TTestFault::fkDelay: {
            std::unique_lock Wait(FWakeLock);
            const quint64 Releases = FReleases;
            const quint64 Answers = FAnswers;
            const auto Released = [&] {
                return FStopping || FReleases != Releases || FAnswers != Answers;
            };
            // The hold also ends when the client gives the call up: its connection is looked at
            // between short waits.
            const auto Until = std::chrono::steady_clock::now() + std::chrono::milliseconds(Injected.DelayMs);
            bool GivenUp = false;
            ++FHeld;
            while (!Released() && std::chrono::steady_clock::now() < Until) {
                FWake.wait_until(
                    Wait, std::min(Until, std::chrono::steady_clock::now() + std::chrono::milliseconds(20)), Released);
                if (PeerClosed && !Released() && PeerClosed()) {
                    GivenUp = true;
                    ++FClosedWhileHeld;
                    break;
                }
            }
            --FHeld;
            if (GivenUp || FStopping || FReleases != Releases)
                return TAnswer {{}, true};
            break;
        }
        case TTestFault::fkAnswer:
            return TAnswer {{200, "OK", WriteSoapResponse(Namespace, Operation.Soap, Args,
                                            InjectedAnswer(Operation.Soap, Args, Injected.Text))}};
        case TTestFault::fkNoReply:
        case TTestFault::fkGarbled:
            break;
        }
    }

    std::lock_guard Guard(FLock);
    TAnswer Answered = Dispatch(Entry.Name, Index, Args);
    Answered.NoReply = HasFault && Injected.Kind == TTestFault::fkNoReply;
    if (HasFault && Injected.Kind == TTestFault::fkGarbled)
        Answered.Reply = {200, "OK", QByteArrayLiteral("<SOAP-ENV:Envelope")};
    return Answered;
}

TTestServer::TAnswer TTestServer::Dispatch(const QString& Name, int Index, TSoapArgs& Args)
{
    const QString Namespace = QLatin1StringView(kControllerNamespace);
    const TLumerixControllerOperation& Operation = LumerixControllerOperations()[Index];
    const auto Fault = [](const char* Code, const QString& Text) {
        return TAnswer {
            {500, "Internal Server Error", WriteSoapFault(QLatin1StringView(Code), Text)}};
    };
    if (!Operation.Open
        && FState.FindSession(Args[0].AsCardinal(), Args[1].AsString()) == nullptr) {
        if (Name == u"IsRunning")
            return TAnswer {{200, "OK",
                WriteSoapResponse(Namespace, Operation.Soap, Args, TSoapValue::Boolean(false))}};
        return Fault("SOAP-ENV:Server",
            QStringLiteral("Klient %1 není přihlášen.").arg(Args[0].AsCardinal()));
    }
    try {
        const TSoapValue Result = DispatchLumerixController(*FController, Index, Args);
        return TAnswer {{200, "OK", WriteSoapResponse(Namespace, Operation.Soap, Args, Result)}};
    } catch (const ESoapFault& Error) {
        return TAnswer {
            {500, "Internal Server Error", WriteSoapFault(Error.FaultCode(), Error.FaultString())}};
    } catch (const ESoapError& Error) {
        return Fault("SOAP-ENV:Server", Error.Message());
    } catch (const std::exception& Error) {
        return Fault("SOAP-ENV:Server", QString::fromUtf8(Error.what()));
    }
}
