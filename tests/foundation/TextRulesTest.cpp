/*
 * Pins down the rules of foundation/TextRules.h with table-driven cases: trimming, integer and
 * float parsing with their limits, float text, half-to-even rounding, and comparisons that either
 * follow a Czech collator or fold case only. Each row holds an input and its expected output, and
 * SCOPED_TRACE names the row when it fails. Two tests check functions against each other,
 * AnsiSameText against AnsiCompareText and NameKey against SameName, so each such pair must keep
 * giving the same answers.
 */
#include "foundation/TextRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(TextRules, TrimRemovesEveryUnitUpToBlankOnly)
{
    // Trimming removes every code unit up to the blank, control characters included. The
    // non-breaking space (U+00A0) and the em space (U+2003) lie above it and are kept.
    const QString Text = QStringLiteral("\x01\t a\u00A0b \r\n\x1F");
    EXPECT_EQ(TrimText(Text), QStringLiteral("a\u00A0b"));
    EXPECT_EQ(TrimTextLeft(Text), QStringLiteral("a\u00A0b \r\n\x1F"));
    EXPECT_EQ(TrimTextRight(Text), QStringLiteral("\x01\t a\u00A0b"));
    EXPECT_EQ(TrimText(QStringLiteral(" \u2003x\u2003 ")), QStringLiteral("\u2003x\u2003"));
}

// One row for both ParseInt and IntOrDefault. Value is checked only when Ok is true.
struct IntCase
{
    const char* Text;
    bool Ok;
    std::int32_t Value;
};

TEST(TextRules, ParseIntFollowsRunTimeRules)
{
    // Leading spaces are allowed, but trailing ones and tabs are not. $, 0x, 0X and a bare x start
    // a hex number. Hex takes the full 32 bits, so $FFFFFFFF wraps to -1 while $100000000 fails.
    // Decimal numbers must lie between -2147483648 and 2147483647.
    const IntCase Cases[] = {
        {"12", true, 12},
        {"  -7", true, -7},
        {"+5", true, 5},
        {"12 ", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"$1F", true, 31},
        {"0x1F", true, 31},
        {"0X1f", true, 31},
        {"x1F", true, 31},
        {"-$10", true, -16},
        {"$FFFFFFFF", true, -1},
        {"$100000000", false, 0},
        {"2147483647", true, 2147483647},
        {"2147483648", false, 0},
        {"-2147483648", true, std::numeric_limits<std::int32_t>::min()},
        {"-2147483649", false, 0},
        {"1.5", false, 0},
        {"\t3", false, 0},
    };
    for (const IntCase& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        std::int32_t Value = 0;
        EXPECT_EQ(ParseInt(QString::fromUtf8(Case.Text), Value), Case.Ok);
        if (Case.Ok) {
            EXPECT_EQ(Value, Case.Value);
        }
        // On any failure the result is the default, 99 here; otherwise it is the value ParseInt
        // gives.
        EXPECT_EQ(IntOrDefault(QString::fromUtf8(Case.Text), 99), Case.Ok ? Case.Value : 99);
    }
}

TEST(TextRules, ParseWideIntegers)
{
    std::int64_t Signed = 0;
    // The 64-bit parsers keep exact limits: the smallest int64 parses, one past the largest fails,
    // and the unsigned parser refuses a minus sign.
    EXPECT_TRUE(ParseInt64(QStringLiteral("-9223372036854775808"), Signed));
    EXPECT_EQ(Signed, std::numeric_limits<std::int64_t>::min());
    EXPECT_FALSE(ParseInt64(QStringLiteral("9223372036854775808"), Signed));
    std::uint64_t Unsigned = 0;
    EXPECT_TRUE(ParseUInt64(QStringLiteral("18446744073709551615"), Unsigned));
    EXPECT_EQ(Unsigned, std::numeric_limits<std::uint64_t>::max());
    EXPECT_FALSE(ParseUInt64(QStringLiteral("18446744073709551616"), Unsigned));
    EXPECT_FALSE(ParseUInt64(QStringLiteral("-1"), Unsigned));
}

struct FloatTextCase
{
    double Value;
    const char* Text;
};

TEST(TextRules, FloatTextHasFifteenDigitsAndShortExponents)
{
    // At most 15 significant digits are written, so 1/3 stops after 15 threes and 0.1 + 0.2 shows
    // as 0.3. From 1E15 upward, and for small values such as 1E-5, the text uses an exponent with
    // no plus sign or leading zeros. 0.0001 and 15-digit integers stay in fixed form.
    const FloatTextCase Cases[] = {
        {0, "0"},
        {1, "1"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {1.0 / 3, "0.333333333333333"},
        {1e15, "1E15"},
        {123456789012345.0, "123456789012345"},
        {1e-5, "1E-5"},
        {0.0001, "0.0001"},
        {1.5e-7, "1.5E-7"},
        {-1.25e20, "-1.25E20"},
        {100, "100"},
        {0.1 + 0.2, "0.3"},
    };
    for (const FloatTextCase& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        EXPECT_EQ(FloatToText(Case.Value), QString::fromUtf8(Case.Text));
    }
    // NaN and infinity are written in upper case as NAN and -INF.
    EXPECT_EQ(FloatToText(std::nan("")), QStringLiteral("NAN"));
    EXPECT_EQ(FloatToText(-INFINITY), QStringLiteral("-INF"));
}

TEST(TextRules, ParseFloatWithPoint)
{
    // A point is the only decimal mark, and spaces around the number are allowed. A comma, a bare
    // exponent, a non-number and an overflow such as 1e999 all fail.
    const struct
    {
        const char* Text;
        bool Ok;
        double Value;
    } Cases[] = {
        {"1.5", true, 1.5},
        {" -2 ", true, -2},
        {"1E15", true, 1e15},
        {"1.5e-3", true, 0.0015},
        {".5", true, 0.5},
        {"1,5", false, 0},
        {"1e", false, 0},
        {"", false, 0},
        {"abc", false, 0},
        {"1e999", false, 0},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        double Value = 0;
        EXPECT_EQ(ParseFloat(QString::fromUtf8(Case.Text), Value), Case.Ok);
        if (Case.Ok) {
            EXPECT_DOUBLE_EQ(Value, Case.Value);
        }
    }
}

TEST(TextRules, RoundHalvesToEven)
{
    // Exact halves go to the even neighbour for both signs: 2.5 gives 2 and -3.5 gives -4. Values
    // just off the half round to the nearer integer.
    const std::pair<double, std::int64_t> Cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {2.4999, 2}, {2.5001, 3}};
    for (const auto& [Value, Expected] : Cases) {
        SCOPED_TRACE(Value);
        EXPECT_EQ(RoundHalfEven(Value), Expected);
    }
}

