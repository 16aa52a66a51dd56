#pragma once
#include "foundation/DateTime.h"
#include "foundation/Exception.h"
#include "foundation/Version.h"

#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <span>

// Text forms of values shared by documents, stored records and the display: ISO 8601 date-times,
// numbers with blank-separated thousands, Czech size and duration words, Booleans and sets.
// Rounding to D decimals divides by 10^-D, rounds halves to even and multiplies back.

// "yyyy-mm-ddThh:nn:ss", with WithZone followed by the machine's current offset from UTC
// ("+01:00", "-03:30"); empty below one millisecond.
QString DateTimeToIso(TDateTime Value, bool WithZone);
// "yyyy-mm-dd"; empty below one millisecond.
QString DateToIso(TDateTime Value);
// "hh:nn:ss" of the time of day.
QString TimeToIso(TDateTime Value);
// The reverse, by fixed-width fields; text after the last field (a zone) is ignored. Empty text
// gives 0; unreadable text gives 0 and an error line in the log naming the routine and the fault
// ("Unexpacted end", "Unknown terminator x", "'ab' is not a valid integer value", ...).
TDateTime IsoToDateTime(const QString& Text);
TDateTime IsoToDate(const QString& Text);
TDateTime IsoToTime(const QString& Text);
// IsoToDateTime and IsoToDate without the log: nothing for a text that cannot be read.
std::optional<TDateTime> TryIsoToDateTime(const QString& Text);
std::optional<TDateTime> TryIsoToDate(const QString& Text);

// Display form: Value rounded to Digits decimals in the shortest general form, a blank before
// the digit groups that start 3, 6, 9 and 12 places left of the decimal separator; with
// FixedDigits padded with zeros to Digits decimals.
QString FormatNumber(double Value, int Digits, bool FixedDigits);
// FormatNumber with 3 decimals, every blank as "&nbsp;".
QString FormatNumberHtml(double Value);
// Machine form: "." as separator, no grouping.
QString FloatToStrDot(double Value, int Digits, bool FixedDigits);
// Accepts "," or "." as separator; Default when the text is no number.
double StrDotToFloat(const QString& Text, double Default);
// Decimal digits only (no "$", "x" or "X" forms); Default otherwise.
std::int64_t DecStrToInt64Def(const QString& Text, std::int64_t Default);
// 0 when A and B differ by less than Epsilon, else -1 (A < B) or 1.
int CompareFloat(double A, double B, double Epsilon);
// The GUID of braced text "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}", else the all-zero GUID.
QUuid StrToGuidDef(const QString& Text);

// "Ano" / "Ne".
QString BoolToYesNo(bool Value);
// "true" / "false".
QString BoolToText(bool Value);
// "true" or "-1" give true, "false" or "0" false, ignoring letter case; else Default.
bool TextToBool(const QString& Text, bool Default);

// The names of the members of Set, in table order, joined by Separator.
QString SetToText(const TByteSet& Set, std::span<const QString> Names, const QString& Separator);
// Removes the ordinals 0 .. Names.size()-1 from Set, then adds the index of every piece of Text
// (split at Separator, trimmed) that equals a name ignoring letter case; unknown pieces are
// ignored.
void TextToSet(
    const QString& Text, TByteSet& Set, std::span<const QString> Names, const QString& Separator);

// "1023 B", "1.5 KB", "1 024 KB", "1 MB", ... up to TB.
QString SizeToText(std::int64_t Bytes);
// One rounded unit: " let" from 256 days, " měs", " d", " hod", " min", " sec".
QString DurationToText(double Days);
// Several units down to Precision (1 seconds, 2 minutes, 3 hours, 4 days; any other value
// seconds with two decimals); zero higher units are left out.
QString ElapsedToText(double Days, int Precision);

// True, and the shared timestamp moves to now, when more than Milliseconds passed since the last
// True (the first call is True). Main thread only.
bool IntervalElapsed(std::int64_t Milliseconds);
