/*
 * Serializes a tree of XML elements to an IStream and parses one back, with helpers for checking
 * names and for finding or setting attributes by SameText. The writer gathers bytes in a growing
 * buffer. It escapes text and encodes it as UTF-8, or, for elements flagged FNoCoding, through
 * HtmlEncode and AnsiEncode, and hands the buffer to the stream once it holds a block. The reader
 * either reads a memory stream's bytes in place or refills a buffer, classifying bytes through a
 * 256-entry table. It keeps names and values as byte pieces owned by an arena, and reads elements
 * recursively, with children gathering on one shared stack. Finish moves the stream to the first
 * unread byte and must run before a foreign node reads the stream itself.
 */
#include "foundation/XmlText.h"

#include "foundation/AnsiCodePage.h"
#include "foundation/Log.h"
#include "foundation/TextRules.h"
#include "foundation/Tokens.h"
#include "foundation/Utf8.h"

#include <QByteArrayView>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <typeinfo>

namespace {

// FlushIfFull writes the buffer out once it holds this much, and Grow never allocates less than
// 1.25 times this, which is 327,680 bytes.
constexpr qsizetype kWriteBlock = 256 * 1024;
// Fill asks the stream for at most this many bytes per call, and the buffer is resized to hold at
// least this many.
constexpr qsizetype kReadBlock = 16 * 1024;
// LoggedName cuts names longer than this in log lines and appends "...".
constexpr qsizetype kLoggedNameLength = 64;
// Sixty-four spaces. ReadValue points a value made only of spaces at this string instead of
// copying it, provided it is shorter than sizeof(kBlanks), which is 65 with the terminator.
constexpr char kBlanks[] = "                                                                ";

// Only ASCII letters and underscore may start a name.
constexpr bool IsNameStart(char16_t Unit)
{
    return (Unit >= 'A' && Unit <= 'Z') || (Unit >= 'a' && Unit <= 'z') || Unit == '_';
}

// Later characters may also be digits, hyphen or dot. A colon is not accepted, so prefixed names
// fail.
constexpr bool IsNamePart(char16_t Unit)
{
    return IsNameStart(Unit) || (Unit >= '0' && Unit <= '9') || Unit == '-' || Unit == '.';
}

// Byte classes of names, blanks and the bytes that end a value.
enum : std::uint8_t {
    bcNameStart = 1,
    bcNamePart = 2,
    bcValueEnd = 4,
    bcDropped = 8,
    bcSpecial = 16,
    bcBlank = 32
};

// Built at compile time, and one byte may carry several flags. Tab (9) is both dropped and blank,
// '_' is both name start and name part, and every byte from 0x80 up is special but never a name
// byte.
constexpr std::array<std::uint8_t, 256> ByteClasses()
{
    std::array<std::uint8_t, 256> Classes {};
    for (int Byte = 0; Byte < 256; ++Byte) {
        std::uint8_t Class = 0;
        if (IsNameStart(static_cast<char16_t>(Byte)))
            Class |= bcNameStart;
        if (IsNamePart(static_cast<char16_t>(Byte)))
            Class |= bcNamePart;
        // A value stops at NUL, a quote or an angle bracket. This holds both for attribute values
        // and for element text.
        if (Byte == 0 || Byte == '"' || Byte == '<' || Byte == '>')
            Class |= bcValueEnd;
        // Tab, LF and CR are removed from values, while spaces are kept.
        if (Byte == 9 || Byte == 10 || Byte == 13)
            Class |= bcDropped;
        // A value that holds one of these bytes is given the tfText or tfAnsi form instead of
        // tfAscii, since it needs decoding.
        if (Byte >= 0x80 || Byte == '&')
            Class |= bcSpecial;
        if (Byte == ' ' || Byte == 9 || Byte == 10 || Byte == 13)
            Class |= bcBlank;
        Classes[static_cast<std::size_t>(Byte)] = Class;
    }
    return Classes;
}

constexpr std::array<std::uint8_t, 256> kByteClass = ByteClasses();

bool HasClass(std::uint8_t Byte, std::uint8_t Class)
{
    // Byte is 8-bit, so the index always lies within the 256 entries.
    return (kByteClass[Byte] & Class) != 0;
}

QString LoggedName(const QString& Name)
{
    return Name.size() <= kLoggedNameLength ? Name
                                            : Name.left(kLoggedNameLength) + QStringLiteral("...");
}

}  // namespace

