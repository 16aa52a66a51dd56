#pragma once
#include "console/soap/AnswerBounds.h"
#include "foundation/DateTime.h"
#include "foundation/Exception.h"
#include "foundation/XmlNode.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

struct TLogCount;

// The one rule by which the console reads the fields of a server's answer (the XML documents
// that the answers carry as text): a field that is missing, or has no content at all (an empty
// tag), takes its default; a value that is there but is no value of the field's type and range
// (a word, a 32-bit integer, a Boolean, a date) is a failure of the whole answer, never a default,
// and never cut to fewer bits. Enumerations travel as their ordinal in a byte and are kept as
// read, also beyond the enumeration, for the pages to show as they are ("(7)").
//
// A refused value throws EAnswerField, which names the field and the value (cut for display as
// the SOAP layer's messages are); DecodeAnswer adds the operation whose answer it was. Each
// refusal is one exception, told by the caller's failure path.

// A value of an answer's field that is not of the field's type and range.
class EAnswerField : public Exception
{
public:
    // Operation empty: not yet known. Expected says what the value should have been: "typu Word",
    // "(platná je 0 až 2147483647)".
    EAnswerField(QString Operation, QString Field, QString Value, QString Expected);

    // The same refusal as part of the answer to Operation.
    EAnswerField InAnswerTo(const QString& Operation) const;
    // The same refusal of a field inside the field Parent ("Errors/Week0").
    EAnswerField InsideField(const QString& Parent) const;

private:
    QString FOperation;
    QString FField;
    QString FValue;
    QString FExpected;
};

// Throws EAnswerField for the value Text of the field Name, which is not as Expected says.
[[noreturn]] void RefuseAnswerField(const QString& Name, const QString& Text, const QString& Expected);
// The same for an output parameter Name of Operation (a number the SOAP layer read, but outside
// what the parameter may hold): Exception "Odpověď serveru na <Operation>, parametr <Name>: ...".
[[noreturn]] void RefuseAnswerParameter(
    const QString& Operation, const QString& Name, const QString& Text, const QString& Expected);
// The Expected of a value of the type TypeName ("Word") and of a value from Low to High.
QString ExpectedType(const QString& TypeName);
QString ExpectedRange(std::int64_t Low, std::int64_t High);

// The answer being read on this thread, for the log lines of UseFallback: set for its lifetime.
class TAnswerInReading
{
public:
    explicit TAnswerInReading(const QString& Operation);
    ~TAnswerInReading();
    TAnswerInReading(const TAnswerInReading&) = delete;
    TAnswerInReading& operator=(const TAnswerInReading&) = delete;

    // The operation whose answer is read now on this thread; empty outside DecodeAnswer.
    static QString Current();

private:
    const QString* FOuter;
};

// Runs Decode, which reads the answer to Operation: a refused field comes out naming Operation.
template <class TDecode> auto DecodeAnswer(const QString& Operation, TDecode&& Decode) -> decltype(Decode())
{
    const TAnswerInReading Reading(Operation);
    try {
        return Decode();
    } catch (const EAnswerField& Refused) {
        throw Refused.InAnswerTo(Operation);
    }
}

// The root of the document of the answer to Operation, as a new document loads the text: an
// empty text is an empty document (a root without name, value or children, so a list in it has
// no items and every field its default). Throws Exception naming Operation for a text that is no
// well-formed document (without the text itself).
std::shared_ptr<IXmlNode> AnswerRoot(const QString& Text, const QString& Operation);
// The same for a document whose values are shown in an editor and sent back whole (settings,
// configurations): an empty text carries none of them, and their defaults would be shown and sent
// as the server's own, so it throws Exception "Odpověď serveru na <Operation> je prázdná.".
std::shared_ptr<IXmlNode> EditedAnswerRoot(const QString& Text, const QString& Operation);

// AnswerRoot, then Decode(root) under DecodeAnswer; Decode takes the root as IXmlNode* (or const).
template <class TDecode> auto ReadAnswer(const QString& Text, const QString& Operation, TDecode&& Decode)
{
    const std::shared_ptr<IXmlNode> Root = AnswerRoot(Text, Operation);
    return DecodeAnswer(Operation, [&] { return Decode(Root.get()); });
}

// ReadAnswer over EditedAnswerRoot.
template <class TDecode> auto ReadEditedAnswer(const QString& Text, const QString& Operation, TDecode&& Decode)
{
    const std::shared_ptr<IXmlNode> Root = EditedAnswerRoot(Text, Operation);
    return DecodeAnswer(Operation, [&] { return Decode(Root.get()); });
}

