/*
 * Turns the sync records into XML child elements and back. Writers put one element per field onto
 * the node given; readers start from defaults and read each field through the answer-field
 * helpers, so a missing element keeps its default. The five table rights go through the
 * kPermitionFields table, so writer and reader handle the same element names in the same order.
 * The two Text functions wrap a writer in a whole document through DocumentText.
 */
#include "pages/sync/SyncCodecs.h"

#include "console/soap/ServerLists.h"
#include "foundation/LogCount.h"
#include "foundation/TextRules.h"
#include "pages/shared/XmlFields.h"

#include <limits>

namespace {

// Element names shared by the list writers and readers: one "Table" per table record, one "Server"
// per server or licence.
const QString kTable = QStringLiteral("Table");
const QString kServer = QStringLiteral("Server");

// A missing element reads as an empty string, because text fields have no record default.
QString ReadText(const IXmlNode& Node, const QString& Name)
{
    return Node.ReadStr(Name, 0, QString());
}

TDateTime ReadTime(const IXmlNode& Node, const QString& Name)
{
    return ReadDateTimeField(Node, Name);
}

// The five rights of a table, by the prefix of their element names.
struct TPermitionField
{
    // Prefix is joined with "Kind" and "Servers" to name a right's two elements; for example
    // "Access" gives "AccessKind" and "AccessServers".
    const char* Prefix;
    // The member of the table record that holds this right, used as Table.*Field.
    TSyncTablePermition TSyncProjectTableRec::*Field;
};
// The order here is the order in which the elements are written and read.
constexpr TPermitionField kPermitionFields[] = {
    {"Allow", &TSyncProjectTableRec::Allow},
    {"Access", &TSyncProjectTableRec::Access},
    {"Controll", &TSyncProjectTableRec::Controll},
    {"CompleteDoc", &TSyncProjectTableRec::CompleteDoc},
    {"CompleteArchive", &TSyncProjectTableRec::CompleteArchive},
};

}  // namespace

// Fields are written in this fixed order; Mode and ConnectTimeout go out as integers.
void SyncProjectCfgToXml(IXmlNode& Node, const TSyncProjectCfg& Cfg)
{
    Node.WriteBoolean(QStringLiteral("Active"), Cfg.Active);
    Node.WriteInteger(QStringLiteral("Mode"), Cfg.Mode);
    Node.WriteStr(QStringLiteral("ProjectName"), Cfg.ProjectName);
    Node.WriteInteger(QStringLiteral("HPassword"), Cfg.HPassword);
    Node.WriteStr(QStringLiteral("LicName"), Cfg.LicName);
    Node.WriteStr(QStringLiteral("WorkDatabaseName"), Cfg.WorkDatabaseName);
    Node.WriteStr(QStringLiteral("Comment"), Cfg.Comment);
    Node.WriteInteger(QStringLiteral("ConnectPingInterval"), Cfg.ConnectPingInterval);
    Node.WriteInteger(QStringLiteral("ConnectErrorInterval"), Cfg.ConnectErrorInterval);
    Node.WriteStr(QStringLiteral("ConnectAddress"), Cfg.ConnectAddress);
    Node.WriteInteger(QStringLiteral("ConnectPort"), Cfg.ConnectPort);
    Node.WriteInteger(QStringLiteral("ConnectTimeout"), Cfg.ConnectTimeout);
}

TSyncProjectCfg SyncProjectCfgFromXml(const IXmlNode* Node)
{
    const TSyncProjectCfg& Def = SyncProjectCfgDefault;
    // Starts from a copy of SyncProjectCfgDefault, so a null node returns the defaults unchanged;
    // the text fields below take an empty string when missing, not the default's text.
    TSyncProjectCfg Cfg = Def;
    if (Node == nullptr)
        return Cfg;
    Cfg.Active = ReadBooleanField(*Node, QStringLiteral("Active"), Def.Active);
    // Mode is read as a byte and cast without a range check, so a value beyond the enumeration is
    // kept.
    Cfg.Mode = TSyncProjectMode(ReadByteField(*Node, QStringLiteral("Mode"), Def.Mode));
    Cfg.ProjectName = ReadText(*Node, QStringLiteral("ProjectName"));
    Cfg.HPassword = ReadCardinalField(*Node, QStringLiteral("HPassword"), Def.HPassword);
    Cfg.LicName = ReadText(*Node, QStringLiteral("LicName"));
    Cfg.WorkDatabaseName = ReadText(*Node, QStringLiteral("WorkDatabaseName"));
    Cfg.Comment = ReadText(*Node, QStringLiteral("Comment"));
    Cfg.ConnectPingInterval
        = ReadIntegerField(*Node, QStringLiteral("ConnectPingInterval"), Def.ConnectPingInterval);
    Cfg.ConnectErrorInterval = ReadIntegerField(
        *Node, QStringLiteral("ConnectErrorInterval"), Def.ConnectErrorInterval);
    Cfg.ConnectAddress = ReadText(*Node, QStringLiteral("ConnectAddress"));
    // ConnectPort goes through the word reader and ConnectTimeout through the byte reader, each
    // with its default from Def.
    Cfg.ConnectPort = ReadWordField(*Node, QStringLiteral("ConnectPort"), Def.ConnectPort);
    Cfg.ConnectTimeout
        = TSyncTimeout(ReadByteField(*Node, QStringLiteral("ConnectTimeout"), Def.ConnectTimeout));
    return Cfg;
}

