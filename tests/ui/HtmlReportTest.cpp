/*
 * Checks the HTML report builder through its public calls: the bytes of the document it assembles
 * from a fixed head, the stylesheet, the title and the added body lines, the file saved from them,
 * the files attached by name, and the colour and save-failure helpers. Attachments are made
 * through StreamOf and read back through BytesOf, so each test compares plain byte arrays.
 */
#include "ui/HtmlReport.h"

#include "foundation/Tokens.h"
#include "ui/GdiPicture.h"

#include "PictureFixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Sizes the buffer from GetSize and rewinds before reading, so a stream whose position was left at
// its end by the report still yields every byte.
QByteArray BytesOf(const std::shared_ptr<IStream>& Stream)
{
    QByteArray Bytes(static_cast<qsizetype>(Stream->GetSize()), Qt::Uninitialized);
    Stream->SetPosition(0);
    Stream->Read(Bytes.data(), Bytes.size());
    return Bytes;
}

// Wraps the bytes in a memory stream behind the IStream adapter that the report's attach calls
// take.
std::shared_ptr<IStream> StreamOf(const QByteArray& Bytes)
{
    return std::make_shared<TStreamAdapter2>(std::make_shared<TMemoryStream>(Bytes));
}

// The fixed start of every document, up to the opening of the style block; each line ends in CR
// LF, as the rest of the document does.
const QByteArray kHead =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\r\n"
    "<html>\r\n"
    "<head>\r\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html;charset=windows-1250\">\r\n"
    "<meta http-equiv=\"Content-Language\" content=\"cs\">\r\n"
    "<meta name=\"GENERATOR\" content=\"Orvinel HtmlReport @2004\">\r\n"
    "<style type=\"text/css\">\r\n";

// The expected bytes are built whole: the head, the stylesheet as Latin-1, then title and body in
// the single-byte code page named in the head, with markup characters escaped by HtmlEncode and a
// character outside that code page written as a numeric reference. Each added line ends in CR LF
// and the body closes after one empty line.
TEST(HtmlReportTest, DocumentIsWindows1250WithCrLf)
{
    THtmlReport Report(QString::fromUtf8("Přehled uživatelů"));
    Report.Add("<h1>" + HtmlEncode(QString::fromUtf8("Jméno <&\"> Ω")) + "</h1>");
    Report.Add("<p>druhý</p>");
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

    // The saved file must equal Document byte for byte, so saving adds no byte-order mark and
    // converts no line ends.
    QTemporaryDir Dir;
    const QString FileName = Dir.filePath("report.htm");
    Report.SaveToFile(FileName);
    QFile File(FileName);
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    EXPECT_EQ(File.readAll(), Expected);

    // Clear empties only the body; the head and the empty line before the body's end stay.
    Report.Clear();
    EXPECT_TRUE(Report.Document().endsWith("<body>\r\n\r\n</body>\r\n</html>\r\n"));
}

TEST(HtmlReportTest, StyleSheetRules)
{
    const QString Css = HtmlReportCss();
    EXPECT_TRUE(Css.startsWith("BODY {\r\nfont-family: Tahoma, Arial \r\nCE, Arial, Sans-serif;\r\n"));
    for (const char* Rule : {"TD.clear {\r\nbackground: transparent;\r\n}", "TD.error {\r\nbackground-color: #FFEEEE;\r\n}",
             "TH.error {\r\nbackground-color: #FFCCCC;\r\n}"}) {
        SCOPED_TRACE(Rule);
        EXPECT_TRUE(Css.contains(Rule));
    }
    EXPECT_TRUE(Css.endsWith("TH.clear {\r\nbackground: transparent;\r\n}"));
    // The rules follow one another without two empty lines in a row.
    EXPECT_FALSE(Css.contains("\r\n\r\n\r\n"));
}

// Names are compared without regard to case: IMG1.PNG replaces the data of the first entry but
// keeps its place and its first spelling, so two files remain.
TEST(HtmlReportTest, AttachedNamesAreUniqueIgnoringCase)
{
    THtmlReport Report("R");
    Report.AddStream("img1.png", StreamOf("first"));
    Report.AddStream("img2.png", StreamOf("other"));
    Report.AddStream("IMG1.PNG", StreamOf("second"));
    ASSERT_EQ(Report.Files().size(), 2u);
    EXPECT_EQ(Report.Files()[0].Name, "img1.png");
    EXPECT_EQ(BytesOf(Report.Files()[0].Data), "second");
    Report.Clear();
    EXPECT_EQ(Report.Files().size(), 2u);  // clearing the body keeps the files
}

// A picture loaded from JPEG bytes is attached with those very bytes, while an image given to
// AddIcon is encoded in the format its extension names, as the PNG signature and the JPEG start
// marker show.
TEST(HtmlReportTest, PicturesAndBitmapsAreAttachedEncoded)
{
    THtmlReport Report("R");
    const QByteArray Jpeg = EncodeImage(MarkedImage(16, 8), "jpeg");
    auto Picture = std::make_shared<TGdiPicture>();
    Picture->LoadFromStream(StreamOf(Jpeg));
    Report.AddPicture("photo.jpg", Picture);
    Report.AddIcon("icon.png", MarkedImage(4, 4));
    Report.AddIcon("icon.jpg", MarkedImage(4, 4));
    ASSERT_EQ(Report.Files().size(), 3u);
    EXPECT_EQ(BytesOf(Report.Files()[0].Data), Jpeg);
    EXPECT_TRUE(BytesOf(Report.Files()[1].Data).startsWith("\x89PNG"));
    EXPECT_TRUE(BytesOf(Report.Files()[2].Data).startsWith("\xFF\xD8"));
}

// Each colour becomes a hash and two lower-case hex digits per channel; the HSV case shows that a
// colour made in another model is written by its RGB values.
TEST(HtmlReportTest, ColorToHtml)
{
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

// The subdirectory is never created, so the file cannot be opened and SaveToFile reports it by
// throwing EStreamError.
TEST(HtmlReportTest, FailedSaveThrows)
{
    QTemporaryDir Dir;
    THtmlReport Report("R");
    Report.Add("x");
    EXPECT_THROW(Report.SaveToFile(Dir.filePath("missing/report.htm")), EStreamError);
}

}  // namespace
