#pragma once
#include "tests/server/TestServant.h"

// The database root, the server's folders and its databases.
//
// Operations: GetDatabaseRoot, SetDatabaseRoot, DirList, DirInsert, DirDelete, DirRename,
// DatabaseCreate, DatabaseAutoDetect, DatabaseModify, DatabaseRename, DatabaseDrop,
// GetDatabaseList, GetDatabaseInfo, DatabaseListTables, GetCfgDbName.
// None is served yet: each answers the fault that it is not served.

struct TTestDatabasesState
{
};

class TTestDatabasesArea : public virtual TTestServant
{
};

// Nothing yet.
void SeedDatabasesSample(TTestServerState& State);
