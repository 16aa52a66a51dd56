/*
 * Registers three pictures. The title shot runs a TMultiProgressDlg with two levels, grabs it
 * while both are open, ends both levels and deletes it, then shows that picture in a plain window
 * under a drawn title bar, with the application title as it stood during the run. The page shot
 * scrolls a page of fourteen rows half way down, and the tree shot shows five applications as a
 * grid.
 */
#include "tests/gallery/Gallery.h"

#include "ui/controls/TcrPageControl.h"
#include "ui/forms/Messages.h"
#include "ui/reports/Progress.h"
#include "ui/reports/TMultiProgressDlg.h"
#include "ui/style/AplikRes.h"
#include "ui/style/BtnImageList.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// A title bar as a window manager draws it, for windows whose pictures have no frame.
QLabel* TitleBar(const QString& Title, QWidget* Parent)
{
    // A fixed dark blue bar with bold white text; without setAutoFillBackground a QLabel would not
    // paint its Window colour behind the text.
    auto* Bar = new QLabel(Title, Parent);
    Bar->setAutoFillBackground(true);
    QPalette Palette = Bar->palette();
    Palette.setColor(QPalette::Window, QColor(0x3b, 0x5b, 0x8c));
    Palette.setColor(QPalette::WindowText, Qt::white);
    Bar->setPalette(Palette);
    QFont Font = Bar->font();
    Font.setBold(true);
    Bar->setFont(Font);
    Bar->setContentsMargins(6, 3, 6, 3);
    return Bar;
}

// A progress run part way through: the window with its title as the frame shows it, and the
// application title that the run keeps (the message dialogs' titles begin with it).
QWidget* MakeProgressTitle()
{
    // ApplicationTitle is a shared global that the run can change; it is saved here and restored
    // once the dialog is gone, so later shots see the gallery's own title.
    const QString OldTitle = ApplicationTitle;
    auto* Dialog = new TMultiProgressDlg;
    Dialog->ProgressInit(pmProgress, 4, QStringLiteral("Čtení"), SProgressTerminateMsg);
    Dialog->ProgressIncrement(1, false);
    Dialog->ProgressInit(pmProgress, 10, QStringLiteral("Připravuji seznam"), SProgressTerminateMsg);
    Dialog->ProgressIncrement(4, false);
    // Lets pending layout and paint work run, so the grab shows the dialog filled in.
    QApplication::processEvents();
    // Picture, window title and application title are all taken while both levels are still open,
    // before any ProgressDone.
    const QPixmap Picture = Dialog->grab();
    const QString WindowTitle = Dialog->windowTitle();
    const QString RunTitle = ApplicationTitle;
    // Called twice, once for each ProgressInit above.
    Dialog->ProgressDone();
    Dialog->ProgressDone();
    // The real dialog is deleted; the shot returns only a window holding its picture.
    delete Dialog;
    ApplicationTitle = OldTitle;

    auto* Window = new QWidget;
    auto* Layout = new QVBoxLayout(Window);
    Layout->setSpacing(0);
    Layout->addWidget(TitleBar(WindowTitle, Window));
    auto* Body = new QLabel(Window);
    Body->setPixmap(Picture);
    Layout->addWidget(Body);
    Layout->addSpacing(8);
    Layout->addWidget(new QLabel(QStringLiteral("Titulek aplikace: ") + RunTitle, Window));
    return Window;
}

// A page whose settings do not fit: the page scrolls, here half way down.
QWidget* MakeScrolledPage()
{
    auto* Pages = new TcrPageControl;
    Pages->resize(360, 180);
    Pages->SetShowFrame(true);
    // The second page only adds a second tab to the tab row; it gets no content.
    auto* Settings = new TcrPage(Pages, QStringLiteral("&Nastavení"));
    new TcrPage(Pages, QStringLiteral("Moduly"));
    auto* Layout = new QVBoxLayout(Settings->Client());
    for (int Row = 1; Row <= 14; ++Row)
        Layout->addWidget(new QLabel(QStringLiteral("%1. položka nastavení aplikace, která se na stránku nevejde").arg(Row)));
    Pages->SetActivePage(Settings);
    // Shown and events processed so the page lays out its rows and the scroll bar gets its range;
    // before that, maximum() could still be 0 and the page would stay at the top.
    Pages->show();
    QApplication::processEvents();
    QScrollBar* Bar = Settings->ScrollBox()->verticalScrollBar();
    // Half the maximum: with a maximum of 200 the value becomes 100.
    Bar->setValue(Bar->maximum() / 2);
    return Pages;
}

struct TSampleApplication
{
    const char* Name;
    const char* Platform;
    const char* Version;
};

// The applications list as a grid: horizontal and vertical grid lines, no tree lines.
QWidget* MakeTreeGridLines()
{
    // Static, so the OnGetText lambda can read it without capturing it.
    static const TSampleApplication Rows[] = {{"Mapový klient", "Windows", "4.10.2"},
        {"Webová mapa", "Web", "4.10.0"}, {"Terénní sběr", "Android", "3.2.7"},
        {"Nástroje", "Windows", "4.9.12"}, {"Sdílení dat", "Služba", "2.0.1"}};
    auto* Tree = new TcrTreeView;
    Tree->resize(380, 150);
    Tree->Store().SetNodeDataType<int>();
    TcrTreeViewHeader& Header = Tree->Header();
    for (const char* Caption : {"Aplikace", "Platforma", "Verze"})
        Header.AddColumn().SetText(QString::fromUtf8(Caption));
    Header.Column(0).SetWidth(150);
    Header.Column(1).SetWidth(100);
    Header.Column(2).SetWidth(90);
    Header.Column(2).SetAlignment(taRightJustify);
    TVtHeaderOptions HeaderOptions = Header.Options();
    HeaderOptions.Include(hoVisible);
    Header.SetOptions(HeaderOptions);
    TVtTreeOptions Options = Tree->TreeOptions();
    // PaintOptions is replaced as a whole, so any paint option not listed here is dropped and only
    // the three grid options remain.
    Options.PaintOptions = {toShowHorzGridLines, toShowVertGridLines, toFullVertGridLines};
    // Selection options are added to, not replaced.
    Options.SelectionOptions.Include(toFullRowSelect);
    Tree->SetTreeOptions(Options);
    for (int Index = 0; Index < 5; ++Index)
        Tree->NodeData<int>(Tree->AddChild(TVtNode())) = Index;
    // Captures the Tree pointer; the callback is a member of that same tree, so the pointer exists
    // whenever the callback runs.
    Tree->OnGetText = [Tree](TVtNode Node, int Column, TVtTextType, QString& Text) {
        const TSampleApplication& Row = Rows[Tree->NodeData<int>(Node)];
        Text = QString::fromUtf8(Column == 0 ? Row.Name : Column == 1 ? Row.Platform : Row.Version);
    };
    Tree->Images = [](int Index) { return AplikRes->Images()->Icon(Index); };
    // Every row shows image 40 in its first column; other columns and image kinds are left
    // unchanged.
    Tree->OnGetImageIndex = [](TVtNode, TVtImageKind Kind, int Column, bool&, int& Index) {
        if (Kind == ikNormal && Column == 0)
            Index = 40;
    };
    return Tree;
}

GALLERY_SHOT("MultiProgressDlgTitle", MakeProgressTitle);
GALLERY_SHOT("TcrPageScrolled", MakeScrolledPage);
GALLERY_SHOT("TcrTreeViewGridLines", MakeTreeGridLines);

}  // namespace
