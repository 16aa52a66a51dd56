/*
 * Tests TcrTreeView: incremental search and its hint box, wheel paging, the required fill, header
 * and body layouts saved to and loaded from ini files, node iterators, and moving the selection.
 * TcrTreeFixture gives each node a QString as its data and three columns. Column 0 is searched as
 * text and can be sorted, column 1 is searched as a number, and column 2 is not searched. The body
 * layout tests compare the tree's own save with SaveBodyLayoutByWalk, which visits every node.
 * Each layout entry is written under section "S", with a key prefixed by the tree's object name.
 */
#include "ui/trees/TcrCustomTreeView.h"

#include "foundation/MemIniFile.h"
#include "foundation/StringListText.h"
#include "ui/style/ColorProfile.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <random>
#include <thread>

namespace {

// A tree of named nodes: column 0 ("Název") holds the name, column 1 ("Číslo") a number text.
// Node names come from the node data, so that paths can be checked.
class TcrTreeFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        FTree.setObjectName(QStringLiteral("Tree"));
        FTree.resize(300, 200);
        // Node data is a QString; every NodeData<QString> call here relies on this.
        FTree.Store().SetNodeDataType<QString>();
        FTree.OnGetText = [this](TVtNode Node, int Column, TVtTextType, QString& Text) {
            const QString Name = FTree.NodeData<QString>(Node);
            // Column 1 shows six times the name's length, e.g. "Alfa" has 4 letters and gives
            // "24"; every other column shows the name.
            Text = Column == 1 ? QString::number(Name.size() * 6) : Name;
        };
        // These names build the node paths that body layouts store.
        FTree.OnGetNodeName = [this](TVtNode Node, QString& Name) { Name = FTree.NodeData<QString>(Node); };
        TcrTreeViewHeader& Header = FTree.Header();
        TcrTreeViewColumn& Name = Header.AddColumn();
        Name.SetText(QStringLiteral("Název"));
        Name.SetName(QStringLiteral("Name"));
        Name.SetIncSearchMode(ismText);
        Name.SetSortable(true);
        TcrTreeViewColumn& Number = Header.AddColumn();
        Number.SetText(QStringLiteral("Číslo"));
        Number.SetIncSearchMode(ismNumber);
        // The third column keeps the default search mode, and the "x" case on column 2 expects
        // typing there to start no search.
        Header.AddColumn().SetText(QStringLiteral("Poznámka"));
        TVtHeaderOptions Options = Header.Options();
        // Adds hoVisible and keeps the other header options as they are.
        Options.Include(hoVisible);
        Header.SetOptions(Options);
        FTree.IncrementalSearch = isAll;
    }

    TVtNode Add(const QString& Name, TVtNode Parent = TVtNode())
    {
        // A null Parent adds the node at the top level.
        const TVtNode Node = FTree.AddChild(Parent);
        FTree.NodeData<QString>(Node) = Name;
        return Node;
    }

    // Gives an empty string when no node has focus, which matches the "" cases.
    QString FocusedName() { return FTree.FocusedNode() ? FTree.NodeData<QString>(FTree.FocusedNode()) : QString(); }

    // Sends the keys one character at a time; '\b' becomes Backspace, so a case can undo letters.
    void Type(const QString& Keys)
    {
        for (const QChar Key : Keys)
            if (Key == QLatin1Char('\b'))
                QTest::keyClick(&FTree, Qt::Key_Backspace);
            else {
                // QTest knows ASCII keys only; a character event carries any text.
                QKeyEvent Press(QEvent::KeyPress, 0, Qt::NoModifier, QString(Key));
                QApplication::sendEvent(&FTree, &Press);
            }
    }

    QStringList Written(TMemIniFile& Ini)
    {
        QStringList Lines;
        // Reads section "S" as key=value lines, so two saves can be compared as lists.
        Ini.ReadSectionValues(QStringLiteral("S"), Lines);
        return Lines;
    }

    TcrTreeView FTree;
};

class TcrTreeViewSearch : public TcrTreeFixture
{
protected:
    void SetUp() override
    {
        TcrTreeFixture::SetUp();
        // "Cesta" and "cena" share the start "ce", "Čáp" begins with a letter with a diacritic,
        // and "Dům a zahrada" holds spaces.
        for (const char* Name : {"Alfa", "beta", "Cesta", "cena", "Čáp", "Dům a zahrada"})
            Add(QString::fromUtf8(Name));
        FTree.show();
        FTree.setFocus();
    }
};

