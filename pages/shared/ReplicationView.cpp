#include "pages/shared/ReplicationView.h"

#include "ui/controls/TcrMemo.h"

#include <QLabel>

void ApplyReplicationTickLog(const TReplicationTick& Tick, QWidget& Tree, TcrMemo& Log, QLabel& Counters)
{
    if (Tick.TreeEnabled)
        Tree.setEnabled(*Tick.TreeEnabled);
    if (Tick.ClearMemo)
        Log.clear();
    if (!Tick.AppendLines.isEmpty())
        Log.appendPlainText(Tick.AppendLines.join(QLatin1Char('\n')));
    if (Tick.MemoEnabled)
        Log.setEnabled(*Tick.MemoEnabled);
    if (Tick.CounterText)
        Counters.setText(*Tick.CounterText);
    if (Tick.CounterColor) {
        const TRgbColor Color = MsgTypeColors[std::size_t(*Tick.CounterColor)];
        QPalette Colors = Counters.palette();
        Colors.setColor(QPalette::WindowText, QColor(Color.Red, Color.Green, Color.Blue));
        Counters.setPalette(Colors);
    }
}

void FocusReplicationRow(TcrTreeView& Tree, int Index)
{
    const TVtNode Node = Index < 0 ? TVtNode() : Tree.Store().Child(TVtNode(), std::uint32_t(Index));
    Tree.Store().ClearSelection();
    if (Node)
        Tree.Store().SetSelected(Node, true);
    Tree.SetFocusedNode(Node);
}