void SyncProjectTablesToXml(IXmlNode& Node, const TSyncProjectTableRecs& Tables)
{
    for (const TSyncProjectTableRec& Table : Tables) {
        // A "Table" child is appended with an empty value, and then its fields are written into
        // it.
        const auto Child = Node.Write(kTable, Variant());
        Child->WriteStr(QStringLiteral("Name"), Table.Name);
        Child->WriteStr(QStringLiteral("Password"), Table.Password);
        for (const TPermitionField& Field : kPermitionFields) {
            const TSyncTablePermition& Permition = Table.*Field.Field;
            const QString Prefix = QLatin1String(Field.Prefix);
            Child->WriteInteger(Prefix + QStringLiteral("Kind"), Permition.Kind);
            // The server expects the caption on this one element (it names the separator).
            const QString Caption = Field.Field == &TSyncProjectTableRec::Controll
                ? QStringLiteral(",")
                : QString();
            // Only the Controll right gets a caption; the other four get an empty one.
            Child->WriteStr(Prefix + QStringLiteral("Servers"), Permition.Servers, Caption);
        }
    }
}

TSyncProjectTableRecs SyncProjectTablesFromXml(const IXmlNode* Node)
{
    TSyncProjectTableRecs Tables;
    // ChildrenNamed limits the list to kSyncTableListBound, and each child adds one record in
    // document order.
    for (const auto& Child : ChildrenNamed(Node, kTable, kSyncTableListBound)) {
        TSyncProjectTableRec& Table = Tables.emplace_back();
        Table.Name = ReadText(*Child, QStringLiteral("Name"));
        Table.Password = ReadText(*Child, QStringLiteral("Password"));
        for (const TPermitionField& Field : kPermitionFields) {
            TSyncTablePermition& Permition = Table.*Field.Field;
            const QString Prefix = QLatin1String(Field.Prefix);
            // A missing Kind reads as stpkCommon, and a missing Servers as an empty string.
            Permition.Kind = TSyncTablePermitionKind(
                ReadByteField(*Child, Prefix + QStringLiteral("Kind"), stpkCommon));
            Permition.Servers = ReadText(*Child, Prefix + QStringLiteral("Servers"));
        }
    }
    return Tables;
}

TSyncServersInfo SyncProjectServersFromXml(const IXmlNode* Node)
{
    TSyncServersInfo Servers;
    // Each "Server" child becomes one record; a missing mode reads as smClient and missing numbers
    // as 0.
    for (const auto& Child : ChildrenNamed(Node, kServer, kSyncServerListBound)) {
        TSyncServerInfo& Server = Servers.emplace_back();
        Server.Mode = TSyncServerMode(ReadByteField(*Child, QStringLiteral("Mode"), smClient));
        Server.ServerId = ReadCardinalField(*Child, QStringLiteral("ServerId"), 0);
        Server.ServerName = ReadText(*Child, QStringLiteral("ServerName"));
        Server.ServerVersion = ReadText(*Child, QStringLiteral("ServerVersion"));
        Server.Establish = ReadIntegerField(*Child, QStringLiteral("Establish"), 0);
        Server.EstablishTime = ReadTime(*Child, QStringLiteral("EstablishTime"));
        Server.LastAction = ReadIntegerField(*Child, QStringLiteral("LastAction"), 0);
        Server.Errors = ReadLogCountField(*Child, QStringLiteral("Errors"));
        Server.Warnings = ReadLogCountField(*Child, QStringLiteral("Warnings"));
        Server.LastPink = ReadTime(*Child, QStringLiteral("LastPink"));
        Server.ConnectPingInterval
            = ReadIntegerField(*Child, QStringLiteral("ConnectPingInterval"), 0);
        Server.Comment = ReadText(*Child, QStringLiteral("Comment"));
        Server.ConnectTime = ReadTime(*Child, QStringLiteral("ConnectTime"));
        Server.ConnectCount = ReadIntegerField(*Child, QStringLiteral("ConnectCount"), 0);
    }
    return Servers;
}

TDateTime SyncServerTimeFromXml(const IXmlNode* Node)
{
    // A null node gives a default TDateTime.
    return Node == nullptr ? TDateTime() : ReadTime(*Node, QStringLiteral("ServerTime"));
}

