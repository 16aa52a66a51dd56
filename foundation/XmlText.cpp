#include "foundation/XmlText.h"

#include "foundation/AnsiCodePage.h"
#include "foundation/Log.h"
#include "foundation/TextRules.h"
#include "foundation/Tokens.h"

#include <QByteArrayView>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <typeinfo>

namespace {

constexpr qsizetype kWriteBlock = 256 * 1024;
constexpr qsizetype kReadBlock = 16 * 1024;
constexpr qsizetype kLoggedNameLength = 64;
// Values up to this length ("true", "0", indentation) are shared; longer ones rarely repeat.
constexpr qsizetype kSharedValueLength = 8;

constexpr bool IsNameStart(char16_t Unit)
{
    return (Unit >= 'A' && Unit <= 'Z') || (Unit >= 'a' && Unit <= 'z') || Unit == '_';
}

constexpr bool IsNamePart(char16_t Unit)
{
    return IsNameStart(Unit) || (Unit >= '0' && Unit <= '9') || Unit == '-' || Unit == '.';
}

bool IsBlank(std::uint8_t Byte)
{
    return Byte == ' ' || Byte == 9 || Byte == 10 || Byte == 13;
}

QString LoggedName(const QString& Name)
{
    return Name.size() <= kLoggedNameLength ? Name
                                            : Name.left(kLoggedNameLength) + QStringLiteral("...");
}

}  // namespace

bool IsXmlName(QStringView Name)
{
    if (Name.isEmpty() || !IsNameStart(Name.front().unicode()))
        return false;
    for (const QChar Unit : Name) {
        if (!IsNamePart(Unit.unicode()))
            return false;
    }
    return true;
}

Variant FindXmlAttribute(
    const TXmlAttributes& Attributes, const QString& Name, const Variant& Default)
{
    for (const TXmlAttribute& Attribute : Attributes) {
        if (SameText(Attribute.Name, Name))
            return Attribute.Value;
    }
    return Default;
}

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
    if (typeid(Node) == typeid(TXmlNode)) {
        WriteElement(static_cast<const TXmlNode&>(Node), Level, Depth);
    } else {
        Flush();
        Node.WriteData(FStream, Level);
    }
}

void TXmlTextWriter::WriteElement(const TXmlNode& Node, int Level, int Depth)
{
    if (!IsXmlName(Node.FName)) {
        WriteLog(mtErr, QStringLiteral("TXmlNode.WriteData: uncorrect tag name"));
        return;
    }
    for (const TXmlAttribute& Attribute : Node.FAttributes) {
        if (!IsXmlName(Attribute.Name)) {
            WriteLog(mtErr, QStringLiteral("TXmlNode.WriteData: uncorrect attribute name"));
            return;
        }
    }
    if (Depth > kXmlMaxDepth) {
        WriteLog(mtErr, QStringLiteral("TXmlNode.WriteData: nesting too deep"));
        return;
    }
    const bool Ansi = Node.FNoCoding;
    AppendIndent(Level);
    Put('<');
    AppendName(Node.FName);
    if (!Node.FCaption.isEmpty()) {
        Put(" caption=\"");
        AppendText(Node.FCaption, Ansi);
        Put('"');
    }
    if (!Node.FDescription.isEmpty()) {
        Put(" desc=\"");
        AppendText(Node.FDescription, Ansi);
        Put('"');
    }
    for (const TXmlAttribute& Attribute : Node.FAttributes) {
        Put(' ');
        AppendName(Attribute.Name);
        Put("=\"");
        AppendText(VarToStr(Attribute.Value), Ansi);
        Put('"');
    }
    if (Node.FValue.IsNull() && Node.FNodes.empty()) {
        Put("/>\r\n");
    } else {
        Put('>');
        if (Node.FNodes.empty()) {
            AppendText(VarToStr(Node.FValue), Ansi);
        } else {
            Put("\r\n");
            for (const std::shared_ptr<IXmlNode>& Child : Node.FNodes)
                WriteNode(*Child, Level + 1, Depth + 1);
            AppendIndent(Level);
        }
        Put("</");
        AppendName(Node.FName);
        Put(">\r\n");
    }
    FlushIfFull();
}

