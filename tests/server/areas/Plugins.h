#pragma once
#include "tests/server/TestServant.h"

// The server's plug-ins.
//
// Operations: PluginList, PluginRefreshList, PluginInfo, PluginExists, PluginActive, PluginStart,
// PluginStop, PluginSetAutoRun, PluginSetup.
// None is served yet: each answers the fault that it is not served.

struct TTestPluginsState
{
};

class TTestPluginsArea : public virtual TTestServant
{
};

// Nothing yet.
void SeedPluginsSample(TTestServerState& State);
