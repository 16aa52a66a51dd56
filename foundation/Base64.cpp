/*
 * Encodes bytes as Base64 text with '=' padding and decodes it back, with entry points for raw
 * buffers, QByteArray, streams and strings. Every encoder funnels into EncodeBinToText and every
 * decoder into DecodeTextToBytes. DecodeTextToBytes checks the length and each character, and
 * raises an error naming the 1-based position of the first bad character. String variants either
 * take two bytes per UTF-16 unit, low byte first, or go through StringToBytes and BytesToString.
 */
#include "foundation/Base64.h"

#include "foundation/TextForms.h"
#include "foundation/Version.h"

#include <array>
#include <cstring>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Built at compile time, with -1 for every ASCII unit outside the alphabet, '=' included, so
// padding is accepted only where DecodeTextToBytes expects it.
constexpr std::array<std::int8_t, 128> DecodeTable()
{
    std::array<std::int8_t, 128> Table {};
    for (auto& Entry : Table)
        Entry = -1;
    for (int Index = 0; Index < 64; ++Index)
        Table[static_cast<std::size_t>(kAlphabet[Index])] = static_cast<std::int8_t>(Index);
    return Table;
}

constexpr std::array<std::int8_t, 128> kDecode = DecodeTable();

[[noreturn]] void Invalid(qsizetype Position)
{
    RaiseError(QStringLiteral("Invalid Base64 text: unexpected character at position %1")
                   .arg(Position + 1));
}

// Units of 128 and above are rejected before indexing, since the table covers only ASCII.
int Sextet(const QString& Text, qsizetype Position)
{
    const char16_t Unit = Text.at(Position).unicode();
    if (Unit >= 128 || kDecode[Unit] < 0)
        Invalid(Position);
    return kDecode[Unit];
}

}  // namespace

QString EncodeBinToText(const void* Buffer, std::int64_t Size)
{
    if (Size <= 0)
        return QString();
    const auto* Bytes = static_cast<const unsigned char*>(Buffer);
    // Four characters per started group of three bytes: Size 4 gives (4+2)/3*4 = 8.
    QString Result(static_cast<qsizetype>((Size + 2) / 3 * 4), Qt::Uninitialized);
    QChar* Out = Result.data();
    std::int64_t Index = 0;
    for (; Index + 3 <= Size; Index += 3) {
        const std::uint32_t Group
            = (Bytes[Index] << 16) | (Bytes[Index + 1] << 8) | Bytes[Index + 2];
        *Out++ = QLatin1Char(kAlphabet[(Group >> 18) & 63]);
        *Out++ = QLatin1Char(kAlphabet[(Group >> 12) & 63]);
        *Out++ = QLatin1Char(kAlphabet[(Group >> 6) & 63]);
        *Out++ = QLatin1Char(kAlphabet[Group & 63]);
    }
    // One leftover byte yields two characters and "=="; two leftover bytes yield three characters
    // and "=".
    if (Index < Size) {
        const bool Two = Index + 1 < Size;
        const std::uint32_t Group = (Bytes[Index] << 16) | (Two ? Bytes[Index + 1] << 8 : 0);
        *Out++ = QLatin1Char(kAlphabet[(Group >> 18) & 63]);
        *Out++ = QLatin1Char(kAlphabet[(Group >> 12) & 63]);
        *Out++ = Two ? QLatin1Char(kAlphabet[(Group >> 6) & 63]) : QLatin1Char('=');
        *Out++ = QLatin1Char('=');
    }
    return Result;
}

QString EncodeBinToText(const QByteArray& Bytes)
{
    return EncodeBinToText(Bytes.constData(), Bytes.size());
}

QString EncodeStreamToText(TStream& Stream)
{
    const std::int64_t Size = Stream.GetSize();
    // Streams over half the qsizetype range are refused before the buffer is allocated.
    if (Size > std::numeric_limits<qsizetype>::max() / 2)
        RaiseError(QStringLiteral("EncodeStreamToText: stream too large"));
    QByteArray Bytes(static_cast<qsizetype>(Size), Qt::Uninitialized);
    // Always encodes from the start, whatever the stream's position, and only the Got bytes
    // actually read.
    Stream.Seek(0, soBeginning);
    const std::int64_t Got = Stream.Read(Bytes.data(), Size);
    return EncodeBinToText(Bytes.constData(), Got);
}

QString EncodeIStreamToText(IStream* Stream)
{
    // A null stream gives empty text.
    return Stream == nullptr ? QString() : EncodeStreamToText(*Stream);
}

QString EncodeUniStrToText(const QString& Text)
{
    // Two bytes per UTF-16 unit, low byte first: "A" gives bytes 41 00 and the text "QQA=".
    QByteArray Bytes(Text.size() * 2, Qt::Uninitialized);
    for (qsizetype Index = 0; Index < Text.size(); ++Index) {
        const char16_t Unit = Text.at(Index).unicode();
        Bytes[2 * Index] = static_cast<char>(Unit & 0xFF);
        Bytes[2 * Index + 1] = static_cast<char>(Unit >> 8);
    }
    return EncodeBinToText(Bytes);
}