TEST_F(TcrTreeViewSearch, FindsTheFirstNodeStartingWithTheTypedText)
{
    struct TCase
    {
        const char* Keys;
        int Column;
        const char* Focused;  // "" for no node
        const char* Hint;
        bool Searching;
    };
    // "ce" hits Cesta before cena; "CEN" ignores case and skips Cesta. Two backspaces go back to
    // "c". "#" starts no search, and after "a" it leaves the text at "a". "x" finds nothing, yet
    // the search and its hint stay. Text hints quote the typed text, while number hints show it
    // bare.
    const TCase Cases[] = {
        {"ce", 0, "Cesta", "Název: „ce“", true},
        {"CEN", 0, "cena", "Název: „CEN“", true},
        {"čá", 0, "Čáp", "Název: „čá“", true},
        {"dům a", 0, "Dům a zahrada", "Název: „dům a“", true},
        {"cen\b\b", 0, "Cesta", "Název: „c“", true},
        {"#", 0, "", "", false},
        {"a#", 0, "Alfa", "Název: „a“", true},
        {"x", 0, "", "Název: „x“", true},
        // Numbers match whole values: 4 letters give 24, and "2" alone nothing. Without a sort
        // column the hint names the searched column.
        {"2", 1, "", "Číslo: 2", true},
        {"24", 1, "Alfa", "Číslo: 24", true},
        {"x", 2, "", "", false},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Keys);
        // Each case starts with no search, no focused node and the case's column.
        FTree.StopSearching();
        FTree.Store().SetFocusedNode(TVtNode());
        FTree.SetFocusedColumn(Case.Column);
        Type(QString::fromUtf8(Case.Keys));
        EXPECT_EQ(FocusedName(), QString::fromUtf8(Case.Focused));
        EXPECT_EQ(FTree.IsSearching(), Case.Searching);
        EXPECT_EQ(FTree.SearchHintBox()->isVisible(), Case.Searching);
        if (Case.Searching) {
            EXPECT_EQ(FTree.SearchHintBox()->text(), QString::fromUtf8(Case.Hint));
        }
        // A hit selects the focused node and nothing else.
        if (*Case.Focused) {
            EXPECT_EQ(FTree.SelectedCount(), 1u);
        }
    }
}

TEST_F(TcrTreeViewSearch, NavigationKeysAndMousePressEndTheSearch)
{
    // Each of these keys ends the search, clears the text and hides the hint.
    for (const Qt::Key Key : {Qt::Key_Escape, Qt::Key_Tab, Qt::Key_Down, Qt::Key_Home, Qt::Key_PageDown}) {
        SCOPED_TRACE(Key);
        FTree.setFocus();
        Type(QStringLiteral("ce"));
        ASSERT_TRUE(FTree.IsSearching());
        QTest::keyClick(&FTree, Key);
        EXPECT_FALSE(FTree.IsSearching());
        EXPECT_TRUE(FTree.SearchText().isEmpty());
        EXPECT_FALSE(FTree.SearchHintBox()->isVisible());
    }
    FTree.setFocus();
    Type(QStringLiteral("ce"));
    // A mouse press in the viewport ends the search too.
    QTest::mouseClick(FTree.viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(FTree.IsSearching());
}

TEST_F(TcrTreeViewSearch, HintNamesTheSortColumn)
{
    // With a sort column set, the hint names that column rather than the focused column 1.
    FTree.Header().SetSortColumn(0);
    FTree.SetFocusedColumn(1);
    Type(QStringLiteral("24"));
    EXPECT_EQ(FTree.SearchHintBox()->text(), QString::fromUtf8("Název: 24"));
}

TEST_F(TcrTreeViewSearch, TimeOutHidesTheHintAndKeepsTheText)
{
    // A short timeout lets the hint hide soon; qWaitFor gives it up to 5000 ms.
    FTree.SetIncrementalSearchTimeout(10);
    Type(QStringLiteral("c"));
    EXPECT_EQ(FocusedName(), QString("Cesta"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return FTree.SearchHintBox()->isHidden(); }, 5000));
    EXPECT_TRUE(FTree.IsSearching());
    // The text typed before the timeout is kept, so "en" extends "c" to "cen".
    Type(QStringLiteral("en"));
    EXPECT_EQ(FTree.SearchText(), QString("cen"));
    EXPECT_EQ(FocusedName(), QString("cena"));
    EXPECT_TRUE(FTree.SearchHintBox()->isVisible()) << "the next letter brings the hint back";
    EXPECT_EQ(FTree.SearchHintBox()->text(), QString::fromUtf8("Název: „cen“"));
}

