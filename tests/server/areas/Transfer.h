#pragma once
#include "tests/server/TestServant.h"

// Data transfer: the module and its projects.
//
// Operations: TransferInfo, TransferCommonGetCfg, TransferCommonSetCfg, TransferLogClearCounter,
// TransferRestart, TransferProjectAdd, TransferProjectRemove, TransferProjectGetCfg,
// TransferProjectSetCfg, TransferProjectStat, TransferProjectAccomplish.
// None is served yet: each answers the fault that it is not served.

struct TTestTransferState
{
};

class TTestTransferArea : public virtual TTestServant
{
};

// Nothing yet.
void SeedTransferSample(TTestServerState& State);
