/*
 * Keeps three weekly message counters tied to an ISO week key and moves them forward as calendar
 * weeks pass. Update takes today's key and, when it is ahead of FUpdate, turns both keys into
 * Mondays to count the weeks elapsed, shifting at most three times. Add, TotalCount and AsString
 * call Update first. Sum updates copies of its inputs. Read begins from Null, so text it rejects
 * leaves a fresh record.
 */
#include "foundation/LogCount.h"

#include "foundation/ArrayHelpers.h"
#include "foundation/TextForms.h"
#include "foundation/TextRules.h"

#include <QDate>

#include <algorithm>
#include <limits>

namespace {

QDate ToQDate(TDateTime Date)
{
    int Year = 0;
    int Month = 0;
    int Day = 0;
    DecodeDate(Date, Year, Month, Day);
    return QDate(Year, Month, Day);
}

// The Monday of a week key's week; invalid for a key that names no ISO week.
QDate MondayOfWeek(std::int32_t Key)
{
    const int Year = Key / 100;
    const int Week = Key % 100;
    // Example: key 202501 gives January 4, 2025, a Saturday (day 6), so Monday is 1 - 6 days away:
    // December 30, 2024, which is ISO week 1 of 2025.
    const QDate January4(Year, 1, 4);  // always in week 1
    if (!January4.isValid() || Week < 1)
        return QDate();
    const QDate Monday = January4.addDays(1 - January4.dayOfWeek() + 7 * (Week - 1));
    int KeyYear = 0;
    // The check rejects a week past the year's last, e.g. 202353: 2023 has 52 weeks, so that
    // Monday falls in 2024-W01.
    return Monday.weekNumber(&KeyYear) == Week && KeyYear == Year ? Monday : QDate();
}

std::int32_t Saturate(std::int64_t Value)
{
    // Clamping makes an overflowing sum stop at the int32 limit instead of wrapping.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        Value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// ISO week-year * 100 + ISO week number.
std::int32_t WeekKey(TDateTime Date)
{
    int Year = 0;
    const int Week = ToQDate(Date).weekNumber(&Year);
    // The week-year can differ from the calendar year: December 30, 2024 gives 202501.
    return Year * 100 + Week;
}

}  // namespace

void TLogCount::Null()
{
    FWeek = {};
    FLastTime = TDateTime();
    FUpdate = WeekKey(Today());
}

void TLogCount::Update()
{
    const std::int32_t Key = WeekKey(Today());
    if (FUpdate < Key) {
        // Weeks, not key steps: the key jumps at the turn of the year. A key that names no week
        // is far enough back to clear everything.
        const QDate From = MondayOfWeek(FUpdate);
        // Example: from 202452 to 202501 the keys differ by 49, but the Mondays, December 23 and
        // December 30, 2024, are 7 days apart, so there is one shift.
        const std::int64_t Weeks = From.isValid() ? From.daysTo(MondayOfWeek(Key)) / 7 : 3;
        for (std::int64_t Shift = 0; Shift < std::min<std::int64_t>(Weeks, 3); ++Shift) {
            FWeek[2] = FWeek[1];
            FWeek[1] = FWeek[0];
            FWeek[0] = 0;
        }
    }
    FUpdate = Key;
}

void TLogCount::Add(std::int32_t Count)
{
    Update();
    FWeek[0] = Saturate(std::int64_t(FWeek[0]) + Count);
    FLastTime = Now();
}

void TLogCount::Sum(const TLogCount& C1, const TLogCount& C2)
{
    // Both inputs are updated on copies, so they end up with the same key and their weeks line up
    // index by index.
    TLogCount First = C1;
    TLogCount Second = C2;
    First.Update();
    Second.Update();
    for (std::size_t Week = 0; Week < FWeek.size(); ++Week)
        FWeek[Week] = Saturate(std::int64_t(First.FWeek[Week]) + Second.FWeek[Week]);
    FUpdate = First.FUpdate;
    FLastTime = std::max(First.FLastTime, Second.FLastTime);
}

std::int32_t TLogCount::TotalCount()
{
    Update();
    return Saturate(std::int64_t(FWeek[0]) + FWeek[1] + FWeek[2]);
}

QString TLogCount::AsString()
{
    Update();
    if (TotalCount() <= 0)
        return QStringLiteral("-");
    return FormatNumber(FWeek[0], 3, false) + QLatin1Char('-') + FormatNumber(FWeek[1], 3, false)
        + QLatin1Char('-') + FormatNumber(FWeek[2], 3, false) + QStringLiteral(" (")
        + DurationToText(Now().Value - FLastTime.Value) + QLatin1Char(')');
}

QString TLogCount::Write() const
{
    const QChar Separator = QLatin1Char('\\');
    // The stored key is written as it stands, so the first Update after Read shifts by the weeks
    // that passed since then.
    return QString::number(FWeek[0]) + Separator + QString::number(FWeek[1]) + Separator
        + QString::number(FWeek[2]) + Separator + QString::number(FUpdate) + Separator
        + DateTimeToIso(FLastTime, true);
}

void TLogCount::Read(const QString& Value)
{
    // Null first, so every early return leaves empty counts keyed to the current week.
    Null();
    TStringDynArray Parts;
    SplitToArray(Value, Parts, QStringLiteral("\\"));
    if (Parts.size() != 5)
        return;
    for (std::size_t Week = 0; Week < FWeek.size(); ++Week)
        FWeek[Week] = IntOrDefault(Parts.at(static_cast<qsizetype>(Week)), 0);
    // A key that is no integer gives 0; week 0 names no week, so the next Update clears all three
    // counts.
    FUpdate = IntOrDefault(Parts.at(3), 0);
    FLastTime = IsoToDateTime(Parts.at(4));
}
