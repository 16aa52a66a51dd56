/*
 * Tests how the console reads fields from SOAP answers. Each typed reader returns the field's
 * value, returns the caller's default when the field is missing, or throws EAnswerField with a
 * message that names the field, the value cut to a fixed length, and the expected type. Answers
 * are built with TXmlDocument, saved to text and parsed again through AnswerRoot, so every case
 * goes through the text path a server reply takes. DecodeAnswer supplies the operation name that
 * refusals and fallback log lines carry. UseFallback writes its substitutions to the log, which
 * the tests read through TLogCapture.
 */
#include "console/soap/AnswerFields.h"

#include "foundation/LogCount.h"
#include "foundation/XmlDocument.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The root of an answer as the console reads it, written by Fill.
std::shared_ptr<IXmlNode> Answer(const std::function<void(IXmlNode&)>& Fill)
{
    // The document is saved to text and read back by AnswerRoot, so the readers see the parsed
    // form a real reply would give, not the node the test wrote.
    const auto Document = TXmlDocument::Create(QStringLiteral("Answer"));
    Fill(*Document->GetDocumentElement());
    // This operation name appears only in document-level failures; field refusals carry no
    // operation unless read inside DecodeAnswer, as the messages in the first test show.
    return AnswerRoot(Document->SaveToXml(), QStringLiteral("Test"));
}

// An answer with the child Name holding Text.
std::shared_ptr<IXmlNode> WithChild(const QString& Name, const QString& Text)
{
    return Answer([&](IXmlNode& Root) { Root.WriteStr(Name, Text); });
}

// The message of what Read throws, empty when it throws nothing.
QString Refusal(const std::function<void()>& Read)
{
    try {
        Read();
    } catch (const EAnswerField& Error) {
        // Only EAnswerField is caught; any other exception leaves the test as an error instead of
        // passing for a refusal.
        return Error.Message();
    }
    return QString();
}

}  // namespace

// Each row pairs a text with a reader, and the message must be exactly the refusal for that type,
// so 256 for Byte is refused rather than wrapped to 0 or clamped to 255, while the boundary rows
// 255, -128 and the lowest Int64 must read without error.
TEST(AnswerFields, AValueOutsideTheFieldsTypeIsRefusedNeverCut)
{
    using TRead = std::function<void(const IXmlNode&)>;
    const TRead Byte = [](const IXmlNode& Node) { ReadByteField(Node, QStringLiteral("F"), 7); };
    const TRead ShortInt = [](const IXmlNode& Node) { ReadShortIntField(Node, QStringLiteral("F"), 7); };
    const TRead Word = [](const IXmlNode& Node) { ReadWordField(Node, QStringLiteral("F"), 7); };
    const TRead Integer = [](const IXmlNode& Node) { ReadIntegerField(Node, QStringLiteral("F"), 7); };
    const TRead Cardinal = [](const IXmlNode& Node) { ReadCardinalField(Node, QStringLiteral("F"), 7); };
    const TRead Int64 = [](const IXmlNode& Node) { ReadInt64Field(Node, QStringLiteral("F"), 7); };
    const TRead Boolean = [](const IXmlNode& Node) { ReadBooleanField(Node, QStringLiteral("F"), true); };
    // A date with month 13 or a word is refused, while a leap day with a time-zone offset reads.
    const TRead DateTime = [](const IXmlNode& Node) { ReadDateTimeField(Node, QStringLiteral("F")); };
    // A range reader names its bounds in place of a type, so 11 against 0 to 10 gives the
    // bracketed suffix instead of "typu ...".
    const TRead Range = [](const IXmlNode& Node) { ReadRangeField(Node, QStringLiteral("F"), 0, 10, 7); };
    const struct
    {
        const char* Text;
        const TRead* Read;
        const char* Expected;  // empty: read
    } Cases[] = {
        {"abc", &Byte, "typu Byte"},
        {"-1", &Byte, "typu Byte"},
        {"256", &Byte, "typu Byte"},
        {"", &Byte, "typu Byte"},
        {"255", &Byte, ""},
        {"128", &ShortInt, "typu ShortInt"},
        {"-128", &ShortInt, ""},
        {"70000", &Word, "typu Word"},
        {"2147483648", &Integer, "typu Integer"},
        {"-1", &Cardinal, "typu Cardinal"},
        {"4294967296", &Cardinal, "typu Cardinal"},
        {"9223372036854775808", &Int64, "typu Int64"},
        {"-9223372036854775808", &Int64, ""},
        {"ano", &Boolean, "typu Boolean"},
        {"", &Boolean, "typu Boolean"},
        {"-1", &Boolean, ""},
        {"2", &Boolean, "typu Boolean"},
        {"2024-13-01T10:00:00", &DateTime, "typu TDateTime"},
        {"včera", &DateTime, "typu TDateTime"},
        {"2024-02-29T10:00:00+01:00", &DateTime, ""},
        {"11", &Range, "(platná je 0 až 10)"},
    };
    for (const auto& Case : Cases) {
        const QString Text = QString::fromUtf8(Case.Text);
        SCOPED_TRACE(Case.Text);
        const auto Node = WithChild(QStringLiteral("F"), Text);
        const QString Message = Refusal([&] { (*Case.Read)(*Node); });
        // An empty Expected marks a value that must read; the message is printed only to show what
        // was refused.
        if (*Case.Expected == 0)
            EXPECT_TRUE(Message.isEmpty()) << Message.toStdString();
        else
            EXPECT_EQ(Message, QStringLiteral("Odpověď serveru, pole F: Neplatná hodnota „%1“ %2.")
                                   .arg(Text, QString::fromUtf8(Case.Expected)));
    }
}