// A short tree shows a few rows only: the search scrolls to a hit far down, and the hint stays
// with every letter; the user's own scrolling hides it until the next letter.
TEST_F(TcrTreeViewSearch, TheHintStaysWhileTheTreeScrollsToItsHits)
{
    // Forty "Položka" rows put the two Z names far below the few rows that a 120-pixel-high tree
    // shows.
    for (int Number = 0; Number < 40; ++Number)
        Add(QStringLiteral("Položka %1").arg(Number, 2, 10, QLatin1Char('0')));
    Add(QStringLiteral("Zámek"));
    Add(QStringLiteral("Zárubeň"));
    FTree.resize(300, 120);
    QScrollBar* Bar = FTree.verticalScrollBar();
    ASSERT_EQ(Bar->value(), 0);
    Type(QStringLiteral("z"));
    EXPECT_EQ(FocusedName(), QString::fromUtf8("Zámek"));
    EXPECT_GT(Bar->value(), 0) << "the tree scrolled to the hit";
    EXPECT_TRUE(FTree.SearchHintBox()->isVisible());
    Type(QString::fromUtf8("ár"));
    EXPECT_EQ(FocusedName(), QString::fromUtf8("Zárubeň"));
    EXPECT_TRUE(FTree.SearchHintBox()->isVisible());
    EXPECT_EQ(FTree.SearchHintBox()->text(), QString::fromUtf8("Název: „zár“"));

    // A scroll that the search did not make hides the hint, but the search goes on.
    Bar->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_TRUE(FTree.SearchHintBox()->isHidden()) << "the user scrolled";
    EXPECT_TRUE(FTree.IsSearching());
    Type(QStringLiteral("u"));
    EXPECT_TRUE(FTree.SearchHintBox()->isVisible());
    EXPECT_EQ(FTree.SearchHintBox()->text(), QString::fromUtf8("Název: „záru“"));
}

TEST_F(TcrTreeViewSearch, HintSitsAtTheBottomLeftSizedToItsText)
{
    Type(QStringLiteral("ce"));
    const QRect Box = FTree.SearchHintBox()->geometry();
    const QFontMetrics Metrics(FTree.SearchHintBox()->font());
    // The hint sits 10 pixels from the viewport's left and bottom edges. QRect's bottom() is
    // inclusive, hence the +1 on both sides. Its size is the text's advance and the font height,
    // each plus 4.
    EXPECT_EQ(Box.left(), 10);
    EXPECT_EQ(Box.bottom() + 1, FTree.viewport()->geometry().bottom() + 1 - 10);
    EXPECT_EQ(Box.width(), Metrics.horizontalAdvance(QString::fromUtf8("Název: „ce“")) + 4);
    EXPECT_EQ(Box.height(), Metrics.height() + 4);
}

