// The download tree of the portable applications page built from a server's list of sections of
// 64 levels, with a table each: sections that share their first 62 levels and part below them
// (every part under the last shared folder is a sibling of the others), and sections whose
// levels are all their own (the list past the node limit, refused once the limit is reached).
// The floor reads every part of every key and caption path and hashes it, as any building of
// the tree must. Argument: the number of sections. The counter "nodes" is the size of the tree.
//
// A tick of the layer folder of a tree at its bound (one folder over sections of four tables,
// every other table offered) in the page's shown tree control: the boxes set through the store,
// as a click sets them, and the tables whose use is to be sent taken with the totals they change
// (BM_FolderTick, ticked back and forth); the same tick turned back whole, as a refusal of its
// first send turns it back (BM_FolderTickTurnedBack). The counter "tables" is the number of tables
// one tick takes.
//
// The page's showing of a list: the tree built in the page's tree control and the body layout
// stored for it restored, every folder and section expanded (BM_RestoreLayout), beside its floor,
// the same tree built without restoring (BM_BuildForRestore). The counter "expanded" is the number
// of expanded nodes the layout holds.
#include "bench/WidgetBenchMain.h"
#include "foundation/Exception.h"
#include "foundation/MemIniFile.h"
#include "pages/portable/TlxPortableModel.h"
#include "platform/vtree/VtNodeStore.h"
#include "ui/trees/TcrCustomTreeView.h"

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

// The page's tree control, its nodes named as the page names them.
class TPageTree : public TcrTreeView
{
public:
    TPageTree()
    {
        setObjectName(QStringLiteral("Tree"));
        Store().SetNodeDataType<TPortableNodeRec>();
        OnGetNodeName = [this](TVtNode Node, QString& Name) {
            Name = TlxPortableModel::NodeName(NodeData<TPortableNodeRec>(Node));
        };
    }
};

constexpr char kSection[] = "TlxPortable";

void Restore(benchmark::State& State, bool Layout)
{
    const TPortableDownloadList List = Sections(int(State.range(0)), kLevels - 2);
    TPageTree Tree;
    TlxPortableModel::BuildTree(Tree.Store(), List);
    Tree.Store().FullExpand();
    TMemIniFile Stored;
    Tree.SaveBodyLayout(Stored, QString::fromLatin1(kSection), false);
    for (auto _ : State) {
        TlxPortableModel::BuildTree(Tree.Store(), List);
        if (Layout)
            Tree.LoadBodyLayout(Stored, QString::fromLatin1(kSection), false);
    }
    std::size_t Expanded = 0;
    for (TVtNode Node = Tree.GetFirst(); Node; Node = Tree.GetNext(Node))
        Expanded += Tree.Store().Expanded(Node) ? 1 : 0;
    State.counters["nodes"] = double(Tree.Store().TotalCount());
    State.counters["expanded"] = double(Expanded);
}

void BM_RestoreLayout(benchmark::State& State)
{
    Restore(State, true);
}

void BM_BuildForRestore(benchmark::State& State)
{
    Restore(State, false);
}

// One layer folder over Count sections of four tables each, every other table offered.
TPortableDownloadList SectionsOfFourTables(int Count)
{
    TPortableDownloadList List;
    List.reserve(Count);
    for (int Index = 0; Index < Count; ++Index) {
        TPortableDownloadSection Section;
        Section.Layer = ltGrf;
        Section.Section = QStringLiteral("úsek%1").arg(Index);
        Section.SectionName = Section.Section;
        for (int Table = 0; Table < 4; ++Table)
            Section.Tables.append({Table % 2 == 0, QStringLiteral("T%1.grf").arg(Table),
                ftUndetermined, {}, 1024, {}});
        List.append(Section);
    }
    return List;
}

void BM_FolderTick(benchmark::State& State)
{
    TPageTree Tree;
    TlxPortableModel::BuildTree(Tree.Store(), SectionsOfFourTables(int(State.range(0))));
    Tree.show();
    TVtNodeStore& Nodes = Tree.Store();
    const TVtNode Layer = Nodes.GetFirst();
    TlxPortableModel::TSums Sums;
    bool Checked = false;
    std::size_t Tables = 0;
    for (auto _ : State) {
        Checked = !Checked;
        Nodes.SetCheckState(Layer, Checked ? csCheckedNormal : csUncheckedNormal);
        const std::vector<TVtNode> Taken = TlxPortableModel::TakeChecks(Nodes, Layer);
        TlxPortableModel::CountUseTurned(Nodes, Taken, Sums);
        Tables = Taken.size();
    }
    State.counters["tables"] = double(Tables);
}

void BM_FolderTickTurnedBack(benchmark::State& State)
{
    TPageTree Tree;
    TlxPortableModel::BuildTree(Tree.Store(), SectionsOfFourTables(int(State.range(0))));
    Tree.show();
    TVtNodeStore& Nodes = Tree.Store();
    const TVtNode Layer = Nodes.GetFirst();
    TlxPortableModel::TSums Sums;
    std::size_t Tables = 0;
    for (auto _ : State) {
        State.PauseTiming();
        Nodes.SetCheckState(Layer, csCheckedNormal);
        const std::vector<TVtNode> Taken = TlxPortableModel::TakeChecks(Nodes, Layer);
        State.ResumeTiming();
        TlxPortableModel::RestoreChecks(Nodes, Taken);
        TlxPortableModel::CountUseTurned(Nodes, Taken, Sums);
        Tables = Taken.size();
    }
    State.counters["tables"] = double(Tables);
}

}  // namespace

BENCHMARK(BM_FolderTick)->Arg(2000)->Arg(20000)->Arg(99999)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FolderTickTurnedBack)
    ->Arg(2000)
    ->Arg(20000)
    ->Arg(99999)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SharedPrefix)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OwnLevels)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestoreLayout)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildForRestore)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
