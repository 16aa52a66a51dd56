#pragma once
#include "tests/server/areas/Applications.h"
#include "tests/server/areas/Clients.h"
#include "tests/server/areas/Core.h"
#include "tests/server/areas/Databases.h"
#include "tests/server/areas/Devices.h"
#include "tests/server/areas/Groups.h"
#include "tests/server/areas/Log.h"
#include "tests/server/areas/Plugins.h"
#include "tests/server/areas/Portable.h"
#include "tests/server/areas/Server.h"
#include "tests/server/areas/Settings.h"
#include "tests/server/areas/Sync.h"
#include "tests/server/areas/Telemetry.h"
#include "tests/server/areas/Transfer.h"
#include "tests/server/areas/Update.h"
#include "tests/server/areas/Users.h"

// Everything the test server knows, as records of the console's vocabulary: the identity and
// login (the core's fields, the state's own) and one member per area of the server, which the
// area's files declare. Tests read and change it through TTestServer::Edit; the server holds its
// lock while an operation runs. Documents are written from the records when a call asks for them.
struct TTestServerState : TTestCoreState
{
    TTestApplicationsState Applications;
    TTestClientsState Clients;
    TTestDatabasesState Databases;
    TTestDevicesState Devices;
    TTestGroupsState Groups;
    TTestLogState Log;
    TTestPluginsState Plugins;
    TTestPortableState Portable;
    TTestServerPageState ServerPage;
    TTestSettingsState Settings;
    TTestSyncState Sync;
    TTestTelemetryState Telemetry;
    TTestTransferState Transfer;
    TTestUpdateState Update;
    TTestUsersState Users;
};
