#pragma once
#include "foundation/Streams.h"
#include "foundation/XmlNode.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>

// The console's XML text format, shared with the server byte for byte:
//
//   <?xml version="1.0"?>                  declaration, ANSI code page
//   <Root caption="..." desc="..." a="1">   caption, desc, then the attributes in order
//     <Child>text</Child>                   two blanks per level, CR LF after every element
//     <Empty/>                              Null value and no children
//   </Root>
//
// Elements are UTF-8, or the ANSI code page for a node with NoCoding. Values are escaped with
// HtmlEncode. Names must be [A-Za-z_][A-Za-z0-9_.-]*, the names the reader accepts: the writer
// refuses an element with another name (or attribute name) with an error line and writes nothing
// of it. Nesting is limited to kXmlMaxDepth levels on both sides.
//
// The reader accepts what the writer produces: one declaration, elements, double-quoted
// attributes, text without raw quotes or angle brackets, the entities of HtmlDecode. Every fault
// ends the read with false and one error line "TXmlNode.ReadData: <message> (offset N, element
// "Name")"; the document's bytes themselves never reach the log.

inline constexpr int kXmlMaxDepth = 256;

// True for a name of the reader's own rules.
bool IsXmlName(QStringView Name);

// Writes the text form into memory and hands it to a stream in large blocks. Flush passes what is
// left and reports whether every byte was written.
class TXmlTextWriter
{
public:
    explicit TXmlTextWriter(IStream& Stream);
    TXmlTextWriter(const TXmlTextWriter&) = delete;
    TXmlTextWriter& operator=(const TXmlTextWriter&) = delete;

    void WriteDeclaration(const TXmlAttributes& Attributes);
    // Writes Node at Level. Depth counts the nesting from the first node written.
    void WriteNode(const IXmlNode& Node, int Level, int Depth = 1);
    bool Flush();

private:
    void WriteElement(const TXmlNode& Node, int Level, int Depth);
    void AppendText(QStringView Text, bool Ansi);
    void AppendIndent(int Level);
    void FlushIfFull();

    IStream& FStream;
    QByteArray FBuffer;
    bool FOk = true;
};

// Reads the text form byte by byte from a stream through a buffer; Finish (or the destructor)
// steps the stream back to the byte after the last one read.
class TXmlTextReader
{
public:
    explicit TXmlTextReader(IStream& Stream);
    ~TXmlTextReader();
    TXmlTextReader(const TXmlTextReader&) = delete;
    TXmlTextReader& operator=(const TXmlTextReader&) = delete;

    // Skips a UTF-8 byte-order mark at the current position.
    void SkipByteOrderMark();
    // "<?xml", the attributes (each handed to Store), "?>".
    bool ReadDeclaration(const std::function<void(const QString&, const QString&)>& Store);
    // One element with its subtree into Node.
    bool ReadNode(IXmlNode& Node, bool aNoCoding);
    void Finish();

private:
    enum TName { nmFound, nmEmpty, nmEnd };

    bool Fill();
    bool Peek(std::uint8_t& Byte);
    bool Next(std::uint8_t& Byte);
    // Skips blanks, then takes the next byte; false (logged) at the end of the data.
    bool NextSolid(std::uint8_t& Byte, const QString& Element);
    void SkipBlanks();
    TName ReadName(QString& Name);
    // The bytes up to a byte 0, '"', '<' or '>' (not taken), without bytes 9, 10 and 13; valid
    // until the next call.
    const QByteArray& ReadValue();
    bool ReadAttributes(
        const QString& Element, const std::function<void(const QString&, const QString&)>& Store);
    bool ReadElement(TXmlNode& Node, bool aNoCoding, int Depth);
    bool ReadElementAfterOpen(TXmlNode& Node, bool aNoCoding, int Depth);
    bool Fail(const QString& Message, const QString& Element);
    bool FailEnd(const QString& Element);

    IStream& FStream;
    QByteArray FBuffer;
    std::int64_t FBufferStart = 0;  // stream offset of FBuffer[0]
    qsizetype FPosition = 0;  // next byte in FBuffer
    qsizetype FEnd = 0;  // bytes of FBuffer that hold data
    bool FAtEnd = false;
    bool FFinished = false;
    QByteArray FValue;  // reused by ReadValue
    QByteArray FName;  // reused by ReadName
};
