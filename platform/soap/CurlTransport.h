#pragma once
#include "platform/soap/SoapAnswerWatch.h"
#include "platform/soap/SoapEnvelope.h"
#include "platform/soap/SoapTransport.h"

#include <memory>

// Settings of the HTTP transport.
struct TCurlTransportOptions
{
    int ConnectTimeoutMs = 15000;  // until the connection (and TLS handshake) is made
    int TimeoutMs = 60000;  // for the whole call
    qsizetype MaxResponseBytes = qsizetype(256) << 20;  // longer answers are refused
    // Looks at the answer while it arrives; an answer it refuses ends the call with
    // ESoapTransportError tkRefused. None: nothing looks.
    std::shared_ptr<ISoapAnswerWatch> Watch;
    // Parses the answer from its first piece as the pieces arrive; the reply carries it. A bound
    // it refuses the answer at ends the call with ESoapTransportError tkRefused; an answer it
    // cannot read is received no further (the reply's parse tells why). None: nothing parses.
    std::shared_ptr<TSoapAnswerParse> Parse;
};

// The HTTP(S) transport over libcurl. The call blocks and processes no events, so nothing else
// of the program runs while the server answers. TLS certificates and host names are verified
// against the system's trusted authorities; only http and https URLs are followed, no redirect
// is followed, and loopback addresses never go through a proxy. A request is never sent twice:
// only a resendable one (TSoapHttpRequest::Resendable) travels on a connection kept from an
// earlier call; every other one on a fresh connection. A failure says in Czech what failed (the
// request's operation) and, for a request that is not resendable whose whole body went out
// before the connection broke or went silent, that its fate is unknown; curl's own description
// goes to the log, once while the same failure of that operation lasts (TSoapFailureLog, which
// the replies carry for their readers). A transfer ended by Abort logs nothing. One thread at a
// time, but for Abort.
class TCurlSoapTransport : public ISoapTransport
{
public:
    explicit TCurlSoapTransport(TCurlTransportOptions Options = {});
    ~TCurlSoapTransport() override;
    TCurlSoapTransport(const TCurlSoapTransport&) = delete;
    TCurlSoapTransport& operator=(const TCurlSoapTransport&) = delete;

    const TCurlTransportOptions& Options() const { return FOptions; }
    void SetOptions(const TCurlTransportOptions& Options) { FOptions = Options; }

    TSoapHttpReply Post(const TSoapHttpRequest& Request) override;

    // Ends the transfer under way at once (it wakes the transfer's wait, which then ends the
    // transfer and closes its connection; no other transfer is touched), or stops the next one
    // before anything is sent; Post then throws ESoapTransportError. Any thread. Cleared by
    // ClearAbort.
    void Abort();
    void ClearAbort();

private:
    struct TState;

    TCurlTransportOptions FOptions;
    std::unique_ptr<TState> FState;  // the curl handles, kept for keep-alive
};
