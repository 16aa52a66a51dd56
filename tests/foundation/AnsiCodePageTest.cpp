#include "foundation/AnsiCodePage.h"

#include <gtest/gtest.h>

TEST(AnsiCodePage, EveryByteRoundTrips)
{
    QByteArray All;
    for (int Byte = 0; Byte < 256; ++Byte)
        All.append(static_cast<char>(Byte));
    for (const int CodePage : {kCodePage1250, kCodePage1252}) {
        SCOPED_TRACE(CodePage);
        const QString Text = DecodeCodePage(All, CodePage);
        ASSERT_EQ(Text.size(), 256);
        EXPECT_EQ(EncodeCodePage(Text, CodePage), All);
    }
}

TEST(AnsiCodePage, CzechLettersAndUndefinedBytes)
{
    // "Ř" in UTF-8 is C5 98; 0x98 is undefined in Windows-1250 and must come back unchanged.
    EXPECT_EQ(AnsiEncode(QStringLiteral("Příliš žluťoučký")),
        QByteArray("P\xf8\xedli\x9a \x9elu\x9dou\xe8k\xfd"));
    EXPECT_EQ(AnsiDecode(QByteArray("\x98")), QString(QChar(0x0098)));
    EXPECT_EQ(AnsiDecode(QByteArray("\xc5\x98")), QStringLiteral("Ĺ\u0098"));
}

TEST(AnsiCodePage, MissingCharactersBecomeQuestionMarks)
{
    // No look-alikes: a fullwidth "<" must not turn into "<".
    EXPECT_EQ(AnsiEncode(QStringLiteral("a\uFF1Cb\u4E2D")), QByteArray("a?b?"));
    // One byte per UTF-16 unit, so a surrogate pair gives two.
    EXPECT_EQ(AnsiEncode(QString::fromUcs4(U"\U0001F600")), QByteArray("??"));
}

TEST(AnsiCodePage, DefaultIsSettable)
{
    EXPECT_EQ(AnsiCodePage(), kCodePage1250);
    EXPECT_FALSE(SetAnsiCodePage(437));
    ASSERT_TRUE(SetAnsiCodePage(kCodePage1252));
    EXPECT_EQ(AnsiEncode(QStringLiteral("Š")), QByteArray("\x8a"));
    EXPECT_EQ(AnsiEncode(QStringLiteral("ř")), QByteArray("?"));
    ASSERT_TRUE(SetAnsiCodePage(kCodePage1250));
    EXPECT_EQ(EncodeCodePage(QStringLiteral("ř"), kCodePageUtf8), QByteArray("\xc5\x99"));
}
