#pragma once
#include "foundation/Streams.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class IPicture;
class IHtmlReport;
class TBtnImageList;
class TcrCustomTreeView;
class TidaBrowser;

// "#rrggbb" of a colour, lower-case hexadecimal digits.
QString ColorToHtml(const QColor& Color);

// The style sheet of every report document: one declaration per line, rules separated by an
// empty line, lines ended by CR LF.
QString HtmlReportCss();

// Lets a caller replace the HTML of one table cell; Text arrives HTML-encoded. Row is the node's
// index among its siblings in a tree table and the row number (from 1) in a browser table.
using THRGetCellValueEvent
    = std::function<void(IHtmlReport& Report, std::uint32_t Row, int Column, QString& Text)>;

// A file that belongs to a report, written beside the document.
struct THtmlReportFile
{
    QString Name;
    std::shared_ptr<IStream> Data;  // may be null: the file is then empty
};

// An HTML 4.0 report: body lines collected one by one and the image files they refer to. The
// document is written in Windows-1250 with CR LF line ends; characters that code page lacks
// are written as numeric character references. Main thread.
class IHtmlReport
{
public:
    virtual ~IHtmlReport() = default;

    // Empties the body; attached files stay.
    virtual void Clear() = 0;
    // Appends one body line (any HTML).
    virtual void Add(const QString& Str) = 0;
    // Attaches image IconIndex of the application image list as PNG file Name.
    virtual void AddIcon(const QString& Name, int IconIndex) = 0;
    // A button image list gives the application image list's image, whichever list it is.
    virtual void AddIcon(const QString& Name, TBtnImageList* Images, int IconIndex) = 0;
    // Attaches the image of another list (its bitmap), encoded in the kind that Name's
    // extension selects, with JPEG quality 85.
    virtual void AddIcon(const QString& Name, const QImage& Bitmap) = 0;
    // Attaches the picture's own encoded data.
    virtual void AddPicture(const QString& Name, const std::shared_ptr<IPicture>& Picture) = 0;
    // Attaches Stream as Name; a file of that name (in any letter case) is replaced. Name must
    // be a plain file name (no folder, not "." or ".."): Exception otherwise.
    virtual void AddStream(const QString& Name, const std::shared_ptr<IStream>& Stream) = 0;
    // Appends the tree's visible nodes in display order as a table of its visible columns: the
    // header row when the tree shows its header, each cell with its node and state images, the
    // HTML-encoded text (OnGetCellValue may replace it) and the colour the tree paints it in.
    // Each image is attached once as PNG with its transparency, as "img", "imgsi" (state image)
    // or "imgsi2" (second state image) and its image index (made unique among
    // the report's files) + ".png".
    virtual void AddTreeTable(TcrCustomTreeView& Tree, const THRGetCellValueEvent& OnGetCellValue)
        = 0;
    // Appends every record of the browser's data source as a table of its visible columns, with
    // an optional number column and a totals row by the columns' aggregations when more than one
    // row was written; a value that cannot be added (a null or no number) turns its column's
    // total into a red "Chyba!". Runs inside a progress level; an interrupted run ends the table early and
    // says so. Asks first when the table would have more than 50,000 cells (more than the
    // preview shows within a few seconds) and the user has not agreed to a large report yet;
    // false (and nothing added) when the user declines.
    virtual bool AddBrowserTable(
        TidaBrowser& Browser, bool Numbered, const THRGetCellValueEvent& OnGetCellValue)
        = 0;
    // Writes the document and its files into a new private folder, shows the preview modally
    // and deletes them again. An empty body shows "Sestava je prázdná" instead. A body of more
    // than 50,000 table cells ("<td", "<th") asks first, as a large browser table does, unless
    // the user has agreed to a large report already; nothing is shown when the user declines.
    // Throws when the files cannot be written.
    virtual void Show() = 0;
    // Writes the document, replacing FileName only once it is complete; the file keeps the mode of
    // the one it replaces (a new one gets 0666 less the umask). Throws EStreamError, saying in
    // Czech why, on failure.
    virtual void SaveToFile(const QString& FileName) const = 0;
};

class THtmlReport : public IHtmlReport
{
public:
    // Title is text: the document's title and the preview's caption.
    explicit THtmlReport(QString Title);

    void Clear() override;
    void Add(const QString& Str) override;
    void AddIcon(const QString& Name, int IconIndex) override;
    void AddIcon(const QString& Name, TBtnImageList* Images, int IconIndex) override;
    void AddIcon(const QString& Name, const QImage& Bitmap) override;
    void AddPicture(const QString& Name, const std::shared_ptr<IPicture>& Picture) override;
    void AddStream(const QString& Name, const std::shared_ptr<IStream>& Stream) override;
    void AddTreeTable(TcrCustomTreeView& Tree, const THRGetCellValueEvent& OnGetCellValue) override;
    bool AddBrowserTable(
        TidaBrowser& Browser, bool Numbered, const THRGetCellValueEvent& OnGetCellValue) override;
    void Show() override;
    void SaveToFile(const QString& FileName) const override;

    const QString& Title() const { return FTitle; }
    const QStringList& Body() const { return FBody; }
    const std::vector<THtmlReportFile>& Files() const { return FFiles; }
    // The document as written to a file.
    QByteArray Document() const;
    // The file name of the document that Show writes: "Report" + the title's hash + ".htm".
    QString DocumentName() const;

private:
    // Attaches Image under Base + ".png", or under Base + "_" + n + ".png" when another image
    // already has that name; returns the name used. An identical image reuses its file.
    QString AttachTableImage(const QString& Base, const QImage& Image);

    QString FTitle;
    QStringList FBody;  // body lines in the order added
    qsizetype FCells = 0;  // table cells FBody opens
    bool FLargeAccepted = false;  // the user agreed to a report past the cells a preview shows quickly
    std::vector<THtmlReportFile> FFiles;  // attached files, each name once
};
