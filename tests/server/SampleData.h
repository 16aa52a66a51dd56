#pragma once
#include "tests/server/TestServerState.h"

// Fills the server's state with a small, realistic installation to try the console against: the
// direct local login of MachineIdentifier and every area's sample (Seed*Sample in the area's
// files), the remote user "admin" (password "admin") among them.
void SeedSampleData(TTestServerState& State, const QString& MachineIdentifier);
