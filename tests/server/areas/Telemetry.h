#pragma once
#include "tests/server/TestServant.h"

#include <QByteArray>

#include <array>
#include <optional>
#include <vector>

// The server's telemetry file: the measurements the server has written since it started its
// current file, delivered in the wire format in batches.
//
// Operations: TelemetryFileInfo, TelemetryDownload, TelemetryDelete.

// One measurement as the server writes it (written out by TestTelemetryRecordBytes).
struct TTestTelemetryRec
{
    qint32 Number = 0;
    bool Start = false;
    bool Stop = false;
    double Time = 0;
    std::array<qint32, 50> Data {};
};

struct TTestTelemetryState
{
    // The mark of the current file; a new file gets another one.
    qint32 FileMark = 1;
    // The measurements of the file in ascending Number.
    std::vector<TTestTelemetryRec> Records;
    // The Count that TelemetryFileInfo reports; none: the last record's Number + 1 (1 when empty).
    std::optional<qint32> ReportedCount;
    // The most records a batch carries.
    int BatchSize = 200;
    // A damaged server: every download answers the records from number 1 on, whatever was asked.
    bool IgnoreFromNumber = false;
    // When set, every download answers these bytes as they stand.
    std::optional<QByteArray> BatchAnswer;
};

class TTestTelemetryArea : public virtual TTestServant
{
public:
    // FileMark and the reported count.
    void TelemetryFileInfo(
        TCID ClientID, const QString& Auth, qint32& FileMark, qint32& Count) override;
    // At most BatchSize records from number FromNumber on: a leading byte 0, the count, then
    // the 214-byte records.
    QByteArray TelemetryDownload(TCID ClientID, const QString& Auth, qint32 FromNumber) override;
    // Starts a new, empty file with another mark.
    void TelemetryDelete(TCID ClientID, const QString& Auth) override;
};

// The 214 little-endian bytes of Rec as a batch carries them.
QByteArray TestTelemetryRecordBytes(const TTestTelemetryRec& Rec);
// A batch of Records as TelemetryDownload answers it.
QByteArray TestTelemetryBatch(const std::vector<TTestTelemetryRec>& Records);
// Empties the file and gives it a mark it has not had.
void StartNewTelemetryFile(TTestTelemetryState& Telemetry);
// Count measurements every Minutes minutes from day Day (a date-time's day number) at midnight
// on, numbered from First, with values that move over the day; the server starts at the first.
std::vector<TTestTelemetryRec> TestTelemetryRecords(int Count, qint32 First, int Day, int Minutes);

// Five days of half-hourly measurements (Friday 8 to Tuesday 12 March 2024) with one restart on
// the Sunday, and some values beyond the highlight limits.
void SeedTelemetrySample(TTestServerState& State);
