#pragma once
#include <QString>

#include <cstdint>

class IXmlNode;

// The server's log settings: the level of the messages that it writes to its log and to its text
// log, each a message-type ordinal (0 "Bezpečnost" to 4 "Ladění"). The levels keep whatever byte
// the server sent; a caller that offers them as a choice range-checks them.
struct TLumerixLogCfg
{
    std::uint8_t LogLevel = 2;
    std::uint8_t TextLogLevel = 1;
};

// The settings document that LogGetCfg returns and LogSetCfg takes: a root "LumerixLog" with the
// integer children "LogLevel" and "TextLogLevel".

// Appends the children "LogLevel" and "TextLogLevel" to Node (the document's root), each level
// written as a signed byte.
void LogCfgToXml(IXmlNode& Node, const TLumerixLogCfg& Cfg);
// The defaults (2, 1), then, when Node is given, each child read as an integer over them: a
// missing child or one that is no integer keeps the default, and of a number only its low byte is
// kept.
TLumerixLogCfg LogCfgFromXml(const IXmlNode* Node);

// The whole document as text, and back. LogCfgFromText throws Exception, with a text for the
// user, when the text is no XML document (an empty text included).
QString LogCfgToText(const TLumerixLogCfg& Cfg);
TLumerixLogCfg LogCfgFromText(const QString& Text);
