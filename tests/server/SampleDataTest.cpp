#include "tests/server/SampleData.h"

#include "console/soap/ApplicationList.h"
#include "console/soap/AscCodecs.h"
#include "console/soap/LoginSalt.h"
#include "console/soap/LumerixCodecs.h"
#include "foundation/Hashes.h"
#include "foundation/XmlDocument.h"
#include "tests/server/TestLogin.h"

#include <gtest/gtest.h>

#include <QSet>
#include <tuple>

namespace {

auto Fields(const TClientData& Data)
{
    return std::tie(Data.CID, Data.LicName, Data.AppName, Data.AppPlatform, Data.AppVersion,
        Data.DeviceId, Data.BindingIp, Data.DeviceName, Data.VersionInfo, Data.BuildTime,
        Data.ConnectTime, Data.LoginTime, Data.LastReceive, Data.UserID, Data.UserName);
}

auto Fields(const TDeviceRec& Device)
{
    return std::tie(Device.State, Device.DeviceId, Device.DeviceName, Device.FirstConnectTime,
        Device.LastConnectTime, Device.UserId, Device.UserName, Device.UserLock, Device.BindingIp,
        Device.VersionInfo, Device.BuildTime, Device.SystemInfo, Device.ModelInfo);
}

// The sample server, read by a console logged in as the sample's remote user.
class SampleDataTest : public testing::Test
{
protected:
    SampleDataTest()
    {
        FServer.Edit([](TTestServerState& State) {
            SeedSampleData(State, QStringLiteral("MW-0123456789"));
        });
    }

    TTestServerState Held()
    {
        return FServer.Edit([](const TTestServerState& State) { return State; });
    }

    TTestServer FServer;
    TTestLogin FLogin {FServer};
    LumerixController& FLumerix = *FLogin.Lumerix;
};

TEST_F(SampleDataTest, EveryDocumentReadsBackThroughTheConsolesCodecs)
{
    const TTestServerState State = Held();
    const TCID Id = FLogin.ClientId;
    const QString& Auth = FLogin.Auth;

    const QList<TLicenceItem> Licences = ReadLicenceList(FLumerix.GetLicenceList(Id, Auth));
    ASSERT_EQ(Licences.size(), State.Applications.Licences.size());
    for (int Index = 0; Index < Licences.size(); ++Index) {
        EXPECT_EQ(Licences[Index].LicName, State.Applications.Licences[Index].LicName);
        EXPECT_EQ(Licences[Index].AppPlatforms, State.Applications.Licences[Index].AppPlatforms);
    }

    const auto Clients = TXmlDocument::CreateFromXml(FLumerix.ClientDataTable(Id, Auth), false);
    const auto ClientsRoot = Clients->GetDocumentElement();
    ASSERT_EQ(ClientsRoot->NameCount(QStringLiteral("client")), State.Clients.Connected.size());
    for (int Index = 0; Index < State.Clients.Connected.size(); ++Index) {
        SCOPED_TRACE(Index);
        const auto Node = ClientsRoot->Find(QStringLiteral("client"), Index);
        TClientData Read;
        ClientDataListFromXml(*Node, Read);
        const TTestClient& Sent = State.Clients.Connected[Index];
        EXPECT_TRUE(Fields(Read) == Fields(Sent.Data));
        EXPECT_EQ(Node->ReadInteger(QStringLiteral("last-receive-interval"), 0, -1),
            Sent.LastReceiveInterval);
    }

    for (const TLicenceItem& Licence : Licences) {
        SCOPED_TRACE(Licence.LicName.toStdString());
        const auto Xml = TXmlDocument::CreateFromXml(
            FLumerix.DeviceList(Id, Auth, Licence.LicName), false);
        const auto Devices = Xml->GetDocumentElement()->Find(QStringLiteral("devices"));
        ASSERT_TRUE(Devices);
        const TTestDeviceList Sent = State.Devices.ByApplication.value(Licence.LicName);
        const TDeviceRecs Read = DeviceListFromXml(*Devices);
        ASSERT_EQ(Read.size(), Sent.Devices.size());
        for (int Index = 0; Index < Read.size(); ++Index)
            EXPECT_TRUE(Fields(Read[Index]) == Fields(Sent.Devices[Index])) << Index;
        EXPECT_EQ(Xml->GetDocumentElement()->ReadInteger(
                      QStringLiteral("max-portable-devices"), 0, -1),
            Sent.MaxPortableDevices);
    }

    const TSmtpSettings Smtp = SmtpSettingsFromXml(FLumerix.GetSmtpSettings());
    EXPECT_EQ(Smtp.Host, State.Settings.Smtp.Host);
    EXPECT_EQ(Smtp.Port, State.Settings.Smtp.Port);
    EXPECT_EQ(Smtp.UseTLS, State.Settings.Smtp.UseTLS);

    EXPECT_EQ(FLumerix.VersionList(), State.VersionList);
    EXPECT_EQ(FLumerix.ServerName(), State.ServerName);
}

TEST_F(SampleDataTest, TheInstallationHangsTogether)
{
    const TTestServerState State = Held();
    ASSERT_FALSE(State.Applications.Licences.isEmpty());
    ASSERT_FALSE(State.Clients.Connected.isEmpty());
    for (const TTestClient& Client : State.Clients.Connected)
        EXPECT_TRUE(State.Applications.Find(Client.Data.LicName)) << Client.Data.CID;
    QSet<int> DeviceStates;
    for (auto It = State.Devices.ByApplication.cbegin(); It != State.Devices.ByApplication.cend();
         ++It) {
        const TLicenceItem* Licence = State.Applications.Find(It.key());
        ASSERT_TRUE(Licence) << It.key().toStdString();
        EXPECT_TRUE(Licence->AppPlatforms.Contains(apPortable)) << It.key().toStdString();
        for (const TDeviceRec& Device : It->Devices)
            DeviceStates.insert(Device.State);
    }
    EXPECT_EQ(DeviceStates, (QSet<int> {dsOn, dsOff, dsWaiting}));

    // Both logins of the sample work: the remote user "admin" and the direct local connection.
    const TRemoteUser Admin = State.RemoteUsers.value(QStringLiteral("admin"));
    EXPECT_TRUE(Admin.Permited);
    EXPECT_EQ(Admin.Password, QStringLiteral("admin"));
    TCID Direct = 0;
    QString Challenge;
    FLumerix.DirectConnect(Direct, Challenge);
    EXPECT_TRUE(FLumerix.IsRunning(Direct,
        Md5Hex(Challenge + LoginSalt() + Md5Hex(LoginSalt() + QStringLiteral("MW-0123456789")))));
}

}  // namespace
