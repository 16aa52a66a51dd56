#pragma once
#include "pages/update/UpdateTypes.h"

#include "foundation/XmlNode.h"

#include <QString>

// The XML documents of update distribution. Writers append child elements to the node given
// (strings as plain text, numbers in decimal, Booleans "true"/"false", date-times in ISO 8601);
// readers never look at the element's own name, find children by name ignoring letter case and
// give the defaults for a missing child; a value that does not fit its field (a negative size
// among them) throws EAnswerField (console/soap/AnswerFields.h). Enumerations are kept as read,
// also beyond their values.

// Document element names of the documents sent to the server: a new project goes as
// "SyncProjectCfg", a changed one as "UpdateProjectCfg"; the module settings as "SyncCommonCfg".
inline const QString kUpdateProjectAddRoot = QStringLiteral("SyncProjectCfg");
inline const QString kUpdateProjectCfgRoot = QStringLiteral("UpdateProjectCfg");
// The document element of the file table the server answers.
inline const QString kUpdateFilesRoot = QStringLiteral("ProjectFiles");

void UpdateProjectCfgToXml(IXmlNode& Node, const TUpdateProjectCfg& Cfg);
// The new-project values for a null node.
TUpdateProjectCfg UpdateProjectCfgFromXml(const IXmlNode* Node);

// One "Table" child per file. A file's size travels in the row's child "Size".
void UpdateProjectFilesToXml(IXmlNode& Node, const TUpdateRecs& Recs);
// The rows of the "Table" children in document order; empty for a null node. The size is read
// from "Size"; a row without "Size" reads it from "Name", for a server that sends it there.
TUpdateRecs UpdateProjectFilesFromXml(const IXmlNode* Node);

// The module settings (written by ReplicationCommonCfgToXml), with the module's defaults.
TUpdateCommonCfg UpdateCommonCfgFromXml(const IXmlNode* Node);

// A list of file names as one text joined by ";", and back: items trimmed, an empty (or blank)
// text an empty list.
QString UpdateFileListText(const QStringList& Files);
QStringList UpdateFileListFromText(const QString& Text);

// Whole documents for the server (Root: kUpdateProjectAddRoot or kUpdateProjectCfgRoot).
QString UpdateProjectCfgText(const TUpdateProjectCfg& Cfg, const QString& Root);
QString UpdateProjectFilesText(const TUpdateRecs& Recs);
