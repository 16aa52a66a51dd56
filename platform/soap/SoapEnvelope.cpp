#include "platform/soap/SoapEnvelope.h"

#include "foundation/Utf8.h"
#include "platform/soap/SoapError.h"

#include <QHash>
#include <QStringDecoder>

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// What the parser found wrong, in the console's words (the parser's own are English).
QString MalformedXmlText(pugi::xml_parse_status Status)
{
    const char* What = nullptr;
    switch (Status) {
    case pugi::status_unrecognized_tag:
        What = "neznámý druh značky";
        break;
    case pugi::status_bad_pi:
        What = "chybná instrukce pro zpracování";
        break;
    case pugi::status_bad_comment:
        What = "chybný komentář";
        break;
    case pugi::status_bad_cdata:
        What = "chybný oddíl CDATA";
        break;
    case pugi::status_bad_doctype:
        What = "chybná deklarace typu dokumentu";
        break;
    case pugi::status_bad_pcdata:
        What = "chybný text";
        break;
    case pugi::status_bad_start_element:
        What = "chybná počáteční značka prvku";
        break;
    case pugi::status_bad_attribute:
        What = "chybný atribut";
        break;
    case pugi::status_bad_end_element:
        What = "chybná koncová značka prvku";
        break;
    case pugi::status_end_element_mismatch:
        What = "koncová značka neodpovídá počáteční";
        break;
    case pugi::status_no_document_element:
        What = "dokument nemá žádný prvek";
        break;
    case pugi::status_out_of_memory:
        What = "nedostatek paměti";
        break;
    default:
        return QStringLiteral("chybný zápis XML");
    }
    return QStringLiteral("chybný zápis XML (%1)").arg(QString::fromUtf8(What));
}

// ---- writing ------------------------------------------------------------------------------

constexpr char kEnvelopeStart[]
    = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
      "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""
      " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
      " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
      " xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\">"
      "<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">";
constexpr char kEnvelopeEnd[] = "</SOAP-ENV:Body></SOAP-ENV:Envelope>";

bool IsXmlChar(char32_t Code)
{
    return Code == 0x9 || Code == 0xA || Code == 0xD || (Code >= 0x20 && Code <= 0xD7FF)
        || (Code >= 0xE000 && Code <= 0xFFFD) || (Code >= 0x10000 && Code <= 0x10FFFF);
}

[[noreturn]] void ThrowNotXmlChar(char32_t Code)
{
    throw ESoapError(QStringLiteral("Text obsahuje znak U+%1, který nelze přenést v XML.")
                         .arg(QString::number(uint(Code), 16).toUpper().rightJustified(4, u'0')));
}

// Appends Text in UTF-8, escaped for element content or a double-quoted attribute value.
void AppendEscaped(QByteArray& Out, QStringView Text)
{
    char Chunk[4096];
    qsizetype Used = 0;
    const auto Put = [&](const char* Bytes, qsizetype Count) {
        if (Used + Count > qsizetype(sizeof Chunk)) {
            Out.append(Chunk, Used);
            Used = 0;
        }
        std::memcpy(Chunk + Used, Bytes, size_t(Count));
        Used += Count;
    };
    Out.reserve(Out.size() + Text.size() + Text.size() / 8);
    const char16_t* Pos = Text.utf16();
    const char16_t* const End = Pos + Text.size();
    while (Pos < End) {
        if (Used > qsizetype(sizeof Chunk) - 8) {
            Out.append(Chunk, Used);
            Used = 0;
        }
        const char16_t Unit = *Pos++;
        if (Unit < 0x80) {
            switch (Unit) {
            case u'&':
                Put("&amp;", 5);
                break;
            case u'<':
                Put("&lt;", 4);
                break;
            case u'>':
                Put("&gt;", 4);
                break;
            case u'"':
                Put("&quot;", 6);
                break;
            case u'\r':
                Put("&#13;", 5);
                break;
            default:
                if (Unit < 0x20 && Unit != u'\t' && Unit != u'\n')
                    ThrowNotXmlChar(Unit);
                Chunk[Used++] = char(Unit);
                break;
            }
            continue;
        }
        char32_t Code = Unit;
        if (QChar::isHighSurrogate(Unit) && Pos < End && QChar::isLowSurrogate(*Pos))
            Code = QChar::surrogateToUcs4(Unit, *Pos++);
        else if (QChar::isSurrogate(Unit) || Unit >= 0xFFFE)
            ThrowNotXmlChar(Unit);
        Used += EncodeUtf8(Code, Chunk + Used);
    }
    Out.append(Chunk, Used);
}

