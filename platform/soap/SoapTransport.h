#pragma once
#include <QByteArray>
#include <QString>

// One HTTP POST of a SOAP message.
struct TSoapHttpRequest
{
    QString Url;
    QByteArray SoapAction;  // without the quotes of the header
    QByteArray Body;
};

// The peer's answer: any status; the caller decides what a status means.
struct TSoapHttpReply
{
    int StatusCode = 0;
    QByteArray ReasonPhrase;
    QByteArray Body;
};

// Carries one SOAP message to the peer and brings back its answer, blocking the caller until
// it has it. Failures to connect, broken connections and time-outs throw ESoapTransportError.
// An object serves one call at a time.
class ISoapTransport
{
public:
    virtual ~ISoapTransport() = default;
    virtual TSoapHttpReply Post(const TSoapHttpRequest& Request) = 0;
};
