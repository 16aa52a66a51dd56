/*
 * Converts the server's log settings between a "LumerixLog" XML element and TLumerixLogCfg, and
 * between that document and its text. Writing stores both levels as integer children; reading
 * starts from the defaults and reads each child over them through ReadLevel. The text form is
 * parsed with ReadEditedAnswer under the name LogGetCfg.
 */
#include "pages/log/LumerixLogCfg.h"

#include "console/soap/AnswerFields.h"
#include "foundation/XmlDocument.h"

namespace {

const QString kRoot = QStringLiteral("LumerixLog");
const QString kLogLevel = QStringLiteral("LogLevel");
const QString kTextLogLevel = QStringLiteral("TextLogLevel");

}  // namespace

void LogCfgToXml(IXmlNode& Node, const TLumerixLogCfg& Cfg)
{
    Node.WriteInteger(kLogLevel, Cfg.LogLevel);
    Node.WriteInteger(kTextLogLevel, Cfg.TextLogLevel);
}

namespace {

// A level as read: the integer, whose low byte is the level.
std::int64_t ReadLevel(const IXmlNode& Node, const QString& Name, std::int64_t Default)
{
    const std::int64_t Value = ReadInt64Field(Node, Name, Default);
    // Values from -128 to 255 pass silently; 300 is still returned as 300, but with a fallback
    // note naming its low byte, 44.
    if (Value < -128 || Value > 255)
        UseFallback(Name, QString::number(Value), QString::number(LogLevelByte(Value)));
    return Value;
}

}  // namespace

TLumerixLogCfg LogCfgFromXml(const IXmlNode* Node)
{
    TLumerixLogCfg Cfg;
    if (Node) {
        Cfg.LogLevel = ReadLevel(*Node, kLogLevel, Cfg.LogLevel);
        Cfg.TextLogLevel = ReadLevel(*Node, kTextLogLevel, Cfg.TextLogLevel);
    }
    return Cfg;
}

QString LogCfgToText(const TLumerixLogCfg& Cfg)
{
    const auto Document = TXmlDocument::Create(kRoot);
    LogCfgToXml(*Document->GetDocumentElement(), Cfg);
    return Document->SaveToXml();
}

TLumerixLogCfg LogCfgFromText(const QString& Text)
{
    return ReadEditedAnswer(Text, QStringLiteral("LogGetCfg"), LogCfgFromXml);
}
