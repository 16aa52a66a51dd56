#include "console/soap/AnswerBounds.h"

#include "foundation/TextForms.h"
#include "foundation/TextRules.h"
#include "platform/soap/SoapError.h"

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

}  // namespace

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
    const TSoapArgs& Args, const std::function<TSoapValue()>& Call)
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
    for (std::size_t Index = 0; Index < Operation.Params.size() && Index < Args.size(); ++Index) {
        const TSoapParamInfo& Param = Operation.Params[Index];
        if (IsOutputParam(Param.Kind))
            CheckAnswerText(Name, QStringLiteral("parametr %1").arg(QLatin1StringView(Param.Name)), Args[Index], *Bound);
    }
    CheckAnswerText(Name, QStringLiteral("výsledek"), Result, *Bound);
    return Result;
}
