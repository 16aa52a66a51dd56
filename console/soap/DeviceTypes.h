#pragma once
#include "console/soap/EnumNames.h"
#include "foundation/DateTime.h"

#include <QString>
#include <QList>
#include <array>

// Portable devices of the server's applications.

#define LX_DEVICE_STATES(X) X(dsOn) X(dsOff) X(dsWaiting)
enum TDeviceState : quint8 { LX_DEVICE_STATES(LX_ENUMERATOR) };
LX_ENUM_TRAITS(TDeviceState, LX_DEVICE_STATES)

// Captions of the device states, by TDeviceState; CaptionText for a value from outside.
extern const std::array<QString, 3> DeviceStateCaptions;

struct TDeviceRec
{
    TDeviceState State = dsOn;  // as read from the server; may lie outside the enumeration
    QString DeviceId;
    QString DeviceName;
    TDateTime FirstConnectTime;
    TDateTime LastConnectTime;
    quint32 UserId = 0;
    QString UserName;
    bool UserLock = false;
    QString BindingIp;
    QString VersionInfo;
    TDateTime BuildTime;
    QString SystemInfo;
    QString ModelInfo;
};

using TDeviceRecs = QList<TDeviceRec>;
