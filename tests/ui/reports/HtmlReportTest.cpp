/*
 * Tests THtmlReport, which collects HTML lines and attached files into a Windows-1250 document
 * with CRLF line ends, together with the preview dialog THtmlReportDlg that shows, saves and
 * prints such a report. The table tests build either a tree (TTownTree) or a database browser over
 * the message log (HtmlReportTables, built on TNexusLogFixture). They compare the body that comes
 * out with a fixture file or check its last lines. Message boxes go through SetMessagePresenter
 * into Boxes and are answered with Answer, so a test can count the questions asked and decline
 * large reports. Printing tests write PDF files and inspect them with the poppler tools pdfimages
 * and pdftotext.
 */
#include "ui/reports/HtmlReport.h"

#include "foundation/DateTime.h"
#include "foundation/Hashes.h"
#include "foundation/Log.h"
#include "foundation/ProgramPaths.h"
#include "foundation/TextForms.h"
#include "foundation/Tokens.h"
#include "tests/data/nexus/TNexusTableFixture.h"
#include "tests/support/TestSupport.h"
#include "ui/browser/TidaBrowser.h"
#include "ui/forms/Messages.h"
#include "ui/pictures/GdiPicture.h"
#include "ui/reports/HtmlReportDlg.h"
#include "ui/reports/Progress.h"

#include "tests/ui/PictureFixtures.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Reads the whole stream from its start, so the result does not depend on where the stream was
// left.
QByteArray BytesOf(const std::shared_ptr<IStream>& Stream)
{
    QByteArray Bytes(static_cast<qsizetype>(Stream->GetSize()), Qt::Uninitialized);
    Stream->SetPosition(0);
    Stream->Read(Bytes.data(), Bytes.size());
    return Bytes;
}

std::shared_ptr<IStream> StreamOf(const QByteArray& Bytes)
{
    return std::make_shared<TStreamAdapter2>(std::make_shared<TMemoryStream>(Bytes));
}

// The fixed head that every document starts with; the style sheet from HtmlReportCss follows it,
// then the title.
const QByteArray kHead =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\r\n"
    "<html>\r\n"
    "<head>\r\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html;charset=windows-1250\">\r\n"
    "<meta http-equiv=\"Content-Language\" content=\"cs\">\r\n"
    "<meta name=\"GENERATOR\" content=\"Orvinel HtmlReport @2004\">\r\n"
    "<style type=\"text/css\">\r\n";

TEST(HtmlReportTest, DocumentIsWindows1250WithCrLf)
{
    // The title and body hold Czech letters and '<&">', so the expected bytes show both the
    // code-page encoding and the HTML escaping. A character the code page lacks, Ω, becomes the
    // numeric reference &#937;.
    THtmlReport Report(QString::fromUtf8("Přehled uživatelů"));
    Report.Add("<h1>" + HtmlEncode(QString::fromUtf8("Jméno <&\"> Ω")) + "</h1>");
    Report.Add("<p>druhý</p>");
    // Each added line ends with CRLF, and one more empty line comes before '</body>'.
    const QByteArray Expected = kHead + HtmlReportCss().toLatin1() + "\r\n"
        "</style>\r\n"
        "<title>P\xF8" "ehled u\x9Eivatel\xF9</title>\r\n"
        "</head>\r\n"
        "<body>\r\n"
        "<h1>Jm\xE9no &lt;&amp;&quot;&gt; &#937;</h1>\r\n"
        "<p>druh\xFD</p>\r\n"
        "\r\n"
        "</body>\r\n"
        "</html>\r\n";
    EXPECT_EQ(Report.Document(), Expected);

    QTemporaryDir Dir;
    const QString FileName = Dir.filePath("report.htm");
    // SaveToFile writes exactly the bytes that Document returns.
    Report.SaveToFile(FileName);
    QFile File(FileName);
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    EXPECT_EQ(File.readAll(), Expected);

    // Clear empties only the body; the head and the title stay.
    Report.Clear();
    EXPECT_TRUE(Report.Document().endsWith("<body>\r\n\r\n</body>\r\n</html>\r\n"));
}

TEST(HtmlReportTest, StyleSheetRules)
{
    const QString Css = HtmlReportCss();
    // The style sheet uses CRLF throughout and never holds two empty lines in a row.
    EXPECT_TRUE(Css.startsWith("BODY {\r\nfont-family: Tahoma, Arial \r\nCE, Arial, Sans-serif;\r\n"));
    for (const char* Rule : {"TD.clear {\r\nbackground: transparent;\r\n}", "TD.error {\r\nbackground-color: #FFEEEE;\r\n}",
             "TH.error {\r\nbackground-color: #FFCCCC;\r\n}"}) {
        SCOPED_TRACE(Rule);
        EXPECT_TRUE(Css.contains(Rule));
    }
    EXPECT_TRUE(Css.endsWith("TH.clear {\r\nbackground: transparent;\r\n}"));
    EXPECT_FALSE(Css.contains("\r\n\r\n\r\n"));
}

TEST(HtmlReportTest, AttachedNamesAreUniqueIgnoringCase)
{
    THtmlReport Report("R");
    Report.AddStream("img1.png", StreamOf("first"));
    Report.AddStream("img2.png", StreamOf("other"));
    // A name that differs only in case replaces the earlier file in place: the entry keeps the
    // first spelling 'img1.png' and its slot, but takes the new data.
    Report.AddStream("IMG1.PNG", StreamOf("second"));
    ASSERT_EQ(Report.Files().size(), 2u);
    EXPECT_EQ(Report.Files()[0].Name, "img1.png");
    EXPECT_EQ(BytesOf(Report.Files()[0].Data), "second");
    Report.Clear();
    EXPECT_EQ(Report.Files().size(), 2u);  // clearing the body keeps the files
}

TEST(HtmlReportTest, PicturesAndBitmapsAreAttachedEncoded)
{
    THtmlReport Report("R");
    const QByteArray Jpeg = EncodeImage(MarkedImage(16, 8), "jpeg");
    auto Picture = std::make_shared<TGdiPicture>();
    Picture->LoadFromStream(StreamOf(Jpeg));
    // A picture attached by AddPicture keeps its JPEG bytes unchanged. Icons are encoded in the
    // format their extension names, as their leading bytes show.
    Report.AddPicture("photo.jpg", Picture);
    Report.AddIcon("icon.png", MarkedImage(4, 4));
    Report.AddIcon("icon.jpg", MarkedImage(4, 4));
    ASSERT_EQ(Report.Files().size(), 3u);
    EXPECT_EQ(BytesOf(Report.Files()[0].Data), Jpeg);
    EXPECT_TRUE(BytesOf(Report.Files()[1].Data).startsWith("\x89PNG"));
    EXPECT_TRUE(BytesOf(Report.Files()[2].Data).startsWith("\xFF\xD8"));
}

