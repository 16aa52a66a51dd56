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

TLumerixLogCfg LogCfgFromXml(const IXmlNode* Node)
{
    TLumerixLogCfg Cfg;
    if (Node) {
        Cfg.LogLevel = ReadShortIntField(*Node, kLogLevel, Cfg.LogLevel);
        Cfg.TextLogLevel = ReadShortIntField(*Node, kTextLogLevel, Cfg.TextLogLevel);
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
    return ReadAnswer(Text, QStringLiteral("LogGetCfg"), LogCfgFromXml);
}
