// The download tree of the portable applications page built from a server's list of sections of
// 64 levels, with a table each: sections that share their first 62 levels and part below them
// (every part under the last shared folder is a sibling of the others), and sections whose
// levels are all their own (the list past the node limit, refused once the limit is reached).
// The floor reads every part of every key and caption path and hashes it, as any building of
// the tree must. Argument: the number of sections. The counter "nodes" is the size of the tree.
#include "foundation/Exception.h"
#include "pages/portable/TlxPortableModel.h"
#include "platform/vtree/VtNodeStore.h"

#include <QHash>

#include <benchmark/benchmark.h>

namespace {

constexpr int kLevels = 64;

// Sections of kLevels levels, with their first Shared levels alike.
TPortableDownloadList Sections(int Count, int Shared)
{
    TPortableDownloadList List;
    List.reserve(Count);
    for (int Index = 0; Index < Count; ++Index) {
        TPortableDownloadSection Section;
        Section.Layer = ltGrf;
        QStringList Parts;
        for (int Level = 0; Level < kLevels; ++Level)
            Parts << (Level < Shared ? QStringLiteral("čtvrť%1").arg(Level) : QStringLiteral("úsek%1").arg(Index));
        Section.Section = Parts.join(QLatin1Char('\\'));
        Section.SectionName = Section.Section;
        Section.Tables = {{true, QStringLiteral("T%1.grf").arg(Index), ftUndetermined, {}, 4096, {}}};
        List.append(Section);
    }
    return List;
}

void Build(benchmark::State& State, int Shared)
{
    const TPortableDownloadList List = Sections(int(State.range(0)), Shared);
    std::size_t Nodes = 0;
    // One tree, as the page keeps: each build clears the one before.
    TVtNodeStore Tree;
    for (auto _ : State) {
        try {
            TlxPortableModel::BuildTree(Tree, List);
        } catch (const Exception&) {
            // past the limits: refused
        }
        Nodes = Tree.TotalCount();
        benchmark::DoNotOptimize(Nodes);
    }
    State.counters["nodes"] = double(Nodes);
}

void BM_SharedPrefix(benchmark::State& State)
{
    Build(State, kLevels - 2);
}

void BM_OwnLevels(benchmark::State& State)
{
    Build(State, 0);
}

void BM_Floor(benchmark::State& State)
{
    const TPortableDownloadList List = Sections(int(State.range(0)), kLevels - 2);
    for (auto _ : State) {
        std::size_t Sum = 0;
        for (const TPortableDownloadSection& Section : List)
            for (const QString& Path : {Section.Section, Section.SectionName})
                for (const QStringView Part : QStringView(Path).split(QLatin1Char('\\')))
                    Sum += qHash(Part);
        benchmark::DoNotOptimize(Sum);
    }
}

}  // namespace

BENCHMARK(BM_SharedPrefix)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OwnLevels)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
