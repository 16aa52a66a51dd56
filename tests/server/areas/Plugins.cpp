#include "tests/server/areas/Plugins.h"

#include "tests/server/TestServerState.h"

void SeedPluginsSample(TTestServerState&) { }