// Appends the Base64 text of Bytes without line breaks.
void AppendBase64(QByteArray& Out, QByteArrayView Bytes)
{
    static constexpr char kAlphabet[]
        = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const qsizetype Start = Out.size();
    Out.resize(Start + (Bytes.size() + 2) / 3 * 4);
    char* Target = Out.data() + Start;
    const auto* Source = reinterpret_cast<const quint8*>(Bytes.data());
    qsizetype Left = Bytes.size();
    for (; Left >= 3; Left -= 3, Source += 3, Target += 4) {
        const quint32 Group = quint32(Source[0]) << 16 | quint32(Source[1]) << 8 | Source[2];
        Target[0] = kAlphabet[Group >> 18];
        Target[1] = kAlphabet[(Group >> 12) & 0x3F];
        Target[2] = kAlphabet[(Group >> 6) & 0x3F];
        Target[3] = kAlphabet[Group & 0x3F];
    }
    if (Left > 0) {
        const quint32 Group = quint32(Source[0]) << 16 | (Left > 1 ? quint32(Source[1]) << 8 : 0);
        Target[0] = kAlphabet[Group >> 18];
        Target[1] = kAlphabet[(Group >> 12) & 0x3F];
        Target[2] = Left > 1 ? kAlphabet[(Group >> 6) & 0x3F] : '=';
        Target[3] = '=';
    }
}

const char* XsdTypeName(TSoapType Type)
{
    switch (Type) {
    case stString:
        return "xsd:string";
    case stBoolean:
        return "xsd:boolean";
    case stSmallInt:
        return "xsd:short";
    case stWord:
        return "xsd:unsignedShort";
    case stInteger:
        return "xsd:int";
    case stCardinal:
        return "xsd:unsignedInt";
    case stInt64:
        return "xsd:long";
    case stUInt64:
        return "xsd:unsignedLong";
    case stDateTime:
        return "xsd:dateTime";
    case stTime:
        return "xsd:time";
    case stBytes:
        return "xsd:base64Binary";
    case stStringArray:
        return "SOAP-ENC:Array";
    case stEnum:
    case stVoid:
        break;
    }
    return "";
}

void CheckType(const TSoapValue& Value, TSoapType Type, const TSoapEnumInfo* Info, const char* Name)
{
    if (Value.Type() != Type || (Type == stEnum && Value.EnumInfo() != Info))
        throw ESoapError(
            QStringLiteral("Parametr %1 má typ %2 místo %3.")
                .arg(QLatin1StringView(Name), SoapTypeName(Value.Type(), Value.EnumInfo()),
                    SoapTypeName(Type, Info)));
}

// Writes <Name xsi:type="...">value</Name>.
void AppendValue(QByteArray& Out, const char* Name, const TSoapValue& Value)
{
    Out.append('<').append(Name).append(" xsi:type=\"");
    if (Value.Type() == stEnum) {
        Out.append("NS1:").append(Value.EnumInfo()->TypeName).append("\">");
        AppendEscaped(Out, Value.ToText());
    } else if (Value.Type() == stStringArray) {
        const QStringList Items = Value.AsStrings();
        Out.append("SOAP-ENC:Array\" SOAP-ENC:arrayType=\"xsd:string[")
            .append(QByteArray::number(Items.size()))
            .append("]\">");
        for (const QString& Item : Items) {
            Out.append("<item xsi:type=\"xsd:string\">");
            AppendEscaped(Out, Item);
            Out.append("</item>");
        }
    } else {
        Out.append(XsdTypeName(Value.Type())).append("\">");
        if (Value.Type() == stString)
            AppendEscaped(Out, Value.AsString());
        else if (Value.Type() == stBytes)
            AppendBase64(Out, Value.AsBytes());
        else
            Out.append(Value.ToText().toLatin1());
    }
    Out.append("</").append(Name).append('>');
}

void CheckArgCount(const TSoapOperation& Operation, const TSoapArgs& Args)
{
    if (Args.size() != Operation.Params.size())
        throw ESoapError(QStringLiteral("Operace %1 má %2 parametrů, předáno %3.")
                             .arg(QLatin1StringView(Operation.Name))
                             .arg(Operation.Params.size())
                             .arg(Args.size()));
}

void AppendParam(QByteArray& Out, const TSoapParamInfo& Param, const TSoapValue& Value)
{
    CheckType(Value, Param.Type, Param.Enum, Param.Name);
    try {
        AppendValue(Out, Param.Name, Value);
    } catch (const ESoapFault&) {
        throw;
    } catch (const ESoapError& Error) {
        throw ESoapError(
            QStringLiteral("Parametr %1: %2").arg(QLatin1StringView(Param.Name), Error.Message()));
    }
}

// ---- reading ----------------------------------------------------------------------------

// The received text, parsed in place; every element read from it shares it.
struct TMessageText
{
    QByteArray Buffer;  // UTF-8
    std::vector<QByteArray> Joined;  // contents put together from several pieces of text
};

bool IsXmlBlank(char Char)
{
    return Char == ' ' || Char == '\t' || Char == '\r' || Char == '\n';
}

// Byte classes of the scan before parsing: 1 for a byte that needs a closer look.
constexpr std::array<quint8, 256> kScanClass = [] {
    std::array<quint8, 256> Table {};
    for (int Byte = 0; Byte < 256; ++Byte)
        Table[Byte] = (Byte < 0x20 && Byte != '\t' && Byte != '\n' && Byte != '\r') || Byte == '&'
            || Byte == '<' || Byte >= 0x80;
    return Table;
}();

