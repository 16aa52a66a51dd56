#pragma once
#include "console/TlxBaseSetupFrame.h"

class QLabel;
class QTextBrowser;

// The page "O aplikaci": the console's version block and, while connected, the server's version
// list. The list is shown in a browser that runs no scripts and loads nothing from outside, from
// the file "VersionInfo.htm" in the program's private temporary folder.
class TlxAbout : public TlxBaseSetupFrame
{
    Q_OBJECT
public:
    static constexpr char kClassName[] = "TlxAbout";

    explicit TlxAbout(QWidget* Owner = nullptr);

    QString ClassName() const override { return QString::fromLatin1(kClassName); }
    QString Caption() const override { return QStringLiteral("O aplikaci"); }
    void DoOnShow() override;

    QTextBrowser* WebBrowser() const { return FWebBrowser; }
    QLabel* VersionLabel() const { return FVersion; }

private:
    QLabel* FAppName = nullptr;
    QLabel* FVersion = nullptr;
    QLabel* FBuild = nullptr;
    QLabel* FFileDescription = nullptr;
    QLabel* FLegalCopyright = nullptr;
    QTextBrowser* FWebBrowser = nullptr;
};

// The version block of the console's executable.
struct TProgramVersionBlock
{
    QString FileDescription;
    QString ProductVersion;
    QString BuildTime;
    QString LegalCopyright;
    QString Platform;  // operating system and processor, such as "Linux x86_64"
};
TProgramVersionBlock ProgramVersionBlock();
