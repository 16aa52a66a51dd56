#pragma once
#include "platform/soap/SoapTransport.h"

#include <memory>

// Settings of the HTTP transport.
struct TCurlTransportOptions
{
    int ConnectTimeoutMs = 15000;  // until the connection (and TLS handshake) is made
    int TimeoutMs = 60000;  // for the whole call
    qsizetype MaxResponseBytes = qsizetype(256) << 20;  // longer answers are refused
};

// The HTTP(S) transport over libcurl. The call blocks and processes no events, so nothing else
// of the program runs while the server answers. TLS certificates and host names are verified
// against the system's trusted authorities; only http and https URLs are followed, no redirect
// is followed, and loopback addresses never go through a proxy. The connection is kept open
// between calls. One thread at a time.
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

private:
    struct TState;

    TCurlTransportOptions FOptions;
    std::unique_ptr<TState> FState;  // the curl handle, kept for keep-alive
};
