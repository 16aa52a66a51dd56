#pragma once
#include "tests/server/TestServant.h"

// The server's telemetry file.
//
// Operations: TelemetryFileInfo, TelemetryDownload, TelemetryDelete.
// None is served yet: each answers the fault that it is not served.

struct TTestTelemetryState
{
};

class TTestTelemetryArea : public virtual TTestServant
{
};

// Nothing yet.
void SeedTelemetrySample(TTestServerState& State);
