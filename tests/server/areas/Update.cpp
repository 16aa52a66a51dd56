#include "tests/server/areas/Update.h"

#include "tests/server/TestServerState.h"

void SeedUpdateSample(TTestServerState&) { }