// True when one of the eight bytes of Word needs a closer look (see kScanClass); tab, line feed
// and carriage return give false positives.
bool WordNeedsLook(quint64 Word)
{
    constexpr quint64 kOnes = 0x0101010101010101ULL;
    constexpr quint64 kHigh = 0x8080808080808080ULL;
    const auto HasZero = [](quint64 Value) { return (Value - kOnes) & ~Value & kHigh; };
    const quint64 Low = (Word - kOnes * 0x20) & ~Word & kHigh;  // a byte below 0x20
    return ((Word & kHigh) | Low | HasZero(Word ^ (kOnes * '&')) | HasZero(Word ^ (kOnes * '<')))
        != 0;
}

class TEnvelopeReader
{
public:
    TEnvelopeReader(QByteArray Xml, const TSoapReadLimits& Limits)
        : FText(std::make_shared<TMessageText>())
        , FLimits(Limits)
    {
        FText->Buffer = std::move(Xml);
    }

    TSoapElement ReadBodyEntry()
    {
        DecodeToUtf8();
        Scan();
        TSoapElement Envelope;
        {
            pugi::xml_document Document;
            Parse(Document);
            Envelope = ReadElement(RootElement(Document), 1);
        }
        const TSoapElement* Body = Envelope.Child(u"Body");
        if (Body == nullptr)
            Fail(QStringLiteral("chybí prvek Body"));
        if (Body->Children.isEmpty())
            Fail(QStringLiteral("prvek Body je prázdný"));
        if (!FSawHref)
            return Body->Children.first();
        CollectIds(*Body);
        FMaxResolved = std::min<qint64>(
            FLimits.MaxElements, qint64(FLimits.MaxExpansion) * FCount + 1024);
        FMaxResolvedText
            = qint64(FLimits.MaxExpansion) * FText->Buffer.size() + (qint64(1) << 20);
        FCount = 0;
        return Resolve(Body->Children.first(), 1);
    }

private:
    [[noreturn]] void Fail(const QString& Reason)
    {
        throw ESoapError(QStringLiteral("Neplatná zpráva SOAP: %1.").arg(Reason));
    }

    // A failure at a byte offset of the text, named by line and column.
    [[noreturn]] void FailAt(const QString& Reason, qsizetype Offset)
    {
        const QByteArrayView Before = QByteArrayView(FText->Buffer).first(
            std::clamp<qsizetype>(Offset, 0, FText->Buffer.size()));
        const qsizetype LineStart = Before.lastIndexOf('\n') + 1;
        throw ESoapError(QStringLiteral("Neplatná zpráva SOAP: %1 (řádek %2, sloupec %3).")
                             .arg(Reason)
                             .arg(Before.count('\n') + 1)
                             .arg(Before.size() - LineStart + 1));
    }

    [[noreturn]] void FailAt(const QString& Reason, pugi::xml_node Node)
    {
        FailAt(Reason, FStart + qsizetype(std::max<ptrdiff_t>(Node.offset_debug(), 0)));
    }

    [[noreturn]] void FailIncomplete()
    {
        FailAt(QStringLiteral("zpráva je neúplná"), FText->Buffer.size());
    }

    // Texts in UTF-16 or UTF-32 (by byte-order mark or by their first character) or declared in
    // another encoding than UTF-8 are converted to UTF-8; a UTF-8 byte-order mark is skipped.
    void DecodeToUtf8()
    {
        const QByteArray& Buffer = FText->Buffer;
        if (Buffer.startsWith("\xEF\xBB\xBF")) {
            FStart = 3;
            return;
        }
        std::optional<QStringConverter::Encoding> Encoding
            = QStringConverter::encodingForData(Buffer, u'<');
        if (!Encoding && Buffer.startsWith("<?xml")) {
            const QByteArrayView Declaration
                = QByteArrayView(Buffer).first(std::max<qsizetype>(Buffer.indexOf("?>"), 0));
            const qsizetype At = Declaration.indexOf("encoding");
            const qsizetype Open = At < 0 ? -1 : Declaration.indexOf('=', At) + 1;
            qsizetype Quote = Open;
            while (Quote > 0 && Quote < Declaration.size() && IsXmlBlank(Declaration[Quote]))
                ++Quote;
            if (Quote > 0 && Quote < Declaration.size()
                && (Declaration[Quote] == '"' || Declaration[Quote] == '\'')) {
                const qsizetype Close = Declaration.indexOf(Declaration[Quote], Quote + 1);
                const QByteArrayView Name = Declaration.sliced(
                    Quote + 1, (Close < 0 ? Declaration.size() : Close) - Quote - 1);
                Encoding = QStringConverter::encodingForName(Name.toByteArray().constData());
                if (!Encoding)
                    Fail(QStringLiteral("chybný zápis XML (neznámé kódování %1)")
                             .arg(QString::fromLatin1(Name.first(std::min<qsizetype>(Name.size(), 40)))));
            }
        }
        if (!Encoding || *Encoding == QStringConverter::Utf8)
            return;
        QStringDecoder Decoder(*Encoding);
        const QString Text = Decoder(Buffer);
        if (Decoder.hasError())
            Fail(QStringLiteral("chybný zápis XML (text neodpovídá svému kódování)"));
        FText->Buffer = Text.toUtf8();
    }

