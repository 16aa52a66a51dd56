#include "platform/soap/CurlTransport.h"

#include "foundation/Log.h"
#include "platform/soap/SoapError.h"
#include "platform/soap/SoapFailureLog.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

namespace {

void InitCurlOnce()
{
    static std::once_flag Once;
    std::call_once(Once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TReceiveState
{
    QByteArray Body;
    QByteArray ReasonPhrase;
    qsizetype MaxBytes = 0;
    bool TooLarge = false;
    ISoapAnswerWatch* Watch = nullptr;
    bool Refused = false;
    TSoapAnswerParse* Parse = nullptr;
    bool Unreadable = false;  // the parse cannot read the answer: the rest is not received
};

size_t WriteBody(char* Data, size_t Size, size_t Count, void* UserData)
{
    auto* State = static_cast<TReceiveState*>(UserData);
    const size_t Bytes = Size * Count;
    if (State->Body.size() + qsizetype(Bytes) > State->MaxBytes) {
        State->TooLarge = true;
        return 0;  // makes curl stop with CURLE_WRITE_ERROR
    }
    // Room grows by doubling: an answer without a length arrives in many small pieces.
    if (State->Body.capacity() - State->Body.size() < qsizetype(Bytes))
        State->Body.reserve(std::min(State->MaxBytes,
            std::max(State->Body.capacity() * 2, State->Body.size() + qsizetype(Bytes))));
    const qsizetype From = State->Body.size();
    State->Body.append(Data, qsizetype(Bytes));
    if (State->Watch && !State->Watch->Watch(State->Body, From)) {
        State->Refused = true;
        return 0;  // makes curl stop with CURLE_WRITE_ERROR
    }
    // The parse takes each piece as it comes.
    if (State->Parse && !State->Parse->Feed(QByteArrayView(Data, qsizetype(Bytes)))) {
        State->Refused = State->Parse->Refusal().has_value();
        State->Unreadable = !State->Refused;
        return 0;  // makes curl stop with CURLE_WRITE_ERROR
    }
    return Bytes;
}

// Keeps the reason phrase of the last status line ("HTTP/1.1 500 Internal Server Error").
size_t ReadHeader(char* Data, size_t Size, size_t Count, void* UserData)
{
    auto* State = static_cast<TReceiveState*>(UserData);
    const size_t Bytes = Size * Count;
    const QByteArray Line = QByteArray(Data, qsizetype(Bytes)).trimmed();
    if (Line.size() > 15 && qstrnicmp(Line.constData(), "Content-Length:", 15) == 0) {
        // Room for the whole answer at once; a longer one than allowed is not received at all.
        bool Ok = false;
        const qint64 Length = Line.mid(15).trimmed().toLongLong(&Ok);
        if (Ok && Length > State->MaxBytes) {
            State->TooLarge = true;
            return 0;
        }
        if (Ok && Length > 0)
            State->Body.reserve(qsizetype(Length));
    } else if (Line.startsWith("HTTP/")) {
        // "HTTP/1.1 500 Internal Server Error": the reason follows the second blank.
        const qsizetype First = Line.indexOf(' ');
        const qsizetype Second = First < 0 ? -1 : Line.indexOf(' ', First + 1);
        State->ReasonPhrase = Second < 0 ? QByteArray() : Line.mid(Second + 1).left(200);
    }
    return Bytes;
}

// The failure of a call as the console shows it: a whole Czech sentence that names the request's
// operation when it has one. curl's own (English) description is for the log only. Unknown says that
// the whole request went out before the connection failed: a request that changes something may
// have been carried out, and the sentence says that its fate is not known.
ESoapTransportError TransportError(CURLcode Code, const TSoapHttpRequest& Request, bool TooLarge,
    bool Refused, qsizetype MaxBytes, bool Unknown)
{
    const QString& Url = Request.Url;
    const QString Call = Request.Operation.isEmpty()
        ? QString()
        : QStringLiteral(" (volání %1)").arg(Request.Operation);
    const QString Named
        = Request.Operation.isEmpty() ? QString() : QStringLiteral(" ") + Request.Operation;
    const QString Fate = QStringLiteral("; není známo, zda jej server provedl.");
    ESoapTransportError::TKind Kind = ESoapTransportError::tkOther;
    QString Text = QStringLiteral("Chyba spojení se serverem %1%2.").arg(Url, Call);
    switch (Code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        Kind = ESoapTransportError::tkConnect;
        Text = QStringLiteral("Nelze se připojit k serveru %1%2.").arg(Url, Call);
        break;
    case CURLE_OPERATION_TIMEDOUT:
        Kind = ESoapTransportError::tkTimeout;
        Text = Unknown ? QStringLiteral("Server %1 neodpověděl v časovém limitu na požadavek%2%3")
                             .arg(Url, Named, Fate)
                       : QStringLiteral("Server %1 neodpověděl v časovém limitu%2.").arg(Url, Call);
        break;
    case CURLE_WRITE_ERROR:
        if (Refused)
            return ESoapTransportError(ESoapTransportError::tkRefused,
                QStringLiteral("Odpověď serveru %1%2 byla odmítnuta.").arg(Url, Call));
        if (TooLarge)
            return ESoapTransportError(ESoapTransportError::tkTooLarge,
                QStringLiteral("Odpověď serveru %1%2 je delší než %3 bajtů.")
                    .arg(Url, Call)
                    .arg(MaxBytes));
        break;
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_SEND_FAIL_REWIND:
        Kind = ESoapTransportError::tkBroken;
        Text = QStringLiteral("Spojení se serverem %1 bylo přerušeno%2.").arg(Url, Call);
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
        Text = QStringLiteral("Certifikát serveru %1 nelze ověřit%2.").arg(Url, Call);
        break;
    default:
        break;
    }
    if (Unknown && Kind != ESoapTransportError::tkTimeout)
        Text = QStringLiteral("Spojení se serverem %1 bylo přerušeno po odeslání požadavku%2%3")
                   .arg(Url, Named, Fate);
    return ESoapTransportError(Kind, Text);
}

// Whether a failure with Code can leave the peer with the whole request received: the connection
// broke or went silent after the request was sent. Failures to connect, to verify the peer and the
// answers refused while they arrived (the peer answered) cannot.
bool MayHaveArrived(CURLcode Code)
{
    switch (Code) {
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_SEND_FAIL_REWIND:
    case CURLE_ABORTED_BY_CALLBACK:
        return true;
    default:
        return false;
    }
}

// Hands a request's body to curl piece by piece. Nothing rewinds it: without a seek callback curl
// cannot send the body a second time, so a request read this way is never sent twice.
struct TSendState
{
    const QByteArray* Body = nullptr;
    qsizetype Offset = 0;
};

size_t ReadBody(char* Buffer, size_t Size, size_t Count, void* UserData)
{
    auto* State = static_cast<TSendState*>(UserData);
    const qsizetype Room = qsizetype(Size * Count);
    const qsizetype Piece = std::min(Room, State->Body->size() - State->Offset);
    if (Piece > 0)
        std::memcpy(Buffer, State->Body->constData() + State->Offset, std::size_t(Piece));
    State->Offset += Piece;
    return std::size_t(Piece);
}

// Sets the request of a call on Handle (Url must live as long as the transfer, and so must
// Request's body); the headers returned are the caller's to free once the transfer has ended.
curl_slist* SetRequest(CURL* Handle, const QByteArray& Url, const TSoapHttpRequest& Request,
    const TCurlTransportOptions& Options)
{
    curl_slist* Headers = nullptr;
    Headers = curl_slist_append(Headers, "Content-Type: text/xml; charset=utf-8");
    Headers = curl_slist_append(
        Headers, QByteArray("SOAPAction: \"" + Request.SoapAction + "\"").constData());
    Headers = curl_slist_append(Headers, "Expect:");  // no 100-continue round before large bodies

    curl_easy_setopt(Handle, CURLOPT_URL, Url.constData());
    curl_easy_setopt(Handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(Handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(Handle, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(Handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(Handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(Handle, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(Handle, CURLOPT_CONNECTTIMEOUT_MS, long(Options.ConnectTimeoutMs));
    curl_easy_setopt(Handle, CURLOPT_TIMEOUT_MS, long(Options.TimeoutMs));
    curl_easy_setopt(Handle, CURLOPT_POST, 1L);
    curl_easy_setopt(Handle, CURLOPT_POSTFIELDS, Request.Body.constData());
    curl_easy_setopt(Handle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(Request.Body.size()));
    curl_easy_setopt(Handle, CURLOPT_HTTPHEADER, Headers);
    return Headers;
}

}  // namespace

struct TCurlSoapTransport::TState
{
    CURL* Handle = nullptr;
    // Drives the handle's transfers, so that an abort from another thread can wake the transfer
    // and end it (curl_multi_wakeup), which curl_easy_perform cannot. Its connection cache holds
    // the connection kept for keep-alive.
    CURLM* Multi = nullptr;
    char ErrorBuffer[CURL_ERROR_SIZE] = {};
    std::atomic<bool> Aborted {false};
    // The lasting failures of the operations, whose library words the log has.
    std::shared_ptr<TSoapFailureLog> Failures = std::make_shared<TSoapFailureLog>();
};

namespace {

// How long one wait of a transfer for its sockets lasts at most; curl shortens it to its own
// timers, and an abort wakes it at once.
constexpr int kTransferWaitMs = 1000;

// Runs the handle's transfer to its end, or until Abort: the transfer is then taken off the
// multi handle, which ends it there and then and closes its connection (curl never reuses a
// connection of a transfer ended part way). Another transfer's connection is never touched.
// Begun says whether the transfer began (an abort before it sends nothing).
CURLcode Perform(CURLM* Multi, CURL* Handle, const std::atomic<bool>& Aborted, bool& Begun)
{
    Begun = false;
    if (Aborted)
        return CURLE_ABORTED_BY_CALLBACK;
    if (curl_multi_add_handle(Multi, Handle) != CURLM_OK)
        return CURLE_FAILED_INIT;
    Begun = true;
    CURLcode Result = CURLE_FAILED_INIT;
    for (;;) {
        int Running = 0;
        if (curl_multi_perform(Multi, &Running) != CURLM_OK)
            break;
        bool Done = false;
        int Left = 0;
        while (const CURLMsg* Message = curl_multi_info_read(Multi, &Left))
            if (Message->msg == CURLMSG_DONE && Message->easy_handle == Handle) {
                Result = Message->data.result;
                Done = true;
            }
        if (Done)
            break;
        // An abort that comes after this look wakes the wait below at once.
        if (Aborted) {
            Result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        if (curl_multi_poll(Multi, nullptr, 0, kTransferWaitMs, nullptr) != CURLM_OK)
            break;
    }
    curl_multi_remove_handle(Multi, Handle);
    return Result;
}

}  // namespace

TCurlSoapTransport::TCurlSoapTransport(TCurlTransportOptions Options)
    : FOptions(Options)
    , FState(std::make_unique<TState>())
{
    InitCurlOnce();
    FState->Handle = curl_easy_init();
    FState->Multi = curl_multi_init();
    if (FState->Handle == nullptr || FState->Multi == nullptr) {
        curl_easy_cleanup(FState->Handle);
        curl_multi_cleanup(FState->Multi);
        throw ESoapTransportError(ESoapTransportError::tkOther,
            QStringLiteral("TCurlSoapTransport: knihovnu libcurl nelze inicializovat."));
    }
    // The handle runs one transfer at a time, so one kept connection is all it can use; each
    // request that goes out on a connection of its own would otherwise leave the one before idle
    // and open (up to curl's default of five a handle), and a server that serves each connection
    // with a worker of a small pool keeps a worker on each until its keep-alive ends, while the
    // calls of the other handles wait for one.
    curl_easy_setopt(FState->Handle, CURLOPT_MAXCONNECTS, 1L);
    curl_multi_setopt(FState->Multi, CURLMOPT_MAXCONNECTS, 1L);
}

void TCurlSoapTransport::Abort()
{
    FState->Aborted = true;
    curl_multi_wakeup(FState->Multi);
}

void TCurlSoapTransport::ClearAbort()
{
    FState->Aborted = false;
}

TCurlSoapTransport::~TCurlSoapTransport()
{
    curl_multi_cleanup(FState->Multi);
    curl_easy_cleanup(FState->Handle);
}

TSoapHttpReply TCurlSoapTransport::Post(const TSoapHttpRequest& Request)
{
    CURL* Handle = FState->Handle;
    const QByteArray Url = Request.Url.toUtf8();
    TReceiveState Received;
    Received.MaxBytes = FOptions.MaxResponseBytes;
    Received.Watch = FOptions.Watch.get();
    Received.Parse = FOptions.Parse.get();
    FState->ErrorBuffer[0] = 0;

    curl_slist* Headers = SetRequest(Handle, Url, Request, FOptions);
    // libcurl sends a request once more on a fresh connection when a kept one closed before any
    // answer came, though the peer may have carried it out already. Only a request that changes
    // nothing may go that way; any other goes out on a connection of its own (no kept connection,
    // so nothing to send again on) with a body that cannot be rewound.
    TSendState Sending;
    Sending.Body = &Request.Body;
    curl_easy_setopt(Handle, CURLOPT_FRESH_CONNECT, Request.Resendable ? 0L : 1L);
    if (!Request.Resendable) {
        curl_easy_setopt(Handle, CURLOPT_POSTFIELDS, nullptr);
        curl_easy_setopt(Handle, CURLOPT_READFUNCTION, ReadBody);
        curl_easy_setopt(Handle, CURLOPT_READDATA, &Sending);
    }
    curl_easy_setopt(Handle, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(Handle, CURLOPT_WRITEDATA, &Received);
    curl_easy_setopt(Handle, CURLOPT_HEADERFUNCTION, ReadHeader);
    curl_easy_setopt(Handle, CURLOPT_HEADERDATA, &Received);
    curl_easy_setopt(Handle, CURLOPT_ERRORBUFFER, FState->ErrorBuffer);

    bool Begun = false;
    const CURLcode Code = Perform(FState->Multi, Handle, FState->Aborted, Begun);
    curl_easy_setopt(Handle, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(Handle, CURLOPT_READDATA, nullptr);
    curl_slist_free_all(Headers);

    // An answer the parse cannot read was stopped early: its reader tells why.
    if (Code != CURLE_OK && !(Code == CURLE_WRITE_ERROR && Received.Unreadable)) {
        curl_off_t Sent = 0;
        curl_easy_getinfo(Handle, CURLINFO_SIZE_UPLOAD_T, &Sent);
        // The whole body went out: the peer may have it, and may have acted on it.
        const bool Unknown = Begun && !Request.Resendable && MayHaveArrived(Code)
            && !Request.Body.isEmpty() && Sent >= curl_off_t(Request.Body.size());
        const ESoapTransportError Error = TransportError(Code, Request, Received.TooLarge,
            Received.Refused, FOptions.MaxResponseBytes, Unknown);
        // A transfer that Abort ended is the program's own doing, no failure of the connection:
        // nothing of it is logged, and the operation's record stays as it was.
        if (!FState->Aborted) {
            const QString Detail = QString::fromUtf8(
                FState->ErrorBuffer[0] != 0 ? FState->ErrorBuffer : curl_easy_strerror(Code))
                                       .trimmed();
            FState->Failures->Write(Request.Operation, TSoapFailureLog::fkTransport,
                QString::number(int(Code)),
                Error.Message() + QStringLiteral(" Knihovna libcurl: ") + Detail);
        }
        throw Error;
    }

    long Status = 0;
    curl_easy_getinfo(Handle, CURLINFO_RESPONSE_CODE, &Status);
    TSoapHttpReply Reply;
    Reply.StatusCode = int(Status);
    Reply.ReasonPhrase = Received.ReasonPhrase;
    Reply.Body = std::move(Received.Body);
    Reply.FailureLog = FState->Failures;
    Reply.Parse = FOptions.Parse;
    FState->Failures->Answered(Request.Operation, Reply.StatusCode);
    return Reply;
}
