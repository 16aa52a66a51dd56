/*
 * Encodes text into, and decodes bytes from, the encodings a SOAP message may be read in, all
 * driven by the one table kForms. SoapEncodingOfHead and SoapEncodingNamed look encodings up in
 * that table; the first encodes each mark with SoapEncode and matches it against the message's
 * head. TSoapDecoder keeps the bytes of a cut unit and a waiting high surrogate between calls of
 * Decode, and writes every code point as UTF-8 through Put. The Windows-1250 table is built once,
 * on first use, and serves both directions.
 */
#include "platform/soap/SoapEncoding.h"

#include "foundation/AnsiCodePage.h"
#include "foundation/Utf8.h"

#include <QChar>
#include <QString>

#include <array>
#include <string>
#include <utility>

namespace {

using TForm = TSoapEncodingForm;

// Each encoding by each mark it may come with; a declared one by each of its names.
constexpr TSoapEncodingForm kForms[] = {
    {sekUtf8, TForm::emNone, "UTF-8"},
    {sekUtf8, TForm::emByteOrderMark, "UTF-8"},
    {sekUtf8, TForm::emDeclaration, "UTF-8"},
    {sekUtf16LE, TForm::emByteOrderMark, "UTF-16LE"},
    {sekUtf16BE, TForm::emByteOrderMark, "UTF-16BE"},
    {sekUtf16LE, TForm::emFirstCharacter, "UTF-16LE"},
    {sekUtf16BE, TForm::emFirstCharacter, "UTF-16BE"},
    {sekUtf32LE, TForm::emByteOrderMark, "UTF-32LE"},
    {sekUtf32BE, TForm::emByteOrderMark, "UTF-32BE"},
    {sekUtf32LE, TForm::emFirstCharacter, "UTF-32LE"},
    {sekUtf32BE, TForm::emFirstCharacter, "UTF-32BE"},
    {sekLatin1, TForm::emDeclaration, "ISO-8859-1"},
    {sekLatin1, TForm::emDeclaration, "latin1"},
    {sekWindows1250, TForm::emDeclaration, "windows-1250"},
    {sekWindows1250, TForm::emDeclaration, "cp1250"},
    {sekWindows1250, TForm::emDeclaration, "x-cp1250"},
    {sekAscii, TForm::emDeclaration, "US-ASCII"},
    {sekAscii, TForm::emDeclaration, "ASCII"},
    {sekAscii, TForm::emDeclaration, "ANSI_X3.4-1968"},
    {sekAscii, TForm::emDeclaration, "ISO646-US"},
};

// Whether two names of an encoding are one: case, "-" and "_" aside.
bool SameName(QByteArrayView First, QByteArrayView Second)
{
    qsizetype At = 0;
    qsizetype Other = 0;
    const auto Skip = [](QByteArrayView Name, qsizetype& Index) {
        while (Index < Name.size() && (Name[Index] == '-' || Name[Index] == '_'))
            ++Index;
    };
    // Separators are skipped on both sides before each comparison, so "UTF_8", "utf8" and "UTF-8"
    // are one name; each byte is lowered as a Latin-1 character.
    for (;;) {
        Skip(First, At);
        Skip(Second, Other);
        // The names are one only when both run out together: a name that merely starts the other
        // differs.
        if (At == First.size() || Other == Second.size())
            return At == First.size() && Other == Second.size();
        if (QChar::toLower(char16_t(quint8(First[At++])))
            != QChar::toLower(char16_t(quint8(Second[Other++]))))
            return false;
    }
}

// Windows-1250 byte by byte, from the console's own table.
const std::array<char16_t, 256>& Windows1250()
{
    // Built on first call from all 256 bytes decoded at once. Reading Text[Byte] for every byte
    // relies on the decode giving one UTF-16 unit per byte.
    static const std::array<char16_t, 256> Table = [] {
        QByteArray Bytes(256, Qt::Uninitialized);
        for (int Byte = 0; Byte < 256; ++Byte)
            Bytes[Byte] = char(Byte);
        const QString Text = DecodeCodePage(Bytes, kCodePage1250);
        std::array<char16_t, 256> Units {};
        for (int Byte = 0; Byte < 256; ++Byte)
            Units[std::size_t(Byte)] = Text[Byte].unicode();
        return Units;
    }();
    return Table;
}

// The code points of Text; none when it holds a lone half of a surrogate pair.
std::optional<std::u32string> CodePoints(QStringView Text)
{
    std::u32string Codes;
    Codes.reserve(std::size_t(Text.size()));
    for (qsizetype At = 0; At < Text.size(); ++At) {
        const char16_t Unit = Text[At].unicode();
        // A high surrogate followed by a low one makes one code point; either half on its own
        // makes the whole text unencodable.
        if (QChar::isHighSurrogate(Unit) && At + 1 < Text.size()
            && QChar::isLowSurrogate(Text[At + 1].unicode()))
            Codes.push_back(QChar::surrogateToUcs4(Unit, Text[++At].unicode()));
        else if (QChar::isSurrogate(Unit))
            return std::nullopt;
        else
            Codes.push_back(Unit);
    }
    return Codes;
}

void AppendUnit(QByteArray& Out, quint32 Unit, int Bytes, bool BigEndian)
{
    for (int Index = 0; Index < Bytes; ++Index) {
        // For example, Unit 0x3C in two bytes comes out as 00 3C big-endian and 3C 00
        // little-endian.
        const int Shift = 8 * (BigEndian ? Bytes - 1 - Index : Index);
        Out.append(char((Unit >> Shift) & 0xFF));
    }
}

bool IsBigEndian(TSoapEncodingKind Kind)
{
    return Kind == sekUtf16BE || Kind == sekUtf32BE;
}

}  // namespace