// Names are checked to be ASCII.
void TXmlTextWriter::AppendName(QStringView Name)
{
    char* Out = Room(Name.size());
    for (const QChar Unit : Name)
        *Out++ = static_cast<char>(Unit.unicode());
    FSize += Name.size();
}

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
    if (Ansi) {
        Put(AnsiEncode(HtmlEncode(Text.toString())));
        return;
    }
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
        } else if (Code < 0x800) {
            *Out++ = static_cast<char>(0xC0 | (Code >> 6));
            *Out++ = static_cast<char>(0x80 | (Code & 0x3F));
        } else if (QChar::isHighSurrogate(Code) && Unit + 1 < End
            && QChar::isLowSurrogate(Unit[1])) {
            const char32_t Point = QChar::surrogateToUcs4(Code, Unit[1]);
            ++Unit;
            *Out++ = static_cast<char>(0xF0 | (Point >> 18));
            *Out++ = static_cast<char>(0x80 | ((Point >> 12) & 0x3F));
            *Out++ = static_cast<char>(0x80 | ((Point >> 6) & 0x3F));
            *Out++ = static_cast<char>(0x80 | (Point & 0x3F));
        } else if (QChar::isSurrogate(Code)) {
            PutPiece("\xEF\xBF\xBD");  // a lone surrogate has no UTF-8 form
        } else {
            *Out++ = static_cast<char>(0xE0 | (Code >> 12));
            *Out++ = static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
            *Out++ = static_cast<char>(0x80 | (Code & 0x3F));
        }
    }
    FSize = Out - FData.get();
}

void TXmlTextWriter::FlushIfFull()
{
    if (FSize >= kWriteBlock)
        Flush();
}

bool TXmlTextWriter::Flush()
{
    if (FSize > 0) {
        if (FStream.Write(FData.get(), FSize) != FSize)
            FOk = false;
        FSize = 0;
    }
    return FOk;
}

char* TXmlTextWriter::Room(qsizetype More)
{
    if (FSize + More > FCapacity) {
        const qsizetype Capacity
            = std::max({FSize + More, FCapacity * 2, kWriteBlock + kWriteBlock / 4});
        auto Data = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(Capacity));
        if (FSize > 0)
            std::memcpy(Data.get(), FData.get(), static_cast<std::size_t>(FSize));
        FData = std::move(Data);
        FCapacity = Capacity;
    }
    return FData.get() + FSize;
}

void TXmlTextWriter::Put(const char* Bytes, qsizetype Length)
{
    std::memcpy(Room(Length), Bytes, static_cast<std::size_t>(Length));
    FSize += Length;
}

void TXmlTextWriter::Put(char Byte)
{
    *Room(1) = Byte;
    ++FSize;
}

void TXmlTextWriter::Put(const QByteArray& Bytes)
{
    Put(Bytes.constData(), Bytes.size());
}

// TXmlTextReader

namespace {

// Byte classes of the reader: name characters and the bytes that end a value.
enum : std::uint8_t {
    bcNameStart = 1,
    bcNamePart = 2,
    bcValueEnd = 4,
    bcDropped = 8,
    bcSpecial = 16
};

constexpr std::array<std::uint8_t, 256> ByteClasses()
{
    std::array<std::uint8_t, 256> Classes {};
    for (int Byte = 0; Byte < 256; ++Byte) {
        std::uint8_t Class = 0;
        if (IsNameStart(static_cast<char16_t>(Byte)))
            Class |= bcNameStart;
        if (IsNamePart(static_cast<char16_t>(Byte)))
            Class |= bcNamePart;
        if (Byte == 0 || Byte == '"' || Byte == '<' || Byte == '>')
            Class |= bcValueEnd;
        if (Byte == 9 || Byte == 10 || Byte == 13)
            Class |= bcDropped;
        if (Byte >= 0x80 || Byte == '&')
            Class |= bcSpecial;
        Classes[static_cast<std::size_t>(Byte)] = Class;
    }
    return Classes;
}

constexpr std::array<std::uint8_t, 256> kByteClass = ByteClasses();

bool HasClass(std::uint8_t Byte, std::uint8_t Class)
{
    return (kByteClass[Byte] & Class) != 0;
}

}  // namespace

