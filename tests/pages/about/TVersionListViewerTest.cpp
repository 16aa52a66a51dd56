#include "pages/about/TVersionListViewer.h"

#include "pages/about/TlxAboutModel.h"
#include "tests/pages/about/HostileDocument.h"

#include <gtest/gtest.h>

TEST(VersionListViewer, OpensNothingTheDocumentPointsAt)
{
    TScratchDir Scratch;
    const THostileDocument Document(Scratch);
    TVersionListViewer Viewer;
    Viewer.resize(500, 400);
    Viewer.ShowText(Document.Html);
    Viewer.show();

    EXPECT_TRUE(Viewer.toPlainText().contains(QStringLiteral("Aplikační server 4.10.3")));
    EXPECT_FALSE(THostileDocument::ShowsRed(Viewer));

    // Navigation to a local file (a link, a source) leaves the document as it is.
    Viewer.setSource(QUrl::fromLocalFile(Scratch.File(QStringLiteral("red.css"))));
    EXPECT_TRUE(Viewer.toPlainText().startsWith(QStringLiteral("Aplikační server 4.10.3")));
    EXPECT_FALSE(THostileDocument::ShowsRed(Viewer));
}

TEST(VersionListViewer, ShowsAHundredMegabyteListCutToTheBound)
{
    TVersionListViewer Viewer;
    {
        const QString Huge(qsizetype(100) << 20, u'x');
        Viewer.ShowText(TlxAboutModel::ShownText(Huge));
    }
    const QString Shown = Viewer.toPlainText();
    EXPECT_TRUE(Shown.startsWith(QStringLiteral("Seznam verzí serveru je delší než 1 MB")));
    EXPECT_LE(Shown.size(), TlxAboutModel::kMaxShownChars + 100);
}
