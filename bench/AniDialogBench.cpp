// Laying out the message dialog for the largest message it shows (kMaxAniDialogChars
// characters) in the shapes that cost the renderer most: ordinary words, one word as long as the
// message, a server's text of markup characters escaped for the dialog (entities in one long
// word), and a font of 400 points (the dialog then scrolls); and a 3 MB message, which the
// dialog cuts to the bound first. The counters give the dialog's size.
#include "ui/forms/AniDialog.h"
#include "ui/forms/Messages.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

QString Words()
{
    return QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy. ")
        .repeated(500)
        .left(kMaxAniDialogChars);
}
QString LongWord()
{
    return QString(kMaxAniDialogChars, QLatin1Char('w'));
}
QString Escaped()
{
    return MessageText(QString(kMaxAniDialogChars / 4, QLatin1Char('<'))).Text();
}
QString HugeFont()
{
    return QStringLiteral("<font size=400>") + Words().left(kMaxAniDialogChars - 15);
}
QString ThreeMegabytes()
{
    return QStringLiteral("slovo ").repeated(500000);
}

void LayOut(benchmark::State& State, const QString& Text)
{
    TAniDialog Dialog;
    for (auto _ : State)
        Dialog.Prepare(dtERR, QString(), Text, maLeft, 0, false, false);
    State.counters["width"] = Dialog.width();
    State.counters["height"] = Dialog.height();
}

void BM_AniDialogWords(benchmark::State& State)
{
    LayOut(State, Words());
}
void BM_AniDialogLongWord(benchmark::State& State)
{
    LayOut(State, LongWord());
}
void BM_AniDialogEscapedMarkup(benchmark::State& State)
{
    LayOut(State, Escaped());
}
void BM_AniDialogHugeFont(benchmark::State& State)
{
    LayOut(State, HugeFont());
}
void BM_AniDialogThreeMegabytes(benchmark::State& State)
{
    LayOut(State, ThreeMegabytes());
}

}  // namespace

BENCHMARK(BM_AniDialogWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AniDialogLongWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AniDialogEscapedMarkup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AniDialogHugeFont)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AniDialogThreeMegabytes)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication Application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
