#pragma once
#include "console/soap/DeviceTypes.h"
#include "tests/server/TestServant.h"

#include <QMap>
#include <QString>

// The portable devices registered with the server's applications.
//
// Operations: DeviceList, SetDeviceState, SetDeviceUserLock, DeviceDelete.

// The devices of one application with the server's limit of devices (0: none).
struct TTestDeviceList
{
    TDeviceRecs Devices;
    qint32 MaxPortableDevices = 0;
};

struct TTestDevicesState
{
    // By application identifier; an application of the application list without an entry has
    // no devices.
    QMap<QString, TTestDeviceList> ByApplication;
    // When not empty, DeviceList answers this text as it stands in place of the document (a
    // damaged answer).
    QString ListAnswer;
};

class TTestDevicesArea : public virtual TTestServant
{
public:
    // A document "DeviceList" with "devices" (DeviceListToXml) and "max-portable-devices";
    // refused for an application that the server does not have.
    QString DeviceList(TCID ClientID, const QString& Auth, const QString& LicName) override;
    // Refused for an unknown application or device, and for allowing a device while as many
    // devices as the limit allows are already allowed.
    void SetDeviceState(TCID ClientID, const QString& Auth, const QString& LicName,
        const QString& DeviceId, TDeviceState State) override;
    // Refused for an unknown application or device.
    void SetDeviceUserLock(TCID ClientID, const QString& Auth, const QString& LicName,
        const QString& DeviceId, bool Lock) override;
    // Refused for an unknown application or device.
    void DeviceDelete(TCID ClientID, const QString& Auth, const QString& LicName,
        const QString& DeviceId) override;

private:
    // The devices of a served application; refused for an application the server does not have.
    TTestDeviceList& ListOf(const QString& LicName) const;
    // The device of that identifier (exact) in List; refused when there is none.
    static TDeviceRec& DeviceOf(
        TTestDeviceList& List, const QString& LicName, const QString& DeviceId);
};

// Tablets and phones of the two portable sample applications, in every device state, one of
// them locked to its user; the town's application has a limit of devices.
void SeedDevicesSample(TTestServerState& State);
