/*
 * Turns one telemetry measurement between its packed 214-byte form and TLumerixTelemetryRec.
 * FromBytes parses the bytes of a download field by field. ToRecordBuffer and FromRecordBuffer
 * copy the same layout to and from the local table's record buffer at fixed offsets.
 * ReadTelemetryBatch applies FromBytes to each record of a batch.
 */
#include "pages/telemetry/LumerixTelemetryRec.h"

#include "pages/shared/DownloadBatch.h"

#include <cstring>

namespace {

constexpr std::size_t kNumberAt = 0, kStartAt = 4, kStopAt = 5, kTimeAt = 6, kDataAt = 14;
// The 50 int32 values of Data take 200 bytes from offset 14, so the layout must end exactly at
// kSize; a shifted offset stops the build.
static_assert(kDataAt + sizeof(TLumerixTelemetryData) == TLumerixTelemetryRec::kSize);

}  // namespace

TLumerixTelemetryRec TLumerixTelemetryRec::FromBytes(QByteArrayView Bytes)
{
    TPackedRecordReader Reader(Bytes);
    TLumerixTelemetryRec Rec;
    Rec.Number = Reader.Int32("Number");
    Rec.Start = Reader.Boolean("Start");
    Rec.Stop = Reader.Boolean("Stop");
    Rec.Time = Reader.DateTime("Time");
    for (std::int32_t& Value : Rec.Data)
        Value = Reader.Int32("Data");
    return Rec;
}

void TLumerixTelemetryRec::ToRecordBuffer(void* Buffer) const
{
    auto* Bytes = static_cast<char*>(Buffer);
    // memcpy copies each field at its byte offset whatever the alignment, including Time's double
    // at offset 6.
    std::memcpy(Bytes + kNumberAt, &Number, sizeof Number);
    Bytes[kStartAt] = Start ? 1 : 0;
    Bytes[kStopAt] = Stop ? 1 : 0;
    std::memcpy(Bytes + kTimeAt, &Time.Value, sizeof Time.Value);
    std::memcpy(Bytes + kDataAt, Data.data(), sizeof Data);
}

TLumerixTelemetryRec TLumerixTelemetryRec::FromRecordBuffer(const void* Buffer)
{
    const auto* Bytes = static_cast<const char*>(Buffer);
    TLumerixTelemetryRec Rec;
    std::memcpy(&Rec.Number, Bytes + kNumberAt, sizeof Rec.Number);
    // Any non-zero byte reads as true; ToRecordBuffer writes only 1 or 0.
    Rec.Start = Bytes[kStartAt] != 0;
    Rec.Stop = Bytes[kStopAt] != 0;
    std::memcpy(&Rec.Time.Value, Bytes + kTimeAt, sizeof Rec.Time.Value);
    std::memcpy(Rec.Data.data(), Bytes + kDataAt, sizeof Rec.Data);
    return Rec;
}

TLumerixTelemetryRecs ReadTelemetryBatch(QByteArrayView Batch)
{
    return ReadDownloadBatch<TLumerixTelemetryRec>(
        "ReadTelemetryBatch", Batch, TLumerixTelemetryRec::kSize, &TLumerixTelemetryRec::FromBytes);
}

TDateTime TelemetryFocusTime(const TLumerixTelemetryRec& Rec)
{
    return TDateTime(Rec.Data[0] + Rec.Data[1] / kMillisecondsPerDay);
}
