#include "ui/reports/HtmlReportDlg.h"

#include "tests/ui/PictureFixtures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

bool WriteBytes(const QString& FileName, const QByteArray& Bytes)
{
    QFile File(FileName);
    return File.open(QIODevice::WriteOnly) && File.write(Bytes) == Bytes.size();
}

QByteArray Png(Qt::GlobalColor Color)
{
    QImage Image(16, 16, QImage::Format_RGB32);
    Image.fill(Color);
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::WriteOnly);
    Image.save(&Buffer, "png");
    return Bytes;
}

int RedPixels(const QImage& Shot)
{
    int Count = 0;
    for (int Y = 0; Y < Shot.height(); ++Y)
        for (int X = 0; X < Shot.width(); ++X) {
            const QColor Pixel = Shot.pixelColor(X, Y);
            Count += Pixel.red() > 200 && Pixel.green() < 60 && Pixel.blue() < 60;
        }
    return Count;
}

// A report folder "report" with one blue picture of its own, beside a red picture and a style
// sheet with red paragraphs outside it; inside the folder links to both.
class HtmlReportViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FScratch.isValid());
        ASSERT_TRUE(QDir(FScratch.path()).mkdir(QStringLiteral("report")));
        FFolder = FScratch.filePath(QStringLiteral("report"));
        ASSERT_TRUE(WriteBytes(Outside(QStringLiteral("outside.png")), Png(Qt::red)));
        ASSERT_TRUE(WriteBytes(Outside(QStringLiteral("outside.css")), "p { background-color: #ff0000 }"));
        ASSERT_TRUE(WriteBytes(Inside(QStringLiteral("inside.png")), Png(Qt::blue)));
        ASSERT_TRUE(QFile::link(Outside(QStringLiteral("outside.png")), Inside(QStringLiteral("link.png"))));
        ASSERT_TRUE(QFile::link(Outside(QStringLiteral("outside.css")), Inside(QStringLiteral("link.css"))));
    }

    QString Inside(const QString& Name) const { return QDir(FFolder).filePath(Name); }
    QString Outside(const QString& Name) const { return FScratch.filePath(Name); }

    // The view showing a report with Element (a style sheet link goes into the head), as painted.
    QImage Shown(const QString& Element)
    {
        const QString Document = Inside(QStringLiteral("report.htm"));
        const bool Head = Element.startsWith(QStringLiteral("<link"));
        const QString Html = "<html><head>" + (Head ? Element : QString()) + "</head><body><p>Sestava</p>"
            + (Head ? QString() : Element) + "</body></html>";
        EXPECT_TRUE(WriteBytes(Document, Html.toUtf8()));
        THtmlReportView View;
        View.resize(200, 200);
        EXPECT_TRUE(View.OpenReport(Document));
        return View.grab().toImage();
    }

    QTemporaryDir FScratch;
    QString FFolder;
};

TEST_F(HtmlReportViewTest, ShowsThePicturesOfItsOwnFolder)
{
    const QImage Shot = Shown(QStringLiteral("<img src=\"inside.png\">"));
    int Blue = 0;
    for (int Y = 0; Y < Shot.height(); ++Y)
        for (int X = 0; X < Shot.width(); ++X)
            Blue += Shot.pixelColor(X, Y) == QColor(Qt::blue);
    EXPECT_EQ(Blue, 16 * 16);
}

TEST_F(HtmlReportViewTest, NothingOutsideTheFolderIsLoaded)
{
    const QString Picture = Outside(QStringLiteral("outside.png"));
    const QString Sheet = Outside(QStringLiteral("outside.css"));
    const QString Cases[] = {
        "<img src=\"" + QUrl::fromLocalFile(Picture).toString() + "\">",
        "<img src=\"" + Picture + "\">",
        QStringLiteral("<img src=\"../outside.png\">"),
        QStringLiteral("<img src=\"link.png\">"),
        QStringLiteral("<img src=\"missing.png\">"),
        "<link rel=\"stylesheet\" type=\"text/css\" href=\"" + QUrl::fromLocalFile(Sheet).toString() + "\">",
        "<link rel=\"stylesheet\" type=\"text/css\" href=\"" + Sheet + "\">",
        QStringLiteral("<link rel=\"stylesheet\" type=\"text/css\" href=\"../outside.css\">"),
        QStringLiteral("<link rel=\"stylesheet\" type=\"text/css\" href=\"link.css\">"),
    };
    for (const QString& Body : Cases) {
        SCOPED_TRACE(Body.toStdString());
        EXPECT_EQ(RedPixels(Shown(Body)), 0);
    }
}

TEST_F(HtmlReportViewTest, DevicesAndPipesAreNotOpened)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(Inside(QStringLiteral("pipe.png"))).constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(Inside(QStringLiteral("pipe.css"))).constData(), 0600), 0);
    const QString Cases[] = {
        QStringLiteral("<img src=\"/dev/zero\">"),
        QStringLiteral("<img src=\"pipe.png\">"),
        QStringLiteral("<link rel=\"stylesheet\" type=\"text/css\" href=\"/dev/zero\">"),
        QStringLiteral("<link rel=\"stylesheet\" type=\"text/css\" href=\"pipe.css\">"),
    };
    for (const QString& Body : Cases) {
        SCOPED_TRACE(Body.toStdString());
        EXPECT_FALSE(Shown(Body).isNull());
    }
}

