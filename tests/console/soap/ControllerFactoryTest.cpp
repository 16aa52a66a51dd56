#include "console/soap/ControllerFactory.h"

#include "platform/soap/HTTPRIO.h"
#include "platform/soap/InvokableRegistry.h"
#include "platform/soap/SoapError.h"

#include <QSysInfo>
#include <gtest/gtest.h>

namespace {

std::shared_ptr<THTTPRIO> RioOf(const std::shared_ptr<LumerixController>& Lumerix)
{
    return std::dynamic_pointer_cast<TLumerixControllerProxy>(Lumerix)->RIO();
}

TEST(ControllerFactory, EmptyAddressStandsForPort8404OfThisMachine)
{
    const QString Host = QSysInfo::machineHostName();
    const auto Soap = RioOf(CreateControllerProxy(false, QString()));
    EXPECT_EQ(Soap->URL(), QStringLiteral("http://%1:8404/soap/LumerixController").arg(Host));

    const auto Wsdl = RioOf(CreateControllerProxy(true, QString()));
    EXPECT_EQ(
        Wsdl->WSDLLocation(), QStringLiteral("http://%1:8404/wsdl/LumerixController").arg(Host));
    EXPECT_EQ(Wsdl->Service(), QStringLiteral("LumerixControllerservice"));
    EXPECT_EQ(Wsdl->Port(), QStringLiteral("LumerixControllerPort"));
    EXPECT_TRUE(Wsdl->URL().isEmpty());
}

TEST(ControllerFactory, UsesTheGivenRemoteInterfaceObjectAndRegistersTheInterface)
{
    const auto Rio = std::make_shared<THTTPRIO>();
    const QString Url = ControllerEndpointUrl(true, QStringLiteral("server.example"), 443);
    EXPECT_EQ(Url, QStringLiteral("https://server.example:443/soap/AppServerController"));
    EXPECT_EQ(RioOf(CreateControllerProxy(false, Url, Rio)), Rio);
    EXPECT_EQ(Rio->URL(), Url);

    const auto Info = InvRegistry().Find(typeid(LumerixController));
    ASSERT_TRUE(Info.has_value());
    EXPECT_EQ(Info->Namespace, QStringLiteral("urn:I_lxManager-LumerixController"));
    EXPECT_EQ(Info->Guid.toString(QUuid::WithBraces).toUpper(),
        QStringLiteral("{B56A1D55-A3ED-4152-BA6C-B7FB88E1DE20}"));
    EXPECT_EQ(InvRegistry().GetActionURI(typeid(LumerixController), QStringLiteral("IsRunning")),
        QStringLiteral("urn:I_lxManager-LumerixController#IsRunning"));
}

TEST(ControllerFactory, CallsThroughAServiceDescriptionFailWithAClearText)
{
    const auto Lumerix
        = CreateControllerProxy(true, QStringLiteral("http://server/wsdl/LumerixController"));
    try {
        Lumerix->Version();
        ADD_FAILURE() << "no exception";
    } catch (const ESoapError& Error) {
        EXPECT_TRUE(Error.Message().contains(QStringLiteral("WSDL"))) << Error.what();
    }
}

}  // namespace
