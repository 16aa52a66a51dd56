#pragma once
#include "pages/shared/ReplicationCommonCfg.h"
#include "tests/server/TestServant.h"

#include <QString>

// Pieces that the replication modules' areas (synchronisation, transfer) share.

// The settings document "SyncCommonCfg" as a module sends it: "Port", "MaxDownloads" (for a
// module with a download limit) and "LogLevel".
QString ModuleCfgText(const TReplicationCommonCfg& Cfg);
// The settings the console sent, read by the server itself (independently of the console's
// reader). Refuses a port outside 1..65535, for a module with a download limit (HasMaxDownloads)
// a download count outside 1..12, and an unknown message level.
TReplicationCommonCfg SentModuleCfg(const QString& Text, bool HasMaxDownloads);
