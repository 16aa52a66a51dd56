#pragma once
#include "tests/server/TestController.h"

// Fills the server's state with a small, realistic installation to try the console against: a
// remote user "admin" (password "admin"), the direct local login of MachineIdentifier, the
// server's identity, its modules, version list, applications, connected clients and devices.
void SeedSampleData(TTestServerState& State, const QString& MachineIdentifier);
