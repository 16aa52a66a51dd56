/*
 * Computes checksums and hashes and encrypts short texts. Blowfish from OpenSSL's low-level
 * interface is wrapped in a generic 8-bit cipher-feedback routine, which takes any block encryptor
 * as a callback. The string helpers turn text into bytes, run the cipher and turn the result into
 * Base64, and back again. Every call builds its own key schedule and register, so calls share no
 * state.
 */
#include "foundation/Hashes.h"

#include "foundation/Base64.h"
#include "foundation/Streams.h"
#include "foundation/TextForms.h"
#include "foundation/Version.h"

// The Blowfish block comes from OpenSSL's low-level interface, which needs no provider (the EVP
// Blowfish modes live in the legacy provider). It is marked deprecated from 3.0 on; asking for
// the 1.1.1 interface level here keeps it without the deprecation warnings.
#define OPENSSL_API_COMPAT 10101
#include <openssl/blowfish.h>
#include <openssl/evp.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

std::uint32_t ElfHash(const void* Data, int Len)
{
    const auto* Bytes = static_cast<const unsigned char*>(Data);
    std::uint32_t Hash = 0;
    for (int Index = 0; Index < Len; ++Index) {
        // Shifting by four bits and adding the next byte. For a single byte 0x41 the hash is 0x41.
        Hash = (Hash << 4) + Bytes[Index];
        const std::uint32_t High = Hash & 0xF0000000u;
        // A nonzero top nibble is folded into bits 4 to 7 and then cleared, so the top four bits
        // are zero after every byte.
        if (High != 0)
            Hash ^= High >> 24;
        Hash &= ~High;
    }
    return Hash;
}

std::uint32_t StrElfHash(const QString& S)
{
    const QByteArray Bytes = StringToBytes(S);
    return ElfHash(Bytes.constData(), static_cast<int>(Bytes.size()));
}

QString Md5Hex(const QString& S)
{
    if (S.isEmpty())
        return QString();
    // Each UTF-16 unit becomes one byte, which is why the byte array has S.size() entries. Units
    // of 128 and above keep the "?" filler.
    QByteArray Bytes(S.size(), '?');
    for (qsizetype Index = 0; Index < S.size(); ++Index) {
        const char16_t Unit = S.at(Index).unicode();
        if (Unit < 128)
            Bytes[Index] = static_cast<char>(Unit);
    }
    unsigned char Digest[EVP_MAX_MD_SIZE];
    unsigned int DigestSize = 0;
    if (EVP_Digest(Bytes.constData(), static_cast<std::size_t>(Bytes.size()), Digest, &DigestSize,
            EVP_md5(), nullptr)
        != 1)
        throw std::runtime_error("Md5Hex: MD5 is not available");
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(Digest), static_cast<int>(DigestSize)).toHex());
}

namespace {

constexpr std::uint32_t kAdlerBase = 65521;
// The largest block for which the running sums stay within a signed 32-bit value.
constexpr int kAdlerBlock = 3854;

// S1 sums the bytes and S2 sums the successive S1 values. The modulo is taken only once per block
// of kAdlerBlock bytes. Starting from 1, the single byte 97 gives S1 = 98 and S2 = 98, so the
// result is 0x00620062.
std::uint32_t Adler32(std::uint32_t Adler, const unsigned char* Data, int Len)
{
    std::uint32_t S1 = Adler & 0xFFFF;
    std::uint32_t S2 = Adler >> 16;
    while (Len > 0) {
        const int Block = Len < kAdlerBlock ? Len : kAdlerBlock;
        for (int Index = 0; Index < Block; ++Index) {
            S1 += Data[Index];
            S2 += S1;
        }
        Data += Block;
        Len -= Block;
        S1 %= kAdlerBase;
        S2 %= kAdlerBase;
    }
    return (S2 << 16) | S1;
}

// Gives the same sums as Adler32. Inside each block it steps 16 bytes at a time, and the remainder
// below 16 is handled byte by byte.
std::uint32_t Adler32Unrolled(std::uint32_t Adler, const unsigned char* Data, int Len)
{
    std::uint32_t S1 = Adler & 0xFFFF;
    std::uint32_t S2 = Adler >> 16;
    while (Len > 0) {
        int Block = Len < kAdlerBlock ? Len : kAdlerBlock;
        // Len is reduced up front, because Block is consumed by the inner loops below.
        Len -= Block;
        while (Block >= 16) {
            for (int Step = 0; Step < 16; ++Step) {
                S1 += Data[Step];
                S2 += S1;
            }
            Data += 16;
            Block -= 16;
        }
        while (Block > 0) {
            S1 += *Data++;
            S2 += S1;
            --Block;
        }
        S1 %= kAdlerBase;
        S2 %= kAdlerBase;
    }
    return (S2 << 16) | S1;
}

}  // namespace

