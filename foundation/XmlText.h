#pragma once
#include "foundation/Streams.h"
#include "foundation/XmlNode.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <memory>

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

// The value of the first attribute of that name (ignoring the case of A-Z), or Default.
Variant FindXmlAttribute(
    const TXmlAttributes& Attributes, const QString& Name, const Variant& Default = Variant());
// Replaces the value of the first attribute of that name (its stored name stays) or appends one.
void StoreXmlAttribute(TXmlAttributes& Attributes, const QString& Name, const Variant& Value);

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
    void AppendText(const TXmlText& Text, bool Ansi);
    void AppendName(QStringView Name);
    void AppendIndent(int Level);
    void FlushIfFull();
    // Space for More bytes at the end of the buffer; FSize grows by what is written.
    char* Room(qsizetype More)
    {
        if (FSize + More > FCapacity)
            Grow(More);
        return FData.get() + FSize;
    }
    void Grow(qsizetype More);
    void Put(const char* Bytes, qsizetype Length);
    void Put(char Byte)
    {
        *Room(1) = Byte;
        ++FSize;
    }
    void Put(const QByteArray& Bytes);
    template <std::size_t Size> void Put(const char (&Literal)[Size]) { Put(Literal, Size - 1); }

    IStream& FStream;
    std::unique_ptr<char[]> FData;  // the bytes not yet passed to the stream
    qsizetype FSize = 0;
    qsizetype FCapacity = 0;
    bool FOk = true;
};

// Reads the text form byte by byte from a stream through a buffer (a memory stream in place);
// Finish (or the destructor) sets the stream to the byte after the last one read.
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

    // A short name seen before, found again without a look-up in the arena.
    struct TCachedName
    {
        std::uint8_t Length = 0;
        char Bytes[24] = {};
        const QString* Text = nullptr;
    };

    bool Fill();
    bool Peek(std::uint8_t& Byte)
    {
        if (FCursor == FLimit && !Fill())
            return false;
        Byte = *FCursor;
        return true;
    }
    bool Next(std::uint8_t& Byte)
    {
        if (!Peek(Byte))
            return false;
        ++FCursor;
        return true;
    }
    std::int64_t Position() const { return FBufferStart + (FCursor - FBase); }
    // Skips blanks, then takes the next byte; false (logged) at the end of the data.
    bool NextSolid(std::uint8_t& Byte, const QString& Element);
    void SkipBlanks();
    // Name points to the name read, kept by the arena.
    TName ReadName(const QString*& Name);
    // Reads an end tag's name and compares it with Expected.
    TName ReadEndName(const QString& Expected, bool& Same);
    // The text up to a byte 0, '"', '<' or '>' (not taken), without bytes 9, 10 and 13, as a
    // piece of the arena's bytes (Ansi: read in the ANSI code page, else UTF-8 or, for bytes that
    // are no UTF-8, the ANSI code page).
    void ReadValue(bool Ansi, TXmlText& Value);
    // The arena of what is read; a new one for each element read into a node.
    TXmlArena& Arena();
    void NewArena();
    const QString* Intern(const char* Bytes, qsizetype Length);
    template <typename TStore> bool ReadAttributes(const QString& Element, TStore&& Store);
    bool ReadElement(TXmlNode& Node, bool aNoCoding, int Depth);
    bool ReadElementAfterOpen(TXmlNode& Node, bool aNoCoding, int Depth);
    bool Fail(const QString& Message, const QString& Element);
    bool FailEnd(const QString& Element);

    IStream& FStream;
    QByteArray FBuffer;
    std::int64_t FBufferStart = 0;  // stream offset of FBase
    const std::uint8_t* FBase = nullptr;  // the bytes read last
    const std::uint8_t* FCursor = nullptr;  // the next byte
    const std::uint8_t* FLimit = nullptr;  // the end of the bytes read last
    bool FAtEnd = false;
    bool FFinished = false;
    bool FInPlace = false;  // FBuffer is the whole content of a memory stream
    QByteArray FPiece;  // a name or value that crosses the end of the buffer
    std::shared_ptr<TXmlArena> FArena;
    bool FArenaKept = false;  // FArena belongs to a node
    TCachedName FCache[256];
    TXmlNodes FChildren;  // children of the open elements, innermost last
};
