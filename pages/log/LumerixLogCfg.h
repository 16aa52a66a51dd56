#pragma once
#include <QString>

#include <cstdint>

class IXmlNode;

// The server's log settings: the level of the messages that it writes to its log and to its text
// log, each a message-type ordinal (0 "Bezpečnost" to 4 "Ladění") carried as a signed byte. The
// levels keep whatever such byte the server sent; a caller that offers them as a choice shows a
// level beyond the five types as it is.
struct TLumerixLogCfg
{
    std::int8_t LogLevel = 2;
    std::int8_t TextLogLevel = 1;
};

// The settings document that LogGetCfg returns and LogSetCfg takes: a root "LumerixLog" with the
// integer children "LogLevel" and "TextLogLevel".

// Appends the children "LogLevel" and "TextLogLevel" to Node (the document's root).
void LogCfgToXml(IXmlNode& Node, const TLumerixLogCfg& Cfg);
// The defaults (2, 1), then, when Node is given, each child read over them: a missing child keeps
// the default, a value that is no signed byte throws EAnswerField (console/soap/AnswerFields.h).
TLumerixLogCfg LogCfgFromXml(const IXmlNode* Node);

// The whole document as text, and back. LogCfgFromText throws Exception, with a text for the
// user that names LogGetCfg, when the text is no XML document (an empty text included) or a level
// is refused.
QString LogCfgToText(const TLumerixLogCfg& Cfg);
TLumerixLogCfg LogCfgFromText(const QString& Text);
