/*
 * Shows only the text it is handed: clicked links are not followed, every resource request gets a
 * placeholder, and source changes are dropped.
 */
#include "ui/controls/TSelfContainedBrowser.h"

#include <QImage>

TSelfContainedBrowser::TSelfContainedBrowser(QWidget* Parent)
    : QTextBrowser(Parent)
{
    setOpenExternalLinks(false);
    // With both switched off, a clicked link only emits anchorClicked and the browser neither
    // opens nor follows it.
    setOpenLinks(false);
}

QVariant TSelfContainedBrowser::loadResource(int Type, const QUrl&)
{
    return EmptyResource(Type);
}

QVariant TSelfContainedBrowser::EmptyResource(int Type)
{
    if (Type == QTextDocument::ImageResource) {
        QImage Pixel(1, 1, QImage::Format_ARGB32);
        Pixel.fill(Qt::transparent);
        return Pixel;
    }
    return QByteArray("");
}

void TSelfContainedBrowser::doSetSource(const QUrl&, QTextDocument::ResourceType)
{
}