TEST(HtmlReportTest, ColorToHtml)
{
    // ColorToHtml writes lowercase '#rrggbb' whatever the colour's spec: HSV hue 120 at full
    // saturation and value gives #00ff00.
    const std::pair<QColor, const char*> Cases[] = {
        {QColor(255, 0, 0), "#ff0000"},
        {QColor(1, 2, 171), "#0102ab"},
        {QColor(Qt::white), "#ffffff"},
        {QColor::fromHsv(120, 255, 255), "#00ff00"},
    };
    for (const auto& [Color, Expected] : Cases) {
        SCOPED_TRACE(Expected);
        EXPECT_EQ(ColorToHtml(Color), Expected);
    }
}

TEST(HtmlReportTest, FileNamesMustStayInTheirFolder)
{
    THtmlReport Report("R");
    // Empty names, '.', '..', names that climb to a parent, names with either kind of separator,
    // and absolute paths all throw, and none of them is attached.
    for (const char* Name : {"", ".", "..", "../x.png", "a/b.png", "a\\b.png", "/tmp/x.png"}) {
        SCOPED_TRACE(Name);
        EXPECT_THROW(Report.AddStream(Name, StreamOf("x")), Exception);
    }
    EXPECT_TRUE(Report.Files().empty());
}

// The permission bits of the file Name.
mode_t ModeOf(const QString& Name)
{
    struct stat Status
    {
    };
    EXPECT_EQ(::stat(QFile::encodeName(Name).constData(), &Status), 0) << Name.toStdString();
    // A failed stat is reported as a test failure, and the function then returns the masked bits
    // of the zero-initialised struct, that is 0.
    return Status.st_mode & 07777;
}

