// Every kind of widget that shows a server's text, given one word of a million characters (the
// text Qt lays out slowest): made, given the text, shown and painted once. The kinds: a read-only
// memo (a plug-in's description), an editable memo (a project's comment), a combo box holding the
// word as its chosen item (an application's name) with its list opened, an edit, the message
// dialog, and the input dialog's read-only memo (the server log's viewer). Each floor makes the
// same widget with the text it shows of the word (the drawn bound, kMaxDrawnText characters, or
// the message dialog's bound), so that a widget measures no faster than its floor; the ratio
// tells what the whole word costs beyond what is shown of it.
#include "bench/WidgetBenchMain.h"
#include "foundation/DrawnText.h"
#include "platform/registry/Registry.h"
#include "ui/controls/TcrComboBox.h"
#include "ui/controls/TcrEdit.h"
#include "ui/controls/TcrMemo.h"
#include "ui/dialogs/InputEditDlg.h"
#include "ui/forms/AniDialog.h"

#include <QAbstractItemView>
#include <QPixmap>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr qsizetype kWordLength = 1'000'000;

QString OneWord(qsizetype Length)
{
    QString Word = QStringLiteral("žluťoučkýKůňÚpělĎábelskéÓdy").repeated(Length / 27 + 1);
    Word.truncate(Length);
    return Word;
}

// Shows Widget at Width x Height and paints it once.
void ShowAndPaint(QWidget& Widget, int Width, int Height)
{
    Widget.resize(Width, Height);
    Widget.show();
    Widget.grab();
}

enum TTextKind { tkWhole, tkShown };

QString Text(const benchmark::State& State, qsizetype Shown)
{
    return State.range(0) == tkWhole ? OneWord(kWordLength) : OneWord(Shown);
}

void BM_ReadOnlyMemo(benchmark::State& State)
{
    const QString Word = Text(State, kMaxDrawnText);
    for (auto _ : State) {
        TcrMemo Memo;
        Memo.setReadOnly(true);
        Memo.setPlainText(Word);
        ShowAndPaint(Memo, 600, 120);
    }
}

void BM_EditableMemo(benchmark::State& State)
{
    const QString Word = Text(State, kMaxDrawnText);
    for (auto _ : State) {
        TcrMemo Memo;
        Memo.setPlainText(Word);
        ShowAndPaint(Memo, 400, 200);
    }
}

void BM_ComboBox(benchmark::State& State)
{
    const QString Word = Text(State, kMaxDrawnText);
    for (auto _ : State) {
        TcrComboBox Combo;
        Combo.addItems({QStringLiteral("MESTO"), Word});
        Combo.SetItemIndex(1);
        ShowAndPaint(Combo, 250, Combo.sizeHint().height());
        Combo.showPopup();
        Combo.view()->grab();
        Combo.hidePopup();
    }
}

void BM_Edit(benchmark::State& State)
{
    const QString Word = Text(State, kMaxDrawnText);
    for (auto _ : State) {
        TcrEdit Edit;
        Edit.setText(Word);
        ShowAndPaint(Edit, 250, Edit.sizeHint().height());
    }
}

void BM_MessageDialog(benchmark::State& State)
{
    const QString Word = Text(State, kMaxAniDialogChars);
    for (auto _ : State) {
        TAniDialog Dialog;
        Dialog.Prepare(dtERR, QString(), Word, maLeft, 0, false, false);
        Dialog.show();
        Dialog.grab();
    }
}

void BM_InputDialogMemo(benchmark::State& State)
{
    const QString Word = Text(State, kMaxDrawnText);
    for (auto _ : State) {
        QString Value = Word;
        TInputEditDlg Dialog;
        Dialog.AddMemo(QString(), 600, 400, Value, {ipReadOnly});
        Dialog.show();
        Dialog.grab();
    }
}

}  // namespace

// Argument: 0 the whole word, 1 (the floor) what the widget shows of it.
BENCHMARK(BM_ReadOnlyMemo)->Arg(tkWhole)->Arg(tkShown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditableMemo)->Arg(tkWhole)->Arg(tkShown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComboBox)->Arg(tkWhole)->Arg(tkShown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Edit)->Arg(tkWhole)->Arg(tkShown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MessageDialog)->Arg(tkWhole)->Arg(tkShown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InputDialogMemo)->Arg(tkWhole)->Arg(tkShown)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The dialogs keep their placement in the registry: a scratch one.
    QTemporaryDir Folder;
    return RunWidgetBenchmarks(argc, argv, [&Folder] {
        SetRegistryFileName(Folder.filePath(QStringLiteral("registry.ini")));
    });
}
