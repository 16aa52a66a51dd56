/*
 * Checks the telemetry wire format byte by byte, then the download and delete operations against
 * the seeded sample file.
 */
#include "tests/server/areas/Telemetry.h"

#include "tests/server/SampleServerTest.h"

#include <QtEndian>

using TelemetrySample = TSampleServerTest;

TEST(TelemetryWire, RecordsArePackedLittleEndian)
{
    TTestTelemetryRec Rec;
    Rec.Number = 7;
    Rec.Start = true;
    Rec.Time = 45000.5;
    Rec.Data[0] = 45000;
    Rec.Data[1] = 3600000;
    Rec.Data[49] = -2;
    const QByteArray Bytes = TestTelemetryRecordBytes(Rec);
    ASSERT_EQ(Bytes.size(), 214);
    // The first 22 bytes are Number, the Start and Stop bytes, Time, then Data[0] and Data[1]: 4 +
    // 1 + 1 + 8 + 4 + 4.
    EXPECT_EQ(Bytes.left(22).toHex(' '),
        QByteArray("07 00 00 00 01 00 00 00 00 00 10 f9 e5 40 c8 af 00 00 80 ee 36 00"));
    EXPECT_EQ(Bytes.right(4).toHex(), QByteArray("feffffff"));
    const QByteArray Batch = TestTelemetryBatch({Rec, Rec});
    // A zero byte, then the count 2 in little-endian order.
    EXPECT_EQ(Batch.left(5).toHex(), QByteArray("0002000000"));
    EXPECT_EQ(Batch.size(), 5 + 2 * 214);
}

TEST_F(TelemetrySample, ServesBatchesFromTheNumberAskedAndANewFileOnDelete)
{
    qint32 Mark = 0, Count = 0;
    FLumerix.TelemetryFileInfo(FId, FAuth, Mark, Count);
    // 240 sample records numbered from 1, with no fixed count, give 241.
    EXPECT_EQ(Count, 241);
    struct TCase
    {
        qint32 From;
        int Records;
        qint32 First;
    };
    // With BatchSize 200: from 1 a full batch, from 201 the remaining 40, from 241 only the 5-byte
    // header.
    for (const TCase& Case : {TCase {1, 200, 1}, TCase {201, 40, 201}, TCase {241, 0, 0}}) {
        SCOPED_TRACE(Case.From);
        const QByteArray Batch = FLumerix.TelemetryDownload(FId, FAuth, Case.From);
        ASSERT_EQ(Batch.size(), 5 + Case.Records * 214);
        if (Case.Records > 0) {
            EXPECT_EQ(qFromLittleEndian<qint32>(Batch.constData() + 5), Case.First);
        }
    }
    FLumerix.TelemetryDelete(FId, FAuth);
    qint32 NewMark = 0;
    FLumerix.TelemetryFileInfo(FId, FAuth, NewMark, Count);
    EXPECT_NE(NewMark, Mark);
    EXPECT_EQ(Count, 1);
}
