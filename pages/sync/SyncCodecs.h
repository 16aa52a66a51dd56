#pragma once
#include "pages/sync/SyncTypes.h"

#include "foundation/XmlNode.h"

#include <QString>

// The XML documents of data synchronisation. Writers append child elements to the node given
// (strings as plain text, numbers in decimal, Booleans "true"/"false", date-times in ISO 8601);
// readers find children by name ignoring letter case and give the record's defaults for a null
// node or a missing child; a value that does not fit its field throws EAnswerField
// (console/soap/AnswerFields.h). Enumerations and states are kept as read, also beyond their
// values. A list longer than its bound (kSyncServerListBound, kSyncTableListBound in
// console/soap/ServerLists.h) throws EListTooLarge before its items are read.

// Document element names of the documents sent to the server.
inline const QString kSyncProjectCfgRoot = QStringLiteral("SyncProjectCfg");
inline const QString kSyncProjectTablesRoot = QStringLiteral("ProjectTables");

void SyncProjectCfgToXml(IXmlNode& Node, const TSyncProjectCfg& Cfg);
TSyncProjectCfg SyncProjectCfgFromXml(const IXmlNode* Node);

// One "Table" child per record, in order. The tables' passwords travel in plain text: the
// document must never be logged.
void SyncProjectTablesToXml(IXmlNode& Node, const TSyncProjectTableRecs& Tables);
TSyncProjectTableRecs SyncProjectTablesFromXml(const IXmlNode* Node);

// The "Server" children of a project's servers answer, in order.
TSyncServersInfo SyncProjectServersFromXml(const IXmlNode* Node);
// The server's clock when it made the servers answer ("ServerTime"); 0 when missing.
TDateTime SyncServerTimeFromXml(const IXmlNode* Node);

TSyncProjectStat SyncProjectStatFromXml(const IXmlNode* Node);

// The module settings (written by ReplicationCommonCfgToXml), with the module's defaults.
TSyncCommonCfg SyncCommonCfgFromXml(const IXmlNode* Node);

// The application's servers of a DownloadServerList answer, one per "Server" child, in order.
// "Server_Id" holds the identifier in its characters 4 to 13 (0 when there are none; a text there
// that is no cardinal throws EAnswerField) and the name from character 15 on. Desc stays empty.
TSyncServerLicences SyncServerLicencesFromXml(const IXmlNode* Node);

// A project row of the state document's "Project" element.
TSyncProjectRow SyncProjectRowFromXml(const IXmlNode* Node);

// Whole documents for the server.
QString SyncProjectCfgText(const TSyncProjectCfg& Cfg);
QString SyncProjectTablesText(const TSyncProjectTableRecs& Tables);
