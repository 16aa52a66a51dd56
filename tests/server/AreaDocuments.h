#pragma once
#include "foundation/LogCount.h"
#include "foundation/XmlNode.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>

// Pieces that several areas of the test server share when they read the documents the console
// sends and write the state documents of the server's modules.

// The root of a document the console sent; a text that does not load ends the call with the
// server's fault "Chybný dokument XML.".
std::shared_ptr<IXmlNode> SentRoot(const QString& Text);

// A module's log in its state document: the lines from FromLine on ("log", line n at index
// n - 1 of Log), the number of lines ("logline") and the counters by TMsgType ("logcount").
void WriteModuleLog(IXmlNode& Root, const QStringList& Log, std::int32_t FromLine,
    std::array<TLogCount, 5> Counters);

// The second of a module's clock: FixedSecond when a test stopped the clock there (0 or more),
// the wall clock's otherwise.
std::int64_t ClockSecond(std::int64_t FixedSecond);
