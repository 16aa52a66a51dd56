#include "console/soap/AnswerBounds.h"

#include "foundation/TextForms.h"
#include "foundation/TextRules.h"
#include "platform/soap/SoapError.h"

#include <algorithm>
#include <utility>

namespace {

// Text cut to Length units, a surrogate pair never split, with a note of its whole length.
QString CutWithNote(const QString& Text, qsizetype Length)
{
    if (Text.size() <= Length)
        return Text;
    qsizetype Kept = Length;
    if (Text[Kept - 1].isHighSurrogate())
        --Kept;
    return Text.left(Kept)
        + QStringLiteral("… (zkráceno, text má %1 znaků)").arg(FormatNumber(double(Text.size()), 0, false));
}

qsizetype TextLength(const TSoapValue& Value)
{
    if (Value.Type() == stString)
        return Value.AsString().size();
    qsizetype Length = 0;
    for (const QString& Item : Value.AsStrings())
        Length += Item.size();
    return Length;
}

// The field of Operation's answer that a refused text is of: a var or out parameter by its name,
// else the result.
QString FieldName(const TSoapOperation& Operation, const QString& Element)
{
    for (const TSoapParamInfo& Param : Operation.Params) {
        const QLatin1StringView Name(Param.Name);
        if (IsOutputParam(Param.Kind) && Element.compare(Name, Qt::CaseInsensitive) == 0)
            return QStringLiteral("parametr %1").arg(Name);
    }
    return QStringLiteral("výsledek");
}

// The bytes of an answer besides its texts, and those of one text's character at most.
constexpr qsizetype kAnswerEnvelopeBytes = qsizetype(64) << 10;
constexpr qsizetype kAnswerValueBytes = qsizetype(1) << 10;
constexpr qsizetype kBytesPerCharacter = 8;
// The characters of an answer besides its texts (blanks between its elements, a header), and
// those of one value that is no text at most.
constexpr qsizetype kAnswerEnvelopeCharacters = qsizetype(64) << 10;
constexpr qsizetype kAnswerValueCharacters = qsizetype(1) << 10;
// The elements of an answer besides its values' (the envelope, its header, body and entry), and
// the characters of its texts' bound that allow one element more: an element costs the parse
// about 250 bytes, a character about 4 (as received, converted and made a value), and following
// references may copy an element once more. A string array's items are elements: at its bound's
// items (ServerLists.h) a list holds a tenth of what this allows.
constexpr qsizetype kAnswerEnvelopeElements = 1024;
constexpr qsizetype kCharactersPerElement = 128;
// The characters of the names that the tags of an answer give (elements', attributes',
// namespaces') for each element that it may have: an item of a string array has 12 ("item",
// "xsi:type"), the envelope's few elements have a few hundred together.
constexpr qsizetype kNameCharactersPerElement = 16;
// The longest piece of markup of an answer (a tag with its attributes).
constexpr qsizetype kMaxAnswerMarkupBytes = qsizetype(64) << 10;
// What the transport receives of any answer.
constexpr qsizetype kMaxAnswerBytes = qsizetype(256) << 20;

// What the values of an answer to Operation whose texts have Bound may hold.
struct TAnswerValues
{
    qsizetype Texts = 0;  // the characters of its texts (each at its bound)
    qsizetype Others = 0;  // its values that are no text (numbers, dates, enumerations)
    bool Array = false;  // a string array among them: its items are not bounded by their characters
    bool Unbounded = false;  // bytes, or a text without a bound, among them
};

TAnswerValues AnswerValues(const TSoapOperation& Operation, const TAnswerTextBound* Bound)
{
    const qsizetype Text
        = Bound == nullptr ? 0 : (Bound->Reason ? kMaxReasonReceived : Bound->MaxLength);
    TAnswerValues Values;
    const auto Add = [&](TSoapType Type) {
        if (Type == stVoid)
            return;
        const bool IsText = Type == stString || Type == stStringArray;
        if (Type == stBytes || (IsText && Bound == nullptr)) {
            Values.Unbounded = true;
        } else if (IsText) {
            Values.Texts += Text;
            Values.Array = Values.Array || Type == stStringArray;
        } else {
            ++Values.Others;
        }
    };
    Add(Operation.ResultType);
    for (const TSoapParamInfo& Param : Operation.Params) {
        if (IsOutputParam(Param.Kind))
            Add(Param.Type);
    }
    return Values;
}

}  // namespace

qsizetype AnswerByteBound(const TSoapOperation& Operation, const TAnswerTextBound* Bound)
{
    const TAnswerValues Values = AnswerValues(Operation, Bound);
    if (Values.Unbounded || Values.Array)
        return kMaxAnswerBytes;
    return std::min(kAnswerEnvelopeBytes + kBytesPerCharacter * Values.Texts
            + kAnswerValueBytes * Values.Others,
        kMaxAnswerBytes);
}

TSoapTextBounds AnswerTextBounds(const TSoapOperation& Operation, const TAnswerTextBound* Bound)
{
    const TAnswerValues Values = AnswerValues(Operation, Bound);
    TSoapTextBounds Bounds;
    Bounds.Field = Bound == nullptr ? -1 : (Bound->Reason ? kMaxReasonReceived : Bound->MaxLength);
    Bounds.Fault = kMaxFaultReceived;
    Bounds.Text = Values.Unbounded
        ? -1
        : kAnswerEnvelopeCharacters + Values.Texts + kAnswerValueCharacters * Values.Others;
    Bounds.Elements = kAnswerEnvelopeElements + Values.Texts / kCharactersPerElement;
    Bounds.Names = kNameCharactersPerElement * Bounds.Elements;
    Bounds.Bytes = AnswerByteBound(Operation, Bound);
    Bounds.FaultBytes
        = std::min(kAnswerEnvelopeBytes + kBytesPerCharacter * kMaxFaultReceived, kMaxAnswerBytes);
    return Bounds;
}

