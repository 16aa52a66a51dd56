/*
 * Tests TcrEdit: keyboard filters for typed and pasted text, a maximum length that limits only the
 * user, OnChange counting, character case, the assigned popup menu, background colours, and texts
 * longer than the drawn bound. Each case builds a fresh edit and, where beeps matter, its own
 * TBeepCounter, so refusals are counted per case. Input arrives by typing, key clicks and the
 * clipboard, and every result is read back with text().
 */
#include "ui/controls/TcrEdit.h"

#include "foundation/DrawnText.h"
#include "foundation/TextRules.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTestHelpers.h"

#include <QClipboard>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// One row of the filter table: the starting text, the characters typed after it, the expected text
// and the expected number of beeps, one for each refused character.
struct TFilterCase
{
    TKeyboardFilter Filter;
    const char* Before;
    const char* Typed;
    const char* After;
    int Beeps;
};

TEST(TcrEdit, KeyboardFiltersKeepOnlyTheirCharacters)
{
    // kfNumInteger refuses signs and letters, kfNumFloat allows only one "." and refuses ",", and
    // kfAtoZ lets only ASCII letters through, so "č" is refused.
    const TFilterCase Cases[] = {
        {kfNone, "", "a-1.", "a-1.", 0},
        {kfNumInteger, "", "12", "12", 0},
        {kfNumInteger, "12", "-", "12", 1},
        {kfNumInteger, "12", "+", "12", 1},
        {kfNumInteger, "12", "a", "12", 1},
        {kfNumFloat, "12", ".5", "12.5", 0},
        {kfNumFloat, "12.5", ".", "12.5", 1},
        {kfNumFloat, "12.5", "7", "12.57", 0},
        {kfNumFloat, "", ",", "", 1},
        {kfAtoZ, "", "aZ", "aZ", 0},
        {kfAtoZ, "", "1", "", 1},
        {kfAtoZ, "", "č", "", 1},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Before) + " + " + Case.Typed);
        TBeepCounter Beeps;
        TcrEdit Edit;
        Edit.SetKeyboardFilter(Case.Filter);
        Edit.setText(QString::fromUtf8(Case.Before));
        // The caret moves to the end, so the typed characters are appended to Before.
        Edit.end(false);
        TypeText(&Edit, QString::fromUtf8(Case.Typed));
        EXPECT_EQ(Edit.text(), QString::fromUtf8(Case.After));
        EXPECT_EQ(Beeps.Count(), Case.Beeps);
    }
}

TEST(TcrEdit, ControlKeysPassEveryFilter)
{
    TcrEdit Edit;
    Edit.SetKeyboardFilter(kfNumInteger);
    Edit.setText(QStringLiteral("123"));
    Edit.end(false);
    // Backspace is a control key, so the integer filter does not stop it.
    QTest::keyClick(&Edit, Qt::Key_Backspace);
    EXPECT_EQ(Edit.text(), QStringLiteral("12"));
}

TEST(TcrEdit, CustomFilterDecidesEachCharacter)
{
    TcrEdit Edit;
    Edit.SetKeyboardFilter(kfCustom);
    QString Asked;
    // Accept arrives as true, and the handler sees every typed character, including the refused
    // "x", which causes the single beep.
    Edit.OnKeyboardFilter = [&](TcrCustomEdit* Sender, QChar Key, bool& Accept) {
        EXPECT_EQ(Sender, &Edit);
        EXPECT_TRUE(Accept);
        Asked += Key;
        Accept = Key != QLatin1Char('x');
    };
    TBeepCounter Beeps;
    QTest::keyClicks(&Edit, QStringLiteral("axb"));
    EXPECT_EQ(Edit.text(), QStringLiteral("ab"));
    EXPECT_EQ(Asked, QStringLiteral("axb"));
    EXPECT_EQ(Beeps.Count(), 1);
}

