/*
 * Collects an HTML report body line by line with its attached files, turns it into a Windows-1250
 * document and shows it in a preview. Add and both table builders append body lines, and Add keeps
 * FCells counting the table cells those lines open. The AddIcon, AddPicture and AttachTableImage
 * paths all end in AddStream, which keeps one file per name whatever its letter case. Document
 * wraps the body in a fixed head with the style sheet and title. SaveToFile writes that document
 * alone, while Show writes it and every attached file into a new folder, runs the preview dialog
 * and removes what it wrote. AddBrowserTable and Show share FLargeAccepted: once the user agrees
 * in either one, neither asks again.
 */
#include "ui/reports/HtmlReport.h"

#include "foundation/AnsiCodePage.h"
#include "foundation/DateTime.h"
#include "foundation/Exception.h"
#include "foundation/Hashes.h"
#include "foundation/Log.h"
#include "foundation/ProgramPaths.h"
#include "foundation/TextForms.h"
#include "foundation/Tokens.h"
#include "foundation/WholeFile.h"
#include "foundation/WizardFields.h"
#include "ui/browser/TidaBrowser.h"
#include "ui/forms/Messages.h"
#include "ui/pictures/GdiPicture.h"
#include "ui/reports/HtmlReportDlg.h"
#include "ui/reports/Progress.h"
#include "ui/style/AplikRes.h"
#include "ui/style/BtnImageList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>