TEST_F(TcrTreeFixture, WheelNotchesPageOnce)
{
    // Starts from an empty tree before adding the 200 rows.
    FTree.SetRootNodeCount(0);
    for (int N = 0; N < 200; ++N)
        Add(QString::number(N));
    FTree.show();
    QScrollBar* Bar = FTree.verticalScrollBar();
    const int Page = Bar->pageStep();
    auto Turn = [&](int Delta) {
        // A delta of 120 is one wheel notch in Qt's angle units, so -120 scrolls down one page and
        // -60 half a notch.
        QWheelEvent Event(QPointF(5, 5), FTree.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, Delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(FTree.viewport(), &Event);
    };
    Turn(-120);
    EXPECT_EQ(Bar->value(), Page);
    Turn(-60);
    EXPECT_EQ(Bar->value(), Page) << "half a notch waits for the other half";
    Turn(-60);
    EXPECT_EQ(Bar->value(), 2 * Page);
    Turn(120);
    EXPECT_EQ(Bar->value(), Page);
}

TEST_F(TcrTreeFixture, RequiredTreePaintsTheRequiredFill)
{
    FTree.show();
    FTree.SetRequired(true);
    // The two flag sets differ only in their fifth value, which follows SetRequired.
    EXPECT_EQ(FTree.palette().color(QPalette::Base), FlatFillColor({false, false, true, false, true}));
    FTree.SetRequired(false);
    EXPECT_EQ(FTree.palette().color(QPalette::Base), FlatFillColor({false, false, true, false, false}));
}

TEST_F(TcrTreeFixture, HeaderLayoutRoundTripsAndSavesOnlyChanges)
{
    TcrTreeViewHeader& Header = FTree.Header();
    TMemIniFile Ini;
    // The layout is loaded from an empty ini before the changes are made.
    FTree.LoadHeaderLayout(Ini, QStringLiteral("S"));
    Header.Column(1).SetWidth(77);
    Header.Column(2).SetVisible(false);
    Header.Column(2).SetAlignment(taRightJustify);
    Header.Column(0).SetPosition(2);
    Header.SetSortColumn(0);
    Header.SetSortDirection(sdDescending);
    FTree.SetFocusedColumn(1);
    FTree.SaveHeaderLayout(Ini, QStringLiteral("S"));

    TcrTreeView Other;
    Other.setObjectName(QStringLiteral("Tree"));
    // Column 0 is matched by its name "Name". The two unnamed columns are keyed by their index, as
    // the "Col1" keys in the next test show. All three can be sorted, so SortColumn 0 is accepted.
    for (const char* Name : {"Name", "", ""}) {
        TcrTreeViewColumn& Column = Other.Header().AddColumn();
        Column.SetName(QString::fromUtf8(Name));
        Column.SetSortable(true);
    }
    Other.LoadHeaderLayout(Ini, QStringLiteral("S"));
    EXPECT_EQ(Other.Header().Column(1).Width(), 77);
    EXPECT_FALSE(Other.Header().Column(2).Visible());
    EXPECT_EQ(Other.Header().Column(2).Alignment(), taRightJustify);
    // Position 2 moves column 0 to the end, giving the order 1, 2, 0.
    EXPECT_EQ(Other.Header().ColumnsInOrder(), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(Other.Header().SortColumn(), 0);
    EXPECT_EQ(Other.Header().SortDirection(), sdDescending);
    EXPECT_EQ(Other.FocusedColumn(), 1);

    TMemIniFile Again;
    Other.SaveHeaderLayout(Again, QStringLiteral("S"));
    // After loading, the resave holds only the focus and sort entries, with sdDescending written
    // as 1; the width, visibility, alignment and position it loaded are not written again.
    EXPECT_EQ(Written(Again), (QStringList{"Tree\\FocusedColumn=1", "Tree\\SortColumn=0", "Tree\\SortDirection=1"}));
}

TEST_F(TcrTreeFixture, HeaderLayoutIgnoresForeignAndDamagedValues)
{
    struct TCase
    {
        const char* Key;
        const char* Value;
    };
    // Keys of an older column set, values that are no number or out of range, and a sort column
    // that is not sortable: none of them changes the header.
    const TCase Cases[] = {
        {"Tree\\Columns\\Removed\\Width", "300"},
        {"Tree\\Columns\\Col1\\Width", "abc"},
        {"Tree\\Columns\\Col1\\Width", "-5"},
        {"Tree\\Columns\\Name\\Position", "9"},
        {"Tree\\Columns\\Name\\Position", "-1"},
        {"Tree\\Columns\\Name\\Alignment", "7"},
        {"Tree\\Columns\\Col2\\Visible", "x"},
        {"Tree\\SortColumn", "1"},
        {"Tree\\SortColumn", "12"},
        {"Tree\\SortDirection", "5"},
        {"Tree\\FocusedColumn", "-3"},
    };
    // The widths a layout without values leaves.
    TMemIniFile Empty;
    // The expected widths are those a load without values leaves, so they are read after one.
    FTree.LoadHeaderLayout(Empty, QStringLiteral("S"));
    std::vector<int> Widths;
    for (int Index = 0; Index < 3; ++Index)
        Widths.push_back(FTree.Header().Column(Index).Width());
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Key) + "=" + Case.Value);
        TMemIniFile Ini;
        Ini.WriteString(QStringLiteral("S"), QString::fromUtf8(Case.Key), QString::fromUtf8(Case.Value));
        FTree.LoadHeaderLayout(Ini, QStringLiteral("S"));
        const TcrTreeViewHeader& Header = FTree.Header();
        EXPECT_EQ(Header.ColumnsInOrder(), (std::vector<int>{0, 1, 2}));
        for (int Index = 0; Index < 3; ++Index) {
            EXPECT_EQ(Header.Column(Index).Width(), Widths[std::size_t(Index)]);
            EXPECT_TRUE(Header.Column(Index).Visible());
            EXPECT_EQ(Header.Column(Index).Alignment(), taLeftJustify);
        }
        // -1 means no sort column.
        EXPECT_EQ(Header.SortColumn(), -1);
        EXPECT_EQ(Header.SortDirection(), sdAscending);
        EXPECT_EQ(FTree.FocusedColumn(), 0);
    }
}

