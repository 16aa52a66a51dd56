/*
 * Checks that ReadTelemetryBatch turns a downloaded batch into telemetry records, and that
 * TelemetryFocusTime builds a moment from a record's values. TelemetryRecord packs one record
 * little-endian in the reader's field order, and DownloadBatch puts a count header in front of
 * records, so most tests build batches field by field; the first test reads hand-written bytes
 * instead. Each damaged batch is refused as a whole with one message, checked word for word.
 */
#include "pages/telemetry/LumerixTelemetryRec.h"

#include "tests/pages/shared/DownloadBatchWriter.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// One measurement as the server packs it; Start and Stop as raw bytes.
QByteArray TelemetryRecord(std::int32_t Number, std::uint8_t Start, std::uint8_t Stop, double Time,
    const TLumerixTelemetryData& Data)
{
    // The fields go out in the reader's order with no padding, 4 + 1 + 1 + 8 bytes, then each Data
    // value as four bytes: the 214 bytes the refusal messages quote.
    TLittleEndianWriter Out;
    Out << Number << Start << Stop << Time;
    for (const std::int32_t Value : Data)
        Out << Value;
    return Out.Bytes();
}
}  // namespace

TEST(TelemetryBatch, ReadsTheServersPackedBytes)
{
    // Number 7, started, not stopped, time 45000.5, Data[0] 45000, Data[1] 3600000.
    const QByteArray Bytes
        = QByteArray::fromHex("0001000000070000000100000000 0010f9e540c8af000080ee3600")
        + QByteArray(192, '\0');
    // The 5-byte header plus exactly one record; the 192 zero bytes fill the record's later data
    // values, so Data[49] reads 0.
    ASSERT_EQ(Bytes.size(), 5 + TLumerixTelemetryRec::kSize);

    const TLumerixTelemetryRecs Recs = ReadTelemetryBatch(Bytes);
    ASSERT_EQ(Recs.size(), 1u);
    EXPECT_EQ(Recs[0].Number, 7);
    EXPECT_TRUE(Recs[0].Start);
    EXPECT_FALSE(Recs[0].Stop);
    EXPECT_EQ(Recs[0].Time.Value, 45000.5);
    EXPECT_EQ(Recs[0].Data[0], 45000);
    EXPECT_EQ(Recs[0].Data[1], 3600000);
    EXPECT_EQ(Recs[0].Data[49], 0);
}

TEST(TelemetryBatch, ReadsEveryRecordInOrder)
{
    TLumerixTelemetryData First {};
    TLumerixTelemetryData Second {};
    for (int Index = 0; Index < kTelemetryDataCount; ++Index) {
        First[Index] = Index * 1000 - 7;
        Second[Index] = -Index;
    }
    // The int32 extremes show each value is read as a signed 32-bit number, with no clipping.
    Second[26] = std::numeric_limits<std::int32_t>::min();
    Second[49] = std::numeric_limits<std::int32_t>::max();

    // The bytes after the two counted records are never read, so they must not cause a refusal.
    const TLumerixTelemetryRecs Recs = ReadTelemetryBatch(DownloadBatch(2,
        TelemetryRecord(100, 0, 1, 45001.75, First) + TelemetryRecord(101, 2, 0, 45002, Second)
            + QByteArray("not counted")));

    ASSERT_EQ(Recs.size(), 2u);
    EXPECT_EQ(Recs[0].Number, 100);
    EXPECT_FALSE(Recs[0].Start);
    EXPECT_TRUE(Recs[0].Stop);
    EXPECT_EQ(Recs[0].Time.Value, 45001.75);
    EXPECT_EQ(Recs[0].Data, First);
    EXPECT_EQ(Recs[1].Number, 101);
    EXPECT_TRUE(Recs[1].Start);  // any byte but 0
    EXPECT_FALSE(Recs[1].Stop);
    EXPECT_EQ(Recs[1].Data, Second);
}

TEST(TelemetryBatch, CountZeroGivesNoRecords)
{
    EXPECT_TRUE(ReadTelemetryBatch(DownloadBatch(0)).empty());
}

TEST(TelemetryBatch, RefusesADamagedBatchAsAWhole)
{
    // Three records need 642 bytes; two and a byte short of three give 641, which is refused
    // rather than read as two. 172 bytes are fewer than one record. The time cases show that a
    // correct length is not enough: each Time must be a number within years 100 to 9999, and
    // records count from 1.
    const QByteArray Good = TelemetryRecord(1, 1, 0, 45000, {});
    ExpectBatchRefusals(ReadTelemetryBatch,
        {
            {"empty", QByteArray(),
                "ReadTelemetryBatch: the batch has 0 bytes, fewer than the 5 bytes of its header"},
            {"negative count", DownloadBatch(std::numeric_limits<std::int32_t>::min(), Good),
                "ReadTelemetryBatch: the record count -2147483648 is negative"},
            {"truncated", DownloadBatch(3, Good + Good + Good.left(213)),
                "ReadTelemetryBatch: the batch counts 3 records of 214 bytes, but only 641 bytes "
                "follow its header"},
            {"count of the log's record size", DownloadBatch(1, QByteArray(172, '\0')),
                "ReadTelemetryBatch: the batch counts 1 records of 214 bytes, but only 172 bytes "
                "follow its header"},
            {"time not a number",
                DownloadBatch(2,
                    Good + TelemetryRecord(2, 0, 0, std::numeric_limits<double>::quiet_NaN(), {})),
                "ReadTelemetryBatch: record 2: Time: the date-time is not a number"},
            {"time out of range", DownloadBatch(1, TelemetryRecord(2, 0, 0, 1e300, {})),
                "ReadTelemetryBatch: record 1: Time: the date-time 1.0000000000000001e+300 lies "
                "outside the years 100 to 9999"},
        });
}

// Time is 1.0 but takes no part: day 45000 from Data[0] plus 43200000 ms from Data[1], half of
// 86400000, gives 45000.5.
TEST(TelemetryFocusTime, IsTheDayOfTheMeasurementPlusItsStart)
{
    TLumerixTelemetryRec Rec;
    Rec.Time = TDateTime(1.0);
    Rec.Data[0] = 45000;
    Rec.Data[1] = 43200000;
    EXPECT_DOUBLE_EQ(TelemetryFocusTime(Rec).Value, 45000.5);
}
