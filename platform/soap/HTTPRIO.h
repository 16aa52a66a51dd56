#pragma once
#include "platform/soap/SoapEnvelope.h"
#include "platform/soap/SoapTransport.h"

#include <QString>
#include <memory>
#include <typeindex>

// The remote-interface object: calls the operations of an invokable interface at one endpoint.
// The interface's namespace and SOAP actions come from the invokable registry (InvRegistry).
// Every failure reaches the caller as an exception carrying a readable text: ESoapFault naming
// the operation, with the server's fault text (whatever the HTTP status), ESoapHttpError for
// another status than 200 without a fault, ESoapTransportError from the transport, ESoapError for
// a malformed answer.
// One call at a time; the call blocks until the answer is in.
class THTTPRIO
{
public:
    // Without a transport the object makes an HTTP transport of its own (TCurlSoapTransport).
    explicit THTTPRIO(std::shared_ptr<ISoapTransport> Transport = nullptr);

    const QString& URL() const { return FURL; }
    void SetURL(const QString& Url) { FURL = Url; }
    // Binding through a service description: kept, but calls need the URL (see Invoke).
    const QString& WSDLLocation() const { return FWSDLLocation; }
    void SetWSDLLocation(const QString& Location) { FWSDLLocation = Location; }
    const QString& Service() const { return FService; }
    void SetService(const QString& Service) { FService = Service; }
    const QString& Port() const { return FPort; }
    void SetPort(const QString& Port) { FPort = Port; }

    ISoapTransport& Transport() const { return *FTransport; }
    const TSoapReadLimits& ReadLimits() const { return FReadLimits; }
    void SetReadLimits(const TSoapReadLimits& Limits) { FReadLimits = Limits; }

    // Calls Operation of the registered interface Interface with Args (one value per parameter),
    // replaces the var and out arguments and returns the result. Throws ESoapError when the
    // interface is not registered, asks for document/literal invocation, or no URL is set.
    TSoapValue Invoke(std::type_index Interface, const TSoapOperation& Operation, TSoapArgs& Args);

private:
    std::shared_ptr<ISoapTransport> FTransport;
    QString FURL;
    QString FWSDLLocation;
    QString FService;
    QString FPort;
    TSoapReadLimits FReadLimits;
};
