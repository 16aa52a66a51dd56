/*
 * Reads typed values from the XML nodes of a server's answer and refuses a value it cannot take
 * with EAnswerField, whose message names the field and, once InAnswerTo adds it, the operation.
 * The Read*Field functions send text through FieldText or AttributeText to NumberOf, BooleanOf or
 * ReadIsoField: a missing value gives the caller's default, and a bad one throws. TAnswerInReading
 * keeps the current operation in a thread-local pointer, which UseFallback puts in its log lines.
 * UseFallback logs each distinct line once, up to kMaxLoggedFallbacks lines for the whole process,
 * under a shared mutex.
 */
#include "console/soap/AnswerFields.h"

#include "foundation/Log.h"
#include "foundation/LogCount.h"
#include "foundation/TextForms.h"
#include "foundation/TextRules.h"
#include "foundation/XmlDocument.h"

#include <QMutex>
#include <QSet>

#include <limits>
#include <optional>
#include <utility>

namespace {

// What a message shows of a refused value, as the SOAP layer shows one.
constexpr qsizetype kShownValueLength = 64;

// "<Where>: Neplatná hodnota „<Value>“ <Expected>.", the value cut and every character that no
// name may hold shown as U+FFFD.
QString InvalidValueText(const QString& Where, const QString& Value, const QString& Expected)
{
    // The value is cut to 64 characters before it is searched, so each call of UnnameableCharAt
    // scans at most 64 characters.
    QString Shown = Value.left(kShownValueLength);
    for (qsizetype At = UnnameableCharAt(Shown); At >= 0; At = UnnameableCharAt(Shown))
        Shown[At] = QChar::ReplacementCharacter;
    return QStringLiteral("%1: Neplatná hodnota „%2“ %3.").arg(Where, Shown, Expected);
}

QString RefusalText(const QString& Operation, const QString& Field, const QString& Value,
    const QString& Expected)
{
    // RefuseAnswerField passes an empty operation, which gives "Odpověď serveru, pole X";
    // InAnswerTo rebuilds the message later with the operation's name.
    const QString Where = Operation.isEmpty()
        ? QStringLiteral("Odpověď serveru, pole %1").arg(Field)
        : QStringLiteral("Odpověď serveru na %1, pole %2").arg(Operation, Field);
    return InvalidValueText(Where, Value, Expected);
}

// The text of the child Name; nothing when the child is missing or has no content.
std::optional<QString> FieldText(const IXmlNode& Node, const QString& Name)
{
    const std::shared_ptr<IXmlNode> Child = Node.Find(Name, 0);
    if (!Child)
        return std::nullopt;
    // A child with a null value counts as missing, so the caller's default applies and no refusal
    // is raised.
    const Variant Value = Child->GetValue();
    if (Value.IsNull())
        return std::nullopt;
    return VarToStr(Value);
}

// The text of the attribute Name; nothing when it is missing.
std::optional<QString> AttributeText(const IXmlNode& Node, const QString& Name)
{
    const Variant Value = Node.GetAttributes(Name);
    if (Value.IsNull())
        return std::nullopt;
    return VarToStr(Value);
}

// A missing Text returns Default without checking it against Low and High. For a Byte field, the
// text "300" fails the range 0..255 and is refused with "typu Byte".
std::int64_t NumberOf(const QString& Name, const std::optional<QString>& Text, std::int64_t Low,
    std::int64_t High, std::int64_t Default, const QString& Expected)
{
    if (!Text)
        return Default;
    std::int64_t Value = 0;
    if (!ParseInt64(*Text, Value) || Value < Low || Value > High)
        RefuseAnswerField(Name, *Text, Expected);
    return Value;
}

bool BooleanOf(const QString& Name, const std::optional<QString>& Text, bool Default)
{
    if (!Text)
        return Default;
    // RefuseAnswerField always throws, so *Value below is reached only when the text parsed.
    const std::optional<bool> Value = AnswerBoolean(*Text);
    if (!Value)
        RefuseAnswerField(Name, *Text, ExpectedType(QStringLiteral("Boolean")));
    return *Value;
}

// Points at the caller's string, not a copy, so that string must outlive the TAnswerInReading that
// set it.
thread_local const QString* InReading = nullptr;

// The fallbacks logged so far, by the hash and length of their line (a value may be long).
struct TLoggedFallbacks
{
    // Lines are keyed by hash and length, not by text, so a long value is not kept. Full is set
    // once the set reaches kMaxLoggedFallbacks, and no shown code clears it.
    QMutex Lock;
    QSet<std::pair<std::size_t, qsizetype>> Lines;
    bool Full = false;
};

TLoggedFallbacks& LoggedFallbacks()
{
    static TLoggedFallbacks Logged;
    return Logged;
}

std::int64_t ReadNumberField(const IXmlNode& Node, const QString& Name, std::int64_t Low,
    std::int64_t High, std::int64_t Default, const QString& Expected)
{
    return NumberOf(Name, FieldText(Node, Name), Low, High, Default, Expected);
}

template <class T>
T ReadTypedField(const IXmlNode& Node, const QString& Name, T Default, const char* TypeName)
{
    // NumberOf has already checked the value against T's own limits, so this conversion keeps it
    // unchanged. For example, std::uint8_t gets the range 0..255.
    return T(ReadNumberField(Node, Name, std::numeric_limits<T>::min(),
        std::numeric_limits<T>::max(), Default, ExpectedType(QString::fromLatin1(TypeName))));
}

// Parse is TryIsoToDateTime or TryIsoToDate; a text it rejects is refused as TDateTime.
TDateTime ReadIsoField(const IXmlNode& Node, const QString& Name, TDateTime Default,
    std::optional<TDateTime> (*Parse)(const QString&))
{
    const std::optional<QString> Text = FieldText(Node, Name);
    if (!Text)
        return Default;
    const std::optional<TDateTime> Value = Parse(*Text);
    if (!Value)
        RefuseAnswerField(Name, *Text, ExpectedType(QStringLiteral("TDateTime")));
    return *Value;
}

}  // namespace