// A saved report is the user's file: it keeps the mode of the one it replaces; a failure is told
// in Czech, naming the file.
TEST(HtmlReportTest, ASavedReportKeepsTheModeOfTheFileItReplacesAndAFailureIsToldInCzech)
{
    QTemporaryDir Dir;
    THtmlReport Report("R");
    Report.Add("x");
    const QString Missing = Dir.filePath("missing/report.htm");
    // Saving into a folder that does not exist throws EStreamError, with a Czech message that
    // names the full path.
    try {
        Report.SaveToFile(Missing);
        ADD_FAILURE() << "saved";
    } catch (const EStreamError& Error) {
        EXPECT_EQ(Error.Message(), QStringLiteral("Soubor „%1“ nelze uložit: složka neexistuje.").arg(Missing));
    }

    const QString Shared = Dir.filePath("report.htm");
    {
        QFile Old(Shared);
        ASSERT_TRUE(Old.open(QIODevice::WriteOnly));
        Old.write("starý");
    }
    // An existing file of mode 0644 is overwritten: the saved report must keep 0644 and hold
    // exactly the document.
    ASSERT_EQ(::chmod(QFile::encodeName(Shared).constData(), 0644), 0);
    Report.SaveToFile(Shared);
    EXPECT_EQ(ModeOf(Shared), mode_t(0644));
    QFile Saved(Shared);
    ASSERT_TRUE(Saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(Saved.readAll(), Report.Document());
}

QByteArray FixtureBytes(const QString& Name)
{
    // HTML_FIXTURE_DIR must be a string literal, because it is joined to the '/' by literal
    // concatenation.
    QFile File(QStringLiteral(HTML_FIXTURE_DIR "/") + Name);
    EXPECT_TRUE(File.open(QIODevice::ReadOnly)) << Name.toStdString();
    return File.readAll();
}

// The body of a document: the bytes between "<body>" and "</body>".
QByteArray BodyOf(const QByteArray& Document)
{
    // From skips the 8 characters of '<body>' plus CRLF. Without such a line, indexOf gives -1 and
    // From becomes 7.
    const qsizetype From = Document.indexOf("<body>\r\n") + 8;
    return Document.mid(From, Document.indexOf("</body>") - From);
}

QIcon SolidIcon(const QColor& Color)
{
    QPixmap Pixmap(16, 16);
    Pixmap.fill(Color);
    return QIcon(Pixmap);
}

// Two towns with their districts; the second town is collapsed. Column "Počet" is moved before
// "Název", column "Skrytá" is hidden. Towns show image 1, districts image 2, Smíchov the state
// image 5; Brno's count is painted red.
class TTownTree : public TcrTreeView
{
public:
    TTownTree()
    {
        Store().SetNodeDataType<QString>();
        TcrTreeViewHeader& Columns = Header();
        Columns.AddColumn().SetText(QStringLiteral("Název <&\">"));
        TcrTreeViewColumn& Count = Columns.AddColumn();
        Count.SetText(QStringLiteral("Počet"));
        Count.SetAlignment(taRightJustify);
        Columns.AddColumn().SetText(QStringLiteral("Skrytá"));
        // The third column is hidden, and Count is moved to position 0 so it shows before the name
        // column.
        Columns.Column(2).SetVisible(false);
        Count.SetPosition(0);
        TVtHeaderOptions Options = Columns.Options();
        Options.Include(hoVisible);
        Columns.SetOptions(Options);

        // Praha is expanded and Brno is not, so Žabovřesky stays collapsed; the saved report later
        // leaves it out.
        const TVtNode Praha = Add(QStringLiteral("Praha <&\">"));
        Add(QStringLiteral("Karlín"), Praha);
        Add(QStringLiteral("Smíchov"), Praha);
        Store().SetExpanded(Praha, true);
        Add(QStringLiteral("Žabovřesky"), Add(QStringLiteral("Brno")));

        // Column 0 shows the name, column 1 its length in characters ('Brno' gives 4), and the
        // hidden column shows 'x'.
        OnGetText = [this](TVtNode Node, int Column, TVtTextType, QString& Text) {
            const QString& Name = NodeData<QString>(Node);
            Text = Column == 0 ? Name : Column == 1 ? QString::number(Name.size()) : QStringLiteral("x");
        };
        Images = [](int Index) { return SolidIcon(Index == 1 ? Qt::blue : Qt::green); };
        StateImages = [](int) { return SolidIcon(Qt::yellow); };
        // Only column 0 has images. Roots take normal image 1 and children normal image 2; Smíchov
        // alone takes state image 5. Every other kind and column leaves Index as it came.
        OnGetImageIndex = [this](TVtNode Node, TVtImageKind Kind, int Column, bool&, int& Index) {
            if (Column != 0)
                return;
            if (Kind == ikNormal)
                Index = Store().Parent(Node) ? 2 : 1;
            else if (Kind == ikState && NodeData<QString>(Node) == QStringLiteral("Smíchov"))
                Index = 5;
        };
        // Every cell gets a colour, black unless it is Brno's count, which is red.
        OnPaintText = [this](TVtNode Node, int Column, TVtTextType, TVtCellLook& Look) {
            Look.Color = Column == 1 && NodeData<QString>(Node) == QStringLiteral("Brno") ? QColor(Qt::red)
                                                                                        : QColor(Qt::black);
        };
    }

private:
    // Adds a child under Parent, or a root when Parent is null, and stores Name as the node's
    // data.
    TVtNode Add(const QString& Name, TVtNode Parent = TVtNode())
    {
        const TVtNode Node = AddChild(Parent);
        NodeData<QString>(Node) = Name;
        return Node;
    }
};

// Reports over the message log table; messages are shown as boxes that the test answers.
class HtmlReportTables : public TNexusLogFixture
{
protected:
    void SetUp() override
    {
        TNexusLogFixture::SetUp();
        // Every message is recorded in Boxes and answered with Answer instead of opening a window.
        SetMessagePresenter([this](TAniDialogType, TMsgAlign, const QString&, const QString& Text, int) {
            Boxes << Text;
            return Answer;
        });
    }
    void TearDown() override
    {
        // The presenter and the progress factory are reset before the browser and the fixture go,
        // so later tests get the defaults back.
        SetMessagePresenter({});
        SetProgressWindowFactory({});
        Browser.reset();
        TNexusLogFixture::TearDown();
    }

    // Log records 1 .. Count, record 2 with markup characters in its message; a browser over
    // them: numbers summed, message types averaged, projects summed (not numbers), threads as
    // an interval, the earliest time; the module column hidden, the message column wide.
    void OpenBrowser(int Count)
    {
        // One record is looked up and its message rewritten with '<&">' and Czech letters, so the
        // report's escaping is exercised.
        AddLog(*FTable, 1, Count);
        if (Count >= 2) {
            TRecords Rec(*FTable, 1);
            FTable->SetValue(Rec.Data(), "Number", 2);
            ASSERT_TRUE(FTable->RecordFind(Rec.Data(), true, 1));
            FTable->SetValue(Rec.Data(), "Msg", QStringLiteral("Chyba <&\"> v č. 2"));
            ASSERT_TRUE(FTable->RecordWrite(Rec.Data()));
        }
        Browser = std::make_unique<TidaBrowser>();
        TWizardFields Wizards(LogFields().size());
        Wizards[0].Agregation = agSum;
        Wizards[2].Agregation = agAve;
        Wizards[3].Agregation = agSum;
        Wizards[4].Agregation = agInterval;
        Wizards[5].Agregation = agMin;
        Browser->Activate(FTable, Wizards);
        TcrTreeViewHeader& Header = Browser->Header();
        // The expected fixture depends on this exact layout: column 1 hidden, columns 0, 2 and 4
        // right-aligned, column 6 widened and moved to position 1.
        Header.Column(1).SetVisible(false);
        for (int Column : {0, 2, 4})
            Header.Column(Column).SetAlignment(taRightJustify);
        Header.Column(6).SetWidth(200);
        Header.Column(6).SetPosition(1);
    }

    std::unique_ptr<TidaBrowser> Browser;
    QStringList Boxes;
    TModalResult Answer = mrYes;
};

TEST_F(HtmlReportTables, TreeAndBrowserTablesAsTheFixtureHasThem)
{
    OpenBrowser(3);
    TTownTree Tree;
    THtmlReport Report(QStringLiteral("Tabulky"));
    Report.Add(QStringLiteral("<h2>Města</h2>"));
    // The cell callback may rewrite the text of any cell. Here row 1, column 0 is wrapped in <i>,
    // and the fixture holds that markup.
    Report.AddTreeTable(Tree, [](IHtmlReport&, std::uint32_t Row, int Column, QString& Text) {
        if (Row == 1 && Column == 0)
            Text = QStringLiteral("<i>") + Text + QStringLiteral("</i>");
    });
    Report.Add(QStringLiteral("<h2>Zprávy</h2>"));
    EXPECT_TRUE(Report.AddBrowserTable(*Browser, true, nullptr));
    // The body is compared byte for byte with ReportTables.htm, so any change to layout, escaping
    // or encoding shows up here.
    EXPECT_EQ(BodyOf(Report.Document()), FixtureBytes(QStringLiteral("ReportTables.htm")));

    QStringList Names;
    for (const THtmlReportFile& File : Report.Files())
        Names << File.Name;
    // Each image is attached once, in the order the tables first use it: normal images as imgN.png
    // and state images as imgsiN.png.
    EXPECT_EQ(Names, QStringList({"img1.png", "img2.png", "imgsi5.png"}));
    EXPECT_TRUE(BytesOf(Report.Files()[0].Data).startsWith("\x89PNG"));
    EXPECT_TRUE(Boxes.isEmpty());
}

TEST_F(HtmlReportTables, TotalsRowOnlyForMoreThanOneRow)
{
    // For Count 1 the body has a header and one row, that is 2 <tr>. For Count 2 it has two rows
    // and a totals row, 4 <tr>, and the summed number is 1 + 2 = 3.
    for (int Count : {1, 2}) {
        SCOPED_TRACE(Count);
        FTable->Clear();
        OpenBrowser(Count);
        THtmlReport Report("R");
        EXPECT_TRUE(Report.AddBrowserTable(*Browser, false, nullptr));
        const QString Body = Report.Body().join(QLatin1Char('\n'));
        EXPECT_EQ(Body.contains(QStringLiteral("<th align=\"right\">3</th>")), Count == 2);
        EXPECT_EQ(Body.count(QStringLiteral("<tr>")), Count == 1 ? 2 : 4);
        EXPECT_FALSE(Body.contains(QStringLiteral("<th>č.</th>")));
    }
}

TEST_F(HtmlReportTables, TotalsKeepFullPrecisionAndShowDatesAsDates)
{
    const TidaFields Fields {TidaField::Make("Id", "", idaInt32, 0, fmData, "Id"),
        TidaField::Make("Amount", "", idaDouble, 0, fmData, "Částka"),
        TidaField::Make("Day", "", idaDate, 0, fmData, "Den"),
        TidaField::Make("Hour", "", idaTime, 0, fmData, "Hodina")};
    auto Table = FDatabase->TableOpen("Amounts", "", Fields,
        {TidaIndex::Make("Id", "Id", "Id", true, true, false, false)}, TidaTableInfo(), {ooCanCreate}, {}, {});
    ASSERT_TRUE(Table) << FDatabase->GetLastErrorText().toStdString();
    // Ten amounts of 0.0004; the days run back from 10 May, the hours forward from 8:00.
    TRecords Recs(*Table, 10);
    for (int Id = 0; Id < 10; ++Id) {
        Table->SetValue(Recs.At(Id), "Id", Id);
        Table->SetValue(Recs.At(Id), "Amount", 0.0004);
        Table->SetValue(Recs.At(Id), "Day", TidaValue(EncodeDate(2024, 5, 10 - Id)));
        Table->SetValue(Recs.At(Id), "Hour", TidaValue(TDateTime((8 + Id) / 24.0 + 30 / 86400.0)));
    }
    ASSERT_TRUE(Table->RecordsAdd(Recs.Data(), Recs.Count()));
    TWizardFields Wizards(Fields.size());
    Wizards[1].Agregation = agSum;
    Wizards[2].Agregation = agMin;
    Wizards[3].Agregation = agMax;
    TidaBrowser Amounts;
    Amounts.Activate(Table, Wizards);
    THtmlReport Report("R");
    ASSERT_TRUE(Report.AddBrowserTable(Amounts, false, nullptr));
    const QStringList& Body = Report.Body();
    ASSERT_GE(Body.size(), 6);
    // The totals row is read from the body's tail: the four total cells sit just before the last
    // two lines. The Id column has no aggregate, so its cell is empty.
    EXPECT_EQ(Body.mid(Body.size() - 6, 4),
        QStringList({QStringLiteral("<th align=\"left\"></th>"),
            QStringLiteral("<th align=\"left\">") + FormatNumber(0.004, 3, false) + QStringLiteral("</th>"),
            QStringLiteral("<th align=\"left\">") + DateToStr(EncodeDate(2024, 5, 1)) + QStringLiteral("</th>"),
            QStringLiteral("<th align=\"left\">") + TimeToStr(TDateTime(17 / 24.0 + 30 / 86400.0))
                + QStringLiteral("</th>")}));
}

// A 16 x 16 icon, transparent but for a square in its middle.
QIcon HoleIcon(const QColor& Color)
{
    QImage Image(16, 16, QImage::Format_ARGB32);
    Image.fill(Qt::transparent);
    // The temporary QPainter finishes painting at the end of the statement, before the image is
    // turned into a pixmap.
    QPainter(&Image).fillRect(4, 4, 8, 8, Color);
    return QIcon(QPixmap::fromImage(Image));
}

TEST_F(HtmlReportTables, TreeImagesKeepTheirTransparencyAndTheSecondStateImageIsWritten)
{
    TTownTree Tree;
    Tree.Images = [](int) { return HoleIcon(Qt::blue); };
    Tree.StateImages2 = [](int) { return HoleIcon(Qt::magenta); };
    const auto Images = Tree.OnGetImageIndex;
    // Wraps the tree's image handler so that roots also get second state image 7. Both roots,
    // Praha and Brno, then show 'imgsi27.png'.
    Tree.OnGetImageIndex = [&](TVtNode Node, TVtImageKind Kind, int Column, bool& Ghosted, int& Index) {
        Images(Node, Kind, Column, Ghosted, Index);
        if (Kind == ikState2 && Column == 0 && !Tree.Store().Parent(Node))
            Index = 7;
    };
    THtmlReport Report(QStringLiteral("Města"));
    Report.AddTreeTable(Tree, nullptr);
    const QByteArray Body = BodyOf(Report.Document());
    EXPECT_EQ(Body.count("<img src=\"imgsi27.png\" alt=\"imgsi27.png\" align=\"left\">"), 2) << Body.constData();
    QStringList Names;
    for (const THtmlReportFile& File : Report.Files()) {
        SCOPED_TRACE(File.Name.toStdString());
        Names << File.Name;
        const QImage Image = QImage::fromData(BytesOf(File.Data), "PNG");
        ASSERT_FALSE(Image.isNull());
        if (File.Name.startsWith(QStringLiteral("imgsi5")))
            continue;  // the fixture's solid state image
        // Pixel (0,0) lies outside the 8 x 8 square painted at 4..11, so its alpha must stay 0;
        // pixel (8,8) lies inside and must be opaque.
        EXPECT_EQ(qAlpha(Image.pixel(0, 0)), 0) << "the corner stays transparent";
        EXPECT_EQ(qAlpha(Image.pixel(8, 8)), 255);
    }
    // The files come in the order the images are first met: Praha's normal and second state
    // images, then Karlín's normal image, then Smíchov's state image.
    EXPECT_EQ(Names, QStringList({"img1.png", "imgsi27.png", "img2.png", "imgsi5.png"}));

    // An image of another list, attached as PNG, keeps its transparency too.
    Report.AddIcon(QStringLiteral("hole.png"), HoleIcon(Qt::red).pixmap(16).toImage());
    const QImage Hole = QImage::fromData(BytesOf(Report.Files().back().Data), "PNG");
    ASSERT_FALSE(Hole.isNull());
    EXPECT_EQ(qAlpha(Hole.pixel(0, 0)), 0);
    EXPECT_EQ(Hole.pixelColor(8, 8), QColor(Qt::red));
}

// A value that cannot be added fails its column's total, a null value included: a calculated
// field without a procedure to compute it has no value.
TEST_F(HtmlReportTables, ANullValueInATotalledColumnFailsItsTotal)
{
    const TidaFields Fields {TidaField::Make("Id", "", idaInt32, 0, fmData, "Id"),
        TidaField::Make("Amount", "", idaDouble, 0, fmData, "Částka"),
        TidaField::Make("Share", "", idaDouble, 0, fmCalculated, "Podíl")};
    auto Table = FDatabase->TableOpen("Shares", "", Fields,
        {TidaIndex::Make("Id", "Id", "Id", true, true, false, false)}, TidaTableInfo(), {ooCanCreate}, {}, {});
    ASSERT_TRUE(Table) << FDatabase->GetLastErrorText().toStdString();
    TRecords Recs(*Table, 3);
    for (int Id = 0; Id < 3; ++Id) {
        Table->SetValue(Recs.At(Id), "Id", Id);
        Table->SetValue(Recs.At(Id), "Amount", 1.5);
    }
    ASSERT_TRUE(Table->RecordsAdd(Recs.Data(), Recs.Count()));
    // Whatever the aggregation of the Share column, which has no value, its total is the red
    // 'Chyba!' cell. The Amount total, 3 × 1.5 = 4.5, is unaffected.
    for (TAgregationType Agregation : {agSum, agMin, agMax, agAve, agInterval}) {
        SCOPED_TRACE(int(Agregation));
        TWizardFields Wizards(Fields.size());
        Wizards[1].Agregation = agSum;
        Wizards[2].Agregation = Agregation;
        TidaBrowser Shares;
        Shares.Activate(Table, Wizards);
        THtmlReport Report("R");
        ASSERT_TRUE(Report.AddBrowserTable(Shares, false, nullptr));
        const QStringList& Body = Report.Body();
        ASSERT_GE(Body.size(), 5);
        // The two total cells are the fourth-last and third-last lines of the body.
        EXPECT_EQ(Body.mid(Body.size() - 4, 2),
            QStringList({QStringLiteral("<th align=\"left\">") + FormatNumber(4.5, 3, false) + QStringLiteral("</th>"),
                QStringLiteral("<th align=\"left\"><font color=\"#FF0000\">Chyba!</font></th>")}));
    }
}

// Interrupts the run at its second step.
class TCancellingWindow : public TProgressWindow
{
public:
    void ProgressInit(TProgressMode, std::int64_t, const QString&, const TMarkup&) override { }
    void ProgressDone() override { }
    void ProgressMessage(const QString&) override { }
    void ProgressIncrement(std::int64_t, bool) override
    {
        // The second step cancels the running progress.
        if (++FSteps == 2)
            ProgressCancel();
    }

private:
    int FSteps = 0;
};

TEST_F(HtmlReportTables, AnInterruptedTableEndsWithTheRowsReadSoFar)
{
    OpenBrowser(5);
    SetProgressWindowFactory([] { return std::make_unique<TCancellingWindow>(); });
    THtmlReport Report("R");
    std::vector<std::uint32_t> Rows;
    // The callback notes each row at its first column, so Rows lists the rows written before the
    // cancel.
    EXPECT_TRUE(Report.AddBrowserTable(*Browser, true, [&](IHtmlReport&, std::uint32_t Row, int Column, QString&) {
        if (Column == 0)
            Rows.push_back(Row);
    }));
    EXPECT_EQ(Rows, std::vector<std::uint32_t>({1, 2}));
    const QStringList& Body = Report.Body();
    ASSERT_GE(Body.size(), 3);
    // After a cancel the table is still closed, and the totals cover the rows read so far; the
    // Czech note comes last.
    EXPECT_EQ(Body.last(), QStringLiteral("<p><b>Přerušeno uživatelem!</b></p>"));
    EXPECT_EQ(Body[Body.size() - 2], QStringLiteral("</table>"));
    EXPECT_TRUE(Body.contains(QStringLiteral("<th>Celkem</th>")));
    EXPECT_TRUE(Body.contains(QStringLiteral("<th align=\"right\">3</th>")));  // 1 + 2
    // A depth of 0 shows that the interrupted run closed its progress.
    EXPECT_EQ(ProgressDepth(), 0);
}

// The question comes before a table larger than the preview shows within a few seconds.
TEST_F(HtmlReportTables, AVeryLargeTableIsMadeOnlyWhenTheUserAgrees)
{
    // 7,142 records of 7 columns: just under 50,000 cells; one record more is just over.
    AddLog(*FTable, 1, 7142);
    Browser = std::make_unique<TidaBrowser>();
    // With no aggregates the browser has exactly 7 columns: 7142 × 7 = 49,994 cells stays under
    // the limit, and 7143 × 7 = 50,001 goes over it.
    Browser->Activate(FTable, TWizardFields(LogFields().size()));
    ASSERT_EQ(Browser->Header().Count(), 7);
    // mrCancel would decline the question, but under the limit the question must not be asked at
    // all.
    Answer = mrCancel;
    THtmlReport Under("R");
    EXPECT_TRUE(Under.AddBrowserTable(*Browser, true, nullptr));
    EXPECT_TRUE(Boxes.isEmpty());
    EXPECT_EQ(Under.Body().count(QStringLiteral("<tr>")), 7142 + 2);

    AddLog(*FTable, 7143, 7143);
    Browser->Activate(FTable, TWizardFields(LogFields().size()));
    THtmlReport Report("R");
    Report.Add(QStringLiteral("<p>před</p>"));
    EXPECT_FALSE(Report.AddBrowserTable(*Browser, true, nullptr));
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_TRUE(Boxes[0].startsWith(QStringLiteral("Výpis sestavy může mít vysoké paměťové nároky.<BR>")));
    // Once declined, the table is not added, and the body keeps only what it held before.
    EXPECT_EQ(Report.Body(), QStringList({QStringLiteral("<p>před</p>")}));
}

// Runs Check on the modal window that opens next, then closes it with its "Zavřít" button.
void OnPreview(const std::function<void(THtmlReportDlg&)>& Check)
{
    // The zero timer runs once the modal dialog's own event loop is going; Show does not return
    // until the dialog closes.
    QTimer::singleShot(0, [Check] {
        auto* Dialog = qobject_cast<THtmlReportDlg*>(QApplication::activeModalWidget());
        ASSERT_TRUE(Dialog);
        Check(*Dialog);
        Dialog->findChild<QToolButton*>(QStringLiteral("CancelBtn"))->click();
    });
}

// A report built line by line (a statistics report) past the table cells that the preview shows
// within a few seconds is shown only when the user agrees, as a large browser table is made.
TEST_F(HtmlReportTables, ALargeReportIsShownOnlyWhenTheUserAgrees)
{
    const auto Previewed = [](THtmlReport& Report) {
        bool Shown = false;
        // Reports whether Show opened the preview, by finding the modal dialog and rejecting it.
        QTimer::singleShot(0, [&Shown] {
            if (auto* Dialog = qobject_cast<THtmlReportDlg*>(QApplication::activeModalWidget())) {
                Shown = true;
                Dialog->reject();
            }
        });
        Report.Show();
        // If Show returned without a dialog, processEvents lets the pending timer fire here rather
        // than in a later test.
        QApplication::processEvents();
        return Shown;
    };
    THtmlReport Report(QStringLiteral("Statistika"));
    Report.Add(QStringLiteral("<table>"));
    // 50,001 cells of every form that opens one; the other tags open none.
    for (int Row = 0; Row < 12'500; ++Row)
        Report.Add(QStringLiteral("<tr><th>%1</th><td align=\"right\">1</td><TD>2</TD><td\n>3</td></tr>").arg(Row));
    Report.Add(QStringLiteral("<tr><td>navíc</td></tr></table><p>thead, <thead>, <tdx>, <tr></p>"));
    Answer = mrCancel;
    // Declined, no preview opens. When the user agrees, the question is asked again and the
    // preview then shows, so the question comes with every Show.
    EXPECT_FALSE(Previewed(Report));
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_TRUE(Boxes[0].startsWith(QStringLiteral("Výpis sestavy může mít vysoké paměťové nároky.<BR>")));
    Answer = mrYes;
    EXPECT_TRUE(Previewed(Report));
    EXPECT_EQ(Boxes.size(), 2);
}

TEST_F(HtmlReportTables, HeaderImagesGoBesideTheirCaptions)
{
    TTownTree Tree;
    Tree.Header().Images = [](int) { return SolidIcon(Qt::red); };
    Tree.Header().Column(1).SetImageIndex(0);
    Tree.Header().Column(1).SetLayout(blGlyphRight);
    Tree.Header().Column(0).SetImageIndex(4);
    Tree.Header().Column(0).SetLayout(blGlyphTop);
    THtmlReport Report(QStringLiteral("Města"));
    Report.AddTreeTable(Tree, nullptr);
    const QByteArray Body = BodyOf(Report.Document());
    // The right-hand glyph becomes an <img> with align="right" inside the <th>, before the
    // caption; the top glyph gets an empty align.
    EXPECT_TRUE(Body.contains("<th align=\"right\">\r\n<img src=\"img1.png\" alt=\"img1.png\" align=\"right\">\r\n"
                              "Po\xe8" "et</th>"));
    EXPECT_TRUE(Body.contains("<img src=\"img0.png\" alt=\"img0.png\" align=\"\">"));
    // The node image of index 1 is another picture than the header's img1.png: it gets a name of its own.
    QStringList Names;
    for (const THtmlReportFile& File : Report.Files())
        Names << File.Name;
    EXPECT_EQ(Names, QStringList({"img1.png", "img0.png", "img1_2.png", "img2.png", "imgsi5.png"}));
}

TEST_F(HtmlReportTables, ShowPreviewsPrivateFilesAndDeletesThem)
{
    TTownTree Tree;
    THtmlReport Report(QStringLiteral("Města"));
    Report.Add(QStringLiteral("<h1>Města</h1>"));
    Report.AddTreeTable(Tree, nullptr);
    QStringList Shown;
    // Two rounds show that each Show writes a new private folder and removes it once the dialog
    // closes.
    for (int Round = 0; Round < 2; ++Round) {
        SCOPED_TRACE(Round);
        OnPreview([&](THtmlReportDlg& Dialog) {
            EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Města"));
            EXPECT_TRUE(Dialog.WebBrw()->toPlainText().contains(QStringLiteral("Praha <&\">")));
            const QFileInfo Folder(Dialog.WebBrw()->document()->baseUrl().toLocalFile());
            EXPECT_EQ(QDir(Folder.absoluteFilePath()).entryList(QDir::Files, QDir::Name),
                QStringList({Report.DocumentName(), "img1.png", "img2.png", "imgsi5.png"}));
            // Mask 0x0077 covers the group and other bits of QFileDevice::Permissions; none may be
            // set, so only the owner has access to the folder.
            EXPECT_EQ(Folder.permissions() & 0x0077, QFileDevice::Permissions());
            EXPECT_TRUE(Folder.absoluteFilePath().startsWith(ProgramTempDirectory()));
            Shown << Folder.absoluteFilePath();
        });
        Report.Show();
    }
    ASSERT_EQ(Shown.size(), 2);
    // The document name comes from the title: 'Report', then StrElfHash of the title, then '.htm'.
    EXPECT_EQ(Report.DocumentName(), "Report" + QString::number(StrElfHash(QStringLiteral("Města"))) + ".htm");
    for (const QString& Folder : Shown)
        EXPECT_FALSE(QFileInfo::exists(Folder)) << Folder.toStdString();

    Report.Clear();
    // An emptied report is not shown; the user is told 'Sestava je prázdná' instead.
    Report.Show();
    EXPECT_EQ(Boxes, QStringList({QStringLiteral("Sestava je prázdná")}));
}

// A preview whose files cannot be written (a size limit, as a full disk) is told in Czech, naming
// the file, and leaves nothing in the temporary folder.
TEST_F(HtmlReportTables, APreviewThatCannotBeWrittenIsToldInCzechAndLeavesNothing)
{
    THtmlReport Report(QStringLiteral("Města"));
    Report.Add(QStringLiteral("<p>") + QString(100000, QLatin1Char('x')) + QStringLiteral("</p>"));
    const QDir Temporary(ProgramTempDirectory());
    const QStringList Before = Temporary.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    QString Told;
    {
        // While in scope, TFileSizeLimit caps files at 1000 bytes, so writing the
        // 100,000-character document fails.
        const TFileSizeLimit Limit(1000);
        try {
            Report.Show();
        } catch (const EStreamError& Error) {
            Told = Error.Message();
        }
    }
    EXPECT_TRUE(Told.startsWith(QStringLiteral("Soubor „") + ProgramTempDirectory())) << Told.toStdString();
    EXPECT_TRUE(Told.endsWith(
        QStringLiteral("/%1“ nelze uložit: soubor by byl příliš velký.").arg(Report.DocumentName())))
        << Told.toStdString();
    // The listings before and after are equal, so the failed preview removed whatever it had begun
    // to write.
    EXPECT_EQ(Temporary.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), Before);
}

TEST_F(HtmlReportTables, TheSavedReportOpensInThePreview)
{
    TTownTree Tree;
    THtmlReport Report(QStringLiteral("Města"));
    Report.AddTreeTable(Tree, nullptr);
    QTemporaryDir Scratch;
    ASSERT_TRUE(QDir(Scratch.path()).mkdir(QStringLiteral("kopie")));
    const QDir Target(Scratch.filePath(QStringLiteral("kopie")));
    const QString SavedFile = Target.filePath(QStringLiteral("tabulka.htm"));
    OnPreview([&](THtmlReportDlg& Dialog) {
        // SaveAs into a folder that does not exist fails, and the check after Show confirms that
        // it did not create that folder.
        EXPECT_FALSE(Dialog.SaveAs(Scratch.filePath(QStringLiteral("missing/tabulka.htm"))));
        // The save dialog opens modally from the button click below; this zero timer fills it in
        // once it is showing.
        QTimer::singleShot(0, [&] {
            auto* Save = Dialog.findChild<QFileDialog*>(QStringLiteral("svdSaveAsFile"));
            ASSERT_TRUE(Save && Save->isVisible());
            Save->selectFile(SavedFile);
            static_cast<QDialog*>(Save)->accept();
        });
        Dialog.findChild<QToolButton*>(QStringLiteral("sbtSaveAsFile"))->click();
    });
    Report.Show();
    EXPECT_TRUE(Boxes.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Scratch.filePath(QStringLiteral("missing"))));

    QFile Saved(SavedFile);
    ASSERT_TRUE(Saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(Saved.readAll(), Report.Document());
    // The copy is the user's file, as any other the user makes.
    const mode_t Umask = ::umask(0);
    ::umask(Umask);
    // The copy gets the usual mode of a new file, 0666 without the umask bits, not the private
    // mode of the preview folder.
    EXPECT_EQ(ModeOf(SavedFile), mode_t(0666 & ~Umask));
    // The document holds its style sheet: beside it only the files it shows, no style sheet file.
    EXPECT_EQ(QDir(Target.path()).entryList(QDir::Files, QDir::Name),
        QStringList({"img1.png", "img2.png", "imgsi5.png", "tabulka.htm"}));

    THtmlReportDlg Preview(QStringLiteral("Města"), SavedFile, {});
    Preview.show();
    THtmlReportView& View = *Preview.WebBrw();
    EXPECT_TRUE(View.toPlainText().contains(QStringLiteral("Smíchov")));
    EXPECT_FALSE(View.toPlainText().contains(QStringLiteral("Žabovřesky")));  // collapsed
    const QImage Image = qvariant_cast<QImage>(
        View.loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("img1.png"))));
    ASSERT_FALSE(Image.isNull());
    EXPECT_EQ(Image.pixelColor(8, 8), QColor(Qt::blue));
    // Nothing outside the document's folder and nothing remote is loaded.
    ASSERT_TRUE(SolidIcon(Qt::red).pixmap(16).save(Scratch.filePath(QStringLiteral("outside.png"))));
    for (const QUrl& Url : {QUrl(QStringLiteral("../outside.png")), QUrl(QStringLiteral("http://example.com/a.png")),
             QUrl::fromLocalFile(Scratch.filePath(QStringLiteral("outside.png")))}) {
        SCOPED_TRACE(Url.toString().toStdString());
        // A refused load answers a 1 x 1 image, not a null one.
        EXPECT_EQ(qvariant_cast<QImage>(View.loadResource(QTextDocument::ImageResource, Url)).size(), QSize(1, 1));
    }
}

