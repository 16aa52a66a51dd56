#include "pages/telemetry/TelemetryAccumulator.h"

#include "pages/telemetry/TelemetryChannels.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The data indices that the channels show, by how each is summed up: a period's sums run over
// these short lists instead of the channel table. Every channel shows its own index.
struct TStatKinds
{
    std::vector<std::uint8_t> Sum, Min, Max;
};

const TStatKinds& StatKinds()
{
    static const TStatKinds Kinds = [] {
        TStatKinds Lists;
        for (const TTelemetryChannel& Channel : TelemetryChannels) {
            switch (Channel.Stat) {
            case StatSum:
                Lists.Sum.push_back(Channel.Kind);
                break;
            case StatMin:
                Lists.Min.push_back(Channel.Kind);
                break;
            case StatMax:
                Lists.Max.push_back(Channel.Kind);
                break;
            }
        }
        return Lists;
    }();
    return Kinds;
}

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
    const TStatKinds& Kinds = StatKinds();
    for (const std::uint8_t Kind : Kinds.Sum)
        FValues[Kind] += Rec.Data[Kind];
    for (const std::uint8_t Kind : Kinds.Min)
        FValues[Kind] = std::min<std::int64_t>(FValues[Kind], Rec.Data[Kind]);
    for (const std::uint8_t Kind : Kinds.Max)
        FValues[Kind] = std::max<std::int64_t>(FValues[Kind], Rec.Data[Kind]);
    FStarts += Rec.Start ? 1 : 0;
    FStops += Rec.Stop ? 1 : 0;
}

bool TTelemetryAccumulator::InPeriod(const TLumerixTelemetryRec& Rec, TTelemetryPeriod Period) const
{
    return !FEmpty && SameTelemetryPeriod(FFirstTime, Rec.Time, Period);
}
