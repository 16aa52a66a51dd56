#include "console/soap/ControllerFactory.h"

#include "platform/soap/CurlTransport.h"
#include "platform/soap/HTTPRIO.h"
#include "platform/soap/InvokableRegistry.h"
#include "platform/soap/SoapError.h"

#include <QSysInfo>
#include <QUuid>
#include <algorithm>
#include <mutex>
#include <optional>
#include <typeinfo>

void RegisterLumerixController()
{
    static std::once_flag Once;
    std::call_once(Once, [] {
        const std::type_index Type = typeid(LumerixController);
        InvRegistry().RegisterInterface(Type, QStringLiteral("LumerixController"),
            QUuid::fromString(QLatin1StringView(kControllerGuid)),
            QLatin1StringView(kControllerNamespace), QStringLiteral("utf-8"));
        InvRegistry().RegisterDefaultSOAPAction(Type, QLatin1StringView(kControllerSoapAction));
    });
}

// The HTTP transport of the proxies that CreateControllerProxy makes: libcurl's, with the
// proxy's own limit kept, and the gate of a call batch in front of it.
class TControllerTransport : public ISoapTransport
{
public:
    explicit TControllerTransport(const TCurlTransportOptions& Options)
        : FCurl(Options)
        , FOwnTimeoutMs(Options.TimeoutMs)
        , FOwnConnectTimeoutMs(Options.ConnectTimeoutMs)
    {
    }

    TSoapHttpReply Post(const TSoapHttpRequest& Request) override
    {
        if (FClosed)
            throw *FClosed;
        if (FBatches > 0 && FFailure) {
            Met();
            throw *FFailure;
        }
        try {
            return FCurl.Post(Request);
        } catch (const ESoapTransportError& Error) {
            if (FBatches > 0 && Error.Kind() != ESoapTransportError::tkTooLarge) {
                FFailure = Error;
                Met();
            }
            throw;
        }
    }

    TCurlSoapTransport& Curl() { return FCurl; }
    const TCurlSoapTransport& Curl() const { return FCurl; }
    int OwnTimeoutMs() const { return FOwnTimeoutMs; }
    int OwnConnectTimeoutMs() const { return FOwnConnectTimeoutMs; }

    // The failure every call meets once the proxy's session is known lost.
    std::optional<ESoapTransportError> FClosed;
    // The gate of the batches: how many live, the failure that closed it, the failures met.
    int FBatches = 0;
    std::optional<ESoapTransportError> FFailure;
    int FMet = 0;
    std::function<void(int Number)> FOnFailure;

private:
    void Met()
    {
        ++FMet;
        if (FOnFailure)
            FOnFailure(FMet);
    }

    TCurlSoapTransport FCurl;
    int FOwnTimeoutMs;
    int FOwnConnectTimeoutMs;
};

namespace {

int CallTimeoutMs = kCallTimeoutActionMs;

// The transport of Controller when it is a proxy of CreateControllerProxy over HTTP; RIO keeps it.
TControllerTransport* TransportOf(const LumerixController* Controller, std::shared_ptr<THTTPRIO>& RIO)
{
    const auto* Proxy = dynamic_cast<const TLumerixControllerProxy*>(Controller);
    if (!Proxy || !Proxy->RIO())
        return nullptr;
    auto* Transport = dynamic_cast<TControllerTransport*>(&Proxy->RIO()->Transport());
    if (Transport)
        RIO = Proxy->RIO();
    return Transport;
}

}  // namespace

void SetControllerCallTimeoutMs(int Milliseconds)
{
    CallTimeoutMs = Milliseconds;
}

int ControllerCallTimeoutMs()
{
    return CallTimeoutMs;
}

int ControllerCallLimitMs(const LumerixController* Controller)
{
    std::shared_ptr<THTTPRIO> RIO;
    const TControllerTransport* Transport = TransportOf(Controller, RIO);
    return Transport ? Transport->Curl().Options().TimeoutMs : 0;
}

int ControllerConnectLimitMs(const LumerixController* Controller)
{
    std::shared_ptr<THTTPRIO> RIO;
    const TControllerTransport* Transport = TransportOf(Controller, RIO);
    return Transport ? Transport->Curl().Options().ConnectTimeoutMs : 0;
}

