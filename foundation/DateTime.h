#pragma once
#include <QDateTime>
#include <QString>

#include <compare>
#include <cstdint>
#include <functional>

// A point in time as the program stores it: days since 1899-12-30 as a double, the fraction
// being the time of day. Tables, records and streams keep the double itself.
struct TDateTime
{
    double Value = 0;

    constexpr TDateTime() = default;
    constexpr explicit TDateTime(double Days)
        : Value(Days)
    {
    }
    auto operator<=>(const TDateTime&) const = default;
};

// The units of a TDateTime, used everywhere a day is counted in smaller units.
inline constexpr int kSecondsPerDay = 86400;
inline constexpr double kMillisecondsPerDay = 86400000.0;
inline constexpr double kOneMillisecond = 1.0 / kMillisecondsPerDay;
// Its day 0, 1899-12-30: as a date; as a day number that counts 1 January 0001 (proleptic
// Gregorian calendar) as day 1; as a Julian day; and as days after 1 January 1601, the start of
// the operating system's file times.
inline constexpr qint64 kEpochJulianDay = 2415019;
inline constexpr QDate kEpochDate = QDate::fromJulianDay(kEpochJulianDay);
inline constexpr int kEpochDayNumber = 693594;
inline constexpr int kEpochFileTimeDays = 109205;

// Calendar conversions. The Try forms return false for a date or time that does not exist;
// the others throw EConvertError.
bool TryEncodeDate(int Year, int Month, int Day, TDateTime& Result);
bool TryEncodeTime(int Hour, int Minute, int Second, int MSec, TDateTime& Result);
TDateTime EncodeDate(int Year, int Month, int Day);
TDateTime EncodeTime(int Hour, int Minute, int Second, int MSec);
TDateTime EncodeDateTime(int Year, int Month, int Day, int Hour, int Minute, int Second, int MSec);
// The date part is the whole days (towards zero), the time the absolute fraction.
void DecodeDate(TDateTime Value, int& Year, int& Month, int& Day);
void DecodeTime(TDateTime Value, int& Hour, int& Minute, int& Second, int& MSec);
bool IsLeapYear(int Year);
int DaysInMonth(int Year, int Month);
// 1 = Sunday .. 7 = Saturday.
int DayOfWeek(TDateTime Value);
TDateTime DateOf(TDateTime Value);
TDateTime TimeOf(TDateTime Value);

// Conversions from and to Qt's local date-time (millisecond precision).
TDateTime FromQDateTime(const QDateTime& Value);
QDateTime ToQDateTime(TDateTime Value);

// The clock. Tests replace it; an empty function restores the system clock.
using TNowFunction = std::function<TDateTime()>;
using TTickFunction = std::function<std::uint64_t()>;
void SetNowFunction(TNowFunction Function);
void SetTickFunction(TTickFunction Function);
// Local date and time now.
TDateTime Now();
// Today's date (no time).
TDateTime Today();
// Milliseconds of a monotonic clock.
std::uint64_t TickCount();

// Date-time text with the format letters d dd m mm yy yyyy h hh n nn s ss z zzz, "/" (date
// separator), ":" (time separator) and quoted literals; other characters stand as they are.
QString FormatDateTime(const QString& Format, TDateTime Value);
// Short date, and the long time when the time of day is not zero.
QString DateTimeToStr(TDateTime Value);
// Short date, a blank and the long time, always both (log lines).
QString DateTimeToFullStr(TDateTime Value);
QString DateToStr(TDateTime Value);
QString TimeToStr(TDateTime Value);