TEST(AnswerFields, OnlyAMissingValueTakesTheDefault)
{
    // An empty element and a zero date are both present, yet only the empty element counts as
    // missing.
    const auto Root = Answer([](IXmlNode& Node) {
        Node.Write(QStringLiteral("Tag"), Variant());  // <Tag/>: no content at all
        Node.WriteDateTime(QStringLiteral("When"), TDateTime());  // the writer's zero date
    });
    EXPECT_EQ(ReadWordField(*Root, QStringLiteral("Missing"), 8405), 8405);
    // <Tag/> takes the default like an absent field, whereas the empty string written by WriteStr
    // in the first test is refused for Byte and Boolean.
    EXPECT_EQ(ReadWordField(*Root, QStringLiteral("Tag"), 8405), 8405);
    EXPECT_TRUE(ReadBooleanField(*Root, QStringLiteral("Missing"), true));
    // The zero date is a value, so it reads as 0 and not as the default 5.
    EXPECT_EQ(ReadDateTimeField(*Root, QStringLiteral("When"), TDateTime(5)).Value, 0);
    EXPECT_EQ(ReadDateTimeField(*Root, QStringLiteral("Missing"), TDateTime(5)).Value, 5);
}

TEST(AnswerFields, TheRefusalNamesTheOperationTheFieldAndTheValueCut)
{
    // A 100-character value is shown cut to its first 64 characters, and DecodeAnswer inserts the
    // operation after the fixed prefix.
    const auto Root = WithChild(QStringLiteral("cid"), QStringLiteral("x").repeated(100));
    const QString Message = Refusal([&] {
        DecodeAnswer(QStringLiteral("ClientDataTable"), [&] { return ReadCardinalField(*Root, QStringLiteral("cid"), 0); });
    });
    EXPECT_EQ(Message, QStringLiteral("Odpověď serveru na ClientDataTable, pole cid: Neplatná hodnota „%1“ typu Cardinal.")
                           .arg(QStringLiteral("x").repeated(64)));

    // A counter's field is named inside the counter.
    const auto Counter = Answer([](IXmlNode& Node) {
        // Write returns the new element, so Week1 is a child of Warnings; the refusal joins both
        // names with a slash and reports a counter entry as Integer.
        Node.Write(QStringLiteral("Warnings"), Variant())->WriteStr(QStringLiteral("Week1"), QStringLiteral("mnoho"));
    });
    EXPECT_EQ(Refusal([&] { ReadLogCountField(*Counter, QStringLiteral("Warnings")); }),
        QStringLiteral("Odpověď serveru, pole Warnings/Week1: Neplatná hodnota „mnoho“ typu Integer."));
}

