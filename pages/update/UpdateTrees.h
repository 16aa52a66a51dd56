#pragma once
#include "ui/trees/TcrCustomTreeView.h"

#include <QString>

#include <initializer_list>
#include <utility>

// Adds the columns (caption in UTF-8, width) to the lists of the update page and its dialogs and
// shows their header.
inline void AddUpdateColumns(TcrTreeView& Tree, std::initializer_list<std::pair<const char*, int>> Columns)
{
    for (const auto& [Text, Width] : Columns) {
        TVtColumn& Column = Tree.Header().AddColumn();
        Column.SetText(QString::fromUtf8(Text));
        Column.SetWidth(Width);
    }
    TVtHeaderOptions HeaderOptions = Tree.Header().Options();
    HeaderOptions.Include(hoVisible);
    Tree.Header().SetOptions(HeaderOptions);
}
