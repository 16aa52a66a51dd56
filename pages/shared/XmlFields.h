#pragma once
#include "console/soap/ServerLists.h"
#include "foundation/XmlNode.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Readers of server answers for the typed fields of the replication records. A number that does
// not fit its field (a byte, a word, a cardinal, a 32-bit integer) gives the field's default
// instead of a wrapped value; a missing child or an unreadable number gives the default too.

std::uint8_t ReadByteField(const IXmlNode& Node, const QString& Name, std::uint8_t Default);
std::uint16_t ReadWordField(const IXmlNode& Node, const QString& Name, std::uint16_t Default);
std::uint32_t ReadCardinalField(const IXmlNode& Node, const QString& Name, std::uint32_t Default);
std::int32_t ReadIntegerField(const IXmlNode& Node, const QString& Name, std::int32_t Default);

// The root of an answer's text. An empty answer gives an empty root (every field at its
// default); a text that is no well-formed document throws Exception with a message that names
// What ("stav synchronizace", ...) and not the text itself.
std::shared_ptr<IXmlNode> AnswerRoot(const QString& Text, const QString& What);

// The text of a new document whose root, named RootName, Fill has written.
QString DocumentText(const QString& RootName, const std::function<void(IXmlNode&)>& Fill);