    // Checks before parsing what the parser lets through and what must be refused before a
    // tree is built: characters that XML does not allow, references to unknown entities, UTF-8,
    // DTDs, the nesting depth, the number of start tags, and a text that ends too early.
    void Scan()
    {
        const char* const Begin = FText->Buffer.constData();
        const char* const End = Begin + FText->Buffer.size();
        const char* Pos = Begin + FStart;
        bool NonAscii = false;
        qsizetype StartTags = 0;
        int Depth = 0;
        const auto Offset = [&](const char* At) { return qsizetype(At - Begin); };
        // A byte that is no markup: control characters other than blanks are refused.
        const auto CheckByte = [&](const char* At) {
            const auto Byte = quint8(*At);
            NonAscii = NonAscii || Byte >= 0x80;
            if (Byte < 0x20 && !IsXmlBlank(char(Byte)))
                FailAt(QStringLiteral("chybný zápis XML (nedovolený znak U+%1)")
                           .arg(QString::number(Byte, 16).toUpper().rightJustified(4, u'0')),
                    Offset(At));
        };
        const auto Skip = [&](const char* From, QByteArrayView Terminator) {
            const qsizetype Found = QByteArrayView(From, End - From).indexOf(Terminator);
            if (Found < 0)
                FailIncomplete();
            for (const char* Check = From; Check < From + Found; ++Check)
                CheckByte(Check);
            return From + Found + Terminator.size();
        };
        // The rest of a start tag from its name; quoted values may hold ">".
        const auto SkipStartTag = [&](const char* From, bool& Empty) {
            char Quote = 0;
            for (const char* At = From; At < End; ++At) {
                const char Char = *At;
                if (Quote != 0) {
                    if (Char == Quote)
                        Quote = 0;
                    else if (Char == '&')
                        At = CheckReference(At, End, Offset(At)) - 1;
                    else
                        CheckByte(At);
                } else if (Char == '"' || Char == '\'') {
                    Quote = Char;
                } else if (Char == '>') {
                    Empty = At[-1] == '/';
                    return At + 1;
                } else {
                    CheckByte(At);
                }
            }
            FailIncomplete();
        };
        while (Pos < End) {
            if (End - Pos >= 8) {
                quint64 Word;
                std::memcpy(&Word, Pos, sizeof Word);
                if (!WordNeedsLook(Word)) {
                    Pos += 8;
                    continue;
                }
            }
            const auto Byte = quint8(*Pos);
            if (kScanClass[Byte] == 0) {
                ++Pos;
            } else if (Byte == '&') {
                Pos = CheckReference(Pos, End, Offset(Pos));
            } else if (Byte != '<') {
                CheckByte(Pos);
                ++Pos;
            } else {
                const QByteArrayView Rest(Pos, End - Pos);
                if (Rest.size() < 2) {
                    FailIncomplete();
                } else if (Rest.startsWith("<!--")) {
                    Pos = Skip(Pos + 4, "-->");
                } else if (Rest.startsWith("<![CDATA[")) {
                    Pos = Skip(Pos + 9, "]]>");
                } else if (Rest.startsWith("<!DOCTYPE")) {
                    FailAt(QStringLiteral("DTD není dovoleno"), Offset(Pos));
                } else if (Rest.startsWith("<?")) {
                    Pos = Skip(Pos + 2, "?>");
                } else if (Rest[1] == '/') {
                    Pos = Skip(Pos + 2, ">");
                    Depth = std::max(Depth - 1, 0);
                } else {
                    if (++StartTags > FLimits.MaxElements)
                        FailAt(QStringLiteral("příliš mnoho prvků"), Offset(Pos));
                    bool Empty = false;
                    const char* Tag = Pos;
                    Pos = SkipStartTag(Pos + 1, Empty);
                    if (!Empty && ++Depth > FLimits.MaxDepth)
                        FailAt(QStringLiteral("příliš hluboké vnoření prvků"), Offset(Tag));
                }
            }
        }
        if (Depth > 0)
            FailIncomplete();
        if (NonAscii && !QByteArrayView(Begin + FStart, End - Begin - FStart).isValidUtf8())
            Fail(QStringLiteral("chybný zápis XML (text není platné UTF-8)"));
    }