// Applies the same ASCII rules as the byte table to every unit, and rejects an empty name.
bool IsXmlName(QStringView Name)
{
    if (Name.isEmpty())
        return false;
    const char16_t* Unit = Name.utf16();
    const char16_t* End = Unit + Name.size();
    // Units of 0x80 and above are rejected before the cast, which would otherwise truncate them;
    // U+0141, for example, would become 0x41, 'A'.
    if (*Unit >= 0x80 || !HasClass(static_cast<std::uint8_t>(*Unit), bcNameStart))
        return false;
    for (++Unit; Unit < End; ++Unit) {
        if (*Unit >= 0x80 || !HasClass(static_cast<std::uint8_t>(*Unit), bcNamePart))
            return false;
    }
    return true;
}

// The first attribute whose name matches by SameText wins, and Default is returned when none
// match.
Variant FindXmlAttribute(
    const TXmlAttributes& Attributes, const QString& Name, const Variant& Default)
{
    for (const TXmlAttribute& Attribute : Attributes) {
        if (SameText(Attribute.Name, Name))
            return Attribute.Value;
    }
    return Default;
}

// Overwrites the value of the first matching attribute and keeps its existing spelling of the
// name. Otherwise it appends one, so names stored through here are never duplicated.
void StoreXmlAttribute(TXmlAttributes& Attributes, const QString& Name, const Variant& Value)
{
    for (TXmlAttribute& Attribute : Attributes) {
        if (SameText(Attribute.Name, Name)) {
            Attribute.Value = Value;
            return;
        }
    }
    Attributes.push_back(TXmlAttribute {Name, Value});
}

// TXmlTextWriter

TXmlTextWriter::TXmlTextWriter(IStream& Stream)
    : FStream(Stream)
{
}

// Only fills the buffer, so nothing reaches the stream until Flush. An attribute with a bad name
// is logged and skipped while the rest are still written, and values pass through HtmlEncode and
// then AnsiEncode.
void TXmlTextWriter::WriteDeclaration(const TXmlAttributes& Attributes)
{
    Put("<?xml");
    for (const TXmlAttribute& Attribute : Attributes) {
        if (!IsXmlName(Attribute.Name)) {
            WriteLog(mtErr, QStringLiteral("TXmlDocument.SaveToStream: uncorrect attribute name"));
            continue;
        }
        Put(' ');
        AppendName(Attribute.Name);
        Put("=\"");
        Put(AnsiEncode(HtmlEncode(VarToStr(Attribute.Value))));
        Put('"');
    }
    Put("?>\r\n");
}

void TXmlTextWriter::WriteNode(const IXmlNode& Node, int Level, int Depth)
{
    // An exact type test: a subclass of TXmlNode writes itself through WriteData. The buffer is
    // flushed first so that its bytes stay in order on the stream.
    if (typeid(Node) == typeid(TXmlNode)) {
        WriteElement(static_cast<const TXmlNode&>(Node), Level, Depth);
    } else {
        Flush();
        Node.WriteData(FStream, Level);
    }
}

// A bad tag name, a bad attribute name or too great a depth is logged, and then nothing of this
// element or its subtree is written. Its parent and siblings are still written.
void TXmlTextWriter::WriteElement(const TXmlNode& Node, int Level, int Depth)
{
    const QString& Name = Node.Name();
    if (!IsXmlName(Name)) {
        WriteLog(mtErr, QStringLiteral("TXmlNode.WriteData: uncorrect tag name"));
        return;
    }
    const TXmlNode::TExtra* Extra = Node.FExtra;
    if (Extra != nullptr) {
        for (const TXmlNode::TAttribute& Attribute : Extra->Attributes) {
            if (!IsXmlName(Attribute.Name)) {
                WriteLog(mtErr, QStringLiteral("TXmlNode.WriteData: uncorrect attribute name"));
                return;
            }
        }
    }
    if (Depth > kXmlMaxDepth) {
        WriteLog(mtErr, QStringLiteral("TXmlNode.WriteData: nesting too deep"));
        return;
    }
    // FNoCoding picks the HtmlEncode/AnsiEncode route for every text of this element, while each
    // child uses its own flag.
    const bool Ansi = Node.FNoCoding;
    AppendIndent(Level);
    Put('<');
    AppendName(Name);
    if (Extra != nullptr) {
        // Caption and description are written as the attributes "caption" and "desc", before the
        // others. ReadElementAfterOpen routes those two names back into Extra.
        if (!Extra->Caption.IsEmpty()) {
            Put(" caption=\"");
            AppendText(Extra->Caption, Ansi);
            Put('"');
        }
        if (!Extra->Description.IsEmpty()) {
            Put(" desc=\"");
            AppendText(Extra->Description, Ansi);
            Put('"');
        }
        for (const TXmlNode::TAttribute& Attribute : Extra->Attributes) {
            Put(' ');
            AppendName(Attribute.Name);
            Put("=\"");
            AppendText(Attribute.Value, Ansi);
            Put('"');
        }
    }
    // An element with children writes only the children and leaves out FValue. The self-closing
    // form is used only when the value is null and there are no children.
    if (Node.FValue.IsNull() && Node.FNodes.empty()) {
        Put("/>\r\n");
    } else {
        Put('>');
        if (Node.FNodes.empty()) {
            AppendText(Node.FValue, Ansi);
        } else {
            Put("\r\n");
            for (const std::shared_ptr<IXmlNode>& Child : Node.FNodes)
                WriteNode(*Child, Level + 1, Depth + 1);
            // The closing tag gets the same indent as the opening tag and follows the children's
            // lines.
            AppendIndent(Level);
        }
        Put("</");
        AppendName(Name);
        Put(">\r\n");
    }
    // The size is checked once per whole element, so a large element can push the buffer past
    // kWriteBlock before it is written; Room grows it as needed.
    FlushIfFull();
}

