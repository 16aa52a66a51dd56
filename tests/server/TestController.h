#pragma once
#include "tests/server/TestServerState.h"

// The test server's implementation of the interface over TTestServerState: every area of the
// server together. An area serves an operation by overriding it in its own class
// (tests/server/areas/); every other operation answers the fault that it is not served. Tests may
// derive from it to serve more or to answer differently.
class TTestController : public TTestCoreArea,
                        public TTestApplicationsArea,
                        public TTestClientsArea,
                        public TTestDatabasesArea,
                        public TTestDevicesArea,
                        public TTestGroupsArea,
                        public TTestLogArea,
                        public TTestPluginsArea,
                        public TTestPortableArea,
                        public TTestServerPageArea,
                        public TTestSettingsArea,
                        public TTestSyncArea,
                        public TTestTelemetryArea,
                        public TTestTransferArea,
                        public TTestUpdateArea,
                        public TTestUsersArea
{
public:
    // State is borrowed; the server guards it.
    explicit TTestController(TTestServerState& State);

protected:
    TTestServerState& FState;
};
