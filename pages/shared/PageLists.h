#pragma once
#include "ui/trees/TcrCustomTreeView.h"

#include <QAnyStringView>
#include <QString>

#include <initializer_list>
#include <span>

// The set-up the pages' lists share: flat rows, and columns from a table.

// Makes Options those of a flat list: no root, tree lines or expand buttons, a row selected
// whole; the other options stay.
void MakeFlatList(TVtTreeOptions& Options);

// What a column's values are, for its width: text that its design width is made for, or values
// of one shape (a device number, a date and time as DateTimeToStr shows it) whose widest must show
// whole in the list's font, however wide this platform sets it.
enum TColumnValues { cvText, cvDeviceId, cvDateTime };

// One column of a list as the page's table gives it.
struct TListColumn
{
    QAnyStringView Caption;  // UTF-8 text, or a view of a QString that outlives the set-up
    int Width = 0;  // the design width; 0: the header's default
    TColumnValues Values = cvText;
    TVtAlignment Alignment = taLeftJustify;
    bool Sortable = false;  // a click on the caption sorts by the column
    TcrIncSearchMode IncSearch = ismNone;  // what typing searches for in the column
    int Image = -1;  // the caption's image in the header's Images; -1: none
};

// The header of the console's lists: columns that may be resized and dragged, caption images and
// sort glyphs, the header shown.
inline const TVtHeaderOptions kListHeaderOptions {hoColumnResize, hoDrag, hoShowImages, hoShowSortGlyphs, hoVisible};

// Adds Columns to the header of Tree in their order and gives the header Options. A column of
// values of one shape gets its design width, or the width at which the widest of them shows whole
// in Tree's font when that is more.
void AddListColumns(TcrCustomTreeView& Tree, std::span<const TListColumn> Columns,
    TVtHeaderOptions Options = kListHeaderOptions);
// The same for columns given as captions and the widths of the same index, the columns in
// RightAligned aligned to the right, under the lists' header.
void AddListColumns(TcrCustomTreeView& Tree, std::span<const QString> Captions, std::span<const int> Widths,
    std::initializer_list<int> RightAligned);
