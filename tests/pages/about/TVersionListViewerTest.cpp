#include "pages/about/TVersionListViewer.h"

#include "pages/about/TlxAboutModel.h"
#include "tests/pages/about/HostileDocument.h"

#include "pages/about/VersionListHtml.h"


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
    const QString Shown = Viewer.toPlainText().remove(QChar(0x200B));  // the break opportunities
    EXPECT_TRUE(Shown.startsWith(QStringLiteral("Seznam verzí serveru je delší než 100 000 znaků")));
    EXPECT_LE(Shown.size(), TlxAboutModel::kMaxShownChars + 100);
}

// The largest lists the bounds allow, and the nested tables that once froze the page (20 levels
// took 9 s, 30 over a minute, 4000 overflowed the stack), are laid out and drawn (a fifth of a
// second in a release build).
TEST(VersionListViewer, TheWorstListsAllowedAreShown)
{
    constexpr qsizetype Size = TlxAboutModel::kMaxShownChars;
    const QString Tables = QStringLiteral("<table border=1 cellpadding=99><tr><td>").repeated(kMaxVersionListTables);
    QString Cells = Tables;
    while (Cells.size() < Size - 40)
        Cells += QStringLiteral("<td>Aplikační server 4.10.3.118 ") + QString(Cells.size() % 60, u'v');
    const struct
    {
        const char* Name;
        QString Text;
    } Cases[] = {
        {"nested tables full of cells", Cells},
        {"nested tables around one word of markup characters", Tables + QString(Size - Tables.size(), u'<')},
        {"30 levels of unclosed tables", QStringLiteral("<table><tr><td>").repeated(30) + QStringLiteral("x")},
        {"4000 levels of unclosed tables", QStringLiteral("<table><tr><td>").repeated(4000)},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TVersionListViewer Viewer;
        Viewer.resize(800, 500);
        Viewer.ShowText(TlxAboutModel::ShownText(Case.Text));
        Viewer.show();
        EXPECT_FALSE(Viewer.grab().isNull());
    }
}