EAnswerField::EAnswerField(QString Operation, QString Field, QString Value, QString Expected)
    : Exception(RefusalText(Operation, Field, Value, Expected))
    , FOperation(std::move(Operation))
    , FField(std::move(Field))
    , FValue(std::move(Value))
    , FExpected(std::move(Expected))
{
}

// Copies this refusal under Operation, so the rebuilt message names the operation as well as the
// field.
EAnswerField EAnswerField::InAnswerTo(const QString& Operation) const
{
    return EAnswerField(Operation, FField, FValue, FExpected);
}

EAnswerField EAnswerField::InsideField(const QString& Parent) const
{
    // Field "Week0" inside "Count" becomes "Count/Week0". Each further level adds another prefix
    // in front.
    return EAnswerField(FOperation, Parent + QLatin1Char('/') + FField, FValue, FExpected);
}

TLeftOutEntries::TLeftOutEntries(QString Operation)
    : FOperation(std::move(Operation))
{
}

bool TLeftOutEntries::Refused(const QString& Field, const QString& Text)
{
    return Refused(Field, Text, NameFault(Text));
}

// An empty Fault means the entry is accepted. Only the first refusal's text is kept; the ones
// after it are only counted.
bool TLeftOutEntries::Refused(const QString& Field, const QString& Text, const QString& Fault)
{
    if (Fault.isEmpty())
        return false;
    if (FCount++ == 0)
        FFirst = RefusalText(FOperation, Field, Text, Fault);
    return true;
}

QString TLeftOutEntries::Message() const
{
    if (FCount == 0)
        return QString();
    // With three refusals, the message is the first refusal's text followed by "Položek
    // vynechaných ze seznamu: 3.".
    if (FCount == 1)
        return FFirst + QStringLiteral(" Položka je ze seznamu vynechána.");
    return FFirst + QStringLiteral(" Položek vynechaných ze seznamu: %1.").arg(FCount);
}

