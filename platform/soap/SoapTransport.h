#pragma once
#include "platform/soap/SoapValue.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class TSoapAnswerParse;
class TSoapFailureLog;

// One HTTP POST of a SOAP message.
struct TSoapHttpRequest
{
    QString Url;
    QByteArray SoapAction;  // without the quotes of the header
    QByteArray Body;
    // What the request asks for (an operation's name), named in the transport's failure
    // messages; empty: none is named.
    QString Operation {};
    // The request changes nothing at the peer (a query): it may travel on a connection kept from
    // an earlier request, and the transport may send it once more on a fresh connection when the
    // kept one turns out closed before any answer came. Otherwise it goes out once, on a
    // connection of its own, and is never sent again by the transport.
    bool Resendable = false;
};

// The peer's answer: any status; the caller decides what a status means.
struct TSoapHttpReply
{
    int StatusCode = 0;
    QByteArray ReasonPhrase;
    QByteArray Body;
    // Where the reader of the answer logs the library words of a failure it finds (an HTTP
    // status's reason phrase): the log of the transport that brought it, which keeps them to once
    // while the same failure lasts. None: every such line is written.
    std::shared_ptr<TSoapFailureLog> FailureLog {};
    // The parse that read Body while it arrived, whose Finish gives its body's entry; none: Body
    // is read whole.
    std::shared_ptr<TSoapAnswerParse> Parse {};
};

// Reads a peer's answer into a call's result. It owns whatever it reads into, so that it may run
// on another thread than the caller's and outlive a caller that stopped waiting.
using TSoapReplyReader = std::function<TSoapValue(TSoapHttpReply&& Reply)>;

// Carries one SOAP message to the peer and brings back its answer, blocking the caller until
// it has it. Failures to connect, broken connections and time-outs throw ESoapTransportError.
// An object serves one call at a time.
class ISoapTransport
{
public:
    virtual ~ISoapTransport() = default;
    virtual TSoapHttpReply Post(const TSoapHttpRequest& Request) = 0;
    // One whole exchange: sends Request, waits for the answer and reads it with Read, returning
    // what Read returns; what Read throws reaches the caller. A transport may run the exchange on
    // a thread of its own while the caller waits (SoapCallWait). This one runs both on the
    // caller's thread.
    virtual TSoapValue Call(TSoapHttpRequest Request, const TSoapReplyReader& Read)
    {
        return Read(Post(Request));
    }
};
