#include "pages/about/TVersionListViewer.h"

#include "pages/about/VersionListHtml.h"

#include <QImage>

TVersionListViewer::TVersionListViewer(QWidget* Parent)
    : QTextBrowser(Parent)
{
    setOpenExternalLinks(false);
    setOpenLinks(false);
}

void TVersionListViewer::ShowText(const QString& Html)
{
    setHtml(VersionListHtml(Html));
}

QVariant TVersionListViewer::loadResource(int Type, const QUrl&)
{
    // Never an invalid value: the document would then load the name itself from the file system.
    if (Type == QTextDocument::ImageResource) {
        QImage Pixel(1, 1, QImage::Format_ARGB32);
        Pixel.fill(Qt::transparent);
        return Pixel;
    }
    return QByteArray("");
}

void TVersionListViewer::doSetSource(const QUrl&, QTextDocument::ResourceType)
{
}
