/*
 * Converts transfer-module data between in-memory structs and the XML nodes that the server calls
 * use. A project configuration makes a round trip: TransferProjectCfgToXml writes every field, and
 * TransferProjectCfgFromXml reads each one back, falling back to TransferProjectCfgDefault for an
 * absent element. Days are stored as comma-separated codes from CzDayCodes, and tables as a
 * comma-separated list. The statistics and row readers return a zero-filled struct for a null
 * node; the configuration reader leaves Cfg untouched.
 */
#include "pages/transfer/TransferCodecs.h"

#include "foundation/TextForms.h"
#include "foundation/TextRules.h"
#include "pages/shared/XmlFields.h"

namespace {

QString ReadText(const IXmlNode& Node, const QString& Name, const QString& Default = QString())
{
    return Node.ReadStr(Name, 0, Default);
}

}  // namespace

// Codes always appear in Monday-to-Sunday order whatever the set holds, joined by a comma and a
// space; an empty set gives an empty string.
QString TransferDaysText(const TCzDays& Days)
{
    QStringList Codes;
    for (int Day = Monday; Day <= Sunday; ++Day) {
        if (Days.Contains(TCzDay(Day)))
            Codes.append(CzDayCodes[std::size_t(Day)]);
    }
    return Codes.join(QStringLiteral(", "));
}

// Splits on commas and trims each part, then matches codes without regard to case. Unknown or
// empty parts are skipped, and a repeated code only includes its day once. The space that
// TransferDaysText writes after each comma is removed by the trim, so its text reads back to the
// same set.
TCzDays TransferDaysFromText(const QString& Text)
{
    TCzDays Days;
    for (const QString& Part : Text.split(QLatin1Char(','))) {
        const QString Code = TrimText(Part);
        for (int Day = Monday; Day <= Sunday; ++Day) {
            if (Code.compare(CzDayCodes[std::size_t(Day)], Qt::CaseInsensitive) == 0)
                Days.Include(TCzDay(Day));
        }
    }
    return Days;
}

void TransferProjectCfgToXml(IXmlNode& Node, const TTransferProjectCfg& Cfg)
{
    Node.WriteStr(QStringLiteral("ProjectName"), Cfg.ProjectName);
    Node.WriteBoolean(QStringLiteral("Active"), Cfg.Active);
    Node.WriteInteger(QStringLiteral("Mode"), std::int64_t(Cfg.Mode));
    Node.WriteInteger(QStringLiteral("HPassword"), Cfg.HPassword);
    Node.WriteStr(QStringLiteral("DatabaseName"), Cfg.DatabaseName);
    // Joined without spaces; the reader trims each name anyway.
    Node.WriteStr(QStringLiteral("Tables"), Cfg.Tables.join(QLatin1Char(',')));
    Node.WriteStr(QStringLiteral("ConnectAddress"), Cfg.ConnectAddress);
    Node.WriteInteger(QStringLiteral("ConnectPort"), Cfg.ConnectPort);
    Node.WriteInteger(QStringLiteral("ConnectMode"), std::int64_t(Cfg.ConnectMode));
    Node.WriteInteger(QStringLiteral("ConnectInterval"), Cfg.ConnectInterval);
    Node.WriteDateTime(QStringLiteral("ConnectTime"), Cfg.ConnectTime);
    Node.WriteInteger(QStringLiteral("ConnectTimeout"), std::int64_t(Cfg.ConnectTimeout));
    Node.WriteStr(QStringLiteral("ConnectDays"), TransferDaysText(Cfg.ConnectDays));
    Node.WriteStr(QStringLiteral("Comment"), Cfg.Comment);
}