    // Checks the reference at Pos ("&amp;", "&#13;", "&#x10FFFF;"); returns the position after it.
    const char* CheckReference(const char* Pos, const char* End, qsizetype Offset)
    {
        const char* Name = Pos + 1;
        const auto Is = [&](const char* Entity, qsizetype Length) {
            return End - Name > Length && std::memcmp(Name, Entity, size_t(Length)) == 0
                && Name[Length] == ';';
        };
        if (Is("amp", 3) || Is("quot", 4) || Is("apos", 4))
            return Name + (Name[1] == 'm' ? 4 : 5);
        if (Is("lt", 2) || Is("gt", 2))
            return Name + 3;
        if (Name < End && *Name == '#') {
            const bool Hex = Name + 1 < End && Name[1] == 'x';
            const char* Digit = Name + (Hex ? 2 : 1);
            const char* const First = Digit;
            quint32 Code = 0;
            for (; Digit < End && Digit - First < 8; ++Digit) {
                const char Char = *Digit;
                int Value = -1;
                if (Char >= '0' && Char <= '9')
                    Value = Char - '0';
                else if (Hex && (Char | 0x20) >= 'a' && (Char | 0x20) <= 'f')
                    Value = (Char | 0x20) - 'a' + 10;
                if (Value < 0)
                    break;
                Code = Code * (Hex ? 16 : 10) + quint32(Value);
            }
            if (Digit > First && Digit < End && *Digit == ';' && IsXmlChar(Code))
                return Digit + 1;
        }
        FailAt(QStringLiteral("chybný zápis XML (neplatný odkaz na znak nebo entitu)"), Offset);
    }

    void Parse(pugi::xml_document& Document)
    {
        QByteArray& Buffer = FText->Buffer;
        const qsizetype Length = Buffer.size() - FStart;
        if (std::all_of(Buffer.cbegin() + FStart, Buffer.cend(), IsXmlBlank))
            Fail(QStringLiteral("zpráva je prázdná"));
        const pugi::xml_parse_result Result = Document.load_buffer_inplace(Buffer.data() + FStart,
            size_t(Length),
            pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_fragment,
            pugi::encoding_utf8);
        if (Result)
            return;
        // The parser cuts its input one byte short and reports a premature end there.
        if (Result.offset >= Length - 1)
            FailIncomplete();
        FailAt(MalformedXmlText(Result.status), FStart + qsizetype(Result.offset));
    }

    // The one element at the top of the document, which must be the envelope.
    pugi::xml_node RootElement(const pugi::xml_document& Document)
    {
        pugi::xml_node Root;
        for (pugi::xml_node Node = Document.first_child(); Node; Node = Node.next_sibling()) {
            if (Node.type() == pugi::node_element) {
                if (Root)
                    FailAt(QStringLiteral("chybný zápis XML (za kořenovým prvkem je další prvek)"),
                        Node);
                Root = Node;
            } else if ((Node.type() == pugi::node_pcdata || Node.type() == pugi::node_cdata)
                && !std::all_of(Node.value(), Node.value() + std::strlen(Node.value()),
                    IsXmlBlank)) {
                FailAt(QStringLiteral("chybný zápis XML (text mimo kořenový prvek)"), Node);
            }
        }
        if (!Root)
            Fail(QStringLiteral("zpráva neobsahuje žádný prvek"));
        const QString Name = LocalName(Root.name());
        if (Name.compare(u"Envelope", Qt::CaseInsensitive) != 0)
            FailAt(QStringLiteral("kořenový prvek %1 není Envelope").arg(Name), Root);
        return Root;
    }

    static std::pair<std::string_view, std::string_view> SplitName(std::string_view Name)
    {
        const size_t Colon = Name.find(':');
        if (Colon == std::string_view::npos)
            return {std::string_view(), Name};
        return {Name.substr(0, Colon), Name.substr(Colon + 1)};
    }

    // Names and namespaces repeat: each distinct one is made a QString once.
    const QString& Intern(std::string_view Text)
    {
        auto It = FStrings.find(Text);
        if (It == FStrings.end())
            It = FStrings.emplace(Text, QString::fromUtf8(Text.data(), qsizetype(Text.size())))
                     .first;
        return It->second;
    }

    QString LocalName(const char* Name) { return Intern(SplitName(Name).second); }

    void Declare(std::string_view Prefix, std::string_view Uri)
    {
        const auto It = FScope.find(Prefix);
        if (It == FScope.end()) {
            FUndo.push_back({Prefix, std::nullopt});
            FScope.emplace(Prefix, Uri);
        } else {
            FUndo.push_back({Prefix, It->second});
            It->second = Uri;
        }
    }

    void RestoreScope(size_t Mark)
    {
        while (FUndo.size() > Mark) {
            const auto& [Prefix, Uri] = FUndo.back();
            if (Uri)
                FScope[Prefix] = *Uri;
            else
                FScope.erase(Prefix);
            FUndo.pop_back();
        }
    }

    // The namespace of a prefix ("" for the default namespace); fails for an undeclared prefix.
    std::string_view NamespaceOf(std::string_view Prefix, pugi::xml_node Node)
    {
        if (Prefix == "xml")
            return "http://www.w3.org/XML/1998/namespace";
        const auto It = FScope.find(Prefix);
        if (It != FScope.end())
            return It->second;
        if (!Prefix.empty())
            FailAt(QStringLiteral("chybný zápis XML (předpona jmenného prostoru %1 není deklarována)")
                       .arg(QString::fromUtf8(Prefix.data(), qsizetype(Prefix.size()))),
                Node);
        return std::string_view();
    }

