#include "platform/soap/SoapEnvelope.h"

#include "platform/soap/SoapError.h"

#include <QHash>
#include <QXmlStreamReader>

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

bool IsXmlChar(char32_t Code)
{
    return Code == 0x9 || Code == 0xA || Code == 0xD || (Code >= 0x20 && Code <= 0xD7FF)
        || (Code >= 0xE000 && Code <= 0xFFFD) || (Code >= 0x10000 && Code <= 0x10FFFF);
}

// Appends Text escaped for element content or a double-quoted attribute value.
void AppendEscaped(QByteArray& Out, QStringView Text)
{
    qsizetype RunStart = 0;
    auto Flush = [&](qsizetype End) {
        if (End > RunStart)
            Out.append(Text.sliced(RunStart, End - RunStart).toUtf8());
    };
    for (qsizetype Pos = 0; Pos < Text.size(); ++Pos) {
        const char16_t Unit = Text[Pos].unicode();
        const char* Escape = nullptr;
        switch (Unit) {
        case u'&':
            Escape = "&amp;";
            break;
        case u'<':
            Escape = "&lt;";
            break;
        case u'>':
            Escape = "&gt;";
            break;
        case u'"':
            Escape = "&quot;";
            break;
        case u'\r':
            Escape = "&#13;";
            break;
        default:
            break;
        }
        if (Escape != nullptr) {
            Flush(Pos);
            Out.append(Escape);
            RunStart = Pos + 1;
            continue;
        }
        char32_t Code = Unit;
        if (QChar::isHighSurrogate(Unit) && Pos + 1 < Text.size()
            && QChar::isLowSurrogate(Text[Pos + 1].unicode())) {
            ++Pos;
            continue;
        }
        if (!IsXmlChar(Code))
            throw ESoapError(
                QStringLiteral("Text obsahuje znak U+%1, který nelze přenést v XML.")
                    .arg(QString::number(uint(Code), 16).toUpper().rightJustified(4, u'0')));
    }
    Flush(Text.size());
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

// ---- reading ------------------------------------------------------------------------------

class TEnvelopeReader
{
public:
    TEnvelopeReader(const QByteArray& Xml, const TSoapReadLimits& Limits)
        : FReader(Xml)
        , FLimits(Limits)
    {
    }

    TSoapElement ReadBodyEntry()
    {
        if (!NextStart())
            Fail(QStringLiteral("zpráva neobsahuje žádný prvek"));
        if (FReader.name().compare(u"Envelope", Qt::CaseInsensitive) != 0)
            Fail(QStringLiteral("kořenový prvek %1 není Envelope").arg(FReader.name()));
        TSoapElement Envelope = ReadElement(1);
        while (!FReader.atEnd())
            Next();
        FParsing = false;
        const TSoapElement* Body = Envelope.Child(u"Body");
        if (Body == nullptr)
            Fail(QStringLiteral("chybí prvek Body"));
        if (Body->Children.isEmpty())
            Fail(QStringLiteral("prvek Body je prázdný"));
        if (!FSawHref)
            return Body->Children.first();
        CollectIds(*Body);
        FCount = 0;
        return Resolve(Body->Children.first(), 1);
    }

private:
    [[noreturn]] void Fail(const QString& Reason)
    {
        if (!FParsing)
            throw ESoapError(QStringLiteral("Neplatná zpráva SOAP: %1.").arg(Reason));
        throw ESoapError(QStringLiteral("Neplatná zpráva SOAP: %1 (řádek %2, sloupec %3).")
                             .arg(Reason)
                             .arg(FReader.lineNumber())
                             .arg(FReader.columnNumber()));
    }

    [[noreturn]] void FailOnReaderError()
    {
        if (FReader.error() == QXmlStreamReader::PrematureEndOfDocumentError)
            Fail(FReader.lineNumber() <= 1 && FReader.characterOffset() == 0
                    ? QStringLiteral("zpráva je prázdná")
                    : QStringLiteral("zpráva je neúplná"));
        Fail(QStringLiteral("chybný zápis XML (%1)").arg(FReader.errorString()));
    }

    // The next token; a DTD or a reading error ends the reading.
    QXmlStreamReader::TokenType Next()
    {
        const QXmlStreamReader::TokenType Token = FReader.readNext();
        if (Token == QXmlStreamReader::DTD)
            Fail(QStringLiteral("DTD není dovoleno"));
        if (Token == QXmlStreamReader::Invalid)
            FailOnReaderError();
        return Token;
    }

    // Advances to the next start element; false at the end of the text.
    bool NextStart()
    {
        while (!FReader.atEnd())
            if (Next() == QXmlStreamReader::StartElement)
                return true;
        return false;
    }

    void CountElement()
    {
        if (++FCount > FLimits.MaxElements)
            Fail(QStringLiteral("příliš mnoho prvků"));
    }

    // Reads the element at the current start tag up to its end tag.
    TSoapElement ReadElement(int Depth)
    {
        if (Depth > FLimits.MaxDepth)
            Fail(QStringLiteral("příliš hluboké vnoření prvků"));
        CountElement();
        TSoapElement Element;
        Element.Name = FReader.name().toString();
        Element.NamespaceUri = FReader.namespaceUri().toString();
        for (const QXmlStreamAttribute& Attribute : FReader.attributes()) {
            const QStringView Name = Attribute.name();
            const QStringView Value = Attribute.value();
            if (Name == u"id") {
                Element.Id = Value.toString();
            } else if (Name == u"href" || Name == u"ref") {
                Element.Href = (Value.startsWith(u'#') ? Value.sliced(1) : Value).toString();
                FSawHref = true;
            } else if (Name == u"nil") {
                Element.Nil = Value.trimmed() == u"true" || Value.trimmed() == u"1";
            }
        }
        while (!FReader.atEnd()) {
            switch (Next()) {
            case QXmlStreamReader::StartElement:
                Element.Children.append(ReadElement(Depth + 1));
                break;
            case QXmlStreamReader::Characters:
                Element.Text.append(FReader.text());
                break;
            case QXmlStreamReader::EndElement:
                if (!Element.Children.isEmpty())
                    Element.Text.clear();
                return Element;
            default:
                break;
            }
        }
        Fail(QStringLiteral("zpráva je neúplná"));
    }

    void CollectIds(const TSoapElement& Element)
    {
        if (!Element.Id.isEmpty() && !FIds.contains(Element.Id))
            FIds.insert(Element.Id, &Element);
        for (const TSoapElement& Child : Element.Children)
            CollectIds(Child);
    }

    // A copy of Element with every reference below it replaced by its target; the copy keeps
    // the name of the referring element.
    TSoapElement Resolve(const TSoapElement& Element, int Depth)
    {
        if (Depth > FLimits.MaxDepth)
            Fail(QStringLiteral("příliš hluboké vnoření odkazů"));
        CountElement();
        const TSoapElement* Source = &Element;
        for (int Hops = 0; !Source->Href.isEmpty(); ++Hops) {
            const TSoapElement* Target = FIds.value(Source->Href, nullptr);
            if (Target == nullptr)
                Fail(QStringLiteral("odkaz #%1 nemá cíl").arg(Source->Href));
            if (Hops > FLimits.MaxDepth)
                Fail(QStringLiteral("příliš dlouhý řetěz odkazů"));
            Source = Target;
        }
        TSoapElement Result;
        Result.Name = Element.Name;
        Result.NamespaceUri = Element.NamespaceUri;
        Result.Text = Source->Text;
        Result.Nil = Source->Nil;
        Result.Children.reserve(Source->Children.size());
        for (const TSoapElement& Child : Source->Children)
            Result.Children.append(Resolve(Child, Depth + 1));
        return Result;
    }

    QXmlStreamReader FReader;
    const TSoapReadLimits& FLimits;
    qsizetype FCount = 0;
    bool FSawHref = false;
    bool FParsing = true;  // failures while parsing name the position in the text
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
            Items.append(Item.Nil ? QString() : Item.Text);
        }
        return TSoapValue::Strings(std::move(Items));
    }
    if (!Element.Children.isEmpty())
        throw ESoapError(
            QStringLiteral("hodnota typu %1 obsahuje vnořené prvky").arg(SoapTypeName(Type, Info)));
    return TSoapValue::FromText(Type, Info, Element.Text);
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
    return Child != nullptr ? Child->Text.trimmed() : QString();
}

}  // namespace

