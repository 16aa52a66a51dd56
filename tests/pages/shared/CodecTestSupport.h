#pragma once
#include "foundation/XmlNode.h"
#include "pages/shared/XmlFields.h"

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <memory>
#include <utility>

// Helpers of the replication codec tests.

// The names of Node's children, in order.
inline QStringList ChildNames(const IXmlNode& Node)
{
    QStringList Names;
    for (int Index = 0; Index < Node.GetChildCount(); ++Index)
        Names.append(Node.GetChildNodes(Index)->GetName());
    return Names;
}

// The root of Text read as the server's answer.
inline std::shared_ptr<IXmlNode> Root(const QString& Text)
{
    return AnswerRoot(Text, QStringLiteral("test"));
}

// An element whose children are the given name/value pairs (values in UTF-8).
inline std::shared_ptr<IXmlNode> Element(
    std::initializer_list<std::pair<const char*, const char*>> Children)
{
    auto Node = TXmlNode::Create(QStringLiteral("Answer"));
    for (const auto& [Name, Value] : Children)
        Node->WriteStr(QString::fromLatin1(Name), QString::fromUtf8(Value));
    return Node;
}
