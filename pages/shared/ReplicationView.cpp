/*
 * Builds the parts the replication pages share (the flat project list, the button column's groups,
 * the log panel with its counters) and applies each tick's log and counter changes. The log's
 * height goes to and from the page's settings. For a splitter not yet shown,
 * RestoreReplicationLogHeight leaves a named child object that holds the stored height until the
 * first Show event. SaveReplicationLogHeight finds that object by name, so a page never shown
 * writes back the stored height instead of an unlaid-out widget's height. FocusReplicationRow
 * leaves at most one top-level row selected and focused.
 */
#include "pages/shared/ReplicationView.h"

#include "pages/shared/PageLists.h"
#include "pages/shared/PageParts.h"
#include "ui/controls/TcrMemo.h"
#include "ui/style/AplikRes.h"

#include <QHBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

void SetupReplicationTree(TcrTreeView& Tree, std::span<const QString> Headers, std::span<const int> Widths,
    std::initializer_list<int> RightAligned)
{
    // The options are copied, changed and set back as a whole; MakeFlatList gives the flat look,
    // then drops and editing on a click are taken out.
    TVtTreeOptions Options = Tree.TreeOptions();
    MakeFlatList(Options);
    Options.MiscOptions.Exclude(toAcceptOLEDrop);
    Options.MiscOptions.Exclude(toEditOnClick);
    Tree.SetTreeOptions(Options);
    Tree.Images = SharedImage;
    AddListColumns(Tree, Headers, Widths, RightAligned);
}

void AddReplicationButtonGroup(QVBoxLayout& Buttons, std::initializer_list<QPushButton*> Members)
{
    for (QPushButton* Button : Members) {
        // Every button of the column gets the same width, so all groups line up.
        Button->setFixedWidth(112);
        Buttons.addWidget(Button);
    }
    Buttons.addSpacing(8);
}

TReplicationLogPanel BuildReplicationLogPanel(QWidget* Parent)
{
    TReplicationLogPanel Parts;
    Parts.Panel = new QWidget(Parent);
    auto* Layout = new QVBoxLayout(Parts.Panel);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(2);
    Parts.Log = new TcrMemo(Parts.Panel);
    Parts.Log->setObjectName(QStringLiteral("LogEdi"));
    Parts.Log->setReadOnly(true);
    // Once the memo holds more than kMaxLogLines blocks, Qt drops the oldest ones from the top.
    Parts.Log->setMaximumBlockCount(TReplicationPoll::kMaxLogLines);
    Parts.Log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Layout->addWidget(Parts.Log, 1);
    auto* CountRow = Parts.CountRow = new QHBoxLayout;
    CountRow->setContentsMargins(6, 0, 6, 4);
    Parts.Counters = new QLabel(Parts.Panel);
    Parts.Counters->setObjectName(QStringLiteral("LogCountEdi"));
    Parts.Counters->setTextFormat(Qt::PlainText);
    CountRow->addWidget(Parts.Counters, 1);
    Parts.ClearBtn = ImageButton(Parts.Panel, "LogClearBtn", "Vynulovat", "Vynulovat počítadlo zpráv", 39);
    CountRow->addWidget(Parts.ClearBtn);
    Layout->addLayout(CountRow);
    return Parts;
}

namespace {

// The object name by which Restore and Save find a pending TLogHeightOnShow among the splitter's
// direct children.
const QString kLogHeightFilter = QStringLiteral("LogHeightOnShow");

// Gives Log, in the lower part of Split, the height Height: the lower part takes it and what
// else its panel holds (the counters' row and the spacing), which the panel's layout asks for
// whatever the panel's present height.
void ApplyLogHeight(QSplitter& Split, const QWidget& Log, int Height)
{
    const QWidget* Panel = Split.widget(1);
    // Besides is what the panel holds apart from the log: for a layout hint of 200 and a log hint
    // of 170 it is 30. With Height 150 and Total 500, Lower is 180 and the sizes become {320,
    // 180}.
    const int Besides = Panel && Panel->layout() ? Panel->layout()->sizeHint().height() - Log.sizeHint().height() : 0;
    const QList<int> Sizes = Split.sizes();
    const int Total = Sizes.value(0) + Sizes.value(1);
    const int Lower = Height + std::max(0, Besides);
    // A splitter not taller than Lower is left as it is.
    if (Total > Lower)
        Split.setSizes({Total - Lower, Lower});
}

// Gives the log its height once the splitter is first shown: before that its parts have none.
// Until then it also holds the height the page stores (none: Height below zero).
class TLogHeightOnShow : public QObject
{
public:
    TLogHeightOnShow(QSplitter& Split, const QWidget& Log, int Height)
        : QObject(&Split)
        , FLog(&Log)
        , FHeight(Height)
    {
        setObjectName(kLogHeightFilter);
        Split.installEventFilter(this);
    }

