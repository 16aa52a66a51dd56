#pragma once
#include "foundation/DateTime.h"

#include <QByteArrayView>

#include <array>
#include <cstdint>
#include <vector>

// The server's telemetry as the console receives and keeps it: one measurement and the batch of
// measurements that a download returns.

// The raw values of one measurement; which index carries what is given by the channel table
// (TelemetryChannels.h). Indices 26, 48 and 49 belong to no channel.
inline constexpr int kTelemetryDataCount = 50;
using TLumerixTelemetryData = std::array<std::int32_t, kTelemetryDataCount>;

// One measurement. Delivered as 214 packed little-endian bytes, which are also the record buffer
// of the local table:
//   0  int32      Number, the server's sequence number, from 1
//   4  uint8      Start: the server started at this measurement (any byte but 0 is true)
//   5  uint8      Stop: the server stopped at this measurement
//   6  double     Time, days since 30 December 1899
//   14 int32 × 50 Data
struct TLumerixTelemetryRec
{
    static constexpr qsizetype kSize = 214;

    std::int32_t Number = 0;
    bool Start = false;
    bool Stop = false;
    TDateTime Time;
    TLumerixTelemetryData Data {};

    // The measurement in Bytes. Throws EDownloadBatchError when Time is no date-time.
    // REQUIRES: Bytes.size() == kSize.
    static TLumerixTelemetryRec FromBytes(QByteArrayView Bytes);
    // The local table's record buffer (kSize bytes): the same packed fields in the byte order
    // in which the data-access layer reads its record buffers.
    void ToRecordBuffer(void* Buffer) const;
    static TLumerixTelemetryRec FromRecordBuffer(const void* Buffer);
};
using TLumerixTelemetryRecs = std::vector<TLumerixTelemetryRec>;

// The measurements of one batch that TelemetryDownload returns, in the order of the batch: a
// leading byte that is stepped over, a signed 32-bit count, then that many records. A damaged
// batch (shorter than its count says, a negative count, a damaged record) throws
// EDownloadBatchError whose text begins with "ReadTelemetryBatch: " and names the record; nothing
// of it is returned.
TLumerixTelemetryRecs ReadTelemetryBatch(QByteArrayView Batch);

// The time of a measurement by which the log and the telemetry find each other: the day of the
// measurement (Data[0]) plus the start of the measurement in milliseconds (Data[1]); not Time.
TDateTime TelemetryFocusTime(const TLumerixTelemetryRec& Rec);
