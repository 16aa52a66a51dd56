#include "ui/reports/HtmlReportDlg.h"

#include "foundation/AnsiCodePage.h"
#include "foundation/Exception.h"
#include "foundation/WholeFile.h"
#include "ui/dialogs/FileDialogs.h"
#include "ui/forms/Messages.h"
#include "ui/pictures/ImgMetaData.h"
#include "ui/reports/HtmlReport.h"
#include "ui/reports/Progress.h"
#include "ui/style/AplikRes.h"
#include "ui/style/BtnImageList.h"
#include "ui/style/DialogWait.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace {

const TMarkup SPrintError = "Chyba při zpracování tisku: ";
const TMarkup SSaveError = "Chyba při ukládání souboru.";

QToolButton* MakeButton(QWidget* Parent, const QString& Text, const QString& Hint, int Image)
{
    auto* Button = new QToolButton(Parent);
    Button->setText(Text);
    Button->setToolTip(Hint);
    Button->setToolButtonStyle(Text.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    Button->setAutoRaise(true);
    Button->setFixedHeight(23);
    Button->setMinimumWidth(Text.isEmpty() ? 25 : 75);
    Button->setIcon(SharedImage(Image));
    return Button;
}

// Writes Bytes to FileName, the user's copy of the report, replacing it only once the whole
// content is written, with the mode of the file it replaces.
bool WriteFile(const QString& FileName, const QByteArray& Bytes)
{
    return WriteFileWhole(FileName, Bytes, nullptr, nullptr, wmExport);
}

// The whole content of a file; nothing when it cannot be read.
std::optional<QByteArray> ReadFileBytes(const QString& FileName)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray Bytes = File.readAll();
    if (File.error() != QFileDevice::NoError)
        return std::nullopt;
    return Bytes;
}

// The largest picture or style sheet the report view loads.
constexpr qint64 kMaxResourceSize = 32 * 1024 * 1024;

// The picture in Bytes; the empty resource for anything that is not a picture (or whose
// structure would cost the decoder far more than its size), so that the text document never looks
// for the picture elsewhere.
QVariant ResourceImage(const QByteArray& Bytes)
{
    QImage Image;
    if (PictureStructureError(Bytes).isEmpty())
        Image = QImage::fromData(Bytes);
    if (Image.isNull())
        return TSelfContainedBrowser::EmptyResource(QTextDocument::ImageResource);
    return Image;
}

bool CopyFile(const QString& Source, const QString& Target)
{
    const std::optional<QByteArray> Bytes = ReadFileBytes(Source);
    return Bytes && WriteFile(Target, *Bytes);
}

const QString SPrinterError = QStringLiteral("Tiskárna ohlásila chybu.");

// The longest run of characters printed without a place to break it. Longer runs (a path, a
// checksum, a server's text without blanks) get a break opportunity after every this many
// characters, so that they wrap like words instead of widening the page, which would shrink every
// word of the report. Longer than any word of the language (the longest Czech words have 30
// letters), so that words and the headings of a table stay whole.
constexpr int kLongestUnbrokenRun = 32;

bool EndsRun(QChar Char)
{
    return Char.isSpace() || Char == QChar::ObjectReplacementCharacter;
}

// Puts a zero-width space (a break opportunity that prints nothing and is no text of the PDF)
// after every kLongestUnbrokenRun characters of each longer run of Document's text.
void BreakLongRuns(QTextDocument& Document)
{
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        const QString Text = Block.text();
        std::vector<int> Breaks;  // offsets in the block, ascending
        int Run = 0;
        for (int Index = 0; Index < Text.size(); ++Index) {
            Run = EndsRun(Text[Index]) ? 0 : Run + 1;
            // Never between the two halves of a surrogate pair.
            if (Run >= kLongestUnbrokenRun && Index + 1 < Text.size() && !EndsRun(Text[Index + 1])
                && !Text[Index].isHighSurrogate()) {
                Breaks.push_back(Index + 1);
                Run = 0;
            }
        }
        QTextCursor Cursor(Block);
        for (auto Break = Breaks.rbegin(); Break != Breaks.rend(); ++Break) {
            Cursor.setPosition(Block.position() + *Break);
            Cursor.insertText(QString(QChar(0x200B)));
        }
    }
}