TEST(TcrTreeViewColumns, ANarrowColumnTakesItsCaptionsWidthUnlessALayoutStoredOne)
{
    const QString Caption = QStringLiteral("Automatické spuštění");
    // A tree whose second column cuts its caption; the first is wide enough, the third is an
    // image column far narrower than its caption.
    auto MakeTree = [&](TcrTreeView& Tree) {
        Tree.setObjectName(QStringLiteral("Tree"));
        Tree.resize(400, 200);
        TcrTreeViewHeader& Header = Tree.Header();
        // Ten pixels narrower than its caption, so the caption is cut.
        const int Width = QFontMetrics(Header.font()).horizontalAdvance(Caption) - 10;
        const std::pair<QString, int> Columns[] = {
            {QStringLiteral("Jméno"), 300}, {Caption, Width}, {QStringLiteral("Aktivní uživatel"), 24}};
        for (const auto& [Text, ColumnWidth] : Columns) {
            TcrTreeViewColumn& Column = Header.AddColumn();
            Column.SetText(Text);
            Column.SetWidth(ColumnWidth);
        }
        Header.SetOptions({hoColumnResize, hoVisible});
    };
    TcrTreeView Shown;
    MakeTree(Shown);
    Shown.show();
    // On first show, column 1 widens to CaptionWidth(1), which is more than the caption text's
    // advance. Column 0, wide enough already, keeps 300, and column 2 keeps 24 though narrower
    // than its caption.
    const int Fitted = Shown.Header().Column(1).Width();
    EXPECT_EQ(Shown.Header().Column(0).Width(), 300);
    EXPECT_GT(Fitted, QFontMetrics(Shown.Header().font()).horizontalAdvance(Caption));
    EXPECT_EQ(Fitted, Shown.Header().CaptionWidth(1));
    EXPECT_EQ(Shown.Header().Column(2).Width(), 24);
    // Once fitted, the user's width stays when the tree shows again.
    Shown.Header().resizeSection(1, 40);
    Shown.hide();
    Shown.show();
    EXPECT_EQ(Shown.Header().Column(1).Width(), 40);

    // A stored layout wins; without a stored width the column takes its caption's.
    const struct
    {
        const char* Stored;
        int Width;
    } Cases[] = {{"35", 35}, {nullptr, Fitted}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Stored ? Case.Stored : "none");
        TMemIniFile Ini;
        if (Case.Stored)
            Ini.WriteString(QStringLiteral("S"), QStringLiteral("Tree\\Columns\\Col1\\Width"),
                QString::fromLatin1(Case.Stored));
        TcrTreeView Loaded;
        MakeTree(Loaded);
        Loaded.LoadHeaderLayout(Ini, QStringLiteral("S"));
        Loaded.show();
        EXPECT_EQ(Loaded.Header().Column(1).Width(), Case.Width);
        // The fitted width is no change of the layout: saving writes no width.
        TMemIniFile Saved;
        Loaded.SaveHeaderLayout(Saved, QStringLiteral("S"));
        QStringList Lines;
        Saved.ReadSectionValues(QStringLiteral("S"), Lines);
        // The lines are joined with '|' so one search covers all of them, and the message prints
        // them on failure.
        EXPECT_FALSE(Lines.join(u'|').contains(QStringLiteral("Width"))) << Lines.join(u'|').toStdString();
    }
}

TEST_F(TcrTreeFixture, BodyLayoutRestoresExpansionFocusAndChecks)
{
    TVtTreeOptions Options = FTree.TreeOptions();
    Options.MiscOptions.Include(toCheckSupport);
    FTree.SetTreeOptions(Options);
    // A comma in the name and quotes in the child's name test the quoting of stored paths.
    const TVtNode Group = Add(QStringLiteral("Skupina, A"));
    const TVtNode Member = Add(QStringLiteral("Člen \"1\""), Group);
    Add(QStringLiteral("Jiná"));
    FTree.Store().SetCheckType(Member, ctCheckBox);
    FTree.Store().SetCheckStateDirect(Member, csCheckedNormal);
    FTree.Store().SetExpanded(Group, true);
    FTree.SetFocusedNode(Member);
    // A path joins the names from the top level down with a backslash.
    EXPECT_EQ(FTree.GetNodePath(Member), QString::fromUtf8("Skupina, A\\Člen \"1\""));

    TMemIniFile Ini;
    // The last argument writes the check states as well.
    FTree.SaveBodyLayout(Ini, QStringLiteral("S"), true);
    FTree.Store().SetExpanded(Group, false);
    FTree.Store().SetCheckStateDirect(Member, csUncheckedNormal);
    FTree.SetFocusedNode(TVtNode());
    // Expansion, check state and focus are undone first, so the load alone must bring each one
    // back.
    FTree.LoadBodyLayout(Ini, QStringLiteral("S"), true);
    EXPECT_TRUE(FTree.Store().Expanded(Group));
    EXPECT_EQ(FTree.Store().CheckState(Member), csCheckedNormal);
    EXPECT_EQ(FTree.FocusedNode(), Member);
    EXPECT_EQ(FTree.Selection(), std::vector<TVtNode>{Member});

    // Expanded paths match ignoring case; the focused path must match exactly; a damaged
    // state reads as unchecked.
    TMemIniFile Edited;
    // Inside a quoted item, quotes are doubled, as the CheckStates value shows.
    Edited.WriteString("S", "Tree\\ExpandedNodes", QString::fromUtf8("\"SKUPINA, a\""));
    Edited.WriteString("S", "Tree\\FocusedNode", QString::fromUtf8("skupina, a"));
    Edited.WriteString("S", "Tree\\CheckStates", QString::fromUtf8("\"Skupina, A\\Člen \"\"1\"\"=x\""));
    FTree.Store().SetExpanded(Group, false);
    FTree.Store().SetCheckStateDirect(Member, csCheckedNormal);
    FTree.LoadBodyLayout(Edited, QStringLiteral("S"), true);
    EXPECT_TRUE(FTree.Store().Expanded(Group));
    // "skupina, a" differs in case from the group's name, so the focus stays where the earlier
    // load put it.
    EXPECT_EQ(FTree.FocusedNode(), Member);
    EXPECT_EQ(FTree.Store().CheckState(Member), csUncheckedNormal);
}