TXmlTextReader::TXmlTextReader(IStream& Stream)
    : FStream(Stream)
    , FBufferStart(std::max<std::int64_t>(Stream.GetPosition(), 0))
{
    // A memory stream is read in place.
    auto* Memory = dynamic_cast<TMemoryStream*>(&Stream);
    if (auto* Adapter = dynamic_cast<TStreamAdapter2*>(&Stream))
        Memory = dynamic_cast<TMemoryStream*>(Adapter->GetStream().get());
    if (Memory == nullptr)
        return;
    FInPlace = true;
    FAtEnd = true;
    FBuffer = Memory->Bytes();
    FBase = reinterpret_cast<const std::uint8_t*>(FBuffer.constData());
    FLimit = FBase + FBuffer.size();
    FCursor = FBase + std::min<std::int64_t>(FBufferStart, FBuffer.size());
    FBufferStart = 0;
}

TXmlTextReader::~TXmlTextReader()
{
    Finish();
}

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
    if (FAtEnd || FFinished)
        return false;
    FBufferStart += FLimit - FBase;
    if (FBuffer.size() < kReadBlock)
        FBuffer.resize(kReadBlock);
    const std::int64_t Got = FStream.Read(FBuffer.data(), kReadBlock);
    FBase = FCursor = reinterpret_cast<const std::uint8_t*>(FBuffer.constData());
    FLimit = FBase + std::max<std::int64_t>(Got, 0);
    FAtEnd = FLimit == FBase;
    return !FAtEnd;
}

void TXmlTextReader::SkipBlanks()
{
    for (;;) {
        while (FCursor < FLimit && IsBlank(*FCursor))
            ++FCursor;
        if (FCursor < FLimit || !Fill())
            return;
    }
}

bool TXmlTextReader::NextSolid(std::uint8_t& Byte, const QString& Element)
{
    SkipBlanks();
    return Next(Byte) || FailEnd(Element);
}

void TXmlTextReader::SkipByteOrderMark()
{
    std::uint8_t Byte = 0;
    if (!Peek(Byte) || Byte != 0xEF)
        return;
    // The mark sits at the start of the data, so the buffer holds all three bytes when present.
    if (FLimit - FCursor >= 3 && FCursor[1] == 0xBB && FCursor[2] == 0xBF)
        FCursor += 3;
}

const QString& TXmlTextReader::Shared(const char* Bytes, qsizetype Length)
{
    if (Length > static_cast<qsizetype>(sizeof(TCachedText::Bytes))) {
        FLongText = QString::fromLatin1(Bytes, Length);
        return FLongText;
    }
    std::uint32_t Hash = 2166136261u;
    for (qsizetype Index = 0; Index < Length; ++Index)
        Hash = (Hash ^ static_cast<std::uint8_t>(Bytes[Index])) * 16777619u;
    TCachedText& Entry = FCache[(Hash ^ (Hash >> 8)) & 0xFF];
    if (Entry.Length != Length
        || std::memcmp(Entry.Bytes, Bytes, static_cast<std::size_t>(Length)) != 0
        || (Length == 0 && Entry.Text.isNull())) {
        Entry.Length = static_cast<std::uint8_t>(Length);
        std::memcpy(Entry.Bytes, Bytes, static_cast<std::size_t>(Length));
        Entry.Text = QString::fromLatin1(Bytes, Length);
    }
    return Entry.Text;
}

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
    if (End < FLimit) {
        Name = &Shared(reinterpret_cast<const char*>(FCursor), End - FCursor);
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
    Name = &Shared(FPiece.constData(), FPiece.size());
    return nmFound;
}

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

