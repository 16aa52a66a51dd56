#include "pages/log/LumerixLogCfg.h"

#include "foundation/Exception.h"
#include "foundation/XmlDocument.h"

namespace {

const QString kRoot = QStringLiteral("LumerixLog");
const QString kLogLevel = QStringLiteral("LogLevel");
const QString kTextLogLevel = QStringLiteral("TextLogLevel");

std::uint8_t ReadLevel(const IXmlNode& Node, const QString& Name, std::uint8_t Default)
{
    return static_cast<std::uint8_t>(Node.ReadInteger(Name, 0, Default) & 0xFF);
}

}  // namespace

void LogCfgToXml(IXmlNode& Node, const TLumerixLogCfg& Cfg)
{
    Node.WriteInteger(kLogLevel, static_cast<std::int8_t>(Cfg.LogLevel));
    Node.WriteInteger(kTextLogLevel, static_cast<std::int8_t>(Cfg.TextLogLevel));
}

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
    const auto Document = TXmlDocument::Create(QString());
    if (!Document->LoadFromXml(Text, false))
        throw Exception(QStringLiteral("Odpověď serveru (nastavení zpráv) není platný dokument XML."));
    return LogCfgFromXml(Document->GetDocumentElement().get());
}
