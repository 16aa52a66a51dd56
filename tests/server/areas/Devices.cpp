/*
 * Serves the device operations from the held state: each call first finds the application's list,
 * then the device by its identifier, and goes through Refuse when either is missing. DeviceList
 * builds its document from the list unless a canned answer is set. SetDeviceState enforces the
 * application's limit of allowed devices, while the lock and delete calls change or remove the
 * found record in place. SeedDevicesSample fills two applications with devices built by one
 * helper.
 */
#include "tests/server/areas/Devices.h"

#include "console/soap/LumerixCodecs.h"
#include "foundation/XmlDocument.h"
#include "tests/server/TestServerState.h"

#include <algorithm>

TTestDeviceList& TTestDevicesArea::ListOf(const QString& LicName) const
{
    // The application list decides what exists; QMap's operator[] then gives a served application
    // without devices an empty list with no limit, kept from then on.
    if (!State().Applications.Find(LicName))
        Refuse(QStringLiteral("Aplikace %1 na serveru není.").arg(LicName));
    return State().Devices.ByApplication[LicName];
}

TDeviceRec& TTestDevicesArea::DeviceOf(
    TTestDeviceList& List, const QString& LicName, const QString& DeviceId)
{
    // Identifiers are matched exactly, with no case folding.
    for (TDeviceRec& Device : List.Devices)
        if (Device.DeviceId == DeviceId)
            return Device;
    Refuse(QStringLiteral("Zařízení %1 aplikace %2 na serveru není.").arg(DeviceId, LicName));
}

QString TTestDevicesArea::DeviceList(TCID, const QString&, const QString& LicName)
{
    // Called before the canned answer is checked, so an unknown application is refused even when
    // ListAnswer is set.
    const TTestDeviceList& List = ListOf(LicName);
    if (!State().Devices.ListAnswer.isEmpty())
        return State().Devices.ListAnswer;
    const auto Xml = TXmlDocument::Create(QStringLiteral("DeviceList"));
    const auto Root = Xml->GetDocumentElement();
    DeviceListToXml(*Root->Write(QStringLiteral("devices"), Variant()), List.Devices);
    // Written even when 0, which stands for no limit.
    Root->WriteInteger(QStringLiteral("max-portable-devices"), List.MaxPortableDevices);
    return Xml->SaveToXml();
}

void TTestDevicesArea::SetDeviceState(
    TCID, const QString&, const QString& LicName, const QString& DeviceId, TDeviceState NewState)
{
    TTestDeviceList& List = ListOf(LicName);
    TDeviceRec& Device = DeviceOf(List, LicName, DeviceId);
    // Only a switch to dsOn from another state is checked, and only under a limit above 0; setting
    // an already allowed device to dsOn again skips the count.
    if (NewState == dsOn && Device.State != dsOn && List.MaxPortableDevices > 0) {
        const auto Allowed = std::count_if(List.Devices.cbegin(), List.Devices.cend(),
            [](const TDeviceRec& Other) { return Other.State == dsOn; });
        // With MESTO's limit 3 and two devices on, allowing the off phone counts 2 and passes;
        // allowing the waiting tablet after that counts 3 and is refused.
        if (Allowed >= List.MaxPortableDevices)
            Refuse(QStringLiteral("Aplikace %1 smí mít nejvýše %2 povolených zařízení.")
                       .arg(LicName)
                       .arg(List.MaxPortableDevices));
    }
    Device.State = NewState;
}

void TTestDevicesArea::SetDeviceUserLock(
    TCID, const QString&, const QString& LicName, const QString& DeviceId, bool Lock)
{
    DeviceOf(ListOf(LicName), LicName, DeviceId).UserLock = Lock;
}

void TTestDevicesArea::DeviceDelete(
    TCID, const QString&, const QString& LicName, const QString& DeviceId)
{
    TTestDeviceList& List = ListOf(LicName);
    const TDeviceRec& Device = DeviceOf(List, LicName, DeviceId);
    // The index is the record's distance from the start of List.Devices, valid because DeviceOf
    // returned a reference into that same list.
    List.Devices.removeAt(&Device - List.Devices.constData());
}

namespace {

TDeviceRec SampleDevice(TDeviceState State, const QString& Id, const QString& Name, quint32 UserId,
    const QString& UserName, const QString& System, const QString& Model, int Day)
{
    TDeviceRec Device;
    Device.State = State;
    Device.DeviceId = Id;
    Device.DeviceName = Name;
    Device.FirstConnectTime = EncodeDateTime(2023, 11, Day, 9, 12, 0, 0);
    Device.LastConnectTime = EncodeDateTime(2024, 3, Day, 16, 40, 0, 0);
    Device.UserId = UserId;
    Device.UserName = UserName;
    Device.BindingIp = QStringLiteral("10.0.7.%1").arg(100 + Day);
    Device.VersionInfo = QStringLiteral("Lumerix Portable 4.10.3.118");
    Device.BuildTime = EncodeDateTime(2024, 3, 18, 14, 25, 0, 0);
    Device.SystemInfo = System;
    Device.ModelInfo = Model;
    return Device;
}

}  // namespace

void SeedDevicesSample(TTestServerState& State)
{
    TTestDeviceList Town;
    Town.MaxPortableDevices = 3;
    // The waiting tablet has user 0 and no user name; the two allowed tablets already take two of
    // the three places.
    Town.Devices = {
        SampleDevice(dsOn, QStringLiteral("35-209900-176148-1"), QStringLiteral("Tablet terén 1"),
            21, QStringLiteral("svoboda"), QStringLiteral("Android 13"),
            QStringLiteral("Samsung Galaxy Tab Active4 Pro"), 4),
        SampleDevice(dsOn, QStringLiteral("35-209900-176148-2"), QStringLiteral("Tablet terén 2"),
            22, QStringLiteral("černý"), QStringLiteral("Android 13"),
            QStringLiteral("Samsung Galaxy Tab Active4 Pro"), 5),
        SampleDevice(dsOff, QStringLiteral("86-443210-553901-7"),
            QStringLiteral("Telefon správce sítě"), 15, QStringLiteral("dvorak"),
            QStringLiteral("Android 12"), QStringLiteral("Nokia XR20"), 11),
        SampleDevice(dsWaiting, QStringLiteral("35-771002-004411-3"), QStringLiteral("Nový tablet"),
            0, QString(), QStringLiteral("Android 14"), QStringLiteral("Lenovo Tab M10"), 18),
    };
    // The second town tablet is the one locked to its user.
    Town.Devices[1].UserLock = true;
    State.Devices.ByApplication.insert(QStringLiteral("MESTO"), Town);

    TTestDeviceList Water;
    // This list keeps the limit 0, so any number of its devices may be allowed.
    Water.Devices = {
        SampleDevice(dsOn, QStringLiteral("35-118830-900172-5"), QStringLiteral("Tablet terén 1"),
            21, QStringLiteral("svoboda"), QStringLiteral("Android 13"),
            QStringLiteral("Samsung Galaxy Tab Active4 Pro"), 4),
    };
    State.Devices.ByApplication.insert(QStringLiteral("VODA"), Water);
}
