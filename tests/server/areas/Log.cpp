#include "tests/server/areas/Log.h"

#include "tests/server/TestServerState.h"

void SeedLogSample(TTestServerState&) { }