// Prints Document on Printer, one page after another in the printer's page range, each numbered
// at its foot. Content wider than the page (a table of many columns whose words do not fit) is not
// cut off at the page's edge: the document is laid out as wide as its content needs and printed
// smaller to fit the page's width, as a web browser's "shrink to fit" prints. Words are never
// broken inside; a run of characters far longer than a word wraps (BreakLongRuns), so that one
// such run does not shrink the whole report. Throws when the printer cannot start or fails.
void PrintShrunkToFit(QTextDocument& Document, QPrinter& Printer)
{
    // A child of the shown document: it takes its pictures and style sheets from that document
    // and the report view behind it, which load only the report's own files. A null page size
    // keeps it from being laid out before it has its page (each layout of a large table costs).
    const std::unique_ptr<QTextDocument> Copy(Document.clone(&Document));
    Copy->setPageSize(QSizeF(0, 0));
    QTextOption Option = Copy->defaultTextOption();
    Option.setWrapMode(QTextOption::WordWrap);
    Copy->setDefaultTextOption(Option);
    BreakLongRuns(*Copy);
    QPainter Painter;
    if (!Painter.begin(&Printer))
        throw Exception(SPrinterError);
    Copy->documentLayout()->setPaintDevice(&Printer);

    // The page in device pixels, less a line at its foot for the page number.
    const QFontMetricsF Metrics(Copy->defaultFont(), &Printer);
    const double Footer = Metrics.height() * 1.5;
    const double PageWidth = Printer.width();
    const double PageHeight = Printer.height() - Footer;
    if (PageWidth < 1 || PageHeight < 1)
        throw Exception(SPrinterError);

    // A wider layout may widen what wraps, so the width is taken again until the content fits.
    double Width = PageWidth;
    double Scale = 1;
    Copy->setPageSize(QSizeF(Width, PageHeight));
    for (int Round = 0; Round < 4; ++Round) {
        const double Needed = std::ceil(Copy->size().width());
        if (Needed <= Width)
            break;
        Width = Needed;
        Scale = PageWidth / Width;
        Copy->setPageSize(QSizeF(Width, PageHeight / Scale));
    }

    const int Pages = Copy->pageCount();
    const int First = Printer.fromPage() > 0 ? std::max(1, Printer.fromPage()) : 1;
    const int Last = Printer.toPage() > 0 ? std::min(Pages, Printer.toPage()) : Pages;
    const QSizeF Page = Copy->pageSize();
    for (int Number = First; Number <= Last; ++Number) {
        if (Number > First && !Printer.newPage())
            throw Exception(SPrinterError);
        Painter.save();
        Painter.scale(Scale, Scale);
        Painter.translate(0, -(Number - 1) * Page.height());
        const QRectF View(0, (Number - 1) * Page.height(), Page.width(), Page.height());
        Painter.setClipRect(View);
        QAbstractTextDocumentLayout::PaintContext Context;
        Context.clip = View;
        // Black on the paper whatever the screen's palette.
        Context.palette.setColor(QPalette::Text, Qt::black);
        Copy->documentLayout()->draw(&Painter, Context);
        Painter.restore();
        Painter.setFont(Copy->defaultFont());
        Painter.setPen(Qt::black);
        Painter.drawText(QRectF(0, PageHeight, PageWidth, Footer), Qt::AlignRight | Qt::AlignBottom,
            QString::number(Number));
    }
    if (!Painter.end() || Printer.printerState() == QPrinter::Error)
        throw Exception(SPrinterError);
}