// A piece of plain ASCII is written as it was read; only control characters need escaping.
void TXmlTextWriter::AppendText(const TXmlText& Text, bool Ansi)
{
    if (Text.Form() == TXmlText::tfString) {
        AppendText(QStringView(Text.String()), Ansi);
        return;
    }
    // Both a no-coding element and non-ASCII bytes (tfText, tfAnsi) need the decoded text, so they
    // go through Text().
    if (Ansi || Text.Form() != TXmlText::tfAscii) {
        AppendText(Text.Text(), Ansi);
        return;
    }
    const auto* Byte = reinterpret_cast<const std::uint8_t*>(Text.Bytes());
    const std::uint8_t* End = Byte + Text.Length();
    // Room gives the write position with room for the bytes asked for. Out is advanced and FSize
    // is then recomputed from it, because the output length is known only at the end.
    char* Out = Room(Text.Length() * 5);  // "&#31;" is the longest form of one byte
    while (Byte < End) {
        const std::uint8_t* Plain = Byte;
        // A tfAscii piece from ReadValue holds no '&', quote or angle bracket, since those bytes
        // end the value or mark it special. Only bytes below 32 are escaped.
        while (Byte < End && *Byte >= 32)
            ++Byte;
        std::memcpy(Out, Plain, static_cast<std::size_t>(Byte - Plain));
        Out += Byte - Plain;
        if (Byte == End)
            break;
        *Out++ = '&';
        *Out++ = '#';
        // Decimal form: 7 becomes "&#7;" and 27 becomes "&#27;", so a second digit is needed only
        // from 10 up.
        if (*Byte >= 10)
            *Out++ = static_cast<char>('0' + *Byte / 10);
        *Out++ = static_cast<char>('0' + *Byte % 10);
        *Out++ = ';';
        ++Byte;
    }
    FSize = Out - FData.get();
}

// Names are checked to be ASCII.
void TXmlTextWriter::AppendName(QStringView Name)
{
    // Each UTF-16 unit becomes one byte, and every caller passes names that passed IsXmlName, so
    // no unit above 0x7F reaches here.
    char* Out = Room(Name.size());
    for (const QChar Unit : Name)
        *Out++ = static_cast<char>(Unit.unicode());
    FSize += Name.size();
}

// Two spaces per level, so level 3 gives six spaces, and a level of 0 or below gives none.
void TXmlTextWriter::AppendIndent(int Level)
{
    if (Level <= 0)
        return;
    const qsizetype Count = static_cast<qsizetype>(Level) * 2;
    std::memset(Room(Count), ' ', static_cast<std::size_t>(Count));
    FSize += Count;
}

