/*
 * Tests the log settings exchanged with the server as a small XML document. LogCfgFromXml reads a
 * "LumerixLog" node's LogLevel and TextLogLevel children over the defaults 2 and 1. LogCfgFromText
 * parses a whole text first, and LogCfgToText writes both levels back. Levels are kept as the full
 * integers read, and LogLevelByte turns one into its low byte. ReadFrom builds each input document
 * in memory.
 */
#include "pages/log/LumerixLogCfg.h"

#include "console/soap/AnswerFields.h"
#include "foundation/Exception.h"
#include "foundation/XmlDocument.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

// The settings read from a "LumerixLog" document with these children (name, text) or, for none,
// from no node.
TLumerixLogCfg ReadFrom(std::initializer_list<std::pair<const char*, const char*>> Children)
{
    // The document must stay alive through the read below, because LogCfgFromXml is given only a
    // raw pointer to its root.
    const auto Document = TXmlDocument::Create(QStringLiteral("LumerixLog"));
    for (const auto& [Name, Text] : Children)
        Document->GetDocumentElement()->WriteStr(QString::fromUtf8(Name), QString::fromUtf8(Text));
    return LogCfgFromXml(Document->GetDocumentElement().get());
}

}  // namespace

TEST(LogCfg, WithoutANodeGivesTheDefaults)
{
    // A null node is allowed and yields the defaults rather than an error.
    const TLumerixLogCfg Cfg = LogCfgFromXml(nullptr);
    EXPECT_EQ(Cfg.LogLevel, 2);
    EXPECT_EQ(Cfg.TextLogLevel, 1);
}

TEST(LogCfg, ReadsEachLevelOverItsDefault)
{
    struct TCase
    {
        const char* Name;
        TLumerixLogCfg Cfg;
        int LogLevel;
        int TextLogLevel;
    };
    const TCase Cases[] = {
        {"empty document", ReadFrom({}), 2, 1},
        {"only TextLogLevel", ReadFrom({{"TextLogLevel", "3"}}), 2, 3},
        {"both", ReadFrom({{"LogLevel", "0"}, {"TextLogLevel", "4"}}), 0, 4},
        {"names in another case", ReadFrom({{"loglevel", "4"}, {"TEXTLOGLEVEL", "0"}}), 4, 0},
        {"beyond the five types, kept", ReadFrom({{"LogLevel", "127"}, {"TextLogLevel", "-1"}}), 127, -1},
        {"other children ignored", ReadFrom({{"Level", "4"}, {"LogLevel", "3"}}), 3, 1},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(Case.Cfg.LogLevel, Case.LogLevel);
        EXPECT_EQ(Case.Cfg.TextLogLevel, Case.TextLogLevel);
    }
}

// A level that is no integer is never read as another one, nor as the default.
TEST(LogCfg, ALevelThatIsNoIntegerIsRefused)
{
    // An empty text and a decimal are refused as well as a word, each with EAnswerField rather
    // than a fallback to the default.
    const std::pair<const char*, const char*> Cases[]
        = {{"LogLevel", "vysoká"}, {"TextLogLevel", ""}, {"LogLevel", "2.5"}};
    for (const auto& [Name, Text] : Cases) {
        SCOPED_TRACE(Text);
        EXPECT_THROW(ReadFrom({{Name, Text}}), EAnswerField);
    }
}

// The level is the low byte of the integer, which is kept as it came; one beyond a byte is
// logged once.
TEST(LogCfg, TheLevelIsTheLowByteOfTheIntegerKeptAsItCame)
{
    // The capture is made first so that it holds every warning the reads below log.
    const TLogCapture Log;
    const struct
    {
        const char* Text;
        int Level;
        bool Logged;
    } Cases[] = {{"200", 200, false}, {"-1", 255, false}, {"-56", 200, false}, {"258", 2, true}, {"-129", 127, true}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        const TLumerixLogCfg Cfg = ReadFrom({{"TextLogLevel", Case.Text}});
        EXPECT_EQ(Cfg.TextLogLevel, QString::fromLatin1(Case.Text).toLongLong());
        EXPECT_EQ(LogLevelByte(Cfg.TextLogLevel), Case.Level);
        // The written text repeats the original digits, so a level that did not fit a byte goes
        // back unchanged.
        EXPECT_EQ(LogCfgToText(Cfg).contains(QStringLiteral("<TextLogLevel>%1</TextLogLevel>").arg(QLatin1String(Case.Text))), true);
    }
    // Reading 258 a second time adds no line, as the two expected lines below show.
    ReadFrom({{"TextLogLevel", "258"}});
    EXPECT_EQ(Log.Lines(),
        QStringList({"WRN: Odpověď serveru, pole TextLogLevel: hodnota „258“ se čte jako 2.",
            "WRN: Odpověď serveru, pole TextLogLevel: hodnota „-129“ se čte jako 127."}));
}

TEST(LogCfg, DocumentCarriesBothLevelsAndReadsBack)
{
    // The braces fill LogLevel, then TextLogLevel, as the read-back below confirms.
    const QString Text = LogCfgToText({4, -3});

    const auto Document = TXmlDocument::Create(QString());
    ASSERT_TRUE(Document->LoadFromXml(Text, false));
    const auto Root = Document->GetDocumentElement();
    EXPECT_EQ(Root->GetName(), QStringLiteral("LumerixLog"));
    ASSERT_EQ(Root->GetChildCount(), 2);
    EXPECT_EQ(Root->GetChildNodes(0)->GetName(), QStringLiteral("LogLevel"));
    EXPECT_EQ(Root->GetChildNodes(0)->GetValue().ToString(), QStringLiteral("4"));
    EXPECT_EQ(Root->GetChildNodes(1)->GetName(), QStringLiteral("TextLogLevel"));
    EXPECT_EQ(Root->GetChildNodes(1)->GetValue().ToString(), QStringLiteral("-3"));

    const TLumerixLogCfg Back = LogCfgFromText(Text);
    EXPECT_EQ(Back.LogLevel, 4);
    EXPECT_EQ(Back.TextLogLevel, -3);
}

TEST(LogCfg, TextThatIsNoDocumentIsAnError)
{
    // Dropping the last 5 characters of a valid document leaves an unfinished one for the second
    // case.
    const QString Whole = LogCfgToText({3, 1});
    const std::pair<QString, const char*> Cases[] = {
        {QString(), "Odpověď serveru na LogGetCfg je prázdná."},
        {Whole.left(Whole.size() - 5), "Odpověď serveru na LogGetCfg není platný dokument XML."},
        {QStringLiteral("LogLevel=3"), "Odpověď serveru na LogGetCfg není platný dokument XML."},
    };
    for (const auto& [Text, Message] : Cases) {
        SCOPED_TRACE(Text.toStdString());
        // The exact Czech message is compared; reaching ADD_FAILURE means the text was accepted.
        try {
            LogCfgFromText(Text);
            ADD_FAILURE() << "read";
        } catch (const Exception& Error) {
            // The page shows the text as it stands.
            EXPECT_EQ(Error.Message(), QString::fromUtf8(Message));
        }
    }
}