namespace {

// Document joins its lines with this and also ends the whole text with it.
const QString kCrLf = QStringLiteral("\r\n");

// Reports (and browser tables) above this many table cells are made only when the user agrees. The preview lays a
// table out whole before it shows anything, at about 55 microseconds a cell in a Release build
// (bench/HtmlReportBench: 30 000 cells 1.6 s, 100 000 cells 5.5 s, 200 000 cells 10 s), so that
// a table of this size shows within about 3 seconds; what it takes in memory is far less a limit.
constexpr double kLargeTableCells = 50000;

// The table cells that the HTML Line opens: "<td" or "<th" (in any letter case) followed by a
// blank or ">".
qsizetype CellsOpened(QStringView Line)
{
    qsizetype Count = 0;
    // At + 3 < size stops the scan at a '<' too near the end to hold "t", a letter and a follower,
    // so Line.at never reads past the end. For example, "<td>x</td><TH class=a>" counts 2, because
    // "</td" has '/' after its '<'.
    for (qsizetype At = Line.indexOf(QLatin1Char('<')); At >= 0 && At + 3 < Line.size();
         At = Line.indexOf(QLatin1Char('<'), At + 1)) {
        // Lower-casing lets "<TD" count like "<td". "<table" is not counted because its third
        // character is 'a'.
        const QChar Kind = Line.at(At + 2).toLower();
        const QChar After = Line.at(At + 3);
        if (Line.at(At + 1).toLower() == QLatin1Char('t') && (Kind == QLatin1Char('d') || Kind == QLatin1Char('h'))
            && (After == QLatin1Char('>') || After.isSpace()))
            ++Count;
    }
    return Count;
}

// The most bytes of one attached file that Show writes.
constexpr std::int64_t kMaxFileBytes = std::numeric_limits<std::int32_t>::max();

// AddBrowserTable and Show both ask this question before a large report.
const TMarkup SLargeReportQuestion
    = "Výpis sestavy může mít vysoké paměťové nároky.<BR>Chcete přesto pokračovat?<BR>(Pro výstup "
      "můžete použít export tabulky do některého z podporovaných formátů.)";
const TMarkup SEmptyReport = "Sestava je prázdná";
// The two %s fields are filled by WriteLogFmt in Show with the class name and the path that could
// not be removed. The same text serves for files and for the folder.
const QString SDeleteTempFileFailed
    = QStringLiteral("Metod: %s.Show, Msg: Nepodařilo se smazat dočasný soubor „%s“!");

// Every alignment other than right and center gives "left", and the word is used as an HTML align
// value.
QString AlignmentWord(TVtAlignment Alignment)
{
    switch (Alignment) {
    case taRightJustify:
        return QStringLiteral("right");
    case taCenter:
        return QStringLiteral("center");
    case taLeftJustify:
        break;
    }
    return QStringLiteral("left");
}

// A file name that stays in its folder: not empty, no separator, not "." or "..".
bool IsPlainFileName(const QString& Name)
{
    // Both separator styles are refused, so a name cannot reach outside the preview folder.
    // QChar() is U+0000, so names holding a NUL are refused too. "." and ".." would name the
    // folder itself or its parent.
    return !Name.isEmpty() && !Name.contains(QLatin1Char('/')) && !Name.contains(QLatin1Char('\\'))
        && !Name.contains(QChar()) && Name != QLatin1String(".") && Name != QLatin1String("..");
}

// A null stream gives empty bytes, which Show writes as an empty file. Rewinding first lets the
// same stream be copied again whole, as AttachTableImage does when it compares files. At most
// Limit bytes are taken.
QByteArray StreamBytes(const std::shared_ptr<IStream>& Stream, std::int64_t Limit)
{
    if (!Stream)
        return {};
    Stream->SetPosition(0);
    TMemoryStream Copy;
    Stream->CopyTo(Copy, Limit);
    return Copy.Bytes();
}

// Creates FileName, which must not exist yet, with Bytes.
void WritePreviewFile(const QString& FileName, const QByteArray& Bytes)
{
    // The error text from WriteNewFile becomes the message of the EStreamError.
    QString Error;
    if (!WriteNewFile(FileName, Bytes, &Error))
        throw EStreamError(Error);
}

// A new folder of its own under Parent ("Report-" and six random characters), private to the user.
QString MakePreviewFolder(const QString& Parent)
{
    // Parent is appended to without a separator, so it must end with one. mkdtemp replaces the
    // trailing XXXXXX in place in Template and creates the folder with mode 0700.
    QByteArray Template = QFile::encodeName(Parent + QStringLiteral("Report-XXXXXX"));
    if (::mkdtemp(Template.data()) == nullptr) {
        // errno is read at once, before any other call can change it.
        const int Code = errno;
        throw EProgramPathError(QStringLiteral("Ve složce „%1“ nelze vytvořit složku pro náhled sestavy: %2.")
                                    .arg(Parent, FileErrorReason(Code)));
    }
    return QFile::decodeName(Template);
}

// Text in Windows-1250; characters the code page lacks become "&#n;".
QByteArray EncodeDocument(const QString& Text)
{
    // ASCII passes through unchanged. A valid surrogate pair becomes one reference to its full
    // code point, so U+1F600 gives "&#128512;". Any other character is encoded alone. A literal
    // '?' is ASCII and handled earlier, so a "?" result can only mean Windows-1250 lacks the
    // character, and it is then written as its reference.
    QByteArray Result;
    Result.reserve(Text.size());
    for (qsizetype Index = 0; Index < Text.size(); ++Index) {
        const QChar Char = Text[Index];
        if (Char.unicode() < 0x80) {
            Result.append(static_cast<char>(Char.unicode()));
            continue;
        }
        if (Char.isHighSurrogate() && Index + 1 < Text.size() && Text[Index + 1].isLowSurrogate()) {
            Result.append("&#" + QByteArray::number(QChar::surrogateToUcs4(Char, Text[Index + 1])) + ";");
            ++Index;
            continue;
        }
        const QByteArray Byte = EncodeCodePage(QString(Char), 1250);
        if (Byte == "?")
            Result.append("&#" + QByteArray::number(Char.unicode()) + ";");
        else
            Result.append(Byte);
    }
    return Result;
}

}  // namespace

QString ColorToHtml(const QColor& Color)
{
    // toRgb converts colours given in another spec, such as HSV, so the channels are RGB. %.2x
    // pads each channel, so QColor(255, 0, 10) gives "#ff000a".
    const QColor Rgb = Color.toRgb();
    return QString::asprintf("#%.2x%.2x%.2x", Rgb.red(), Rgb.green(), Rgb.blue());
}

