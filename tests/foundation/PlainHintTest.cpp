#include "foundation/PlainHint.h"

#include "tests/support/ShownAsText.h"

#include <gtest/gtest.h>

TEST(PlainHint, QtShowsEveryTextAsItStands)
{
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

TEST(PlainHint, AnOrdinaryHintStaysAsItIs)
{
    // So that Qt draws it as before, as plain text.
    for (const char* Text : {"", "Uložit jako", "Jen při přímém přístupu.\nBez něj jen ke čtení.", "R: 1, G: 2"}) {
        SCOPED_TRACE(Text);
        EXPECT_EQ(PlainHint(QString::fromUtf8(Text)), QString::fromUtf8(Text));
    }
}