QString NameFault(const QString& Text, qsizetype MaxLength)
{
    // The length is checked before the characters, so an overlong text reports only its length. An
    // empty result means the name is valid.
    if (Text.size() > MaxLength)
        return QStringLiteral("(platná má nejvýše %1 znaků)").arg(MaxLength);
    if (const qsizetype At = UnnameableCharAt(Text); At >= 0)
        return QStringLiteral("(obsahuje znak %1, který název obsahovat nesmí)").arg(CharCodeText(Text[At]));
    return QString();
}

void RefuseAnswerField(const QString& Name, const QString& Text, const QString& Expected)
{
    throw EAnswerField(QString(), Name, Text, Expected);
}

void RefuseAnswerParameter(
    const QString& Operation, const QString& Name, const QString& Text, const QString& Expected)
{
    // Throws a plain Exception, not EAnswerField, so its message already names the operation and
    // no InAnswerTo is needed.
    throw Exception(InvalidValueText(
        QStringLiteral("Odpověď serveru na %1, parametr %2").arg(Operation, Name), Text, Expected));
}

QString ExpectedType(const QString& TypeName)
{
    return QStringLiteral("typu %1").arg(TypeName);
}

QString ExpectedRange(std::int64_t Low, std::int64_t High)
{
    // ExpectedRange(1, 10) gives "(platná je 1 až 10)".
    return QStringLiteral("(platná je %1 až %2)").arg(Low).arg(High);
}

// Saves the outer operation and restores it on destruction, so nested readings end with the outer
// one current again.
TAnswerInReading::TAnswerInReading(const QString& Operation)
    : FOuter(InReading)
{
    InReading = &Operation;
}

TAnswerInReading::~TAnswerInReading()
{
    InReading = FOuter;
}

QString TAnswerInReading::Current()
{
    return InReading ? *InReading : QString();
}

std::shared_ptr<IXmlNode> AnswerRoot(const QString& Text, const QString& Operation)
{
    auto Document = TXmlDocument::Create(QString());
    // An empty Text is not loaded and not refused here. EditedAnswerRoot is the variant that
    // refuses it.
    if (!Text.isEmpty() && !Document->LoadFromXml(Text, false)) {
        throw Exception(
            QStringLiteral("Odpověď serveru na %1 není platný dokument XML.").arg(Operation));
    }
    return Document->GetDocumentElement();
}

std::shared_ptr<IXmlNode> EditedAnswerRoot(const QString& Text, const QString& Operation)
{
    if (Text.isEmpty())
        throw Exception(QStringLiteral("Odpověď serveru na %1 je prázdná.").arg(Operation));
    return AnswerRoot(Text, Operation);
}

void UseFallback(const QString& Field, const QString& Value, const QString& Used, const QString& Source)
{
    const QString Operation = TAnswerInReading::Current();
    // The line names the current operation if there is one, else Source, else the answer in
    // general.
    const QString Where = !Operation.isEmpty() ? QStringLiteral("Odpověď serveru na %1").arg(Operation)
        : !Source.isEmpty()                    ? Source
                                               : QStringLiteral("Odpověď serveru");
    const QString Line = QStringLiteral("%1, pole %2: hodnota „%3“ se čte jako %4.")
                             .arg(Where, Field, Value.left(kShownValueLength), Used);
    const std::pair<std::size_t, qsizetype> Key {qHash(Line), Line.size()};
    TLoggedFallbacks& Logged = LoggedFallbacks();
    bool LastOne = false;
    {
        // The lock covers only the set. Logging happens after it is released, and LastOne is true
        // for just one call, because every call after it returns early on Full.
        const QMutexLocker Locked(&Logged.Lock);
        if (Logged.Full || Logged.Lines.contains(Key))
            return;
        Logged.Lines.insert(Key);
        LastOne = Logged.Lines.size() >= kMaxLoggedFallbacks;
        Logged.Full = LastOne;
    }
    WriteLog(mtWrn, Line);
    if (LastOne)
        WriteLog(mtWrn, QStringLiteral("Další nahrazené hodnoty se do logu již nezapisují."));
}

