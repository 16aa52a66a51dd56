#include "console/soap/ControllerFactory.h"

#include "platform/soap/CurlTransport.h"
#include "platform/soap/HTTPRIO.h"
#include "platform/soap/InvokableRegistry.h"

#include <QSysInfo>
#include <QUuid>
#include <algorithm>
#include <mutex>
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

namespace {

int CallTimeoutMs = 60000;

}  // namespace

void SetControllerCallTimeoutMs(int Milliseconds)
{
    CallTimeoutMs = Milliseconds;
}

int ControllerCallTimeoutMs()
{
    return CallTimeoutMs;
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
        HTTPRIO = std::make_shared<THTTPRIO>(std::make_shared<TCurlSoapTransport>(Options));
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

TControllerCallTimeout::TControllerCallTimeout(
    const LumerixController* Controller, int Milliseconds)
{
    const auto* Proxy = dynamic_cast<const TLumerixControllerProxy*>(Controller);
    if (!Proxy || !Proxy->RIO())
        return;
    FRIO = Proxy->RIO();
    FTransport = dynamic_cast<TCurlSoapTransport*>(&FRIO->Transport());
    if (!FTransport)
        return;
    TCurlTransportOptions Options = FTransport->Options();
    FConnectTimeoutMs = Options.ConnectTimeoutMs;
    FTimeoutMs = Options.TimeoutMs;
    Options.ConnectTimeoutMs = std::min(Options.ConnectTimeoutMs, Milliseconds);
    Options.TimeoutMs = std::min(Options.TimeoutMs, Milliseconds);
    FTransport->SetOptions(Options);
}

TControllerCallTimeout::~TControllerCallTimeout()
{
    if (!FTransport)
        return;
    TCurlTransportOptions Options = FTransport->Options();
    Options.ConnectTimeoutMs = FConnectTimeoutMs;
    Options.TimeoutMs = FTimeoutMs;
    FTransport->SetOptions(Options);
}