TEST_F(TcrTreeFixture, StoredPathsMatchIgnoringLetterCaseAndAPathsFirstStateWins)
{
    TVtTreeOptions Options = FTree.TreeOptions();
    Options.MiscOptions.Include(toCheckSupport);
    FTree.SetTreeOptions(Options);
    // A folder with one checkable child per case; the stored paths name the folder and the child
    // as Stored and its child "X" says.
    const struct
    {
        const char* Name;
        const char* Stored;
        bool Matches;
    } Cases[] = {
        {"Skupina", "SKUPINA", true},
        {"Čtvrť", "čTVRŤ", true},
        {"Ǆbán", "ǆBÁN", true},
        {"Dům", "Dum", false},
        {"Ulice", "Ulice ", false},
    };
    QStringList Expanded;
    QStringList States;
    std::vector<std::pair<TVtNode, TVtNode>> Nodes;
    for (const auto& Case : Cases) {
        const TVtNode Folder = Add(QString::fromUtf8(Case.Name));
        const TVtNode Child = Add(QStringLiteral("x"), Folder);
        FTree.Store().SetCheckType(Child, ctCheckBox);
        Nodes.emplace_back(Folder, Child);
        const QString Stored = QString::fromUtf8(Case.Stored);
        Expanded << Stored;
        // The first entry of a path wins over a later one in another letter case.
        States << Stored + QStringLiteral("\\X=2") << Stored + QStringLiteral("\\x=4");
    }
    TMemIniFile Ini;
    // GetCommaText joins the paths into one value and quotes those that need it.
    Ini.WriteString("S", "Tree\\ExpandedNodes", GetCommaText(Expanded));
    Ini.WriteString("S", "Tree\\CheckStates", GetCommaText(States));
    FTree.LoadBodyLayout(Ini, QStringLiteral("S"), true);
    for (std::size_t Index = 0; Index < Nodes.size(); ++Index) {
        SCOPED_TRACE(Cases[Index].Name);
        EXPECT_EQ(FTree.Store().Expanded(Nodes[Index].first), Cases[Index].Matches);
        EXPECT_EQ(FTree.Store().CheckState(Nodes[Index].second),
            Cases[Index].Matches ? csCheckedNormal : csUncheckedNormal);
    }
}

TEST_F(TcrTreeFixture, BodyLayoutWithoutNamesFocusesTheFirstNodeAndKeepsAnEarlierFocus)
{
    // Without OnGetNodeName there are no paths, so the save leaves the stored FocusedNode as it
    // was, and loading an empty section focuses the first node.
    FTree.OnGetNodeName = nullptr;
    const TVtNode First = Add(QStringLiteral("a"));
    Add(QStringLiteral("b"));
    TMemIniFile Ini;
    Ini.WriteString("S", "Tree\\FocusedNode", "earlier");
    FTree.SaveBodyLayout(Ini, QStringLiteral("S"), false);
    EXPECT_EQ(Ini.ReadString("S", "Tree\\FocusedNode", ""), QString("earlier"));
    Ini.EraseSection("S");
    FTree.LoadBodyLayout(Ini, QStringLiteral("S"), false);
    EXPECT_EQ(FTree.FocusedNode(), First);
}