// Every file the report shows is copied beside the saved document, whatever its name; one that
// cannot be written is told, and the others are written all the same.
TEST_F(HtmlReportTables, ASavedReportTellsAFileItCouldNotWriteAndWritesTheOthers)
{
    QTemporaryDir Scratch;
    const QDir Folder(Scratch.path());
    ASSERT_TRUE(Folder.mkdir(QStringLiteral("zdroj")) && Folder.mkdir(QStringLiteral("kopie")));
    const QDir Source(Folder.filePath(QStringLiteral("zdroj")));
    const QDir Target(Folder.filePath(QStringLiteral("kopie")));
    const QStringList Files {QStringLiteral("img1.png"), QStringLiteral("mapa.jpg"), QStringLiteral("img2.png")};
    for (const QString& Name : Files + QStringList {QStringLiteral("sestava.htm")}) {
        QFile File(Source.filePath(Name));
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Name.toUtf8());
    }
    // A folder where the first picture would go: that copy fails.
    ASSERT_TRUE(Target.mkdir(QStringLiteral("img1.png")));

    THtmlReportDlg Dialog(QStringLiteral("Sestava"), Source.filePath(QStringLiteral("sestava.htm")), Files);
    Dialog.show();
    QTimer::singleShot(0, [&] {
        auto* Save = Dialog.findChild<QFileDialog*>(QStringLiteral("svdSaveAsFile"));
        ASSERT_TRUE(Save && Save->isVisible());
        Save->selectFile(Target.filePath(QStringLiteral("sestava.htm")));
        static_cast<QDialog*>(Save)->accept();
    });
    Dialog.findChild<QToolButton*>(QStringLiteral("sbtSaveAsFile"))->click();

    // The one failed copy gives a single message; the document and the other two files are still
    // written with their own contents.
    EXPECT_EQ(Boxes, QStringList({QStringLiteral("Chyba při ukládání souboru.")}));
    for (const QString& Name : {QStringLiteral("sestava.htm"), QStringLiteral("mapa.jpg"), QStringLiteral("img2.png")}) {
        QFile Copy(Target.filePath(Name));
        ASSERT_TRUE(Copy.open(QIODevice::ReadOnly)) << Name.toStdString();
        EXPECT_EQ(Copy.readAll(), Name.toUtf8());
    }
    EXPECT_TRUE(QFileInfo(Target.filePath(QStringLiteral("img1.png"))).isDir());
}