    void CheckDistinctAttributes(pugi::xml_node Node)
    {
        int Count = 0;
        for (pugi::xml_attribute Attribute = Node.first_attribute(); Attribute && Count <= 8;
             Attribute = Attribute.next_attribute())
            ++Count;
        const auto Twice = [&](const char* Name) {
            FailAt(QStringLiteral("chybný zápis XML (atribut %1 je uveden dvakrát)")
                       .arg(QString::fromUtf8(Name)),
                Node);
        };
        if (Count <= 8) {
            for (pugi::xml_attribute First = Node.first_attribute(); First;
                 First = First.next_attribute())
                for (pugi::xml_attribute Second = First.next_attribute(); Second;
                     Second = Second.next_attribute())
                    if (std::strcmp(First.name(), Second.name()) == 0)
                        Twice(First.name());
            return;
        }
        std::unordered_set<std::string_view> Seen;
        for (pugi::xml_attribute Attribute = Node.first_attribute(); Attribute;
             Attribute = Attribute.next_attribute())
            if (!Seen.insert(Attribute.name()).second)
                Twice(Attribute.name());
    }

    // Reads an element of the parsed document with everything below it.
    TSoapElement ReadElement(pugi::xml_node Node, int Depth)
    {
        if (Depth > FLimits.MaxDepth)
            FailAt(QStringLiteral("příliš hluboké vnoření prvků"), Node);
        if (++FCount > FLimits.MaxElements)
            FailAt(QStringLiteral("příliš mnoho prvků"), Node);
        CheckDistinctAttributes(Node);
        const size_t ScopeMark = FUndo.size();
        for (pugi::xml_attribute Attribute = Node.first_attribute(); Attribute;
             Attribute = Attribute.next_attribute()) {
            const std::string_view Name = Attribute.name();
            if (Name == "xmlns")
                Declare(std::string_view(), Attribute.value());
            else if (Name.starts_with("xmlns:"))
                Declare(Name.substr(6), Attribute.value());
        }

        TSoapElement Element;
        Element.Message = FText;
        const auto [Prefix, Local] = SplitName(Node.name());
        Element.Name = Intern(Local);
        Element.NamespaceUri = Intern(NamespaceOf(Prefix, Node));
        for (pugi::xml_attribute Attribute = Node.first_attribute(); Attribute;
             Attribute = Attribute.next_attribute()) {
            const auto [AttributePrefix, AttributeName] = SplitName(Attribute.name());
            if (AttributePrefix == "xmlns" || (AttributePrefix.empty() && AttributeName == "xmlns"))
                continue;
            if (!AttributePrefix.empty())
                NamespaceOf(AttributePrefix, Node);
            const QByteArrayView Value(Attribute.value());
            if (AttributeName == "id") {
                Element.Id = QString::fromUtf8(Value);
            } else if (AttributeName == "href" || AttributeName == "ref") {
                Element.Href = QString::fromUtf8(Value.startsWith('#') ? Value.sliced(1) : Value);
                FSawHref = true;
            } else if (AttributeName == "nil") {
                const QByteArrayView Flag = Value.trimmed();
                Element.Nil = Flag == "true" || Flag == "1";
            }
        }

        qsizetype ChildElements = 0;
        for (pugi::xml_node Child = Node.first_child(); Child; Child = Child.next_sibling())
            ChildElements += Child.type() == pugi::node_element;
        Element.Children.reserve(ChildElements);
        QByteArrayView Text;
        QByteArray Joined;
        int Pieces = 0;
        for (pugi::xml_node Child = Node.first_child(); Child; Child = Child.next_sibling()) {
            const pugi::xml_node_type Type = Child.type();
            if (Type == pugi::node_element) {
                Element.Children.append(ReadElement(Child, Depth + 1));
            } else if ((Type == pugi::node_pcdata || Type == pugi::node_cdata)
                && Element.Children.isEmpty()) {
                const QByteArrayView Piece(Child.value());
                if (++Pieces == 1) {
                    Text = Piece;
                } else {
                    if (Pieces == 2)
                        Joined = Text.toByteArray();
                    Joined.append(Piece);
                }
            }
        }
        if (Element.Children.isEmpty() && Pieces > 1) {
            FText->Joined.push_back(std::move(Joined));
            Text = FText->Joined.back();
        }
        Element.Content = Element.Children.isEmpty() ? Text : QByteArrayView();
        RestoreScope(ScopeMark);
        return Element;
    }

    void CollectIds(const TSoapElement& Element)
    {
        if (!Element.Id.isEmpty() && !FIds.contains(Element.Id))
            FIds.insert(Element.Id, &Element);
        for (const TSoapElement& Child : Element.Children)
            CollectIds(Child);
    }

