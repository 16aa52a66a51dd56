// The parse of an answer as it arrives against the parse of the whole answer: fed in pieces with
// bounds on its fields, an answer is refused exactly when the converted text of some field is past
// that field's bound, and otherwise reads the same elements as the whole answer read at once.
// The converted texts are counted here by another reader (QXmlStreamReader), so that the counting
// is checked against a conversion it does not share.
//
// Input: a byte for the size of the pieces, a byte for the bound of a field, a byte for the bound
// of a fault's texts, then the answer.
#include "platform/soap/SoapEnvelope.h"
#include "platform/soap/SoapError.h"

#include <QXmlStreamReader>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

struct TOracleField
{
    qsizetype Units = 0;
    qsizetype Bound = 0;
};

// The characters of each field of Answer as QXmlStreamReader converts them (their character data
// and the values of their kept attributes); none when it cannot read the answer.
std::optional<std::vector<TOracleField>> OracleFields(
    const QByteArray& Answer, qsizetype FieldBound, qsizetype FaultBound)
{
    struct TOpen
    {
        qsizetype Field = -1;
        bool Body = false;
        bool Entry = false;
        qsizetype Children = 0;
    };
    std::vector<TOracleField> Fields;
    std::vector<TOpen> Open;
    bool SawBody = false;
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
                    Fields.push_back({0, FaultBound});
                } else if (Parent.Body || Parent.Entry) {
                    Element.Field = qsizetype(Fields.size());
                    Fields.push_back({0, FieldBound});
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
            if (Element.Field >= 0)
                Fields[std::size_t(Element.Field)].Units += Id.size() + Href.size();
            Open.push_back(Element);
        } else if (Token == QXmlStreamReader::EndElement) {
            Open.pop_back();
        } else if (Token == QXmlStreamReader::Characters && !Open.empty() && Open.back().Field >= 0) {
            Fields[std::size_t(Open.back().Field)].Units += Reader.text().size();
        }
    }
    if (Reader.hasError())
        return std::nullopt;
    return Fields;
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    if (Size < 3)
        return 0;
    const qsizetype Piece = 1 + Data[0] % 64;
    TSoapTextBounds Bounds;
    Bounds.Field = Data[1];
    Bounds.Fault = Data[2];
    const QByteArray Answer(reinterpret_cast<const char*>(Data + 3), qsizetype(Size - 3));

    std::optional<TSoapElement> Whole;
    try {
        Whole = ReadSoapBodyEntry(Answer);
    } catch (const ESoapError&) {
    }

    TSoapAnswerParse Parse({}, Bounds);
    bool Stopped = false;
    for (qsizetype From = 0; From < Answer.size() && !Stopped; From += Piece)
        Stopped = !Parse.Feed(QByteArrayView(Answer).sliced(From, std::min(Piece, Answer.size() - From)));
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
    if (!Whole) {
        // An answer that cannot be read whole cannot be read in pieces either.
        if (Pieces)
            Broken("an answer unreadable whole was read in pieces");
        return 0;
    }
    const auto Fields = OracleFields(Answer, Bounds.Field, Bounds.Fault);
    if (Fields) {
        qsizetype Past = -1;  // the first field past its bound
        for (std::size_t Index = 0; Index < Fields->size() && Past < 0; ++Index)
            Past = (*Fields)[Index].Units > (*Fields)[Index].Bound ? qsizetype(Index) : -1;
        if ((Past >= 0) != Refused)
            Broken(Refused ? "refused, though no field is past its bound" : "a field past its bound was taken", Past);
    }
    if (!Refused && !Pieces)
        Broken("an answer read whole was not read in pieces");
    if (!Refused && !SameElements(*Whole, *Pieces))
        Broken("the pieces read other elements than the whole answer");
    return 0;
}