// Report saved in Folder, shown in the preview and printed from it to the PDF file Name there;
// the PDF's path.
QString PrintToPdf(const THtmlReport& Report, const QString& Folder, const QString& Name)
{
    const QString Document = QDir(Folder).filePath(Report.DocumentName());
    Report.SaveToFile(Document);
    THtmlReportDlg Dialog(Report.Title(), Document, {});
    Dialog.show();
    QPrinter Printer(QPrinter::HighResolution);
    Printer.setOutputFormat(QPrinter::PdfFormat);
    Printer.setOutputFileName(QDir(Folder).filePath(Name));
    Dialog.Print(Printer);
    // Returns the printer's output name so callers can hand the PDF to the poppler tools.
    return Printer.outputFileName();
}

TEST_F(HtmlReportTables, PrintsTheShownDocument)
{
    THtmlReport Report(QStringLiteral("Tisk"));
    Report.Add(QStringLiteral("<h1>Tisková sestava</h1>"));
    QTemporaryDir Scratch;
    const QString Document = Scratch.filePath(Report.DocumentName());
    Report.SaveToFile(Document);
    THtmlReportDlg Dialog(Report.Title(), Document, {});
    Dialog.show();
    QPrinter Printer(QPrinter::HighResolution);
    Printer.setOutputFormat(QPrinter::PdfFormat);
    Printer.setOutputFileName(Scratch.filePath(QStringLiteral("tisk.pdf")));
    Dialog.Print(Printer);
    QFile Pdf(Scratch.filePath(QStringLiteral("tisk.pdf")));
    ASSERT_TRUE(Pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(Pdf.readAll().startsWith("%PDF"));

    QPrinter Broken(QPrinter::HighResolution);
    Broken.setOutputFormat(QPrinter::PdfFormat);
    Broken.setOutputFileName(Scratch.filePath(QStringLiteral("missing/tisk.pdf")));
    // A PDF in a folder that does not exist makes Print throw.
    EXPECT_THROW(Dialog.Print(Broken), Exception);
}

// Notes the program's cursor at each event of the kinds it watches.
class TCursorWitness : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* Event) override
    {
        // Only child-added and child-removed events are watched: the arrival and departure of the
        // print copy, when the cursor is read.
        if (Event->type() == QEvent::ChildAdded || Event->type() == QEvent::ChildRemoved)
            Seen << ScreenCursor();
        return false;
    }
    QList<int> Seen;
};

