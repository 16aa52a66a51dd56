#include "tests/server/areas/Databases.h"

#include "tests/server/TestServerState.h"

void SeedDatabasesSample(TTestServerState&) { }