QString EncodeStrToText(const QString& Text)
{
    return EncodeBinToText(StringToBytes(Text));
}

QByteArray DecodeTextToBytes(const QString& Text)
{
    const qsizetype Length = Text.size();
    if (Length == 0)
        return QByteArray();
    // Whitespace and line breaks are not skipped, so they fail here or in Sextet.
    if (Length % 4 != 0)
        RaiseError(QStringLiteral("Invalid Base64 text: the length %1 is not a multiple of 4")
                       .arg(Length));
    qsizetype Padding = 0;
    // Length is at least 4 here, so Length-2 is valid; '=' counts only at the end.
    if (Text.at(Length - 1) == QLatin1Char('='))
        Padding = Text.at(Length - 2) == QLatin1Char('=') ? 2 : 1;
    // For "QQA=": Length 4 and Padding 1 give two output bytes. Full is 0, so only the tail block
    // runs, producing 0x41 and then 0x00.
    QByteArray Result((Length / 4) * 3 - Padding, Qt::Uninitialized);
    char* Out = Result.data();
    const qsizetype Full = Padding == 0 ? Length : Length - 4;
    for (qsizetype Index = 0; Index < Full; Index += 4) {
        const std::uint32_t Group = (Sextet(Text, Index) << 18) | (Sextet(Text, Index + 1) << 12)
            | (Sextet(Text, Index + 2) << 6) | Sextet(Text, Index + 3);
        *Out++ = static_cast<char>(Group >> 16);
        *Out++ = static_cast<char>((Group >> 8) & 0xFF);
        *Out++ = static_cast<char>(Group & 0xFF);
    }
    // The padded last group is read only up to its last real character; leftover low bits of that
    // sextet are not checked.
    if (Padding > 0) {
        const qsizetype Index = Length - 4;
        std::uint32_t Group = (Sextet(Text, Index) << 18) | (Sextet(Text, Index + 1) << 12);
        *Out++ = static_cast<char>(Group >> 16);
        if (Padding == 1) {
            Group |= Sextet(Text, Index + 2) << 6;
            *Out++ = static_cast<char>((Group >> 8) & 0xFF);
        }
    }
    return Result;
}

void DecodeTextToBin(const QString& Text, void* Buffer, std::int64_t& Size)
{
    const QByteArray Bytes = DecodeTextToBytes(Text);
    // Size is the buffer capacity on entry and the decoded count on return; a buffer that is too
    // small raises before Buffer is touched.
    if (Bytes.size() > Size)
        RaiseError(QStringLiteral("Data too small in DecodeTextToBin"));
    // An empty result never reaches memcpy, even with a null Buffer.
    if (!Bytes.isEmpty())
        std::memcpy(Buffer, Bytes.constData(), static_cast<std::size_t>(Bytes.size()));
    Size = Bytes.size();
}

void DecodeTextToStream(const QString& Text, TStream& Stream)
{
    const QByteArray Bytes = DecodeTextToBytes(Text);
    // Writes at the stream's current position without seeking first.
    if (!Bytes.isEmpty())
        Stream.Write(Bytes.constData(), Bytes.size());
}

void DecodeTextToIStream(const QString& Text, IStream* Stream)
{
    if (Stream != nullptr)
        DecodeTextToStream(Text, *Stream);
}

std::shared_ptr<IStream> DecodeTextToNewIStream(const QString& Text)
{
    // Empty text gives no stream rather than an empty one; invalid text throws before any stream
    // is made.
    if (Text.isEmpty())
        return nullptr;
    auto Memory = std::make_shared<TMemoryStream>(DecodeTextToBytes(Text));
    return std::make_shared<TStreamAdapter2>(std::move(Memory));
}

QString DecodeTextToUniStr(const QString& Text)
{
    const QByteArray Bytes = DecodeTextToBytes(Text);
    // An odd trailing byte is dropped; pairs are read low byte first, mirroring
    // EncodeUniStrToText.
    const qsizetype Count = Bytes.size() / 2;
    QString Result(Count, Qt::Uninitialized);
    const auto* Raw = reinterpret_cast<const unsigned char*>(Bytes.constData());
    for (qsizetype Index = 0; Index < Count; ++Index)
        Result[Index] = QChar(static_cast<char16_t>(Raw[2 * Index] | (Raw[2 * Index + 1] << 8)));
    return Result;
}

QString DecodeTextToStr(const QString& Text)
{
    // Counterpart of EncodeStrToText, turning the decoded bytes back into text through
    // BytesToString.
    return BytesToString(DecodeTextToBytes(Text));
}
