/*
 * Converts between QString and byte strings in one of two single-byte code pages or UTF-8, with a
 * process-wide default held in an atomic. Each single-byte page is a 128-entry table for bytes
 * 0x80 and above. On first use, a TCodePageTable built from that table adds a 64K reverse array,
 * so encoding is one lookup per UTF-16 unit. EncodeCodePage and DecodeCodePage first resolve the
 * requested page against the default and hand UTF-8 to Qt. Otherwise they walk the text one unit
 * or byte at a time. SetAnsiCodePage changes the default for all later calls that pass
 * kCodePageDefault or an unsupported page.
 */
#include "foundation/AnsiCodePage.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace {

using THighHalf = std::array<char16_t, 128>;

// Bytes 0x80 to 0xFF; the undefined ones stand as U+0080+n.
constexpr THighHalf kHigh1250 = {
    0x20AC,
    0x0081,
    0x201A,
    0x0083,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x0088,
    0x2030,
    0x0160,
    0x2039,
    0x015A,
    0x0164,
    0x017D,
    0x0179,
    0x0090,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    0x0098,
    0x2122,
    0x0161,
    0x203A,
    0x015B,
    0x0165,
    0x017E,
    0x017A,
    0x00A0,
    0x02C7,
    0x02D8,
    0x0141,
    0x00A4,
    0x0104,
    0x00A6,
    0x00A7,
    0x00A8,
    0x00A9,
    0x015E,
    0x00AB,
    0x00AC,
    0x00AD,
    0x00AE,
    0x017B,
    0x00B0,
    0x00B1,
    0x02DB,
    0x0142,
    0x00B4,
    0x00B5,
    0x00B6,
    0x00B7,
    0x00B8,
    0x0105,
    0x015F,
    0x00BB,
    0x013D,
    0x02DD,
    0x013E,
    0x017C,
    0x0154,
    0x00C1,
    0x00C2,
    0x0102,
    0x00C4,
    0x0139,
    0x0106,
    0x00C7,
    0x010C,
    0x00C9,
    0x0118,
    0x00CB,
    0x011A,
    0x00CD,
    0x00CE,
    0x010E,
    0x0110,
    0x0143,
    0x0147,
    0x00D3,
    0x00D4,
    0x0150,
    0x00D6,
    0x00D7,
    0x0158,
    0x016E,
    0x00DA,
    0x0170,
    0x00DC,
    0x00DD,
    0x0162,
    0x00DF,
    0x0155,
    0x00E1,
    0x00E2,
    0x0103,
    0x00E4,
    0x013A,
    0x0107,
    0x00E7,
    0x010D,
    0x00E9,
    0x0119,
    0x00EB,
    0x011B,
    0x00ED,
    0x00EE,
    0x010F,
    0x0111,
    0x0144,
    0x0148,
    0x00F3,
    0x00F4,
    0x0151,
    0x00F6,
    0x00F7,
    0x0159,
    0x016F,
    0x00FA,
    0x0171,
    0x00FC,
    0x00FD,
    0x0163,
    0x02D9,
};

constexpr THighHalf kHigh1252 = {
    0x20AC,
    0x0081,
    0x201A,
    0x0192,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x02C6,
    0x2030,
    0x0160,
    0x2039,
    0x0152,
    0x008D,
    0x017D,
    0x008F,
    0x0090,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    0x02DC,
    0x2122,
    0x0161,
    0x203A,
    0x0153,
    0x009D,
    0x017E,
    0x0178,
    0x00A0,
    0x00A1,
    0x00A2,
    0x00A3,
    0x00A4,
    0x00A5,
    0x00A6,
    0x00A7,
    0x00A8,
    0x00A9,
    0x00AA,
    0x00AB,
    0x00AC,
    0x00AD,
    0x00AE,
    0x00AF,
    0x00B0,
    0x00B1,
    0x00B2,
    0x00B3,
    0x00B4,
    0x00B5,
    0x00B6,
    0x00B7,
    0x00B8,
    0x00B9,
    0x00BA,
    0x00BB,
    0x00BC,
    0x00BD,
    0x00BE,
    0x00BF,
    0x00C0,
    0x00C1,
    0x00C2,
    0x00C3,
    0x00C4,
    0x00C5,
    0x00C6,
    0x00C7,
    0x00C8,
    0x00C9,
    0x00CA,
    0x00CB,
    0x00CC,
    0x00CD,
    0x00CE,
    0x00CF,
    0x00D0,
    0x00D1,
    0x00D2,
    0x00D3,
    0x00D4,
    0x00D5,
    0x00D6,
    0x00D7,
    0x00D8,
    0x00D9,
    0x00DA,
    0x00DB,
    0x00DC,
    0x00DD,
    0x00DE,
    0x00DF,
    0x00E0,
    0x00E1,
    0x00E2,
    0x00E3,
    0x00E4,
    0x00E5,
    0x00E6,
    0x00E7,
    0x00E8,
    0x00E9,
    0x00EA,
    0x00EB,
    0x00EC,
    0x00ED,
    0x00EE,
    0x00EF,
    0x00F0,
    0x00F1,
    0x00F2,
    0x00F3,
    0x00F4,
    0x00F5,
    0x00F6,
    0x00F7,
    0x00F8,
    0x00F9,
    0x00FA,
    0x00FB,
    0x00FC,
    0x00FD,
    0x00FE,
    0x00FF,
};