// The body layout written by a walk of every node: the reference for the save, which visits only
// the expanded nodes (and the checkable ones when it writes check states).
void SaveBodyLayoutByWalk(TcrCustomTreeView& Tree, TCustomIniFile& Ini, bool SaveCheckState)
{
    // Walks every node with GetNextNoInit. Collapsed branches are visited too, and children not
    // yet created are not made. A path is written only for a node that is expanded and has created
    // children. Check states are gathered for every node with a check type, but written only when
    // SaveCheckState is set.
    TVtNodeStore& Nodes = Tree.Store();
    const QString Prefix = Tree.objectName() + QLatin1Char('\\');
    if (Tree.FocusedNode())
        Ini.WriteString("S", Prefix + "FocusedNode", Tree.GetNodePath(Tree.FocusedNode()));
    if (Tree.TopNode())
        Ini.WriteString("S", Prefix + "TopNode", Tree.GetNodePath(Tree.TopNode()));
    QStringList Expanded;
    QStringList CheckStates;
    for (TVtNode Node = Nodes.Child(TVtNode(), 0); Node; Node = Nodes.GetNextNoInit(Node)) {
        // An expanded node without created children writes no path, as the "Nové" node below
        // tests.
        if (Nodes.Expanded(Node) && Nodes.CreatedChildCount(Node) > 0)
            Expanded << Tree.GetNodePath(Node);
        if (Nodes.CheckType(Node) != ctNone)
            CheckStates << Tree.GetNodePath(Node) + '=' + QString::number(Nodes.CheckState(Node));
    }
    Ini.WriteString("S", Prefix + "ExpandedNodes", GetCommaText(Expanded));
    if (SaveCheckState)
        Ini.WriteString("S", Prefix + "CheckStates", GetCommaText(CheckStates));
}

// A tree changed every way a layout can tell: nodes expanded below collapsed parents, nodes
// deleted and their numbers given to new ones, the tree sorted, names empty or holding commas and
// quotes, children never initialised. Its saved layout is the walk's, value for value.
TEST_F(TcrTreeFixture, BodyLayoutSavesWhatAWalkOfEveryNodeWrites)
{
    TVtTreeOptions Options = FTree.TreeOptions();
    Options.MiscOptions.Include(toCheckSupport);
    FTree.SetTreeOptions(Options);
    FTree.Store().OnCompareNodes = [this](TVtNode Left, TVtNode Right, int) {
        return FTree.NodeData<QString>(Left).compare(FTree.NodeData<QString>(Right));
    };
    // A fixed seed makes the same tree on every run.
    std::mt19937 Random(11);
    const auto Pick = [&Random](std::size_t Count) { return std::size_t(Random() % Count); };
    const QString Names[] = {QStringLiteral("Úsek"), QString(), QStringLiteral("a, b"), QStringLiteral("\"q\""), QStringLiteral("T.grf")};
    std::vector<TVtNode> Nodes;
    const auto Grow = [&](int Count) {
        for (int N = 0; N < Count; ++N) {
            // A node goes to the top level when none exists yet, or one time in six.
            const TVtNode Parent = Nodes.empty() || Pick(6) == 0 ? TVtNode() : Nodes[Pick(Nodes.size())];
            // A name from five, including an empty one, plus a digit 0 to 3, so sibling names and
            // paths often repeat.
            const TVtNode Node = Add(Names[Pick(5)] + QString::number(Pick(4)), Parent);
            if (Pick(3) == 0) {
                FTree.Store().SetCheckType(Node, Pick(2) == 0 ? ctCheckBox : ctTriStateCheckBox);
                FTree.Store().SetCheckStateDirect(Node, Pick(2) == 0 ? csCheckedNormal : csMixedNormal);
            }
            Nodes.push_back(Node);
        }
        for (const TVtNode Node : Nodes)
            if (FTree.Store().IsValid(Node) && Pick(2) == 0)
                FTree.Store().SetExpanded(Node, true);
    };
    Grow(300);
    for (int N = 0; N < 25; ++N)
        FTree.Store().DeleteNode(Nodes[Pick(Nodes.size())]);
    // Handles of deleted nodes leave the list, so later picks name live nodes only.
    std::erase_if(Nodes, [this](TVtNode Node) { return !FTree.Store().IsValid(Node); });
    FTree.Store().SortTree(0, sdDescending);
    Grow(80);
    // Given a child count of 3 and expanded, yet none of its children is created.
    const TVtNode Uncounted = Add(QStringLiteral("Nové"), Nodes[Pick(Nodes.size())]);
    FTree.Store().SetChildCount(Uncounted, 3);
    FTree.Store().SetExpanded(Uncounted, true);
    // Some collapsed again over expanded children.
    for (const TVtNode Node : Nodes)
        if (FTree.Store().IsValid(Node) && Pick(4) == 0)
            FTree.Store().SetExpanded(Node, false);
    FTree.SetFocusedNode(Nodes.back());
    // Counts expanded nodes hidden under a collapsed ancestor; more than 10 make sure the
    // comparison covers them.
    int Hidden = 0;
    for (TVtNode Node = FTree.GetFirst(); Node; Node = FTree.GetNext(Node))
        Hidden += FTree.Store().Expanded(Node) && !FTree.Store().IsVisible(Node) ? 1 : 0;
    ASSERT_GT(Hidden, 10);

    for (const bool Checks : {false, true}) {
        SCOPED_TRACE(Checks);
        TMemIniFile Walked;
        SaveBodyLayoutByWalk(FTree, Walked, Checks);
        TMemIniFile Saved;
        FTree.SaveBodyLayout(Saved, QStringLiteral("S"), Checks);
        EXPECT_EQ(Written(Saved), Written(Walked));
        // More than 1000 characters of expanded paths show that the compared saves are not near
        // empty.
        EXPECT_GT(Saved.ReadString("S", "Tree\\ExpandedNodes", "").size(), 1000);
    }

    // Taken from the tree on its thread, the layout is written on another, as the tree was when
    // it was taken, whatever the tree has become meanwhile.
    TMemIniFile Walked;
    SaveBodyLayoutByWalk(FTree, Walked, true);
    // The snapshot is taken before the tree is collapsed and cleared; the write must still give
    // the layout that the walk recorded earlier.
    const TcrCustomTreeView::TBodyLayoutSnapshot Taken = FTree.SnapshotBodyLayout(true);
    FTree.Store().FullCollapse();
    FTree.Store().Clear();
    TMemIniFile Saved;
    // join waits for the writing thread before the result is read.
    std::thread([&] {
        TcrCustomTreeView::WriteBodyLayout(Taken, Saved, QStringLiteral("S"));
    }).join();
    EXPECT_EQ(Written(Saved), Written(Walked));
}

