#pragma once
#include "foundation/Streams.h"
#include "foundation/Variant.h"
#include "foundation/WholeFile.h"
#include "foundation/XmlNode.h"

#include <QString>

#include <memory>

// An XML document: the declaration's attributes and one root element (XmlNode.h), in the text
// format of XmlText.h. Every XML payload exchanged with the server is a document's string form:
// the bytes of the written form, each byte one character of the ANSI code page (so a Czech letter
// of a UTF-8 element travels as two or three such characters).
//
// Loading appends to what the document holds (the root keeps earlier children and attributes);
// load into new documents. A document is used by one thread at a time; nothing here throws.
class IXmlDocument
{
public:
    virtual ~IXmlDocument() = default;

    // Declaration attributes; names compared ignoring the case of A-Z.
    virtual Variant GetAttributes(const QString& AttribName) const = 0;
    virtual void SetAttributes(const QString& AttribName, const Variant& Value) = 0;
    virtual std::shared_ptr<IXmlNode> GetDocumentElement() const = 0;
    virtual void SetDocumentElement(std::shared_ptr<IXmlNode> Value) = 0;
    // SaveToXml and LoadFromXml(Value, false).
    virtual QString GetText() const = 0;
    virtual void SetText(const QString& Value) = 0;
    // Base64 of the written bytes, and loading from such text (malformed Base64 is logged and
    // loads nothing).
    virtual QString GetBinText() const = 0;
    virtual void SetBinText(const QString& Value) = 0;
    // Reads the declaration and the root from the stream's start (after a UTF-8 byte-order mark).
    // False for an empty stream (without a log line), and for a missing declaration or a broken
    // or truncated document (with one error line); what was read of the tree stays.
    virtual bool LoadFromStream(IStream& Stream, bool aNoCoding = false) = 0;
    // Writes the declaration and the root at the stream's position; false when the stream took
    // fewer bytes.
    virtual bool SaveToStream(IStream& Stream) const = 0;
    // False for empty text; otherwise LoadFromStream of the text's bytes.
    virtual bool LoadFromXml(const QString& Text, bool aNoCoding = false) = 0;
    virtual QString SaveToXml() const = 0;
    // False when the file cannot be read or the document is broken.
    virtual bool LoadFromFile(const QString& FileName) = 0;
    // Replaces the file as a whole (a failed save leaves the old file), with the mode Mode gives
    // it; false on failure.
    virtual bool SaveToFile(const QString& FileName, TWholeFileMode Mode = wmPrivate) const = 0;
};

class TXmlDocument final : public IXmlDocument
{
public:
    // A root of that name and the declaration version="1.0".
    explicit TXmlDocument(const QString& DocumentElementName);
    static std::shared_ptr<IXmlDocument> Create(const QString& DocumentElementName);
    // A document with an empty root name loaded from XMLText; the load's result is not reported
    // (the document stays empty or partial).
    static std::shared_ptr<IXmlDocument> CreateFromXml(const QString& XMLText, bool aNoCoding);

    Variant GetAttributes(const QString& AttribName) const override;
    void SetAttributes(const QString& AttribName, const Variant& Value) override;
    std::shared_ptr<IXmlNode> GetDocumentElement() const override { return FDocumentElement; }
    void SetDocumentElement(std::shared_ptr<IXmlNode> Value) override;
    QString GetText() const override { return SaveToXml(); }
    void SetText(const QString& Value) override { LoadFromXml(Value, false); }
    QString GetBinText() const override;
    void SetBinText(const QString& Value) override;
    bool LoadFromStream(IStream& Stream, bool aNoCoding) override;
    bool SaveToStream(IStream& Stream) const override;
    bool LoadFromXml(const QString& Text, bool aNoCoding) override;
    QString SaveToXml() const override;
    bool LoadFromFile(const QString& FileName) override;
    bool SaveToFile(const QString& FileName, TWholeFileMode Mode = wmPrivate) const override;

private:
    std::shared_ptr<IXmlNode> FDocumentElement;
    TXmlAttributes FAttributes;  // of the declaration, in the order of writing
};
