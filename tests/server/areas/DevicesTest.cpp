/*
 * Tests of the devices area, run through the console's SOAP proxy (FLumerix, or a TTestLogin's
 * Lumerix) against a test server whose state is read back with Held(). One test decodes every
 * application's device list with the console's own codec and compares it, field by field, with
 * what the server holds. Others check the exact XML for an empty list, the fault texts of refused
 * calls, and how state, lock and delete calls land in the held devices. The tests that change
 * devices rely on the sample's MESTO application allowing at most three devices, two of them
 * allowed at the start.
 */
#include "tests/server/areas/Devices.h"

#include "console/soap/LumerixCodecs.h"
#include "foundation/XmlDocument.h"
#include "platform/soap/SoapError.h"
#include "tests/server/SampleServerTest.h"

#include <functional>
#include <tuple>

namespace {

// Ties the compared fields into one tuple of references, so that a single == checks them all at
// once.
auto Fields(const TDeviceRec& Device)
{
    return std::tie(Device.State, Device.DeviceId, Device.DeviceName, Device.FirstConnectTime,
        Device.LastConnectTime, Device.UserId, Device.UserName, Device.UserLock, Device.BindingIp,
        Device.VersionInfo, Device.BuildTime, Device.SystemInfo, Device.ModelInfo);
}

using DevicesSample = TSampleServerTest;

// Compares the devices by position, so the codec must keep the order in which the server sends
// them.
TEST_F(DevicesSample, EveryApplicationsListReadsBackThroughTheConsolesCodec)
{
    const TTestServerState State = Held();
    for (const TLicenceItem& Licence : State.Applications.Licences) {
        SCOPED_TRACE(Licence.LicName.toStdString());
        const auto Xml
            = TXmlDocument::CreateFromXml(FLumerix.DeviceList(FId, FAuth, Licence.LicName), false);
        const auto Devices = Xml->GetDocumentElement()->Find(QStringLiteral("devices"));
        ASSERT_TRUE(Devices);
        // value() gives an empty list for an application without a device entry, so such an
        // application must read back with no devices.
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

// The server here has one application and no devices, so the answer is fixed text: an empty
// devices element and a zero limit.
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
    // Application identifiers are compared with letter case, so the lowercase name of the only
    // application is refused. ADD_FAILURE runs only when the call returns without a fault.
    try {
        Login.Lumerix->DeviceList(Login.ClientId, Login.Auth, QStringLiteral("mesto"));
        ADD_FAILURE() << "no fault";
    } catch (const ESoapFault& Fault) {
        EXPECT_EQ(Fault.FaultString(), QStringLiteral("Aplikace mesto na serveru není."));
    }
}

// The device of that identifier in the held state; null when it is gone.
const TDeviceRec* Find(const TTestServerState& State, const QString& LicName, const QString& Id)
{
    // The returned pointer points into State, so it is valid only while that copy lives; the tests
    // call Find again after each Held().
    const auto List = State.Devices.ByApplication.constFind(LicName);
    if (List == State.Devices.ByApplication.cend())
        return nullptr;
    for (const TDeviceRec& Device : List->Devices)
        if (Device.DeviceId == Id)
            return &Device;
    return nullptr;
}

const QString kTown = QStringLiteral("MESTO");
const QString kOff = QStringLiteral("86-443210-553901-7");  // allowed: 2 of 3
const QString kWaiting = QStringLiteral("35-771002-004411-3");

// kOff goes from off to allowed, which still fits as the third allowed device.
TEST_F(DevicesSample, StateLockAndDeleteChangeTheHeldDevices)
{
    FLumerix.SetDeviceState(FId, FAuth, kTown, kOff, dsOn);
    FLumerix.SetDeviceUserLock(FId, FAuth, kTown, kOff, true);
    FLumerix.SetDeviceState(FId, FAuth, kTown, kWaiting, dsOff);
    FLumerix.DeviceDelete(FId, FAuth, kTown, QStringLiteral("35-209900-176148-1"));
    TTestServerState State = Held();
    ASSERT_TRUE(Find(State, kTown, kOff));
    EXPECT_EQ(Find(State, kTown, kOff)->State, dsOn);
    EXPECT_TRUE(Find(State, kTown, kOff)->UserLock);
    EXPECT_EQ(Find(State, kTown, kWaiting)->State, dsOff);
    EXPECT_FALSE(Find(State, kTown, QStringLiteral("35-209900-176148-1")));
    // Three remain: the delete removed exactly one device, and the other calls neither added nor
    // removed any.
    EXPECT_EQ(State.Devices.ByApplication.value(kTown).Devices.size(), 3);

    // Clearing the lock is checked on a fresh copy, because the earlier State no longer reflects
    // the server.
    FLumerix.SetDeviceUserLock(FId, FAuth, kTown, kOff, false);
    State = Held();
    EXPECT_FALSE(Find(State, kTown, kOff)->UserLock);
}

TEST_F(DevicesSample, RefusesWhatTheServerCannotDo)
{
    // Before is taken before kOff is allowed; allowing changes no count, so the counts must still
    // match at the end.
    const TTestServerState Before = Held();
    FLumerix.SetDeviceState(FId, FAuth, kTown, kOff, dsOn);  // the third of three
    struct TCase
    {
        const char* Name;
        std::function<void()> Call;
        QString Fault;
    };
    // Each case captures the fixture by reference and must fault; a case that returns normally is
    // recorded with ADD_FAILURE, and the loop goes on to the next case.
    const TCase Cases[] = {
        {"allowing past the limit",
            [&] { FLumerix.SetDeviceState(FId, FAuth, kTown, kWaiting, dsOn); },
            QStringLiteral("Aplikace MESTO smí mít nejvýše 3 povolených zařízení.")},
        {"an unknown device",
            [&] { FLumerix.SetDeviceUserLock(FId, FAuth, kTown, QStringLiteral("x"), true); },
            QStringLiteral("Zařízení x aplikace MESTO na serveru není.")},
        {"a device of another application",
            [&] { FLumerix.DeviceDelete(FId, FAuth, QStringLiteral("VODA"), kOff); },
            QStringLiteral("Zařízení 86-443210-553901-7 aplikace VODA na serveru není.")},
        {"an unknown application",
            [&] { FLumerix.DeviceDelete(FId, FAuth, QStringLiteral("LESY"), kOff); },
            QStringLiteral("Aplikace LESY na serveru není.")},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        try {
            Case.Call();
            ADD_FAILURE() << "no fault";
        } catch (const ESoapFault& Fault) {
            EXPECT_EQ(Fault.FaultString(), Case.Fault);
        }
    }
    // A refused call leaves the state as it was: kWaiting still waits, no device is gone, and no
    // entry appears for the unknown application.
    const TTestServerState After = Held();
    EXPECT_EQ(Find(After, kTown, kWaiting)->State, dsWaiting);
    EXPECT_EQ(After.Devices.ByApplication.value(kTown).Devices.size(),
        Before.Devices.ByApplication.value(kTown).Devices.size());
    EXPECT_FALSE(After.Devices.ByApplication.contains(QStringLiteral("LESY")));
}

// Allowed places run 2, 3, 3, 2, 3. The final allow fits within three only if the repeated allow
// took no second place and switching kOff off freed its place; otherwise one of these calls would
// fault and end the test.
TEST_F(DevicesSample, AllowingAnAllowedDeviceTakesNoFurtherPlace)
{
    FLumerix.SetDeviceState(FId, FAuth, kTown, kOff, dsOn);
    FLumerix.SetDeviceState(FId, FAuth, kTown, kOff, dsOn);  // already allowed: no new place
    FLumerix.SetDeviceState(FId, FAuth, kTown, kOff, dsOff);
    FLumerix.SetDeviceState(FId, FAuth, kTown, kWaiting, dsOn);
    const TTestServerState State = Held();
    EXPECT_EQ(Find(State, kTown, kWaiting)->State, dsOn);
}

}  // namespace
