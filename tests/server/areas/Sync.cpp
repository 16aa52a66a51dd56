#include "tests/server/areas/Sync.h"

#include "tests/server/TestServerState.h"

void SeedSyncSample(TTestServerState&) { }
