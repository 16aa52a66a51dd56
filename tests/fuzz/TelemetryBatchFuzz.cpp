// Reads arbitrary bytes as a download batch of the server telemetry and shows and sums up every
// measurement read, as the telemetry page and its statistics do. A read ends with the
// measurements or a refusal, never with a crash or a huge allocation; the measurements of a batch
// that is read are as many as its count says.
#include "pages/shared/DownloadBatch.h"
#include "pages/telemetry/LumerixTelemetryRec.h"
#include "pages/telemetry/TelemetryAccumulator.h"
#include "pages/telemetry/TelemetryChannels.h"

#include <QtEndian>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const QByteArrayView Batch(Data, static_cast<qsizetype>(Size));
    try {
        const TLumerixTelemetryRecs Recs = ReadTelemetryBatch(Batch);
        if (Size < 5 || Recs.size() != qFromLittleEndian<std::uint32_t>(Data + 1))
            __builtin_trap();
        TTelemetryAccumulator Periods[4];
        for (const TLumerixTelemetryRec& Rec : Recs) {
            for (int Field = 0; Field < kTelemetryFirstChannelField + kTelemetryChannelCount;
                 ++Field) {
                const std::optional<QString> Text = TelemetryDisplayValue(Rec, Field);
                if (Text.has_value() != (Field >= kTelemetryFirstChannelField))
                    __builtin_trap();
                TelemetryHighlight(Rec, Field);
                TelemetryImageIndex(Rec, Field);
            }
            TelemetryFocusTime(Rec);
            for (const TTelemetryPeriod Period : {tpDay, tpWeek, tpMonth, tpYear}) {
                TTelemetryAccumulator& Accumulator = Periods[Period];
                if (Accumulator.InPeriod(Rec, Period))
                    Accumulator.Add(Rec);
                else
                    Accumulator.Start(Rec);
            }
        }
    } catch (const EDownloadBatchError&) {
    }
    return 0;
}