std::uint32_t Adler32Update(std::uint32_t Adler, const void* Data, int Len, std::uint8_t Mode)
{
    // A null Data gives the Adler-32 starting value whatever Adler is. FileAdler32 relies on this
    // to get its initial sum.
    if (Data == nullptr)
        return 1;
    const auto* Bytes = static_cast<const unsigned char*>(Data);
    switch (Mode) {
    case 0:
        return Adler32(Adler, Bytes, Len);
    case 1:
        return Adler32Unrolled(Adler, Bytes, Len);
    default:
        return 0;
    }
}

std::uint32_t FileAdler32(const QString& FileName, std::uint8_t Mode)
{
    constexpr int kReadBlock = 65535;
    TFileStream File(FileName, fmOpenRead);
    // This call yields 1, the Adler-32 start.
    std::uint32_t Sum = Adler32Update(0, nullptr, 0, 0);
    const auto Buffer = std::make_unique<unsigned char[]>(kReadBlock);
    for (;;) {
        const auto Filled = static_cast<int>(File.Read(Buffer.get(), kReadBlock));
        Sum = Adler32Update(Sum, Buffer.get(), Filled, Mode);
        // A short read marks the end of the file. When the file size is a multiple of kReadBlock,
        // one more read returns 0 bytes, and those add nothing to the sum.
        if (Filled < kReadBlock)
            return Sum;
    }
}

namespace {

// Iv is taken by value because it is the shift register and is changed in place. The register and
// each block handed to EncryptBlock have Iv's size, which must be the block size the callback
// expects.
QByteArray Cfb8(
    const TBlockEncryptProc& EncryptBlock, QByteArray Iv, const QByteArray& Data, bool Encrypt)
{
    if (Iv.isEmpty())
        throw std::invalid_argument("Cfb8: the initial vector is empty");
    QByteArray Result(Data.size(), '\0');
    QByteArray Block(Iv.size(), '\0');
    const auto Last = static_cast<std::size_t>(Iv.size() - 1);
    for (qsizetype Index = 0; Index < Data.size(); ++Index) {
        // The register is copied before each encryption because the encryptor works in place, and
        // the register itself must only shift.
        std::memcpy(Block.data(), Iv.constData(), Last + 1);
        EncryptBlock(reinterpret_cast<unsigned char*>(Block.data()));
        Result[Index] = static_cast<char>(Data.at(Index) ^ Block.at(0));
        // The register is fed with the cipher byte in both directions.
        std::memmove(Iv.data(), Iv.constData() + 1, Last);
        // When encrypting, the byte fed back is the output byte. When decrypting it is the input
        // byte. Either way it is the cipher byte, so both directions keep the same register.
        Iv[static_cast<qsizetype>(Last)] = Encrypt ? Result.at(Index) : Data.at(Index);
    }
    return Result;
}

}  // namespace

QByteArray Cfb8Encrypt(const TBlockEncryptProc& EncryptBlock, QByteArray Iv, const QByteArray& Data)
{
    return Cfb8(EncryptBlock, std::move(Iv), Data, true);
}

