#pragma once
#include "pages/shared/PageLists.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <initializer_list>
#include <span>

// Adds the columns (caption, width) to the lists of the update page and its dialogs and shows
// their header; the header's other options stay.
inline void AddUpdateColumns(TcrTreeView& Tree, std::initializer_list<TListColumn> Columns)
{
    TVtHeaderOptions Options = Tree.Header().Options();
    Options.Include(hoVisible);
    AddListColumns(Tree, std::span(Columns.begin(), Columns.size()), Options);
}
