/*
 * Turns the replication modules' common configuration into document text, reads a sent document
 * back with range checks against the held configuration, and steps a seconds clock.
 */
#include "tests/server/areas/ReplicationModules.h"

#include "pages/shared/XmlFields.h"
#include "tests/server/AreaDocuments.h"

QString ModuleCfgText(const TReplicationCommonCfg& Cfg)
{
    return DocumentText(QStringLiteral("SyncCommonCfg"), [&](IXmlNode& Root) {
        Root.WriteInteger(QStringLiteral("Port"), Cfg.Port);
        if (Cfg.MaxDownloads)
            Root.WriteInteger(QStringLiteral("MaxDownloads"), *Cfg.MaxDownloads);
        Root.WriteInteger(QStringLiteral("LogLevel"), Cfg.LogLevel);
    });
}

std::int64_t StepClock(std::int64_t& LastSecond, std::int64_t Second)
{
    // Gives 0 on the first call (a negative LastSecond) or when the clock goes back. For example,
    // 100 then 130 gives 30.
    const std::int64_t Elapsed = LastSecond < 0 || Second < LastSecond ? 0 : Second - LastSecond;
    LastSecond = Second;
    return Elapsed;
}

TReplicationCommonCfg SentModuleCfg(const QString& Text, const TReplicationCommonCfg& Held)
{
    const auto Root = SentRoot(Text);
    const std::int64_t Port = Root->ReadInteger(QStringLiteral("Port"), 0, 0);
    const std::int64_t LogLevel = Root->ReadInteger(QStringLiteral("LogLevel"), 0, mtInf);
    // An out-of-range value passes when it equals the held one, so an unchanged document can be
    // sent back. A missing Port reads as 0.
    if ((Port < 1 || Port > 65535) && Port != Held.Port)
        TTestServant::Refuse(QStringLiteral("Chybné číslo portu."));
    TReplicationCommonCfg Cfg;
    // Read only when the held configuration has it, within 1 to 12.
    if (Held.MaxDownloads) {
        const std::int64_t MaxDownloads = Root->ReadInteger(QStringLiteral("MaxDownloads"), 0, 0);
        if ((MaxDownloads < 1 || MaxDownloads > 12) && MaxDownloads != *Held.MaxDownloads)
            TTestServant::Refuse(QStringLiteral("Chybný počet procesů."));
        Cfg.MaxDownloads = std::int32_t(MaxDownloads);
    }
    if ((LogLevel < mtSec || LogLevel > mtDbg) && LogLevel != Held.LogLevel)
        TTestServant::Refuse(QStringLiteral("Chybná úroveň zpráv."));
    Cfg.Port = std::uint16_t(Port);
    Cfg.LogLevel = TMsgType(LogLevel);
    return Cfg;
}