// HtmlEncode and the element's coding in one pass.
void TXmlTextWriter::AppendText(QStringView Text, bool Ansi)
{
    // A no-coding element copies the text and uses HtmlEncode and AnsiEncode. Otherwise escaping
    // and UTF-8 encoding are done inline below.
    if (Ansi) {
        Put(AnsiEncode(HtmlEncode(Text.toString())));
        return;
    }
    // Six bytes per unit also covers UTF-8. A BMP unit, including the replacement for a lone
    // surrogate, takes at most three bytes, and a surrogate pair spans two units.
    char* Out = Room(Text.size() * 6);  // "&quot;" is the longest form of one unit
    const char16_t* Unit = Text.utf16();
    const char16_t* End = Unit + Text.size();
    auto PutPiece = [&Out](const char* Piece) {
        while (*Piece != 0)
            *Out++ = *Piece++;
    };
    for (; Unit < End; ++Unit) {
        const char16_t Code = *Unit;
        if (Code < 0x80) {
            switch (Code) {
            case '"':
                PutPiece("&quot;");
                break;
            case '&':
                PutPiece("&amp;");
                break;
            case '<':
                PutPiece("&lt;");
                break;
            case '>':
                PutPiece("&gt;");
                break;
            default:
                // Control characters get the same decimal references as in the tfAscii path.
                if (Code >= 32) {
                    *Out++ = static_cast<char>(Code);
                } else {
                    *Out++ = '&';
                    *Out++ = '#';
                    if (Code >= 10)
                        *Out++ = static_cast<char>('0' + Code / 10);
                    *Out++ = static_cast<char>('0' + Code % 10);
                    *Out++ = ';';
                }
            }
        } else if (QChar::isHighSurrogate(Code) && Unit + 1 < End
            && QChar::isLowSurrogate(Unit[1])) {
            // A valid pair is joined into one code point, for example D83D DE00 into U+1F600, and
            // encoded at once. The extra increment skips the low unit.
            Out += EncodeUtf8(QChar::surrogateToUcs4(Code, Unit[1]), Out);
            ++Unit;
        } else if (QChar::isSurrogate(Code)) {
            PutPiece("\xEF\xBF\xBD");  // a lone surrogate has no UTF-8 form
        } else {
            Out += EncodeUtf8(Code, Out);
        }
    }
    FSize = Out - FData.get();
}

void TXmlTextWriter::FlushIfFull()
{
    // WriteElement calls this after each element.
    if (FSize >= kWriteBlock)
        Flush();
}

// A short write clears FOk, and the method returns false from then on. The buffer is emptied
// either way, so later output still goes to the stream.
bool TXmlTextWriter::Flush()
{
    if (FSize > 0) {
        if (FStream.Write(FData.get(), FSize) != FSize)
            FOk = false;
        FSize = 0;
    }
    return FOk;
}

void TXmlTextWriter::Grow(qsizetype More)
{
    // Takes the largest of what is needed, twice the old capacity and 327,680 bytes. Existing
    // bytes are copied and the new memory is left uninitialized.
    const qsizetype Capacity
        = std::max({FSize + More, FCapacity * 2, kWriteBlock + kWriteBlock / 4});
    auto Data = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(Capacity));
    if (FSize > 0)
        std::memcpy(Data.get(), FData.get(), static_cast<std::size_t>(FSize));
    FData = std::move(Data);
    FCapacity = Capacity;
}

void TXmlTextWriter::Put(const char* Bytes, qsizetype Length)
{
    // Room makes space for Length bytes at the end, and FSize then takes them in.
    std::memcpy(Room(Length), Bytes, static_cast<std::size_t>(Length));
    FSize += Length;
}

void TXmlTextWriter::Put(const QByteArray& Bytes)
{
    Put(Bytes.constData(), Bytes.size());
}

// TXmlTextReader

TXmlTextReader::TXmlTextReader(IStream& Stream)
    : FStream(Stream)
    , FBufferStart(std::max<std::int64_t>(Stream.GetPosition(), 0))
{
    // A memory stream is read in place.
    auto* Memory = dynamic_cast<TMemoryStream*>(&Stream);
    // A TStreamAdapter2 that wraps a memory stream is read in place too, through the inner stream.
    if (auto* Adapter = dynamic_cast<TStreamAdapter2*>(&Stream))
        Memory = dynamic_cast<TMemoryStream*>(Adapter->GetStream().get());
    if (Memory == nullptr)
        return;
    // The whole content is already in the buffer, so FAtEnd makes Fill return false at once.
    FInPlace = true;
    FAtEnd = true;
    FBuffer = Memory->Bytes();
    // Values are kept as pieces of these bytes: they must be owned, not borrowed.
    if (!FBuffer.data_ptr().isMutable())
        FBuffer.detach();
    FBase = reinterpret_cast<const std::uint8_t*>(FBuffer.constData());
    FLimit = FBase + FBuffer.size();
    // The cursor starts at the stream's current position, clamped to the data size. FBufferStart
    // holds the stream offset of FBase, which is now the data's first byte, so it is set to 0.
    FCursor = FBase + std::min<std::int64_t>(FBufferStart, FBuffer.size());
    FBufferStart = 0;
}