QString ControllerEndpointUrl(bool Https, const QString& Host, int Port)
{
    return (Https ? QStringLiteral("https://") : QStringLiteral("http://")) + Host + u':'
        + QString::number(Port) + QStringLiteral("/soap/AppServerController");
}

std::shared_ptr<LumerixController> CreateControllerProxy(
    bool UseWSDL, const QString& Addr, std::shared_ptr<THTTPRIO> HTTPRIO)
{
    RegisterLumerixController();
    QString Address = Addr;
    if (Address.isEmpty())
        Address = QStringLiteral("http://") + QSysInfo::machineHostName() + u':'
            + QString::number(kControllerDefaultPort)
            + (UseWSDL ? QStringLiteral("/wsdl/LumerixController")
                       : QStringLiteral("/soap/LumerixController"));
    if (!HTTPRIO) {
        TCurlTransportOptions Options;
        Options.TimeoutMs = CallTimeoutMs;
        Options.ConnectTimeoutMs = std::min(Options.ConnectTimeoutMs, CallTimeoutMs);
        HTTPRIO = std::make_shared<THTTPRIO>(std::make_shared<TControllerTransport>(Options));
    }
    if (UseWSDL) {
        HTTPRIO->SetWSDLLocation(Address);
        HTTPRIO->SetService(QLatin1StringView(kControllerService));
        HTTPRIO->SetPort(QLatin1StringView(kControllerPort));
    } else {
        HTTPRIO->SetURL(Address);
    }
    return std::make_shared<TLumerixControllerProxy>(std::move(HTTPRIO));
}

void CloseControllerProxy(const LumerixController* Controller, const ESoapTransportError& Error)
{
    std::shared_ptr<THTTPRIO> RIO;
    if (TControllerTransport* Transport = TransportOf(Controller, RIO))
        Transport->FClosed = Error;
}

TControllerCallTimeout::TControllerCallTimeout(
    const LumerixController* Controller, int Milliseconds)
    : FTransport(TransportOf(Controller, FRIO))
{
    if (!FTransport)
        return;
    TCurlTransportOptions Options = FTransport->Curl().Options();
    FConnectTimeoutMs = Options.ConnectTimeoutMs;
    FTimeoutMs = Options.TimeoutMs;
    Options.ConnectTimeoutMs = std::min(FTransport->OwnConnectTimeoutMs(), Milliseconds);
    Options.TimeoutMs = std::min(FTransport->OwnTimeoutMs(), Milliseconds);
    FTransport->Curl().SetOptions(Options);
}

TControllerCallTimeout::~TControllerCallTimeout()
{
    if (!FTransport)
        return;
    TCurlTransportOptions Options = FTransport->Curl().Options();
    Options.ConnectTimeoutMs = FConnectTimeoutMs;
    Options.TimeoutMs = FTimeoutMs;
    FTransport->Curl().SetOptions(Options);
}

TControllerCallBatch::TControllerCallBatch(const LumerixController* Controller, int Milliseconds,
    const ESoapTransportError* Failed, std::function<void(int Number)> OnFailure)
    : FTimeout(Controller, Milliseconds)
    , FTransport(TransportOf(Controller, FRIO))
{
    if (!FTransport)
        return;
    if (FTransport->FBatches++ == 0) {
        FTransport->FFailure.reset();
        FTransport->FMet = 0;
    }
    if (Failed && !FTransport->FFailure)
        FTransport->FFailure = *Failed;
    if (OnFailure && !FTransport->FOnFailure) {
        FTransport->FOnFailure = std::move(OnFailure);
        FOwnsOnFailure = true;
    }
}

TControllerCallBatch::~TControllerCallBatch()
{
    if (!FTransport)
        return;
    if (FOwnsOnFailure)
        FTransport->FOnFailure = nullptr;
    if (--FTransport->FBatches == 0)
        FTransport->FFailure.reset();
}

bool TControllerCallBatch::TimedOut() const
{
    return FTransport && FTransport->FFailure
        && FTransport->FFailure->Kind() == ESoapTransportError::tkTimeout;
}
