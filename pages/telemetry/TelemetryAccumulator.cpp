#include "pages/telemetry/TelemetryAccumulator.h"

#include "pages/telemetry/TelemetryChannels.h"

#include <QDate>

#include <algorithm>
#include <cmath>

namespace {

QDate CalendarDate(TDateTime Value)
{
    int Year = 0, Month = 0, Day = 0;
    DecodeDate(Value, Year, Month, Day);
    return QDate(Year, Month, Day);
}

}  // namespace

bool SameTelemetryPeriod(TDateTime First, TDateTime Other, TTelemetryPeriod Period)
{
    if (Period == tpDay)
        return std::trunc(First.Value) == std::trunc(Other.Value);
    const QDate A = CalendarDate(First);
    const QDate B = CalendarDate(Other);
    switch (Period) {
    case tpWeek: {
        // Week 1 may begin in December and week 52 or 53 end in January: the week-based year
        // goes with the week number.
        int YearA = 0, YearB = 0;
        const int WeekA = A.weekNumber(&YearA);
        const int WeekB = B.weekNumber(&YearB);
        return WeekA == WeekB && YearA == YearB;
    }
    case tpMonth:
        return A.month() == B.month() && A.year() == B.year();
    default:
        return A.year() == B.year();
    }
}

void TTelemetryAccumulator::Start(const TLumerixTelemetryRec& Rec)
{
    FEmpty = false;
    FFirstTime = Rec.Time;
    std::copy(Rec.Data.begin(), Rec.Data.end(), FValues.begin());
    FStarts = Rec.Start ? 1 : 0;
    FStops = Rec.Stop ? 1 : 0;
}

void TTelemetryAccumulator::Add(const TLumerixTelemetryRec& Rec)
{
    for (const TTelemetryChannel& Channel : TelemetryChannels) {
        std::int64_t& Value = FValues[Channel.Kind];
        const std::int64_t Next = Rec.Data[Channel.Kind];
        switch (Channel.Stat) {
        case StatSum:
            Value += Next;
            break;
        case StatMin:
            Value = std::min(Value, Next);
            break;
        case StatMax:
            Value = std::max(Value, Next);
            break;
        }
    }
    FStarts += Rec.Start ? 1 : 0;
    FStops += Rec.Stop ? 1 : 0;
}

bool TTelemetryAccumulator::InPeriod(const TLumerixTelemetryRec& Rec, TTelemetryPeriod Period) const
{
    return !FEmpty && SameTelemetryPeriod(FFirstTime, Rec.Time, Period);
}
