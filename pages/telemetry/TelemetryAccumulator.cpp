#include "pages/telemetry/TelemetryAccumulator.h"

#include "pages/telemetry/TelemetryChannels.h"

#include <QDate>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace {

// How the channel that shows each data index sums it up; none for an index that no channel
// shows. Every channel shows its own index.
using TKindStats = std::array<std::optional<TTelemetryStat>, kTelemetryDataCount>;

const TKindStats& KindStats()
{
    static const TKindStats Stats = [] {
        TKindStats Kinds;
        for (const TTelemetryChannel& Channel : TelemetryChannels)
            Kinds[Channel.Kind] = Channel.Stat;
        return Kinds;
    }();
    return Stats;
}

// Sums up every value of a record all three ways at once, in one loop without a branch that the
// compiler turns into vector instructions (eight values at a time with AVX2, where the processor
// has it): cheaper than picking each channel's own way for each record.
// The copies for each processor are chosen by an indirect function that the loader resolves at
// start-up, before ThreadSanitizer's runtime is up, which that runtime does not survive: its build
// keeps one plain copy.
#if defined(__x86_64__) && !defined(__SANITIZE_THREAD__)
#define LUMERIX_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define LUMERIX_VECTOR_CLONES
#endif
LUMERIX_VECTOR_CLONES void SumUp(const std::int32_t* __restrict Values,
    std::int64_t* __restrict Sums, std::int32_t* __restrict Mins, std::int32_t* __restrict Maxs)
{
    for (int Kind = 0; Kind < kTelemetryDataCount; ++Kind) {
        Sums[Kind] += Values[Kind];
        Mins[Kind] = std::min(Mins[Kind], Values[Kind]);
        Maxs[Kind] = std::max(Maxs[Kind], Values[Kind]);
    }
}
#undef LUMERIX_VECTOR_CLONES

QDate CalendarDate(TDateTime Value)
{
    int Year = 0, Month = 0, Day = 0;
    DecodeDate(Value, Year, Month, Day);
    return QDate(Year, Month, Day);
}

// Whether two calendar dates fall into one week, month or year.
bool SamePeriodDate(const QDate& A, const QDate& B, TTelemetryPeriod Period)
{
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

}  // namespace

bool SameTelemetryPeriod(TDateTime First, TDateTime Other, TTelemetryPeriod Period)
{
    if (Period == tpDay)
        return std::trunc(First.Value) == std::trunc(Other.Value);
    return SamePeriodDate(CalendarDate(First), CalendarDate(Other), Period);
}

void TTelemetryAccumulator::Start(const TLumerixTelemetryRec& Rec)
{
    FEmpty = false;
    FFirstTime = Rec.Time;
    FFirstDay = std::trunc(Rec.Time.Value);
    FFirstDate = CalendarDate(Rec.Time);
    std::copy(Rec.Data.begin(), Rec.Data.end(), FSums.begin());
    FFirsts = Rec.Data;
    FMins = Rec.Data;
    FMaxs = Rec.Data;
    FStarts = Rec.Start ? 1 : 0;
    FStops = Rec.Stop ? 1 : 0;
}

void TTelemetryAccumulator::Add(const TLumerixTelemetryRec& Rec)
{
    SumUp(Rec.Data.data(), FSums.data(), FMins.data(), FMaxs.data());
    FStarts += Rec.Start ? 1 : 0;
    FStops += Rec.Stop ? 1 : 0;
}

std::int64_t TTelemetryAccumulator::Value(int Kind) const
{
    const auto Index = static_cast<std::size_t>(Kind);
    const std::optional<TTelemetryStat> Stat = KindStats()[Index];
    if (!Stat)
        return FFirsts[Index];
    switch (*Stat) {
    case StatSum:
        return FSums[Index];
    case StatMin:
        return FMins[Index];
    case StatMax:
        break;
    }
    return FMaxs[Index];
}

bool TTelemetryAccumulator::InLongerPeriod(
    const TLumerixTelemetryRec& Rec, TTelemetryPeriod Period) const
{
    return !FEmpty && SamePeriodDate(FFirstDate, CalendarDate(Rec.Time), Period);
}
