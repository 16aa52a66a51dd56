#pragma once
#include "pages/shared/ReplicationPoll.h"

#include <QString>

#include <vector>

class QLabel;
class QWidget;
class TcrMemo;

// What the replication pages (synchronisation, transfer, update) show of a tick besides their
// project rows: the tree's enabled flag, the log memo and the counter label under it.
void ApplyReplicationTickLog(const TReplicationTick& Tick, QWidget& Tree, TcrMemo& Log, QLabel& Counters);

// The index of the row of the project Name among Rows (any rows with a ProjectName): the exact
// name first, then ignoring letter case; -1 when there is none or Name is empty. The pages keep
// their focus on a project by this name across the rebuild of every tick.
template <class TRow> int ReplicationRowOfProject(const std::vector<TRow>& Rows, const QString& Name)
{
    if (Name.isEmpty())
        return -1;
    for (std::size_t Index = 0; Index < Rows.size(); ++Index)
        if (Rows[Index].ProjectName == Name)
            return int(Index);
    for (std::size_t Index = 0; Index < Rows.size(); ++Index)
        if (Rows[Index].ProjectName.compare(Name, Qt::CaseInsensitive) == 0)
            return int(Index);
    return -1;
}
