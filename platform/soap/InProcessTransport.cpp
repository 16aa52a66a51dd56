/*
 * Passes each posted request straight to the stored handler and returns the handler's reply.
 */
#include "platform/soap/InProcessTransport.h"

#include <utility>

TInProcessSoapTransport::TInProcessSoapTransport(THandler Handler)
    : FHandler(std::move(Handler))
{
}

TSoapHttpReply TInProcessSoapTransport::Post(const TSoapHttpRequest& Request)
{
    return FHandler(Request);
}
