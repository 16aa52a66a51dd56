/*
 * Builds the server's telemetry measurements and the byte batches it answers, and serves the three
 * telemetry operations from the shared TTestTelemetryState. TestTelemetryRecords generates
 * repeatable records, and SeedTelemetrySample puts five days of them into the state.
 * TelemetryDownload picks records from the state and packs them with TestTelemetryBatch, which
 * calls TestTelemetryRecordBytes for each record. TelemetryFileInfo derives the count from the
 * last record unless a test fixed ReportedCount, and TelemetryDelete empties the file through
 * StartNewTelemetryFile.
 */
#include "tests/server/areas/Telemetry.h"

#include "foundation/DateTime.h"
#include "tests/server/TestServerState.h"

#include <QtEndian>

#include <algorithm>

#include <cstring>

namespace {

// 4 bytes Number, 1 each for Start and Stop, 8 for Time and 50 * 4 for Data: 4 + 1 + 1 + 8 + 200 =
// 214.
constexpr qsizetype kRecordSize = 214;
constexpr int kMsPerDay = 86400000;

// Appends Value's bytes least significant first, whatever the host's byte order.
template <typename T> void Put(QByteArray& Bytes, T Value)
{
    char Raw[sizeof(T)];
    qToLittleEndian(Value, Raw);
    Bytes.append(Raw, sizeof(T));
}

void PutDouble(QByteArray& Bytes, double Value)
{
    // The double's bit pattern is moved into an integer of the same size so that the byte-order
    // conversion runs on an integer type; the 8 bytes keep the value's exact bits.
    quint64 Raw = 0;
    std::memcpy(&Raw, &Value, sizeof Raw);
    Put(Bytes, Raw);
}

}  // namespace

QByteArray TestTelemetryRecordBytes(const TTestTelemetryRec& Rec)
{
    QByteArray Bytes;
    Bytes.reserve(kRecordSize);
    // Field order is the wire order and must match the breakdown of kRecordSize.
    Put(Bytes, Rec.Number);
    Put(Bytes, quint8(Rec.Start ? 1 : 0));
    Put(Bytes, quint8(Rec.Stop ? 1 : 0));
    PutDouble(Bytes, Rec.Time);
    for (const qint32 Value : Rec.Data)
        Put(Bytes, Value);
    return Bytes;
}

QByteArray TestTelemetryBatch(const std::vector<TTestTelemetryRec>& Records)
{
    // A batch is one zero byte, then the record count as a little-endian qint32, then the records
    // back to back; an empty list gives just those 5 bytes.
    QByteArray Batch(1, '\0');
    Put(Batch, qint32(Records.size()));
    for (const TTestTelemetryRec& Rec : Records)
        Batch += TestTelemetryRecordBytes(Rec);
    return Batch;
}

void StartNewTelemetryFile(TTestTelemetryState& Telemetry)
{
    Telemetry.Records.clear();
    // With ReportedCount cleared the count follows the now empty record list again, so the next
    // TelemetryFileInfo reports 1.
    Telemetry.ReportedCount.reset();
    ++Telemetry.FileMark;
}

void TTestTelemetryArea::TelemetryFileInfo(TCID, const QString&, qint32& FileMark, qint32& Count)
{
    const TTestTelemetryState& Telemetry = State().Telemetry;
    FileMark = Telemetry.FileMark;
    // Count is the number the next record would get: records numbered 1 to 240 give 241.
    if (Telemetry.ReportedCount)
        Count = *Telemetry.ReportedCount;
    else
        Count = Telemetry.Records.empty() ? 1 : Telemetry.Records.back().Number + 1;
}

QByteArray TTestTelemetryArea::TelemetryDownload(TCID, const QString&, qint32 FromNumber)
{
    const TTestTelemetryState& Telemetry = State().Telemetry;
    // A fixed answer wins over everything else, including the number asked for.
    if (Telemetry.BatchAnswer)
        return *Telemetry.BatchAnswer;
    const qint32 From = Telemetry.IgnoreFromNumber ? 1 : FromNumber;
    std::vector<TTestTelemetryRec> Batch;
    // Relies on Records being in ascending Number: the batch is the first BatchSize records at or
    // above From. With 240 records and the default 200, From 201 yields records 201 to 240; a
    // BatchSize of zero or less yields an empty batch.
    for (const TTestTelemetryRec& Rec : Telemetry.Records) {
        if (Rec.Number < From)
            continue;
        if (int(Batch.size()) >= Telemetry.BatchSize)
            break;
        Batch.push_back(Rec);
    }
    return TestTelemetryBatch(Batch);
}

void TTestTelemetryArea::TelemetryDelete(TCID, const QString&)
{
    StartNewTelemetryFile(State().Telemetry);
}

