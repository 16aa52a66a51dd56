/*
 * Holds the captions that the console shows for each device state.
 */
#include "console/soap/DeviceTypes.h"

// The order must follow LX_DEVICE_STATES (dsOn, dsOff, dsWaiting), since the captions are looked
// up by TDeviceState.
const std::array<QString, 3> DeviceStateCaptions
    = {QStringLiteral("Povoleno"), QStringLiteral("Zakázáno"), QStringLiteral("Čeká na povolení")};