QString HtmlReportCss()
{
    static const QStringList Lines = {
        "BODY {",
        "font-family: Tahoma, Arial ",
        "CE, Arial, Sans-serif;",
        "font-size: 90%;",
        "background-color: White;",
        "text-align: justify;",
        "}",
        "",
        "P {",
        "margin-left: 3pt;",
        "margin-right: 3pt;",
        "margin-top: 5pt;",
        "margin-bottom: 5pt;",
        "text-indent: 1cm;",
        "}",
        "",
        "H1 {",
        "font-size: 130%;",
        "font-weight: bold;",
        "background-color: Silver;",
        "padding-top: 3pt;",
        "padding-bottom: 3pt;",
        "margin-top: 5pt;",
        "margin-bottom: 16pt;",
        "color: black;",
        "text-align: center;",
        "}",
        "",
        "H2 {",
        "font-size: 110%;",
        "font-weight: bold;",
        "margin-top: 5pt;",
        "margin-bottom: 5pt;",
        "color: black;",
        "}",
        "",
        "H3 {",
        "font-size: 100%;",
        "font-weight: bold;",
        "color: black;",
        "margin-top: 5pt;",
        "margin-bottom: 16pt;",
        "}",
        "",
        "TH {",
        "padding-left: 3px;",
        "padding-right: 3px;",
        "padding-top: 1px;",
        "padding-bottom: 2px;",
        "font-size: 90%;",
        "background-color: Silver;",
        "vertical-align: top;",
        "}",
        "",
        "TD {",
        "padding-left: 3px;",
        "padding-right: 3px;",
        "padding-top: 1px;",
        "padding-bottom: 2px;",
        "font-size: 90%;",
        "background-color: #EEEEEE;",
        "vertical-align: top;",
        "}",
        "",
        "TD.clear {",
        "background: transparent;",
        "}",
        "",
        "TD.error {",
        "background-color: #FFEEEE;",
        "}",
        "",
        "TH.error {",
        "background-color: #FFCCCC;",
        "}",
        "",
        "TH.clear {",
        "background: transparent;",
        "}",
    };
    // The sheet gets no line end after its last line; Document adds one when it joins its items.
    return Lines.join(kCrLf);
}

THtmlReport::THtmlReport(QString Title)
    : FTitle(std::move(Title))
{
}

void THtmlReport::Clear()
{
    // FCells is reset with the body, so Show's size check counts only the lines now held. The
    // attached files and FLargeAccepted stay as they are.
    FBody.clear();
    FCells = 0;
}

void THtmlReport::Add(const QString& Str)
{
    FBody.append(Str);
    // Cells are counted as each line arrives, so Show needs no rescan. A tag split over two Add
    // calls ("<t", then "d>") is not counted.
    FCells += CellsOpened(Str);
}

void THtmlReport::AddStream(const QString& Name, const std::shared_ptr<IStream>& Stream)
{
    if (!IsPlainFileName(Name))
        throw Exception(QStringLiteral("Invalid name of a report file: \"%1\"").arg(Name));
    for (THtmlReportFile& File : FFiles)
        if (File.Name.compare(Name, Qt::CaseInsensitive) == 0) {
            // The entry is changed in place, so it keeps its position and its first letter case.
            // Adding "A.PNG" after "a.png" keeps the name "a.png" and gives it the new data.
            File.Data = Stream;
            return;
        }
    FFiles.push_back({Name, Stream});
}

void THtmlReport::AddIcon(const QString& Name, int IconIndex)
{
    // Without AplikRes or its image list the PNG stays empty, and an empty file is still attached
    // under Name.
    QByteArray Png;
    if (AplikRes && AplikRes->Images())
        Png = AplikRes->Images()->GetImage(IconIndex);
    AddStream(Name, std::make_shared<TStreamAdapter2>(std::make_shared<TMemoryStream>(Png)));
}

void THtmlReport::AddIcon(const QString& Name, TBtnImageList* Images, int IconIndex)
{
    (void)Images;
    AddIcon(Name, IconIndex);
}

void THtmlReport::AddIcon(const QString& Name, const QImage& Bitmap)
{
    // The image goes to the encoder as it is, so that a PNG keeps its transparency.
    TGdiPicture Picture;
    Picture.LoadFromImage(Bitmap, itPng);
    // The suffix picks the target kind, ignoring case, so "logo.JPG" gives itJpeg and is saved at
    // quality 85.
    Picture.Convert(PictureTypeFromExt(QLatin1Char('.') + QFileInfo(Name).suffix()), 85);
    AddStream(Name, Picture.SaveToStream());
}

void THtmlReport::AddPicture(const QString& Name, const std::shared_ptr<IPicture>& Picture)
{
    // A null picture attaches a null stream, which Show writes as an empty file.
    AddStream(Name, Picture ? Picture->SaveToStream() : nullptr);
}

