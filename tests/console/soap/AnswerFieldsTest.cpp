#include "console/soap/AnswerFields.h"

#include "foundation/LogCount.h"
#include "foundation/XmlDocument.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The root of an answer as the console reads it, written by Fill.
std::shared_ptr<IXmlNode> Answer(const std::function<void(IXmlNode&)>& Fill)
{
    const auto Document = TXmlDocument::Create(QStringLiteral("Answer"));
    Fill(*Document->GetDocumentElement());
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
        return Error.Message();
    }
    return QString();
}

}  // namespace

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
    const TRead DateTime = [](const IXmlNode& Node) { ReadDateTimeField(Node, QStringLiteral("F")); };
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
        if (*Case.Expected == 0)
            EXPECT_TRUE(Message.isEmpty()) << Message.toStdString();
        else
            EXPECT_EQ(Message, QStringLiteral("Odpověď serveru, pole F: Neplatná hodnota „%1“ %2.")
                                   .arg(Text, QString::fromUtf8(Case.Expected)));
    }
}

TEST(AnswerFields, OnlyAMissingValueTakesTheDefault)
{
    const auto Root = Answer([](IXmlNode& Node) {
        Node.Write(QStringLiteral("Tag"), Variant());  // <Tag/>: no content at all
        Node.WriteDateTime(QStringLiteral("When"), TDateTime());  // the writer's zero date
    });
    EXPECT_EQ(ReadWordField(*Root, QStringLiteral("Missing"), 8405), 8405);
    EXPECT_EQ(ReadWordField(*Root, QStringLiteral("Tag"), 8405), 8405);
    EXPECT_TRUE(ReadBooleanField(*Root, QStringLiteral("Missing"), true));
    EXPECT_EQ(ReadDateTimeField(*Root, QStringLiteral("When"), TDateTime(5)).Value, 0);
    EXPECT_EQ(ReadDateTimeField(*Root, QStringLiteral("Missing"), TDateTime(5)).Value, 5);
}

TEST(AnswerFields, TheRefusalNamesTheOperationTheFieldAndTheValueCut)
{
    const auto Root = WithChild(QStringLiteral("cid"), QStringLiteral("x").repeated(100));
    const QString Message = Refusal([&] {
        DecodeAnswer(QStringLiteral("ClientDataTable"), [&] { return ReadCardinalField(*Root, QStringLiteral("cid"), 0); });
    });
    EXPECT_EQ(Message, QStringLiteral("Odpověď serveru na ClientDataTable, pole cid: Neplatná hodnota „%1“ typu Cardinal.")
                           .arg(QStringLiteral("x").repeated(64)));

    // A counter's field is named inside the counter.
    const auto Counter = Answer([](IXmlNode& Node) {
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
        const char* Message;
    } Cases[] = {
        {"", "Odpověď serveru na SyncInfo je prázdná."},
        {"<Info><Project>", "Odpověď serveru na SyncInfo není platný dokument XML."},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        try {
            AnswerRoot(QString::fromUtf8(Case.Text), QStringLiteral("SyncInfo"));
            ADD_FAILURE() << "read";
        } catch (const Exception& Error) {
            EXPECT_EQ(Error.Message(), QString::fromUtf8(Case.Message));
        }
    }
}
