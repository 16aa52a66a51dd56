/*
 * Checks that VersionListHtml keeps a small set of table, list and text elements with allowed
 * attribute values and shows every other tag as escaped text. It also drops scripts, styles,
 * comments and declarations, closes elements left open, caps nesting, table count and element
 * count, and breaks long runs of text.
 */
#include "pages/about/VersionListHtml.h"

#include <gtest/gtest.h>

TEST(VersionListHtml, KeepsTheTableMarkupAndShowsEverythingElseAsText)
{
    // Attribute values come back double-quoted and align is lowercased, so border=1 becomes
    // border="1".
    const struct
    {
        const char* Text;
        const char* Shown;
    } Cases[] = {
        {"<html><body style=\"font-size: 400pt\"><h3>Server</h3><table cellspacing=\"0\" "
         "border=1 onclick=\"x\"><tr><th align=\"LEFT\">Modul</th></tr></table></body></html>",
            "<html><body><h3>Server</h3><table cellspacing=\"0\" border=\"1\"><tr><th "
            "align=\"left\">Modul</th></tr></table></body></html>"},
        // Attributes whose values are not allowed are dropped; a quoted ">" ends no tag.
        {"<td colspan=2 width='50%' valign=top title=\"a>b\" align=\"middle\">x<td width=2001>",
            "<td width=\"50%\" valign=\"top\">x</td><td></td>"},
        {"<img src=\"file:///etc/passwd\"><a href=\"x\">odkaz</a>",
            "&lt;img src=\"file:///etc/passwd\"&gt;&lt;a href=\"x\"&gt;odkaz&lt;/a&gt;"},
        {"<script>alert(1)</script><style>p { color: red }</STYLE><link rel=stylesheet "
         "href=x.css><meta charset=utf-8><!-- pozn. --><!DOCTYPE html><?xml version=\"1.0\"?>text",
            "text"},
        {"<script>unclosed", "&lt;script&gt;unclosed"},
        // Cells, rows, list items and paragraphs left open are closed by the next one.
        {"<table><tr><td>a<td>b<tr><td>c</table>",
            "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>"},
        {"<ul><li>a<li>b</ul><p>c<p>d<table><tr><td><p>e<p>f</table>",
            "<ul><li>a</li><li>b</li></ul><p>c</p><p>d</p><table><tr><td><p>e</p><p>f</p></td></tr>"
            "</table>"},
        // A closing tag closes what is inside its element; one of nothing open is dropped.
        {"</b>x<b><i>y</b>z", "x<b><i>y</i></b>z"},
        {"a < b > c & d &amp; &#65; &#x41; &nbsp; &bogus &#; <b",
            "a &lt; b &gt; c &amp; d &amp; &#65; &#x41; &nbsp; &amp;bogus &amp;#; &lt;b"},
        {"<br/><BR><hr width=\"120\">", "<br><br><hr width=\"120\">"},
    };
    for (const auto& Case : Cases) {
        // All cases share one assertion, so the trace names the failing input.
        SCOPED_TRACE(Case.Text);
        EXPECT_EQ(VersionListHtml(QString::fromUtf8(Case.Text)), QString::fromUtf8(Case.Shown));
    }
}

// The text shown as text without its break opportunities.
static QString WithoutBreaks(const QString& Text)
{
    // The copy is needed because remove changes the string it is called on and Text is const.
    // Dropping the zero-width spaces lets a counted string still be found where a break fell
    // inside it.
    return QString(Text).remove(QChar(0x200B));
}

TEST(VersionListHtml, BoundsNestingAndCountShowingTheRestAsText)
{
    // Four thousand nested tables pass the limit: the extra ones must come out as escaped text,
    // and the kept ones must still be closed at the end.
    const QString Tables
        = WithoutBreaks(VersionListHtml(QStringLiteral("<table><tr><td>").repeated(4000)));
    EXPECT_EQ(Tables.count(QStringLiteral("<table>")), kMaxVersionListTables);
    EXPECT_EQ(Tables.count(QStringLiteral("&lt;table&gt;")), 4000 - kMaxVersionListTables);
    EXPECT_TRUE(Tables.endsWith(QStringLiteral("</td></tr></table>")));

    // Of a hundred nested b elements, only kMaxVersionListDepth are kept, each with its closing
    // tag.
    const QString Deep
        = WithoutBreaks(VersionListHtml(QStringLiteral("<b>").repeated(100) + QStringLiteral("x")));
    EXPECT_EQ(Deep.count(QStringLiteral("<b>")), kMaxVersionListDepth);
    EXPECT_EQ(Deep.count(QStringLiteral("</b>")), kMaxVersionListDepth);

    // Five br elements past the limit must show as text, exactly five times.
    const QString Many = WithoutBreaks(
        VersionListHtml(QStringLiteral("<br>").repeated(kMaxVersionListElements + 5)));
    EXPECT_EQ(Many.count(QStringLiteral("<br>")), kMaxVersionListElements);
    EXPECT_EQ(Many.count(QStringLiteral("&lt;br&gt;")), 5);
}

TEST(VersionListHtml, ALongRunOfTextGetsABreakOpportunityAfterEverySixtyFourCharacters)
{
    const QChar Break(0x200B);
    const QString X(64, QLatin1Char('x'));
    const QString Y(64, QLatin1Char('y'));
    // The 130 x's get a break after the 64th and 128th, and the last two end at the space. The 64
    // y's get one after them because the entity continues the run, and the markup passes
    // unchanged.
    EXPECT_EQ(VersionListHtml(X + X + QStringLiteral("xx ") + Y + QStringLiteral("&amp;<b>z</b>")),
        X + Break + X + Break + QStringLiteral("xx ") + Y + Break
            + QStringLiteral("&amp;<b>z</b>"));
}
