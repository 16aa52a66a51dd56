#include "pages/log/LumerixLogCfg.h"

#include "foundation/Exception.h"
#include "foundation/XmlDocument.h"

#include <gtest/gtest.h>

namespace {

// The settings read from a "LumerixLog" document with these children (name, text) or, for none,
// from no node.
TLumerixLogCfg ReadFrom(std::initializer_list<std::pair<const char*, const char*>> Children)
{
    const auto Document = TXmlDocument::Create(QStringLiteral("LumerixLog"));
    for (const auto& [Name, Text] : Children)
        Document->GetDocumentElement()->WriteStr(QString::fromUtf8(Name), QString::fromUtf8(Text));
    return LogCfgFromXml(Document->GetDocumentElement().get());
}

}  // namespace

TEST(LogCfg, WithoutANodeGivesTheDefaults)
{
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
        {"not numbers", ReadFrom({{"LogLevel", "vysoká"}, {"TextLogLevel", ""}}), 2, 1},
        {"low byte kept", ReadFrom({{"LogLevel", "258"}, {"TextLogLevel", "-1"}}), 2, 255},
        {"other children ignored", ReadFrom({{"Level", "4"}, {"LogLevel", "3"}}), 3, 1},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(Case.Cfg.LogLevel, Case.LogLevel);
        EXPECT_EQ(Case.Cfg.TextLogLevel, Case.TextLogLevel);
    }
}

TEST(LogCfg, DocumentCarriesBothLevelsAsSignedBytesAndReadsBack)
{
    const QString Text = LogCfgToText({4, 200});

    const auto Document = TXmlDocument::Create(QString());
    ASSERT_TRUE(Document->LoadFromXml(Text, false));
    const auto Root = Document->GetDocumentElement();
    EXPECT_EQ(Root->GetName(), QStringLiteral("LumerixLog"));
    ASSERT_EQ(Root->GetChildCount(), 2);
    EXPECT_EQ(Root->GetChildNodes(0)->GetName(), QStringLiteral("LogLevel"));
    EXPECT_EQ(Root->GetChildNodes(0)->GetValue().ToString(), QStringLiteral("4"));
    EXPECT_EQ(Root->GetChildNodes(1)->GetName(), QStringLiteral("TextLogLevel"));
    EXPECT_EQ(Root->GetChildNodes(1)->GetValue().ToString(), QStringLiteral("-56"));

    const TLumerixLogCfg Back = LogCfgFromText(Text);
    EXPECT_EQ(Back.LogLevel, 4);
    EXPECT_EQ(Back.TextLogLevel, 200);
}

TEST(LogCfg, TextThatIsNoDocumentIsAnError)
{
    const QString Whole = LogCfgToText({3, 1});
    for (const QString& Text :
        {QString(), Whole.left(Whole.size() - 5), QStringLiteral("LogLevel=3")}) {
        SCOPED_TRACE(Text.toStdString());
        try {
            LogCfgFromText(Text);
            ADD_FAILURE() << "read";
        } catch (const Exception& Error) {
            // The page shows the text as it stands.
            EXPECT_EQ(QString::fromUtf8(Error.what()),
                QStringLiteral("Odpověď serveru (nastavení zpráv) není platný dokument XML."));
        }
    }
}
