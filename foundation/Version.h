#pragma once
#include "foundation/EnumSet.h"
#include "foundation/Variant.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

// A two-byte version, Minor stored first; as one number Major * 256 + Minor.
struct TVersion
{
    std::uint8_t Minor = 0;
    std::uint8_t Major = 0;

    void Make(std::uint8_t aMajor, std::uint8_t aMinor)
    {
        Major = aMajor;
        Minor = aMinor;
    }
    // Parses Text into this record with StrToVersion (what the text does not set stays).
    void Make(const QString& Text);
    void Null(std::uint8_t WhatYouWont = 0)
    {
        (void)WhatYouWont;
        Major = Minor = 0;
    }
    bool IsNull() const { return Major == 0 && Minor == 0; }
    bool NotNull() const { return !IsNull(); }

    std::uint16_t ToWord() const { return static_cast<std::uint16_t>(Major * 256 + Minor); }
    static TVersion FromWord(std::uint16_t Value)
    {
        return TVersion {
            static_cast<std::uint8_t>(Value & 0xFF), static_cast<std::uint8_t>(Value >> 8)};
    }
    // "Major.Minor" in decimal ("4.10", "4.1").
    QString ToString() const;
    // The text conversion of assignment: "7" gives 0.7, "4.10.2" gives 4.0, blanks are trimmed.
    static TVersion FromText(const QString& Text);

    bool operator==(const TVersion& Other) const { return ToWord() == Other.ToWord(); }
    auto operator<=>(const TVersion& Other) const { return ToWord() <=> Other.ToWord(); }
};
static_assert(sizeof(TVersion) == 2);

inline constexpr TVersion NullVersion {};

// Four 16-bit parts of a module's file version.
struct TFileVersion
{
    std::uint16_t Major = 0;
    std::uint16_t Minor = 0;
    std::uint16_t Release = 0;
    std::uint16_t Build = 0;
    bool operator==(const TFileVersion&) const = default;
};

inline constexpr TFileVersion NullFileVersion {};

// Parses Text into Version: without "." Text is the major number and Minor stays; otherwise the
// parts before the first and the second "." (untrimmed; 0 when not a number). "4.10.2" -> 4.10.
void StrToVersion(TVersion& Version, const QString& Text);
// Low bytes of the file version's major and minor parts.
TVersion FileVersionToVersion(const TFileVersion& FileVersion);

// Outcome of a record-reading or table-copying run.
enum TReadResult : std::uint8_t { lrOK, lrAbort, lrError };
// How a long action reports progress.
enum TProgressMode : std::uint8_t { pmNone, pmCursor, pmProgress, pmLog };
// Called once for every record buffer by the record-reading loops.
using TRecReadProc = std::function<void(void* Rec)>;

enum TCzDay : std::uint8_t { Monday, Tuesday, Wednesday, Thursday, Friday, Saturday, Sunday };
using TCzDays = TEnumSet<TCzDay, 7>;
using TByteSet = TEnumSet<std::uint8_t, 256>;

inline const std::array<QString, 2> YesNoWords = {QStringLiteral("Ne"), QStringLiteral("Ano")};
inline const std::array<QString, 2> BoolWords = {QStringLiteral("false"), QStringLiteral("true")};
inline const std::array<QString, 2> BoolNumbers = {QStringLiteral("0"), QStringLiteral("-1")};
inline const std::array<QString, 7> CzDayCodes
    = {QStringLiteral("po"), QStringLiteral("ut"), QStringLiteral("st"), QStringLiteral("ct"),
        QStringLiteral("pa"), QStringLiteral("so"), QStringLiteral("ne")};

// One byte per UTF-16 unit in a single-byte code page (0 = the default ANSI code page); a
// character the code page lacks becomes "?".
QByteArray StringToBytes(const QString& S, int CodePage = 0);
// Decodes single-byte text. Every byte 0 before the last becomes a carriage return in the result
// (the caller's array is not changed).
QString BytesToString(const QByteArray& B, int CodePage = 0);
QByteArray StringToUtf8Bytes(const QString& S);
QString Utf8BytesToString(const QByteArray& B);