TXmlTextReader::~TXmlTextReader()
{
    // Puts the stream back in place even when the caller never called Finish.
    Finish();
}

// Runs only once. In place, the stream never moved, so it is set to the absolute Position(). When
// buffered, the stream is ahead by the unread bytes: after 16384 bytes are read with the cursor at
// 10000, it seeks -6384 from the current position.
void TXmlTextReader::Finish()
{
    if (FFinished)
        return;
    FFinished = true;
    if (FInPlace)
        FStream.Seek(Position(), soBeginning);
    else if (FLimit > FCursor)
        FStream.Seek(FCursor - FLimit, soCurrent);
}

bool TXmlTextReader::Fill()
{
    // After Finish nothing more is read, so the position Finish set stays valid.
    if (FAtEnd || FFinished)
        return false;
    // The offset moves past the bytes about to be overwritten.
    FBufferStart += FLimit - FBase;
    if (FBuffer.size() < kReadBlock)
        FBuffer.resize(kReadBlock);
    // Read may return fewer bytes than asked for. Zero or a negative count marks the end of the
    // data.
    const std::int64_t Got = FStream.Read(FBuffer.data(), kReadBlock);
    FBase = FCursor = reinterpret_cast<const std::uint8_t*>(FBuffer.constData());
    FLimit = FBase + std::max<std::int64_t>(Got, 0);
    FAtEnd = FLimit == FBase;
    return !FAtEnd;
}

void TXmlTextReader::SkipBlanks()
{
    for (;;) {
        // Skips blanks across refills and stops on a non-blank byte or at the end of the data.
        while (FCursor < FLimit && HasClass(*FCursor, bcBlank))
            ++FCursor;
        if (FCursor < FLimit || !Fill())
            return;
    }
}

bool TXmlTextReader::NextSolid(std::uint8_t& Byte, const QString& Element)
{
    SkipBlanks();
    // Yields the next non-blank byte. At the end of the data it logs through FailEnd and returns
    // false.
    return Next(Byte) || FailEnd(Element);
}

void TXmlTextReader::SkipByteOrderMark()
{
    std::uint8_t Byte = 0;
    // The cursor moves only if all three mark bytes match, so a lone 0xEF is left for the parser.
    if (!Peek(Byte) || Byte != 0xEF)
        return;
    // The mark sits at the start of the data, so the buffer holds all three bytes when present.
    if (FLimit - FCursor >= 3 && FCursor[1] == 0xBB && FCursor[2] == 0xBF)
        FCursor += 3;
}

TXmlArena& TXmlTextReader::Arena()
{
    // Created on first use.
    if (!FArena)
        NewArena();
    return *FArena;
}

void TXmlTextReader::NewArena()
{
    // In place, the arena is handed the buffer that values point into. Cached entries point at
    // strings of the old arena, so they are cleared.
    FArena = std::make_shared<TXmlArena>(FInPlace ? FBuffer : QByteArray());
    FArenaKept = false;
    for (TCachedName& Entry : FCache)
        Entry.Text = nullptr;
}

const QString* TXmlTextReader::Intern(const char* Bytes, qsizetype Length)
{
    // A name longer than a cache slot bypasses the cache and gets a new string in the arena each
    // time.
    if (Length > static_cast<qsizetype>(sizeof(TCachedName::Bytes)))
        return Arena().Name(Bytes, Length);
    // The length and the first and last bytes tell the names of one document apart well enough.
    std::uint64_t Head = 0;
    std::uint64_t Tail = 0;
    const std::size_t Part = std::min<std::size_t>(static_cast<std::size_t>(Length), 8);
    std::memcpy(&Head, Bytes, Part);
    std::memcpy(&Tail, Bytes + Length - static_cast<qsizetype>(Part), Part);
    std::uint64_t Hash = (Head * 0x9E3779B97F4A7C15u) ^ (Tail + static_cast<std::uint64_t>(Length));
    Hash *= 0xC2B2AE3D27D4EB4Fu;
    TCachedName& Entry = FCache[Hash >> 56];
    // The memcmp check keeps a colliding name from getting another's string: it only replaces the
    // slot. A hit returns the same pointer, so a repeated tag name shares one string.
    if (Entry.Text == nullptr || Entry.Length != Length
        || std::memcmp(Entry.Bytes, Bytes, static_cast<std::size_t>(Length)) != 0) {
        Entry.Length = static_cast<std::uint8_t>(Length);
        std::memcpy(Entry.Bytes, Bytes, static_cast<std::size_t>(Length));
        Entry.Text = Arena().Name(Bytes, Length);
    }
    return Entry.Text;
}

