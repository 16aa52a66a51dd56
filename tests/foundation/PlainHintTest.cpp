/*
 * Checks that PlainHint turns any text into a hint that Qt shows exactly as the text, and that it
 * leaves ordinary text unchanged. PlainHintText gives the original text back from that form. It
 * gives back unchanged any markup that PlainHint did not produce.
 */
#include "foundation/PlainHint.h"

#include "foundation/DrawnText.h"
#include "tests/support/ShownAsText.h"

#include <gtest/gtest.h>

TEST(PlainHint, QtShowsEveryTextAsItStands)
{
    // Entities, tags, a nested table, a whole document and a leading paragraph must all show
    // literally, not be rendered.
    const char* const Texts[] = {
        "Nastavení serveru",
        "dva řádky\nse dvěma  mezerami",
        "a < b && c > d",
        "a &lt; b",
        "&amp;",
        "<b>tučně</b>",
        "<img src=\"/dev/zero\">",
        "<table><tr><td><table><tr><td>x</td></tr></table></td></tr></table>",
        "<!DOCTYPE html><html><body>y</body></html>",
        "  <p style='white-space:pre'>vnořeno</p>",
    };
    for (const char* Text : Texts) {
        SCOPED_TRACE(Text);
        EXPECT_TRUE(ShownAsText(PlainHint(QString::fromUtf8(Text)), QString::fromUtf8(Text)));
    }
}

// Ordinary text, including one with a newline, passes through unchanged.
TEST(PlainHint, AnOrdinaryHintStaysAsItIs)
{
    // So that Qt draws it as before, as plain text.
    for (const char* Text : {"", "Uložit jako", "Jen při přímém přístupu.\nBez něj jen ke čtení.", "R: 1, G: 2"}) {
        SCOPED_TRACE(Text);
        EXPECT_EQ(PlainHint(QString::fromUtf8(Text)), QString::fromUtf8(Text));
    }
}

TEST(PlainHint, ALongHintShowsItsDrawnPart)
{
    // A 300 000-character run and deeply nested markup are cut to the part that DrawnText keeps.
    for (const QString& Text : {QString(300'000, QLatin1Char('x')),
             QStringLiteral("<table><tr><td>").repeated(20'000)}) {
        SCOPED_TRACE(Text.left(20).toStdString());
        const QString Hint = PlainHint(Text);
        EXPECT_TRUE(ShownAsText(Hint, DrawnText(Text)));
        // escaped, at most six units a character, and the paragraph around it
        EXPECT_LT(Hint.size(), 6 * kMaxDrawnText + 40);
    }
}

TEST(PlainHint, TheTextOfAHintComesBackFromItsPlainForm)
{
    // Entities and quotes in the source must survive the escaping and come back unchanged.
    const char* const Texts[] = {"Nastavení serveru", "a < b && c > d", "&lt;b&gt; \"x\" &amp;",
        "<p style='white-space:pre'>vnořeno</p>", ""};
    for (const char* Text : Texts) {
        SCOPED_TRACE(Text);
        EXPECT_EQ(PlainHintText(PlainHint(QString::fromUtf8(Text))), QString::fromUtf8(Text));
    }
    // Markup that is no result of PlainHint is no plain form, whatever paragraph holds it.
    for (const char* Hint : {"<b>x</b>", "<p style='white-space:pre'><img src=\"/dev/zero\"></p>"}) {
        SCOPED_TRACE(Hint);
        // Such a hint is returned unchanged rather than unescaped.
        EXPECT_EQ(PlainHintText(QString::fromUtf8(Hint)), QString::fromUtf8(Hint));
    }
}
