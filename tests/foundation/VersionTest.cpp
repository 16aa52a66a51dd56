/*
 * Checks TVersion's two text parsers, its order, its word and file-version forms and its null
 * state. It then checks the byte and UTF-8 string conversions and the fixed word tables from the
 * same header. Each parse case is compared through ToString, so only the printed major and minor
 * parts count.
 */
#include "foundation/Version.h"

#include <gtest/gtest.h>

TEST(Version, BothParsers)
{
    const struct
    {
        const char* Text;
        TVersion Implicit;  // {Minor, Major}
        TVersion Parsed;  // StrToVersion into 3.5
    } Cases[] = {
        {"7", {7, 0}, {5, 7}},
        {"4.300", {44, 4}, {44, 4}},
        {"4.10.2", {0, 4}, {10, 4}},
        {" 4 . 10 ", {10, 4}, {0, 0}},
        {"x.1", {1, 0}, {1, 0}},
        {"", {0, 0}, {5, 0}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        const TVersion Implicit = TVersion::FromText(QString::fromUtf8(Case.Text));
        EXPECT_EQ(Implicit.ToString(), Case.Implicit.ToString());
        // Starting from 3.5 shows which parts each input leaves as they were: for "7" the minor 5
        // stays while the major becomes 7.
        TVersion Parsed {5, 3};
        Parsed.Make(QString::fromUtf8(Case.Text));
        EXPECT_EQ(Parsed.ToString(), Case.Parsed.ToString());
    }
}

TEST(Version, OrderNumbersAndText)
{
    TVersion V49;
    V49.Make(4, 9);
    TVersion V410;
    V410.Make(4, 10);
    EXPECT_LT(V49, V410);
    // The word is major times 256 plus minor: 4 * 256 + 9 = 1033, and 4.10 gives 1034.
    EXPECT_EQ(V49.ToWord(), 1033);
    EXPECT_EQ(V410.ToWord(), 1034);
    EXPECT_EQ(TVersion::FromWord(1034), V410);
    EXPECT_EQ(V410.ToString(), QStringLiteral("4.10"));
    EXPECT_TRUE(NullVersion.IsNull());
    V410.Null(7);
    EXPECT_TRUE(V410.IsNull());
    // Here the low bytes of the first two fields make the version: 0x104 gives 4 and 0x20A gives
    // 10.
    EXPECT_EQ(
        FileVersionToVersion(TFileVersion {0x104, 0x20A, 3, 4}).ToString(), QStringLiteral("4.10"));
}

TEST(Version, ByteConversions)
{
    const QByteArray Zeros("A\0B\0", 4);
    EXPECT_EQ(BytesToString(Zeros), QString::fromUtf16(u"A\rB\0", 4));
    EXPECT_EQ(Zeros, QByteArray("A\0B\0", 4));  // the caller's array stays
    EXPECT_EQ(BytesToString(QByteArray()), QString());
    // A character the single-byte form cannot hold comes out as "?".
    EXPECT_EQ(StringToBytes(QStringLiteral("Ř€中")), QByteArray("\xd8\x80?"));
    // Each UTF-16 unit becomes one byte, so the two surrogates of one character outside the BMP
    // give two bytes.
    EXPECT_EQ(StringToBytes(QString::fromUcs4(U"\U0001F600")).size(), 2);
    EXPECT_EQ(StringToUtf8Bytes(QStringLiteral("€€€")),
        QByteArray("\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac"));
    EXPECT_EQ(Utf8BytesToString(QByteArray("\xc5\x98")), QStringLiteral("Ř"));
}

TEST(Version, WordTables)
{
    EXPECT_EQ(YesNoWords[true], QStringLiteral("Ano"));
    // A true boolean as text is "-1", matching Variant(true).AsInt64().
    EXPECT_EQ(BoolNumbers[true], QStringLiteral("-1"));
    EXPECT_EQ(CzDayCodes[Sunday], QStringLiteral("ne"));
    TCzDays Weekend {Saturday, Sunday};
    EXPECT_TRUE(Weekend.Contains(Sunday));
    EXPECT_FALSE(Weekend.Contains(Monday));
    TByteSet Bytes {0, 255};
    EXPECT_EQ(Bytes.Count(), 2u);
}
