/*
 * Helpers the areas share: turning a text the console sent into its root element, writing a
 * module's log section into a state document, and picking a stopped clock's second or the wall
 * clock's.
 */
#include "tests/server/AreaDocuments.h"

#include "foundation/Log.h"
#include "foundation/XmlDocument.h"
#include "tests/server/TestServant.h"

#include <QDateTime>

#include <algorithm>

std::shared_ptr<IXmlNode> SentRoot(const QString& Text)
{
    auto Doc = TXmlDocument::Create(QString());
    // A text that does not parse and one that parses but has no document element both end the call
    // with the same fault.
    if (!Doc->LoadFromXml(Text, false) || !Doc->GetDocumentElement())
        TTestServant::Refuse(QStringLiteral("Chybný dokument XML."));
    return Doc->GetDocumentElement();
}

void WriteModuleLog(IXmlNode& Root, const QStringList& Log, std::int32_t FromLine,
    std::array<TLogCount, 5> Counters)
{
    // Lines are numbered from 1, and FromLine below 1 writes them all. For example, FromLine 2
    // with 3 lines writes Log[1] and Log[2], while logline is still 3.
    for (qsizetype Line = std::max<qsizetype>(FromLine, 1); Line <= Log.size(); ++Line)
        Root.WriteStr(QStringLiteral("log"), Log.at(Line - 1));
    Root.WriteInteger(QStringLiteral("logline"), Log.size());
    auto Counts = Root.Write(QStringLiteral("logcount"), Variant());
    for (int Type = mtSec; Type <= mtDbg; ++Type)
        Counters[std::size_t(Type)].Write(*Counts, MsgTypeSigns[std::size_t(Type)]);
}

std::int64_t ClockSecond(std::int64_t FixedSecond)
{
    // A negative FixedSecond means the clock runs.
    return FixedSecond >= 0 ? FixedSecond : QDateTime::currentSecsSinceEpoch();
}