std::span<const TSoapEncodingForm> SoapEncodingForms()
{
    return kForms;
}

int SoapEncodingUnitBytes(TSoapEncodingKind Kind)
{
    switch (Kind) {
    case sekUtf16LE:
    case sekUtf16BE:
        return 2;
    case sekUtf32LE:
    case sekUtf32BE:
        return 4;
    case sekUtf8:
    case sekLatin1:
    case sekWindows1250:
    case sekAscii:
        break;
    }
    return 1;
}

std::optional<TSoapHeadEncoding> SoapEncodingOfHead(QByteArrayView Head)
{
    // The longest mark that the head starts with: FF FE 00 00 is UTF-32's, not UTF-16's.
    std::optional<TSoapHeadEncoding> Found;
    qsizetype Longest = 0;
    for (const TSoapEncodingForm& Form : kForms) {
        if (Form.Mark != TForm::emByteOrderMark && Form.Mark != TForm::emFirstCharacter)
            continue;
        const bool Order = Form.Mark == TForm::emByteOrderMark;
        // U+FEFF and "<" can be written in every kind that has these marks, so the optional always
        // holds bytes here.
        const QByteArray Mark = *SoapEncode(Form.Kind, Order ? u"\uFEFF" : u"<");
        // UTF-32LE's "<" (3C 00 00 00) also starts with UTF-16LE's (3C 00); the four-byte match
        // replaces the two-byte one, and an equally long later match never replaces an earlier
        // one.
        if (Mark.size() > Longest && Head.startsWith(Mark)) {
            Longest = Mark.size();
            // A byte-order mark is skipped, but a first "<" is not, since it belongs to the
            // document.
            Found = TSoapHeadEncoding {Form.Kind, Order ? Mark.size() : 0};
        }
    }
    return Found;
}

std::optional<TSoapEncodingKind> SoapEncodingNamed(QByteArrayView Name)
{
    // Only declaration forms are searched, so a UTF-16 or UTF-32 name gives none; the first match
    // wins.
    for (const TSoapEncodingForm& Form : kForms)
        if (Form.Mark == TForm::emDeclaration && SameName(Name, QByteArrayView(Form.Name)))
            return Form.Kind;
    return std::nullopt;
}

