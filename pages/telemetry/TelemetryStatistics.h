#pragma once
#include "data/IdaInterfaces.h"
#include "foundation/Version.h"
#include "pages/telemetry/TelemetryAccumulator.h"

#include <QString>
#include <QStringList>

#include <memory>

class IHtmlReport;

// The statistics report of the telemetry: one table row per day, week, month or year with the
// counts of server starts and stops and, for every channel from row 3 on, the sum, the minimum or
// the maximum of its values in that period (TTelemetryAccumulator).

// The choices of the statistics dialog, in the order of TTelemetryPeriod.
QStringList TelemetryPeriodCaptions();

// Builds a report as its lines arrive: the heading and the table header first, then one row per
// finished period, and the table's end. Texts from outside (the server's name) are HTML-escaped.
// A table without records gets no data row.
class TTelemetryStatistics
{
public:
    // Adds the heading and the two header rows to Report (borrowed; it must outlive this).
    TTelemetryStatistics(IHtmlReport& Report, const QString& ServerName, TTelemetryPeriod Period);

    // Sums Rec up; a record of another period first writes the finished period's row.
    void Add(const TLumerixTelemetryRec& Rec);
    // Writes the last period's row and ends the table.
    void Finish();

private:
    void WriteRow(const QString& ValueCell);

    IHtmlReport& FReport;
    TTelemetryPeriod FPeriod;
    TTelemetryAccumulator FPeriodSums;
};

// The report over every record of Source in the order of its primary index, streamed through the
// record-reading loop under a progress run ("Statistika"); Source's active index is the primary
// one afterwards. lrAbort when the user interrupted, lrError when the records could not be read;
// the report is complete only with lrOK.
TReadResult WriteTelemetryStatistics(IHtmlReport& Report, const QString& ServerName,
    TTelemetryPeriod Period, const std::shared_ptr<IidaDataSource>& Source);