    // A copy of Element with every reference below it replaced by its target; the copy keeps
    // the name of the referring element. Elements and text are counted as they are copied, so
    // that references cannot make the message grow beyond its bounds.
    TSoapElement Resolve(const TSoapElement& Element, int Depth)
    {
        if (Depth > FLimits.MaxDepth)
            Fail(QStringLiteral("příliš hluboké vnoření odkazů"));
        if (++FCount > FMaxResolved)
            Fail(FCount > FLimits.MaxElements
                    ? QStringLiteral("příliš mnoho prvků")
                    : QStringLiteral("příliš mnoho prvků po rozvinutí odkazů"));
        const TSoapElement* Source = &Element;
        for (int Hops = 0; !Source->Href.isEmpty(); ++Hops) {
            const TSoapElement* Target = FIds.value(Source->Href, nullptr);
            if (Target == nullptr)
                Fail(QStringLiteral("odkaz #%1 nemá cíl").arg(Source->Href.left(64)));
            if (Hops > FLimits.MaxDepth)
                Fail(QStringLiteral("příliš dlouhý řetěz odkazů"));
            Source = Target;
        }
        FResolvedText += Source->Content.size();
        if (FResolvedText > FMaxResolvedText)
            Fail(QStringLiteral("příliš mnoho textu po rozvinutí odkazů"));
        TSoapElement Result;
        Result.Name = Element.Name;
        Result.NamespaceUri = Element.NamespaceUri;
        Result.Content = Source->Content;
        Result.Nil = Source->Nil;
        Result.Message = FText;
        Result.Children.reserve(Source->Children.size());
        for (const TSoapElement& Child : Source->Children)
            Result.Children.append(Resolve(Child, Depth + 1));
        return Result;
    }

    std::shared_ptr<TMessageText> FText;
    const TSoapReadLimits& FLimits;
    qsizetype FStart = 0;  // where the document starts in the buffer (after a byte-order mark)
    qint64 FCount = 0;
    qint64 FMaxResolved = 0;
    qint64 FResolvedText = 0;
    qint64 FMaxResolvedText = 0;
    bool FSawHref = false;
    std::unordered_map<std::string_view, QString> FStrings;  // keys point into the buffer
    std::unordered_map<std::string_view, std::string_view> FScope;  // namespace by prefix
    std::vector<std::pair<std::string_view, std::optional<std::string_view>>> FUndo;
    QHash<QString, const TSoapElement*> FIds;  // points into the envelope tree being resolved
};

TSoapValue ElementValue(const TSoapElement& Element, TSoapType Type, const TSoapEnumInfo* Info)
{
    if (Element.Nil)
        return TSoapValue::Zero(Type, Info);
    if (Type == stStringArray) {
        QStringList Items;
        Items.reserve(Element.Children.size());
        for (const TSoapElement& Item : Element.Children) {
            if (!Item.Children.isEmpty())
                throw ESoapError(QStringLiteral("položka pole řetězců obsahuje vnořené prvky"));
            Items.append(Item.Nil ? QString() : Item.Text());
        }
        return TSoapValue::Strings(std::move(Items));
    }
    if (!Element.Children.isEmpty())
        throw ESoapError(
            QStringLiteral("hodnota typu %1 obsahuje vnořené prvky").arg(SoapTypeName(Type, Info)));
    return TSoapValue::FromUtf8(Type, Info, Element.Content);
}

TSoapValue ParamValue(
    const TSoapElement& Element, const QString& What, TSoapType Type, const TSoapEnumInfo* Info)
{
    try {
        return ElementValue(Element, Type, Info);
    } catch (const ESoapError& Error) {
        throw ESoapError(QStringLiteral("%1: %2").arg(What, Error.Message()));
    }
}

