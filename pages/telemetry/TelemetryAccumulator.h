#pragma once
#include "pages/telemetry/LumerixTelemetryRec.h"

#include <QDate>

#include <array>
#include <cmath>
#include <cstdint>

// The periods of the telemetry statistics.
enum TTelemetryPeriod : std::uint8_t { tpDay, tpWeek, tpMonth, tpYear };

// Whether two date-times fall into one period: the same calendar day, the same ISO 8601 week of
// the same week-based year, the same month of the same year, or the same year.
bool SameTelemetryPeriod(TDateTime First, TDateTime Other, TTelemetryPeriod Period);

// The sums of one period of the statistics: the period's first date-time, the 64-bit sum, the
// minimum and the maximum of every data index and the counts of server starts and stops. Empty
// until the first record.
class TTelemetryAccumulator
{
public:
    bool IsEmpty() const { return FEmpty; }

    // Starts a period with Rec: its time is the period's first date-time, its values the
    // accumulators, and its Start and Stop flags the counts (1 or 0 each).
    void Start(const TLumerixTelemetryRec& Rec);
    // Sums Rec up into the period: for every channel the accumulator of its data index adds the
    // value (StatSum), keeps the smaller (StatMin) or the larger (StatMax); a set Start or Stop
    // flag adds 1 to its count. Indices that no channel shows keep the first record's value.
    // REQUIRES: !IsEmpty().
    void Add(const TLumerixTelemetryRec& Rec);
    // True when a period has started and Rec's time falls into it (SameTelemetryPeriod with the
    // period's first date-time, whose day and calendar date are found once for the period); a
    // record that does not starts the next period, after the finished one has been written out.
    bool InPeriod(const TLumerixTelemetryRec& Rec, TTelemetryPeriod Period) const
    {
        if (Period != tpDay)
            return InLongerPeriod(Rec, Period);
        return !FEmpty && std::trunc(Rec.Time.Value) == FFirstDay;
    }

    TDateTime FirstTime() const { return FFirstTime; }
    // The accumulator of data index Kind, 0 <= Kind < kTelemetryDataCount.
    std::int64_t Value(int Kind) const;
    std::int64_t Starts() const { return FStarts; }
    std::int64_t Stops() const { return FStops; }

private:
    bool InLongerPeriod(const TLumerixTelemetryRec& Rec, TTelemetryPeriod Period) const;

    bool FEmpty = true;
    TDateTime FFirstTime;
    double FFirstDay = 0;  // the whole days of FFirstTime
    QDate FFirstDate;  // the calendar date of FFirstTime
    // Every data index summed up all three ways and its first value; Value gives the one that
    // its channel shows.
    std::array<std::int64_t, kTelemetryDataCount> FSums {};
    TLumerixTelemetryData FMins {};
    TLumerixTelemetryData FMaxs {};
    TLumerixTelemetryData FFirsts {};
    std::int64_t FStarts = 0;
    std::int64_t FStops = 0;
};
