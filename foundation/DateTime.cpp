/*
 * Converts between TDateTime (a double count of days) and calendar parts, Qt date-times and text,
 * and supplies a clock that can be replaced. Encoding counts days from 0001-01-01 and subtracts
 * kEpochDayNumber. Decoding first goes through Split, which separates whole days from the
 * milliseconds of the fraction, and then breaks the day serial into 400-, 100-, 4- and 1-year
 * cycles. The whole part carries the date and its sign, while the time of day is the absolute
 * fraction. Now and TickCount call whatever function SetNowFunction or SetTickFunction stored
 * under the one shared mutex, and fall back to the system clocks when it is empty.
 */
#include "foundation/DateTime.h"

#include "foundation/TextRules.h"

#include <array>
#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>

namespace {


// February holds 28 here; DaysInMonth adds the leap day.
constexpr std::array<int, 12> kMonthDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

std::mutex GClockLock;
TNowFunction GNow;
TTickFunction GTick;

TDateTime SystemNow()
{
    const auto Point = std::chrono::system_clock::now();
    const std::time_t Seconds = std::chrono::system_clock::to_time_t(Point);
    const auto MSec
        = std::chrono::duration_cast<std::chrono::milliseconds>(Point.time_since_epoch()).count()
        % 1000;
    std::tm Local {};
    // A leap second (tm_sec 60) is clamped below because TryEncodeTime rejects any second above
    // 59, which would make EncodeDateTime throw.
    localtime_r(&Seconds, &Local);
    return EncodeDateTime(Local.tm_year + 1900, Local.tm_mon + 1, Local.tm_mday, Local.tm_hour,
        Local.tm_min, std::min(Local.tm_sec, 59), static_cast<int>(MSec));
}

// Whole days (towards zero) and milliseconds of the absolute fraction; a fraction that rounds
// up to a full day moves to the next day.
// Beyond any serial that DecodeDate turns into a date (0001-01-01 to 9999-12-31).
constexpr std::int64_t kNoCalendarDays = 100000000;

// Example: -1.25 gives Days -1 and MSecs 21600000 (06:00), because the fraction's sign is dropped.
void Split(TDateTime Value, std::int64_t& Days, std::int64_t& MSecs)
{
    // A value that is not a number or lies far outside every calendar date (a damaged record, a
    // hostile document) decodes as no date rather than through an undefined conversion.
    if (!std::isfinite(Value.Value) || std::fabs(Value.Value) > kNoCalendarDays) {
        Days = -kNoCalendarDays;
        MSecs = 0;
        return;
    }
    double Whole = std::trunc(Value.Value);
    MSecs = static_cast<std::int64_t>(std::llround(std::fabs(Value.Value - Whole) * kMillisecondsPerDay));
    if (MSecs >= static_cast<std::int64_t>(kMillisecondsPerDay)) {
        MSecs -= static_cast<std::int64_t>(kMillisecondsPerDay);
        Whole += 1;  // the next calendar day, for negative serials too
    }
    Days = static_cast<std::int64_t>(Whole);
}

QString Pad(int Value, int Width)
{
    return QString::number(Value).rightJustified(Width, QLatin1Char('0'));
}

}  // namespace

bool IsLeapYear(int Year)
{
    // Gregorian rule: 1900 is not a leap year, 2000 is.
    return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0);
}

int DaysInMonth(int Year, int Month)
{
    if (Month < 1 || Month > 12)
        return 0;
    return Month == 2 && IsLeapYear(Year) ? 29 : kMonthDays[static_cast<std::size_t>(Month - 1)];
}

bool TryEncodeDate(int Year, int Month, int Day, TDateTime& Result)
{
    if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1
        || Day > DaysInMonth(Year, Month))
        return false;
    // DayOfYear is 1-based. The formula below adds 365 days for each earlier year plus the leap
    // days among them. Example: 1900-01-01 has I 1899, giving 693135 + 474 - 18 + 4 + 1 - 693594 =
    // 2.
    int DayOfYear = Day;
    for (int M = 1; M < Month; ++M)
        DayOfYear += DaysInMonth(Year, M);
    const int I = Year - 1;
    Result = TDateTime(
        static_cast<double>(I * 365 + I / 4 - I / 100 + I / 400 + DayOfYear - kEpochDayNumber));
    return true;
}

bool TryEncodeTime(int Hour, int Minute, int Second, int MSec, TDateTime& Result)
{
    if (Hour < 0 || Hour > 23 || Minute < 0 || Minute > 59 || Second < 0 || Second > 59 || MSec < 0
        || MSec > 999)
        return false;
    // The time is a fraction of one day, so 12:00:00.000 gives 0.5.
    Result = TDateTime((((Hour * 60.0 + Minute) * 60.0 + Second) * 1000.0 + MSec) / kMillisecondsPerDay);
    return true;
}

