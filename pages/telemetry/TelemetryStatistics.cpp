/*
 * Writes the telemetry statistics report as HTML lines into an IHtmlReport while records stream
 * in. The constructor writes the heading and two header rows. Add groups consecutive records into
 * periods through a TTelemetryAccumulator and writes a row each time a record falls outside the
 * current period. Finish writes the last open period and closes the table.
 * WriteTelemetryStatistics runs this over a data source in primary-index order and calls Finish
 * only when the whole read succeeded.
 */
#include "pages/telemetry/TelemetryStatistics.h"

#include "foundation/DateTime.h"
#include "foundation/Tokens.h"
#include "pages/telemetry/TelemetryChannels.h"
#include "ui/reports/HtmlReport.h"
#include "ui/reports/TIdaFile.h"

namespace {

// The first channel row of the report: rows 0 to 2 are the date and the measurement's times.
constexpr int kFirstReportRow = 3;

}  // namespace

QStringList TelemetryPeriodCaptions()
{
    // The order must match TTelemetryPeriod: the constructor indexes this list by the period's
    // value, and the period dialog turns a chosen index back into a period.
    return {QStringLiteral("Denní součty a maxima"), QStringLiteral("Týdenní součty a maxima"),
        QStringLiteral("Měsíční součty a maxima"), QStringLiteral("Roční součty a maxima")};
}

TTelemetryStatistics::TTelemetryStatistics(
    IHtmlReport& Report, const QString& ServerName, TTelemetryPeriod Period)
    : FReport(Report)
    , FPeriod(Period)
{
    // The server name comes from outside and is HTML-escaped; the period caption goes through
    // HtmlEncode.
    FReport.Add(QStringLiteral("<h1>Statistika telemetrie ") + ServerName.toHtmlEscaped()
        + QStringLiteral("</h1>"));
    FReport.Add(QStringLiteral("<h2 align=\"center\">")
        + HtmlEncode(TelemetryPeriodCaptions().at(Period)) + QStringLiteral("</h2>"));
    FReport.Add(QStringLiteral("<table>"));
    FReport.Add(QStringLiteral("<tr>"));
    FReport.Add(QStringLiteral("<th>datum</th>"));
    FReport.Add(QStringLiteral("<th>start</th>"));
    FReport.Add(QStringLiteral("<th>stop</th>"));
    // Captions start at channel row 3 because the first three columns are the date, starts and
    // stops that WriteRow writes in place of rows 0 to 2. With 47 channels that gives 3 + 44 = 47
    // columns.
    for (int Row = kFirstReportRow; Row < kTelemetryChannelCount; ++Row)
        FReport.Add(QStringLiteral("<th>")
            + TelemetryChannels[std::size_t(Row)].Caption.toHtmlEscaped()
            + QStringLiteral("</th>"));
    FReport.Add(QStringLiteral("</tr>"));
    FReport.Add(QStringLiteral("<tr>"));
    FReport.Add(QStringLiteral("<th></th>"));
    FReport.Add(QStringLiteral("<th align=\"center\">celkem</th>"));
    FReport.Add(QStringLiteral("<th align=\"center\">celkem</th>"));
    // The second header row names how each column is summed: celkem for StatSum, min for StatMin,
    // max for StatMax.
    for (int Row = kFirstReportRow; Row < kTelemetryChannelCount; ++Row) {
        switch (TelemetryChannels[std::size_t(Row)].Stat) {
        case StatSum:
            FReport.Add(QStringLiteral("<th align=\"center\">celkem</th>"));
            break;
        case StatMin:
            FReport.Add(QStringLiteral("<th align=\"center\">min</th>"));
            break;
        case StatMax:
            FReport.Add(QStringLiteral("<th align=\"center\">max</th>"));
            break;
        }
    }
    FReport.Add(QStringLiteral("</tr>"));
}

void TTelemetryStatistics::Add(const TLumerixTelemetryRec& Rec)
{
    // The first record opens a period, and a record in the same period is summed. Any other record
    // first writes the finished period and then restarts the accumulator with this record. The row
    // must be written before Start, because WriteRow reads the finished period's values.
    if (FPeriodSums.IsEmpty()) {
        FPeriodSums.Start(Rec);
    } else if (FPeriodSums.InPeriod(Rec, FPeriod)) {
        FPeriodSums.Add(Rec);
    } else {
        WriteRow(QStringLiteral("<td align=\"right\" >"));
        FPeriodSums.Start(Rec);
    }
}

void TTelemetryStatistics::Finish()
{
    // An empty accumulator means no record arrived, so the table keeps only its two header rows.
    if (!FPeriodSums.IsEmpty())
        WriteRow(QStringLiteral("<td align=\"right\">"));
    FReport.Add(QStringLiteral("</table>"));
}

void TTelemetryStatistics::WriteRow(const QString& ValueCell)
{
    FReport.Add(QStringLiteral("<tr>"));
    // The date cell shows the day of the period's first record.
    FReport.Add(QStringLiteral("<td>") + HtmlEncode(DateToStr(FPeriodSums.FirstTime()))
        + QStringLiteral("</td>"));
    FReport.Add(
        QStringLiteral("<td>") + QString::number(FPeriodSums.Starts()) + QStringLiteral("</td>"));
    FReport.Add(
        QStringLiteral("<td>") + QString::number(FPeriodSums.Stops()) + QStringLiteral("</td>"));
    // Values are looked up by the channel's Kind, its index into the measurement data, not by its
    // row number.
    for (int Row = kFirstReportRow; Row < kTelemetryChannelCount; ++Row)
        FReport.Add(ValueCell  // rich text: the cell's own opening tag and a number
            + QString::number(FPeriodSums.Value(TelemetryChannels[std::size_t(Row)].Kind))
            + QStringLiteral("</td>"));
    FReport.Add(QStringLiteral("</tr>"));
}

TReadResult WriteTelemetryStatistics(IHtmlReport& Report, const QString& ServerName,
    TTelemetryPeriod Period, const std::shared_ptr<IidaDataSource>& Source)
{
    TTelemetryStatistics Statistics(Report, ServerName, Period);
    // Forward reading follows the primary index; the index stays active afterwards.
    Source->ActivatePrimaryIndex();
    const TReadResult Result = TIdaFile::ReadRecords(pmProgress, QStringLiteral("Statistika"),
        Source, QString(), false, rdForward,
        [&Statistics](void* Rec) { Statistics.Add(TLumerixTelemetryRec::FromRecordBuffer(Rec)); });
    // An aborted or failed read does not reach Finish, so the table is never closed and the caller
    // must not show the report.
    if (Result == lrOK)
        Statistics.Finish();
    return Result;
}
