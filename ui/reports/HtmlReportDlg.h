#pragma once
#include "ui/controls/TSelfContainedBrowser.h"
#include "ui/forms/TxForm.h"

#include <QStringList>

#include <optional>

class QPrinter;
class QToolButton;

// The report view: a text browser that shows a local HTML document and loads nothing but the
// plain files of the document's own folder (no links, devices or pipes; pictures and style sheets
// up to 32 MB); it runs no scripts and follows no links. A refused or unreadable picture shows
// as a blank pixel, a refused style sheet as an empty one, as TSelfContainedBrowser answers.
class THtmlReportView : public TSelfContainedBrowser
{
    Q_OBJECT

public:
    explicit THtmlReportView(QWidget* Parent = nullptr);

    // Shows FileName, a document in Windows-1250 (numeric character references for the rest),
    // laid out once at the view's width before it returns. False when the file cannot be read;
    // the view is then empty.
    bool OpenReport(const QString& FileName);
    QVariant loadResource(int Type, const QUrl& Name) override;

private:
    // The bytes of the file Name stands for; nothing when it is refused or cannot be read.
    std::optional<QByteArray> ReadResource(const QUrl& Name) const;

    QString FFolder;  // canonical folder of the shown document, with a trailing "/"
};

// The preview of a report document written by THtmlReport: shows it (laid out once, when the
// dialog is first shown), prints it and saves a copy together with its style sheet and the files
// the report attached. Modal, main thread.
class THtmlReportDlg : public TxForm
{
    Q_OBJECT

public:
    // Files: the names of the report's files beside FileName, copied along on "save as".
    THtmlReportDlg(const QString& Title, const QString& FileName, const QStringList& Files,
        QWidget* Owner = nullptr);

    // Shows FileName modally with Title as caption.
    static void Execute(const QString& Title, const QString& FileName, const QStringList& Files = {});
    // The report style sheet, one declaration a line.
    static QString Css();

    // Prints the shown document on Printer, the wait cursor showing meanwhile. Throws when the
    // printer fails.
    void Print(QPrinter& Printer);
    // Copies the document to Target (replacing it) and the report's files beside it (replacing
    // same names). The document holds its style sheet, so no style sheet file is written. False,
    // with nothing written, when the document cannot be copied; false also when a file could not
    // be written.
    bool SaveAs(const QString& Target);

    THtmlReportView* WebBrw() const { return FWebBrw; }

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void ReportBtnClick();
    void SaveAsFileClick();

    QString FFileName;  // full path of the shown document
    QStringList FFiles;
    bool FOpened = false;  // the view has laid the document out
    THtmlReportView* FWebBrw;
    QToolButton* FSaveAsFileBtn;
    QToolButton* FReportBtn;
    QToolButton* FCancelBtn;
};