// Returns nmEnd at the end of the data, and nmEmpty, with the cursor unmoved, when the next byte
// cannot start a name. Otherwise it returns nmFound with the interned name and the cursor after
// it.
TXmlTextReader::TName TXmlTextReader::ReadName(const QString*& Name)
{
    SkipBlanks();
    std::uint8_t Byte = 0;
    if (!Peek(Byte))
        return nmEnd;
    if (!HasClass(Byte, bcNameStart))
        return nmEmpty;
    const std::uint8_t* End = FCursor + 1;
    while (End < FLimit && HasClass(*End, bcNamePart))
        ++End;
    // A byte that is not part of a name lies inside the buffer, so the name is whole without a
    // refill.
    if (End < FLimit) {
        Name = Intern(reinterpret_cast<const char*>(FCursor), End - FCursor);
        FCursor = End;
        return nmFound;
    }
    // The name runs on past the buffer.
    FPiece = QByteArray(reinterpret_cast<const char*>(FCursor), End - FCursor);
    FCursor = End;
    while (Peek(Byte) && HasClass(Byte, bcNamePart)) {
        FPiece.append(static_cast<char>(Byte));
        ++FCursor;
    }
    Name = Intern(FPiece.constData(), FPiece.size());
    return nmFound;
}

// Compares the closing name against the opening one unit by unit and case-sensitively, without
// interning it. The name is consumed whether it matches or not.
TXmlTextReader::TName TXmlTextReader::ReadEndName(const QString& Expected, bool& Same)
{
    SkipBlanks();
    std::uint8_t Byte = 0;
    if (!Peek(Byte))
        return nmEnd;
    Same = false;
    if (!HasClass(Byte, bcNameStart))
        return nmEmpty;
    const char16_t* Wanted = QStringView(Expected).utf16();
    const qsizetype Size = Expected.size();
    // The check is strictly greater so that the byte after the name is in the buffer too; that
    // byte tells "ab" apart from "abc".
    if (FLimit - FCursor > Size) {
        // The whole name and the byte after it are in the buffer.
        qsizetype Index = 0;
        while (Index < Size && Wanted[Index] == FCursor[Index])
            ++Index;
        if (Index == Size && !HasClass(FCursor[Size], bcNamePart)) {
            FCursor += Size;
            Same = true;
            return nmFound;
        }
    }
    // The slow path starts again from the name's first byte, because the fast path did not move
    // the cursor. It compares while consuming, across refills.
    qsizetype Length = 0;
    bool Equal = true;
    while (Peek(Byte) && HasClass(Byte, bcNamePart)) {
        Equal = Equal && Length < Size && Wanted[Length] == Byte;
        ++Length;
        ++FCursor;
    }
    Same = Equal && Length == Size;
    return nmFound;
}

// Reads up to, but not including, a value-end byte and removes tab, CR and LF. The form is tfAscii
// without special bytes, and otherwise tfAnsi or tfText according to Ansi.
void TXmlTextReader::ReadValue(bool Ansi, TXmlText& Value)
{
    bool Special = false;
    auto Form = [&Special, Ansi] {
        if (!Special)
            return TXmlText::tfAscii;
        return Ansi ? TXmlText::tfAnsi : TXmlText::tfText;
    };
    const std::uint8_t* End = FCursor;
    std::uint8_t Classes = 0;
    while (End < FLimit) {
        const std::uint8_t Class = kByteClass[*End];
        if ((Class & (bcValueEnd | bcDropped)) != 0)
            break;
        Classes |= Class;
        ++End;
    }
    Special = (Classes & bcSpecial) != 0;
    // Nothing was dropped and the end lies in the buffer, so the value is one run of bytes. In
    // place it points into the buffer; otherwise it is copied into the arena, since Fill
    // overwrites the buffer.
    if (End < FLimit && HasClass(*End, bcValueEnd)) {
        const auto* Start = reinterpret_cast<const char*>(FCursor);
        const qsizetype Length = End - FCursor;
        FCursor = End;
        Value.SetPiece(FInPlace ? Start : Arena().Keep(Start, Length), Length, Form());
        return;
    }
    // Bytes to drop, or a value that runs on past the buffer.
    FPiece.truncate(0);
    for (;;) {
        const std::uint8_t* Piece = FCursor;
        while (FCursor < FLimit && !HasClass(*FCursor, bcValueEnd)) {
            if (HasClass(*FCursor, bcDropped)) {
                FPiece.append(reinterpret_cast<const char*>(Piece), FCursor - Piece);
                Piece = FCursor + 1;
            } else {
                Special |= HasClass(*FCursor, bcSpecial);
            }
            ++FCursor;
        }
        FPiece.append(reinterpret_cast<const char*>(Piece), FCursor - Piece);
        if (FCursor < FLimit || !Fill())
            break;
    }
    // Mostly the indentation before an element's first child.
    const qsizetype Length = FPiece.size();
    // For example, "\r\n    " before a first child becomes four spaces that point at kBlanks.
    const bool Blanks = Length < static_cast<qsizetype>(sizeof(kBlanks))
        && std::all_of(FPiece.cbegin(), FPiece.cend(), [](char Byte) { return Byte == ' '; });
    Value.SetPiece(Blanks ? kBlanks : Arena().Keep(FPiece.constData(), Length), Length, Form());
}