// The cursor as it was, set again when the scope ends.
class TCursorGuard
{
public:
    explicit TCursorGuard(int Cursor)
        : FOld(ScreenCursor())
    {
        SetScreenCursor(Cursor);
    }
    ~TCursorGuard() { SetScreenCursor(FOld); }
    TCursorGuard(const TCursorGuard&) = delete;
    TCursorGuard& operator=(const TCursorGuard&) = delete;

private:
    int FOld;
};

}  // namespace

THtmlReportView::THtmlReportView(QWidget* Parent)
    : TSelfContainedBrowser(Parent)
{
    setUndoRedoEnabled(false);
    // Words stay whole, as in a web browser: a table wider than the view scrolls rather than
    // breaking its headings letter by letter.
    setWordWrapMode(QTextOption::WordWrap);
}

bool THtmlReportView::OpenReport(const QString& FileName)
{
    clear();
    FFolder.clear();
    const std::optional<QByteArray> Bytes = ReadFileBytes(FileName);
    if (!Bytes)
        return false;
    FFolder = QFileInfo(FileName).canonicalPath() + QLatin1Char('/');

    // The view lays its document out again whenever it changes, a step at a time, and again
    // whenever its width changes; each time a table is laid out whole, so a report of one large
    // table would be laid out several times over. The document is therefore read into a new
    // document that is not laid out yet (a null page size), handed to the view, and laid out
    // once at the view's width. The vertical scroll bar stays through that layout, so that its
    // appearing does not narrow the view and start the layout anew; it goes again only from a
    // report shorter than the view, whose new layout costs little. The document is a child of the
    // view, so that its pictures and style sheets come through loadResource.
    auto* Report = new QTextDocument(this);
    Report->setPageSize(QSizeF(0, 0));
    Report->setUndoRedoEnabled(false);
    Report->setDefaultFont(font());
    Report->setDefaultTextOption(document()->defaultTextOption());
    Report->setBaseUrl(QUrl::fromLocalFile(FFolder));
    // rich text: a report document, which THtmlReport builds from escaped parts
    Report->setHtml(DecodeCodePage(*Bytes, 1250));
    const Qt::ScrollBarPolicy Policy = verticalScrollBarPolicy();
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The view's first document goes with setDocument; those read before are children of the view.
    QTextDocument* Previous = document()->parent() == this ? document() : nullptr;
    setDocument(Report);
    delete Previous;
    Report->documentLayout()->documentSize();
    setVerticalScrollBarPolicy(Policy);
    return true;
}

QVariant THtmlReportView::loadResource(int Type, const QUrl& Name)
{
    // Every answer is a value, empty for a refused name: on a null answer the text document
    // would open the name itself, wherever it points.
    const std::optional<QByteArray> Bytes = ReadResource(Name);
    if (Type == QTextDocument::ImageResource && Bytes)
        return ResourceImage(*Bytes);
    if (Type == QTextDocument::StyleSheetResource && Bytes)
        return QVariant(*Bytes);
    return EmptyResource(Type);
}

std::optional<QByteArray> THtmlReportView::ReadResource(const QUrl& Name) const
{
    if (FFolder.isEmpty())
        return std::nullopt;
    const QUrl Url = document()->baseUrl().resolved(Name);
    if (!Url.isLocalFile())
        return std::nullopt;
    // The name as written, links not followed: a plain file directly in the document's folder.
    const QFileInfo Info(QDir::cleanPath(Url.toLocalFile()));
    if (Info.absolutePath() + QLatin1Char('/') != FFolder)
        return std::nullopt;
    QByteArray Bytes;
    if (ReadFileWhole(Info.absoluteFilePath(), kMaxResourceSize, Bytes) != rwRead)
        return std::nullopt;
    return Bytes;
}