std::vector<TTestTelemetryRec> TestTelemetryRecords(int Count, qint32 First, int Day, int Minutes)
{
    std::vector<TTestTelemetryRec> Records;
    Records.reserve(std::size_t(Count));
    // The seed is fixed and restarts on each call, so equal arguments always give equal values.
    quint32 Noise = 12345;
    // Next(Range) gives a number in 0..Range - 1; Range must be positive.
    const auto Next = [&Noise](int Range) {
        Noise = Noise * 1103515245u + 12345u;
        return int((Noise >> 16) % quint32(Range));
    };
    for (int Index = 0; Index < Count; ++Index) {
        TTestTelemetryRec Rec;
        Rec.Number = First + Index;
        // Computed in 64 bits so that many records at long intervals do not overflow. With Minutes
        // 30 and Index 49: StartMs 88,200,000, RecDay Day + 1, Begin 1,800,000 (00:30), End
        // 3,599,999.
        const qint64 StartMs = qint64(Index) * Minutes * 60000;
        const int RecDay = Day + int(StartMs / kMsPerDay);
        const int Begin = int(StartMs % kMsPerDay);
        // End is the interval's last millisecond, clamped so that it never runs into the next day.
        const int End = std::min(Begin + Minutes * 60000 - 1, kMsPerDay - 1);
        const int Hour = Begin / 3600000;
        // Hours 8 to 16 get the larger daytime ranges below.
        const bool Busy = Hour >= 8 && Hour < 17;
        Rec.Start = Index == 0;
        // Time is the day number plus the fraction of the day reached at End.
        Rec.Time = RecDay + double(End) / kMsPerDay;
        auto& Data = Rec.Data;
        Data[0] = RecDay;
        Data[1] = Begin;
        Data[2] = End;
        Data[3] = 1500 + Next(Busy ? 21000 : 6000);  // processor time, ms
        Data[4] = 16 * 1024 * 1024;  // memory, KB
        Data[5] = 6 * 1024 * 1024 - Next(2 * 1024 * 1024);
        Data[6] = 400000 + Next(Busy ? 700000 : 100000);
        Data[7] = Next(50) == 0 ? 1 : 0;  // security messages
        Data[8] = Next(12) == 0 ? 1 + Next(3) : 0;
        Data[9] = Next(8);
        Data[10] = 10 + Next(40);
        Data[11] = 0;
        Data[12] = 2 + Next(Busy ? 30 : 4);
        Data[13] = 5 + Next(10);
        Data[14] = 20 + Next(Busy ? 200 : 20);
        Data[15] = Busy ? 5 + Next(60) : Next(5);
        Data[16] = 3;
        Data[17] = Busy ? Next(40) : Next(3);
        Data[18] = Next(4);
        Data[19] = Next(3);
        Data[20] = Busy ? 100 + Next(900) : Next(50);
        Data[21] = Next(Busy ? 8000000 : 200000);
        Data[22] = Next(Busy ? 3000000 : 100000);
        Data[23] = 1;
        Data[24] = Next(6);
        Data[25] = Next(2);
        // Odd kinds get values below 500 and even kinds values below 200000. Data[26], Data[48]
        // and Data[49] are never set and stay 0.
        for (int Kind = 27; Kind <= 36; ++Kind)
            Data[std::size_t(Kind)] = Next(Kind % 2 ? 500 : 200000);
        Data[37] = (Busy ? 20000000 : 2000000) + Next(1000000);
        Data[38] = (Busy ? 5000000 : 500000) + Next(100000);
        Data[39] = (Busy ? 4000 : 400) + Next(100);
        Data[40] = (Busy ? 4100 : 410) + Next(100);
        Data[41] = Busy ? Next(12) : 0;
        Data[42] = Busy ? Next(300) : Next(10);
        Data[43] = Next(40) == 0 ? 1 : 0;
        Data[44] = Next(Busy ? 2000000 : 20000);
        Data[45] = Next(Busy ? 6000000 : 60000);
        // Falls by 10 MB per record, starting from 52000.
        Data[46] = 52000 - Index * 10;  // free disk, MB
        Data[47] = 3200;  // processor speed
        Records.push_back(Rec);
    }
    return Records;
}

void SeedTelemetrySample(TTestServerState& State)
{
    TTestTelemetryState& Telemetry = State.Telemetry;
    // Resetting the whole state also puts BatchSize, IgnoreFromNumber and the optional answers
    // back to their defaults.
    Telemetry = TTestTelemetryState();
    Telemetry.FileMark = 20240308;
    const int Day = int(EncodeDate(2024, 3, 8).Value);
    // 5 * 48 half-hour measurements, numbered 1 to 240, starting at midnight of Day.
    Telemetry.Records = TestTelemetryRecords(5 * 48, 1, Day, 30);
    // The server was stopped on Sunday 10 March at 11:30 and started again with the next
    // measurement.
    const std::size_t Restart = 2 * 48 + 23;
    // Index 119 holds Number 120; the next record also gets Start, so the file shows one stop
    // followed by a start.
    Telemetry.Records[Restart].Stop = true;
    Telemetry.Records[Restart + 1].Start = true;
    // Its neighbours hold about 51600 (52000 - 40 * 10).
    Telemetry.Records[40].Data[46] = 9500;  // little free disk
}