TEST_F(TcrTreeFixture, IteratorsWalkSubtreesAndSelections)
{
    const TVtNode A = Add("a");
    const TVtNode A1 = Add("a1", A);
    const TVtNode A11 = Add("a11", A1);
    const TVtNode A2 = Add("a2", A);
    const TVtNode B = Add("b");
    // Runs a walk and joins the names it visits with spaces.
    auto Names = [this](const std::function<void(const std::function<void(TVtNode)>&)>& Walk) {
        QStringList Result;
        Walk([&](TVtNode Node) { Result.append(FTree.NodeData<QString>(Node)); });
        return Result.join(' ');
    };
    // ForSubtree visits the start node first and then its descendants, depth first; a null start
    // covers the whole tree.
    EXPECT_EQ(Names([&](auto Proc) { FTree.ForSubtree(A, Proc); }), QString("a a1 a11 a2"));
    EXPECT_EQ(Names([&](auto Proc) { FTree.ForSubtree(TVtNode(), Proc); }), QString("a a1 a11 a2 b"));
    FTree.Store().SetSelected(A1, true);
    FTree.Store().SetSelected(B, true);
    EXPECT_EQ(Names([&](auto Proc) { FTree.ForSelected(TVtNode(), Proc); }), QString("a1 b"));
    // Only selected nodes within A's subtree count, each with its own subtree: a1 brings a11, and
    // b lies outside A.
    EXPECT_EQ(Names([&](auto Proc) { FTree.ForSelectedAdnSubtree(A, Proc); }), QString("a1 a11"));
    // Nothing follows a11 within a1, while within A it is followed by a2.
    EXPECT_EQ(FTree.GetNextDescendant(A1, A11), TVtNode());
    EXPECT_EQ(FTree.GetNextDescendant(A, A11), A2);
    EXPECT_EQ(FTree.GetRootParentNode(A11), A);
}

TEST_F(TcrTreeFixture, MoveSelectionKeepsTheOrderOfTheMovedNodes)
{
    struct TCase
    {
        TcrCustomTreeView::TDropMode Mode;
        const char* Order;
    };
    // c and e are selected and b is the target. Above puts them before b, Below after it, and
    // OnNode gives the same order as Above here. Nowhere moves them to the end. In every case c
    // stays before e.
    const TCase Cases[] = {
        {TcrCustomTreeView::dmAbove, "a c e b d"},
        {TcrCustomTreeView::dmBelow, "a b c e d"},
        {TcrCustomTreeView::dmOnNode, "a c e b d"},
        {TcrCustomTreeView::dmNowhere, "a b d c e"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Order);
        // Each case starts again from five fresh top-level nodes.
        FTree.Clear();
        std::vector<TVtNode> Nodes;
        for (const char* Name : {"a", "b", "c", "d", "e"})
            Nodes.push_back(Add(Name));
        FTree.Store().SetSelected(Nodes[2], true);
        FTree.Store().SetSelected(Nodes[4], true);
        // The view takes the moves as one change.
        QSignalSpy Layouts(&FTree.Model(), &QAbstractItemModel::layoutChanged);
        QSignalSpy Resets(&FTree.Model(), &QAbstractItemModel::modelReset);
        FTree.MoveSelection(Nodes[1], Case.Mode, false);
        EXPECT_EQ(Layouts.count() + Resets.count(), 1);
        QStringList Order;
        for (TVtNode Node = FTree.GetFirst(); Node; Node = FTree.GetNext(Node))
            Order.append(FTree.NodeData<QString>(Node));
        EXPECT_EQ(Order.join(' '), QString(Case.Order));
    }
}

}  // namespace