THtmlReportDlg::THtmlReportDlg(
    const QString& Title, const QString& FileName, const QStringList& Files, QWidget* Owner)
    : TxForm(Owner)
    , FFileName(FileName)
    , FFiles(Files)
{
    setObjectName(QStringLiteral("HtmlReportDlg"));
    setWindowTitle(Title);
    resize(687, 459);
    setMinimumSize(259, 115);

    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    FWebBrw = new THtmlReportView(this);
    FWebBrw->setObjectName(QStringLiteral("WebBrw"));
    Layout->addWidget(FWebBrw, 1);

    auto* Panel = new QFrame(this);
    Panel->setObjectName(QStringLiteral("Panel1"));
    Panel->setFrameShape(QFrame::Panel);
    Panel->setFrameShadow(QFrame::Sunken);
    Panel->setLineWidth(2);
    Panel->setFixedHeight(31);
    auto* Row = new QHBoxLayout(Panel);
    Row->setContentsMargins(3, 2, 5, 2);
    Row->setSpacing(3);
    FSaveAsFileBtn = MakeButton(Panel, QString(), QStringLiteral("Uložit jako soubor"), 154);
    FSaveAsFileBtn->setObjectName(QStringLiteral("sbtSaveAsFile"));
    FReportBtn = MakeButton(Panel, QString(), QStringLiteral("Tisknout"), 42);
    FReportBtn->setObjectName(QStringLiteral("ReportBtn"));
    FCancelBtn = MakeButton(Panel, QStringLiteral("Zavřít"), QString(), 3);
    FCancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    Row->addWidget(FSaveAsFileBtn);
    Row->addWidget(FReportBtn);
    Row->addStretch(1);
    Row->addWidget(FCancelBtn);
    Layout->addWidget(Panel);

    connect(FSaveAsFileBtn, &QToolButton::clicked, this, [this] { SaveAsFileClick(); });
    connect(FReportBtn, &QToolButton::clicked, this, [this] { ReportBtnClick(); });
    connect(FCancelBtn, &QToolButton::clicked, this, [this] { done(QDialog::Accepted); });
}

void THtmlReportDlg::Execute(const QString& Title, const QString& FileName, const QStringList& Files)
{
    THtmlReportDlg Dialog(Title, FileName, Files, QApplication::activeModalWidget());
    WaitForDialog(Dialog);
}

QString THtmlReportDlg::Css()
{
    return HtmlReportCss();
}

void THtmlReportDlg::showEvent(QShowEvent* Event)
{
    TxForm::showEvent(Event);
    // Once, when the window first has its placement, so that the report is laid out at the
    // view's width; a window shown again (restored from minimised) keeps its layout and place.
    if (FOpened)
        return;
    FOpened = true;
    TCursorGuard Cursor(Qt::WaitCursor);
    FWebBrw->OpenReport(FFileName);
}

void THtmlReportDlg::Print(QPrinter& Printer)
{
    TCursorGuard Cursor(Qt::WaitCursor);
    PrintShrunkToFit(*FWebBrw->document(), Printer);
}

void THtmlReportDlg::ReportBtnClick()
{
    try {
        QPrinter Printer;
        QPrintDialog Dialog(&Printer, this);
        if (WaitForDialog(Dialog) == QDialog::Accepted)
            Print(Printer);
    } catch (const std::exception& Error) {
        MessageError(SPrintError + MessageText(Error));
    }
}

bool THtmlReportDlg::SaveAs(const QString& Target)
{
    TCursorGuard Cursor(Qt::WaitCursor);
    const QFileInfo Source(FFileName);
    const QFileInfo TargetInfo(Target);
    if (!CopyFile(FFileName, Target))
        return false;
    const QDir TargetDir = TargetInfo.absoluteDir();
    bool Complete = true;
    for (const QString& Name : FFiles)
        Complete = CopyFile(Source.absoluteDir().filePath(Name), TargetDir.filePath(Name)) && Complete;
    return Complete;
}

void THtmlReportDlg::SaveAsFileClick()
{
    const QString Target = ExecSaveDialog(this, QStringLiteral("Report"),
        QStringLiteral("Uložit jako"), QStringLiteral("svdSaveAsFile"),
        QStringLiteral("HTML dokument (*.htm *.html)"), QStringLiteral("html"));
    if (Target.isEmpty())
        return;
    if (!SaveAs(Target))
        MessageError(SSaveError);
}
