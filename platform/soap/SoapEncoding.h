#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

#include <optional>
#include <span>

// The encodings in which a SOAP message is read (TSoapAnswerParse), how a message tells which it
// is in, and the decoding of each to UTF-8 as the message arrives in pieces.
//
// A message tells its encoding by its first bytes: a byte-order mark (UTF-8, or UTF-16 or UTF-32
// in either byte order), or its first character "<" written in units of two or four bytes (UTF-16
// or UTF-32 without a mark). A message in single bytes is UTF-8 unless its XML declaration names
// another encoding: ISO-8859-1, or one that the console's own code page covers: windows-1250, read
// by its table (foundation/AnsiCodePage.h), and ASCII. A declaration in a message that its first
// bytes tell already is not looked at; a name of any other encoding refuses the message.

enum TSoapEncodingKind {
    sekUtf8,
    sekUtf16LE,
    sekUtf16BE,
    sekUtf32LE,
    sekUtf32BE,
    sekLatin1,
    sekWindows1250,
    sekAscii,
};

// One way in which a message shows an encoding that the parse reads.
struct TSoapEncodingForm
{
    enum TMark {
        emNone,  // nothing: UTF-8
        emByteOrderMark,  // U+FEFF first, in the encoding
        emFirstCharacter,  // the first character "<", in units of two or four bytes
        emDeclaration,  // the XML declaration names it (Name)
    };
    TSoapEncodingKind Kind;
    TMark Mark;
    const char* Name;  // the name that the declaration gives (emDeclaration), else the usual one
};

// Every way in which a message may show an encoding that the parse reads, each name that a
// declaration may give included: the one list that the parse tells encodings by.
std::span<const TSoapEncodingForm> SoapEncodingForms();

// The bytes of one unit of Kind: 2 for UTF-16, 4 for UTF-32, else 1.
int SoapEncodingUnitBytes(TSoapEncodingKind Kind);

// The encoding that the first bytes of a message show by a byte-order mark or by their first
// character, and how many bytes of them the mark takes (to be skipped); none for a message in
// single bytes, whose declaration tells its encoding. Head holds four bytes at least, unless the
// message is shorter.
struct TSoapHeadEncoding
{
    TSoapEncodingKind Kind;
    qsizetype Skip;
};
std::optional<TSoapHeadEncoding> SoapEncodingOfHead(QByteArrayView Head);

// The single-byte encoding that a declaration names, compared as the names of encodings are:
// without regard to case, "-" and "_"; none for a name that the parse does not read.
std::optional<TSoapEncodingKind> SoapEncodingNamed(QByteArrayView Name);

// Text in Kind, without a mark; none when Kind cannot write a character of it (a single-byte
// encoding, or a lone half of a surrogate pair in any). For tests and fuzzing: messages the
// parse must read alike in each encoding.
std::optional<QByteArray> SoapEncode(TSoapEncodingKind Kind, QStringView Text);

// Decodes the bytes of a message in one encoding to UTF-8 as they arrive. What a piece cuts (the
// bytes of a unit, the first half of a surrogate pair) waits for the next piece, so that a
// message reads the same in any pieces. One message, one thread.
class TSoapDecoder
{
public:
    explicit TSoapDecoder(TSoapEncodingKind Kind);

    // Appends the UTF-8 form of Bytes, the next bytes of the message, to Out. False when Bytes
    // hold what is no character of the encoding: a half of a surrogate pair without its other
    // half, a code past U+10FFFF or of a surrogate in UTF-32, a byte past 0x7F in ASCII; and, with
    // Final (the message ends with Bytes), a unit or a pair that the end cuts. Out then holds the
    // characters before it.
    bool Decode(QByteArrayView Bytes, bool Final, QByteArray& Out);

private:
    bool Put(char32_t Code, QByteArray& Out);

    TSoapEncodingKind FKind;
    int FUnitBytes;
    unsigned char FUnit[4] = {};  // the bytes of a unit that a piece cut
    int FHeld = 0;
    char16_t FHigh = 0;  // the first half of a surrogate pair that waits for its second; 0: none
};