QByteArray THtmlReport::Document() const
{
    // An empty body adds an empty item, which still leaves one blank line between <body> and
    // </body>. The title is HTML-encoded.
    const QStringList Items = {
        QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">"),
        QStringLiteral("<html>"),
        QStringLiteral("<head>"),
        QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html;charset=windows-1250\">"),
        QStringLiteral("<meta http-equiv=\"Content-Language\" content=\"cs\">"),
        QStringLiteral("<meta name=\"GENERATOR\" content=\"Orvinel HtmlReport @2004\">"),
        QStringLiteral("<style type=\"text/css\">"),
        HtmlReportCss(),
        QStringLiteral("</style>"),
        QStringLiteral("<title>") + HtmlEncode(FTitle) + QStringLiteral("</title>"),
        QStringLiteral("</head>"),
        QStringLiteral("<body>"),
        FBody.isEmpty() ? QString() : FBody.join(kCrLf) + kCrLf,
        QStringLiteral("</body>"),
        QStringLiteral("</html>"),
    };
    return EncodeDocument(Items.join(kCrLf) + kCrLf);
}

void THtmlReport::SaveToFile(const QString& FileName) const
{
    ExportFileWhole(FileName, Document());
}

QString THtmlReport::DocumentName() const
{
    // The number depends on the title alone, so equal titles give equal document names.
    return QStringLiteral("Report") + QString::number(StrElfHash(FTitle)) + QStringLiteral(".htm");
}

QString THtmlReport::AttachTableImage(const QString& Base, const QImage& Image)
{
    // Straight to PNG: the icons keep their transparency.
    TGdiPicture Picture;
    Picture.LoadFromImage(Image, itPng);
    const QByteArray Png = StreamBytes(Picture.SaveToStream(), kMaxFileBytes);
    // Names are tried in turn: Base.png, then Base_2.png, Base_3.png and so on. A taken name whose
    // file has the same bytes is reused, and a taken name with other bytes moves on to the next
    // number. FFiles is finite, so a free name is always reached.
    for (int Number = 1;; ++Number) {
        const QString Name = Base + (Number == 1 ? QString() : QLatin1Char('_') + QString::number(Number))
            + QStringLiteral(".png");
        const auto Found = std::find_if(FFiles.begin(), FFiles.end(), [&](const THtmlReportFile& File) {
            return File.Name.compare(Name, Qt::CaseInsensitive) == 0;
        });
        if (Found == FFiles.end()) {
            AddStream(Name, std::make_shared<TStreamAdapter2>(std::make_shared<TMemoryStream>(Png)));
            return Name;
        }
        if (StreamBytes(Found->Data, kMaxFileBytes) == Png)
            return Found->Name;
    }
}

