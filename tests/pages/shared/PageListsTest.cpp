#include "pages/shared/PageLists.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

// A table's captions (UTF-8 or QString), widths, alignment, sorting, search and caption images
// land on the columns in order; a width of 0 leaves the header's default.
TEST(PageLists, TheColumnsAreSetUpFromTheTable)
{
    TcrTreeView Tree;
    const int DefaultWidth = Tree.Header().AddColumn().Width();
    Tree.Header().ClearColumns();
    const QString Named = QStringLiteral("Poznámka");
    const TListColumn Columns[] = {
        {.Caption = "Číslo", .Width = 70, .Alignment = taRightJustify, .Sortable = true, .IncSearch = ismText},
        {.Caption = Named, .Image = 15},
    };
    AddListColumns(Tree, Columns, {hoColumnResize, hoVisible});

    const TcrTreeViewHeader& Header = Tree.Header();
    ASSERT_EQ(Header.Count(), 2);
    const TcrTreeViewColumn& First = Header.Column(0);
    EXPECT_EQ(First.Text(), QStringLiteral("Číslo"));
    EXPECT_EQ(First.Width(), 70);
    EXPECT_EQ(First.Alignment(), taRightJustify);
    EXPECT_TRUE(First.Sortable());
    EXPECT_EQ(First.IncSearchMode(), ismText);
    EXPECT_EQ(First.ImageIndex(), -1);
    const TcrTreeViewColumn& Second = Header.Column(1);
    EXPECT_EQ(Second.Text(), Named);
    EXPECT_EQ(Second.Width(), DefaultWidth);
    EXPECT_EQ(Second.Alignment(), taLeftJustify);
    EXPECT_FALSE(Second.Sortable());
    EXPECT_EQ(Second.IncSearchMode(), ismNone);
    EXPECT_EQ(Second.ImageIndex(), 15);
    EXPECT_TRUE(Header.Options() == TVtHeaderOptions({hoColumnResize, hoVisible}));
}

// A column of one shape of values is at least as wide as the widest of them in the list's font;
// a wider design width stays.
TEST(PageLists, AColumnOfOneShapeShowsItsWidestValueWhole)
{
    TcrTreeView Tree;
    QFont Font(QStringLiteral("Verdana"));
    Font.setPointSize(30);
    Tree.setFont(Font);
    const TListColumn Columns[] = {
        {.Caption = "Číslo", .Width = 20, .Values = cvDeviceId},
        {.Caption = "Čas", .Width = 20, .Values = cvDateTime},
        {.Caption = "Text", .Width = 20},
        {.Caption = "Široký", .Width = 5000, .Values = cvDateTime},
    };
    AddListColumns(Tree, Columns);
    const QFontMetrics Metrics(Font);
    EXPECT_GT(Tree.Header().Column(0).Width(), Metrics.horizontalAdvance(QStringLiteral("35-209900-176148-2")));
    // Whatever the date's format, the text holds the time.
    EXPECT_GT(Tree.Header().Column(1).Width(), Metrics.horizontalAdvance(QStringLiteral("23:58:58")));
    EXPECT_EQ(Tree.Header().Column(2).Width(), 20);
    EXPECT_EQ(Tree.Header().Column(3).Width(), 5000);
}

// Captions with the widths of the same index, right-aligned where asked, under the lists' header.
TEST(PageLists, ParallelCaptionsAndWidthsMakeTheSameColumns)
{
    TcrTreeView Tree;
    const QString Captions[] = {QStringLiteral("Projekt"), QStringLiteral("Příchozí"), QStringLiteral("Odchozí")};
    const int Widths[] = {150, 80, 90};
    AddListColumns(Tree, Captions, Widths, {1, 2});

    const TcrTreeViewHeader& Header = Tree.Header();
    ASSERT_EQ(Header.Count(), 3);
    for (int Index = 0; Index < 3; ++Index) {
        SCOPED_TRACE(Index);
        EXPECT_EQ(Header.Column(Index).Text(), Captions[Index]);
        EXPECT_EQ(Header.Column(Index).Width(), Widths[Index]);
        EXPECT_EQ(Header.Column(Index).Alignment(), Index == 0 ? taLeftJustify : taRightJustify);
    }
    EXPECT_TRUE(Header.Options() == kListHeaderOptions);
}