TDateTime EncodeDate(int Year, int Month, int Day)
{
    TDateTime Result;
    if (!TryEncodeDate(Year, Month, Day, Result))
        throw EConvertError("Invalid argument to date encode");
    return Result;
}

TDateTime EncodeTime(int Hour, int Minute, int Second, int MSec)
{
    TDateTime Result;
    if (!TryEncodeTime(Hour, Minute, Second, MSec, Result))
        throw EConvertError("Invalid argument to time encode");
    return Result;
}

TDateTime EncodeDateTime(int Year, int Month, int Day, int Hour, int Minute, int Second, int MSec)
{
    const TDateTime Date = EncodeDate(Year, Month, Day);
    const TDateTime Time = EncodeTime(Hour, Minute, Second, MSec);
    // For a negative date the time is subtracted so its absolute fraction still reads as the time
    // of day: 1899-12-29 06:00 is -1 and 0.25, which gives -1.25. A date of 0 takes the positive
    // branch.
    return TDateTime(Date.Value >= 0 ? Date.Value + Time.Value : Date.Value - Time.Value);
}

void DecodeDate(TDateTime Value, int& Year, int& Month, int& Day)
{
    std::int64_t Days = 0;
    std::int64_t MSecs = 0;
    Split(Value, Days, MSecs);
    std::int64_t Serial = Days + kEpochDayNumber;  // days since 0001-01-01, 1-based below
    // 3652059 is the serial of 9999-12-31. Out-of-range values, including the -kNoCalendarDays
    // that Split returns for damaged input, decode as Year, Month and Day 0.
    if (Serial <= 0 || Serial > 3652059) {
        Year = Month = Day = 0;
        return;
    }
    constexpr std::int64_t D1 = 365, D4 = D1 * 4 + 1, D100 = D4 * 25 - 1, D400 = D100 * 4 + 1;
    std::int64_t T = Serial - 1;
    std::int64_t Y = 1;
    Y += (T / D400) * 400;
    T %= D400;
    std::int64_t I = T / D100;
    std::int64_t D = T % D100;
    if (I == 4) {
        --I;
        D += D100;
    }
    Y += I * 100;
    I = D / D4;
    D %= D4;
    Y += I * 4;
    I = D / D1;
    D %= D1;
    if (I == 4) {
        --I;
        D += D1;
    }
    Y += I;
    Year = static_cast<int>(Y);
    int M = 1;
    // D is zero-based within the year here, so the loop stops in the month that contains it.
    while (D >= DaysInMonth(Year, M)) {
        D -= DaysInMonth(Year, M);
        ++M;
    }
    Month = M;
    Day = static_cast<int>(D) + 1;
}

void DecodeTime(TDateTime Value, int& Hour, int& Minute, int& Second, int& MSec)
{
    std::int64_t Days = 0;
    std::int64_t MSecs = 0;
    Split(Value, Days, MSecs);
    // MSecs is below 86400000 after Split, so Hour stays within 0..23.
    Hour = static_cast<int>(MSecs / 3600000);
    Minute = static_cast<int>(MSecs / 60000 % 60);
    Second = static_cast<int>(MSecs / 1000 % 60);
    MSec = static_cast<int>(MSecs % 1000);
}

int DayOfWeek(TDateTime Value)
{
    std::int64_t Days = 0;
    std::int64_t MSecs = 0;
    Split(Value, Days, MSecs);
    // Day serial 1 (0001-01-01) was a Monday, which is 2.
    return static_cast<int>(((Days + kEpochDayNumber) % 7 + 7) % 7) + 1;
}

TDateTime DateOf(TDateTime Value)
{
    // Truncation is towards zero, so -1.25 gives -1, matching the date part that Split reads.
    return TDateTime(std::trunc(Value.Value));
}

TDateTime TimeOf(TDateTime Value)
{
    // Unlike Split, this does not round to milliseconds, so a fraction just short of a whole day
    // stays below 1.
    return TDateTime(std::fabs(Value.Value - std::trunc(Value.Value)));
}

TDateTime FromQDateTime(const QDateTime& Value)
{
    // The value is turned into local time first, because TDateTime holds local time. Years outside
    // 1..9999 make EncodeDate throw EConvertError.
    const QDateTime Local = Value.toLocalTime();
    const QDate Date = Local.date();
    const QTime Time = Local.time();
    return EncodeDateTime(Date.year(), Date.month(), Date.day(), Time.hour(), Time.minute(),
        Time.second(), Time.msec());
}

QDateTime ToQDateTime(TDateTime Value)
{
    int Year, Month, Day, Hour, Minute, Second, MSec;
    // A value without a calendar date decodes as all zeros and is passed to QDate as such.
    DecodeDate(Value, Year, Month, Day);
    DecodeTime(Value, Hour, Minute, Second, MSec);
    return QDateTime(QDate(Year, Month, Day), QTime(Hour, Minute, Second, MSec));
}

