/*
 * Checks the hash and cipher helpers against known answers and reference libraries: the ELF hash
 * and MD5 of text, and Adler-32 against zlib, including continued and file-wide sums. It also
 * covers Blowfish blocks, 8-bit cipher feedback against OpenSSL's AES, and Blowfish strings in
 * Base64. Random inputs come from fixed seeds, so every run sees the same bytes.
 */
#include "foundation/Hashes.h"

#include "foundation/Base64.h"
#include "foundation/Streams.h"
#include "foundation/TextForms.h"
#include "foundation/Version.h"

#include "tests/support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <random>

namespace {

// Draws Size bytes from the caller's generator, which advances, so later calls give different
// bytes.
QByteArray RandomBytes(std::mt19937& Random, qsizetype Size)
{
    QByteArray Bytes(Size, '\0');
    std::uniform_int_distribution<int> Byte(0, 255);
    for (char& Element : Bytes)
        Element = static_cast<char>(Byte(Random));
    return Bytes;
}

// zlib's adler32 is the reference; the size is cast to uInt, which holds for the sizes used here.
std::uint32_t ZlibAdler(std::uint32_t Adler, const QByteArray& Data)
{
    return static_cast<std::uint32_t>(adler32(
        Adler, reinterpret_cast<const Bytef*>(Data.constData()), static_cast<uInt>(Data.size())));
}

}  // namespace

TEST(Hashes, ElfHashKnownAnswers)
{
    const struct
    {
        const char* Text;
        std::uint32_t Hash;
    } Cases[] = {
        {"", 0}, {"a", 0x61}, {"printf", 0x077905A6}, {"Report: Sklad materialu 2024", 0x036AEC94},
        {"č", 0xE8},  // the ANSI byte, not UTF-8
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        EXPECT_EQ(StrElfHash(QString::fromUtf8(Case.Text)), Case.Hash);
    }
}

// The two rows with the same digest show each unit hashed as one byte, with the accented letters
// here hashing as question marks. An empty text gives an empty string rather than a digest.
TEST(Hashes, Md5HexOfOneBytePerUnit)
{
    const struct
    {
        const char* Text;
        const char* Digest;
    } Cases[] = {
        {"", ""},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
        {"Přihláška", "fd1ee4f7ff773fde42f80d037cd07c68"},
        {"P?ihl??ka", "fd1ee4f7ff773fde42f80d037cd07c68"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        EXPECT_EQ(Md5Hex(QString::fromUtf8(Case.Text)), QString::fromLatin1(Case.Digest));
    }
    // A character outside the basic plane is two units, so two question marks.
    EXPECT_EQ(Md5Hex(QString::fromUcs4(U"x\U0001F600")), Md5Hex(QStringLiteral("x??")));
}

// Modes 0 and 1 agree on a plain sum and mode 2 yields 0. Null data gives 1 whatever the start,
// and a zero length returns the start unchanged.
TEST(Hashes, Adler32KnownAnswersAndModes)
{
    const QByteArray Wikipedia("Wikipedia");
    EXPECT_EQ(Adler32Update(1, Wikipedia.constData(), 9, 0), 0x11E60398u);
    EXPECT_EQ(Adler32Update(1, Wikipedia.constData(), 9, 1), 0x11E60398u);
    EXPECT_EQ(Adler32Update(1, Wikipedia.constData(), 9, 2), 0u);
    EXPECT_EQ(Adler32Update(0x12345678, nullptr, 100, 0), 1u);
    EXPECT_EQ(Adler32Update(0x12345678, Wikipedia.constData(), 0, 1), 0x12345678u);
    // The update upload continues from 0, not 1.
    EXPECT_EQ(Adler32Update(0, Wikipedia.constData(), 9, 0), ZlibAdler(0, Wikipedia));
}

// Sizes sit on both sides of 16, 32, 3854 and twice 3854. Bytes of 255 make each edge be crossed
// with the sums at their largest.
TEST(Hashes, Adler32AgreesWithZlibAcrossBlockEdges)
{
    std::mt19937 Random(77);
    const qsizetype Sizes[] = {1, 15, 16, 17, 31, 32, 33, 3853, 3854, 3855, 7708, 7709, 70001};
    for (const qsizetype Size : Sizes) {
        for (const std::uint8_t Mode : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "size " << Size << " mode " << int(Mode));
            // All bytes 255 give the largest sums a block can reach.
            for (const QByteArray& Data : {RandomBytes(Random, Size), QByteArray(Size, '\xff')}) {
                // A start taken from zlib over seven random bytes begins the sum from an arbitrary
                // state rather than from 1.
                const std::uint32_t Start = ZlibAdler(1, RandomBytes(Random, 7));
                EXPECT_EQ(Adler32Update(Start, Data.constData(), static_cast<int>(Size), Mode),
                    ZlibAdler(Start, Data));
                // Continued over two calls split at an odd place.
                const qsizetype Split = Size / 3;
                // Feeding the first third and then the rest from the returned value must give the
                // same sum as a single call.
                const std::uint32_t Part
                    = Adler32Update(Start, Data.constData(), static_cast<int>(Split), Mode);
                EXPECT_EQ(Adler32Update(
                              Part, Data.constData() + Split, static_cast<int>(Size - Split), Mode),
                    ZlibAdler(Start, Data));
            }
        }
    }
}