void THtmlReport::AddTreeTable(TcrCustomTreeView& Tree, const THRGetCellValueEvent& OnGetCellValue)
{
    Add(QStringLiteral("<table align=\"center\" width=\"100%\">"));
    TcrTreeViewHeader& Header = Tree.Header();
    // A tree without columns shows one unnamed column, which its events know as -1.
    std::vector<int> Columns;
    for (int Column : Header.ColumnsInOrder())
        if (Header.Column(Column).Visible())
            Columns.push_back(Column);
    if (Header.Count() == 0)
        Columns.push_back(-1);
    // Column -1 is not a valid header column, so it aligns left.
    const auto Alignment = [&](int Column) {
        return AlignmentWord(Header.IsValidColumn(Column) ? Header.Column(Column).Alignment() : taLeftJustify);
    };

    // Every image is drawn at this size, with 16 by 16 used when the tree's own icon size is
    // invalid.
    const QSize IconSize = Tree.iconSize().isValid() ? Tree.iconSize() : QSize(16, 16);
    // The header row needs real columns, because a column-less tree has no caption to show.
    if (Header.Options().Contains(hoVisible) && Header.Count() > 0) {
        Add(QStringLiteral("<tr>"));
        for (int Column : Columns) {
            Add(QStringLiteral("<th align=\"") + Alignment(Column) + QStringLiteral("\">"));
            const TVtColumn& Caption = Header.Column(Column);
            const QIcon Icon = Header.Images && Caption.ImageIndex() >= 0 ? Header.Images(Caption.ImageIndex()) : QIcon();
            if (!Icon.isNull()) {
                const QString Name =
                    AttachTableImage(QStringLiteral("img") + QString::number(Column), Icon.pixmap(IconSize).toImage());
                // A glyph left or right of the caption sets the image's align; any other layout
                // leaves the align value empty.
                const QString Placement = Caption.Layout() == blGlyphLeft  ? QStringLiteral("left")
                                        : Caption.Layout() == blGlyphRight ? QStringLiteral("right")
                                                                           : QString();
                Add(QStringLiteral("<img src=\"") + Name + QStringLiteral("\" alt=\"") + Name
                    + QStringLiteral("\" align=\"") + Placement + QStringLiteral("\">"));
            }
            Add(HtmlEncode(Caption.Text()) + QStringLiteral("</th>"));
        }
        Add(QStringLiteral("</tr>"));
    }

    // One file per image of a list, whichever cells show it.
    std::map<std::pair<int, int>, QString> Attached;
    const auto ImageLine = [&](TVtNode Node, int Column, TVtImageKind Kind) {
        const auto& Images = Kind == ikState ? Tree.StateImages
                           : Kind == ikState2 ? Tree.StateImages2
                                              : Tree.Images;
        if (!Images)
            return;
        const int Index = Tree.GetNodeImageIndex(Node, Column, Kind);
        if (Index < 0)
            return;
        QString& Name = Attached[{int(Kind), Index}];
        if (Name.isEmpty()) {
            const QIcon Icon = Images(Index);
            // A null icon leaves the cached name empty, so the next cell that uses it tries again.
            if (Icon.isNull())
                return;
            const QString Base = (Kind == ikState    ? QStringLiteral("imgsi")
                                  : Kind == ikState2 ? QStringLiteral("imgsi2")
                                                     : QStringLiteral("img"))
                + QString::number(Index);
            Name = AttachTableImage(Base, Icon.pixmap(IconSize).toImage());
        }
        Add(QStringLiteral("<img src=\"") + Name + QStringLiteral("\" alt=\"") + Name
            + QStringLiteral("\" align=\"left\">"));
    };

    TVtNodeStore& Nodes = Tree.Store();
    for (TVtNode Node = Nodes.GetFirstVisible(); Node; Node = Nodes.GetNextVisible(Node)) {
        const std::uint32_t Row = Nodes.Index(Node);
        Add(QStringLiteral("<tr>"));
        for (int Column : Columns) {
            Add(QStringLiteral("<td align=\"") + Alignment(Column) + QStringLiteral("\">"));
            ImageLine(Node, Column, ikNormal);
            ImageLine(Node, Column, ikState);
            ImageLine(Node, Column, ikState2);
            // Text is HTML-encoded before OnGetCellValue, so the handler gets HTML and may return
            // HTML.
            QString Text = HtmlEncode(Tree.DoGetText(Node, Column, ttNormal));
            if (OnGetCellValue)
                OnGetCellValue(*this, Row, Column, Text);
            const TVtCellLook Look = Tree.GetNodePaitText(Node, Column, ttNormal);
            // The text is wrapped in the colour the tree paints it in. Of the lines that make up
            // this cell, only the "<td" line opens a cell, so FCells counts each cell once.
            Add(QStringLiteral("<font color=\"") + ColorToHtml(Look.Color) + QStringLiteral("\">"));
            Add(Text + QStringLiteral("</font></td>"));
        }
        Add(QStringLiteral("</tr>"));
    }
    Add(QStringLiteral("</table>"));
}

namespace {

// The running total of one browser column.
struct TColumnTotal
{
    TAgregationType Agregation = agList;
    TidaFieldType DataType = idaUnknown;
    double Sum = 0;
    double Min = 1e12;
    double Max = -1e12;
    int Count = 0;  // values taken
    bool Failed = false;

    // agList and agCase need no values; every other aggregation reads each row's value.
    bool NeedsValue() const { return Agregation != agList && Agregation != agCase; }

    // Take throws instead of adding, and the caller then marks the column Failed. NaN and
    // infinities are refused, so Sum only ever gets finite numbers.
    void Take(const TidaValue& Value)
    {
        // A null has no number to add: the column's total fails as for any other such value.
        if (Value.IsNull())
            throw Exception("null value");
        const double Number = Value.AsDouble();
        if (!std::isfinite(Number))
            throw Exception("not a number");
        Sum += Number;
        Min = std::min(Min, Number);
        Max = std::max(Max, Number);
        ++Count;
    }

