/*
 * Implements the text and byte conversions of TVersion and of strings. Every version part is
 * parsed by LowByteOrZero, so text that is not a number gives 0 and a larger number keeps its low
 * byte. FromText and StrToVersion differ in trimming and in what a text without "." sets.
 */
#include "foundation/Version.h"

#include "foundation/AnsiCodePage.h"
#include "foundation/TextRules.h"

namespace {

std::uint8_t LowByteOrZero(const QString& Text)
{
    std::int32_t Value = 0;
    // "300" gives 44 (300 & 0xFF), and "x" gives 0.
    return ParseInt(Text, Value) ? static_cast<std::uint8_t>(Value & 0xFF) : 0;
}

}  // namespace

void TVersion::Make(const QString& Text)
{
    StrToVersion(*this, Text);
}

QString TVersion::ToString() const
{
    return QString::number(Major) + QLatin1Char('.') + QString::number(Minor);
}

TVersion TVersion::FromText(const QString& Text)
{
    TVersion Result;
    const qsizetype Point = Text.indexOf(QLatin1Char('.'));
    if (Point >= 0)
        Result.Major = LowByteOrZero(TrimText(Text.left(Point)));
    // Everything after the first "." is parsed as one number, so "4.10.2" tries "10.2", fails, and
    // gives Minor 0.
    Result.Minor = LowByteOrZero(TrimText(Point >= 0 ? Text.mid(Point + 1) : Text));
    return Result;
}

void StrToVersion(TVersion& Version, const QString& Text)
{
    const qsizetype Point = Text.indexOf(QLatin1Char('.'));
    if (Point < 0) {
        Version.Major = LowByteOrZero(Text);
        return;
    }
    Version.Major = LowByteOrZero(Text.left(Point));
    const QString Rest = Text.mid(Point + 1);
    const qsizetype Second = Rest.indexOf(QLatin1Char('.'));
    // Only the part up to a second "." counts, so "4.10.2" gives Minor 10.
    Version.Minor = LowByteOrZero(Second < 0 ? Rest : Rest.left(Second));
}

TVersion FileVersionToVersion(const TFileVersion& FileVersion)
{
    // The initializer order follows the fields, with Minor first.
    return TVersion {static_cast<std::uint8_t>(FileVersion.Minor & 0xFF),
        static_cast<std::uint8_t>(FileVersion.Major & 0xFF)};
}

QByteArray StringToBytes(const QString& S, int CodePage)
{
    // Always one byte per unit, so UTF-8 is not a single-byte page here.
    return EncodeCodePage(S, CodePage == kCodePageUtf8 ? kCodePageDefault : CodePage);
}

QString BytesToString(const QByteArray& B, int CodePage)
{
    if (B.isEmpty())
        return QString();
    QByteArray Copy = B;
    // The last byte is excluded, so "a\0b\0" decodes as "a\rb\0".
    for (qsizetype Index = 0; Index + 1 < Copy.size(); ++Index) {
        if (Copy.at(Index) == '\0')
            Copy[Index] = '\r';
    }
    // UTF-8 would read several bytes as one character, so it is replaced here by the default
    // single-byte page.
    return DecodeCodePage(Copy, CodePage == kCodePageUtf8 ? kCodePageDefault : CodePage);
}

QByteArray StringToUtf8Bytes(const QString& S)
{
    return S.toUtf8();
}

QString Utf8BytesToString(const QByteArray& B)
{
    return QString::fromUtf8(B);
}
