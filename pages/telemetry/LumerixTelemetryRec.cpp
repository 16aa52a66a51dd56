#include "pages/telemetry/LumerixTelemetryRec.h"

#include "pages/shared/DownloadBatch.h"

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

TLumerixTelemetryRecs ReadTelemetryBatch(QByteArrayView Batch)
{
    return ReadDownloadBatch<TLumerixTelemetryRec>(
        "ReadTelemetryBatch", Batch, TLumerixTelemetryRec::kSize, &TLumerixTelemetryRec::FromBytes);
}

TDateTime TelemetryFocusTime(const TLumerixTelemetryRec& Rec)
{
    return TDateTime(Rec.Data[0] + Rec.Data[1] / kMillisecondsPerDay);
}