TEST(TextRules, CzechCollationIsFixed)
{
    // "ch" sorts after "h" and "č" after "c" in Czech, whatever the machine's locale.
    EXPECT_LT(AnsiCompareText(QStringLiteral("hrad"), QStringLiteral("chata")), 0);
    EXPECT_LT(AnsiCompareText(QStringLiteral("cukr"), QStringLiteral("čaj")), 0);
    // The text comparisons ignore letter case but not accents, while AnsiCompareStr also tells
    // case apart.
    EXPECT_EQ(AnsiCompareText(QStringLiteral("Čaj"), QStringLiteral("čaj")), 0);
    EXPECT_NE(AnsiCompareStr(QStringLiteral("Čaj"), QStringLiteral("čaj")), 0);
    EXPECT_NE(AnsiCompareText(QStringLiteral("čaj"), QStringLiteral("caj")), 0);
}

TEST(TextRules, SameTextAgreesWithTheCollator)
{
    // The pairs include hyphens, spaces and the letter pair ch, which the collator may weigh in
    // its own way. Whatever it decides, AnsiSameText must be true exactly when AnsiCompareText
    // returns 0.
    const std::pair<const char*, const char*> Pairs[] = {
        {"chata", "CHATA"},
        {"chata", "cHata"},
        {"Ch", "h"},
        {"a-b", "A-B"},
        {"a-b", "ab"},
        {"a b", "ab"},
        {"user_Name.1", "USER_name.1"},
        {"Čaj", "čaj"},
        {"čaj", "caj"},
        {"", ""},
    };
    for (const auto& [Left, Right] : Pairs) {
        SCOPED_TRACE(std::string(Left) + " / " + Right);
        const QString A = QString::fromUtf8(Left);
        const QString B = QString::fromUtf8(Right);
        EXPECT_EQ(AnsiSameText(A, B), AnsiCompareText(A, B) == 0);
    }
}

TEST(TextRules, NameKeysAreEqualExactlyForTheSameName)
{
    // Letter case of any script, the planes beyond the first too; nothing the collator would
    // skip or fold besides case.
    const struct
    {
        const char* Left;
        const char* Right;
        bool Same;
    } Cases[] = {
        {"VODOVOD", "vodovod", true},
        {"Čtvrť_ŘEKY", "čtvrť_řeky", true},
        {"ǅ", "ǆ", true},
        {"ΣΟΦΟΣ", "σοφος", true},
        {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8", true},  // Deseret capital and small long I
        {"čaj", "caj", false},
        {"ab", "a\u00ADb", false},  // a soft hyphen
        {"ﬁ", "fi", false},
        {"Straße", "STRASSE", false},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Left) + " / " + Case.Right);
        const QString Left = QString::fromUtf8(Case.Left);
        const QString Right = QString::fromUtf8(Case.Right);
        // SameName and equality of the NameKey values must give the same answer for each pair. ß
        // against STRASSE shows that a letter is never folded into two.
        EXPECT_EQ(SameName(Left, Right), Case.Same);
        EXPECT_EQ(NameKey(Left) == NameKey(Right), Case.Same);
        // Starts with longer text so that NameKeyInto must replace all of it, not only overwrite
        // the front.
        QString Reused = QStringLiteral("a longer text before");
        NameKeyInto(Left, Reused);
        EXPECT_EQ(Reused, NameKey(Left));
    }
}

TEST(TextRules, AsciiComparisonFoldsOnlyAToZ)
{
    // Only A to Z are folded, so Č and č differ. A shorter prefix sorts first, and b sorts above A
    // once both are folded. AsciiUpperCase likewise leaves ž as it is.
    EXPECT_EQ(CompareText(QStringLiteral("Abc"), QStringLiteral("aBC")), 0);
    EXPECT_NE(CompareText(QStringLiteral("Č"), QStringLiteral("č")), 0);
    EXPECT_LT(CompareText(QStringLiteral("ab"), QStringLiteral("abc")), 0);
    EXPECT_GT(CompareText(QStringLiteral("b"), QStringLiteral("A")), 0);
    EXPECT_EQ(AsciiUpperCase(QStringLiteral("aža")), QStringLiteral("AžA"));
}
