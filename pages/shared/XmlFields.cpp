/*
 * Creates a document rooted at RootName, lets Fill write its root, and returns the text.
 */
#include "pages/shared/XmlFields.h"

#include "foundation/XmlDocument.h"

QString DocumentText(const QString& RootName, const std::function<void(IXmlNode&)>& Fill)
{
    auto Document = TXmlDocument::Create(RootName);
    Fill(*Document->GetDocumentElement());
    return Document->GetText();
}
