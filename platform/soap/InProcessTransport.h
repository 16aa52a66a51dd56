#pragma once
#include "platform/soap/SoapTransport.h"

#include <functional>

// A transport that hands each request to a function in the same process (a server's dispatch),
// without sockets. The handler may throw ESoapTransportError to stand for a broken connection.
class TInProcessSoapTransport : public ISoapTransport
{
public:
    using THandler = std::function<TSoapHttpReply(const TSoapHttpRequest&)>;

    explicit TInProcessSoapTransport(THandler Handler);

    TSoapHttpReply Post(const TSoapHttpRequest& Request) override;

private:
    THandler FHandler;
};
