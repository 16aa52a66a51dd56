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
};

class TTestDevicesArea : public virtual TTestServant
{
public:
    // A document "DeviceList" with "devices" (DeviceListToXml) and "max-portable-devices";
    // refused for an application that the server does not have.
    QString DeviceList(TCID ClientID, const QString& Auth, const QString& LicName) override;
};

// Tablets and phones of the two portable sample applications, in every device state, one of
// them locked to its user; the town's application has a limit of devices.
void SeedDevicesSample(TTestServerState& State);
