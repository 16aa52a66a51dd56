#include "pages/telemetry/TelemetryAccumulator.h"

#include "pages/telemetry/TelemetryChannels.h"

#include <QDate>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// The data indices that the channels show, as runs of neighbouring indices summed up the same
// way: a period's sums go over these few runs of the record's values instead of the channel
// table, each run a plain loop over neighbouring values. Every channel shows its own index.
struct TStatRun
{
    std::uint8_t First;
    std::uint8_t Count;
    TTelemetryStat Stat;
};

const std::vector<TStatRun>& StatRuns()
{
    static const std::vector<TStatRun> Runs = [] {
        std::array<std::optional<TTelemetryStat>, kTelemetryDataCount> Stats;
        for (const TTelemetryChannel& Channel : TelemetryChannels)
            Stats[Channel.Kind] = Channel.Stat;
        std::vector<TStatRun> List;
        for (int Kind = 0; Kind < kTelemetryDataCount; ++Kind) {
            if (!Stats[std::size_t(Kind)])
                continue;
            const TTelemetryStat Stat = *Stats[std::size_t(Kind)];
            if (!List.empty() && List.back().Stat == Stat
                && List.back().First + List.back().Count == Kind)
                ++List.back().Count;
            else
                List.push_back({std::uint8_t(Kind), 1, Stat});
        }
        return List;
    }();
    return Runs;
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
    for (const TStatRun& Run : StatRuns()) {
        const std::int32_t* Values = Rec.Data.data() + Run.First;
        std::int64_t* Sums = FValues.data() + Run.First;
        switch (Run.Stat) {
        case StatSum:
            for (int Index = 0; Index < Run.Count; ++Index)
                Sums[Index] += Values[Index];
            break;
        case StatMin:
            for (int Index = 0; Index < Run.Count; ++Index)
                Sums[Index] = std::min<std::int64_t>(Sums[Index], Values[Index]);
            break;
        case StatMax:
            for (int Index = 0; Index < Run.Count; ++Index)
                Sums[Index] = std::max<std::int64_t>(Sums[Index], Values[Index]);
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