QString TXmlTextReader::ReadValue(bool Ansi)
{
    bool Special = false;
    const std::uint8_t* End = FCursor;
    while (End < FLimit && (kByteClass[*End] & (bcValueEnd | bcDropped)) == 0) {
        Special |= HasClass(*End, bcSpecial);
        ++End;
    }
    if (End < FLimit && HasClass(*End, bcValueEnd)) {
        const auto* Start = reinterpret_cast<const char*>(FCursor);
        FCursor = End;
        return Decode(
            Start, End - reinterpret_cast<const std::uint8_t*>(Start), !Special, Special, Ansi);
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
    return Decode(FPiece.constData(), FPiece.size(), !Special, Special, Ansi);
}

// Element text and attribute values are UTF-8; bytes that are no valid UTF-8 (an element
// written in the ANSI code page) are read in the ANSI code page rather than lost.
QString TXmlTextReader::Decode(
    const char* Bytes, qsizetype Length, bool Ascii, bool Entities, bool Ansi)
{
    if (Ascii)
        return Length <= kSharedValueLength ? Shared(Bytes, Length)
                                            : QString::fromLatin1(Bytes, Length);
    const QByteArray Raw = QByteArray::fromRawData(Bytes, Length);
    QString Text;
    if (Ansi || !QByteArrayView(Raw).isValidUtf8())
        Text = AnsiDecode(Raw);
    else
        Text = QString::fromUtf8(Raw);
    if (Entities && Raw.contains('&'))
        Text = HtmlDecode(Text);
    return Text;
}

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
        const QString Name = *Read;  // the value read next may reuse the name's place
        std::uint8_t Byte = 0;
        if (!NextSolid(Byte, Element))
            return false;
        if (Byte != '=')
            return Fail(QStringLiteral("except \"=\" in attribute definition"), Element);
        if (!NextSolid(Byte, Element))
            return false;
        if (Byte != '"')
            return Fail(QStringLiteral("except \" to begin value"), Element);
        QString Value = ReadValue(false);
        if (!NextSolid(Byte, Element))
            return false;
        if (Byte != '"')
            return Fail(QStringLiteral("attribute unterminated"), Element);
        Store(Name, Value);
    }
}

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
    if (!ReadAttributes(Element, Store))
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
    if (auto* Own = dynamic_cast<TXmlNode*>(&Node))
        return ReadElement(*Own, aNoCoding, 1);
    Finish();
    return Node.ReadData(FStream, aNoCoding);
}

bool TXmlTextReader::ReadElement(TXmlNode& Node, bool aNoCoding, int Depth)
{
    std::uint8_t Byte = 0;
    if (!NextSolid(Byte, Node.FName))
        return false;
    if (Byte != '<')
        return Fail(QStringLiteral("except \"<\""), Node.FName);
    return ReadElementAfterOpen(Node, aNoCoding, Depth);
}

bool TXmlTextReader::ReadElementAfterOpen(TXmlNode& Node, bool aNoCoding, int Depth)
{
    if (Depth > kXmlMaxDepth)
        return Fail(QStringLiteral("nesting too deep"), QString());
    const QString* Read = nullptr;
    const TName Found = ReadName(Read);
    if (Found == nmEnd)
        return FailEnd(Node.FName);
    if (Found == nmEmpty)
        return Fail(QStringLiteral("except tag name"), Node.FName);
    Node.FName = *Read;
    const QString& Name = Node.FName;
    const bool AttributesRead
        = ReadAttributes(Name, [&Node](const QString& AttribName, const QString& Value) {
              if (AttribName == QLatin1String("caption"))
                  Node.FCaption = Value;
              else if (AttribName == QLatin1String("desc"))
                  Node.FDescription = Value;
              else
                  Node.FAttributes.push_back(TXmlAttribute {AttribName, Variant(Value)});
          });
    if (!AttributesRead)
        return false;

    std::uint8_t Byte = 0;
    if (!NextSolid(Byte, Name))
        return false;
    if (Byte == '/') {
        if (!Next(Byte))
            return FailEnd(Name);
        return Byte == '>' || Fail(QStringLiteral("tag unterminated"), Name);
    }
    if (Byte != '>')
        return Fail(QStringLiteral("tag unterminated"), Name);

    Node.FValue = Variant(ReadValue(aNoCoding));
    // The children gather on a stack shared by all levels and move into the node when it ends
    // (also when it fails), so that each node's list is allocated once at its final size.
    const std::size_t Mark = FChildren.size();
    struct TMoveChildren
    {
        TXmlTextReader& Reader;
        TXmlNode& Node;
        std::size_t Mark;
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
        if (!Peek(Byte))
            return FailEnd(Name);
        if (Byte == '/') {
            ++FCursor;
            bool Same = false;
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
        auto Child = std::make_shared<TXmlNode>();
        TXmlNode& Added = *Child;
        FChildren.push_back(std::move(Child));
        if (!ReadElementAfterOpen(Added, aNoCoding, Depth + 1))
            return false;
    }
}

bool TXmlTextReader::Fail(const QString& Message, const QString& Element)
{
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
