/*
 * Checks the HTML statistics report that WriteTelemetryStatistics writes from a local telemetry
 * table. The fixture opens the table, AddSample writes four records through ToRecordBuffer and
 * RecordAdd, and Report runs the writer for one period on a duplicate of the table and returns the
 * body lines. Dates picks out the data rows, so tests can count periods without matching whole
 * tables.
 */
#include "pages/telemetry/TelemetryStatistics.h"

#include "pages/telemetry/LumerixTelemetryTable.h"
#include "tests/data/nexus/NexusTestFixture.h"
#include "ui/reports/HtmlReport.h"

#include <QFile>

namespace {

// A small local telemetry table: three measurements over two days of May 2024 and one of May 2025.
class TelemetryStatistics : public TNexusFixture
{
protected:
    void SetUp() override
    {
        TNexusFixture::SetUp();
        // The same definitions as the table test, so the table exists before any test adds to it.
        Table = Db->TableOpen(kTelemetryTableName, QString(), TelemetryTableFields(),
            TelemetryTableIndices(), TelemetryTableInfo(), TelemetryTableOptions(), nullptr,
            nullptr);
        ASSERT_TRUE(Table) << Db->GetLastErrorText().toStdString();
    }

    void AddSample()
    {
        struct TMeasurement
        {
            TDateTime Time;
            bool Start, Stop;
        };
        const TMeasurement Sample[] = {
            {EncodeDateTime(2024, 5, 6, 8, 0, 0, 0), true, false},
            {EncodeDateTime(2024, 5, 6, 9, 0, 0, 0), false, false},
            {EncodeDateTime(2024, 5, 7, 10, 0, 0, 0), false, true},
            {EncodeDateTime(2025, 5, 7, 10, 0, 0, 0), true, false},
        };
        QByteArray Buffer(TLumerixTelemetryRec::kSize, '\0');
        std::int32_t Number = 0;
        for (const TMeasurement& Each : Sample) {
            TLumerixTelemetryRec Rec;
            Rec.Number = ++Number;
            Rec.Start = Each.Start;
            Rec.Stop = Each.Stop;
            Rec.Time = Each.Time;
            // Every value tells its record and its data index: record 2, index 7 holds 2007.
            for (int Kind = 0; Kind < kTelemetryDataCount; ++Kind)
                Rec.Data[std::size_t(Kind)] = Number * 1000 + Kind;
            // Data[0] holds the whole day of the measurement's time, as TelemetryFocusTime reads
            // it; the hour is cut off.
            Rec.Data[0] = std::int32_t(Each.Time.Value);
            Rec.ToRecordBuffer(Buffer.data());
            ASSERT_TRUE(Table->RecordAdd(Buffer.constData()))
                << Table->GetLastErrorText().toStdString();
        }
    }

    QStringList Report(
        TTelemetryPeriod Period, const QString& ServerName = QStringLiteral("Lumerix"))
    {
        THtmlReport Html(QStringLiteral("Statistika telemetrie"));
        // The writer gets its own duplicate of the table; a result other than lrOK fails the test,
        // but the body is still returned.
        EXPECT_EQ(WriteTelemetryStatistics(Html, ServerName, Period, Table->Duplicate()), lrOK);
        return Html.Body();
    }

    // The data rows' first cells: the periods' dates.
    static QStringList Dates(const QStringList& Body)
    {
        QStringList Result;
        // A line counts when it is <tr> and the next begins with <td>; the loop stops one short of
        // the end, so Line + 1 stays in range.
        for (qsizetype Line = 0; Line + 1 < Body.size(); ++Line)
            if (Body.at(Line) == QStringLiteral("<tr>")
                && Body.at(Line + 1).startsWith(QStringLiteral("<td>")))
                Result.append(Body.at(Line + 1));
        return Result;
    }

    std::shared_ptr<IidaTable> Table;
};

}  // namespace

TEST_F(TelemetryStatistics, DailyReportOfASmallTableIsTheFixture)
{
    AddSample();
    QFile Fixture(qEnvironmentVariable("LUMERIX_SOURCE_DIR")
        + QStringLiteral("/tests/pages/telemetry/TelemetryStatisticsDaily.txt"));
    ASSERT_TRUE(Fixture.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList Expected
        = QString::fromUtf8(Fixture.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // The expected body comes from a text file under LUMERIX_SOURCE_DIR, one line per body entry,
    // with empty lines dropped.
    EXPECT_EQ(Report(tpDay), Expected);
}

TEST_F(TelemetryStatistics, PeriodsOfTheSameNumberInAnotherYearAreNotMerged)
{
    AddSample();
    const QString May2024 = QStringLiteral("<td>06.05.2024</td>");
    const QString May2025 = QStringLiteral("<td>07.05.2025</td>");
    // Week, month and year each merge the two May 2024 days into one row dated by its first day,
    // yet 2025 stays its own row though it falls in the same week number and month.
    EXPECT_EQ(Dates(Report(tpWeek)), QStringList({May2024, May2025}));
    EXPECT_EQ(Dates(Report(tpMonth)), QStringList({May2024, May2025}));
    EXPECT_EQ(Dates(Report(tpYear)), QStringList({May2024, May2025}));
}

TEST_F(TelemetryStatistics, AnEmptyTableGivesTheHeaderAndNoRow)
{
    const QStringList Body = Report(tpDay);
    EXPECT_TRUE(Dates(Body).isEmpty());
    // 2 * (4 + 44 + 1) is 98, so the body holds 102 lines and no row starts with <td>.
    EXPECT_EQ(Body.size(), 3 + 2 * (4 + 44 + 1) + 1);  // headings, two header rows, end
    EXPECT_EQ(Body.last(), QStringLiteral("</table>"));
}

TEST_F(TelemetryStatistics, TheServersNameIsText)
{
    const QStringList Body = Report(tpYear, QStringLiteral("<script>x</script> & co"));
    EXPECT_EQ(Body.first(),
        QStringLiteral("<h1>Statistika telemetrie &lt;script&gt;x&lt;/script&gt; &amp; co</h1>"));
}
