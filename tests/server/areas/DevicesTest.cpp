#include "tests/server/areas/Devices.h"

#include "console/soap/LumerixCodecs.h"
#include "foundation/XmlDocument.h"
#include "platform/soap/SoapError.h"
#include "tests/server/SampleServerTest.h"

#include <tuple>

namespace {

auto Fields(const TDeviceRec& Device)
{
    return std::tie(Device.State, Device.DeviceId, Device.DeviceName, Device.FirstConnectTime,
        Device.LastConnectTime, Device.UserId, Device.UserName, Device.UserLock, Device.BindingIp,
        Device.VersionInfo, Device.BuildTime, Device.SystemInfo, Device.ModelInfo);
}

using DevicesSample = TSampleServerTest;

TEST_F(DevicesSample, EveryApplicationsListReadsBackThroughTheConsolesCodec)
{
    const TTestServerState State = Held();
    for (const TLicenceItem& Licence : State.Applications.Licences) {
        SCOPED_TRACE(Licence.LicName.toStdString());
        const auto Xml
            = TXmlDocument::CreateFromXml(FLumerix.DeviceList(FId, FAuth, Licence.LicName), false);
        const auto Devices = Xml->GetDocumentElement()->Find(QStringLiteral("devices"));
        ASSERT_TRUE(Devices);
        const TTestDeviceList Sent = State.Devices.ByApplication.value(Licence.LicName);
        const TDeviceRecs Read = DeviceListFromXml(*Devices);
        ASSERT_EQ(Read.size(), Sent.Devices.size());
        for (int Index = 0; Index < Read.size(); ++Index)
            EXPECT_TRUE(Fields(Read[Index]) == Fields(Sent.Devices[Index])) << Index;
        EXPECT_EQ(
            Xml->GetDocumentElement()->ReadInteger(QStringLiteral("max-portable-devices"), 0, -1),
            Sent.MaxPortableDevices);
    }
}

TEST(DevicesArea, ListsOnlyApplicationsOfTheServer)
{
    TTestServer Server;
    Server.Edit([](TTestServerState& State) {
        State.Applications.Licences = {{QStringLiteral("MESTO"), {apPortable}}};
    });
    TTestLogin Login(Server);
    EXPECT_EQ(Login.Lumerix->DeviceList(Login.ClientId, Login.Auth, QStringLiteral("MESTO"))
                  .toStdString(),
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
