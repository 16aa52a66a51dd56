#pragma once
#include "tests/server/TestServant.h"

// Data synchronisation: the module, its projects and their partner servers.
//
// Operations: SyncInfo, SyncCommonGetCfg, SyncCommonSetCfg, SyncLogClearCounter, SyncRestart,
// SyncProjectAdd, SyncProjectRemove, SyncProjectGetCfg, SyncProjectSetCfg, SyncProjectRestart,
// SyncProjectStat, SyncProjectEstablish, SyncProjectGetServers, SyncProjectGetTables,
// SyncProjectSetTables, SyncProjectMsg, SyncProjectServerDisconnect, SyncProjectServerDelete,
// SyncProjectServerEstablish, SyncUsers, DownloadServerList.
// None is served yet: each answers the fault that it is not served.

struct TTestSyncState
{
};

class TTestSyncArea : public virtual TTestServant
{
};

// Nothing yet.
void SeedSyncSample(TTestServerState& State);
