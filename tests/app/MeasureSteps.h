#pragma once
// What the measuring programs of tests/app share: the monotonic clock, steps run from the
// window's loop, the console's pages by class and a plug-in's row by its identifier.
#include "console/TlxSetup.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QTimer>

#include <ctime>
#include <functional>

// Seconds of CLOCK_MONOTONIC, which a process that outlives this one reads alike.
inline double Monotonic()
{
    timespec Now {};
    clock_gettime(CLOCK_MONOTONIC, &Now);
    return double(Now.tv_sec) + double(Now.tv_nsec) / 1e9;
}

// Runs Step every 10 ms from the window's loop (as input comes) until it answers true.
inline void Every10Ms(QObject* Context, std::function<bool()> Step)
{
    auto* Timer = new QTimer(Context);
    Timer->setInterval(10);
    QObject::connect(Timer, &QTimer::timeout, Timer, [Timer, Step = std::move(Step)] {
        if (Step())
            Timer->deleteLater();
    });
    Timer->start();
}

// The navigation index of the window's page of class Page; -1 when it has none.
template <class Page> int PageIndex(const TlxSetup& Window)
{
    for (std::size_t Index = 0; Index < Window.Frames().size(); ++Index)
        if (dynamic_cast<Page*>(Window.Frames()[Index]))
            return int(Index);
    return -1;
}

// Focuses the top-level row of Tree named Name; false when there is none.
inline bool FocusRow(TcrTreeView& Tree, const QString& Name)
{
    for (std::uint32_t Index = 0; Index < Tree.RootNodeCount(); ++Index) {
        const TVtNode Row = Tree.Store().Child(TVtNode(), Index);
        if (Tree.DoGetNodeName(Row) == Name) {
            Tree.SetFocusedNode(Row);
            return true;
        }
    }
    return false;
}
