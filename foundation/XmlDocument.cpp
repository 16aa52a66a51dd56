/*
 * Keeps an XML document as one root node plus the declaration's attributes, and moves it between
 * strings, Base64 text, streams and files. Every load ends in LoadFromStream, which reads the
 * declaration through SetAttributes and then reads into the existing root. Every save ends in
 * SaveToStream, which writes the declaration and then the root at level 0. SaveToXml and
 * SaveToFile first collect the whole output in a memory stream.
 */
#include "foundation/XmlDocument.h"

#include "foundation/Base64.h"
#include "foundation/Log.h"
#include "foundation/TextForms.h"
#include "foundation/TextRules.h"
#include "foundation/Version.h"
#include "foundation/WholeFile.h"
#include "foundation/XmlText.h"

TXmlDocument::TXmlDocument(const QString& DocumentElementName)
    : FDocumentElement(TXmlNode::Create(DocumentElementName))
    , FAttributes {TXmlAttribute {QStringLiteral("version"), Variant(QStringLiteral("1.0"))}}
{
}

std::shared_ptr<IXmlDocument> TXmlDocument::Create(const QString& DocumentElementName)
{
    return std::make_shared<TXmlDocument>(DocumentElementName);
}

std::shared_ptr<IXmlDocument> TXmlDocument::CreateFromXml(const QString& XMLText, bool aNoCoding)
{
    auto Document = std::make_shared<TXmlDocument>(QString());
    Document->LoadFromXml(XMLText, aNoCoding);
    return Document;
}

Variant TXmlDocument::GetAttributes(const QString& AttribName) const
{
    return FindXmlAttribute(FAttributes, AttribName);
}

void TXmlDocument::SetAttributes(const QString& AttribName, const Variant& Value)
{
    StoreXmlAttribute(FAttributes, AttribName, Value);
}

void TXmlDocument::SetDocumentElement(std::shared_ptr<IXmlNode> Value)
{
    // A null root is replaced by an empty-named node, so FDocumentElement is never null;
    // SaveToStream and LoadFromStream dereference it without a check.
    FDocumentElement = Value ? std::move(Value) : TXmlNode::Create(QString());
}

QString TXmlDocument::GetBinText() const
{
    return EncodeStrToText(GetText());
}

void TXmlDocument::SetBinText(const QString& Value)
{
    QString Text;
    // When decoding throws, the method returns before LoadFromXml, so the document keeps what it
    // held.
    try {
        Text = DecodeTextToStr(Value);
    } catch (const Exception& Error) {
        WriteLog(mtErr, QStringLiteral("TXmlDocument.SetBinText: ") + Error.Message());
        return;
    }
    LoadFromXml(Text, false);
}

bool TXmlDocument::LoadFromStream(IStream& Stream, bool aNoCoding)
{
    // An empty stream returns before Seek, so nothing is read or changed.
    if (Stream.GetSize() == 0)
        return false;
    // Reading always starts at offset 0, wherever the caller left the stream.
    Stream.Seek(0, soBeginning);
    TXmlTextReader Reader(Stream);
    Reader.SkipByteOrderMark();
    // Each declaration attribute goes through SetAttributes as it is read.
    const bool Declared = Reader.ReadDeclaration(
        [this](const QString& Name, const QString& Value) { SetAttributes(Name, Variant(Value)); });
    // The && stops the root from being read when ReadDeclaration fails.
    return Declared && Reader.ReadNode(*FDocumentElement, aNoCoding);
}

bool TXmlDocument::SaveToStream(IStream& Stream) const
{
    TXmlTextWriter Writer(Stream);
    Writer.WriteDeclaration(FAttributes);
    Writer.WriteNode(*FDocumentElement, 0);
    // Write errors reach the caller only through Flush's result.
    return Writer.Flush();
}

bool TXmlDocument::LoadFromXml(const QString& Text, bool aNoCoding)
{
    if (Text.isEmpty())
        return false;
    TMemoryStream Data(StringToBytes(Text));
    return LoadFromStream(Data, aNoCoding);
}

QString TXmlDocument::SaveToXml() const
{
    TMemoryStream Data;
    // SaveToStream's result is dropped, so the string holds whatever was written.
    SaveToStream(Data);
    return BytesToString(Data.Bytes());
}

bool TXmlDocument::LoadFromFile(const QString& FileName)
{
    try {
        // An exception from opening or reading the file is caught below and becomes false.
        TFileStream File(FileName, fmOpenRead);
        return LoadFromStream(File, false);
    } catch (const std::exception&) {
        return false;
    }
}

bool TXmlDocument::SaveToFile(const QString& FileName, TWholeFileMode Mode) const
{
    try {
        TMemoryStream Data;
        // The whole output is built in memory first, so WriteFileWhole is reached only with
        // complete bytes.
        if (!SaveToStream(Data))
            return false;
        return WriteFileWhole(FileName, Data.Bytes(), nullptr, nullptr, Mode);
    } catch (const std::exception&) {
        return false;
    }
}
