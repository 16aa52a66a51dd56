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
// The longest piece of markup of an answer (a tag with its attributes).
constexpr qsizetype kMaxAnswerMarkupBytes = qsizetype(64) << 10;
// What the transport receives of any answer.
constexpr qsizetype kMaxAnswerBytes = qsizetype(256) << 20;

}  // namespace

qsizetype AnswerByteBound(const TSoapOperation& Operation, const TAnswerTextBound* Bound)
{
    const qsizetype Text = Bound == nullptr ? 0 : (Bound->Reason ? kMaxReasonReceived : Bound->MaxLength);
    qsizetype Bytes = kAnswerEnvelopeBytes;
    const auto Add = [&](TSoapType Type) {
        if (Type == stVoid)
            return;
        if (Type == stBytes || Type == stStringArray || (Type == stString && Bound == nullptr))
            Bytes = kMaxAnswerBytes;
        else
            Bytes += Type == stString ? kBytesPerCharacter * Text : kAnswerValueBytes;
    };
    Add(Operation.ResultType);
    for (const TSoapParamInfo& Param : Operation.Params) {
        if (IsOutputParam(Param.Kind))
            Add(Param.Type);
    }
    return std::min(Bytes, kMaxAnswerBytes);
}

std::shared_ptr<TSoapAnswerParse> AnswerParse(const TSoapOperation& Operation, const TAnswerTextBound* Bound)
{
    TSoapTextBounds Bounds;
    Bounds.Field = Bound == nullptr ? -1 : (Bound->Reason ? kMaxReasonReceived : Bound->MaxLength);
    Bounds.Fault = kMaxFaultReceived;
    Bounds.Bytes = AnswerByteBound(Operation, Bound);
    Bounds.FaultBytes = std::min(kAnswerEnvelopeBytes + kBytesPerCharacter * kMaxFaultReceived, kMaxAnswerBytes);
    // No tag of an answer comes near it: an attribute far past its bound ends there.
    TSoapReadLimits Limits;
    Limits.MaxMarkupBytes = kMaxAnswerMarkupBytes;
    return std::make_shared<TSoapAnswerParse>(Limits, Bounds);
}

void ThrowAnswerRefused(const TSoapOperation& Operation, const TSoapRefusal& Refusal)
{
    const QString Name = QLatin1StringView(Operation.Name).toString();
    const QString Bound = FormatNumber(double(Refusal.Bound), 0, false);
    switch (Refusal.Kind) {
    case TSoapRefusal::rkBytes:
        throw ESoapError(QStringLiteral("Odpověď serveru na %1 je delší, než smí být (nejvýše %2 bajtů).").arg(Name, Bound));
    case TSoapRefusal::rkFault:
        throw ESoapError(QStringLiteral("Odpověď serveru na %1, chybové hlášení: text má více znaků, než smí mít (nejvýše %2).")
                             .arg(Name, Bound));
    case TSoapRefusal::rkField:
        break;
    }
    throw ESoapError(QStringLiteral("Odpověď serveru na %1, %2: text má více znaků, než smí mít (nejvýše %3).")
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
