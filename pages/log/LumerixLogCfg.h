#pragma once
#include <QString>

#include <cstdint>

class IXmlNode;

// The server's log settings: the level of the messages that it writes to its log and to its text
// log, each a message-type ordinal (0 "Bezpečnost" to 4 "Ladění"). The server sends each as an
// integer of which the level is the low byte (LogLevelByte); the integer is kept as it came, so a
// level the user leaves goes back unchanged, and a caller that offers the levels as a choice shows
// a byte beyond the five types as it is.
struct TLumerixLogCfg
{
    std::int64_t LogLevel = 2;
    std::int64_t TextLogLevel = 1;
};

// The level of a value of TLumerixLogCfg: its low byte (0 to 255).
inline int LogLevelByte(std::int64_t Value)
{
    return int(std::uint64_t(Value) & 0xFF);
}

// The settings document that LogGetCfg returns and LogSetCfg takes: a root "LumerixLog" with the
// integer children "LogLevel" and "TextLogLevel".

// Appends the children "LogLevel" and "TextLogLevel" to Node (the document's root).
void LogCfgToXml(IXmlNode& Node, const TLumerixLogCfg& Cfg);
// The defaults (2, 1), then, when Node is given, each child read over them: a missing child keeps
// the default, a value that is no 64-bit integer throws EAnswerField (console/soap/AnswerFields.h),
// and one beyond a byte is kept with a warning in the log (once) that its low byte is its level.
TLumerixLogCfg LogCfgFromXml(const IXmlNode* Node);

// The whole document as text, and back. LogCfgFromText throws Exception, with a text for the
// user that names LogGetCfg, when the text is no XML document (an empty text included: the
// settings would go back as defaults) or a level is refused.
QString LogCfgToText(const TLumerixLogCfg& Cfg);
TLumerixLogCfg LogCfgFromText(const QString& Text);