// Reads name="value" pairs until a byte that cannot start a name, which is left unread. Each pair,
// duplicates included, goes to Store in document order. Values are read with Ansi false, so they
// are tfAscii or tfText.
template <typename TStore>
bool TXmlTextReader::ReadAttributes(const QString& Element, TStore&& Store)
{
    for (;;) {
        const QString* Read = nullptr;
        const TName Found = ReadName(Read);
        if (Found == nmEnd)
            return FailEnd(Element);
        if (Found == nmEmpty)
            return true;
        const QString& Name = *Read;
        std::uint8_t Byte = 0;
        if (!NextSolid(Byte, Element))
            return false;
        if (Byte != '=')
            return Fail(QStringLiteral("except \"=\" in attribute definition"), Element);
        if (!NextSolid(Byte, Element))
            return false;
        if (Byte != '"')
            return Fail(QStringLiteral("except \" to begin value"), Element);
        TXmlText Value;
        ReadValue(false, Value);
        if (!NextSolid(Byte, Element))
            return false;
        if (Byte != '"')
            return Fail(QStringLiteral("attribute unterminated"), Element);
        Store(Name, Value);
    }
}

// Expects "<?xml" (xml in any case), its attributes and "?>", and passes each attribute as decoded
// text. Element is empty, so failure logs name no element.
bool TXmlTextReader::ReadDeclaration(
    const std::function<void(const QString&, const QString&)>& Store)
{
    const QString Element;
    std::uint8_t Byte = 0;
    if (!NextSolid(Byte, Element))
        return false;
    if (Byte != '<')
        return Fail(QStringLiteral("except \"<\""), Element);
    if (!NextSolid(Byte, Element))
        return false;
    if (Byte != '?')
        return Fail(QStringLiteral("except \"?\""), Element);
    const QString* Name = nullptr;
    const TName Found = ReadName(Name);
    if (Found == nmEnd)
        return FailEnd(Element);
    if (Found == nmEmpty || Name->compare(QLatin1String("xml"), Qt::CaseInsensitive) != 0)
        return Fail(QStringLiteral("except tag xml"), Element);
    if (!ReadAttributes(Element, [&Store](const QString& AttribName, const TXmlText& Value) {
            Store(AttribName, Value.Text());
        }))
        return false;
    if (!NextSolid(Byte, Element))
        return false;
    if (Byte != '?')
        return Fail(QStringLiteral("except \"?\""), Element);
    if (!NextSolid(Byte, Element))
        return false;
    if (Byte != '>')
        return Fail(QStringLiteral("tag unterminated"), Element);
    return true;
}

bool TXmlTextReader::ReadNode(IXmlNode& Node, bool aNoCoding)
{
    // Unlike the writer's exact typeid test, a dynamic_cast also accepts subclasses of TXmlNode. A
    // new arena is made when none exists or the current one is already held by another node, so
    // each node read into gets its own arena.
    if (auto* Own = dynamic_cast<TXmlNode*>(&Node)) {
        if (!FArena || FArenaKept)
            NewArena();
        Own->KeepArena(FArena);
        FArenaKept = true;
        return ReadElement(*Own, aNoCoding, 1);
    }
    // The stream is repositioned before the node reads it. After Finish, Fill returns false, so
    // this reader reads nothing more.
    Finish();
    return Node.ReadData(FStream, aNoCoding);
}

bool TXmlTextReader::ReadElement(TXmlNode& Node, bool aNoCoding, int Depth)
{
    std::uint8_t Byte = 0;
    if (!NextSolid(Byte, Node.Name()))
        return false;
    if (Byte != '<')
        return Fail(QStringLiteral("except \"<\""), Node.Name());
    return ReadElementAfterOpen(Node, aNoCoding, Depth);
}