std::shared_ptr<TSoapAnswerParse> AnswerParse(
    const TSoapOperation& Operation, const TAnswerTextBound* Bound)
{
    // No tag of an answer comes near it: an attribute far past its bound ends there.
    TSoapReadLimits Limits;
    Limits.MaxMarkupBytes = kMaxAnswerMarkupBytes;
    return std::make_shared<TSoapAnswerParse>(Limits, AnswerTextBounds(Operation, Bound));
}

void ThrowAnswerRefused(const TSoapOperation& Operation, const TSoapRefusal& Refusal)
{
    const QString Name = QLatin1StringView(Operation.Name).toString();
    const QString Bound = FormatNumber(double(Refusal.Bound), 0, false);
    switch (Refusal.Kind) {
    case TSoapRefusal::rkBytes:
        throw ESoapError(
            QStringLiteral("Odpověď serveru na %1 je delší, než smí být (nejvýše %2 bajtů).")
                .arg(Name, Bound));
    case TSoapRefusal::rkFault:
        throw ESoapError(QStringLiteral(
            "Odpověď serveru na %1, chybové hlášení: text má více znaků, než smí mít (nejvýše %2).")
                             .arg(Name, Bound));
    case TSoapRefusal::rkText:
        throw ESoapError(
            QStringLiteral("Odpověď serveru na %1 má více znaků textu, než smí mít (nejvýše %2).")
                .arg(Name, Bound));
    case TSoapRefusal::rkElements:
        throw ESoapError(
            QStringLiteral("Odpověď serveru na %1 má více prvků, než smí mít (nejvýše %2).")
                .arg(Name, Bound));
    case TSoapRefusal::rkNames:
        throw ESoapError(QStringLiteral(
            "Odpověď serveru na %1 má v názvech prvků, atributů a jmenných prostorů více "
            "znaků, než smí mít (nejvýše %2).")
                             .arg(Name, Bound));
    case TSoapRefusal::rkField:
        break;
    }
    throw ESoapError(
        QStringLiteral("Odpověď serveru na %1, %2: text má více znaků, než smí mít (nejvýše %3).")
            .arg(Name, FieldName(Operation, Refusal.Field), Bound));
}

void CheckAnswerText(const QString& Operation, const QString& Where, const TSoapValue& Value,
    const TAnswerTextBound& Bound)
{
    if (Value.Type() != stString && Value.Type() != stStringArray)
        return;
    const QString Head = QStringLiteral("Odpověď serveru na %1, %2: ").arg(Operation, Where);
    if (const qsizetype Length = TextLength(Value); Length > Bound.MaxLength) {
        throw ESoapError(Head
            + QStringLiteral("text má %1 znaků, nejvýše smí mít %2.")
                  .arg(FormatNumber(double(Length), 0, false), FormatNumber(double(Bound.MaxLength), 0, false)));
    }
    if (!Bound.Name || Value.Type() != stString)
        return;
    const QString Text = Value.AsString();
    if (const qsizetype At = UnnameableCharAt(Text); At >= 0) {
        throw ESoapError(Head
            + QStringLiteral("text obsahuje znak %1, který název obsahovat nesmí.").arg(CharCodeText(Text[At])));
    }
}

TSoapValue CheckedAnswer(const TSoapOperation& Operation, const TAnswerTextBound* Bound,
    TSoapArgs& Args, const std::function<TSoapValue()>& Call)
{
    const QString Name = QLatin1StringView(Operation.Name).toString();
    TSoapValue Result;
    try {
        Result = Call();
    } catch (const ESoapFault& Fault) {
        if (Fault.FaultString().size() <= kMaxFaultTextLength && Fault.FaultCode().size() <= kMaxFaultCodeLength)
            throw;
        throw ESoapFault(CutWithNote(Fault.FaultCode(), kMaxFaultCodeLength),
            CutWithNote(Fault.FaultString(), kMaxFaultTextLength), Name);
    }
    if (!Bound)
        return Result;
    if (Bound->Reason) {
        // Cut for what is shown and logged; the result still decides.
        const auto Cut = [Bound](TSoapValue& Value) {
            if (Value.Type() == stString && Value.AsString().size() > Bound->MaxLength)
                Value = TSoapValue::String(CutWithNote(Value.AsString(), Bound->MaxLength));
        };
        for (std::size_t Index = 0; Index < Operation.Params.size() && Index < Args.size(); ++Index) {
            if (IsOutputParam(Operation.Params[Index].Kind))
                Cut(Args[Index]);
        }
        Cut(Result);
        return Result;
    }
    for (std::size_t Index = 0; Index < Operation.Params.size() && Index < Args.size(); ++Index) {
        const TSoapParamInfo& Param = Operation.Params[Index];
        if (IsOutputParam(Param.Kind))
            CheckAnswerText(Name, QStringLiteral("parametr %1").arg(QLatin1StringView(Param.Name)), Args[Index], *Bound);
    }
    CheckAnswerText(Name, QStringLiteral("výsledek"), Result, *Bound);
    return Result;
}