// Showing a large report lays it out and printing lays it out again for the page: the hourglass
// shows through both, and the arrow comes back.
TEST_F(HtmlReportTables, TheHourglassShowsWhileTheReportIsLaidOutAndPrinted)
{
    THtmlReport Report(QStringLiteral("Přesýpací hodiny"));
    Report.Add(QStringLiteral("<table>"));
    for (int Row = 0; Row < 200; ++Row)
        Report.Add(QStringLiteral("<tr><td>%1</td><td>řádek</td></tr>").arg(Row));
    Report.Add(QStringLiteral("</table>"));
    TScratchDir Scratch;
    const QString Document = Scratch.File(Report.DocumentName());
    Report.SaveToFile(Document);
    THtmlReportDlg Dialog(Report.Title(), Document, {});
    // The scroll range is set as the report is laid out.
    QList<int> Laid;
    // rangeChanged with a positive maximum fires while the document is laid out, and the wait
    // cursor must be showing each time.
    QObject::connect(Dialog.WebBrw()->verticalScrollBar(), &QScrollBar::rangeChanged,
        [&](int, int Maximum) {
            if (Maximum > 0)
                Laid << ScreenCursor();
        });
    Dialog.show();
    ASSERT_FALSE(Laid.isEmpty());
    EXPECT_EQ(Laid, QList<int>(Laid.size(), Qt::WaitCursor));
    EXPECT_EQ(ScreenCursor(), int(Qt::ArrowCursor));

    // The copy laid out for the paper is a child of the shown document while it lives.
    TCursorWitness Printing;
    Dialog.WebBrw()->document()->installEventFilter(&Printing);
    QPrinter Printer(QPrinter::HighResolution);
    Printer.setOutputFormat(QPrinter::PdfFormat);
    Printer.setOutputFileName(Scratch.File(QStringLiteral("hodiny.pdf")));
    Dialog.Print(Printer);
    // Two events, the copy added and removed, and both are seen under the wait cursor.
    EXPECT_EQ(Printing.Seen, QList<int>({Qt::WaitCursor, Qt::WaitCursor}));
    EXPECT_EQ(ScreenCursor(), int(Qt::ArrowCursor));
}

