#pragma once
#include "console/TlxBaseSetupFrame.h"

class QLabel;
class TVersionListViewer;

// The page "O aplikaci": the console's version block and, while connected, the server's version
// list, both composed by TlxAboutModel; the list is shown by a viewer that loads nothing beyond
// the text itself.
class TlxAbout : public TlxBaseSetupFrame
{
    Q_OBJECT
public:
    static constexpr char kClassName[] = "TlxAbout";

    explicit TlxAbout(QWidget* Owner = nullptr);
    // Removes the version list's file the page wrote: nothing reads it once the console has gone.
    ~TlxAbout() override;

    QString ClassName() const override { return QString::fromLatin1(kClassName); }
    QString Caption() const override { return QStringLiteral("O aplikaci"); }
    // Fills the version lines; while connected, asks for the version list again and shows it.
    void DoOnShow() override;

    TVersionListViewer* WebBrowser() const { return FWebBrowser; }

private:
    QLabel* FAppName = nullptr;
    QLabel* FVersion = nullptr;
    QLabel* FBuild = nullptr;
    QLabel* FFileDescription = nullptr;
    QLabel* FLegalCopyright = nullptr;
    TVersionListViewer* FWebBrowser = nullptr;
    QString FVersionInfoFile;  // the version list's file once the page has written it (or may have)
};