// FileAdler32 starts from 1, as a fresh zlib sum does. It is checked on an empty file, one just
// under 65536 bytes and one over twice that.
TEST(Hashes, FileAdler32OverWholeFiles)
{
    TScratchDir Scratch;
    std::mt19937 Random(5);
    for (const qsizetype Size : {qsizetype(0), qsizetype(65535), qsizetype(65536 * 2 + 3)}) {
        SCOPED_TRACE(Size);
        const QByteArray Data = RandomBytes(Random, Size);
        QFile File(Scratch.File(QStringLiteral("data.bin")));
        ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
        File.write(Data);
        File.close();
        EXPECT_EQ(FileAdler32(File.fileName(), 0), ZlibAdler(1, Data));
        EXPECT_EQ(FileAdler32(File.fileName(), 1), ZlibAdler(1, Data));
    }
    EXPECT_THROW(FileAdler32(Scratch.File(QStringLiteral("missing.bin")), 0), EStreamError);
}

// Each case is an 8-byte key, a plain block and the expected cipher block, all in hex.
TEST(Hashes, BlowfishBlockKnownAnswers)
{
    const struct
    {
        const char* Key;
        const char* Plain;
        const char* Cipher;
    } Cases[] = {
        {"0000000000000000", "0000000000000000", "4ef997456198dd78"},
        {"ffffffffffffffff", "ffffffffffffffff", "51866fd5b85ecb8a"},
        {"0123456789abcdef", "1111111111111111", "61f9c3802281b096"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Key);
        EXPECT_EQ(
            BlowfishEncryptBlock(QByteArray::fromHex(Case.Key), QByteArray::fromHex(Case.Plain))
                .toHex(),
            QByteArray(Case.Cipher));
    }
}

// The cipher feedback is checked against OpenSSL's own 8-bit feedback mode of AES.
TEST(Hashes, Cfb8AgreesWithOpenSslOverAes)
{
    std::mt19937 Random(11);
    const QByteArray Key = RandomBytes(Random, 16);
    const QByteArray Iv = RandomBytes(Random, 16);
    const QByteArray Plain = RandomBytes(Random, 100);

    // Expected holds the reference ciphertext from OpenSSL's AES-128 CFB8 with the same key and
    // IV.
    QByteArray Expected(Plain.size(), '\0');
    int Written = 0;
    const std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX*)> Context(
        EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    ASSERT_EQ(EVP_EncryptInit_ex(Context.get(), EVP_aes_128_cfb8(), nullptr,
                  reinterpret_cast<const unsigned char*>(Key.constData()),
                  reinterpret_cast<const unsigned char*>(Iv.constData())),
        1);
    ASSERT_EQ(EVP_EncryptUpdate(Context.get(), reinterpret_cast<unsigned char*>(Expected.data()),
                  &Written, reinterpret_cast<const unsigned char*>(Plain.constData()),
                  static_cast<int>(Plain.size())),
        1);

    // A second context in ECB mode without padding turns AES into the raw block function that
    // Cfb8Encrypt calls, encrypting 16 bytes in place.
    const std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX*)> Block(
        EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    ASSERT_EQ(EVP_EncryptInit_ex(Block.get(), EVP_aes_128_ecb(), nullptr,
                  reinterpret_cast<const unsigned char*>(Key.constData()), nullptr),
        1);
    EVP_CIPHER_CTX_set_padding(Block.get(), 0);
    const TBlockEncryptProc Aes = [&](unsigned char* Data) {
        int Length = 0;
        EVP_EncryptUpdate(Block.get(), Data, &Length, Data, 16);
    };
    const QByteArray Cipher = Cfb8Encrypt(Aes, Iv, Plain);
    EXPECT_EQ(Cipher.toHex(), Expected.toHex());
    // Cipher feedback decrypts with the forward block function too, so the same Aes serves both
    // directions.
    EXPECT_EQ(Cfb8Decrypt(Aes, Iv, Cipher), Plain);
}