// Both directions of one code page; the reverse table covers the whole BMP, 0 meaning "lacks".
struct TCodePageTable
{
    // Builds the reverse array by zeroing it and then storing 0x80+Index at each table character,
    // so a character listed at two indexes encodes to the later byte. FHigh keeps a reference,
    // which holds because both tables are namespace-scope constants.
    explicit TCodePageTable(const THighHalf& High)
        : FHigh(High)
    {
        // Zero marks "no byte" and cannot collide with a real entry, because every stored byte is
        // 0x80 or more.
        FReverse.fill(0);
        for (int Index = 0; Index < 128; ++Index) {
            FReverse[static_cast<std::size_t>(High[static_cast<std::size_t>(Index)])]
                = static_cast<std::uint8_t>(0x80 + Index);
        }
    }

    // Bytes below 0x80 are their own code point: 0x41 gives U+0041, while 0x80 reads FHigh[0].
    char16_t Decode(std::uint8_t Byte) const
    {
        return Byte < 0x80 ? char16_t(Byte) : FHigh[static_cast<std::size_t>(Byte - 0x80)];
    }

    // Units below 0x80 pass through unchanged; other units take their reverse entry, and a unit
    // with no entry becomes '?', one per UTF-16 unit.
    char Encode(char16_t Unit) const
    {
        if (Unit < 0x80)
            return static_cast<char>(Unit);
        const std::uint8_t Byte = FReverse[Unit];
        return Byte == 0 ? '?' : static_cast<char>(Byte);
    }

    const THighHalf& FHigh;
    // 64 KiB, one byte per BMP code unit, so Encode needs no search.
    std::array<std::uint8_t, 65536> FReverse;
};

// Built on the first call and kept for the process. Any page other than kCodePage1252 gets the
// 1250 table, so callers must resolve the page and handle UTF-8 first.
const TCodePageTable& TableFor(int CodePage)
{
    static const TCodePageTable Table1250(kHigh1250);
    static const TCodePageTable Table1252(kHigh1252);
    return CodePage == kCodePage1252 ? Table1252 : Table1250;
}

// The process default; atomic so that concurrent readers and SetAnsiCodePage always see a whole
// value.
std::atomic<int> GAnsiCodePage {kCodePage1250};

// Maps kCodePageDefault and any page without a table to the current default, so 437 gives 1250 at
// start. A supported page passes through unchanged.
int Resolve(int CodePage)
{
    if (CodePage == kCodePageDefault || !IsSupportedCodePage(CodePage))
        return GAnsiCodePage.load();
    return CodePage;
}

}  // namespace

int AnsiCodePage()
{
    return GAnsiCodePage.load();
}

bool IsSupportedCodePage(int CodePage)
{
    return CodePage == kCodePageDefault || CodePage == kCodePage1250 || CodePage == kCodePage1252
        || CodePage == kCodePageUtf8;
}

bool SetAnsiCodePage(int CodePage)
{
    // kCodePageDefault is refused because the default cannot point to itself. kCodePageUtf8 is
    // accepted, after which default conversions produce and read UTF-8.
    if (CodePage == kCodePageDefault || !IsSupportedCodePage(CodePage))
        return false;
    GAnsiCodePage.store(CodePage);
    return true;
}

QByteArray EncodeCodePage(const QString& Text, int CodePage)
{
    // The default is read once per call, so a concurrent SetAnsiCodePage affects only later calls.
    const int Resolved = Resolve(CodePage);
    if (Resolved == kCodePageUtf8)
        return Text.toUtf8();
    const TCodePageTable& Table = TableFor(Resolved);
    // Exactly one byte per UTF-16 unit: a three-unit string gives three bytes, with '?' for each
    // unit the table lacks.
    QByteArray Result(Text.size(), Qt::Uninitialized);
    char* Out = Result.data();
    for (const QChar Unit : Text)
        *Out++ = Table.Encode(Unit.unicode());
    return Result;
}

QString DecodeCodePage(const QByteArray& Bytes, int CodePage)
{
    const int Resolved = Resolve(CodePage);
    if (Resolved == kCodePageUtf8)
        return QString::fromUtf8(Bytes);
    const TCodePageTable& Table = TableFor(Resolved);
    // One QChar per byte, so the lengths always match and every byte value decodes to some
    // character.
    QString Result(Bytes.size(), Qt::Uninitialized);
    QChar* Out = Result.data();
    for (const char Byte : Bytes)
        *Out++ = QChar(Table.Decode(static_cast<std::uint8_t>(Byte)));
    return Result;
}
