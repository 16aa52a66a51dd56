#pragma once
#include "foundation/Exception.h"

#include <QString>

#include <cstdint>
#include <stdexcept>

// The text and number rules of the program's run-time, kept exactly because stored files and the
// server depend on them. They never look at the machine's locale.

// A text could not be converted, or a format and its arguments do not match.
class EConvertError : public Exception
{
public:
    using Exception::Exception;
};

// Process-wide format settings. The console sets the decimal separator to "." at start-up; the
// date and time patterns are the Czech ones, fixed in code.
struct TFormatSettings
{
    QChar DecimalSeparator = QLatin1Char('.');
    QChar ThousandSeparator = QLatin1Char(' ');
    QChar DateSeparator = QLatin1Char('.');
    QChar TimeSeparator = QLatin1Char(':');
    QString ShortDateFormat = QStringLiteral("dd.mm.yyyy");
    QString LongTimeFormat = QStringLiteral("h:nn:ss");
};
TFormatSettings& FormatSettings();

// Removes every UTF-16 unit up to U+0020 (all control characters and the blank) at both ends,
// at the start or at the end; other Unicode white space stays.
QString TrimText(const QString& Text);
QString TrimTextLeft(const QString& Text);
QString TrimTextRight(const QString& Text);

// Integer parsing: leading blanks allowed, nothing after the digits; an optional sign; "$", "x",
// "0x" (any letter case) introduce hexadecimal, which may use the whole unsigned range of the type
// (so "$FFFFFFFF" is -1 as a 32-bit integer). False, with Value unchanged, for anything else and
// on overflow.
bool ParseInt(const QString& Text, std::int32_t& Value);
bool ParseInt64(const QString& Text, std::int64_t& Value);
bool ParseUInt64(const QString& Text, std::uint64_t& Value);
std::int32_t IntOrDefault(const QString& Text, std::int32_t Default);
std::int64_t Int64OrDefault(const QString& Text, std::int64_t Default);

// Float text in the general format with Precision significant digits (15 by default) and "."
// as decimal separator: fixed form while the decimal exponent stays within -4 .. Precision-1,
// otherwise "1E15", "1.5E-5" (no "+", no leading zeros in the exponent). "NAN", "INF", "-INF".
QString FloatToText(double Value, int Precision = 15);
// Parses a float with "." as decimal separator and an optional exponent; blanks around it are
// allowed. False for anything else.
bool ParseFloat(const QString& Text, double& Value);

// Rounds to the nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
// Values beyond the 64-bit range are clamped.
std::int64_t RoundHalfEven(double Value);

// The three text comparisons. The two locale ones use the Czech collation (fixed "cs_CZ", never
// the machine's locale): "ch" after "h", "č" after "c". Results are <0, 0 or >0.
int AnsiCompareText(const QString& Left, const QString& Right);  // ignoring letter case
int AnsiCompareStr(const QString& Left, const QString& Right);  // respecting letter case
int CompareText(const QString& Left, const QString& Right);  // ignoring the case of A-Z only
// Equal by AnsiCompareText; texts of printable ASCII only are compared without the collator
// (for them the Czech rules ignoring case come down to ignoring the case of A-Z).
bool AnsiSameText(const QString& Left, const QString& Right);
inline bool SameText(const QString& Left, const QString& Right)
{
    return CompareText(Left, Right) == 0;
}
// Whether two names (of accounts, tables, fields, aliases) are the same, letter case ignored by
// Unicode case folding and nothing else: no collator, which would also skip characters it deems
// ignorable and match names that differ.
bool SameName(const QString& Left, const QString& Right);
// The key of a name for hashed look-ups by SameName: its case folding code point by code point,
// so that SameName(Left, Right) exactly when NameKey(Left) == NameKey(Right).
QString NameKey(QStringView Name);
// NameKey into Key, whose memory serves again from call to call.
void NameKeyInto(QStringView Name, QString& Key);
// Upper and lower case of the letters A-Z only.
QString AsciiUpperCase(const QString& Text);
QString AsciiLowerCase(const QString& Text);

// The index of the first UTF-16 unit of Text that no name may hold: a control character (C0,
// DEL, C1), a surrogate without its pair, or one of the noncharacters U+FFFE and U+FFFF; -1 when
// there is none. Names that are sent back or kept as keys are checked with it.
qsizetype UnnameableCharAt(QStringView Text);
// The code of a UTF-16 unit as a message names it: "U+0001".
QString CharCodeText(QChar Unit);
