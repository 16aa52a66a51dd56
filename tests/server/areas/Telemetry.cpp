#include "tests/server/areas/Telemetry.h"

#include "tests/server/TestServerState.h"

void SeedTelemetrySample(TTestServerState&) { }
