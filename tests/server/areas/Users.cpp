#include "tests/server/areas/Users.h"

#include "tests/server/TestServerState.h"

void SeedUsersSample(TTestServerState&) { }
