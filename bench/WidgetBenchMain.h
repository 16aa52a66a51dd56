#pragma once
// The main program of a benchmark that shows widgets: an offscreen application, Google
// Benchmark's command line, then Prepare (what all benchmarks share, made before the first one
// runs so that none of them counts it), then the benchmarks.
#include <QApplication>
#include <QByteArray>

#include <benchmark/benchmark.h>

#include <functional>

inline int RunWidgetBenchmarks(int argc, char** argv, const std::function<void()>& Prepare = {})
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication Application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (Prepare)
        Prepare();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