    // Date and time fields hold TDateTime numbers, so their extremes are shown as dates or times.
    // Other types are shown as numbers with 3 decimals.
    QString Extreme(double Value) const
    {
        switch (DataType) {
        case idaDate:
            return DateToStr(TDateTime(Value));
        case idaTime:
            return TimeToStr(TDateTime(Value));
        case idaDateTime:
            return DateTimeToStr(TDateTime(Value));
        default:
            return FormatNumber(Value, 3, false);
        }
    }

    // The totals cell's HTML.
    QString Html() const
    {
        // A failure outranks every aggregation. Count is above 0 whenever agAve divides. For
        // values 2, 4 and 9, the sum is 15, the average 5 and the interval "2 - 9" (as
        // FormatNumber writes them).
        if (Failed)
            return QStringLiteral("<font color=\"#FF0000\">Chyba!</font>");
        if (Count == 0)
            return QString();
        switch (Agregation) {
        case agSum:
            return HtmlEncode(FormatNumber(Sum, 3, false));
        case agMin:
            return HtmlEncode(Extreme(Min));
        case agMax:
            return HtmlEncode(Extreme(Max));
        case agAve:
            return HtmlEncode(FormatNumber(Sum / Count, 3, false));
        case agInterval:
            return HtmlEncode(Extreme(Min) + QStringLiteral(" - ") + Extreme(Max));
        default:
            return QString();
        }
    }
};

}  // namespace

bool THtmlReport::AddBrowserTable(
    TidaBrowser& Browser, bool Numbered, const THRGetCellValueEvent& OnGetCellValue)
{
    const std::shared_ptr<IidaDataSource>& Source = Browser.DataSource();
    // With no data source, nothing is added and the call counts as done.
    if (!Source)
        return true;
    TcrTreeViewHeader& Header = Browser.Header();
    const int RecordCount = Source->GetRecordCount();
    // The product is taken in double, so it cannot overflow int. It counts every header column,
    // hidden ones too. For example, 2 000 records times 30 columns gives 60 000, which asks.
    if (double(RecordCount) * Header.Count() > kLargeTableCells && !FLargeAccepted) {
        if (!MessageQuestion(SLargeReportQuestion))
            return false;
        FLargeAccepted = true;
    }

    // The level is sized by the record count, and each written row is one step.
    TProgressLevel Level(pmProgress, RecordCount, QStringLiteral("Připravuji seznam"));
    Add(QStringLiteral("<table>"));
    const int FieldCount = Source->GetFieldCount();
    std::vector<int> Columns;
    // Columns past the source's fields are left out, as they have no value to show.
    for (int Column : Header.ColumnsInOrder())
        if (Column < FieldCount && Header.Column(Column).Visible())
            Columns.push_back(Column);

    Add(QStringLiteral("<tr>"));
    if (Numbered)
        Add(QStringLiteral("<th>č.</th>"));
    for (int Column : Columns) {
        const TVtColumn& Col = Header.Column(Column);
        Add(QStringLiteral("<th width=\"%1\" align=\"%2\">").arg(Col.Width()).arg(AlignmentWord(Col.Alignment()))
            + HtmlEncode(Col.Text()) + QStringLiteral("</th>"));
    }
    Add(QStringLiteral("</tr>"));

    // Totals are kept per field name, so two columns of one field share theirs.
    const TWizardFields& Wizards = Browser.Wizards();
    std::map<QString, TColumnTotal> Totals;
    for (int Column : Columns) {
        const QString FieldName = Source->GetFields(Column).Name;
        TColumnTotal& Total = Totals[FieldName];
        Total.DataType = Source->GetFields(Column).DataType;
        // A column without a wizard entry keeps agList, so it gets no total.
        if (Column < int(Wizards.size()))
            Total.Agregation = Wizards[std::size_t(Column)].Agregation;
    }

    // The release guard calls RecordNull on the buffer on every exit, including exceptions thrown
    // by Add or the source.
    QByteArray Buffer(Source->GetRecordSize(), '\0');
    struct TReleaseRecord
    {
        IidaDataSource& Source;
        QByteArray& Buffer;
        ~TReleaseRecord() { Source.RecordNull(Buffer.data()); }
    } Release {*Source, Buffer};

    std::uint32_t Rows = 0;
    bool Interrupted = false;
    // RecordRead fills the buffer with the current record. Next returning false ends the loop
    // after that row.
    Source->First();
    while (Source->RecordRead(Buffer.data(), Browser.WithBlobs())) {
        Add(QStringLiteral("<tr>"));
        ++Rows;
        if (Numbered)
            Add(QStringLiteral("<th valign=\"top\">") + QString::number(Rows) + QStringLiteral("</th>"));
        for (int Column : Columns) {
            const TVtColumn& Col = Header.Column(Column);
            Add(QStringLiteral("<td align=\"") + AlignmentWord(Col.Alignment()) + QStringLiteral("\" valign=\"top\">"));
            QString Text = HtmlEncode(Source->GetValueAsString(Buffer.constData(), Column));
            if (OnGetCellValue)
                OnGetCellValue(*this, Rows, Column, Text);
            Add(Text + QStringLiteral("</td>"));
            TColumnTotal& Total = Totals[Source->GetFields(Column).Name];
            // Once a column has failed, its values are no longer read.
            if (Total.Failed || !Total.NeedsValue())
                continue;
            try {
                Total.Take(Source->GetValue(Buffer.constData(), Column));
            } catch (const std::exception&) {
                Total.Failed = true;
            }
        }
        Add(QStringLiteral("</tr>"));
        ProgressStep(1, false);
        // Cancel is checked after the row is complete, so the row in progress stays in the table.
        if (ProgressCanceled()) {
            Interrupted = true;
            break;
        }
        if (!Source->Next())
            break;
    }

    // A single row gets no totals row. The number column's cell reads "Celkem".
    if (Rows > 1) {
        Add(QStringLiteral("<tr>"));
        if (Numbered)
            Add(QStringLiteral("<th>Celkem</th>"));
        for (int Column : Columns)
            Add(QStringLiteral("<th align=\"") + AlignmentWord(Header.Column(Column).Alignment())
                + QStringLiteral("\">") + Totals[Source->GetFields(Column).Name].Html() + QStringLiteral("</th>"));
        Add(QStringLiteral("</tr>"));
    }
    Add(QStringLiteral("</table>"));
    if (Interrupted)
        Add(QStringLiteral("<p><b>Přerušeno uživatelem!</b></p>"));
    return true;
}