bool IsOutputName(const TSoapOperation& Operation, QStringView Name)
{
    for (const TSoapParamInfo& Param : Operation.Params)
        if (IsOutputParam(Param.Kind)
            && Name.compare(QLatin1StringView(Param.Name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString ChildText(const TSoapElement& Element, QStringView Name)
{
    const TSoapElement* Child = Element.Child(Name);
    return Child != nullptr ? Child->Text().trimmed() : QString();
}

}  // namespace

const TSoapElement* TSoapElement::Child(QStringView ChildName) const
{
    for (const TSoapElement& Element : Children)
        if (Element.Name.compare(ChildName, Qt::CaseInsensitive) == 0)
            return &Element;
    return nullptr;
}

TSoapElement ReadSoapBodyEntry(QByteArray Xml, const TSoapReadLimits& Limits)
{
    if (Xml.size() > Limits.MaxBytes)
        throw ESoapError(QStringLiteral("Zpráva SOAP je delší než %1 bajtů.").arg(Limits.MaxBytes));
    return TEnvelopeReader(std::move(Xml), Limits).ReadBodyEntry();
}

void ThrowIfSoapFault(const TSoapElement& Entry, const QString& Operation)
{
    if (Entry.Name.compare(u"Fault", Qt::CaseInsensitive) != 0)
        return;
    QString Code = ChildText(Entry, u"faultcode");
    QString Text = ChildText(Entry, u"faultstring");
    if (const TSoapElement* Code12 = Entry.Child(u"Code"); Code.isEmpty() && Code12 != nullptr)
        Code = ChildText(*Code12, u"Value");
    if (const TSoapElement* Reason = Entry.Child(u"Reason"); Text.isEmpty() && Reason != nullptr)
        Text = ChildText(*Reason, u"Text");
    throw ESoapFault(Code, Text, Operation);
}

TSoapValue ReadSoapResponse(QByteArray Xml, const TSoapOperation& Operation, TSoapArgs& Args,
    const TSoapReadLimits& Limits)
{
    CheckArgCount(Operation, Args);
    const TSoapElement Entry = ReadSoapBodyEntry(std::move(Xml), Limits);
    const QLatin1StringView OperationName(Operation.Name);
    ThrowIfSoapFault(Entry, OperationName.toString());
    for (size_t Index = 0; Index < Operation.Params.size(); ++Index) {
        const TSoapParamInfo& Param = Operation.Params[Index];
        if (!IsOutputParam(Param.Kind))
            continue;
        const TSoapElement* Element = Entry.Child(QString::fromLatin1(Param.Name));
        if (Element == nullptr)
            throw ESoapError(QStringLiteral("Odpověď serveru na %1 neobsahuje parametr %2.")
                                 .arg(OperationName, QLatin1StringView(Param.Name)));
        Args[Index] = ParamValue(*Element,
            QStringLiteral("Odpověď serveru na %1, parametr %2")
                .arg(OperationName, QLatin1StringView(Param.Name)),
            Param.Type, Param.Enum);
    }
    if (Operation.ResultType == stVoid)
        return TSoapValue();
    const TSoapElement* Result = Entry.Child(u"return");
    for (qsizetype Index = 0; Result == nullptr && Index < Entry.Children.size(); ++Index)
        if (!IsOutputName(Operation, Entry.Children[Index].Name))
            Result = &Entry.Children[Index];
    if (Result == nullptr)
        throw ESoapError(
            QStringLiteral("Odpověď serveru na %1 neobsahuje výsledek.").arg(OperationName));
    return ParamValue(*Result, QStringLiteral("Odpověď serveru na %1, výsledek").arg(OperationName),
        Operation.ResultType, Operation.ResultEnum);
}

TSoapArgs ReadSoapArguments(const TSoapElement& Entry, const TSoapOperation& Operation)
{
    TSoapArgs Args;
    Args.reserve(Operation.Params.size());
    const QLatin1StringView OperationName(Operation.Name);
    for (const TSoapParamInfo& Param : Operation.Params) {
        if (!IsInputParam(Param.Kind)) {
            Args.push_back(TSoapValue::Zero(Param.Type, Param.Enum));
            continue;
        }
        const TSoapElement* Element = Entry.Child(QString::fromLatin1(Param.Name));
        if (Element == nullptr)
            throw ESoapError(QStringLiteral("Požadavek %1 neobsahuje parametr %2.")
                                 .arg(OperationName, QLatin1StringView(Param.Name)));
        Args.push_back(ParamValue(*Element,
            QStringLiteral("Požadavek %1, parametr %2")
                .arg(OperationName, QLatin1StringView(Param.Name)),
            Param.Type, Param.Enum));
    }
    return Args;
}

QByteArray WriteSoapRequest(
    const QString& Namespace, const TSoapOperation& Operation, const TSoapArgs& Args)
{
    CheckArgCount(Operation, Args);
    QByteArray Out;
    Out.reserve(1024);
    Out.append(kEnvelopeStart).append("<NS1:").append(Operation.Name).append(" xmlns:NS1=\"");
    AppendEscaped(Out, Namespace);
    Out.append("\">");
    for (size_t Index = 0; Index < Operation.Params.size(); ++Index)
        if (IsInputParam(Operation.Params[Index].Kind))
            AppendParam(Out, Operation.Params[Index], Args[Index]);
    Out.append("</NS1:").append(Operation.Name).append('>').append(kEnvelopeEnd);
    return Out;
}

QByteArray WriteSoapResponse(const QString& Namespace, const TSoapOperation& Operation,
    const TSoapArgs& Args, const TSoapValue& Result)
{
    CheckArgCount(Operation, Args);
    QByteArray Out;
    Out.reserve(1024);
    Out.append(kEnvelopeStart)
        .append("<NS1:")
        .append(Operation.Name)
        .append("Response xmlns:NS1=\"");
    AppendEscaped(Out, Namespace);
    Out.append("\">");
    if (Operation.ResultType != stVoid) {
        const TSoapParamInfo ResultInfo {
            "return", pkOut, Operation.ResultType, Operation.ResultEnum, ""};
        AppendParam(Out, ResultInfo, Result);
    }
    for (size_t Index = 0; Index < Operation.Params.size(); ++Index)
        if (IsOutputParam(Operation.Params[Index].Kind))
            AppendParam(Out, Operation.Params[Index], Args[Index]);
    Out.append("</NS1:").append(Operation.Name).append("Response>").append(kEnvelopeEnd);
    return Out;
}

QByteArray WriteSoapFault(const QString& FaultCode, const QString& FaultString)
{
    QByteArray Out(kEnvelopeStart);
    Out.append("<SOAP-ENV:Fault><faultcode>");
    AppendEscaped(Out, FaultCode);
    Out.append("</faultcode><faultstring>");
    AppendEscaped(Out, FaultString);
    Out.append("</faultstring></SOAP-ENV:Fault>").append(kEnvelopeEnd);
    return Out;
}
