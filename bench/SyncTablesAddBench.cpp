// "Přidat" in the tables dialog of a synchronisation project whose database holds N tables, all of
// them chosen in the table picker: the picker built, shown and answered, and the chosen tables
// added to the dialog's list as new rows, selected and sorted. The floor adds the same N rows to
// a bare tree of the same kind in one update and sorts them. At 1 000 and 10 000 tables the
// ratio of the two sizes tells whether the work grows linearly.
#include "bench/WidgetBenchMain.h"
#include "pages/shared/TSelectTablesDlg.h"
#include "pages/sync/SyncTablesModel.h"
#include "pages/sync/TSyncTablesDlg.h"
#include "platform/registry/Registry.h"
#include "foundation/TextRules.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

QStringList TableNames(int Count)
{
    QStringList Names;
    Names.reserve(Count);
    for (int Index = 0; Index < Count; ++Index)
        Names << QStringLiteral("TABULKA_%1").arg((Index * 7919) % Count, 6, 10, QLatin1Char('0'));
    return Names;
}

TSyncProjectCfg ServerProject()
{
    TSyncProjectCfg Cfg;
    Cfg.ProjectName = QStringLiteral("P1");
    Cfg.Mode = pmServer;
    return Cfg;
}

// Chooses every table in each table picker that is shown and confirms it.
class TPickAll : public QObject
{
public:
    TPickAll() { qApp->installEventFilter(this); }
    ~TPickAll() override { qApp->removeEventFilter(this); }
    TPickAll(const TPickAll&) = delete;
    TPickAll& operator=(const TPickAll&) = delete;

    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        auto* Picker = qobject_cast<TSelectTablesDlg*>(Watched);
        if (Event->type() == QEvent::Show && Picker)
            QTimer::singleShot(0, Picker, [Shown = QPointer<TSelectTablesDlg>(Picker)] {
                if (!Shown)
                    return;
                Shown->findChild<TcrTreeView*>(QStringLiteral("Tree"))->SelectAll();
                Shown->findChild<QToolButton*>(QStringLiteral("OkBtn"))->click();
            });
        return QObject::eventFilter(Watched, Event);
    }
};

void BM_SyncTablesAdd(benchmark::State& State)
{
    const QStringList Names = TableNames(static_cast<int>(State.range(0)));
    const TSyncProjectCfg Cfg = ServerProject();
    const TPickAll Picker;
    for (auto _ : State) {
        State.PauseTiming();
        auto Dialog = std::make_unique<TSyncTablesDlg>(Cfg, 12, TSyncServerLicences {}, Names, TSyncProjectTableRecs {});
        State.ResumeTiming();
        Dialog->AddBtnClick();
        State.PauseTiming();
        if (Dialog->Rows().size() != std::size_t(Names.size()))
            throw std::runtime_error("not every table was added");
        Dialog.reset();
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}

void BM_SyncTablesAddFloor(benchmark::State& State)
{
    const QStringList Names = TableNames(static_cast<int>(State.range(0)));
    const TSyncProjectCfg Cfg = ServerProject();
    for (auto _ : State) {
        State.PauseTiming();
        auto Tree = std::make_unique<TcrTreeView>();
        Tree->Store().SetNodeDataType<TSyncProjectTableRec>();
        Tree->Store().OnCompareNodes = [View = Tree.get()](TVtNode Left, TVtNode Right, int) {
            return AnsiCompareText(
                View->NodeData<TSyncProjectTableRec>(Left).Name, View->NodeData<TSyncProjectTableRec>(Right).Name);
        };
        State.ResumeTiming();
        Tree->BeginUpdate();
        for (const QString& Name : Names) {
            const TVtNode Node = Tree->AddChild(TVtNode());
            Tree->NodeData<TSyncProjectTableRec>(Node) = SyncNewTableRec(Name, Cfg, 12);
            Tree->Store().SetSelected(Node, true);
        }
        Tree->SortTree(0, sdAscending);
        Tree->EndUpdate();
        State.PauseTiming();
        Tree.reset();
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}

}  // namespace

BENCHMARK(BM_SyncTablesAdd)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SyncTablesAddFloor)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QTemporaryDir Folder;
    return RunWidgetBenchmarks(argc, argv, [&Folder] {
        SetRegistryFileName(Folder.filePath(QStringLiteral("registry.ini")));
    });
}