const TSoapElement* TSoapElement::Child(QStringView ChildName) const
{
    for (const TSoapElement& Element : Children)
        if (Element.Name.compare(ChildName, Qt::CaseInsensitive) == 0)
            return &Element;
    return nullptr;
}

TSoapElement ReadSoapBodyEntry(const QByteArray& Xml, const TSoapReadLimits& Limits)
{
    if (Xml.size() > Limits.MaxBytes)
        throw ESoapError(QStringLiteral("Zpráva SOAP je delší než %1 bajtů.").arg(Limits.MaxBytes));
    return TEnvelopeReader(Xml, Limits).ReadBodyEntry();
}

void ThrowIfSoapFault(const TSoapElement& Entry)
{
    if (Entry.Name.compare(u"Fault", Qt::CaseInsensitive) != 0)
        return;
    QString Code = ChildText(Entry, u"faultcode");
    QString Text = ChildText(Entry, u"faultstring");
    if (const TSoapElement* Code12 = Entry.Child(u"Code"); Code.isEmpty() && Code12 != nullptr)
        Code = ChildText(*Code12, u"Value");
    if (const TSoapElement* Reason = Entry.Child(u"Reason"); Text.isEmpty() && Reason != nullptr)
        Text = ChildText(*Reason, u"Text");
    if (Text.isEmpty())
        Text = QStringLiteral("Server ohlásil chybu SOAP %1 bez popisu.").arg(Code);
    throw ESoapFault(Code, Text);
}

TSoapValue ReadSoapResponse(const QByteArray& Xml, const TSoapOperation& Operation, TSoapArgs& Args,
    const TSoapReadLimits& Limits)
{
    CheckArgCount(Operation, Args);
    const TSoapElement Entry = ReadSoapBodyEntry(Xml, Limits);
    ThrowIfSoapFault(Entry);
    const QLatin1StringView OperationName(Operation.Name);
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
