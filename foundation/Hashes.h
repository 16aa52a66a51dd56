#pragma once
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <stdexcept>

// Hashes, checksums and the string encryption of short texts. All routines are reentrant.

// The ELF object-file hash of Len bytes (32 bits, the top four always zero).
std::uint32_t ElfHash(const void* Data, int Len);
// The ELF hash of the text's bytes in the ANSI code page.
std::uint32_t StrElfHash(const QString& S);

// 32 lower-case hexadecimal digits of the MD5 digest of one byte per UTF-16 unit of S, every unit
// above 127 taken as "?"; empty for an empty S.
QString Md5Hex(const QString& S);

// Adler-32 of Len bytes continued from Adler. Mode 0 runs the plain loop, Mode 1 the loop taking
// 16 bytes per step (same results); any other Mode gives 0. Missing Data gives 1, the starting
// value, whatever Adler is.
std::uint32_t Adler32Update(std::uint32_t Adler, const void* Data, int Len, std::uint8_t Mode);
// Adler-32 of a whole file, starting at 1. Throws EStreamError when the file cannot be opened.
std::uint32_t FileAdler32(const QString& FileName, std::uint8_t Mode);

// 8-bit cipher feedback over any block cipher: the register starts as Iv (one block); for each
// byte the register is encrypted, the first byte of the result is XORed with the data byte, and
// the cipher byte is shifted into the register from the right. EncryptBlock encrypts one block of
// Iv's size in place.
using TBlockEncryptProc = std::function<void(unsigned char* Block)>;
QByteArray Cfb8Encrypt(
    const TBlockEncryptProc& EncryptBlock, QByteArray Iv, const QByteArray& Data);
QByteArray Cfb8Decrypt(
    const TBlockEncryptProc& EncryptBlock, QByteArray Iv, const QByteArray& Data);

// Blowfish in 8-bit cipher feedback over the bytes of the texts in the ANSI code page; the key
// is the ANSI bytes of Key as they are, the initial vector the encryption of eight zero bytes.
// Keys longer than 56 bytes ("TDCP_blowfish: Klíč je příliš dlouhý") and empty keys ("Invalid
// key size") throw Exception. The cipher has as many bytes as Plain.
QByteArray BlowfishEncryptBytes(const QByteArray& Key, const QByteArray& Plain);
QByteArray BlowfishDecryptBytes(const QByteArray& Key, const QByteArray& Cipher);
// One Blowfish block (8 bytes) encrypted in ECB mode.
QByteArray BlowfishEncryptBlock(const QByteArray& Key, const QByteArray& Block);

// Text encrypted under Key as Base64 of the cipher bytes; empty for an empty Text (the key is not
// judged then). The ANSI bytes of Key are the key.
QString BlowfishEncryptStr(const QString& Key, const QString& Text);
// The reverse: the plain bytes in the ANSI code page. A wrong key gives garbage, not an error;
// text that is not Base64 throws Exception.
QString BlowfishDecryptStr(const QString& Key, const QString& Text);
