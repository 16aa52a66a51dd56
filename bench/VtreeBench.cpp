// A flat list of 1 000 000 texts: building it and painting the first page, then paging down,
// in the node-store tree view against a QStandardItemModel under a QTreeView, and the heap each
// list needs per row. The tree runs in two ways: holding every text as QString node data, and
// as the pages use it, computing the text of a shown row from the node (here its index).
// Argument 1 of the standard list turns on uniform row heights, which the tree always uses.
// It runs offscreen (QT_QPA_PLATFORM chooses another platform).
#include "platform/vtree/VtTreeView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTreeView>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr int kRows = 1'000'000;

QString RowText(int Row)
{
    return QStringLiteral("Položka č. %1").arg(Row);
}

std::size_t HeapInUse()
{
    // Large blocks come from mmap and are counted apart.
    const struct mallinfo2 Info = mallinfo2();
    return Info.uordblks + Info.hblkhd;
}

std::unique_ptr<TVtTreeView> BuildVtree(bool HoldTexts)
{
    auto Tree = std::make_unique<TVtTreeView>();
    Tree->resize(600, 800);
    if (!HoldTexts) {
        Tree->OnGetText = [View = Tree.get()](TVtNode Node, int, TVtTextType, QString& Text) {
            Text = RowText(static_cast<int>(View->Store().Index(Node)));
        };
        Tree->SetRootNodeCount(kRows);
        return Tree;
    }
    Tree->Store().SetNodeDataType<QString>();
    Tree->OnGetText = [View = Tree.get()](TVtNode Node, int, TVtTextType, QString& Text) {
        Text = View->NodeData<QString>(Node);
    };
    Tree->SetRootNodeCount(kRows);
    for (int Row = 0; Row < kRows; ++Row)
        Tree->NodeData<QString>(Tree->Store().Child(TVtNode(), static_cast<std::uint32_t>(Row))) =
            RowText(Row);
    return Tree;
}

struct TStandardList
{
    std::unique_ptr<QStandardItemModel> Model;
    std::unique_ptr<QTreeView> View;
};

TStandardList BuildStandard(bool UniformRows)
{
    TStandardList List{std::make_unique<QStandardItemModel>(), std::make_unique<QTreeView>()};
    QList<QStandardItem*> Items;
    Items.reserve(kRows);
    for (int Row = 0; Row < kRows; ++Row)
        Items.append(new QStandardItem(RowText(Row)));
    List.Model->invisibleRootItem()->appendRows(Items);
    List.View->setUniformRowHeights(UniformRows);
    List.View->resize(600, 800);
    List.View->setModel(List.Model.get());
    return List;
}

// Paints the viewport into an image, so that every row shown is really drawn (an offscreen
// window is never exposed, and repaint() would draw nothing).
void Paint(QAbstractItemView& View)
{
    QImage Image(View.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    View.viewport()->render(&Image);
    benchmark::DoNotOptimize(Image.constBits());
}

void FirstPaint(QAbstractItemView& View)
{
    View.show();
    Paint(View);
}

void PageDown(QAbstractItemView& View)
{
    View.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    Paint(View);
}

// The node store alone, without a view.
void BM_StoreSetRootNodeCount(benchmark::State& State)
{
    for (auto _ : State) {
        TVtNodeStore Store;
        Store.SetRootNodeCount(kRows);
        benchmark::DoNotOptimize(Store.TotalCount());
    }
}

// Timed by hand: tearing a list down is not part of the figure.
void BM_VtreeBuildAndFirstPaint(benchmark::State& State)
{
    for (auto _ : State) {
        QElapsedTimer Timer;
        Timer.start();
        auto Tree = BuildVtree(State.range(0) != 0);
        FirstPaint(*Tree);
        State.SetIterationTime(static_cast<double>(Timer.nsecsElapsed()) / 1e9);
    }
}

// Lays its rows out when asked.
class TProbeTree : public TVtTreeView
{
public:
    using TVtTreeView::executeDelayedItemsLayout;
};

// Where the tree's build and first paint go: counters in ms for filling the store, laying out the
// view (counting its rows, placing the header and setting the scroll ranges) and painting the
// first page.
void BM_VtreePhases(benchmark::State& State)
{
    for (auto _ : State) {
        QElapsedTimer Timer;
        Timer.start();
        auto Tree = std::make_unique<TProbeTree>();
        Tree->resize(600, 800);
        Tree->OnGetText = [View = Tree.get()](TVtNode Node, int, TVtTextType, QString& Text) {
            Text = RowText(static_cast<int>(View->Store().Index(Node)));
        };
        Tree->SetRootNodeCount(kRows);
        const double Store = static_cast<double>(Timer.nsecsElapsed()) / 1e6;
        Tree->show();
        Tree->executeDelayedItemsLayout();
        const double Layout = static_cast<double>(Timer.nsecsElapsed()) / 1e6 - Store;
        Paint(*Tree);
        const double Total = static_cast<double>(Timer.nsecsElapsed()) / 1e6;
        State.SetIterationTime(Total / 1e3);
        State.counters["store_ms"] = Store;
        State.counters["layout_ms"] = Layout;
        State.counters["paint_ms"] = Total - Store - Layout;
    }
}

void BM_StandardBuildAndFirstPaint(benchmark::State& State)
{
    for (auto _ : State) {
        QElapsedTimer Timer;
        Timer.start();
        TStandardList List = BuildStandard(State.range(0) != 0);
        FirstPaint(*List.View);
        State.SetIterationTime(static_cast<double>(Timer.nsecsElapsed()) / 1e9);
    }
}

void BM_VtreePageStep(benchmark::State& State)
{
    auto Tree = BuildVtree(State.range(0) != 0);
    FirstPaint(*Tree);
    for (auto _ : State) {
        PageDown(*Tree);
        if (Tree->verticalScrollBar()->value() == Tree->verticalScrollBar()->maximum())
            Tree->verticalScrollBar()->setValue(0);
    }
}

void BM_StandardPageStep(benchmark::State& State)
{
    TStandardList List = BuildStandard(State.range(0) != 0);
    FirstPaint(*List.View);
    for (auto _ : State) {
        PageDown(*List.View);
        if (List.View->verticalScrollBar()->value() == List.View->verticalScrollBar()->maximum())
            List.View->verticalScrollBar()->setValue(0);
    }
}

// Heap bytes per row of the list and its view, reported as counters: 0 the tree computing
// texts, 1 the tree holding texts, 2 and 3 the standard list without and with uniform rows.
void BM_HeapPerRow(benchmark::State& State)
{
    for (auto _ : State) {
        const std::size_t Before = HeapInUse();
        if (State.range(0) < 2) {
            auto Tree = BuildVtree(State.range(0) != 0);
            FirstPaint(*Tree);
            State.counters["bytes_per_row"] = double(HeapInUse() - Before) / kRows;
        } else {
            TStandardList List = BuildStandard(State.range(0) == 3);
            FirstPaint(*List.View);
            State.counters["bytes_per_row"] = double(HeapInUse() - Before) / kRows;
        }
    }
}

}  // namespace

BENCHMARK(BM_StoreSetRootNodeCount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VtreeBuildAndFirstPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_VtreePhases)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_StandardBuildAndFirstPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_VtreePageStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StandardPageStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeapPerRow)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    // Offscreen unless another platform was chosen: the pictures are painted into images.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication Application(argc, argv);
    {
        // Fonts, style and window system load on the first paint of the process; keep that out
        // of the first benchmark.
        QStandardItemModel Model(10, 1);
        QTreeView View;
        View.setModel(&Model);
        FirstPaint(View);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
