#include "tests/server/areas/Groups.h"

#include "tests/server/TestServerState.h"

void SeedGroupsSample(TTestServerState&) { }
