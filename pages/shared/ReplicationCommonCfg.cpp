/*
 * Writes a replication module's common settings as XML children and reads them back over the
 * module's defaults. It also renders the whole settings document under the shared root element by
 * calling the writer on the root.
 */
#include "pages/shared/ReplicationCommonCfg.h"

#include "pages/shared/XmlFields.h"

void ReplicationCommonCfgToXml(IXmlNode& Node, const TReplicationCommonCfg& Cfg)
{
    Node.WriteInteger(QStringLiteral("Port"), Cfg.Port);
    // A module without the download limit writes no MaxDownloads child.
    if (Cfg.MaxDownloads)
        Node.WriteInteger(QStringLiteral("MaxDownloads"), *Cfg.MaxDownloads);
    Node.WriteInteger(QStringLiteral("LogLevel"), Cfg.LogLevel);
}

TReplicationCommonCfg ReplicationCommonCfgFromXml(
    const IXmlNode* Node, const TReplicationCommonCfg& Defaults)
{
    TReplicationCommonCfg Cfg = Defaults;
    if (Node == nullptr)
        return Cfg;
    Cfg.Port = ReadWordField(*Node, QStringLiteral("Port"), Defaults.Port);
    // Whether MaxDownloads is read depends on the defaults, not on the document. For a module
    // without the limit it stays empty even when the document holds the child.
    if (Defaults.MaxDownloads) {
        Cfg.MaxDownloads
            = ReadIntegerField(*Node, QStringLiteral("MaxDownloads"), *Defaults.MaxDownloads);
    }
    // A level beyond the five message kinds is kept as read, for the dialog to show and give back.
    Cfg.LogLevel = TMsgType(ReadByteField(*Node, QStringLiteral("LogLevel"), Defaults.LogLevel));
    return Cfg;
}

QString ReplicationCommonCfgText(const TReplicationCommonCfg& Cfg)
{
    return DocumentText(
        kReplicationCommonCfgRoot, [&Cfg](IXmlNode& Root) { ReplicationCommonCfgToXml(Root, Cfg); });
}
