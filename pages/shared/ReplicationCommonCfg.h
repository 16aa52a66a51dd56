#pragma once
#include "foundation/Log.h"
#include "foundation/XmlNode.h"

#include <QString>

#include <cstdint>
#include <optional>

// The settings of one of the server's replication modules (synchronisation, transfer, update):
// the port it listens on, the most downloads it serves at once and the level of the messages it
// logs. Only the modules that serve downloads have the download limit: for the others
// MaxDownloads stays empty and their document has no such child. Each module has its own
// defaults, next to its other records (kSyncCommonCfgDefault, ...).
struct TReplicationCommonCfg
{
    std::uint16_t Port = 0;
    std::optional<std::int32_t> MaxDownloads;
    TMsgType LogLevel = mtInf;  // as read: may lie beyond the five message kinds
    bool operator==(const TReplicationCommonCfg&) const = default;
};

// The document element of the settings document, the same for all three modules.
inline const QString kReplicationCommonCfgRoot = QStringLiteral("SyncCommonCfg");

// Writes the children "Port", "MaxDownloads" (only when the module has it) and "LogLevel" (the
// ordinal of TMsgType), in this order.
void ReplicationCommonCfgToXml(IXmlNode& Node, const TReplicationCommonCfg& Cfg);
// Reads the children over the module's Defaults, finding them by name ignoring letter case and
// never looking at the element's own name; a null node gives Defaults. A module without a
// download limit (no MaxDownloads in Defaults) reads none, whatever the document holds. A missing
// child gives the default; a value its field cannot hold (a port beyond a word, a download limit
// beyond a 32-bit integer, a log level beyond a byte) throws EAnswerField. A level that is no
// message kind is kept as read.
TReplicationCommonCfg ReplicationCommonCfgFromXml(
    const IXmlNode* Node, const TReplicationCommonCfg& Defaults);

// The whole settings document, for any of the three modules.
QString ReplicationCommonCfgText(const TReplicationCommonCfg& Cfg);