std::optional<QByteArray> SoapEncode(TSoapEncodingKind Kind, QStringView Text)
{
    const std::optional<std::u32string> Codes = CodePoints(Text);
    if (!Codes)
        return std::nullopt;
    QByteArray Out;
    // Four bytes per UTF-16 unit is the most any kind writes: UTF-32 writes four per code point,
    // and a surrogate pair of two units writes at most four.
    Out.reserve(Text.size() * 4);
    for (const char32_t Code : *Codes) {
        switch (Kind) {
        case sekUtf8: {
            char Bytes[4];
            Out.append(Bytes, EncodeUtf8(Code, Bytes));
            break;
        }
        case sekUtf16LE:
        case sekUtf16BE:
            // For example, U+1F600 is written as the units D83D and DE00, each in two bytes.
            if (Code >= 0x10000) {
                AppendUnit(Out, QChar::highSurrogate(Code), 2, IsBigEndian(Kind));
                AppendUnit(Out, QChar::lowSurrogate(Code), 2, IsBigEndian(Kind));
            } else {
                AppendUnit(Out, Code, 2, IsBigEndian(Kind));
            }
            break;
        case sekUtf32LE:
        case sekUtf32BE:
            AppendUnit(Out, Code, 4, IsBigEndian(Kind));
            break;
        case sekLatin1:
        case sekAscii:
            if (Code >= (Kind == sekAscii ? 0x80U : 0x100U))
                return std::nullopt;
            Out.append(char(Code));
            break;
        case sekWindows1250: {
            const std::array<char16_t, 256>& Table = Windows1250();
            int Byte = 0;
            // A linear search for the first byte whose table entry is Code; a code beyond the
            // basic plane never matches.
            while (Byte < 256 && Table[std::size_t(Byte)] != Code)
                ++Byte;
            if (Byte == 256)
                return std::nullopt;
            Out.append(char(Byte));
            break;
        }
        }
    }
    return Out;
}

TSoapDecoder::TSoapDecoder(TSoapEncodingKind Kind)
    : FKind(Kind)
    , FUnitBytes(SoapEncodingUnitBytes(Kind))
{
}

bool TSoapDecoder::Put(char32_t Code, QByteArray& Out)
{
    // In UTF-16 the halves of a pair arrive as separate units: D83D is kept in FHigh and writes
    // nothing, then DE00 joins it into U+1F600, written as F0 9F 98 80.
    if (FUnitBytes == 2) {
        if (FHigh != 0) {
            if (!QChar::isLowSurrogate(Code))
                return false;
            Code = QChar::surrogateToUcs4(std::exchange(FHigh, char16_t(0)), char16_t(Code));
        } else if (QChar::isHighSurrogate(Code)) {
            FHigh = char16_t(Code);
            return true;
        } else if (QChar::isLowSurrogate(Code)) {
            return false;
        }
    } else if (Code > 0x10FFFF || QChar::isSurrogate(Code)) {
        return false;
    }
    char Bytes[4];
    Out.append(Bytes, EncodeUtf8(Code, Bytes));
    return true;
}

bool TSoapDecoder::Decode(QByteArrayView Bytes, bool Final, QByteArray& Out)
{
    // UTF-8 goes to the parser as it is: the parser checks it.
    if (FKind == sekUtf8) {
        // UTF-8 passes through unchecked: Final and the decoder's held state play no part.
        Out.append(Bytes);
        return true;
    }
    // Only a reservation for about three UTF-8 bytes per unit; append grows Out past it where
    // needed.
    Out.reserve(Out.size() + 3 * Bytes.size() / FUnitBytes + 4);
    const auto* Data = reinterpret_cast<const unsigned char*>(Bytes.data());
    for (qsizetype At = 0; At < Bytes.size(); ++At) {
        const unsigned char Byte = Data[At];
        switch (FKind) {
        case sekLatin1:
            // A Latin-1 byte is its own code point, which Put always accepts.
            Put(Byte, Out);
            continue;
        case sekAscii:
            if (Byte >= 0x80)
                return false;
            Out.append(char(Byte));
            continue;
        case sekWindows1250:
            Put(Windows1250()[Byte], Out);
            continue;
        case sekUtf8:
        case sekUtf16LE:
        case sekUtf16BE:
        case sekUtf32LE:
        case sekUtf32BE:
            break;
        }
        // Bytes of a unit gather in FUnit across calls: UTF-32BE bytes 00 00 in one piece and 00
        // 3C in the next give Unit 0x3C on the fourth byte.
        FUnit[FHeld++] = Byte;
        if (FHeld < FUnitBytes)
            continue;
        FHeld = 0;
        quint32 Unit = 0;
        for (int Index = 0; Index < FUnitBytes; ++Index) {
            const int Shift = 8 * (IsBigEndian(FKind) ? FUnitBytes - 1 - Index : Index);
            Unit |= quint32(FUnit[Index]) << Shift;
        }
        // On a refusal, Out keeps the characters decoded before it.
        if (!Put(Unit, Out))
            return false;
    }
    // Without Final, held bytes and a waiting high surrogate carry over to the next call; with
    // Final, either means the end cut a character.
    return !Final || (FHeld == 0 && FHigh == 0);
}