TEST(Hashes, BlowfishCfb8RoundTripAndKeyRules)
{
    std::mt19937 Random(3);
    const QByteArray Plain = RandomBytes(Random, 41);
    // Keys of 1, 16 and 56 bytes are accepted and the cipher is as long as the text; flipping one
    // key bit must spoil decryption.
    for (const qsizetype KeySize : {1, 16, 56}) {
        SCOPED_TRACE(KeySize);
        const QByteArray Key = RandomBytes(Random, KeySize);
        const QByteArray Cipher = BlowfishEncryptBytes(Key, Plain);
        EXPECT_EQ(Cipher.size(), Plain.size());
        EXPECT_NE(Cipher, Plain);
        EXPECT_EQ(BlowfishDecryptBytes(Key, Cipher), Plain);
        QByteArray OtherKey = Key;
        OtherKey[0] = static_cast<char>(OtherKey.at(0) ^ 1);
        EXPECT_NE(BlowfishDecryptBytes(OtherKey, Cipher), Plain);
    }
    // The first byte is the plain byte XOR the first byte of E(E(0)).
    const QByteArray Zeros(8, '\0');
    const QByteArray Key = QByteArray::fromHex("0123456789abcdef");
    EXPECT_EQ(BlowfishEncryptBytes(Key, QByteArray(1, '\0')).at(0),
        BlowfishEncryptBlock(Key, BlowfishEncryptBlock(Key, Zeros)).at(0));

    // Keys must be 1 to 56 bytes long: 57 and 0 both throw, with different exception types and
    // messages.
    try {
        BlowfishEncryptBytes(QByteArray(57, 'k'), Plain);
        ADD_FAILURE() << "a 57-byte key was taken";
    } catch (const std::runtime_error& Error) {
        EXPECT_EQ(QString::fromUtf8(Error.what()),
            QStringLiteral("TDCP_blowfish: Klíč je příliš dlouhý"));
    }
    try {
        BlowfishDecryptBytes(QByteArray(), Plain);
        ADD_FAILURE() << "an empty key was taken";
    } catch (const Exception& Error) {
        EXPECT_EQ(Error.Message(), QStringLiteral("Invalid key size"));
    }
}

// The cipher length equals the text length in units, 38 for the 38-character sentence and 4 for
// a\r\nb, so each unit becomes one byte. The Base64 text must match encrypting StringToBytes of
// key and text.
TEST(Hashes, BlowfishStringsInBase64)
{
    const QString Key = QStringLiteral("klíč k heslům");
    const struct
    {
        const char* Plain;
        int CipherBytes;
    } Cases[] = {
        {"heslo", 5},
        {"Příliš žluťoučký kůň úpěl ďábelské ódy", 38},
        {"a\r\nb", 4},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Plain);
        const QString Plain = QString::fromUtf8(Case.Plain);
        const QString Cipher = BlowfishEncryptStr(Key, Plain);
        EXPECT_EQ(DecodeTextToBytes(Cipher).size(), Case.CipherBytes);
        EXPECT_EQ(Cipher,
            EncodeBinToText(BlowfishEncryptBytes(StringToBytes(Key), StringToBytes(Plain))));
        EXPECT_EQ(BlowfishDecryptStr(Key, Cipher), Plain);
    }
    // An empty text with an empty key gives empty output. An empty key with real input, a
    // 57-character key and text that is not Base64 all throw.
    EXPECT_EQ(BlowfishEncryptStr(QString(), QString()), QString());
    EXPECT_EQ(BlowfishDecryptStr(QString(), QString()), QString());
    EXPECT_THROW(BlowfishEncryptStr(QString(57, QLatin1Char('k')), QStringLiteral("x")), Exception);
    EXPECT_THROW(BlowfishDecryptStr(QString(), QStringLiteral("AAAA")), Exception);
    EXPECT_THROW(BlowfishDecryptStr(Key, QStringLiteral("no base64!")), Exception);
}
