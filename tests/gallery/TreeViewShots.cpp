/*
 * Builds a window with two sample tree views for the gallery, one with a search typed into it and
 * one marked required. MakeSampleTree turns a flat table of rows into top nodes and child nodes.
 * Each node stores only its row's index as node data. The OnGetText and OnPaintText handlers then
 * look that index up in the same static table to give each cell its text and font. MakeTreeViews
 * must show the window and focus the first tree before it sends the key presses.
 */
#include "tests/gallery/Gallery.h"
#include "tests/gallery/GallerySupport.h"

#include "ui/trees/TcrCustomTreeView.h"

#include <QHBoxLayout>
#include <QKeyEvent>

namespace {

// One row of the sample tree; the rows are listed parent first, followed by as many child rows as
// the parent's Children says.
struct TSampleRow
{
    const char* Name;
    const char* Kind;
    const char* Size;
    // How many of the rows right after this one become this row's children; zero for a row that
    // has none.
    int Children;
};

// A tree of databases and tables with check boxes, a sortable bold column, a humble italic one,
// a header check box and an incremental search in progress.
TcrTreeView* MakeSampleTree(bool Required)
{
    auto* Tree = new TcrTreeView;
    Tree->setObjectName(QStringLiteral("SampleTree"));
    // Node data is an int index into Rows, which both text handlers and the building loop below
    // depend on.
    Tree->Store().SetNodeDataType<int>();
    // Static, so the handler lambdas can read it after this function returns without capturing it.
    static const TSampleRow Rows[] = {
        {"Katastr", "Databáze", "1 204 MB", 3}, {"Parcely", "Tabulka", "812 MB", 0},
        {"Budovy", "Tabulka", "301 MB", 0},     {"Adresní místa", "Tabulka", "91 MB", 0},
        {"Čistírny", "Databáze", "12 MB", 0},   {"Doprava", "Databáze", "77 MB", 0},
        {"Zeleň", "Databáze", "5 MB", 0},
    };
    TcrTreeViewHeader& Header = Tree->Header();
    TcrTreeViewColumn& Name = Header.AddColumn();
    Name.SetText(QStringLiteral("Název"));
    Name.SetSortable(true);
    // Only the first column takes part in the incremental search, so the keys typed in
    // MakeTreeViews are matched against names.
    Name.SetIncSearchMode(ismText);
    Name.SetWidth(170);
    TcrTreeViewColumn& Kind = Header.AddColumn();
    Kind.SetText(QStringLiteral("Druh"));
    // The second column is the humble italic one named in the comment above.
    Kind.SetHumble(true);
    Kind.SetWidth(90);
    TcrTreeViewColumn& Size = Header.AddColumn();
    Size.SetText(QStringLiteral("Velikost"));
    Size.SetAlignment(taRightJustify);
    Size.SetCheckBox(true);
    // The third column carries the header check box, shown checked.
    Size.SetCheckState(csCheckedNormal);
    Size.SetWidth(100);
    // Options are read, changed and written back as a copy; including hoVisible without SetOptions
    // would not show the header.
    TVtHeaderOptions HeaderOptions = Header.Options();
    HeaderOptions.Include(hoVisible);
    Header.SetOptions(HeaderOptions);
    // Column 0, the bold sortable name column, is the sort column.
    Header.SetSortColumn(0);

    TVtTreeOptions Options = Tree->TreeOptions();
    Options.MiscOptions.Include(toCheckSupport);
    Options.PaintOptions.Include(toShowRoot);
    Tree->SetTreeOptions(Options);
    // Incremental search is switched on for the whole tree, in addition to the column's own mode.
    Tree->IncrementalSearch = isAll;
    Tree->SetRequired(Required);

    // Column 0 gives the name, column 1 the kind, and any other column the size, all decoded from
    // UTF-8 because the literals hold Czech letters.
    Tree->OnGetText = [Tree](TVtNode Node, int Column, TVtTextType, QString& Text) {
        const TSampleRow& Row = Rows[Tree->NodeData<int>(Node)];
        Text = QString::fromUtf8(Column == 0 ? Row.Name : Column == 1 ? Row.Kind : Row.Size);
    };
    // Names of nodes with children are drawn bold; in these rows only Katastr has any.
    Tree->OnPaintText = [Tree](TVtNode Node, int Column, TVtTextType, TVtCellLook& Look) {
        if (Column == 0 && Tree->Store().ChildCount(Node) > 0)
            Look.Font.setBold(true);
    };
    // Next walks Rows once; each top row consumes itself plus its Children rows. For example, row
    // 0 (Katastr, 3 children) uses indices 0 to 3, so the next top node is row 4, Čistírny.
    int Next = 0;
    while (Next < static_cast<int>(std::size(Rows))) {
        // An empty TVtNode as parent makes a top-level node.
        const TVtNode Top = Tree->AddChild(TVtNode());
        Tree->NodeData<int>(Top) = Next;
        // Top nodes get tri-state boxes so they can show a partly checked state from their
        // children, while children get plain boxes.
        Tree->Store().SetCheckType(Top, ctTriStateCheckBox);
        const int Children = Rows[Next++].Children;
        for (int Child = 0; Child < Children; ++Child) {
            const TVtNode Node = Tree->AddChild(Top);
            Tree->NodeData<int>(Node) = Next++;
            Tree->Store().SetCheckType(Node, ctCheckBox);
        }
        // Only Katastr has children to show once expanded; the other top nodes have none.
        Tree->Store().SetExpanded(Top, true);
    }
    // Checks the child at position 1 of the first node, Budovy in this data.
    Tree->Store().SetCheckState(Tree->Store().Child(Tree->GetFirst(), 1), csCheckedNormal);
    // With the empty node as parent, position 3 picks a top-level node, Zeleň in this data.
    Tree->Store().SetCheckState(Tree->Store().Child(TVtNode(), 3), csCheckedNormal);
    Tree->setMinimumSize(380, 220);
    return Tree;
}

// The left tree is left with a half-typed incremental search; the right one is the same tree built
// with Required set.
QWidget* MakeTreeViews()
{
    auto* Window = new QWidget;
    Window->setWindowTitle(QStringLiteral("Tree views"));
    auto* Layout = new QHBoxLayout(Window);
    TcrTreeView* Searching = MakeSampleTree(false);
    TcrTreeView* Required = MakeSampleTree(true);
    Layout->addWidget(Searching);
    Layout->addWidget(Required);
    // The window is shown before focusing and typing, so the key events reach a visible, focused
    // tree.
    Window->show();
    GalleryFocus(Searching);
    // Sends the three characters one at a time as key presses with no key code, only text, as
    // typing would.
    for (const QChar Key : QStringLiteral("čis")) {
        QKeyEvent Press(QEvent::KeyPress, 0, Qt::NoModifier, QString(Key));
        QApplication::sendEvent(Searching, &Press);
    }
    return Window;
}

}  // namespace

// Hands MakeTreeViews to GALLERY_SHOT under the name TcrTreeView.
GALLERY_SHOT("TcrTreeView", [] { return MakeTreeViews(); });
