#include "tests/server/areas/Transfer.h"

#include "tests/server/TestServerState.h"

void SeedTransferSample(TTestServerState&) { }