TEST(TcrEdit, ReadOnlyEditIgnoresRefusedCharactersWithoutBeep)
{
    TBeepCounter Beeps;
    TcrEdit Edit;
    Edit.SetKeyboardFilter(kfNumInteger);
    Edit.setText(QStringLiteral("5"));
    // A read-only edit drops characters without beeping, including "1", which the filter itself
    // would allow.
    Edit.setReadOnly(true);
    QTest::keyClicks(&Edit, QStringLiteral("a1"));
    EXPECT_EQ(Edit.text(), QStringLiteral("5"));
    EXPECT_EQ(Beeps.Count(), 0);
}

TEST(TcrEdit, PasteIsFilteredAsAWhole)
{
    struct TPasteCase
    {
        TKeyboardFilter Filter;
        const char* Before;
        const char* Pasted;
        const char* After;
    };
    // A paste is taken only if the result passes as a whole: "2a3" is refused entirely, and "3.4"
    // after "1.2" would add a second point.
    const TPasteCase Cases[] = {
        {kfNumInteger, "1", "234", "1234"},
        {kfNumInteger, "1", "2a3", "1"},
        {kfNumFloat, "1", "2.5", "12.5"},
        {kfNumFloat, "1.2", "3.4", "1.2"},
        {kfNone, "", "-x y", "-x y"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Pasted);
        TBeepCounter Beeps;
        TcrEdit Edit;
        Edit.SetKeyboardFilter(Case.Filter);
        Edit.setText(QString::fromUtf8(Case.Before));
        Edit.end(false);
        QApplication::clipboard()->setText(QString::fromUtf8(Case.Pasted));
        QTest::keySequence(&Edit, QKeySequence::Paste);
        EXPECT_EQ(Edit.text(), QString::fromUtf8(Case.After));
        // A refused paste leaves the text as it was and beeps once, while an accepted paste does
        // not beep.
        EXPECT_EQ(Beeps.Count(), Edit.text() == QString::fromUtf8(Case.Before) ? 1 : 0);
    }
}

TEST(TcrEdit, MaxLengthLimitsWhatTheUserTypesAndKeepsWhatTheProgramSets)
{
    // A text set by the program stays whole, also beyond the line edit's own default limit.
    for (const qsizetype Length : {qsizetype(37), qsizetype(40000)}) {
        TcrEdit Edit;
        // The limit is 30, yet texts of 37 and 40000 characters set by the program are kept whole.
        Edit.SetMaxLength(30);
        const QString Long(Length, QLatin1Char('m'));
        Edit.setText(Long);
        EXPECT_EQ(Edit.text(), Long);
    }

    struct TCase
    {
        const char* Name;
        const char* Before;  // "|" marks the caret, "[...]" the selection
        const char* Typed;  // typed character by character
        const char* Pasted;  // pasted as a whole afterwards (nullptr: nothing)
        const char* After;
        int Beeps;
    };
    // With a limit of 5, typing "ef" after "abcd" keeps "e" and beeps once for "f". On the
    // seven-character program text, the typed "h" and the pasted "i" each beep once.
    const TCase Cases[] = {
        {"typing up to the limit", "abc|", "de", nullptr, "abcde", 0},
        {"typing past the limit", "abcd|", "ef", nullptr, "abcde", 1},
        {"typing over a selection", "ab[cde]", "x", nullptr, "abx", 0},
        {"a paste that fits", "ab|", "", "cde", "abcde", 0},
        {"a paste too long is refused whole", "ab|", "", "cdef", "ab", 1},
        {"a paste over a selection", "a[bcde]", "", "wxyz", "awxyz", 0},
        {"a longer text of the program is not lengthened", "abcdefg|", "h", "i", "abcdefg", 2},
        {"but it may be shortened", "abcdefg|", "\b", nullptr, "abcdef", 0},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TBeepCounter Beeps;
        TcrEdit Edit;
        Edit.SetMaxLength(5);
        // "|" and "[" are located before any marker is removed, and "]" after, so SelEnd -
        // SelStart is the selection length. For example, in "a[bcde]" SelStart is 1 and "]" ends
        // up at 5, giving a selection of 4.
        QString Before = QString::fromUtf8(Case.Before);
        const qsizetype Caret = Before.indexOf(u'|');
        const qsizetype SelStart = Before.indexOf(u'[');
        Before.remove(u'|').remove(u'[');
        const qsizetype SelEnd = Before.indexOf(u']');
        Before.remove(u']');
        Edit.setText(Before);
        if (SelStart >= 0)
            Edit.setSelection(int(SelStart), int(SelEnd - SelStart));
        else
            Edit.setCursorPosition(int(Caret));
        const QString Typed = QString::fromUtf8(Case.Typed);
        // A lone "\b" stands for pressing Backspace rather than typing it.
        if (Typed == QStringLiteral("\b"))
            QTest::keyClick(&Edit, Qt::Key_Backspace);
        else
            TypeText(&Edit, Typed);
        if (Case.Pasted) {
            QApplication::clipboard()->setText(QString::fromUtf8(Case.Pasted));
            QTest::keySequence(&Edit, QKeySequence::Paste);
        }
        EXPECT_EQ(Edit.text(), QString::fromUtf8(Case.After));
        EXPECT_EQ(Beeps.Count(), Case.Beeps);
    }
}

