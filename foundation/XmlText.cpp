#include "foundation/XmlText.h"

#include "foundation/AnsiCodePage.h"
#include "foundation/Log.h"
#include "foundation/Tokens.h"

#include <QByteArrayView>

namespace {

constexpr qsizetype kWriteBlock = 256 * 1024;
constexpr qsizetype kReadBlock = 16 * 1024;
constexpr qsizetype kLoggedNameLength = 64;

bool IsNameStart(char16_t Unit)
{
    return (Unit >= 'A' && Unit <= 'Z') || (Unit >= 'a' && Unit <= 'z') || Unit == '_';
}

bool IsNamePart(char16_t Unit)
{
    return IsNameStart(Unit) || (Unit >= '0' && Unit <= '9') || Unit == '-' || Unit == '.';
}

bool IsBlank(std::uint8_t Byte)
{
    return Byte == ' ' || Byte == 9 || Byte == 10 || Byte == 13;
}

// Element text and attribute values are UTF-8; bytes that are not valid UTF-8 (an element
// written in the ANSI code page) are read in the ANSI code page rather than lost.
QString DecodeBytes(const QByteArray& Bytes, bool Ansi)
{
    QString Text;
    if (Ansi || !QByteArrayView(Bytes).isValidUtf8())
        Text = AnsiDecode(Bytes);
    else
        Text = QString::fromUtf8(Bytes);
    if (Bytes.contains('&'))
        Text = HtmlDecode(Text);
    return Text;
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

// TXmlTextWriter

TXmlTextWriter::TXmlTextWriter(IStream& Stream)
    : FStream(Stream)
{
}

void TXmlTextWriter::WriteDeclaration(const TXmlAttributes& Attributes)
{
    FBuffer += "<?xml";
    for (const TXmlAttribute& Attribute : Attributes) {
        if (!IsXmlName(Attribute.Name)) {
            WriteLog(mtErr, QStringLiteral("TXmlDocument.SaveToStream: uncorrect attribute name"));
            continue;
        }
        FBuffer += ' ';
        FBuffer += Attribute.Name.toLatin1();
        FBuffer += "=\"";
        FBuffer += AnsiEncode(HtmlEncode(VarToStr(Attribute.Value)));
        FBuffer += '"';
    }
    FBuffer += "?>\r\n";
}

void TXmlTextWriter::WriteNode(const IXmlNode& Node, int Level, int Depth)
{
    if (const auto* Own = dynamic_cast<const TXmlNode*>(&Node)) {
        WriteElement(*Own, Level, Depth);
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
    const QByteArray Name = Node.FName.toLatin1();
    AppendIndent(Level);
    FBuffer += '<';
    FBuffer += Name;
    if (!Node.FCaption.isEmpty()) {
        FBuffer += " caption=\"";
        AppendText(Node.FCaption, Ansi);
        FBuffer += '"';
    }
    if (!Node.FDescription.isEmpty()) {
        FBuffer += " desc=\"";
        AppendText(Node.FDescription, Ansi);
        FBuffer += '"';
    }
    for (const TXmlAttribute& Attribute : Node.FAttributes) {
        FBuffer += ' ';
        FBuffer += Attribute.Name.toLatin1();
        FBuffer += "=\"";
        AppendText(VarToStr(Attribute.Value), Ansi);
        FBuffer += '"';
    }
    if (Node.FValue.IsNull() && Node.FNodes.empty()) {
        FBuffer += "/>\r\n";
    } else {
        FBuffer += '>';
        if (Node.FNodes.empty()) {
            AppendText(VarToStr(Node.FValue), Ansi);
        } else {
            FBuffer += "\r\n";
            for (const std::shared_ptr<IXmlNode>& Child : Node.FNodes)
                WriteNode(*Child, Level + 1, Depth + 1);
            AppendIndent(Level);
        }
        FBuffer += "</";
        FBuffer += Name;
        FBuffer += ">\r\n";
    }
    FlushIfFull();
}

void TXmlTextWriter::AppendIndent(int Level)
{
    if (Level > 0)
        FBuffer.append(static_cast<qsizetype>(Level) * 2, ' ');
}

// HtmlEncode and the element's coding in one pass.
void TXmlTextWriter::AppendText(QStringView Text, bool Ansi)
{
    if (Ansi) {
        FBuffer += AnsiEncode(HtmlEncode(Text.toString()));
        return;
    }
    const qsizetype Start = FBuffer.size();
    FBuffer.resize(Start + Text.size() * 6);  // "&quot;" is the longest form of one unit
    char* Out = FBuffer.data() + Start;
    const char16_t* Unit = Text.utf16();
    const char16_t* End = Unit + Text.size();
    auto Put = [&Out](const char* Piece) {
        while (*Piece != 0)
            *Out++ = *Piece++;
    };
    for (; Unit < End; ++Unit) {
        const char16_t Code = *Unit;
        if (Code < 0x80) {
            switch (Code) {
            case '"':
                Put("&quot;");
                break;
            case '&':
                Put("&amp;");
                break;
            case '<':
                Put("&lt;");
                break;
            case '>':
                Put("&gt;");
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
            Put("\xEF\xBF\xBD");  // a lone surrogate has no UTF-8 form
        } else {
            *Out++ = static_cast<char>(0xE0 | (Code >> 12));
            *Out++ = static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
            *Out++ = static_cast<char>(0x80 | (Code & 0x3F));
        }
    }
    FBuffer.resize(Out - FBuffer.constData());
}

void TXmlTextWriter::FlushIfFull()
{
    if (FBuffer.size() >= kWriteBlock)
        Flush();
}

bool TXmlTextWriter::Flush()
{
    if (!FBuffer.isEmpty()) {
        if (FStream.Write(FBuffer.constData(), FBuffer.size()) != FBuffer.size())
            FOk = false;
        FBuffer.truncate(0);
    }
    return FOk;
}

// TXmlTextReader

TXmlTextReader::TXmlTextReader(IStream& Stream)
    : FStream(Stream)
    , FBufferStart(std::max<std::int64_t>(Stream.GetPosition(), 0))
{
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
    if (FEnd > FPosition)
        FStream.Seek(FPosition - FEnd, soCurrent);
}

bool TXmlTextReader::Fill()
{
    if (FAtEnd || FFinished)
        return false;
    FBufferStart += FEnd;
    if (FBuffer.size() < kReadBlock)
        FBuffer.resize(kReadBlock);
    const std::int64_t Got = FStream.Read(FBuffer.data(), kReadBlock);
    FPosition = 0;
    FEnd = Got > 0 ? static_cast<qsizetype>(Got) : 0;
    FAtEnd = FEnd == 0;
    return !FAtEnd;
}

bool TXmlTextReader::Peek(std::uint8_t& Byte)
{
    if (FPosition == FEnd && !Fill())
        return false;
    Byte = static_cast<std::uint8_t>(FBuffer.at(FPosition));
    return true;
}

bool TXmlTextReader::Next(std::uint8_t& Byte)
{
    if (!Peek(Byte))
        return false;
    ++FPosition;
    return true;
}

void TXmlTextReader::SkipBlanks()
{
    std::uint8_t Byte = 0;
    while (Peek(Byte) && IsBlank(Byte))
        ++FPosition;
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
    if (FEnd - FPosition >= 3 && static_cast<std::uint8_t>(FBuffer.at(FPosition + 1)) == 0xBB
        && static_cast<std::uint8_t>(FBuffer.at(FPosition + 2)) == 0xBF)
        FPosition += 3;
}

TXmlTextReader::TName TXmlTextReader::ReadName(QString& Name)
{
    SkipBlanks();
    std::uint8_t Byte = 0;
    if (!Peek(Byte))
        return nmEnd;
    if (!IsNameStart(Byte))
        return nmEmpty;
    FName.truncate(0);
    while (Peek(Byte) && IsNamePart(Byte)) {
        FName.append(static_cast<char>(Byte));
        ++FPosition;
    }
    Name = QString::fromLatin1(FName);
    return nmFound;
}

const QByteArray& TXmlTextReader::ReadValue()
{
    FValue.truncate(0);
    while (FPosition < FEnd || Fill()) {
        const char* Data = FBuffer.constData();
        qsizetype Piece = FPosition;
        qsizetype Cursor = FPosition;
        bool Stopped = false;
        for (; Cursor < FEnd; ++Cursor) {
            const auto Byte = static_cast<std::uint8_t>(Data[Cursor]);
            if (Byte == 0 || Byte == '"' || Byte == '<' || Byte == '>') {
                Stopped = true;
                break;
            }
            if (Byte == 9 || Byte == 10 || Byte == 13) {
                FValue.append(Data + Piece, Cursor - Piece);
                Piece = Cursor + 1;
            }
        }
        FValue.append(Data + Piece, Cursor - Piece);
        FPosition = Cursor;
        if (Stopped)
            break;
    }
    return FValue;
}

bool TXmlTextReader::ReadAttributes(
    const QString& Element, const std::function<void(const QString&, const QString&)>& Store)
{
    for (;;) {
        QString Name;
        const TName Found = ReadName(Name);
        if (Found == nmEnd)
            return FailEnd(Element);
        if (Found == nmEmpty)
            return true;
        std::uint8_t Byte = 0;
        if (!NextSolid(Byte, Element))
            return false;
        if (Byte != '=')
            return Fail(QStringLiteral("except \"=\" in attribute definition"), Element);
        if (!NextSolid(Byte, Element))
            return false;
        if (Byte != '"')
            return Fail(QStringLiteral("except \" to begin value"), Element);
        const QString Value = DecodeBytes(ReadValue(), false);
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
    QString Name;
    if (ReadName(Name) == nmEnd)
        return FailEnd(Element);
    if (Name.compare(QLatin1String("xml"), Qt::CaseInsensitive) != 0)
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
    QString Name;
    const TName Found = ReadName(Name);
    if (Found == nmEnd)
        return FailEnd(Node.FName);
    if (Found == nmEmpty)
        return Fail(QStringLiteral("except tag name"), Node.FName);
    Node.FName = Name;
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

    Node.FValue = Variant(DecodeBytes(ReadValue(), aNoCoding));
    for (;;) {
        if (!NextSolid(Byte, Name))
            return false;
        if (Byte != '<')
            return Fail(QStringLiteral("except \"<\""), Name);
        if (!Peek(Byte))
            return FailEnd(Name);
        if (Byte == '/') {
            ++FPosition;
            QString EndName;
            if (ReadName(EndName) == nmEnd)
                return FailEnd(Name);
            if (EndName != Name)
                return Fail(QStringLiteral("tag ") + LoggedName(Name)
                        + QStringLiteral(" uncorrectly terminated"),
                    Name);
            if (!NextSolid(Byte, Name))
                return false;
            return Byte == '>' || Fail(QStringLiteral("except \">\""), Name);
        }
        auto Child = std::make_shared<TXmlNode>();
        Node.FNodes.push_back(Child);
        if (!ReadElementAfterOpen(*Child, aNoCoding, Depth + 1))
            return false;
    }
}

bool TXmlTextReader::Fail(const QString& Message, const QString& Element)
{
    QString Line = QStringLiteral("TXmlNode.ReadData: ") + Message + QStringLiteral(" (offset ")
        + QString::number(FBufferStart + FPosition);
    if (!Element.isEmpty())
        Line += QStringLiteral(", element \"") + LoggedName(Element) + QLatin1Char('"');
    WriteLog(mtErr, Line + QLatin1Char(')'));
    return false;
}

bool TXmlTextReader::FailEnd(const QString& Element)
{
    return Fail(QStringLiteral("unexpected end of data"), Element);
}
