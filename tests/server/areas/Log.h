#pragma once
#include "tests/server/TestServant.h"

// The server log file and its settings.
//
// Operations: LogGetCfg, LogSetCfg, LogFileInfo, LogDownload, LogDelete.
// None is served yet: each answers the fault that it is not served.

struct TTestLogState
{
};

class TTestLogArea : public virtual TTestServant
{
};

// Nothing yet.
void SeedLogSample(TTestServerState& State);
