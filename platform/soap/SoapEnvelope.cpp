#include "platform/soap/SoapEnvelope.h"

#include "foundation/TextForms.h"
#include "foundation/Utf8.h"
#include "platform/soap/SoapEncoding.h"
#include "platform/soap/SoapError.h"

#include <QHash>

#include <expat.h>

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

// ---- writing ------------------------------------------------------------------------------

constexpr char kEnvelopeStart[]
    = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
      "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""
      " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
      " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
      " xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\">"
      "<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">";
constexpr char kEnvelopeEnd[] = "</SOAP-ENV:Body></SOAP-ENV:Envelope>";

[[noreturn]] void ThrowNotXmlChar(char32_t Code)
{
    throw ESoapError(QStringLiteral("Text obsahuje znak U+%1, který nelze přenést v XML.")
                         .arg(QString::number(uint(Code), 16).toUpper().rightJustified(4, u'0')));
}

// Units of text looked at together for a plain block (see AppendEscaped).
constexpr qsizetype kPlainBlock = 32;

// Whether the kPlainBlock units at Pos are all plain: printable ASCII (DEL included) that XML
// leaves as it is, each written as its own byte. Free of branches, so that it compiles to a few
// vector operations.
bool IsPlainBlock(const char16_t* Pos)
{
    unsigned Other = 0;
    for (qsizetype Index = 0; Index < kPlainBlock; ++Index) {
        const char16_t Unit = Pos[Index];
        Other |= unsigned(Unit - 0x20U > 0x5FU) | unsigned(Unit == u'&') | unsigned(Unit == u'<')
            | unsigned(Unit == u'>') | unsigned(Unit == u'"');
    }
    return Other == 0;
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
        // Long texts are mostly plain (Base64 data, names, numbers): a block of plain units is
        // narrowed at once; a block with any other unit goes unit by unit.
        if (End - Pos >= kPlainBlock && IsPlainBlock(Pos)) {
            if (Used > qsizetype(sizeof Chunk) - kPlainBlock) {
                Out.append(Chunk, Used);
                Used = 0;
            }
            for (qsizetype Index = 0; Index < kPlainBlock; ++Index)
                Chunk[Used + Index] = char(Pos[Index]);
            Used += kPlainBlock;
            Pos += kPlainBlock;
            continue;
        }
        const char16_t* const BlockEnd = Pos + std::min<qsizetype>(End - Pos, kPlainBlock);
        while (Pos < BlockEnd) {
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

bool IsXmlBlank(char Char)
{
    return Char == ' ' || Char == '\t' || Char == '\r' || Char == '\n';
}

// The UTF-16 units of UTF-8 text: one for each byte that starts a character, one more for each
// that starts a character beyond the basic plane.
qsizetype Utf16Units(const char* Text, qsizetype Size)
{
    qsizetype Units = 0;
    for (qsizetype At = 0; At < Size; ++At) {
        const auto Byte = quint8(Text[At]);
        Units += int((Byte & 0xC0) != 0x80) + int(Byte >= 0xF0);
    }
    return Units;
}

// The texts of a message's elements in UTF-8, in blocks that never move: every element read from
// the message points into them and shares them. The text of the element opened last grows at the
// end of the last block.
class TMessageText
{
public:
    // Starts the text of an element.
    void Begin() { FStart = FUsed; }
    void Append(const char* Data, qsizetype Size)
    {
        if (FCapacity - FUsed < Size)
            Grow(Size);
        std::memcpy(FBlock + FUsed, Data, std::size_t(Size));
        FUsed += Size;
    }
    // Drops the text begun last: its element is no leaf.
    void Drop() { FUsed = FStart; }
    // The room of the blocks kept.
    qint64 Bytes() const { return FBytes; }
    // Ends the text begun last and returns it.
    QByteArrayView End()
    {
        const QByteArrayView Text(FBlock + FStart, FUsed - FStart);
        FStart = FUsed;
        return Text;
    }

private:
    // A block of room for the open text and Size more bytes; the open text moves to it.
    void Grow(qsizetype Size)
    {
        // Blocks grow from a small first one to a megabyte: a short message takes little room.
        constexpr qsizetype kFirstBlockBytes = 512;
        constexpr qsizetype kBlockBytes = qsizetype(1) << 20;
        const qsizetype Open = FUsed - FStart;
        const qsizetype Capacity
            = std::max({kFirstBlockBytes, std::min(kBlockBytes, 2 * FCapacity), 2 * (Open + Size)});
        // Not value-initialised: only the bytes written are touched.
        std::unique_ptr<char[]> Block(new char[std::size_t(Capacity)]);
        if (Open > 0)
            std::memcpy(Block.get(), FBlock + FStart, std::size_t(Open));
        // A block that held only the open text is of no more use.
        if (FStart == 0 && !FBlocks.empty()) {
            FBlocks.pop_back();
            FBytes -= FCapacity;
        }
        FBlock = Block.get();
        FBlocks.push_back(std::move(Block));
        FCapacity = Capacity;
        FBytes += Capacity;
        FStart = 0;
        FUsed = Open;
    }

    std::vector<std::unique_ptr<char[]>> FBlocks;
    char* FBlock = nullptr;  // the last block
    qsizetype FCapacity = 0;
    qsizetype FUsed = 0;
    qsizetype FStart = 0;  // where the open text starts in the last block
    qint64 FBytes = 0;
};

}  // namespace

// The parse of a message: expat, given UTF-8 (a message in another encoding is decoded piece by
// piece first), builds the tree of elements as its events come; each character is counted against
// the bound of the field it belongs to as it is converted.
struct TSoapAnswerParse::TImpl
{
    struct TFrame
    {
        TSoapElement Element;
        size_t ScopeMark = 0;  // the namespace declarations before this element's
        qsizetype Field = -1;  // the frame of the field this element belongs to; -1: none
        qsizetype Counted = 0;  // the characters of the field (the field's own frame)
        qsizetype Bound = -1;
        TSoapRefusal::TKind Kind = TSoapRefusal::rkField;
        qsizetype Children = 0;
        bool Body = false;  // the envelope's body
        bool Entry = false;  // the body's first entry, no fault
    };

    TImpl(const TSoapReadLimits& Limits, const TSoapTextBounds& Bounds)
        : FLimits(Limits)
        , FBounds(Bounds)
        , FByteBound(Bounds.Bytes)
        , FText(std::make_shared<TMessageText>())
    {
    }
    ~TImpl()
    {
        if (FParser != nullptr)
            XML_ParserFree(FParser);
    }
    TImpl(const TImpl&) = delete;
    TImpl& operator=(const TImpl&) = delete;

    bool Ended() const { return FFailure || FRefusal; }

    bool Feed(QByteArrayView Piece)
    {
        if (Ended())
            return false;
        FBytes += Piece.size();
        if (!CheckBytes())
            return false;
        if (FParser != nullptr)
            return Decode(Piece, false);
        // The first bytes are held until they tell the encoding (a whole message at once is not).
        if (!FHead.isEmpty() || !HeadKnown(Piece)) {
            FHead.append(Piece);
            if (!HeadKnown(FHead))
                return true;
        }
        const QByteArray Held = std::exchange(FHead, QByteArray());
        const QByteArrayView First = Held.isEmpty() ? Piece : QByteArrayView(Held);
        return Start(First) && Decode(First.sliced(FSkip), false);
    }

    TSoapElement Finish()
    {
        if (!Ended()) {
            if (FParser == nullptr) {
                const QByteArray Held = std::exchange(FHead, QByteArray());
                if (Start(Held))
                    Decode(QByteArrayView(Held).sliced(FSkip), false);
            }
            if (!Ended() && !FSawRoot && !FNonBlank)
                Fail(QStringLiteral("zpráva je prázdná"));
            if (!Ended())
                Decode(QByteArrayView(), true);
        }
        if (FRefusal)
            throw ESoapError(RefusalText(*FRefusal));
        if (FFailure)
            throw ESoapError(*FFailure);
        if (!FEnvelope)
            throw ESoapError(Failure(QStringLiteral("zpráva neobsahuje žádný prvek")));
        const TSoapElement* Body = FEnvelope->Child(u"Body");
        if (Body == nullptr)
            throw ESoapError(Failure(QStringLiteral("chybí prvek Body")));
        if (Body->Children.isEmpty())
            throw ESoapError(Failure(QStringLiteral("prvek Body je prázdný")));
        if (!FSawHref)
            return Body->Children.first();
        CollectIds(*Body);
        FMaxResolved = std::min<qint64>(FLimits.MaxElements, qint64(FLimits.MaxExpansion) * FCount + 1024);
        FMaxResolvedText = qint64(FLimits.MaxExpansion) * FParsed + (qint64(1) << 20);
        FCount = 0;
        // The entry's fields are counted again as references put them together: a fault's texts
        // together, else each child of the entry.
        const TSoapElement& Entry = Body->Children.first();
        if (Entry.Name.compare(u"Fault", Qt::CaseInsensitive) == 0) {
            TResolvedField Fault {FBounds.Fault, TSoapRefusal::rkFault, Entry.Name};
            return Resolve(Entry, 1, &Fault);
        }
        return Resolve(Entry, 1, nullptr);
    }

    static QString Failure(const QString& Reason)
    {
        return QStringLiteral("Neplatná zpráva SOAP: %1.").arg(Reason);
    }

    static QString RefusalText(const TSoapRefusal& Refusal)
    {
        const QString Bound = FormatNumber(double(Refusal.Bound), 0, false);
        switch (Refusal.Kind) {
        case TSoapRefusal::rkBytes:
            return QStringLiteral("Zpráva SOAP je delší než %1 bajtů.").arg(Bound);
        case TSoapRefusal::rkFault:
            return QStringLiteral(
                "Zpráva SOAP byla odmítnuta: text chyby má více znaků, než smí mít (nejvýše %1).")
                .arg(Bound);
        case TSoapRefusal::rkElements:
            return QStringLiteral(
                "Zpráva SOAP byla odmítnuta: má více prvků, než smí mít (nejvýše %1).")
                .arg(Bound);
        case TSoapRefusal::rkNames:
            return QStringLiteral(
                "Zpráva SOAP byla odmítnuta: názvy jejích prvků, atributů a jmenných prostorů "
                "mají více znaků, než smí mít (nejvýše %1).")
                .arg(Bound);
        case TSoapRefusal::rkText:
            return QStringLiteral(
                "Zpráva SOAP byla odmítnuta: její text má více znaků, než smí mít (nejvýše %1).")
                .arg(Bound);
        case TSoapRefusal::rkField:
            break;
        }
        return QStringLiteral(
            "Zpráva SOAP byla odmítnuta: text prvku %1 má více znaků, než smí mít (nejvýše %2).")
            .arg(Refusal.Field, Bound);
    }

    // ---- the bytes

    // The bound of the bytes is of an answer in single bytes: UTF-16 writes each character in
    // twice its bytes at most, UTF-32 in four times them.
    bool CheckBytes()
    {
        if (FByteBound < 0 || FBytes <= FByteBound * FUnitBytes)
            return true;
        Refuse({TSoapRefusal::rkBytes, QString(), FByteBound * FUnitBytes});
        return false;
    }

    // The most of the first bytes that tell the encoding: a declaration that ends later names none.
    static constexpr qsizetype kLongestHead = 4096;

    // Whether the first bytes tell the encoding: a byte-order mark or the first character, and
    // the XML declaration whole when there is one.
    static bool HeadKnown(QByteArrayView Head)
    {
        const QByteArrayView Declaration("<?xml");
        const bool MayDeclare = Head.size() < Declaration.size() && Declaration.startsWith(Head);
        return (Head.size() >= 4 && !MayDeclare && (!Head.startsWith(Declaration) || Head.contains("?>")))
            || Head.size() > kLongestHead;
    }

    // Decides the encoding from the first bytes (SoapEncoding.h) and starts the parser. A
    // byte-order mark is skipped.
    bool Start(QByteArrayView Head)
    {
        TSoapEncodingKind Kind = sekUtf8;
        if (const std::optional<TSoapHeadEncoding> Marked = SoapEncodingOfHead(Head)) {
            Kind = Marked->Kind;
            FSkip = Marked->Skip;
        } else if (Head.startsWith("<?xml")) {
            // Whatever pieces the head came in: only its first kLongestHead bytes are looked at.
            const QByteArrayView Look = Head.first(std::min(Head.size(), kLongestHead));
            const QByteArrayView Declaration
                = Look.first(std::max<qsizetype>(Look.indexOf("?>"), 0));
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
                const std::optional<TSoapEncodingKind> Named = SoapEncodingNamed(Name);
                if (!Named) {
                    Fail(QStringLiteral("chybný zápis XML (neznámé kódování %1)")
                             .arg(QString::fromLatin1(
                                 Name.first(std::min<qsizetype>(Name.size(), 40)))));
                    return false;
                }
                Kind = *Named;
            }
        }
        FUnitBytes = SoapEncodingUnitBytes(Kind);
        if (Kind != sekUtf8)
            FDecoder.emplace(Kind);
        // The encoding given here overrides the declared one: the parser is given UTF-8 only.
        FParser = XML_ParserCreate("UTF-8");
        if (FParser == nullptr)
            throw ESoapError(Failure(QStringLiteral("nedostatek paměti")));
        XML_SetUserData(FParser, this);
        XML_SetParamEntityParsing(FParser, XML_PARAM_ENTITY_PARSING_NEVER);
        XML_SetElementHandler(FParser, OnStart, OnEnd);
        XML_SetCharacterDataHandler(FParser, OnCharacters);
        XML_SetStartDoctypeDeclHandler(FParser, OnDoctype);
        XML_SetCommentHandler(FParser, OnComment);
        XML_SetProcessingInstructionHandler(FParser, OnInstruction);
        XML_SetDefaultHandlerExpand(FParser, OnOther);
        // The bytes' bound is now that of the encoding's units.
        return CheckBytes();
    }

    // Decodes the next bytes of a message that is not in UTF-8 to UTF-8, a part at a time, and
    // parses them. The characters before a byte that the encoding cannot read are parsed first,
    // so that whatever they break comes first, as it would in any other pieces.
    bool Decode(QByteArrayView Bytes, bool Final)
    {
        if (!FDecoder)
            return Parse(Bytes, Final);
        constexpr qsizetype kDecodedAtOnce = qsizetype(64) << 10;
        do {
            const QByteArrayView Part = Bytes.first(std::min(Bytes.size(), kDecodedAtOnce));
            Bytes = Bytes.sliced(Part.size());
            const bool Last = Final && Bytes.isEmpty();
            FDecoded.resize(0);  // keeps its room
            const bool Read = FDecoder->Decode(Part, Last, FDecoded);
            FHeldDecoded = std::max<qint64>(FHeldDecoded, FDecoded.capacity());
            if (!Parse(FDecoded, Last && Read))
                return false;
            if (!Read) {
                Fail(QStringLiteral("chybný zápis XML (text neodpovídá svému kódování)"));
                return false;
            }
        } while (!Bytes.isEmpty());
        return true;
    }

    bool Parse(QByteArrayView Bytes, bool Final)
    {
        constexpr qsizetype kMostAtOnce = qsizetype(1) << 30;  // what an int counts, and more
        do {
            const QByteArrayView Part = Bytes.first(std::min(Bytes.size(), kMostAtOnce));
            Bytes = Bytes.sliced(Part.size());
            if (!FSawRoot && !FNonBlank)
                FNonBlank = !std::all_of(Part.begin(), Part.end(), IsXmlBlank);
            FPiece = Part;
            FPieceAt = FParsed;
            const XML_Status Status
                = XML_Parse(FParser, Part.data(), int(Part.size()), Final && Bytes.isEmpty());
            FParsed += Part.size();
            if (Status != XML_STATUS_OK) {
                if (!Ended())
                    FFailure = ParserFailure(Final && Bytes.isEmpty());
                return false;
            }
            if (Ended())
                return false;
            // A piece of markup that the parser holds until its end has come.
            if (FParsed - FEventEnd > FLimits.MaxMarkupBytes) {
                FailLongMarkup();
                return false;
            }
        } while (!Bytes.isEmpty());
        return true;
    }

    // Why the parser stopped, in the console's words (the parser's own are English).
    QString ParserFailure(bool Final)
    {
        const qint64 At = XML_GetCurrentByteIndex(FParser);
        const bool Known = At >= FPieceAt && At < FPieceAt + FPiece.size();
        const char Byte = Known ? FPiece[At - FPieceAt] : 0;
        // The last byte before the failure that is not blank.
        char Before = 0;
        for (qint64 Back = At - 1; Known && Back >= FPieceAt && Before == 0; --Back)
            Before = IsXmlBlank(FPiece[Back - FPieceAt]) ? 0 : FPiece[Back - FPieceAt];
        QString What;
        switch (XML_GetErrorCode(FParser)) {
        case XML_ERROR_NO_ELEMENTS:
        case XML_ERROR_UNCLOSED_TOKEN:
        case XML_ERROR_PARTIAL_CHAR:
        case XML_ERROR_UNCLOSED_CDATA_SECTION:
            if (Final)
                return FailureAt(QStringLiteral("zpráva je neúplná"));
            break;
        case XML_ERROR_TAG_MISMATCH:
            What = QStringLiteral("koncová značka neodpovídá počáteční");
            break;
        case XML_ERROR_DUPLICATE_ATTRIBUTE:
            What = QStringLiteral("atribut je uveden dvakrát");
            break;
        case XML_ERROR_UNDEFINED_ENTITY:
        case XML_ERROR_BAD_CHAR_REF:
        case XML_ERROR_RECURSIVE_ENTITY_REF:
        case XML_ERROR_BINARY_ENTITY_REF:
        case XML_ERROR_ATTRIBUTE_EXTERNAL_ENTITY_REF:
            What = QStringLiteral("neplatný odkaz na znak nebo entitu");
            break;
        case XML_ERROR_JUNK_AFTER_DOC_ELEMENT:
            What = Byte == '<' ? QStringLiteral("za kořenovým prvkem je další prvek")
                               : QStringLiteral("text mimo kořenový prvek");
            break;
        case XML_ERROR_MISPLACED_XML_PI:
            What = QStringLiteral("chybná instrukce pro zpracování");
            break;
        case XML_ERROR_NO_MEMORY:
            What = QStringLiteral("nedostatek paměti");
            break;
        case XML_ERROR_INCORRECT_ENCODING:
        case XML_ERROR_UNKNOWN_ENCODING:
            What = QStringLiteral("text neodpovídá svému kódování");
            break;
        default:
            break;
        }
        if (What.isEmpty() && Known) {
            const auto Code = quint8(Byte);
            if (Code >= 0x80)
                What = QStringLiteral("text není platné UTF-8");
            else if (Code < 0x20 && !IsXmlBlank(Byte))
                What = QStringLiteral("nedovolený znak U+%1").arg(QString::number(Code, 16).toUpper().rightJustified(4, u'0'));
            else if (Byte == '&')
                What = QStringLiteral("neplatný odkaz na znak nebo entitu");
            else if (Before == '=' || Byte == '=')
                What = QStringLiteral("chybný atribut");
        }
        return FailureAt(What.isEmpty() ? QStringLiteral("chybný zápis XML")
                                        : QStringLiteral("chybný zápis XML (%1)").arg(What));
    }

    // A failure where the parser stands, named by line and column.
    QString FailureAt(const QString& Reason) const
    {
        return QStringLiteral("Neplatná zpráva SOAP: %1 (řádek %2, sloupec %3).")
            .arg(Reason)
            .arg(quint64(XML_GetCurrentLineNumber(FParser)))
            .arg(quint64(XML_GetCurrentColumnNumber(FParser)) + 1);
    }

    void Fail(const QString& Reason)
    {
        if (!Ended())
            FFailure = FParser != nullptr ? FailureAt(Reason) : Failure(Reason);
        if (FParser != nullptr)
            XML_StopParser(FParser, XML_FALSE);
    }

    void FailLongMarkup()
    {
        Fail(QStringLiteral("značka nebo odkaz je delší než %1 bajtů")
                 .arg(FormatNumber(double(FLimits.MaxMarkupBytes), 0, false)));
    }

    void Refuse(const TSoapRefusal& Refusal)
    {
        if (!Ended())
            FRefusal = Refusal;
        if (FParser != nullptr)
            XML_StopParser(FParser, XML_FALSE);
    }

    // ---- the parser's events

    static TImpl& Of(void* UserData) { return *static_cast<TImpl*>(UserData); }

    // Notes an event; a piece of markup longer than allowed fails the message.
    bool Event(bool Markup)
    {
        if (Ended())
            return false;
        const qint64 Size = XML_GetCurrentByteCount(FParser);
        FEventEnd = std::max<qint64>(FEventEnd, XML_GetCurrentByteIndex(FParser) + Size);
        if (Markup && Size > FLimits.MaxMarkupBytes) {
            FailLongMarkup();
            return false;
        }
        return true;
    }

    // Counts Units characters of the field that Frame belongs to, or outside every field, and
    // those of the answer (a fault's texts aside); false when they break a bound.
    bool Count(const TFrame& Frame, qsizetype Units)
    {
        if (Frame.Field >= 0) {
            TFrame& Field = FFrames[std::size_t(Frame.Field)];
            Field.Counted += Units;
            if (Field.Bound >= 0 && Field.Counted > Field.Bound) {
                Refuse({Field.Kind, Field.Element.Name, Field.Bound});
                return false;
            }
            if (Field.Kind == TSoapRefusal::rkFault)
                return true;
        }
        return Add(FTextCount, Units, FBounds.Text, TSoapRefusal::rkText);
    }

    // Adds Count to Counted; false, the answer refused, when that breaks Bound.
    bool Add(qint64& Counted, qint64 Count, qsizetype Bound, TSoapRefusal::TKind Kind)
    {
        Counted += Count;
        if (Bound < 0 || Counted <= Bound)
            return true;
        Refuse({Kind, QString(), Bound});
        return false;
    }

    static void OnCharacters(void* UserData, const XML_Char* Text, int Size)
    {
        TImpl& Parse = Of(UserData);
        if (!Parse.Event(false) || Parse.FFrames.empty())
            return;
        const TFrame& Frame = Parse.FFrames.back();
        if (!Parse.Count(Frame, Utf16Units(Text, Size)))
            return;
        if (Frame.Children == 0)
            Parse.FText->Append(Text, Size);
    }

    static void OnStart(void* UserData, const XML_Char* Name, const XML_Char** Attributes)
    {
        TImpl& Parse = Of(UserData);
        if (Parse.Event(true))
            Parse.StartElement(Name, Attributes);
    }

    static void OnEnd(void* UserData, const XML_Char*)
    {
        TImpl& Parse = Of(UserData);
        if (Parse.Event(true))
            Parse.EndElement();
    }

    static void OnDoctype(void* UserData, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        TImpl& Parse = Of(UserData);
        if (Parse.Event(true))
            Parse.Fail(QStringLiteral("DTD není dovoleno"));
    }

    static void OnComment(void* UserData, const XML_Char*) { Of(UserData).Event(true); }
    static void OnInstruction(void* UserData, const XML_Char*, const XML_Char*) { Of(UserData).Event(true); }
    static void OnOther(void* UserData, const XML_Char*, int) { Of(UserData).Event(true); }

    static std::pair<std::string_view, std::string_view> SplitName(std::string_view Name)
    {
        const size_t Colon = Name.find(':');
        if (Colon == std::string_view::npos)
            return {std::string_view(), Name};
        return {Name.substr(0, Colon), Name.substr(Colon + 1)};
    }

    // Names and namespaces repeat: each distinct one is made a QString once, and kept. A new
    // namespace counts among the names (a local name is counted in its element's name).
    const QString& Intern(std::string_view Text, bool Namespace = false)
    {
        FKey.assign(Text);
        auto It = FStrings.find(FKey);
        if (It == FStrings.end()) {
            It = FStrings.emplace(FKey, QString::fromUtf8(Text.data(), qsizetype(Text.size())))
                     .first;
            FHeldNames += qint64(Text.size()) + 2 * It->second.size();
            if (Namespace)
                Add(FNameCount, It->second.size(), FBounds.Names, TSoapRefusal::rkNames);
        }
        return It->second;
    }

    // Counts an element about to be built, at an element's size; false, the answer refused and
    // the element not built, when it would break the bound of the elements.
    bool Built()
    {
        if (FBounds.Elements >= 0 && FBuilt >= FBounds.Elements) {
            Refuse({TSoapRefusal::rkElements, QString(), FBounds.Elements});
            return false;
        }
        ++FBuilt;
        FHeldElements += qint64(sizeof(TSoapElement));
        return true;
    }

    void Declare(std::string_view Prefix, std::string_view Uri)
    {
        const std::string Key(Prefix);
        const auto It = FScope.find(Key);
        if (It == FScope.end()) {
            FUndo.push_back({Key, std::nullopt});
            FScope.emplace(Key, std::string(Uri));
        } else {
            FUndo.push_back({Key, It->second});
            It->second = std::string(Uri);
        }
    }

    void RestoreScope(size_t Mark)
    {
        while (FUndo.size() > Mark) {
            auto& [Prefix, Uri] = FUndo.back();
            if (Uri)
                FScope[Prefix] = std::move(*Uri);
            else
                FScope.erase(Prefix);
            FUndo.pop_back();
        }
    }

    // The namespace of a prefix ("" for the default namespace); null, the message failed, for an
    // undeclared prefix.
    const std::string* NamespaceOf(std::string_view Prefix)
    {
        static const std::string kXml = "http://www.w3.org/XML/1998/namespace";
        static const std::string kNone;
        if (Prefix == "xml")
            return &kXml;
        FKey.assign(Prefix);
        const auto It = FScope.find(FKey);
        if (It != FScope.end())
            return &It->second;
        if (Prefix.empty())
            return &kNone;
        Fail(QStringLiteral("chybný zápis XML (předpona jmenného prostoru %1 není deklarována)")
                 .arg(QString::fromUtf8(Prefix.data(), qsizetype(Prefix.size()))));
        return nullptr;
    }

    void StartElement(const char* Name, const char** Attributes)
    {
        const qsizetype Index = qsizetype(FFrames.size());
        if (Index + 1 > FLimits.MaxDepth) {
            Fail(QStringLiteral("příliš hluboké vnoření prvků"));
            return;
        }
        if (++FCount > FLimits.MaxElements) {
            Fail(QStringLiteral("příliš mnoho prvků"));
            return;
        }
        // The parser keeps each new name of an element or an attribute: every one is counted.
        qint64 Names = Utf16Units(Name, qsizetype(std::strlen(Name)));
        for (const char** Attribute = Attributes; *Attribute != nullptr; Attribute += 2)
            Names += Utf16Units(Attribute[0], qsizetype(std::strlen(Attribute[0])));
        if (!Add(FNameCount, Names, FBounds.Names, TSoapRefusal::rkNames) || !Built())
            return;
        if (Index > 0 && FFrames.back().Children++ == 0)
            FText->Drop();
        TFrame Frame;
        Frame.ScopeMark = FUndo.size();
        for (const char** Attribute = Attributes; *Attribute != nullptr; Attribute += 2) {
            const std::string_view AttributeName = Attribute[0];
            if (AttributeName == "xmlns")
                Declare(std::string_view(), Attribute[1]);
            else if (AttributeName.starts_with("xmlns:"))
                Declare(AttributeName.substr(6), Attribute[1]);
        }
        const auto [Prefix, Local] = SplitName(Name);
        TSoapElement& Element = Frame.Element;
        Element.Message = FText;
        Element.Name = Intern(Local);
        const std::string* Namespace = NamespaceOf(Prefix);
        if (Namespace == nullptr)
            return;
        Element.NamespaceUri = Intern(*Namespace, true);
        if (Ended())
            return;
        for (const char** Attribute = Attributes; *Attribute != nullptr; Attribute += 2) {
            const auto [AttributePrefix, AttributeName] = SplitName(Attribute[0]);
            if (AttributePrefix == "xmlns" || (AttributePrefix.empty() && AttributeName == "xmlns"))
                continue;
            if (!AttributePrefix.empty() && NamespaceOf(AttributePrefix) == nullptr)
                return;
            const QByteArrayView Value(Attribute[1]);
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
        if (Index == 0) {
            FSawRoot = true;
            if (Element.Name.compare(u"Envelope", Qt::CaseInsensitive) != 0) {
                Fail(QStringLiteral("kořenový prvek %1 není Envelope").arg(Element.Name));
                return;
            }
        } else {
            // Where the element stands: which field its text belongs to.
            const TFrame& Parent = FFrames.back();
            const auto OwnField = [&](qsizetype Bound, TSoapRefusal::TKind Kind) {
                Frame.Field = Index;
                Frame.Bound = Bound;
                Frame.Kind = Kind;
            };
            if (Index == 1 && !FSawBody && Element.Name.compare(u"Body", Qt::CaseInsensitive) == 0) {
                Frame.Body = FSawBody = true;
            } else if (Parent.Body && Parent.Children == 1
                && Element.Name.compare(u"Fault", Qt::CaseInsensitive) == 0) {
                OwnField(FBounds.Fault, TSoapRefusal::rkFault);
                // A fault's answer has the bound of a fault's, whatever the operation's is.
                if (FBounds.FaultBytes >= 0)
                    FByteBound = FBounds.FaultBytes;
                if (!CheckBytes())
                    return;
            } else if (Parent.Body || Parent.Entry) {
                OwnField(FBounds.Field, TSoapRefusal::rkField);
                Frame.Entry = Parent.Body && Parent.Children == 1;
            } else {
                Frame.Field = Parent.Field;
            }
        }
        FFrames.push_back(std::move(Frame));
        FText->Begin();
        const TSoapElement& Pushed = FFrames.back().Element;
        Count(FFrames.back(), Pushed.Id.size() + Pushed.Href.size());
    }

    void EndElement()
    {
        TFrame Frame = std::move(FFrames.back());
        FFrames.pop_back();
        Frame.Element.Content = Frame.Children == 0 ? FText->End() : QByteArrayView();
        RestoreScope(Frame.ScopeMark);
        if (FFrames.empty())
            FEnvelope = std::move(Frame.Element);
        else
            FFrames.back().Element.Children.append(std::move(Frame.Element));
    }

    // ---- references

    [[noreturn]] static void Throw(const QString& Reason) { throw ESoapError(Failure(Reason)); }

    void CollectIds(const TSoapElement& Element)
    {
        if (!Element.Id.isEmpty() && !FIds.contains(Element.Id))
            FIds.insert(Element.Id, &Element);
        for (const TSoapElement& Child : Element.Children)
            CollectIds(Child);
    }

    // A field as references put it together, and its bound.
    struct TResolvedField
    {
        qsizetype Bound = -1;
        TSoapRefusal::TKind Kind = TSoapRefusal::rkField;
        QString Name;
        qsizetype Counted = 0;
    };

    [[noreturn]] void ThrowRefused(const TSoapRefusal& Refusal)
    {
        Refuse(Refusal);
        throw ESoapError(RefusalText(*FRefusal));
    }

    // A copy of Element with every reference below it replaced by its target; the copy keeps
    // the name of the referring element. Elements and text are counted as they are copied, so
    // that references cannot make the message grow beyond its bounds: the copies count among the
    // elements the parse builds, and the text of each field (Field, none for the entry, whose
    // children are fields each) against the field's bound.
    TSoapElement Resolve(const TSoapElement& Element, int Depth, TResolvedField* Field)
    {
        if (Depth > FLimits.MaxDepth)
            Throw(QStringLiteral("příliš hluboké vnoření odkazů"));
        if (++FCount > FMaxResolved)
            Throw(FCount > FLimits.MaxElements
                    ? QStringLiteral("příliš mnoho prvků")
                    : QStringLiteral("příliš mnoho prvků po rozvinutí odkazů"));
        if (!Built())
            throw ESoapError(RefusalText(*FRefusal));
        const TSoapElement* Source = &Element;
        for (int Hops = 0; !Source->Href.isEmpty(); ++Hops) {
            const TSoapElement* Target = FIds.value(Source->Href, nullptr);
            if (Target == nullptr)
                Throw(QStringLiteral("odkaz #%1 nemá cíl").arg(Source->Href.left(64)));
            if (Hops > FLimits.MaxDepth)
                Throw(QStringLiteral("příliš dlouhý řetěz odkazů"));
            Source = Target;
        }
        FResolvedText += Source->Content.size();
        if (FResolvedText > FMaxResolvedText)
            Throw(QStringLiteral("příliš mnoho textu po rozvinutí odkazů"));
        if (Field != nullptr && Field->Bound >= 0) {
            Field->Counted += Utf16Units(Source->Content.data(), Source->Content.size());
            if (Field->Counted > Field->Bound)
                ThrowRefused({Field->Kind, Field->Name, Field->Bound});
        }
        TSoapElement Result;
        Result.Name = Element.Name;
        Result.NamespaceUri = Element.NamespaceUri;
        Result.Content = Source->Content;
        Result.Nil = Source->Nil;
        Result.Message = FText;
        Result.Children.reserve(Source->Children.size());
        for (const TSoapElement& Child : Source->Children) {
            if (Field != nullptr) {
                Result.Children.append(Resolve(Child, Depth + 1, Field));
                continue;
            }
            TResolvedField Own {FBounds.Field, TSoapRefusal::rkField, Child.Name};
            Result.Children.append(Resolve(Child, Depth + 1, &Own));
        }
        return Result;
    }

    const TSoapReadLimits FLimits;
    const TSoapTextBounds FBounds;
    qsizetype FByteBound;  // of the answer's bytes: of a fault's once it shows to be one
    std::shared_ptr<TMessageText> FText;
    XML_Parser FParser = nullptr;
    QByteArray FHead;  // the first bytes, until they tell the encoding
    qsizetype FSkip = 0;  // of the first bytes: a byte-order mark
    std::optional<TSoapDecoder> FDecoder;  // none: the message is UTF-8
    QByteArray FDecoded;  // the last part decoded
    qint64 FHeldDecoded = 0;  // the most room that FDecoded took
    int FUnitBytes = 4;  // of the encoding's units; the widest until the encoding is known
    qint64 FBytes = 0;  // the message's bytes so far
    qint64 FParsed = 0;  // the bytes given to the parser (UTF-8)
    qint64 FEventEnd = 0;  // where the parser's last event ended, among them
    QByteArrayView FPiece;  // what the parser is given now, for the words of a failure
    qint64 FPieceAt = 0;
    bool FNonBlank = false;  // a byte other than a blank came before the root element
    bool FSawRoot = false;
    bool FSawBody = false;
    bool FSawHref = false;
    std::optional<QString> FFailure;
    std::optional<TSoapRefusal> FRefusal;
    std::vector<TFrame> FFrames;  // the elements open now, the root first
    std::optional<TSoapElement> FEnvelope;
    std::string FKey;  // a name being looked up
    std::unordered_map<std::string, QString> FStrings;
    std::unordered_map<std::string, std::string> FScope;  // namespace by prefix
    std::vector<std::pair<std::string, std::optional<std::string>>> FUndo;
    qint64 FCount = 0;
    qint64 FBuilt
        = 0;  // the elements built: of the message, and their copies where references lead
    qint64 FTextCount = 0;  // the characters of the message but a fault's texts
    qint64 FNameCount
        = 0;  // the characters of its elements' and attributes' names and its namespaces
    qint64 FHeldElements = 0;  // the bytes of the elements built
    qint64 FHeldNames = 0;  // the bytes of the names and namespaces kept
    qint64 FMaxResolved = 0;
    qint64 FResolvedText = 0;
    qint64 FMaxResolvedText = 0;
    QHash<QString, const TSoapElement*> FIds;  // points into the envelope tree being resolved
};

TSoapAnswerParse::TSoapAnswerParse(const TSoapReadLimits& Limits, const TSoapTextBounds& Bounds)
    : FImpl(std::make_unique<TImpl>(Limits, Bounds))
{
}

TSoapAnswerParse::~TSoapAnswerParse() = default;

bool TSoapAnswerParse::Feed(QByteArrayView Piece)
{
    return FImpl->Feed(Piece);
}

const std::optional<TSoapRefusal>& TSoapAnswerParse::Refusal() const
{
    return FImpl->FRefusal;
}

qint64 TSoapAnswerParse::HeldBytes() const
{
    return FImpl->FText->Bytes() + FImpl->FHeldElements + FImpl->FHeldNames
        + FImpl->FHead.capacity() + FImpl->FHeldDecoded;
}

TSoapElement TSoapAnswerParse::Finish()
{
    return FImpl->Finish();
}

namespace {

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
    TSoapAnswerParse Parse(Limits);
    Parse.Feed(Xml);
    return Parse.Finish();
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
    return ReadSoapResponse(ReadSoapBodyEntry(std::move(Xml), Limits), Operation, Args);
}

TSoapValue ReadSoapResponse(const TSoapElement& Entry, const TSoapOperation& Operation, TSoapArgs& Args)
{
    CheckArgCount(Operation, Args);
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
