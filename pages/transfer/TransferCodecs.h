#pragma once
#include "pages/transfer/TransferTypes.h"

#include "foundation/XmlNode.h"

#include <QString>

// The XML documents of data transfer. Writers append child elements to the node given (strings
// as plain text, numbers in decimal, Booleans "true"/"false", date-times in ISO 8601); readers
// find children by name ignoring letter case and give the defaults for a missing child; a value
// that does not fit its field throws EAnswerField (console/soap/AnswerFields.h). Enumerations and
// states are kept as read, also beyond their values.

// Document element names of the documents sent to the server (the same as synchronisation's).
inline const QString kTransferProjectCfgRoot = QStringLiteral("SyncProjectCfg");

void TransferProjectCfgToXml(IXmlNode& Node, const TTransferProjectCfg& Cfg);
// Fills every field of Cfg from Node, with TransferProjectCfgDefault for what is missing; a null
// node leaves Cfg as it was.
void TransferProjectCfgFromXml(const IXmlNode* Node, TTransferProjectCfg& Cfg);

// "LastTime" is read as a date: a time of day in the answer is dropped.
TTransferProjectStat TransferProjectStatFromXml(const IXmlNode* Node);

// The module settings (written by ReplicationCommonCfgToXml), with the module's defaults.
TTransferCommonCfg TransferCommonCfgFromXml(const IXmlNode* Node);

// A project row of the state document's "Project" element.
TTransferProjectRow TransferProjectRowFromXml(const IXmlNode* Node);

// The week days as their codes joined by ", " ("po, ne"), and back: codes trimmed and compared
// ignoring case, unknown codes ignored.
QString TransferDaysText(const TCzDays& Days);
TCzDays TransferDaysFromText(const QString& Text);

// Whole documents for the server.
QString TransferProjectCfgText(const TTransferProjectCfg& Cfg);
