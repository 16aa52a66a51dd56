/*
 * Checks the Base64 helpers against fixed examples. Byte arrays encode with "=" padding and decode
 * back. Malformed text raises an Exception whose message names either the bad length or the
 * 1-based position of the first bad character. The text, buffer and stream variants are also run
 * on small inputs, each table under SCOPED_TRACE so a failure names its case.
 */
#include "foundation/Base64.h"

#include "foundation/TextForms.h"

#include <gtest/gtest.h>

TEST(Base64, EncodesWithPaddingAndDecodesBack)
{
    const struct
    {
        QByteArray Plain;
        const char* Encoded;
    } Cases[] = {
        {"abc", "YWJj"},
        {"ab", "YWI="},
        {"a", "YQ=="},
        {"", ""},
        {QByteArray("\0\xff\xfe\x80", 4), "AP/+gA=="},
        {"Many hands make light work.", "TWFueSBoYW5kcyBtYWtlIGxpZ2h0IHdvcmsu"},
    };
    // Each case is checked both ways, so "YWI=" must come from exactly the two bytes "ab" and
    // decode back to them, and the empty array maps to the empty string.
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Encoded);
        EXPECT_EQ(EncodeBinToText(Case.Plain), QString::fromLatin1(Case.Encoded));
        EXPECT_EQ(DecodeTextToBytes(QString::fromLatin1(Case.Encoded)), Case.Plain);
    }
    // A length of 0 or below yields an empty string instead of encoding anything.
    EXPECT_EQ(EncodeBinToText("abc", 0), QString());
    EXPECT_EQ(EncodeBinToText("abc", -1), QString());
}

TEST(Base64, RefusesMalformedText)
{
    const struct
    {
        const char* Text;
        const char* Message;
    } Cases[] = {
        {"YWJ", "Invalid Base64 text: the length 3 is not a multiple of 4"},
        {"YWJjY", "Invalid Base64 text: the length 5 is not a multiple of 4"},
        {"YW\nJj", "Invalid Base64 text: the length 5 is not a multiple of 4"},
        {"YW Jj===", "Invalid Base64 text: unexpected character at position 3"},
        {"YWJj\r\nYQ==", "Invalid Base64 text: the length 10 is not a multiple of 4"},
        {"Y=Jj", "Invalid Base64 text: unexpected character at position 2"},
        {"YQ==YWJj", "Invalid Base64 text: unexpected character at position 3"},
        {"Y===", "Invalid Base64 text: unexpected character at position 2"},
        {"YW-j", "Invalid Base64 text: unexpected character at position 3"},
        {"YWJ\xc3\xa1", "Invalid Base64 text: unexpected character at position 4"},
    };
    // The length check comes first, so a newline or CRLF counts toward the length and is not
    // skipped. Positions are 1-based: in "YW Jj===" the blank is character 3. Padding in the
    // middle and three pads ("Y===") fail at the first "=", and "-" is refused. The last text is
    // read as UTF-8, so its two trailing bytes form one character and the length is 4.
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        try {
            DecodeTextToBytes(QString::fromUtf8(Case.Text));
            ADD_FAILURE() << "accepted";
        } catch (const Exception& Error) {
            EXPECT_EQ(Error.Message(), QString::fromUtf8(Case.Message));
        }
    }
}

TEST(Base64, TextForms)
{
    const QString Czech = QStringLiteral("Řeřicha\U0001F600");
    EXPECT_EQ(EncodeStrToText(QStringLiteral("ŘA")), QStringLiteral("2EE="));  // cp1250 D8 41
    // Unicode text is encoded as UTF-16 little-endian, so "A" becomes the bytes 41 00.
    EXPECT_EQ(EncodeUniStrToText(QStringLiteral("A")), QStringLiteral("QQA="));
    EXPECT_EQ(DecodeTextToUniStr(EncodeUniStrToText(Czech)), Czech);
    EXPECT_EQ(DecodeTextToUniStr(QStringLiteral("QQBC")), QStringLiteral("A"));  // odd byte dropped
    EXPECT_EQ(
        DecodeTextToStr(EncodeStrToText(QStringLiteral("Žluťoučký"))), QStringLiteral("Žluťoučký"));
    EXPECT_EQ(DecodeTextToStr(EncodeBinToText(QByteArray("A\0B\0", 4))),
        QString::fromUtf16(u"A\rB\0", 4));
}

TEST(Base64, BufferCapacity)
{
    char Buffer[4] = {'x', 'x', 'x', 'x'};
    std::int64_t Size = 2;
    // A Size smaller than the decoded length throws before the buffer is touched, and Size keeps
    // its value.
    try {
        DecodeTextToBin(QStringLiteral("YWJj"), Buffer, Size);
        ADD_FAILURE() << "overflowed";
    } catch (const Exception& Error) {
        EXPECT_EQ(Error.Message(), QStringLiteral("Data too small in DecodeTextToBin"));
    }
    EXPECT_EQ(QByteArray(Buffer, 4), QByteArray("xxxx"));
    EXPECT_EQ(Size, 2);
    // With room enough, Size comes back as the count actually decoded, 3 here, and bytes past it
    // stay as they were; empty text gives 0.
    Size = 4;
    DecodeTextToBin(QStringLiteral("YWJj"), Buffer, Size);
    EXPECT_EQ(Size, 3);
    EXPECT_EQ(QByteArray(Buffer, 4), QByteArray("abcx"));
    DecodeTextToBin(QString(), Buffer, Size);
    EXPECT_EQ(Size, 0);
}

TEST(Base64, Streams)
{
    TMemoryStream Source(QByteArray("hello"));
    // The whole stream is encoded from its start, ignoring the position 3.
    Source.Seek(3, soBeginning);
    EXPECT_EQ(EncodeStreamToText(Source), QStringLiteral("aGVsbG8="));
    EXPECT_EQ(EncodeIStreamToText(nullptr), QString());

    TMemoryStream Target(QByteArray("ab"));
    // Decoding writes at the target's position: from offset 1, "xy" replaces "b" and extends the
    // stream. Empty text or a null target then changes nothing.
    Target.Seek(1, soBeginning);
    DecodeTextToStream(QStringLiteral("eHk="), Target);
    EXPECT_EQ(Target.Bytes(), QByteArray("axy"));
    DecodeTextToIStream(QString(), &Target);
    DecodeTextToIStream(QStringLiteral("eg=="), nullptr);
    EXPECT_EQ(Target.Bytes(), QByteArray("axy"));

    // Empty text gives no stream, while real text gives a new stream rewound to 0.
    EXPECT_EQ(DecodeTextToNewIStream(QString()), nullptr);
    const std::shared_ptr<IStream> Fresh = DecodeTextToNewIStream(QStringLiteral("aGVsbG8="));
    ASSERT_NE(Fresh, nullptr);
    EXPECT_EQ(Fresh->GetPosition(), 0);
    EXPECT_EQ(EncodeIStreamToText(Fresh.get()), QStringLiteral("aGVsbG8="));
}
