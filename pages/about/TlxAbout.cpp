#include "pages/about/TlxAbout.h"

#include "console/TlxSetup.h"
#include "pages/about/TVersionListViewer.h"
#include "pages/about/TlxAboutModel.h"
#include "platform/soap/SoapError.h"

#include <QFile>
#include <QFontMetrics>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Plain text keeps version strings from being read as rich text; each line is centred, bold
// 8-point Tahoma in the highlight colour.
QLabel* VersionLine(QWidget* Parent, const QString& Text)
{
    auto* Label = new QLabel(Text, Parent);
    Label->setTextFormat(Qt::PlainText);
    Label->setAlignment(Qt::AlignHCenter);
    QFont Font(QStringLiteral("Tahoma"));
    Font.setPointSize(8);
    Font.setBold(true);
    Label->setFont(Font);
    Label->setForegroundRole(QPalette::Highlight);
    return Label;
}

// A 2-pixel separator in the same colour as the Shape2 border.
QFrame* SkyBlueLine(QWidget* Parent)
{
    auto* Line = new QFrame(Parent);
    Line->setFixedHeight(2);
    Line->setStyleSheet(QStringLiteral("background-color: #a6caf0;"));
    return Line;
}

}  // namespace

TlxAbout::TlxAbout(QWidget* Owner)
    : TlxBaseSetupFrame(Owner)
{
    resize(861, 582);
    setMinimumHeight(304);
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(10, 10, 10, 10);

    auto* Panel1 = new QFrame(this);
    Panel1->setFixedHeight(137);
    auto* Top = new QHBoxLayout(Panel1);
    Top->setContentsMargins(0, 0, 0, 0);
    auto* Shape2 = new QFrame(Panel1);
    Shape2->setObjectName(QStringLiteral("Shape2"));
    // The object-name selector limits the border to this frame; a bare rule would also draw
    // borders around its child labels.
    Shape2->setStyleSheet(QStringLiteral("#Shape2 { border: 2px solid #a6caf0; }"));
    auto* Lines = new QVBoxLayout(Shape2);
    Lines->setContentsMargins(8, 2, 8, 6);
    Lines->setSpacing(1);
    FAppName = new QLabel(QStringLiteral("Ovládací centrum"), Shape2);
    FAppName->setAlignment(Qt::AlignHCenter);
    QFont NameFont(QStringLiteral("Georgia"));
    NameFont.setPixelSize(40);
    NameFont.setBold(true);
    NameFont.setItalic(true);
    FAppName->setFont(NameFont);
    FAppName->setForegroundRole(QPalette::Highlight);
    // The shadow is parented to the label; setGraphicsEffect gives the label ownership of it.
    auto* Shadow = new QGraphicsDropShadowEffect(FAppName);
    Shadow->setColor(QColor(192, 192, 192));
    Shadow->setOffset(3, 3);
    Shadow->setBlurRadius(0);
    FAppName->setGraphicsEffect(Shadow);
    // Derived from the 40-pixel font's line height plus 4 pixels, so the large name is not clipped
    // in the tight layout.
    FAppName->setMinimumHeight(QFontMetrics(NameFont).height() + 4);
    FVersion = VersionLine(Shape2, QStringLiteral("Product version"));
    FBuild = VersionLine(Shape2, QStringLiteral("Build time"));
    FFileDescription = VersionLine(Shape2, QStringLiteral("File description"));
    FAppName->setObjectName(QStringLiteral("lblAppName"));
    FVersion->setObjectName(QStringLiteral("lblVersion"));
    FBuild->setObjectName(QStringLiteral("LblBuild"));
    FFileDescription->setObjectName(QStringLiteral("lblFileDescription"));
    Lines->addWidget(FAppName);
    Lines->addWidget(FVersion);
    Lines->addWidget(FBuild);
    Lines->addWidget(SkyBlueLine(Shape2));
    Lines->addWidget(FFileDescription);
    Top->addWidget(Shape2, 1);
    auto* Right = new QVBoxLayout();
    auto* Logo = new QLabel(QStringLiteral("Lumerix"), Panel1);
    QFont LogoFont(QStringLiteral("Georgia"));
    LogoFont.setPixelSize(26);
    LogoFont.setBold(true);
    Logo->setFont(LogoFont);
    Logo->setStyleSheet(QStringLiteral("color: #2a6ab0;"));
    FLegalCopyright = new QLabel(QStringLiteral("Legal copyright"), Panel1);
    FLegalCopyright->setObjectName(QStringLiteral("lblLegalCopyright"));
    FLegalCopyright->setTextFormat(Qt::PlainText);
    FLegalCopyright->setAlignment(Qt::AlignRight);
    Right->addWidget(Logo, 0, Qt::AlignRight | Qt::AlignTop);
    Right->addWidget(FLegalCopyright, 0, Qt::AlignRight);
    Right->addStretch();
    Top->addLayout(Right);
    Layout->addWidget(Panel1);

    // Stretch 1 gives the browser all the height left below the fixed 137-pixel header.
    FWebBrowser = new TVersionListViewer(this);
    FWebBrowser->setObjectName(QStringLiteral("WebBrowser"));
    Layout->addWidget(FWebBrowser, 1);
}

// Deletes a file only if one was recorded by DoOnShow; an empty name means nothing was loaded.
TlxAbout::~TlxAbout()
{
    if (!FVersionInfoFile.isEmpty())
        QFile::remove(FVersionInfoFile);
}

// The labels are refreshed on every show, with or without a session.
void TlxAbout::DoOnShow()
{
    const TlxAboutModel::TVersionLines Lines = TlxAboutModel::VersionLines();
    FFileDescription->setText(Lines.FileDescription);
    FVersion->setText(Lines.Version);
    FBuild->setText(Lines.Build);
    FLegalCopyright->setText(Lines.LegalCopyright);

    // While not connected the model asks nothing, and the viewer keeps what it showed.
    if (!lxSetup)
        return;
    // An empty result leaves the browser and the recorded file name as they were.
    std::optional<QString> Text;
    try {
        // A temporary model bound to the current session performs the load.
        Text = TlxAboutModel(lxSetup->Session()).LoadVersionList();
    } catch (const ECallDropped&) {
        // The page was left while the file was written: the file may be there, and goes with the
        // page all the same.
        FVersionInfoFile = TlxAboutModel::VersionInfoFileName();
        // Rethrown, so the caller still learns that the call was dropped.
        throw;
    }
    if (Text) {
        // The name is recorded only once the load has produced text; the destructor then removes
        // the file.
        FVersionInfoFile = TlxAboutModel::VersionInfoFileName();
        FWebBrowser->ShowText(*Text);
    }
}
