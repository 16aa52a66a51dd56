/*
 * Tests comma text in both directions, line splitting and joining, and decoding of text file
 * bytes.
 */
#include "foundation/StringListText.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

TEST(StringListText, CommaTextBothWays)
{
    const struct
    {
        QStringList List;
        const char* Text;
    } Cases[] = {
        {{"a", "b c", "d,e", "q\"t"}, "a,\"b c\",\"d,e\",\"q\"\"t\""},
        {{"a", "", "b"}, "a,,b"},
        {{""}, "\"\""},
        {{}, ""},
        {{"a", ""}, "a,"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        EXPECT_EQ(GetCommaText(Case.List), QString::fromUtf8(Case.Text));
        // Seeded with old to show that SetCommaText replaces the list.
        QStringList Parsed {QStringLiteral("old")};
        SetCommaText(Parsed, QString::fromUtf8(Case.Text));
        EXPECT_EQ(Parsed, Case.List);
    }

    const struct
    {
        const char* Text;
        QStringList List;
    } Parsing[] = {
        {"  a b\t,c ", {"a", "b", "c"}},
        {",a", {"", "a"}},
        {"\"ab\"cd", {"ab", "cd"}},
        {"\"open", {"open"}},
        {"a, ,b", {"a", "", "b"}},
    };
    for (const auto& Case : Parsing) {
        SCOPED_TRACE(Case.Text);
        QStringList Parsed;
        SetCommaText(Parsed, QString::fromUtf8(Case.Text));
        EXPECT_EQ(Parsed, Case.List);
    }
    QStringList Parsed;
    // Parsing stops at a NUL character.
    SetCommaText(Parsed, QString::fromUtf16(u"a\0b,c", 5));
    EXPECT_EQ(Parsed, QStringList {QStringLiteral("a")});
}

TEST(StringListText, LinesAndFileText)
{
    EXPECT_EQ(SplitTextLines(QStringLiteral("a\r\n\r\nb\rc\nd\n")),
        QStringList({"a", "", "b", "c", "d"}));
    // \n\r counts as two breaks, while \r\n counts as one. A final break adds no empty item.
    EXPECT_EQ(SplitTextLines(QStringLiteral("x\n\r")), QStringList({"x", ""}));
    EXPECT_TRUE(SplitTextLines(QString()).isEmpty());
    EXPECT_EQ(JoinTextLines({"a", ""}), QStringLiteral("a\r\n\r\n"));
    // A UTF-16 LE BOM selects UTF-16 and a trailing odd byte is dropped. Without a BOM a
    // single-byte code page applies, as 0x8A giving Š shows.
    EXPECT_EQ(DecodeTextFileBytes(QByteArray("\xFF\xFEx\0y", 5)), QStringLiteral("x"));
    EXPECT_EQ(DecodeTextFileBytes(QByteArray("\x8A")), QStringLiteral("Š"));
}
