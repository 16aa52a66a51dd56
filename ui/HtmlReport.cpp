/*
 * Builds an HTML report in memory and writes it to disk as a single Windows-1250 file. Body lines
 * collect in FBody in the order added, and named image streams collect in FFiles. Document wraps
 * the body in a fixed head carrying the title and the style sheet, then encodes the whole text.
 * SaveToFile takes its bytes from Document; the attached streams are only gathered here and never
 * written by this code.
 */
#include "ui/HtmlReport.h"

#include "foundation/AnsiCodePage.h"
#include "foundation/Exception.h"
#include "ui/AplikRes.h"
#include "ui/BtnImageList.h"
#include "ui/GdiPicture.h"

#include <QFileInfo>
#include <QSaveFile>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Text in Windows-1250; characters the code page lacks become "&#n;".
QByteArray EncodeDocument(const QString& Text)
{
    // Copies ASCII code units as they are and sends a surrogate pair out as one reference to its
    // full code point. Everything else goes through the code page.
    QByteArray Result;
    Result.reserve(Text.size());
    for (qsizetype Index = 0; Index < Text.size(); ++Index) {
        const QChar Char = Text[Index];
        if (Char.unicode() < 0x80) {
            Result.append(static_cast<char>(Char.unicode()));
            continue;
        }
        // Example: U+1F600 arrives as two code units and is written as "&#128512;", and the index
        // skips the low half. A high surrogate with no low one after it falls through to the code
        // page.
        if (Char.isHighSurrogate() && Index + 1 < Text.size() && Text[Index + 1].isLowSurrogate()) {
            Result.append("&#" + QByteArray::number(QChar::surrogateToUcs4(Char, Text[Index + 1])) + ";");
            ++Index;
            continue;
        }
        const QByteArray Byte = EncodeCodePage(QString(Char), 1250);
        // A result of exactly "?" is read as "no mapping". A real '?' is ASCII and was already
        // copied above, so it can't be mistaken for one.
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
    // Example: QColor(255, 128, 0) gives "#ff8000", because %.2x pads each channel to two
    // lower-case digits.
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
    // There is no CR LF after the last line; Document's join adds one.
    return Lines.join(kCrLf);
}

THtmlReport::THtmlReport(QString Title)
    : FTitle(std::move(Title))
{
}

void THtmlReport::Clear()
{
    FBody.clear();
}

void THtmlReport::Add(const QString& Str)
{
    FBody.append(Str);
}

void THtmlReport::AddStream(const QString& Name, const std::shared_ptr<IStream>& Stream)
{
    // The search is linear and ignores case, so "Logo.PNG" replaces the data of an earlier
    // "logo.png" in place. The entry keeps its position and its first spelling. A null Stream is
    // stored as given.
    for (THtmlReportFile& File : FFiles)
        if (File.Name.compare(Name, Qt::CaseInsensitive) == 0) {
            File.Data = Stream;
            return;
        }
    FFiles.push_back({Name, Stream});
}

void THtmlReport::AddIcon(const QString& Name, int IconIndex)
{
    QByteArray Png;
    // Without the application resources or their image list, Png stays empty and the name is
    // attached with an empty stream.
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
    TGdiPicture Picture;
    Picture.LoadFromBitmap(Bitmap);
    // Example: Name "chart.jpg" passes ".jpg" to PictureTypeFromExt.
    Picture.Convert(PictureTypeFromExt(QLatin1Char('.') + QFileInfo(Name).suffix()), 85);
    AddStream(Name, Picture.SaveToStream());
}

void THtmlReport::AddPicture(const QString& Name, const std::shared_ptr<IPicture>& Picture)
{
    // A null picture still attaches the name, with a null stream, so a file the body refers to
    // keeps an entry.
    AddStream(Name, Picture ? Picture->SaveToStream() : nullptr);
}

QByteArray THtmlReport::Document() const
{
    // An empty body leaves an empty item, which gives a blank line inside the body element. A
    // non-empty body ends in CR LF and the join adds another, so a blank line comes before the
    // closing body tag in both cases.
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
        QStringLiteral("<title>") + FTitle + QStringLiteral("</title>"),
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
    // The document is built in full before the file opens, so a throw while building it leaves
    // FileName untouched.
    const QByteArray Bytes = Document();
    QSaveFile File(FileName);
    // QSaveFile writes to a temporary file, and only commit replaces FileName. After a failed open
    // or a short write, the short-circuit skips commit, the temporary file is discarded and the
    // old file stays as it was.
    if (!File.open(QIODevice::WriteOnly) || File.write(Bytes) != Bytes.size() || !File.commit())
        throw EStreamError(QStringLiteral("Cannot create file \"%1\". %2")
                               .arg(FileName, File.errorString())
                               .toStdString());
}