// What the document holds for a refused name is the view's own empty answer, so that the text
// document never goes looking for the file itself.
TEST_F(HtmlReportViewTest, TheDocumentGetsAnEmptyAnswerForARefusedName)
{
    THtmlReportView View;
    ASSERT_TRUE(WriteBytes(Inside(QStringLiteral("report.htm")), "<p>Sestava</p>"));
    ASSERT_TRUE(View.OpenReport(Inside(QStringLiteral("report.htm"))));
    QTextDocument& Document = *View.document();
    const QImage Refused = qvariant_cast<QImage>(
        Document.resource(QTextDocument::ImageResource, QUrl(QStringLiteral("../outside.png"))));
    EXPECT_EQ(RedPixels(Refused), 0);
    EXPECT_FALSE(Refused.isNull());
    const QVariant Sheet =
        Document.resource(QTextDocument::StyleSheetResource, QUrl(QStringLiteral("../outside.css")));
    EXPECT_TRUE(Sheet.isValid());
    EXPECT_TRUE(Sheet.toByteArray().isEmpty());
    const QImage Own = qvariant_cast<QImage>(
        Document.resource(QTextDocument::ImageResource, QUrl(QStringLiteral("inside.png"))));
    EXPECT_EQ(Own.pixelColor(8, 8), QColor(Qt::blue));
    // A picture of the folder whose tags share one block is not decoded: a blank pixel stands for it.
    ASSERT_TRUE(WriteBytes(Inside(QStringLiteral("shared.tif")), TiffWithSharedBlock(1000, 64 * 1024, false)));
    const QImage Shared = qvariant_cast<QImage>(
        Document.resource(QTextDocument::ImageResource, QUrl(QStringLiteral("shared.tif"))));
    ASSERT_EQ(Shared.size(), QSize(1, 1));
    EXPECT_EQ(Shared.pixelColor(0, 0).alpha(), 0);
}

// Each report the view opens replaces the one before, which goes; a file that cannot be read
// leaves the view empty.
TEST_F(HtmlReportViewTest, AReportOpenedAgainReplacesTheOneBefore)
{
    THtmlReportView View;
    View.resize(200, 200);
    View.show();
    for (const char* Text : {"prvni", "druha"}) {
        ASSERT_TRUE(WriteBytes(Inside(QStringLiteral("report.htm")), QByteArray("<p>") + Text + "</p>"));
        ASSERT_TRUE(View.OpenReport(Inside(QStringLiteral("report.htm"))));
    }
    EXPECT_EQ(View.toPlainText(), QStringLiteral("druha"));
    EXPECT_EQ(View.findChildren<QTextDocument*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    EXPECT_FALSE(View.OpenReport(Inside(QStringLiteral("missing.htm"))));
    EXPECT_TRUE(View.toPlainText().isEmpty());
}

// The preview lays its report out once: a window shown again (as one restored from minimised)
// keeps its document and the reader's place in it.
TEST_F(HtmlReportViewTest, ThePreviewShownAgainKeepsItsLayoutAndPlace)
{
    QString Rows;
    for (int Row = 0; Row < 300; ++Row)
        Rows += QStringLiteral("<tr><td>%1</td><td>řádek</td></tr>").arg(Row);
    const QString Document = Inside(QStringLiteral("report.htm"));
    ASSERT_TRUE(WriteBytes(Document, ("<table>" + Rows + "</table>").toUtf8()));
    THtmlReportDlg Dialog(QStringLiteral("Sestava"), Document, {});
    Dialog.show();
    const QTextDocument* Shown = Dialog.WebBrw()->document();
    ASSERT_GT(Dialog.WebBrw()->verticalScrollBar()->maximum(), 200);
    Dialog.WebBrw()->verticalScrollBar()->setValue(200);
    Dialog.hide();
    Dialog.show();
    EXPECT_EQ(Dialog.WebBrw()->document(), Shown);
    EXPECT_EQ(Dialog.WebBrw()->verticalScrollBar()->value(), 200);
}

}  // namespace

// A table wider than the view keeps its headings' words whole and scrolls sideways, as a web
// browser shows it, rather than breaking the words letter by letter.
TEST_F(HtmlReportViewTest, AWideTableKeepsItsWordsWholeAndScrolls)
{
    QString Row;
    for (int Column = 0; Column < 12; ++Column)
        Row += QStringLiteral("<th>Spotřebovaný čas</th>");
    const QString Document = Inside(QStringLiteral("report.htm"));
    ASSERT_TRUE(WriteBytes(Document, ("<table border=1><tr>" + Row + "</tr></table>").toUtf8()));
    THtmlReportView View;
    View.resize(300, 200);
    ASSERT_TRUE(View.OpenReport(Document));
    View.show();
    const QFontMetricsF Metrics(View.document()->defaultFont());
    const double Words = 12 * Metrics.horizontalAdvance(QStringLiteral("Spotřebovaný"));
    EXPECT_GE(View.document()->size().width(), Words);
    EXPECT_GT(View.horizontalScrollBar()->maximum(), 0);
}
