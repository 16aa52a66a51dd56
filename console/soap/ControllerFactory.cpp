#include "console/soap/ControllerFactory.h"

#include "platform/soap/HTTPRIO.h"
#include "platform/soap/InvokableRegistry.h"

#include <QSysInfo>
#include <QUuid>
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
    if (!HTTPRIO)
        HTTPRIO = std::make_shared<THTTPRIO>();
    if (UseWSDL) {
        HTTPRIO->SetWSDLLocation(Address);
        HTTPRIO->SetService(QLatin1StringView(kControllerService));
        HTTPRIO->SetPort(QLatin1StringView(kControllerPort));
    } else {
        HTTPRIO->SetURL(Address);
    }
    return std::make_shared<TLumerixControllerProxy>(std::move(HTTPRIO));
}
