#include "tests/server/areas/Portable.h"

#include "tests/server/TestServerState.h"

void SeedPortableSample(TTestServerState&) { }
