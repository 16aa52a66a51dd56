/*
 * Tests the helpers of foundation/Tokens.h for separated tokens: counting, picking and deleting
 * tokens, finding 1-based positions, joining, checking membership, and encoding and decoding HTML
 * entities. The tables give each input with its expected results. The round trips at the end check
 * that HtmlDecode gives back the text passed to HtmlEncode.
 */
#include "foundation/Tokens.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

TEST(Tokens, CountGetAndDelete)
{
    // A trailing separator adds no token (a;b; counts 2), but a leading or doubled one makes an
    // empty token. An empty separator leaves the whole text as one token. Indexes past the end, or
    // negative ones, give empty text.
    const struct
    {
        const char* S;
        const char* Sep;
        int Count;
        const char* Tokens[4];  // by index, the fourth past the end
        const char* WithoutSecond;
    } Cases[] = {
        {"a;b;", ";", 2, {"a", "b", "", ""}, "a"},
        {";a", ";", 2, {"", "a", "", ""}, ""},
        {"", ";", 0, {"", "", "", ""}, ""},
        {"a;;b", ";", 3, {"a", "", "b", ""}, "a;b"},
        {"a;b;c", ";", 3, {"a", "b", "c", ""}, "a;c"},
        {"a;b", "", 1, {"a;b", "", "", ""}, "a;b"},
        {"x::y::z", "::", 3, {"x", "y", "z", ""}, "x::z"},
    };
    for (const auto& Case : Cases) {
        const QString S = QString::fromLatin1(Case.S);
        const QString Sep = QString::fromLatin1(Case.Sep);
        SCOPED_TRACE(Case.S);
        EXPECT_EQ(TokenCount(S, Sep), Case.Count);
        for (int Index = 0; Index < 4; ++Index)
            EXPECT_EQ(GetToken(S, Index, Sep), QString::fromLatin1(Case.Tokens[Index]));
        EXPECT_EQ(GetToken(S, -1, Sep), QString());
        EXPECT_EQ(DeleteToken(S, 1, Sep), QString::fromLatin1(Case.WithoutSecond));
    }
    // Deleting past the end still drops the trailing separator, so a;b; becomes a;b; a negative
    // index leaves the text as it was.
    EXPECT_EQ(DeleteToken(QStringLiteral("a;b;"), 5, QStringLiteral(";")), QStringLiteral("a;b"));
    EXPECT_EQ(DeleteToken(QStringLiteral("a;b"), -1, QStringLiteral(";")), QStringLiteral("a;b"));
}

TEST(Tokens, PositionsJoinAndExists)
{
    const QString Sep = QStringLiteral(";");
    // Positions are 1-based, and 0 means not found. A negative start searches from the beginning,
    // an empty needle finds nothing, and the search stops at a NUL character, so the ; after it is
    // not found.
    EXPECT_EQ(PosFrom(Sep, QStringLiteral("a;b;c"), 3), 4);
    EXPECT_EQ(PosFrom(Sep, QStringLiteral("a;b;c"), 2), 2);
    EXPECT_EQ(PosFrom(Sep, QStringLiteral("a;b;c"), 6), 0);
    EXPECT_EQ(PosFrom(Sep, QStringLiteral("a;b;c"), -4), 2);
    EXPECT_EQ(PosFrom(QString(), QStringLiteral("a;b;c"), 1), 0);
    EXPECT_EQ(PosFrom(Sep, QString::fromUtf16(u"a\0;", 3), 1), 0);
    // Matches may overlap, so the last aa in aaa starts at 2. Like PosFrom, LastPos stops at a
    // NUL, so in ab\0a the last a is found at 1.
    EXPECT_EQ(LastPos(QStringLiteral("aa"), QStringLiteral("aaa")), 2);
    EXPECT_EQ(LastPos(QStringLiteral("x"), QStringLiteral("aaa")), 0);
    EXPECT_EQ(LastPos(QString(), QStringLiteral("aaa")), 0);
    EXPECT_EQ(LastPos(QStringLiteral("a"), QString::fromUtf16(u"ab\0a", 4)), 1);

    // When one side is empty, JoinStr adds no separator.
    EXPECT_EQ(JoinStr(QString(), QStringLiteral("x"), Sep), QStringLiteral("x"));
    EXPECT_EQ(JoinStr(QStringLiteral("x"), QString(), Sep), QStringLiteral("x"));
    EXPECT_EQ(JoinStr(QStringLiteral("a"), QStringLiteral("b"), Sep), QStringLiteral("a;b"));

    // Membership ignores letter case, accented letters included, but not accents, so caj is not
    // found.
    EXPECT_TRUE(TokenExists(QStringLiteral("ČAJ"), QStringLiteral("káva;čaj"), Sep));
    EXPECT_FALSE(TokenExists(QStringLiteral("caj"), QStringLiteral("káva;čaj"), Sep));
    EXPECT_FALSE(TokenExists(QString(), QString(), Sep));
}

TEST(Tokens, EntitiesEncodeAndDecode)
{
    // Tab, CR and LF become numeric entities, while the apostrophe and ř stay as they are.
    EXPECT_EQ(HtmlEncode(QStringLiteral("a\t\"&<>' ř\r\n")),
        QStringLiteral("a&#9;&quot;&amp;&lt;&gt;' ř&#13;&#10;"));
    // Named entities match only in lower case. An unknown name turns its & into @, and so does an
    // & that has a later ; before the next entity. Numbers take $ or x for hex and keep only their
    // low 16 bits, so 65601 gives A. An & with no ; after it stays as it is.
    const struct
    {
        const char* Text;
        const char16_t* Decoded;
    } Cases[] = {
        {"&#65;", u"A"},
        {"&LT;", u"@LT;"},
        {"&copy; x", u"@copy; x"},
        {"&amp;lt;", u"&lt;"},
        {"R & D; ok", u"R @ D; ok"},
        {"R & D", u"R & D"},
        {"&nbsp;&lt;&gt;&quot;&amp;", u" <>\"&"},
        {"&#$41;&#x42;&#65601;", u"ABA"},
        {"a&b&c;", u"a@b&c;"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        EXPECT_EQ(HtmlDecode(QString::fromLatin1(Case.Text)), QString::fromUtf16(Case.Decoded));
    }
    // An empty number gives a NUL character, and -1 wraps to U+FFFF.
    EXPECT_EQ(HtmlDecode(QStringLiteral("&#;")), QString(QChar(0)));
    EXPECT_EQ(HtmlDecode(QStringLiteral("&#-1;")), QString(QChar(0xFFFF)));

    for (const QString& Text :
        {QStringLiteral("&lt;"), QStringLiteral("&amp;"), QStringLiteral("R & D; ok"),
            QStringLiteral("\x01\x1f;&#9;"), QStringLiteral("Ř &x;")}) {
        SCOPED_TRACE(Text.toStdString());
        EXPECT_EQ(HtmlDecode(HtmlEncode(Text)), Text);
    }
}
