#include "pages/shared/PageLists.h"

#include "foundation/DateTime.h"

#include <QFontMetrics>

#include <algorithm>
#include <vector>

namespace {

// The widest value of each shape as the lists show it: a device number of the portable devices
// (an IMEI in groups) and a date and time.
QString WidestValue(TColumnValues Values)
{
    switch (Values) {
    case cvDeviceId:
        return QStringLiteral("35-209900-176148-2");
    case cvDateTime:
        return DateTimeToStr(EncodeDateTime(2000, 12, 28, 23, 58, 58, 0));
    case cvText:
        break;
    }
    return QString();
}

// The width of a column: Width, or the width at which the widest value of the column's shape
// shows whole in Font, when that is more. So a value the design width would cut in this
// platform's font shows whole.
int ColumnWidth(const QFont& Font, const TListColumn& Column)
{
    if (Column.Values == cvText)
        return Column.Width;
    constexpr int kCellMargins = 12;  // the text's margins in a cell and the grid line
    return std::max(Column.Width, QFontMetrics(Font).horizontalAdvance(WidestValue(Column.Values)) + kCellMargins);
}

}  // namespace

void MakeFlatList(TVtTreeOptions& Options)
{
    Options.PaintOptions.Exclude(toShowRoot);
    Options.PaintOptions.Exclude(toShowTreeLines);
    Options.PaintOptions.Exclude(toShowButtons);
    Options.SelectionOptions.Include(toFullRowSelect);
}

void AddListColumns(TcrCustomTreeView& Tree, std::span<const TListColumn> Columns, TVtHeaderOptions Options)
{
    TcrTreeViewHeader& Header = Tree.Header();
    for (const TListColumn& Each : Columns) {
        TcrTreeViewColumn& Column = Header.AddColumn();
        Column.SetText(Each.Caption.toString());
        if (const int Width = ColumnWidth(Tree.font(), Each); Width > 0)
            Column.SetWidth(Width);
        Column.SetAlignment(Each.Alignment);
        Column.SetSortable(Each.Sortable);
        Column.SetIncSearchMode(Each.IncSearch);
        Column.SetImageIndex(Each.Image);
    }
    Header.SetOptions(Options);
}

void AddListColumns(TcrCustomTreeView& Tree, std::span<const QString> Captions, std::span<const int> Widths,
    std::initializer_list<int> RightAligned)
{
    std::vector<TListColumn> Columns;
    for (std::size_t Index = 0; Index < Captions.size(); ++Index) {
        const bool Right = std::find(RightAligned.begin(), RightAligned.end(), int(Index)) != RightAligned.end();
        Columns.push_back({.Caption = Captions[Index], .Width = Widths[Index],
            .Alignment = Right ? taRightJustify : taLeftJustify});
    }
    AddListColumns(Tree, Columns);
}