// The printed copy takes its pictures through the report view, as the preview does: one beside
// the report prints, one outside its folder does not.
TEST_F(HtmlReportTables, PrintingLoadsNoPictureFromOutsideTheReportsFolder)
{
    TScratchDir Scratch;
    ASSERT_TRUE(QDir(Scratch.Path()).mkdir(QStringLiteral("sestava")));
    QImage Outside(200, 100, QImage::Format_RGB32);
    Outside.fill(Qt::red);
    ASSERT_TRUE(Outside.save(Scratch.File(QStringLiteral("outside.png"))));
    QImage Inside(30, 20, QImage::Format_RGB32);
    Inside.fill(Qt::blue);
    ASSERT_TRUE(Inside.save(Scratch.File(QStringLiteral("sestava/img1.png"))));
    THtmlReport Report(QStringLiteral("Obrázky"));
    Report.Add(QStringLiteral("<p><img src=\"img1.png\"> <img src=\"../outside.png\"></p>"));
    const QString Pdf = PrintToPdf(
        Report, Scratch.File(QStringLiteral("sestava")), QStringLiteral("obrazky.pdf"));

    // The pictures the PDF holds, by their size in pixels.
    QProcess List;
    // pdfimages -list prints one line per image after its header lines. Field 0 is the page number
    // and fields 3 and 4 are width and height, so header lines, whose first field is not a
    // positive number, are skipped.
    List.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), Pdf});
    ASSERT_TRUE(List.waitForFinished(-1));
    QStringList Sizes;
    for (const QString& Line : QString::fromUtf8(List.readAllStandardOutput()).split(u'\n')) {
        const QStringList Fields = Line.simplified().split(u' ');
        if (Fields.size() > 4 && Fields[0].toInt() > 0)
            Sizes << Fields[3] + QLatin1Char('x') + Fields[4];
    }
    // The 30x20 picture lies in the report's folder; the 200x100 one lies outside it and must not
    // reach the PDF.
    EXPECT_TRUE(Sizes.contains(QStringLiteral("30x20"))) << Sizes.join(u' ').toStdString();
    EXPECT_FALSE(Sizes.contains(QStringLiteral("200x100"))) << Sizes.join(u' ').toStdString();
}

