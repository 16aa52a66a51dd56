#include "ui/controls/TcrMemo.h"

#include "foundation/DrawnText.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTestHelpers.h"

#include <QDialog>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace {

TEST(TcrMemo, EscapeCancelsTheDialog)
{
    QDialog Dialog;
    auto* Memo = new TcrMemo(&Dialog);
    bool Rejected = false;
    QObject::connect(&Dialog, &QDialog::rejected, [&] { Rejected = true; });
    Dialog.show();
    QTest::keyClicks(Memo, QStringLiteral("text"));
    QTest::keyClick(Memo, Qt::Key_Escape);
    EXPECT_TRUE(Rejected);
    EXPECT_EQ(Memo->toPlainText(), QStringLiteral("text"));
}

TEST(TcrMemo, BackgroundFollowsTheState)
{
    TcrMemo Memo;
    Memo.SetIndicateAsRequired(true);
    EXPECT_EQ(Memo.Color(), ProfileColor(ceFillRequired));
    Memo.setReadOnly(true);
    EXPECT_EQ(Memo.Color(), ProfileColor(ceFillReadOnly));
    EXPECT_EQ(Memo.palette().color(QPalette::Base), ProfileColor(ceFillReadOnly));
}

// A page sets the same text at every tick: the memo leaves it alone, so that nothing is laid out
// again and the reader keeps the place.
TEST(TcrMemo, AnUnchangedTextIsNotSetAgain)
{
    TcrMemo Memo;
    Memo.resize(200, 100);
    Memo.show();
    const QString Text = QStringLiteral("řádek\n").repeated(200);
    Memo.setPlainText(Text);
    Memo.verticalScrollBar()->setValue(50);
    QSignalSpy Changes(&Memo, &QPlainTextEdit::textChanged);
    Memo.setPlainText(Text);
    Memo.SetLines(Text.split(QLatin1Char('\n')));
    EXPECT_EQ(Changes.count(), 0);
    EXPECT_EQ(Memo.verticalScrollBar()->value(), 50);
    // Once the memo changed, by the user or the program, the same text is set again.
    QTest::keyClicks(&Memo, QStringLiteral("x"));
    Memo.setPlainText(Text);
    EXPECT_TRUE(Memo.toPlainText() == Text);
    Memo.clear();
    Memo.setPlainText(Text);
    EXPECT_TRUE(Memo.toPlainText() == Text);
    Memo.setPlainText(Text + QStringLiteral("x"));
    EXPECT_EQ(Changes.count(), 5);
}

// Qt lays a line out whole: a long one is shown in pieces of the drawn bound, one under the other,
// and the text comes back as it was set.
TEST(TcrMemo, ShowsALongLineInBoundedPiecesAndGivesTheTextBackWhole)
{
    const QString Word = OneWord(1'000'000);
    const QString Smile = QString::fromUtf16(u"\U0001F600");
    const struct
    {
        const char* Name;
        QString Text;
        bool ReadOnly;
    } Cases[] = {
        {"one word, read-only", Word, true},
        {"one word, editable", Word, false},
        {"lines ended in several ways", Word.left(300'000) + QStringLiteral("\r\n") + Word.left(5'000) + QStringLiteral("\r\n\n"),
            true},
        {"a surrogate pair at a piece's end", Word.left(kMaxDrawnText - 1) + Smile + Word.left(10), false},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TcrMemo Memo;
        Memo.setReadOnly(Case.ReadOnly);
        Memo.setPlainText(Case.Text);
        Memo.resize(300, 200);
        Memo.show();
        Memo.grab();
        EXPECT_LE(LongestBlock(*Memo.document()), kMaxDrawnText);
        for (QTextBlock Block = Memo.document()->begin(); Block.isValid(); Block = Block.next())
            EXPECT_FALSE(Block.text().endsWith(Smile.front()));
        EXPECT_TRUE(Memo.toPlainText() == Case.Text);
    }
}

// What the user types into a broken line lands in that line; a line break typed inside a piece
// ends the line there.
TEST(TcrMemo, EditingABrokenLineEditsThatLine)
{
    const QString Word = OneWord(2 * kMaxDrawnText + 10);
    TcrMemo Memo;
    Memo.setPlainText(Word + QStringLiteral("\ndruhý"));
    Memo.show();
    Memo.moveCursor(QTextCursor::Start);
    QTest::keyClicks(&Memo, QStringLiteral("X"));
    EXPECT_TRUE(Memo.toPlainText() == QStringLiteral("X") + Word + QStringLiteral("\ndruhý"));
    // Five characters into the second piece, which starts after the first piece and its block end.
    QTextCursor Cursor(Memo.document());
    Cursor.setPosition(1 + kMaxDrawnText + 1 + 5);
    Memo.setTextCursor(Cursor);
    QTest::keyClick(&Memo, Qt::Key_Return);
    EXPECT_TRUE(Memo.toPlainText()
        == QStringLiteral("X") + Word.left(kMaxDrawnText + 5) + QStringLiteral("\n") + Word.mid(kMaxDrawnText + 5)
            + QStringLiteral("\ndruhý"));
}

// A read-only memo shows the beginning of a very long text and says that the rest is not shown;
// made editable, it holds the whole text.
TEST(TcrMemo, AReadOnlyMemoShowsTheBeginningOfAVeryLongText)
{
    const QString Line = QStringLiteral("Záznam serveru číslo 12345");
    const QString Text = (Line + QLatin1Char('\n')).repeated(TcrMemo::kMaxShownText / Line.size() + 1000);
    TcrMemo Memo;
    Memo.setReadOnly(true);
    Memo.setPlainText(Text);
    EXPECT_LE(Memo.document()->characterCount(), TcrMemo::kMaxShownText + 100);
    EXPECT_EQ(Memo.document()->firstBlock().text(), Line);
    EXPECT_EQ(Memo.document()->lastBlock().text(),
        QStringLiteral("… Text je delší než 1 048 576 znaků, zobrazen je jen jeho začátek."));
    EXPECT_TRUE(Memo.toPlainText() == Text);
    Memo.setReadOnly(false);
    EXPECT_EQ(Memo.document()->characterCount(), Text.size() + 1);
    EXPECT_TRUE(Memo.toPlainText() == Text);
}

// A log's lines are appended one block each, cut at the bound.
TEST(TcrMemo, AppendedLinesAreCutAtTheBound)
{
    TcrMemo Memo;
    Memo.setReadOnly(true);
    Memo.appendPlainText(QStringLiteral("první"));
    Memo.appendPlainText(OneWord(1'000'000) + QStringLiteral("\nposlední"));
    EXPECT_EQ(Memo.document()->blockCount(), 3);
    EXPECT_LE(LongestBlock(*Memo.document()), kMaxDrawnText);
    EXPECT_EQ(Memo.Lines(), (QStringList {QStringLiteral("první"), DrawnText(OneWord(1'000'000)), QStringLiteral("poslední")}));
}

}  // namespace