TSyncProjectStat SyncProjectStatFromXml(const IXmlNode* Node)
{
    // A null node gives a default-constructed record; otherwise each missing count reads as 0.
    TSyncProjectStat Stat;
    if (Node == nullptr)
        return Stat;
    Stat.StartTime = ReadTime(*Node, QStringLiteral("StartTime"));
    Stat.LastSyncTime = ReadTime(*Node, QStringLiteral("LastSyncTime"));
    Stat.ActionCount = ReadIntegerField(*Node, QStringLiteral("ActionCount"), 0);
    Stat.ActionPartCount = ReadIntegerField(*Node, QStringLiteral("ActionPartCount"), 0);
    Stat.RequestWaitingCount = ReadIntegerField(*Node, QStringLiteral("RequestWaitingCount"), 0);
    Stat.RequestWaitingPartCount
        = ReadIntegerField(*Node, QStringLiteral("RequestWaitingPartCount"), 0);
    Stat.RequestSendCount = ReadIntegerField(*Node, QStringLiteral("RequestSendCount"), 0);
    Stat.RequestSendPartCount
        = ReadIntegerField(*Node, QStringLiteral("RequestSendPartCount"), 0);
    Stat.MsgCount = ReadIntegerField(*Node, QStringLiteral("MsgCount"), 0);
    Stat.Income = ReadInt64Field(*Node, QStringLiteral("Income"), 0);
    Stat.Outcome = ReadInt64Field(*Node, QStringLiteral("Outcome"), 0);
    Stat.LastTime = ReadTime(*Node, QStringLiteral("LastTime"));
    return Stat;
}

TSyncCommonCfg SyncCommonCfgFromXml(const IXmlNode* Node)
{
    // Read by the common replication reader, with kSyncCommonCfgDefault as the defaults.
    return ReplicationCommonCfgFromXml(Node, kSyncCommonCfgDefault);
}

TSyncServerLicences SyncServerLicencesFromXml(const IXmlNode* Node)
{
    TSyncServerLicences Licences;
    for (const auto& Child : ChildrenNamed(Node, kServer, kSyncServerListBound)) {
        TSyncServerLicence& Licence = Licences.emplace_back();
        // Server_Id packs the identifier and the name into one text by character position.
        const QString ServerId = ReadText(*Child, QStringLiteral("Server_Id"));
        // An identifier that is not there (a text shorter than four characters) is 0, and so is
        // one that is no number of a server.
        const QString IdText = ServerId.mid(3, 10);
        std::int64_t Id = 0;
        // Indices 3 to 12 hold the identifier. A text of three characters or fewer leaves IdText
        // empty and Id 0 without any fallback. "4294967296" or "-5" there fall outside the
        // cardinal range, so they go to UseFallback with "0" and, if it returns, become 0.
        if (!IdText.isEmpty()
            && (!ParseInt64(IdText, Id) || Id < 0
                || Id > std::numeric_limits<std::uint32_t>::max())) {
            UseFallback(QStringLiteral("Server_Id"), ServerId, QStringLiteral("0"));
            Id = 0;
        }
        Licence.Id = std::uint32_t(Id);
        // The name starts at index 14, so index 13 is skipped; a text of 14 characters or fewer
        // gives an empty name.
        Licence.Name = ServerId.mid(14);
        // Owner and Comment come from lower-case element names.
        Licence.Owner = ReadText(*Child, QStringLiteral("customer_name"));
        Licence.Comment = ReadText(*Child, QStringLiteral("comment"));
    }
    return Licences;
}

TSyncProjectRow SyncProjectRowFromXml(const IXmlNode* Node)
{
    // A null node gives a default-constructed row; Mode and State default to 0.
    TSyncProjectRow Row;
    if (Node == nullptr)
        return Row;
    Row.ProjectName = ReadText(*Node, QStringLiteral("ProjectName"));
    Row.Mode = ReadByteField(*Node, QStringLiteral("Mode"), 0);
    Row.State = ReadByteField(*Node, QStringLiteral("State"), 0);
    Row.StateMsg = ReadText(*Node, QStringLiteral("StateMsg"));
    Row.TimeMsg = ReadText(*Node, QStringLiteral("TimeMsg"));
    Row.StatActionCount = ReadIntegerField(*Node, QStringLiteral("StatActionCount"), 0);
    Row.StatRequestWaitingCount
        = ReadIntegerField(*Node, QStringLiteral("StatRequestWaitingCount"), 0);
    Row.StatRequestSendCount = ReadIntegerField(*Node, QStringLiteral("StatRequestSendCount"), 0);
    Row.Errors = ReadLogCountField(*Node, QStringLiteral("Errors"));
    Row.Warnings = ReadLogCountField(*Node, QStringLiteral("Warnings"));
    Row.Income = ReadInt64Field(*Node, QStringLiteral("Income"), 0);
    Row.Outcome = ReadInt64Field(*Node, QStringLiteral("Outcome"), 0);
    Row.Comment = ReadText(*Node, QStringLiteral("Comment"));
    return Row;
}

QString SyncProjectCfgText(const TSyncProjectCfg& Cfg)
{
    // The document's root is kSyncProjectCfgRoot, and the writer fills it.
    return DocumentText(
        kSyncProjectCfgRoot, [&Cfg](IXmlNode& Root) { SyncProjectCfgToXml(Root, Cfg); });
}

QString SyncProjectTablesText(const TSyncProjectTableRecs& Tables)
{
    // Each table becomes one "Table" child of the kSyncProjectTablesRoot root, passwords included.
    return DocumentText(kSyncProjectTablesRoot,
        [&Tables](IXmlNode& Root) { SyncProjectTablesToXml(Root, Tables); });
}