void THtmlReport::Show()
{
    // An empty body shows only the message; no folder is made.
    if (FBody.isEmpty()) {
        MessageInfo(SEmptyReport);
        return;
    }
    // FCells includes browser tables that were already accepted, and FLargeAccepted then skips a
    // second question.
    if (FCells > kLargeTableCells && !FLargeAccepted) {
        if (!MessageQuestion(SLargeReportQuestion))
            return;
        FLargeAccepted = true;
    }
    // A folder of its own for every preview: two reports, or two programs showing a report of
    // the same title, never meet, and nothing already there is overwritten.
    const QString Folder = MakePreviewFolder(ProgramTempDirectory());
    const QDir Dir(Folder);
    // An attached file with the same name as the document would make WriteNewFile fail, and the
    // catch below then cleans up.
    const QString DocumentFile = Dir.filePath(DocumentName());
    QStringList Written;
    QStringList FileNames;
    // Only files that were actually written are removed, and failures are only logged. rmdir
    // removes the folder only once it is empty.
    const auto RemoveAll = [&] {
        for (const QString& FileName : Written)
            if (!QFile::remove(FileName))
                WriteLogFmt(mtWrn, SDeleteTempFileFailed, {QStringLiteral("THtmlReport"), FileName});
        if (!QDir().rmdir(Folder))
            WriteLogFmt(mtWrn, SDeleteTempFileFailed, {QStringLiteral("THtmlReport"), Folder});
    };
    try {
        WritePreviewFile(DocumentFile, Document());
        Written << DocumentFile;
        // FileNames lists the written attachments in attach order for the dialog.
        for (const THtmlReportFile& File : FFiles) {
            const QString FileName = Dir.filePath(File.Name);
            WritePreviewFile(FileName, StreamBytes(File.Data, kMaxFileBytes));
            Written << FileName;
            FileNames << File.Name;
        }
        THtmlReportDlg::Execute(FTitle, DocumentFile, FileNames);
    } catch (...) {
        RemoveAll();
        throw;
    }
    RemoveAll();
}