TEST(AnswerFields, AnAnswerWithoutADocumentIsAFailure)
{
    const struct
    {
        const char* Text;
        bool Edited;  // read by EditedAnswerRoot
        const char* Message;
    } Cases[] = {
        {"", true, "Odpověď serveru na SyncInfo je prázdná."},
        {"<Info><Project>", false, "Odpověď serveru na SyncInfo není platný dokument XML."},
        {"<Info><Project>", true, "Odpověď serveru na SyncInfo není platný dokument XML."},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        try {
            const QString Text = QString::fromUtf8(Case.Text);
            // Both readers refuse text that does not parse; only EditedAnswerRoot also refuses
            // empty text, which AnswerRoot reads as an empty document in the next test.
            if (Case.Edited)
                EditedAnswerRoot(Text, QStringLiteral("SyncInfo"));
            else
                AnswerRoot(Text, QStringLiteral("SyncInfo"));
            // Reaching this line means the text was accepted, which every row forbids.
            ADD_FAILURE() << "read";
        } catch (const Exception& Error) {
            EXPECT_EQ(Error.Message(), QString::fromUtf8(Case.Message));
        }
    }
}

// An empty answer is an empty document: no items, every field its default.
TEST(AnswerFields, AnEmptyAnswerIsAnEmptyDocument)
{
    const auto Root = AnswerRoot(QString(), QStringLiteral("DirList"));
    // AnswerRoot returns a root node for empty text rather than null, so fields read from it take
    // their defaults.
    ASSERT_NE(Root, nullptr);
    EXPECT_EQ(Root->GetChildCount(), 0);
    EXPECT_EQ(ReadIntegerField(*Root, QStringLiteral("logline"), 7), 7);
}

// A Boolean reads as the SOAP layer reads xsd:boolean, and "-1" as the XML model writes true.
TEST(AnswerFields, BooleansReadAsTheSoapLayerReadsThem)
{
    // Surrounding spaces are trimmed and case is ignored. The default passed is the opposite of
    // the expected value, so a silent fallback to it would fail the check.
    const std::pair<const char*, bool> Cases[] = {{"1", true}, {"0", false}, {"true", true}, {"FALSE", false},
        {" 1 ", true}, {"-1", true}, {"True", true}};
    for (const auto& [Text, Value] : Cases) {
        SCOPED_TRACE(Text);
        EXPECT_EQ(ReadBooleanField(*WithChild(QStringLiteral("F"), QString::fromUtf8(Text)), QStringLiteral("F"), !Value),
            Value);
    }
}

// A fallback is logged once for each field and value, naming the answer being read.
TEST(AnswerFields, AFallbackIsLoggedOnceNamingTheAnswer)
{
    const TLogCapture Log;
    // Three rounds repeat the same calls; only the first may log, since each field and value pair
    // is logged once.
    for (int Round = 0; Round < 3; ++Round) {
        DecodeAnswer(QStringLiteral("PluginList"), [] {
            UseFallback(QStringLiteral("active"), QStringLiteral("běží"), QStringLiteral("false"));
            UseFallback(QStringLiteral("active"), QStringLiteral("stojí"), QStringLiteral("false"));
        });
        // Outside DecodeAnswer the fourth argument names the context in place of the operation.
        UseFallback(QStringLiteral("Allow-Kind"), QStringLiteral("abc"), QStringLiteral("0"), QStringLiteral("Soubor"));
    }
    // The two active values differ, so both are logged under the same field.
    EXPECT_EQ(Log.Lines(), QStringList({"WRN: Odpověď serveru na PluginList, pole active: hodnota „běží“ se čte jako false.",
                               "WRN: Odpověď serveru na PluginList, pole active: hodnota „stojí“ se čte jako false.",
                               "WRN: Soubor, pole Allow-Kind: hodnota „abc“ se čte jako 0."}));
}

// The log holds a bounded number of fallbacks, then one line that says so.
TEST(AnswerFields, TheLoggedFallbacksAreBounded)
{
    const TLogCapture Log;
    // Ten more distinct values than the bound, so the limit is passed and the closing notice is
    // written.
    for (int Index = 0; Index < kMaxLoggedFallbacks + 10; ++Index)
        UseFallback(QStringLiteral("Pole"), QString::number(Index), QStringLiteral("0"), QStringLiteral("Meze"));
    const QStringList Lines = Log.Lines();
    ASSERT_FALSE(Lines.isEmpty());
    // At most the bound plus the one notice line.
    EXPECT_LE(Lines.size(), kMaxLoggedFallbacks + 1);
    EXPECT_EQ(Lines.last(), QStringLiteral("WRN: Další nahrazené hodnoty se do logu již nezapisují."));
}