QByteArray Cfb8Decrypt(const TBlockEncryptProc& EncryptBlock, QByteArray Iv, const QByteArray& Data)
{
    return Cfb8(EncryptBlock, std::move(Iv), Data, false);
}

namespace {

constexpr int kBlowfishBlock = 8;
constexpr int kBlowfishMaxKey = 56;

// A Blowfish key schedule for the raw key bytes; throws on a key the cipher refuses.
class TBlowfish
{
public:
    // The key bytes are used as they are, with no padding or hashing. The size checks run before
    // BF_set_key sees the key.
    explicit TBlowfish(const QByteArray& Key)
    {
        if (Key.size() > kBlowfishMaxKey)
            RaiseError(QStringLiteral("TDCP_blowfish: Klíč je příliš dlouhý"));
        if (Key.isEmpty())
            RaiseError(QStringLiteral("Invalid key size"));
        BF_set_key(&FKey, static_cast<int>(Key.size()),
            reinterpret_cast<const unsigned char*>(Key.constData()));
    }
    // The key schedule is wiped when the object goes away.
    ~TBlowfish() { OPENSSL_cleanse(&FKey, sizeof(FKey)); }
    TBlowfish(const TBlowfish&) = delete;
    TBlowfish& operator=(const TBlowfish&) = delete;

    void Encrypt(unsigned char* Block) const { BF_ecb_encrypt(Block, Block, &FKey, BF_ENCRYPT); }
    // The lambda captures this, so the TBlowfish must outlive every call of the returned function.
    // In this file it is always a local that lives through the whole Cfb8 call.
    TBlockEncryptProc Encryptor() const
    {
        return [this](unsigned char* Block) { Encrypt(Block); };
    }
    // The initial vector is the Blowfish encryption of eight zero bytes, so it depends only on the
    // key.
    QByteArray InitialVector() const
    {
        QByteArray Iv(kBlowfishBlock, '\0');
        Encrypt(reinterpret_cast<unsigned char*>(Iv.data()));
        return Iv;
    }

private:
    BF_KEY FKey;
};

}  // namespace

QByteArray BlowfishEncryptBytes(const QByteArray& Key, const QByteArray& Plain)
{
    const TBlowfish Cipher(Key);
    return Cfb8Encrypt(Cipher.Encryptor(), Cipher.InitialVector(), Plain);
}

QByteArray BlowfishDecryptBytes(const QByteArray& Key, const QByteArray& Cipher)
{
    const TBlowfish Blowfish(Key);
    return Cfb8Decrypt(Blowfish.Encryptor(), Blowfish.InitialVector(), Cipher);
}

QByteArray BlowfishEncryptBlock(const QByteArray& Key, const QByteArray& Block)
{
    if (Block.size() != kBlowfishBlock)
        throw std::invalid_argument("BlowfishEncryptBlock: a block has 8 bytes");
    const TBlowfish Cipher(Key);
    QByteArray Result = Block;
    Cipher.Encrypt(reinterpret_cast<unsigned char*>(Result.data()));
    return Result;
}

QString BlowfishEncryptStr(const QString& Key, const QString& Text)
{
    // Returning early means an empty or too long key is not judged when Text is empty.
    if (Text.isEmpty())
        return QString();
    const TBlowfish Cipher(StringToBytes(Key));
    return EncodeBinToText(
        Cfb8Encrypt(Cipher.Encryptor(), Cipher.InitialVector(), StringToBytes(Text)));
}

QString BlowfishDecryptStr(const QString& Key, const QString& Text)
{
    if (Text.isEmpty())
        return QString();
    const TBlowfish Cipher(StringToBytes(Key));
    return BytesToString(
        Cfb8Decrypt(Cipher.Encryptor(), Cipher.InitialVector(), DecodeTextToBytes(Text)));
}