void TransferProjectCfgFromXml(const IXmlNode* Node, TTransferProjectCfg& Cfg)
{
    if (Node == nullptr)
        return;
    const TTransferProjectCfg& Def = TransferProjectCfgDefault;
    Cfg.ProjectName = ReadText(*Node, QStringLiteral("ProjectName"), Def.ProjectName);
    Cfg.Active = ReadBooleanField(*Node, QStringLiteral("Active"), Def.Active);
    Cfg.Mode = TTransferProjectMode(
        ReadByteField(*Node, QStringLiteral("Mode"), std::uint8_t(Def.Mode)));
    Cfg.HPassword = ReadCardinalField(*Node, QStringLiteral("HPassword"), Def.HPassword);
    Cfg.DatabaseName = ReadText(*Node, QStringLiteral("DatabaseName"), Def.DatabaseName);
    // Cleared first so the list is never merged with earlier values. A blank or absent element
    // gives an empty list, because splitting an empty string would yield one empty name.
    Cfg.Tables.clear();
    const QString Tables = ReadText(*Node, QStringLiteral("Tables"));
    if (!TrimText(Tables).isEmpty()) {
        for (const QString& Table : Tables.split(QLatin1Char(',')))
            Cfg.Tables.append(TrimText(Table));
    }
    Cfg.ConnectAddress = ReadText(*Node, QStringLiteral("ConnectAddress"), Def.ConnectAddress);
    Cfg.ConnectPort = ReadWordField(*Node, QStringLiteral("ConnectPort"), Def.ConnectPort);
    Cfg.ConnectMode = TTransferConnectMode(
        ReadByteField(*Node, QStringLiteral("ConnectMode"), std::uint8_t(Def.ConnectMode)));
    Cfg.ConnectInterval
        = ReadIntegerField(*Node, QStringLiteral("ConnectInterval"), Def.ConnectInterval);
    // Midnight is written as an empty element, which reads back as 0, not as the default.
    Cfg.ConnectTime = ReadDateTimeField(*Node, QStringLiteral("ConnectTime"), Def.ConnectTime);
    Cfg.ConnectTimeout = TTransferTimeout(
        ReadByteField(*Node, QStringLiteral("ConnectTimeout"), std::uint8_t(Def.ConnectTimeout)));
    // The default set passes through its text form, so an absent element reads back as the default
    // days.
    Cfg.ConnectDays = TransferDaysFromText(
        ReadText(*Node, QStringLiteral("ConnectDays"), TransferDaysText(Def.ConnectDays)));
    Cfg.Comment = ReadText(*Node, QStringLiteral("Comment"), Def.Comment);
}

TTransferProjectStat TransferProjectStatFromXml(const IXmlNode* Node)
{
    TTransferProjectStat Stat;
    if (Node == nullptr)
        return Stat;
    Stat.MsgCount = ReadIntegerField(*Node, QStringLiteral("MsgCount"), 0);
    Stat.Income = ReadInt64Field(*Node, QStringLiteral("Income"), 0);
    Stat.Outcome = ReadInt64Field(*Node, QStringLiteral("Outcome"), 0);
    // Read without a default value, unlike the counters beside it.
    Stat.LastTime = ReadDateField(*Node, QStringLiteral("LastTime"));
    return Stat;
}

TTransferCommonCfg TransferCommonCfgFromXml(const IXmlNode* Node)
{
    return ReplicationCommonCfgFromXml(Node, kTransferCommonCfgDefault);
}

TTransferProjectRow TransferProjectRowFromXml(const IXmlNode* Node)
{
    // A null node, or any absent element, leaves empty names and zero counts.
    TTransferProjectRow Row;
    if (Node == nullptr)
        return Row;
    Row.ProjectName = ReadText(*Node, QStringLiteral("ProjectName"));
    Row.Mode = ReadByteField(*Node, QStringLiteral("Mode"), 0);
    Row.Active = ReadBooleanField(*Node, QStringLiteral("Active"), false);
    Row.State = ReadByteField(*Node, QStringLiteral("State"), 0);
    Row.StateMsg = ReadText(*Node, QStringLiteral("StateMsg"));
    Row.ClientLastConnect = ReadDateTimeField(*Node, QStringLiteral("ClientLastConnect"));
    Row.Income = ReadIntegerField(*Node, QStringLiteral("Income"), 0);
    Row.Outcome = ReadIntegerField(*Node, QStringLiteral("Outcome"), 0);
    return Row;
}

QString TransferProjectCfgText(const TTransferProjectCfg& Cfg)
{
    // Serialises the configuration under kTransferProjectCfgRoot, writing the same elements that
    // TransferProjectCfgFromXml reads back.
    return DocumentText(
        kTransferProjectCfgRoot, [&Cfg](IXmlNode& Root) { TransferProjectCfgToXml(Root, Cfg); });
}
