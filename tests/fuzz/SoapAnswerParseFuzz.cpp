// The parse of an answer as it arrives against the parse of the whole answer: fed in pieces with
// bounds on its fields and on all its text, an answer is refused exactly when the converted text of
// some field (as it arrives, or as its references put it together), or all its text, is past its
// bound, and otherwise reads the same elements as the whole answer read at once. The converted
// texts are counted here by another reader (QXmlStreamReader), so that the counting is checked
// against a conversion it does not share.
//
// Every encoding the parse reads, each way a message may show it (SoapEncodingForms, so that an
// encoding added there is fuzzed here too), reads the same: the answer is written in each that can
// write it, and each reads as the answer does; one of them, or the answer as it came, is cut in
// two at every byte and fed a byte at a time, and reads as it does whole.
//
// Input: a byte for the size of the pieces, a byte for the bound of a field, a byte for the bound
// of a fault's texts, a byte for the bound of all the text (in 16 characters), a byte that picks
// the encoding cut at every byte, then the answer.
#include "platform/soap/SoapEncoding.h"
#include "platform/soap/SoapEnvelope.h"
#include "platform/soap/SoapError.h"

#include <QXmlStreamReader>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

namespace {

// The answers whose every cut is parsed: a cut costs a parse of the whole answer.
constexpr qsizetype kEveryCutBytes = 1024;
// The answers that are written in every encoding.
constexpr qsizetype kEveryFormBytes = 8192;

struct TOracleField
{
    qsizetype Units = 0;
    qsizetype Bound = 0;
    bool Fault = false;
};

struct TOracle
{
    std::vector<TOracleField> Fields;
    qsizetype Text = 0;  // all the characters but a fault's texts
};

// The characters of each field of Answer as QXmlStreamReader converts them (their character data
// and the values of their kept attributes), and of all its text; none when it cannot read it.
std::optional<TOracle> OracleFields(
    const QByteArray& Answer, qsizetype FieldBound, qsizetype FaultBound)
{
    struct TOpen
    {
        qsizetype Field = -1;
        bool Body = false;
        bool Entry = false;
        qsizetype Children = 0;
    };
    TOracle Oracle;
    std::vector<TOracleField>& Fields = Oracle.Fields;
    std::vector<TOpen> Open;
    bool SawBody = false;
    const auto Count = [&](qsizetype Field, qsizetype Units) {
        if (Field >= 0)
            Fields[std::size_t(Field)].Units += Units;
        if (Field < 0 || !Fields[std::size_t(Field)].Fault)
            Oracle.Text += Units;
    };
    QXmlStreamReader Reader(Answer);
    while (!Reader.atEnd()) {
        const QXmlStreamReader::TokenType Token = Reader.readNext();
        if (Token == QXmlStreamReader::StartElement) {
            TOpen Element;
            const QStringView Name = Reader.name();
            if (Open.size() == 1 && !SawBody && Name.compare(u"Body", Qt::CaseInsensitive) == 0) {
                Element.Body = SawBody = true;
            } else if (!Open.empty()) {
                TOpen& Parent = Open.back();
                const bool First = Parent.Body && Parent.Children == 0;
                if (First && Name.compare(u"Fault", Qt::CaseInsensitive) == 0) {
                    Element.Field = qsizetype(Fields.size());
                    Fields.push_back({0, FaultBound, true});
                } else if (Parent.Body || Parent.Entry) {
                    Element.Field = qsizetype(Fields.size());
                    Fields.push_back({0, FieldBound, false});
                    Element.Entry = First;
                } else {
                    Element.Field = Parent.Field;
                }
            }
            if (!Open.empty())
                ++Open.back().Children;
            QString Id, Href;
            for (const QXmlStreamAttribute& Attribute : Reader.attributes()) {
                const QStringView Qualified = Attribute.qualifiedName();
                if (Qualified == u"xmlns" || Qualified.startsWith(u"xmlns:"))
                    continue;
                const QStringView Local = Attribute.name();
                const QStringView Value = Attribute.value();
                if (Local == u"id")
                    Id = Value.toString();
                else if (Local == u"href" || Local == u"ref")
                    Href = (Value.startsWith(u'#') ? Value.sliced(1) : Value).toString();
            }
            Count(Element.Field, Id.size() + Href.size());
            Open.push_back(Element);
        } else if (Token == QXmlStreamReader::EndElement) {
            Open.pop_back();
        } else if (Token == QXmlStreamReader::Characters && !Open.empty()) {
            Count(Open.back().Field, Reader.text().size());
        }
    }
    if (Reader.hasError())
        return std::nullopt;
    return Oracle;
}

// Says which property broke, and stops.
[[noreturn]] void Broken(const char* What, qsizetype Detail = 0)
{
    std::fprintf(stderr, "SoapAnswerParseFuzz: %s (%lld)\n", What, static_cast<long long>(Detail));
    __builtin_trap();
}

bool SameElements(const TSoapElement& First, const TSoapElement& Second)
{
    if (First.Name != Second.Name || First.NamespaceUri != Second.NamespaceUri
        || First.Content != Second.Content || First.Nil != Second.Nil
        || First.Children.size() != Second.Children.size())
        return false;
    for (qsizetype Index = 0; Index < First.Children.size(); ++Index)
        if (!SameElements(First.Children[Index], Second.Children[Index]))
            return false;
    return true;
}

// The characters of Element's text and of every element below it.
qsizetype TextUnits(const TSoapElement& Element)
{
    qsizetype Units = Element.Text().size();
    for (const TSoapElement& Child : Element.Children)
        Units += TextUnits(Child);
    return Units;
}

// Whether a field of Entry, as its references put it together, is past its bound: a fault's
// texts together, else each child of the entry.
bool ResolvedPast(const TSoapElement& Entry, const TSoapTextBounds& Bounds)
{
    if (Entry.Name.compare(u"Fault", Qt::CaseInsensitive) == 0)
        return TextUnits(Entry) > Bounds.Fault;
    for (const TSoapElement& Child : Entry.Children)
        if (TextUnits(Child) > Bounds.Field)
            return true;
    return false;
}

// How a parse of a message ended.
struct TOutcome
{
    enum TState { osRead, osRefused, osFailed } State = osFailed;
    std::optional<TSoapElement> Entry;
};

bool SameOutcome(const TOutcome& First, const TOutcome& Second)
{
    return First.State == Second.State
        && (First.State != TOutcome::osRead || SameElements(*First.Entry, *Second.Entry));
}

// Parses Message in the pieces that Cuts ends (the last piece runs to its end).
TOutcome ParseIn(
    const QByteArray& Message, const TSoapTextBounds& Bounds, const std::vector<qsizetype>& Cuts)
{
    TSoapAnswerParse Parse({}, Bounds);
    qsizetype From = 0;
    bool Taking = true;
    for (const qsizetype Cut : Cuts) {
        if (Taking)
            Taking = Parse.Feed(QByteArrayView(Message).sliced(From, Cut - From));
        From = Cut;
    }
    if (Taking)
        Parse.Feed(QByteArrayView(Message).sliced(From));
    TOutcome Outcome;
    try {
        Outcome.Entry = Parse.Finish();
        Outcome.State = TOutcome::osRead;
    } catch (const ESoapError&) {
        Outcome.State = Parse.Refusal() ? TOutcome::osRefused : TOutcome::osFailed;
    }
    if (Outcome.State == TOutcome::osRead && Parse.Refusal())
        Broken("a refused answer was read");
    return Outcome;
}

// Message reads as Expected whole and, when Cut, cut in two at every byte (a short one) and fed a
// byte at a time.
void CheckCuts(
    const QByteArray& Message, const TSoapTextBounds& Bounds, const TOutcome& Expected, bool Cut)
{
    const qsizetype Size = Message.size();
    if (!SameOutcome(ParseIn(Message, Bounds, {}), Expected))
        Broken("an encoding reads otherwise than the answer", Size);
    if (!Cut)
        return;
    if (Size <= kEveryCutBytes) {
        for (qsizetype At = 1; At < Size; ++At)
            if (!SameOutcome(ParseIn(Message, Bounds, {At}), Expected))
                Broken("a cut reads otherwise than the whole", At);
    }
    std::vector<qsizetype> Bytes;
    for (qsizetype Cut = 1; Cut < Size; ++Cut)
        Bytes.push_back(Cut);
    if (!SameOutcome(ParseIn(Message, Bounds, Bytes), Expected))
        Broken("a byte at a time reads otherwise than the whole", Size);
}

// The answer written as Form shows it; none when its encoding cannot write it, or when the form
// cannot show it: the first bytes tell another encoding (a first character other than "<", a
// character U+0000 after it), or a declaration of its own would name one.
std::optional<QByteArray> Written(
    const TSoapEncodingForm& Form, const QString& Text, const QString& Rest)
{
    std::optional<QByteArray> Message;
    switch (Form.Mark) {
    case TSoapEncodingForm::emByteOrderMark:
        Message = SoapEncode(Form.Kind, QChar(0xFEFF) + Text);
        break;
    case TSoapEncodingForm::emFirstCharacter:
        Message = SoapEncode(Form.Kind, Text);
        break;
    case TSoapEncodingForm::emNone:
        if (!Rest.startsWith(u"<?xml"))
            Message = SoapEncode(Form.Kind, Rest);
        break;
    case TSoapEncodingForm::emDeclaration:
        Message = SoapEncode(Form.Kind,
            QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>")
                    .arg(QLatin1StringView(Form.Name))
                + Rest);
        break;
    }
    if (!Message)
        return std::nullopt;
    const std::optional<TSoapHeadEncoding> Told = SoapEncodingOfHead(*Message);
    const bool Marked = Form.Mark == TSoapEncodingForm::emByteOrderMark
        || Form.Mark == TSoapEncodingForm::emFirstCharacter;
    if (Marked != Told.has_value() || (Told && Told->Kind != Form.Kind))
        return std::nullopt;
    return Message;
}

// Writes the answer in every form that can write it; each must read as the answer read in UTF-8
// (marked, so that no declaration names another). The form that Pick picks (none: -1) is cut.
void CheckEncodings(const QByteArray& Answer, const TSoapTextBounds& Bounds, int Pick)
{
    QString Text = QString::fromUtf8(Answer);
    if (Text.toUtf8() != Answer)
        return;  // no UTF-8: it is parsed as it came only
    if (Text.startsWith(QChar(0xFEFF)))
        Text.remove(0, 1);
    // The answer after its declaration, for the forms that a declaration names.
    QString Rest = Text;
    if (const qsizetype End = Text.indexOf(u"?>"); Text.startsWith(u"<?xml") && End >= 0)
        Rest = Text.sliced(End + 2);
    const auto Marked = [](const QString& Unmarked) { return "\xEF\xBB\xBF" + Unmarked.toUtf8(); };
    const TOutcome Whole = ParseIn(Marked(Text), Bounds, {});
    const TOutcome Declared = ParseIn(Marked(Rest), Bounds, {});
    const std::span<const TSoapEncodingForm> Forms = SoapEncodingForms();
    const std::size_t Picked = Pick < 0 ? Forms.size() : std::size_t(Pick) % Forms.size();
    for (std::size_t Index = 0; Index < Forms.size(); ++Index) {
        const TSoapEncodingForm& Form = Forms[Index];
        const std::optional<QByteArray> Message = Written(Form, Text, Rest);
        if (!Message)
            continue;
        const bool ByDeclaration = Form.Mark == TSoapEncodingForm::emNone
            || Form.Mark == TSoapEncodingForm::emDeclaration;
        CheckCuts(*Message, Bounds, ByDeclaration ? Declared : Whole, Index == Picked);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    if (Size < 5)
        return 0;
    const qsizetype Piece = 1 + Data[0] % 64;
    TSoapTextBounds Bounds;
    Bounds.Field = Data[1];
    Bounds.Fault = Data[2];
    Bounds.Text = 16 * qsizetype(Data[3]);
    const std::uint8_t Pick = Data[4];
    const QByteArray Answer(reinterpret_cast<const char*>(Data + 5), qsizetype(Size - 5));

    std::optional<TSoapElement> Whole;
    try {
        Whole = ReadSoapBodyEntry(Answer);
    } catch (const ESoapError&) {
    }

    TSoapAnswerParse Parse({}, Bounds);
    bool Stopped = false;
    for (qsizetype From = 0; From < Answer.size() && !Stopped; From += Piece)
        Stopped = !Parse.Feed(
            QByteArrayView(Answer).sliced(From, std::min(Piece, Answer.size() - From)));
    std::optional<TSoapElement> Pieces;
    try {
        Pieces = Parse.Finish();
    } catch (const ESoapError& Error) {
        if (std::getenv("SOAP_FUZZ_SAY"))
            std::fprintf(stderr, "pieces: %s\n", Error.what());
    }
    const bool Refused = Parse.Refusal().has_value();
    if (Refused && Pieces)
        Broken("a refused answer was read");
    if (Answer.size() <= kEveryFormBytes) {
        const TOutcome Expected = ParseIn(Answer, Bounds, {});
        CheckCuts(Answer, Bounds, Expected, Pick % 2 == 0);
        CheckEncodings(Answer, Bounds, Pick % 2 == 0 ? -1 : Pick / 2);
    }
    if (!Whole) {
        // An answer that cannot be read whole cannot be read in pieces either.
        if (Pieces)
            Broken("an answer unreadable whole was read in pieces");
        return 0;
    }
    if (const auto Oracle = OracleFields(Answer, Bounds.Field, Bounds.Fault)) {
        qsizetype Past = -1;  // the first field past its bound
        for (std::size_t Index = 0; Index < Oracle->Fields.size() && Past < 0; ++Index)
            Past
                = Oracle->Fields[Index].Units > Oracle->Fields[Index].Bound ? qsizetype(Index) : -1;
        const bool TextPast = Oracle->Text > Bounds.Text;
        // Past none as it arrives, a field may be as its references put it together.
        const bool Expected = Past >= 0 || TextPast || ResolvedPast(*Whole, Bounds);
        if (Expected != Refused)
            Broken(Refused ? "refused, though no field is past its bound"
                           : "a field past its bound was taken",
                Past);
    }
    if (!Refused && !Pieces)
        Broken("an answer read whole was not read in pieces");
    if (!Refused && !SameElements(*Whole, *Pieces))
        Broken("the pieces read other elements than the whole answer");
    return 0;
}