    // The height the page stores while the splitter has not been shown; nothing once it has.
    std::optional<int> Waiting() const { return FWaiting ? std::optional<int>(FHeight) : std::nullopt; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        // Only the first Show acts; FWaiting stops a later Show, arriving before the deferred
        // delete, from applying the height again.
        if (Event->type() == QEvent::Show && FWaiting) {
            FWaiting = false;
            if (FLog && FHeight >= 0)
                ApplyLogHeight(*static_cast<QSplitter*>(Watched), *FLog, FHeight);
            Watched->removeEventFilter(this);
            // Deletion is deferred to the event loop because the object is still inside its own
            // eventFilter; returning false lets the splitter handle Show as usual.
            deleteLater();
        }
        return false;
    }

private:
    // QPointer turns null if the log is destroyed first, and then no height is applied.
    QPointer<const QWidget> FLog;
    int FHeight;
    bool FWaiting = true;
};

}  // namespace

void RestoreReplicationLogHeight(QSplitter& Split, TCustomIniFile& Cfg, const QString& Section, const QWidget& Log)
{
    // -1 means no height is stored.
    const int Height = ReadLogEdiHeight(Cfg, Section, -1);
    // Deleting an earlier pending object (none gives a null delete) keeps at most one per
    // splitter, so a second restore before showing replaces the waiting height.
    delete Split.findChild<QObject*>(kLogHeightFilter, Qt::FindDirectChildrenOnly);
    // The object is made even for -1, so Save knows the page was never shown and writes nothing.
    if (!Split.isVisible())
        new TLogHeightOnShow(Split, Log, Height);
    else if (Height >= 0)
        ApplyLogHeight(Split, Log, Height);
}

void SaveReplicationLogHeight(const QSplitter& Split, TCustomIniFile& Cfg, const QString& Section, const QWidget& Log)
{
    const auto* Pending
        = dynamic_cast<const TLogHeightOnShow*>(Split.findChild<QObject*>(kLogHeightFilter, Qt::FindDirectChildrenOnly));
    // While the object is still waiting, its height is written back if one was stored and nothing
    // otherwise; the log's own height is not used.
    if (const std::optional<int> Stored = Pending ? Pending->Waiting() : std::nullopt) {
        if (*Stored >= 0)
            WriteLogEdiHeight(Cfg, Section, *Stored);
        return;
    }
    WriteLogEdiHeight(Cfg, Section, Log.height());
}

void ApplyReplicationTickLog(const TReplicationTick& Tick, QWidget& Tree, TcrMemo& Log, QLabel& Counters)
{
    // Each part of the tick is optional, and an unset part leaves its widget unchanged.
    if (Tick.TreeEnabled)
        Tree.setEnabled(*Tick.TreeEnabled);
    if (Tick.ClearMemo)
        Log.clear();
    // The new lines go in with a single append, joined by newlines.
    if (!Tick.AppendLines.isEmpty())
        Log.appendPlainText(Tick.AppendLines.join(QLatin1Char('\n')));
    if (Tick.MemoEnabled)
        Log.setEnabled(*Tick.MemoEnabled);
    if (Tick.CounterText)
        Counters.setText(*Tick.CounterText);
    if (Tick.CounterColor) {
        // CounterColor indexes MsgTypeColors, whose RGB parts become the label's text color.
        const TRgbColor Color = MsgTypeColors[std::size_t(*Tick.CounterColor)];
        SetTextColor(Counters, QColor(Color.Red, Color.Green, Color.Blue));
    }
}

void FocusReplicationRow(TcrTreeView& Tree, int Index)
{
    TVtNodeStore& Store = Tree.Store();
    // A negative index stands for no row, so the selection is cleared and the focus removed.
    const TVtNode Node = Index < 0 ? TVtNode() : Store.Child(TVtNode(), std::uint32_t(Index));
    // A row that is focused and alone selected already stays as it is, untouched.
    if (Tree.FocusedNode() == Node && Store.SelectedCount() == (Node ? 1U : 0U)
        && (!Node || Store.Selected(Node)))
        return;
    // Otherwise the selection is cleared first, so that only the target row ends up selected.
    Store.ClearSelection();
    if (Node)
        Store.SetSelected(Node, true);
    Tree.SetFocusedNode(Node);
}
