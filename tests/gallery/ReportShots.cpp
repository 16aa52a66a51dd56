/*
 * Registers two pictures of the report tools. The first fills a tree view and writes it, headings
 * and an HTML table into a THtmlReport, saves the document and every file the report collected
 * into one temporary folder, and opens THtmlReportDlg on them. The second runs a TMultiProgressDlg
 * to its end with a review handler that closes it at once, then restores the bar and labels as the
 * run's end showed them. The folder is a function-local static, so the written files exist while
 * the gallery shows the preview.
 */
#include "tests/gallery/Gallery.h"

#include "ui/reports/HtmlReport.h"
#include "ui/reports/HtmlReportDlg.h"
#include "ui/reports/Progress.h"
#include "ui/reports/TMultiProgressDlg.h"
#include "ui/style/AplikRes.h"
#include "ui/style/BtnImageList.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

namespace {

// One tree row; the three UTF-8 strings are the texts of the three columns.
struct TSampleServer
{
    const char* Name;
    const char* State;
    const char* Sessions;
};

// The folder the previewed documents live in while the gallery runs.
QTemporaryDir& ShotFolder()
{
    // Static: QTemporaryDir removes the folder and its files only when it is destroyed at program
    // exit, after the preview has been captured.
    static QTemporaryDir Folder;
    return Folder;
}

// A report with a heading, a tree table with images and colours, and a table with totals as
// the data browser writes it, written beside its files for the preview.
QWidget* MakeReportPreview()
{
    // The tree lives on the stack; it only feeds AddTreeTable, and the lambdas that capture it by
    // reference run only while it exists.
    TcrTreeView Tree;
    Tree.Store().SetNodeDataType<int>();
    // Static, so the lambdas below can use it without capturing it.
    static const TSampleServer Servers[] = {
        {"Praha <hlavní>", "běží", "12"}, {"Brno", "běží", "4"}, {"Ostrava", "zastaven", "0"}};
    TcrTreeViewHeader& Header = Tree.Header();
    Header.AddColumn().SetText(QStringLiteral("Server"));
    Header.AddColumn().SetText(QStringLiteral("Stav"));
    Header.AddColumn().SetText(QStringLiteral("Relace"));
    Header.Column(2).SetAlignment(taRightJustify);
    TVtHeaderOptions Options = Header.Options();
    Options.Include(hoVisible);
    Header.SetOptions(Options);
    // Each node stores its row index 0 to 2 as int data; the callbacks use it to pick the row from
    // Servers.
    for (int Index = 0; Index < 3; ++Index)
        Tree.NodeData<int>(Tree.AddChild(TVtNode())) = Index;
    // Column 0 gives the name, 1 the state and any other column the session count; the first name
    // holds < and >.
    Tree.OnGetText = [&Tree](TVtNode Node, int Column, TVtTextType, QString& Text) {
        const TSampleServer& Row = Servers[Tree.NodeData<int>(Node)];
        Text = QString::fromUtf8(Column == 0 ? Row.Name : Column == 1 ? Row.State : Row.Sessions);
    };
    Tree.Images = [](int Index) { return AplikRes->Images()->Icon(Index); };
    // Only the normal image of column 0 is set: the third server (index 2) gets 157, the others
    // 40.
    Tree.OnGetImageIndex = [&Tree](TVtNode Node, TVtImageKind Kind, int Column, bool&, int& Index) {
        if (Kind == ikNormal && Column == 0)
            Index = Tree.NodeData<int>(Node) == 2 ? 157 : 40;
    };
    // Only the state cell of the third server gets red text.
    Tree.OnPaintText = [&Tree](TVtNode Node, int Column, TVtTextType, TVtCellLook& Look) {
        if (Column == 1 && Tree.NodeData<int>(Node) == 2)
            Look.Color = Qt::red;
    };

    THtmlReport Report(QStringLiteral("Přehled serverů"));
    Report.Add(QStringLiteral("<h1>Přehled serverů</h1>"));
    Report.Add(QStringLiteral("<h2>Servery</h2>"));
    Report.AddTreeTable(Tree, nullptr);
    Report.Add(QStringLiteral("<h2>Přenosy</h2>"));
    // A header row, two data rows and a totals row written in <th> cells; numbers use a decimal
    // comma, and the totals add up: 120 + 31 = 151 and 812,5 + 77,25 = 889,75.
    for (const char* Line : {"<table>", "<tr>", "<th>č.</th>", "<th width=\"120\" align=\"left\">Projekt</th>",
             "<th width=\"80\" align=\"right\">Soubory</th>", "<th width=\"90\" align=\"right\">MB</th>", "</tr>",
             "<tr>", "<th valign=\"top\">1</th>", "<td align=\"left\" valign=\"top\">", "Katastr</td>",
             "<td align=\"right\" valign=\"top\">", "120</td>", "<td align=\"right\" valign=\"top\">", "812,5</td>",
             "</tr>", "<tr>", "<th valign=\"top\">2</th>", "<td align=\"left\" valign=\"top\">", "Doprava</td>",
             "<td align=\"right\" valign=\"top\">", "31</td>", "<td align=\"right\" valign=\"top\">", "77,25</td>",
             "</tr>", "<tr>", "<th>Celkem</th>", "<th align=\"left\"></th>", "<th align=\"right\">151</th>",
             "<th align=\"right\">889,75</th>", "</tr>", "</table>"})
        Report.Add(QString::fromUtf8(Line));

    const QDir Folder(ShotFolder().path());
    // The document goes into the temporary folder under the file name the report itself supplies.
    const QString Document = Folder.filePath(Report.DocumentName());
    Report.SaveToFile(Document);
    QStringList Names;
    // Each collected file is read in full from position 0 and written beside the document; if the
    // output cannot be opened nothing is written, but the name is still passed on.
    for (const THtmlReportFile& File : Report.Files()) {
        QFile Out(Folder.filePath(File.Name));
        File.Data->SetPosition(0);
        // The buffer is sized to the stream's whole length before Read fills it.
        QByteArray Bytes(static_cast<qsizetype>(File.Data->GetSize()), Qt::Uninitialized);
        File.Data->Read(Bytes.data(), Bytes.size());
        if (Out.open(QIODevice::WriteOnly))
            Out.write(Bytes);
        Names << File.Name;
    }
    // The dialog gets the title, the document's full path and the bare file names of the files
    // beside it.
    return new THtmlReportDlg(Report.Title(), Document, Names);
}

// A finished run whose log waits for the user: close, report and PDF buttons.
QWidget* MakeProgressReview()
{
    auto* Dialog = new TMultiProgressDlg;
    Dialog->ProgressInit(pmProgress, 3, QStringLiteral("Kontrola souborů"), SProgressTerminateMsg);
    Dialog->ProgressMessage(QStringLiteral("Kontrola projektu <b>Katastr</b>."));
    Dialog->ProgressMessage(SProgressInfoMark.Text() + QStringLiteral("Zkontrolováno 120 souborů."));
    Dialog->ProgressMessage(SProgressWarningMark.Text() + QStringLiteral("Soubor parcely.gml je starší než server."));
    Dialog->ProgressMessage(SProgressErrorMark.Text() + QStringLiteral("Soubor budovy.gml chybí."));
    // Three increments out of a total of three fill the bar before the run ends.
    Dialog->ProgressIncrement(3, false);
    // The run ends; the review closes at once, its buttons stay as the user saw them.
    Dialog->OnReview = [Dialog] { Dialog->CloseBtn()->click(); };
    Dialog->ProgressDone();
    // Cleared once ProgressDone has returned, so the handler that clicks Close does not stay
    // attached to the dialog the gallery goes on to show.
    Dialog->OnReview = nullptr;
    // Showing the window again starts a new display; put back what the end of the run showed.
    const QString Time = Dialog->TimeLbl()->text();
    // A zero-delay timer runs in a later pass of the event loop, after show() has started the new
    // display, and puts back the full bar, 100% and the end time.
    QTimer::singleShot(0, Dialog, [Dialog, Time] {
        Dialog->ProgressBar()->setValue(100);
        Dialog->PercentLbl()->setText(QStringLiteral("100%"));
        Dialog->TimeLbl()->setText(Time);
    });
    return Dialog;
}

GALLERY_SHOT("HtmlReportDlg", MakeReportPreview);
GALLERY_SHOT("MultiProgressDlgReview", MakeProgressReview);

}  // namespace
