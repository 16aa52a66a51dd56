#include "tests/server/areas/Devices.h"

#include "platform/soap/SoapError.h"
#include "tests/server/TestLogin.h"

#include <gtest/gtest.h>

namespace {

TEST(DevicesArea, ListsOnlyApplicationsOfTheServer)
{
    TTestServer Server;
    Server.Edit([](TTestServerState& State) {
        State.Applications.Licences = {{QStringLiteral("MESTO"), {apPortable}}};
    });
    TTestLogin Login(Server);
    EXPECT_EQ(
        Login.Lumerix->DeviceList(Login.ClientId, Login.Auth, QStringLiteral("MESTO")).toStdString(),
        "<?xml version=\"1.0\"?>\r\n<DeviceList>\r\n  <devices/>\r\n"
        "  <max-portable-devices>0</max-portable-devices>\r\n</DeviceList>\r\n");
    try {
        Login.Lumerix->DeviceList(Login.ClientId, Login.Auth, QStringLiteral("mesto"));
        ADD_FAILURE() << "no fault";
    } catch (const ESoapFault& Fault) {
        EXPECT_EQ(Fault.Message(), QStringLiteral("Aplikace mesto na serveru není."));
    }
}

}  // namespace
