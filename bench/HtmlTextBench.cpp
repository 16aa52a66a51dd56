// Measuring (laying out without drawing) texts with the mini-HTML renderer in a 600-pixel wide
// rectangle: ordinary words, one very long word and deeply nested tags, each about 1 MB; the
// same plain text laid out by QTextLayout as the reference.
#include "ui/forms/HtmlText.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// One width for both sides: the mini-HTML renderer's rectangle and each QTextLayout line wrap at
// the same 600 pixels.
constexpr int kWidth = 600;

// The sentence is 40 characters, so 25,000 copies make 1,000,000 characters with spaces to break
// lines at.
QString Words() { return QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy. ").repeated(25000); }
QString LongWord() { return QString(1000000, QLatin1Char('w')); }
// Each copy opens three tags and none is closed, so 50,000 copies nest 150,000 tags deep before
// the single word.
QString Nested() { return QStringLiteral("<b><i><font size=9>").repeated(50000) + QStringLiteral("konec"); }

void Measure(benchmark::State& State, const QString& Text)
{
    // The image only gives the painter a device; in measure mode the height comes back in the
    // rectangle, so 100 rows are enough.
    QImage Image(kWidth, 100, QImage::Format_ARGB32);
    QPainter Painter(&Image);
    QFont Font(QStringLiteral("DejaVu Sans"));
    Font.setPointSize(8);
    Painter.setFont(Font);
    for (auto _ : State) {
        // Made afresh on every pass, because the call writes Bottom and each pass must start from
        // the same rectangle.
        THtmlRect Rect {0, 10, kWidth, 0};
        DrawHTMLText(Painter, Text, Rect, htMeasure, 1.0, 0, 0);
        benchmark::DoNotOptimize(Rect.Bottom);
    }
    // Counts UTF-16 bytes: Words gives 1,000,000 characters × 2 = 2,000,000 bytes per pass.
    State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations()) * Text.size() * 2);
}

void BM_HtmlWords(benchmark::State& State) { Measure(State, Words()); }
void BM_HtmlLongWord(benchmark::State& State) { Measure(State, LongWord()); }
void BM_HtmlNestedTags(benchmark::State& State) { Measure(State, Nested()); }

void BM_QTextLayoutWords(benchmark::State& State)
{
    const QString Text = Words();
    QFont Font(QStringLiteral("DejaVu Sans"));
    Font.setPointSize(8);
    for (auto _ : State) {
        QTextLayout Layout(Text, Font);
        Layout.beginLayout();
        qreal Y = 0;
        // createLine returns an invalid line once the text is used up; stacking each line by its
        // height leaves Y at the text's full height.
        for (QTextLine Line = Layout.createLine(); Line.isValid(); Line = Layout.createLine()) {
            Line.setLineWidth(kWidth);
            Line.setPosition(QPointF(0, Y));
            Y += Line.height();
        }
        Layout.endLayout();
        benchmark::DoNotOptimize(Y);
    }
    State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations()) * Text.size() * 2);
}

}  // namespace

BENCHMARK(BM_HtmlWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlLongWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlNestedTags)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTextLayoutWords)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The last argument 0 keeps a platform the caller has already set.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Created before benchmark::Initialize so that Qt takes its own arguments out of argv first.
    QGuiApplication Application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