// The height of each word of a PDF file as poppler measures it, by the word (the last one of
// several of the same text).
QMap<QString, double> WordHeights(const QString& Pdf)
{
    QProcess Extract;
    Extract.start(QStringLiteral("pdftotext"),
        {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), Pdf, QStringLiteral("-")});
    EXPECT_TRUE(Extract.waitForFinished(-1));
    const QString Boxes = QString::fromUtf8(Extract.readAllStandardOutput());
    // The height of a word is its yMax minus its yMin. A later word with the same text overwrites
    // the earlier one in the map.
    const QRegularExpression Word(QStringLiteral(
        "<word xMin=\"[-\\d.]+\" yMin=\"([-\\d.]+)\" xMax=\"[-\\d.]+\" yMax=\"([-\\d.]+)\">([^<]*)</word>"));
    QMap<QString, double> Heights;
    for (auto Match = Word.globalMatch(Boxes); Match.hasNext();) {
        const QRegularExpressionMatch Found = Match.next();
        Heights[Found.captured(3)] = Found.captured(2).toDouble() - Found.captured(1).toDouble();
    }
    return Heights;
}

// A run of characters far longer than a word (a path, a server's text without blanks) wraps on
// paper, in a paragraph and in a table's cell: the report prints at its own size instead of
// shrinking every word until the run fits on one line, and the run reaches the paper whole.
TEST_F(HtmlReportTables, ALongRunWrapsAndTheReportKeepsItsSize)
{
    TScratchDir Scratch;
    THtmlReport Plain(QStringLiteral("Dlouhý text"));
    Plain.Add(QStringLiteral("<p>Běžný text zprávy.</p>"));
    const double Normal
        = WordHeights(PrintToPdf(Plain, Scratch.Path(), QStringLiteral("bez.pdf"))).value(QStringLiteral("Běžný"));
    ASSERT_GT(Normal, 0);
    QString Letters;
    for (int Index = 0; Index < 3000; ++Index)
        Letters += QChar(u'a' + Index % 26);
    // Runs of 300 and 3000 letters are printed in a paragraph and in a table cell. 'Běžný' must
    // print within 5% of its height in the plain report, so the page was not scaled down.
    for (const int Length : {300, 3000})
        for (const bool InTable : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(Length).arg(InTable).toStdString());
            const QString Run = Letters.left(Length);
            THtmlReport Report(QStringLiteral("Dlouhý text"));
            Report.Add(QStringLiteral("<p>Běžný text zprávy.</p>"));
            Report.Add(InTable ? QStringLiteral("<table><tr><td>Soubor</td><td>") + Run
                               + QStringLiteral("</td></tr></table>")
                               : QStringLiteral("<p>Soubor ") + Run + QStringLiteral("</p>"));
            const QString Pdf = PrintToPdf(
                Report, Scratch.Path(), QStringLiteral("dlouhy%1%2.pdf").arg(Length).arg(InTable));
            EXPECT_NEAR(WordHeights(Pdf).value(QStringLiteral("Běžný")), Normal, Normal * 0.05);
            // Whitespace and zero-width spaces are stripped before searching, so a run broken
            // across lines is still found whole.
            const QString Text = PdfText(Pdf).remove(QRegularExpression(QStringLiteral("[\\s\\x{200B}]")));
            EXPECT_TRUE(Text.contains(QStringLiteral("Soubor") + Run)) << Text.toStdString();
        }
}

// A table many times wider than the page loses none of its columns on paper: the page shows it
// smaller, whole.
TEST_F(HtmlReportTables, PrintsATableWiderThanThePageWithEveryColumn)
{
    // Two rows of 47 cells each, headed 'KanálNN' and filled with 'hodnotaNN' (two-digit numbers),
    // make a table far wider than a page; every pair must appear in the extracted text.
    constexpr int kColumns = 47;
    THtmlReport Report(QStringLiteral("Široká sestava"));
    Report.Add(QStringLiteral("<h2>Denní součty</h2>"));
    Report.Add(QStringLiteral("<table>"));
    for (const QString& Cell : {QStringLiteral("th"), QStringLiteral("td")}) {
        Report.Add(QStringLiteral("<tr>"));
        for (int Column = 1; Column <= kColumns; ++Column)
            Report.Add(QStringLiteral("<%1>%2%3</%1>")
                           .arg(Cell, Cell == QLatin1String("th") ? QStringLiteral("Kanál")
                                                                  : QStringLiteral("hodnota"))
                           .arg(Column, 2, 10, QLatin1Char('0')));
        Report.Add(QStringLiteral("</tr>"));
    }
    Report.Add(QStringLiteral("</table>"));
    TScratchDir Scratch;
    const QString Text
        = PdfText(PrintToPdf(Report, Scratch.Path(), QStringLiteral("siroka.pdf")));
    ASSERT_TRUE(Text.contains(QStringLiteral("Denní součty"))) << Text.toStdString();
    for (int Column = 1; Column <= kColumns; ++Column) {
        const QString Number = QStringLiteral("%1").arg(Column, 2, 10, QLatin1Char('0'));
        EXPECT_TRUE(Text.contains(QStringLiteral("Kanál") + Number)) << Number.toStdString();
        EXPECT_TRUE(Text.contains(QStringLiteral("hodnota") + Number)) << Number.toStdString();
    }
}

}  // namespace
