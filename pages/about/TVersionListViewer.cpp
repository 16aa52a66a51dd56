#include "pages/about/TVersionListViewer.h"

#include "pages/about/VersionListHtml.h"

TVersionListViewer::TVersionListViewer(QWidget* Parent)
    : TSelfContainedBrowser(Parent)
{
}

void TVersionListViewer::ShowText(const QString& Html)
{
    // rich text: the version list's allowed tags, its texts escaped
    setHtml(VersionListHtml(Html));
}
