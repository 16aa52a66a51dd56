#pragma once
#include "pages/telemetry/LumerixTelemetryRec.h"
#include "ui/style/Colors.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// The 47 telemetry channels that the console shows: which value of a measurement each shows, its
// caption, the limits beyond which it is highlighted and how it is summed up over a period. Row n
// is the local table's calculated field "Data" + n, which is field 5 + n of the table (after
// Number, Start, Stop, Time and Data), and from row 3 on a column of the statistics report.

// How a channel is summed up over a period.
enum TTelemetryStat : std::uint8_t { StatSum, StatMin, StatMax };

struct TTelemetryChannel
{
    std::uint8_t Kind;  // the index into TLumerixTelemetryData that the channel shows
    TTelemetryStat Stat;
    QString Caption;  // column caption and report heading
    std::int32_t Min;  // when above 0: a value at or below it is highlighted
    std::int32_t Max;  // when above 0: a value at or above it is highlighted
};

inline constexpr int kTelemetryChannelCount = 47;
extern const std::array<TTelemetryChannel, kTelemetryChannelCount> TelemetryChannels;

// The table field of channel row 0.
inline constexpr int kTelemetryFirstChannelField = 5;

// The channel row shown by table field FieldIndex; none for the stored fields 0 to 4 and for
// indices beyond the last channel.
std::optional<int> TelemetryChannelOfField(int FieldIndex);

// The text of a channel field for a measurement (the value that the table's read gives the
// calculated field); none for a field that is no channel. With v = Data[Kind]: Kind 0 shows v as
// a day number in the short date format, Kind 1 and 2 show v milliseconds after midnight in the
// long time format, every other Kind shows v with blanks between groups of three digits.
std::optional<QString> TelemetryDisplayValue(const TLumerixTelemetryRec& Rec, int FieldIndex);

// How a cell is drawn: its font colour and whether it is bold.
struct TTelemetryHighlight
{
    TColor Color = 0;
    bool Bold = false;
    bool operator==(const TTelemetryHighlight&) const = default;
};
// Black and plain, except a channel field whose value is at or below the channel's Min (when Min
// is above 0) or at or above its Max (when Max is above 0): red and bold.
TTelemetryHighlight TelemetryHighlight(const TLumerixTelemetryRec& Rec, int FieldIndex);

// Images of the shared image list.
inline constexpr int kTelemetryStartImage = 347;
inline constexpr int kTelemetryStopImage = 345;
// The image of a cell: field 6 (channel row 1, the start of the measurement) shows the start
// image when the server started at this measurement, field 7 (row 2, its end) the stop image when
// it stopped; 0 in those fields otherwise, and no image (-1) in every other field.
int TelemetryImageIndex(const TLumerixTelemetryRec& Rec, int FieldIndex);
