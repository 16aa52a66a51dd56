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

// Counts the texts of an answer as its bytes arrive (see AnswerTextWatch).
class TAnswerTextWatch : public ISoapAnswerWatch
{
public:
    TAnswerTextWatch(const TSoapOperation& Operation, qsizetype Limit)
        : FOperation(Operation)
        , FLimit(Limit)
    {
    }

    bool Watch(const QByteArray& Body, qsizetype From) override
    {
        const char* Data = Body.constData();
        for (qsizetype Position = std::max<qsizetype>(From, 0); Position < Body.size() && !FInFault; ++Position) {
            if (!Step(static_cast<unsigned char>(Data[Position])))
                return false;
        }
        return true;
    }

    [[noreturn]] void Refuse() const override
    {
        QString Where = QStringLiteral("výsledek");
        for (const TSoapParamInfo& Param : FOperation.Params) {
            const QLatin1StringView Name(Param.Name);
            if (IsOutputParam(Param.Kind) && QString::fromUtf8(FElement).compare(Name, Qt::CaseInsensitive) == 0)
                Where = QStringLiteral("parametr %1").arg(Name);
        }
        throw ESoapError(QStringLiteral("Odpověď serveru na %1, %2: text má více znaků, než smí mít (nejvýše %3).")
                             .arg(QLatin1StringView(FOperation.Name).toString(), Where,
                                 FormatNumber(double(FLimit), 0, false)));
    }

private:
    enum TState {
        sText,  // character data
        sEntity,  // after "&", to ";"
        sOpen,  // after "<"
        sName,  // the name of a start or end tag
        sTag,  // the rest of a tag, to ">"
        sQuoted,  // an attribute value, to FQuote
        sBang,  // after "<!": a CDATA section, a comment or a declaration
        sCData,  // a CDATA section's text, to "]]>"
        sComment,  // to "-->"
        sDeclaration,  // "<!DOCTYPE" and the like, to ">"
        sInstruction,  // "<?", to "?>"
    };

    // The UTF-16 units that the byte adds to a text: a UTF-8 sequence counts at its first byte.
    static int Units(unsigned char Byte)
    {
        if (Byte == '\r' || (Byte & 0xC0) == 0x80)
            return 0;
        return Byte >= 0xF0 ? 2 : 1;
    }

    bool Count(int Units)
    {
        FCount += Units;
        return FCount <= FLimit;
    }

    bool Step(unsigned char Byte)
    {
        switch (FState) {
        case sText:
            if (Byte == '<') {
                FState = sOpen;
                return true;
            }
            if (Byte == '&') {
                FState = sEntity;
                return Count(1);
            }
            return Count(Units(Byte));
        case sEntity:
            if (Byte == ';')
                FState = sText;
            return true;
        case sOpen:
            if (Byte == '!') {
                FState = sBang;
                FSeen.clear();
            } else if (Byte == '?') {
                FState = sInstruction;
                FSeen.clear();
            } else {
                // A start or an end tag: the text of the element before it has ended.
                FCount = 0;
                FEnd = Byte == '/';
                FName.clear();
                if (!FEnd)
                    FName.append(char(Byte));
                FState = sName;
            }
            return true;
        case sName:
            if (Byte == '>' || Byte == '/' || Byte == ' ' || Byte == '\t' || Byte == '\n' || Byte == '\r') {
                if (!FEnd) {
                    const qsizetype Colon = FName.lastIndexOf(':');
                    FElement = Colon < 0 ? FName : FName.mid(Colon + 1);
                    FInFault = FElement == "Fault";
                }
                FState = Byte == '>' ? sText : sTag;
            } else if (FName.size() < 256) {
                FName.append(char(Byte));
            }
            return true;
        case sTag:
            if (Byte == '"' || Byte == '\'') {
                FQuote = char(Byte);
                FState = sQuoted;
            } else if (Byte == '>') {
                FState = sText;
            }
            return true;
        case sQuoted:
            if (Byte == static_cast<unsigned char>(FQuote))
                FState = sTag;
            return true;
        case sBang:
            FSeen.append(char(Byte));
            if (FSeen == "[CDATA[") {
                FState = sCData;
                FBrackets = 0;
            } else if (FSeen == "--") {
                FState = sComment;
                FSeen.clear();
            } else if (!QByteArray("[CDATA[").startsWith(FSeen) && !QByteArray("--").startsWith(FSeen)) {
                FState = Byte == '>' ? sText : sDeclaration;
            }
            return true;
        case sCData:
            // "]" is counted once it is known not to end the section.
            if (Byte == ']') {
                ++FBrackets;
                return true;
            }
            if (Byte == '>' && FBrackets >= 2) {
                FState = sText;
                return Count(int(FBrackets - 2));
            }
            return Count(int(std::exchange(FBrackets, 0)) + Units(Byte));
        case sComment:
            if (Byte == '>' && FSeen.endsWith("--"))
                FState = sText;
            FSeen = FSeen.right(1) + char(Byte);
            return true;
        case sDeclaration:
            if (Byte == '>')
                FState = sText;
            return true;
        case sInstruction:
            if (Byte == '>' && FSeen == "?")
                FState = sText;
            FSeen = QByteArray(1, char(Byte));
            return true;
        }
        return true;
    }

    const TSoapOperation& FOperation;
    qsizetype FLimit;
    TState FState = sText;
    qsizetype FCount = 0;  // the characters of the current element's text so far
    qsizetype FBrackets = 0;  // the "]" in a row in a CDATA section, not counted yet
    bool FEnd = false;  // the tag is an end tag
    bool FInFault = false;  // the answer is a fault: nothing more is counted
    char FQuote = '"';
    QByteArray FName;  // the tag's name so far (its first 256 bytes)
    QByteArray FElement;  // the local name of the last start tag
    QByteArray FSeen;  // the last bytes of a markup whose end is looked for
};

class TBothWatches : public ISoapAnswerWatch
{
public:
    TBothWatches(std::shared_ptr<ISoapAnswerWatch> First, std::shared_ptr<ISoapAnswerWatch> Second)
        : FFirst(std::move(First))
        , FSecond(std::move(Second))
    {
    }

    bool Watch(const QByteArray& Body, qsizetype From) override
    {
        if (!FFirst->Watch(Body, From))
            FRefused = FFirst.get();
        else if (!FSecond->Watch(Body, From))
            FRefused = FSecond.get();
        return FRefused == nullptr;
    }

    [[noreturn]] void Refuse() const override
    {
        (FRefused ? FRefused : FFirst.get())->Refuse();
        Q_UNREACHABLE();
    }

private:
    std::shared_ptr<ISoapAnswerWatch> FFirst, FSecond;
    ISoapAnswerWatch* FRefused = nullptr;
};

}  // namespace

std::shared_ptr<ISoapAnswerWatch> AnswerTextWatch(const TSoapOperation& Operation, const TAnswerTextBound& Bound)
{
    return std::make_shared<TAnswerTextWatch>(Operation, Bound.Reason ? kMaxReasonReceived : Bound.MaxLength);
}

std::shared_ptr<ISoapAnswerWatch> BothAnswerWatches(
    std::shared_ptr<ISoapAnswerWatch> First, std::shared_ptr<ISoapAnswerWatch> Second)
{
    if (!First || !Second)
        return First ? First : Second;
    return std::make_shared<TBothWatches>(std::move(First), std::move(Second));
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