bool TXmlTextReader::ReadElementAfterOpen(TXmlNode& Node, bool aNoCoding, int Depth)
{
    // The root element is at depth 1.
    if (Depth > kXmlMaxDepth)
        return Fail(QStringLiteral("nesting too deep"), QString());
    const QString* Read = nullptr;
    const TName Found = ReadName(Read);
    if (Found == nmEnd)
        return FailEnd(Node.Name());
    if (Found == nmEmpty)
        return Fail(QStringLiteral("except tag name"), Node.Name());
    Node.FSharedName = Read;
    const QString& Name = *Read;
    const bool AttributesRead
        = ReadAttributes(Name, [&Node](const QString& AttribName, TXmlText& Value) {
              if (AttribName == QLatin1String("caption"))
                  Node.Extra().Caption = std::move(Value);
              else if (AttribName == QLatin1String("desc"))
                  Node.Extra().Description = std::move(Value);
              else
                  Node.Extra().Attributes.push_back(
                      TXmlNode::TAttribute {AttribName, std::move(Value)});
          });
    if (!AttributesRead)
        return false;

    std::uint8_t Byte = 0;
    if (!NextSolid(Byte, Name))
        return false;
    // "/>" ends the element with no value or children, and '>' must follow '/' directly.
    if (Byte == '/') {
        if (!Next(Byte))
            return FailEnd(Name);
        return Byte == '>' || Fail(QStringLiteral("tag unterminated"), Name);
    }
    if (Byte != '>')
        return Fail(QStringLiteral("tag unterminated"), Name);

    // Only text before the first child becomes the value. Non-blank text after a child fails the
    // '<' check in the loop.
    ReadValue(aNoCoding, Node.FValue);
    // The children gather on a stack shared by all levels and move into the node when it ends
    // (also when it fails), so that each node's list is allocated once at its final size.
    const std::size_t Mark = FChildren.size();
    struct TMoveChildren
    {
        TXmlTextReader& Reader;
        TXmlNode& Node;
        std::size_t Mark;
        // Runs on every return. Nested calls have already taken their own entries, so everything
        // above Mark is a direct child of this node.
        ~TMoveChildren()
        {
            auto& Stack = Reader.FChildren;
            if (Stack.size() == Mark)
                return;
            Node.FNodes.reserve(Node.FNodes.size() + (Stack.size() - Mark));
            Node.FNodes.insert(Node.FNodes.end(),
                std::make_move_iterator(Stack.begin() + static_cast<std::ptrdiff_t>(Mark)),
                std::make_move_iterator(Stack.end()));
            Stack.resize(Mark);
        }
    } MoveChildren {*this, Node, Mark};
    for (;;) {
        if (!NextSolid(Byte, Name))
            return false;
        if (Byte != '<')
            return Fail(QStringLiteral("except \"<\""), Name);
        // The byte after '<' is peeked to tell a closing tag from a child.
        if (!Peek(Byte))
            return FailEnd(Name);
        if (Byte == '/') {
            ++FCursor;
            bool Same = false;
            // ReadEndName skips blanks, so "</ a>" is accepted.
            if (ReadEndName(Name, Same) == nmEnd)
                return FailEnd(Name);
            if (!Same)
                return Fail(QStringLiteral("tag ") + LoggedName(Name)
                        + QStringLiteral(" uncorrectly terminated"),
                    Name);
            if (!NextSolid(Byte, Name))
                return false;
            return Byte == '>' || Fail(QStringLiteral("except \">\""), Name);
        }
        // Children of one arena hold each other without ownership; the node read into keeps it.
        TXmlNode& Added = *Arena().NewNode();
        // The child is pushed before it is read, so a child that fails to read is still moved into
        // this node.
        FChildren.push_back(TXmlNode::Unowned(&Added));
        if (!ReadElementAfterOpen(Added, aNoCoding, Depth + 1))
            return false;
    }
}

bool TXmlTextReader::Fail(const QString& Message, const QString& Element)
{
    // The log line gives the offset reached and the element name, shortened by LoggedName. The
    // method always returns false, so callers can return its result.
    QString Line = QStringLiteral("TXmlNode.ReadData: ") + Message + QStringLiteral(" (offset ")
        + QString::number(Position());
    if (!Element.isEmpty())
        Line += QStringLiteral(", element \"") + LoggedName(Element) + QLatin1Char('"');
    WriteLog(mtErr, Line + QLatin1Char(')'));
    return false;
}

bool TXmlTextReader::FailEnd(const QString& Element)
{
    return Fail(QStringLiteral("unexpected end of data"), Element);
}
