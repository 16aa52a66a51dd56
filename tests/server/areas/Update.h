#pragma once
#include "tests/server/TestServant.h"

// Update distribution: the module, its projects and their files.
//
// Operations: GetUpdateRoot, SetUpdateRoot, UpdateInfo, UpdateCommonGetCfg, UpdateCommonSetCfg,
// UpdateLogClearCounter, UpdateRestart, UpdateAutoDetect, UpdateProjectAdd, UpdateProjectRemove,
// UpdateProjectGetCfg, UpdateProjectSetCfg, UpdateProjectEstablish, UpdateGetProjectFiles,
// UpdateFileAddHead, UpdateFileAddPart, UpdateFileAccept, UpdateFileRemove, UpdateFileDelete,
// UpdateReleaseVersion, UpdateInstallVersion.
// None is served yet: each answers the fault that it is not served.

struct TTestUpdateState
{
};

class TTestUpdateArea : public virtual TTestServant
{
};

// Nothing yet.
void SeedUpdateSample(TTestServerState& State);
