// Showing and printing a report of one large table, as the statistics and the data browser's
// report build it (a date column, then right-aligned numbers), against the same table without the
// report's head and style sheet: shown in the preview at its size and laid out to the end, beside
// the bare table laid out once at that width (the preview lays its report out once); printed by
// the preview, beside QTextBrowser::print of the bare table. Compare each pair as a ratio. The
// larger report rows are what the question before a large browser table is chosen by.
//
// A brief run leaves out the larger report rows, which take seconds each:
// scripts/bench --brief: --benchmark_filter=-ReportShow/[0-9]{5}/
#include "bench/WidgetBenchMain.h"
#include "ui/reports/HtmlReport.h"
#include "ui/reports/HtmlReportDlg.h"

#include <QAbstractTextDocumentLayout>
#include <QPrinter>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

// The preview's view at the preview's default size.
constexpr int kViewWidth = 687;
constexpr int kViewHeight = 428;

void Check(bool Condition, const char* What)
{
    if (!Condition)
        throw std::runtime_error(What);
}

// The body lines of a table of Rows rows and Columns columns under a header row.
QStringList TableLines(int Rows, int Columns)
{
    QStringList Lines {QStringLiteral("<table>"), QStringLiteral("<tr>")};
    for (int Column = 0; Column < Columns; ++Column)
        Lines << QStringLiteral("<th>Kanál %1</th>").arg(Column);
    Lines << QStringLiteral("</tr>");
    for (int Row = 0; Row < Rows; ++Row) {
        Lines << QStringLiteral("<tr>")
              << QStringLiteral("<td>%1.%2.2024</td>").arg(Row % 28 + 1).arg(Row % 12 + 1);
        for (int Column = 1; Column < Columns; ++Column)
            Lines << QStringLiteral("<td align=\"right\">%1</td>").arg(Row * 7919 + Column * 104729);
        Lines << QStringLiteral("</tr>");
    }
    Lines << QStringLiteral("</table>");
    return Lines;
}

// A report of the table, written where THtmlReport::Show writes it, and the bare table's HTML.
struct TReportFiles
{
    QTemporaryDir Folder;
    QString Document;
    QString BareHtml;

    TReportFiles(int Rows, int Columns)
    {
        Check(Folder.isValid(), "folder");
        THtmlReport Report(QStringLiteral("Statistika"));
        Report.Add(QStringLiteral("<h1>Statistika</h1>"));
        const QStringList Lines = TableLines(Rows, Columns);
        for (const QString& Line : Lines)
            Report.Add(Line);
        Document = Folder.filePath(Report.DocumentName());
        Report.SaveToFile(Document);
        BareHtml = Lines.join(QStringLiteral("\r\n"));
    }
};

void LaidOut(QTextDocument& Document)
{
    Document.documentLayout()->documentSize();
    QCoreApplication::processEvents();
}

void ReportShow(benchmark::State& State)
{
    const TReportFiles Files(int(State.range(0)), int(State.range(1)));
    THtmlReportView View;
    View.resize(kViewWidth, kViewHeight);
    View.show();
    for (auto _ : State) {
        Check(View.OpenReport(Files.Document), "open");
        LaidOut(*View.document());
    }
    State.SetItemsProcessed(State.iterations() * State.range(0) * State.range(1));
}

// The floor of ReportShow: the bare table read into a new document and laid out once at the width
// the preview lays its report out at (its view's, with the vertical scroll bar), in the view's
// font, as the preview does, and no more: no file, no widget, no event.
void BareDocumentShow(benchmark::State& State)
{
    const TReportFiles Files(int(State.range(0)), int(State.range(1)));
    THtmlReportView View;
    View.resize(kViewWidth, kViewHeight);
    View.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    View.show();
    QCoreApplication::processEvents();
    const qreal Width = View.viewport()->width();
    for (auto _ : State) {
        QTextDocument Document;
        Document.setPageSize(QSizeF(0, 0));
        Document.setUndoRedoEnabled(false);
        Document.setDefaultFont(View.font());
        Document.setDefaultTextOption(View.document()->defaultTextOption());
        Document.setHtml(Files.BareHtml);
        Document.setTextWidth(Width);
        benchmark::DoNotOptimize(Document.documentLayout()->documentSize());
    }
    State.SetItemsProcessed(State.iterations() * State.range(0) * State.range(1));
}

// A PDF printer, as the print dialog gives one.
struct TPdfPrinter
{
    QTemporaryDir Folder;
    QPrinter Printer {QPrinter::HighResolution};

    TPdfPrinter()
    {
        Printer.setOutputFormat(QPrinter::PdfFormat);
        Printer.setOutputFileName(Folder.filePath(QStringLiteral("report.pdf")));
    }
};

void ReportPrint(benchmark::State& State)
{
    const TReportFiles Files(int(State.range(0)), int(State.range(1)));
    THtmlReportDlg Dialog(QStringLiteral("Statistika"), Files.Document, {});
    Check(Dialog.WebBrw()->OpenReport(Files.Document), "open");
    TPdfPrinter Pdf;
    for (auto _ : State)
        Dialog.Print(Pdf.Printer);
    State.SetItemsProcessed(State.iterations() * State.range(0) * State.range(1));
}

void BareBrowserPrint(benchmark::State& State)
{
    const TReportFiles Files(int(State.range(0)), int(State.range(1)));
    QTextBrowser View;
    View.resize(kViewWidth, kViewHeight);
    View.setHtml(Files.BareHtml);
    LaidOut(*View.document());
    TPdfPrinter Pdf;
    for (auto _ : State)
        View.print(&Pdf.Printer);
    State.SetItemsProcessed(State.iterations() * State.range(0) * State.range(1));
}

// Shows and prints a small report both ways once, so that no row pays for the fonts and caches
// that the first text laid out in the process loads.
void WarmUp()
{
    const TReportFiles Files(20, 5);
    THtmlReportView View;
    View.show();
    Check(View.OpenReport(Files.Document), "open");
    QTextBrowser Bare;
    Bare.show();
    Bare.setHtml(Files.BareHtml);
    LaidOut(*Bare.document());
    THtmlReportDlg Dialog(QStringLiteral("Statistika"), Files.Document, {});
    Check(Dialog.WebBrw()->OpenReport(Files.Document), "open");
    TPdfPrinter Pdf;
    Dialog.Print(Pdf.Printer);
    Bare.print(&Pdf.Printer);
}

}  // namespace

BENCHMARK(ReportShow)->Args({365, 47})->Args({3000, 10})->Unit(benchmark::kMillisecond);
BENCHMARK(BareDocumentShow)->Args({365, 47})->Args({3000, 10})->Unit(benchmark::kMillisecond);
BENCHMARK(ReportPrint)->Args({365, 47})->Args({3000, 10})->Unit(benchmark::kMillisecond);
BENCHMARK(BareBrowserPrint)->Args({365, 47})->Args({3000, 10})->Unit(benchmark::kMillisecond);
// Larger browser tables: how long the preview takes to show them.
BENCHMARK(ReportShow)
    ->Args({10000, 10})
    ->Args({20000, 10})
    ->Args({40000, 10})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv, [] { WarmUp(); });
}