TEST(TcrEdit, OnChangeFiresOncePerChangeOfTheText)
{
    TcrEdit Edit;
    int Changes = 0;
    Edit.OnChange = [&](QObject* Sender) {
        EXPECT_EQ(Sender, &Edit);
        ++Changes;
    };
    Edit.setText(QStringLiteral("abc"));
    EXPECT_EQ(Changes, 1);
    // Setting the same text again fires nothing, and a typed key then fires once more.
    Edit.setText(QStringLiteral("abc"));
    EXPECT_EQ(Changes, 1);
    QTest::keyClick(&Edit, Qt::Key_D);
    EXPECT_EQ(Changes, 2);
}

TEST(TcrEdit, CharCaseKeepsEveryTextInItsCase)
{
    struct TCase
    {
        TEditCharCase Case;
        const char* Set;
        const char* Shown;
        const char* Typed;
        const char* After;
    };
    // "ß" has no single upper-case letter: it stays, and the text keeps its length.
    const TCase Cases[] = {
        {ecUpperCase, "Žluťoučký kůň", "ŽLUŤOUČKÝ KŮŇ", "ß1a", "ŽLUŤOUČKÝ KŮŇß1A"},
        {ecLowerCase, "ŽLUŤOUČKÝ Kůň", "žluťoučký kůň", "B2Č", "žluťoučký kůňb2č"},
        {ecNormal, "Žluťoučký", "Žluťoučký", "Aa", "ŽluťoučkýAa"},
    };
    // The program's text is converted when set, so OnChange already reports it in the edit's case.
    // Typed characters are converted as they arrive, and digits and "ß" pass unchanged.
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.After);
        TcrEdit Edit;
        Edit.SetCharCase(Case.Case);
        QStringList Changes;
        Edit.OnChange = [&](QObject*) { Changes << Edit.text(); };
        // The program's text, through the line edit's own setter.
        static_cast<QLineEdit&>(Edit).setText(QString::fromUtf8(Case.Set));
        // Exactly one change is reported for the set, carrying the converted text.
        ASSERT_EQ(Changes.size(), 1);
        Edit.end(false);
        TypeText(&Edit, QString::fromUtf8(Case.Typed));
        EXPECT_EQ(Edit.text(), QString::fromUtf8(Case.After));
        EXPECT_EQ(Changes.first(), QString::fromUtf8(Case.Shown));
    }
}

