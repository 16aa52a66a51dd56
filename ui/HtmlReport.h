#pragma once
#include "foundation/Streams.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class IPicture;
class TBtnImageList;

// "#rrggbb" of a colour, lower-case hexadecimal digits.
QString ColorToHtml(const QColor& Color);

// The style sheet of every report document: one declaration per line, rules separated by an
// empty line, lines ended by CR LF.
QString HtmlReportCss();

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
    // Attaches Stream as Name; a file of that name (in any letter case) is replaced.
    virtual void AddStream(const QString& Name, const std::shared_ptr<IStream>& Stream) = 0;
    // Writes the document, replacing FileName only once it is complete. Throws on failure.
    virtual void SaveToFile(const QString& FileName) const = 0;
};

class THtmlReport : public IHtmlReport
{
public:
    explicit THtmlReport(QString Title);

    void Clear() override;
    void Add(const QString& Str) override;
    void AddIcon(const QString& Name, int IconIndex) override;
    void AddIcon(const QString& Name, TBtnImageList* Images, int IconIndex) override;
    void AddIcon(const QString& Name, const QImage& Bitmap) override;
    void AddPicture(const QString& Name, const std::shared_ptr<IPicture>& Picture) override;
    void AddStream(const QString& Name, const std::shared_ptr<IStream>& Stream) override;
    void SaveToFile(const QString& FileName) const override;

    const QString& Title() const { return FTitle; }
    const QStringList& Body() const { return FBody; }
    const std::vector<THtmlReportFile>& Files() const { return FFiles; }
    // The document as written to a file.
    QByteArray Document() const;

private:
    QString FTitle;
    QStringList FBody;  // body lines in the order added
    std::vector<THtmlReportFile> FFiles;  // attached files, each name once
};