std::optional<bool> AnswerBoolean(const QString& Text)
{
    const QString Trimmed = Text.trimmed();
    // The text is trimmed first, so " TRUE " reads as true and "-1" as true too. Any other text,
    // such as "yes", gives nothing, and the caller refuses it.
    if (Trimmed == QLatin1String("1") || Trimmed == QLatin1String("-1")
        || Trimmed.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (Trimmed == QLatin1String("0") || Trimmed.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

std::uint8_t ReadByteField(const IXmlNode& Node, const QString& Name, std::uint8_t Default)
{
    return ReadTypedField(Node, Name, Default, "Byte");
}

std::int8_t ReadShortIntField(const IXmlNode& Node, const QString& Name, std::int8_t Default)
{
    return ReadTypedField(Node, Name, Default, "ShortInt");
}

std::uint16_t ReadWordField(const IXmlNode& Node, const QString& Name, std::uint16_t Default)
{
    return ReadTypedField(Node, Name, Default, "Word");
}

std::int32_t ReadIntegerField(const IXmlNode& Node, const QString& Name, std::int32_t Default)
{
    return ReadTypedField(Node, Name, Default, "Integer");
}

std::uint32_t ReadCardinalField(const IXmlNode& Node, const QString& Name, std::uint32_t Default)
{
    return ReadTypedField(Node, Name, Default, "Cardinal");
}

std::int64_t ReadInt64Field(const IXmlNode& Node, const QString& Name, std::int64_t Default)
{
    return ReadTypedField(Node, Name, Default, "Int64");
}

std::int64_t ReadRangeField(const IXmlNode& Node, const QString& Name, std::int64_t Low,
    std::int64_t High, std::int64_t Default)
{
    return ReadNumberField(Node, Name, Low, High, Default, ExpectedRange(Low, High));
}

bool ReadBooleanField(const IXmlNode& Node, const QString& Name, bool Default)
{
    return BooleanOf(Name, FieldText(Node, Name), Default);
}

bool ReadBooleanAttribute(const IXmlNode& Node, const QString& Name, bool Default)
{
    // An attribute takes what a variant reads as a Boolean: "True", "False" or a number.
    const Variant Held = Node.GetAttributes(Name);
    // Unlike BooleanOf, an attribute goes through the variant's own conversion rather than
    // AnswerBoolean.
    if (Held.IsNull())
        return Default;
    bool Value = false;
    if (!Held.TryToBool(Value))
        RefuseAnswerField(Name, VarToStr(Held), ExpectedType(QStringLiteral("Boolean")));
    return Value;
}

std::int64_t ReadInt64Attribute(const IXmlNode& Node, const QString& Name, std::int64_t Default)
{
    return NumberOf(Name, AttributeText(Node, Name), std::numeric_limits<std::int64_t>::min(),
        std::numeric_limits<std::int64_t>::max(), Default, ExpectedType(QStringLiteral("Int64")));
}

TDateTime ReadDateTimeField(const IXmlNode& Node, const QString& Name, TDateTime Default)
{
    return ReadIsoField(Node, Name, Default, TryIsoToDateTime);
}

TDateTime ReadDateField(const IXmlNode& Node, const QString& Name, TDateTime Default)
{
    return ReadIsoField(Node, Name, Default, TryIsoToDate);
}

TLogCount ReadLogCountField(const IXmlNode& Node, const QString& Name)
{
    TLogCount Count;
    const std::shared_ptr<IXmlNode> Child = Node.Find(Name, 0);
    // A missing child gives a count marked null. A present child reads each of its missing
    // subfields as 0.
    if (!Child) {
        Count.Null();
        return Count;
    }
    try {
        Count.FWeek[0] = ReadIntegerField(*Child, QStringLiteral("Week0"), 0);
        Count.FWeek[1] = ReadIntegerField(*Child, QStringLiteral("Week1"), 0);
        Count.FWeek[2] = ReadIntegerField(*Child, QStringLiteral("Week2"), 0);
        Count.FUpdate = ReadIntegerField(*Child, QStringLiteral("Update"), 0);
        Count.FLastTime = ReadDateTimeField(*Child, QStringLiteral("LastTime"));
    } catch (const EAnswerField& Refused) {
        // Rethrows the refusal with Name in front of the subfield, so the message reads as
        // "Name/Week0".
        throw Refused.InsideField(Name);
    }
    return Count;
}