TEST(TcrEdit, SettingCharCaseConvertsTheTextForGood)
{
    TcrEdit Edit;
    Edit.setText(QStringLiteral("Kód a"));
    Edit.setCursorPosition(2);
    // Switching to upper case rewrites the stored text and keeps the caret at position 2.
    Edit.SetCharCase(ecUpperCase);
    EXPECT_EQ(Edit.text(), QStringLiteral("KÓD A"));
    EXPECT_EQ(Edit.cursorPosition(), 2);
    // Switching back to ecNormal leaves the text in upper case. The "x" typed at caret 2 then
    // lands between "KÓ" and "D".
    Edit.SetCharCase(ecNormal);
    EXPECT_EQ(Edit.text(), QStringLiteral("KÓD A"));
    TypeText(&Edit, QStringLiteral("x"));
    EXPECT_EQ(Edit.text(), QStringLiteral("KÓxD A"));
    // Pasted text takes the case as well.
    Edit.SetCharCase(ecLowerCase);
    QApplication::clipboard()->setText(QStringLiteral("ŘEŘICHA"));
    Edit.end(false);
    QTest::keySequence(&Edit, QKeySequence::Paste);
    EXPECT_EQ(Edit.text(), QStringLiteral("kóxd ařeřicha"));
}

TEST(TcrEdit, AssignedPopupMenuReplacesTheEditMenu)
{
    TcrEdit Edit;
    // With no menu assigned, the edit's standard menu opens.
    QMenu* Standard = ContextMenuOpened(&Edit);
    ASSERT_NE(Standard, nullptr);
    QMenu Assigned;
    Assigned.addAction(QStringLiteral("Vlastní"));
    Edit.SetPopupMenu(&Assigned);
    EXPECT_EQ(ContextMenuOpened(&Edit), &Assigned);
    {
        // When an assigned menu is destroyed, PopupMenu becomes null and the standard menu
        // returns.
        QMenu Gone;
        Edit.SetPopupMenu(&Gone);
    }
    EXPECT_EQ(Edit.PopupMenu(), nullptr);
    QMenu* Again = ContextMenuOpened(&Edit);
    EXPECT_NE(Again, nullptr);
    EXPECT_NE(Again, &Assigned);
}

TEST(TcrEdit, BackgroundFollowsRequiredAndReadOnly)
{
    TcrEdit Edit;
    // The colours rise in precedence from normal to required, read-only and disabled, each later
    // state overriding the earlier ones.
    EXPECT_EQ(Edit.Color(), ProfileColor(ceFillNormal));
    Edit.SetIndicateAsRequired(true);
    EXPECT_EQ(Edit.Color(), ProfileColor(ceFillRequired));
    Edit.setReadOnly(true);
    EXPECT_EQ(Edit.Color(), ProfileColor(ceFillReadOnly));
    Edit.setEnabled(false);
    EXPECT_EQ(Edit.Color(), ProfileColor(ceFillDisabled));
}

// A text the program sets past the drawn bound: the edit lays out its beginning, refuses the
// user's edits of it and gives the whole text back (also to OnChange).
TEST(TcrEdit, ALongTextIsShownCutAndGivenBackWhole)
{
    const QString Long = OneWord(1'000'000);
    TcrEdit Edit;
    QString Seen;
    Edit.OnChange = [&](QObject*) { Seen = Edit.text(); };
    Edit.setText(Long);
    Edit.show();
    Edit.grab();
    const QLineEdit& AsQt = Edit;
    // Through the QLineEdit reference the text is the drawn bound, while TcrEdit's text() and the
    // OnChange handler both see the whole string.
    EXPECT_TRUE(AsQt.text() == DrawnText(Long));
    EXPECT_TRUE(Edit.text() == Long);
    EXPECT_TRUE(Seen == Long);
    Edit.end(false);
    // Backspace at the end would shorten the text, but edits to a text past the bound are refused,
    // so both views stay unchanged.
    QTest::keyClick(&Edit, Qt::Key_Backspace);
    EXPECT_TRUE(Edit.text() == Long);
    EXPECT_TRUE(AsQt.text() == DrawnText(Long));
    Edit.setText(QStringLiteral("krátký"));
    EXPECT_EQ(Edit.text(), QStringLiteral("krátký"));
    // The case an edit keeps applies to the whole text.
    Edit.SetCharCase(ecUpperCase);
    Edit.setText(Long);
    EXPECT_TRUE(Edit.text() == Long.toUpper());
}

}  // namespace
