#include "pages/shared/XmlFields.h"

#include "foundation/Exception.h"
#include "foundation/XmlDocument.h"

#include <limits>

namespace {

// The child's integer when it lies within [Low, High], else Default.
std::int64_t ReadBounded(const IXmlNode& Node, const QString& Name, std::int64_t Low,
    std::int64_t High, std::int64_t Default)
{
    const std::int64_t Value = Node.ReadInteger(Name, 0, Default);
    return Value >= Low && Value <= High ? Value : Default;
}

}  // namespace

std::uint8_t ReadByteField(const IXmlNode& Node, const QString& Name, std::uint8_t Default)
{
    return std::uint8_t(ReadBounded(Node, Name, 0, 255, Default));
}

std::uint16_t ReadWordField(const IXmlNode& Node, const QString& Name, std::uint16_t Default)
{
    return std::uint16_t(ReadBounded(Node, Name, 0, 65535, Default));
}

std::uint32_t ReadCardinalField(const IXmlNode& Node, const QString& Name, std::uint32_t Default)
{
    return std::uint32_t(
        ReadBounded(Node, Name, 0, std::numeric_limits<std::uint32_t>::max(), Default));
}

std::int32_t ReadIntegerField(const IXmlNode& Node, const QString& Name, std::int32_t Default)
{
    return std::int32_t(ReadBounded(Node, Name, std::numeric_limits<std::int32_t>::min(),
        std::numeric_limits<std::int32_t>::max(), Default));
}

std::shared_ptr<IXmlNode> AnswerRoot(const QString& Text, const QString& What)
{
    auto Document = TXmlDocument::Create(QString());
    if (!Text.isEmpty() && !Document->LoadFromXml(Text, false)) {
        throw Exception(
            QStringLiteral("Odpověď serveru (%1) není platný dokument XML.").arg(What));
    }
    return Document->GetDocumentElement();
}

QString DocumentText(const QString& RootName, const std::function<void(IXmlNode&)>& Fill)
{
    auto Document = TXmlDocument::Create(RootName);
    Fill(*Document->GetDocumentElement());
    return Document->GetText();
}
