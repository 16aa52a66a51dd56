/*
 * Checks what ties the sample's areas together, through a fixture that seeds the sample and logs
 * in as "admin". The fixture's Held copies the whole state under the server's guard, and the tests
 * then look at that copy. The login and identity checks go through the console's SOAP proxy.
 */
#include "console/soap/LoginSalt.h"
#include "foundation/Hashes.h"
#include "tests/server/SampleServerTest.h"

#include <QSet>

#include <functional>

namespace {

// What each area serves of the sample is read back in the area's tests (areas/*Test.cpp); here,
// what ties the areas together.
using SampleDataTest = TSampleServerTest;

TEST_F(SampleDataTest, TheInstallationHangsTogether)
{
    const TTestServerState State = Held();
    ASSERT_FALSE(State.Applications.Licences.isEmpty());
    ASSERT_FALSE(State.Clients.Connected.isEmpty());
    // Each connected client's licence name must name an application of the sample.
    for (const TTestClient& Client : State.Clients.Connected)
        EXPECT_TRUE(State.Applications.Find(Client.Data.LicName)) << Client.Data.CID;
    QSet<int> DeviceStates;
    // Devices are grouped by application name. Each name must be a licence that supports the
    // portable platform.
    for (auto It = State.Devices.ByApplication.cbegin(); It != State.Devices.ByApplication.cend();
         ++It) {
        const TLicenceItem* Licence = State.Applications.Find(It.key());
        ASSERT_TRUE(Licence) << It.key().toStdString();
        EXPECT_TRUE(Licence->AppPlatforms.Contains(apPortable)) << It.key().toStdString();
        for (const TDeviceRec& Device : It->Devices)
            DeviceStates.insert(Device.State);
    }
    // The sample's devices cover exactly these three states, and no others.
    EXPECT_EQ(DeviceStates, (QSet<int> {dsOn, dsOff, dsWaiting}));
}

// The sample's statistics speak Czech: every item has a caption, which the server page shows in
// place of the item's name.
TEST_F(SampleDataTest, EveryStatisticHasACaption)
{
    const TTestServerState State = Held();
    ASSERT_FALSE(State.ServerPage.Statistics.empty());
    // This is a std::function rather than a plain lambda so that it can call itself for each
    // item's children, to any depth.
    std::function<void(const std::vector<TTestStatistic>&)> Check = [&Check](const auto& Items) {
        for (const TTestStatistic& Item : Items) {
            EXPECT_FALSE(Item.Caption.isEmpty()) << Item.Name.toStdString();
            Check(Item.Children);
        }
    };
    Check(State.ServerPage.Statistics);
}

TEST_F(SampleDataTest, BothLoginsOfTheSampleWork)
{
    const TRemoteUser Admin = Held().RemoteUsers.value(QStringLiteral("admin"));
    EXPECT_TRUE(Admin.Permited);
    EXPECT_EQ(Admin.Password, QStringLiteral("admin"));
    TCID Direct = 0;
    QString Challenge;
    FLumerix.DirectConnect(Direct, Challenge);
    // Over the direct connection, the password's place is taken by the digest of the salt and the
    // machine identifier. The auth is then the digest of the challenge, the salt and that secret.
    const QString Secret = Md5Hex(LoginSalt() + QString::fromUtf16(kSampleMachineId));
    EXPECT_TRUE(FLumerix.IsRunning(Direct, Md5Hex(Challenge + LoginSalt() + Secret)));
}

TEST_F(SampleDataTest, IdentityReadsBack)
{
    const TTestServerState State = Held();
    // Each value read over SOAP must match the seeded state. The sample leaves the smWms module
    // stopped.
    EXPECT_EQ(FLumerix.VersionList(), State.VersionList);
    EXPECT_EQ(FLumerix.ServerName(), State.ServerName);
    EXPECT_EQ(FLumerix.ServerModuleState(smWms), ssStopped);
    EXPECT_EQ(FLumerix.ServerModuleStateMsg(smWms), State.Modules[smWms].Message);
}

}  // namespace
