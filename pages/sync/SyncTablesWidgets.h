#pragma once
#include "pages/shared/PageLists.h"
#include "pages/sync/SyncTypes.h"
#include "platform/vtree/VtNode.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>

#include <QKeySequence>
#include <QList>

class QAction;
class QWidget;
class TcrTreeView;

// Building blocks shared by the synchronisation tables dialog and its permission dialogs.

// A context-menu item of Owner named Name, with its shortcuts (the menu shows the first) active
// while the focus is within Owner.
QAction* SyncMenuItem(QWidget* Owner, const char* Name, const QString& Caption, const QList<QKeySequence>& Shortcuts = {});

// A list named "Tree" in Parent as the tables dialog and its permission dialogs show them: the
// columns of Columns, the shared pictures in the cells and the captions, sorted by SortColumn at
// first and kept sorted, rows selected whole and several at once, no editing or check toggling on
// a click, an incremental search over every row; GridLines draws the grid of the cells. The
// caller sets the type of the rows' data.
TcrTreeView* NewSyncList(QWidget* Parent, std::span<const TListColumn> Columns, int SortColumn, bool GridLines);
// The server list of the permission dialog and the server picker: one row per server holding a
// copy of its TSyncServerLicence, columns "Id" (grouped digits), "Server", "Popis", "Vlastník",
// "Poznámka". The first four sort (the Id by number, the others by the Czech collation ignoring letter case); a left
// click on another of their captions sorts by it and focuses it. Sorted by Id at first. The row
// of ThisServer shows the picture of this server in the Id column.
TcrTreeView* NewSyncServerTree(QWidget* Parent, std::optional<std::uint32_t> ThisServer);
// Fills the server list with one row per server, in the list's sort order.
void FillSyncServerTree(TcrTreeView& Tree, const TSyncServerLicences& Servers);
// The server of a row of that list.
TSyncServerLicence& SyncServerOf(TcrTreeView& Tree, TVtNode Node);