// The entries of an answer's list that its reader left out, each alone, because a name among
// their fields cannot be used: a name goes back to the server in later calls and may be kept as
// a settings key, so one longer than kMaxAnswerNameLength (AnswerBounds.h) or holding a character
// that no name may hold (UnnameableCharAt) is refused where it is read, and the rest of the list
// is read on. All of them are told in one message.
class TLeftOutEntries
{
public:
    // Operation: the operation whose answer is read ("GetLicenceList").
    explicit TLeftOutEntries(QString Operation);

    // Whether the name Text of the field Field cannot be used (NameFault); its entry is then
    // noted as left out, and the reader leaves it out.
    bool Refused(const QString& Field, const QString& Text);
    // The same for a value whose reader found Fault (the Expected of EAnswerField) in it; none
    // when Fault is empty.
    bool Refused(const QString& Field, const QString& Text, const QString& Fault);

    bool IsEmpty() const { return FCount == 0; }
    int Count() const { return FCount; }
    // "<the first refusal, naming the operation, the field and the value> Položka je ze seznamu
    // vynechána." or, for more than one, "... Položek vynechaných ze seznamu: 3."; empty for none.
    QString Message() const;

private:
    QString FOperation;
    QString FFirst;  // the first refusal's text
    int FCount = 0;
};

// Why Text cannot be used as a name of at most MaxLength characters (the Expected of
// EAnswerField): "(platná má nejvýše 255 znaků)", "(obsahuje znak U+0001, který název obsahovat
// nesmí)"; empty when it can. A server's folder is such a name of kMaxAnswerPathLength.
QString NameFault(const QString& Text, qsizetype MaxLength = kMaxAnswerNameLength);

// A value that a reader replaces by the fallback that the document's definition names for it
// (Used, as the log shows it: "0", "false"). Writes one warning naming where it was read (the
// answer being read, else Source), the field and the value; the same field and value of the same
// source are written once in the life of the process (the first kMaxLoggedFallbacks of them), so
// an answer read at every tick does not fill the log. Any thread.
void UseFallback(const QString& Field, const QString& Value, const QString& Used, const QString& Source = QString());
inline constexpr int kMaxLoggedFallbacks = 256;

// Typed fields: the child Name of Node (found ignoring letter case). Numbers are decimal integers
// of the field's range; an empty text is no number.
std::uint8_t ReadByteField(const IXmlNode& Node, const QString& Name, std::uint8_t Default);
std::int8_t ReadShortIntField(const IXmlNode& Node, const QString& Name, std::int8_t Default);
std::uint16_t ReadWordField(const IXmlNode& Node, const QString& Name, std::uint16_t Default);
std::int32_t ReadIntegerField(const IXmlNode& Node, const QString& Name, std::int32_t Default);
std::uint32_t ReadCardinalField(const IXmlNode& Node, const QString& Name, std::uint32_t Default);
std::int64_t ReadInt64Field(const IXmlNode& Node, const QString& Name, std::int64_t Default);
// An integer from Low to High (a count that cannot be negative).
std::int64_t ReadRangeField(const IXmlNode& Node, const QString& Name, std::int64_t Low,
    std::int64_t High, std::int64_t Default);
// A Boolean as the SOAP layer reads xsd:boolean ("true" or "1", "false" or "0", letter case and
// surrounding blanks ignored) and as the XML model writes one ("-1" is true).
bool ReadBooleanField(const IXmlNode& Node, const QString& Name, bool Default);
// The same reading of a text: nothing for any other text.
std::optional<bool> AnswerBoolean(const QString& Text);
// ISO 8601 as the XML model writes it ("yyyy-mm-ddThh:nn:ss", a zone ignored; a date alone for
// ReadDateField); an empty text is the zero date, as the writer puts it.
TDateTime ReadDateTimeField(const IXmlNode& Node, const QString& Name, TDateTime Default = TDateTime());
TDateTime ReadDateField(const IXmlNode& Node, const QString& Name, TDateTime Default = TDateTime());
// Attributes of Node by the same rule: a missing one gives Default. A Boolean attribute is "True",
// "False" (any letter case) or a number, 0 for false.
bool ReadBooleanAttribute(const IXmlNode& Node, const QString& Name, bool Default);
std::int64_t ReadInt64Attribute(const IXmlNode& Node, const QString& Name, std::int64_t Default);
// A weekly counter of the child Name (TLogCount::Write's form): a missing child is a cleared
// counter (Null), a missing count 0.
TLogCount ReadLogCountField(const IXmlNode& Node, const QString& Name);