void SetNowFunction(TNowFunction Function)
{
    const std::lock_guard<std::mutex> Guard(GClockLock);
    GNow = std::move(Function);
}

void SetTickFunction(TTickFunction Function)
{
    const std::lock_guard<std::mutex> Guard(GClockLock);
    GTick = std::move(Function);
}

// The function is copied under the lock and called after the lock is released. A replacement may
// therefore call SetNowFunction or Now itself without deadlocking the non-recursive mutex, and a
// concurrent SetNowFunction cannot destroy the function while it runs.
TDateTime Now()
{
    TNowFunction Function;
    {
        const std::lock_guard<std::mutex> Guard(GClockLock);
        Function = GNow;
    }
    return Function ? Function() : SystemNow();
}

TDateTime Today()
{
    return DateOf(Now());
}

std::uint64_t TickCount()
{
    TTickFunction Function;
    {
        const std::lock_guard<std::mutex> Guard(GClockLock);
        Function = GTick;
    }
    if (Function)
        return Function();
    // The epoch of steady_clock is unspecified, so only differences between two results are
    // meaningful.
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

QString FormatDateTime(const QString& Format, TDateTime Value)
{
    int Year, Month, Day, Hour, Minute, Second, MSec;
    DecodeDate(Value, Year, Month, Day);
    DecodeTime(Value, Hour, Minute, Second, MSec);
    const TFormatSettings& Settings = FormatSettings();
    QString Result;
    const qsizetype Size = Format.size();
    qsizetype Index = 0;
    // Counts a run of the same letter case-insensitively, starting at Index; it does not move
    // Index.
    auto Count = [&](QChar Letter) {
        qsizetype Run = 0;
        while (Index + Run < Size && Format.at(Index + Run).toLower() == Letter)
            ++Run;
        return Run;
    };
    while (Index < Size) {
        const QChar Unit = Format.at(Index);
        const QChar Lower = Unit.toLower();
        // A quote with no closing partner copies the rest of the format literally.
        if (Unit == QLatin1Char('"') || Unit == QLatin1Char('\'')) {
            const qsizetype Close = Format.indexOf(Unit, Index + 1);
            const qsizetype End = Close < 0 ? Size : Close;
            Result += Format.mid(Index + 1, End - Index - 1);
            Index = Close < 0 ? Size : Close + 1;
        } else if (Lower == QLatin1Char('y')) {
            const qsizetype Run = Count(Lower);
            // The whole run is consumed: 'y' and 'yy' give two digits, while 'yyy' and longer give
            // four.
            Result += Run <= 2 ? Pad(Year % 100, 2) : Pad(Year, 4);
            Index += Run;
        } else if (Lower == QLatin1Char('m') || Lower == QLatin1Char('d')
            || Lower == QLatin1Char('h') || Lower == QLatin1Char('n')
            || Lower == QLatin1Char('s')) {
            const qsizetype Run = Count(Lower);
            const int Part = Lower == QLatin1Char('m') ? Month
                : Lower == QLatin1Char('d')            ? Day
                : Lower == QLatin1Char('h')            ? Hour
                : Lower == QLatin1Char('n')            ? Minute
                                                       : Second;
            Result += Pad(Part, Run >= 2 ? 2 : 1);
            // At most two letters are consumed, so 'ddd' with day 5 prints '05' and then '5',
            // giving '055'.
            Index += std::min<qsizetype>(Run, 2);
        } else if (Lower == QLatin1Char('z')) {
            const qsizetype Run = Count(Lower);
            Result += Run >= 3 ? Pad(MSec, 3) : QString::number(MSec);
            // Only a run of three or more pads and consumes three letters. 'zz' with 7 ms is read
            // as two single 'z' and prints '77'.
            Index += Run >= 3 ? 3 : 1;
        } else if (Unit == QLatin1Char('/')) {
            Result += Settings.DateSeparator;
            ++Index;
        } else if (Unit == QLatin1Char(':')) {
            Result += Settings.TimeSeparator;
            ++Index;
        } else {
            Result += Unit;
            ++Index;
        }
    }
    return Result;
}

QString DateToStr(TDateTime Value)
{
    return FormatDateTime(FormatSettings().ShortDateFormat, Value);
}

QString TimeToStr(TDateTime Value)
{
    return FormatDateTime(FormatSettings().LongTimeFormat, Value);
}

QString DateTimeToFullStr(TDateTime Value)
{
    return DateToStr(Value) + QLatin1Char(' ') + TimeToStr(Value);
}

QString DateTimeToStr(TDateTime Value)
{
    // Only an exact zero fraction drops the time. A value like 0.0000000001 still prints the full
    // form, with 00:00:00 in the time.
    return TimeOf(Value).Value == 0 ? DateToStr(Value) : DateTimeToFullStr(Value);
}
