/*
 * Tests the small HTML layout engine against a fake canvas with fixed metrics, so every position
 * can be worked by hand. DrawHTMLText tokenises the text, sets fonts on the canvas for tags,
 * measures and places words, wraps them inside the rectangle, and writes the used extent back into
 * it. The fake canvas records each drawn word and icon with the font active at the time, and
 * counts the measurements made. Lay wraps one layout call and checks that the canvas font is
 * restored. One test repeats the check on a real QPainter.
 */
#include "ui/forms/HtmlText.h"

#include "tests/support/TestSupport.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Fixed metrics: a character is 6 pixels wide (7 in bold) at size 8, scaled with the size; a
// line is twice the size high. Every drawn word and icon is recorded.
class TFakeCanvas : public THtmlCanvas
{
public:
    // One TextOut or DrawIcon call: the position given, the text, and the font active when it was
    // made.
    struct TDrawn
    {
        int X, Y;
        QString Text;
        THtmlFont Font;
    };

    TFakeCanvas() { FFont.Name = QStringLiteral("Base"); }

    THtmlFont Font() const override { return FFont; }
    void SetFont(const THtmlFont& Font) override { FFont = Font; }
    // At size 8, "Hello " is 6 × 6 = 36 wide and 16 high; bold "bold" is 4 × 7 = 28 wide; size 16
    // doubles both.
    QSize TextExtent(const QString& Text) override
    {
        // Counted so the hostile-text test can bound how much measuring a layout does.
        ++Measures;
        return {static_cast<int>(Text.size()) * (FFont.Bold ? 7 : 6) * FFont.Size / 8, 2 * FFont.Size};
    }
    int TextOut(int X, int Y, const QString& Text) override
    {
        Drawn.push_back({X, Y, Text, FFont});
        // The width returned lets the layout advance past the word, and drawing counts as one more
        // measurement.
        return TextExtent(Text).width();
    }
    void DrawIcon(int Index, int X, int Y) override
    {
        // Icons are recorded as "iconN" so they appear in the same word list as text.
        Drawn.push_back({X, Y, QStringLiteral("icon%1").arg(Index), FFont});
    }

    std::vector<TDrawn> Drawn;
    long long Measures = 0;

private:
    THtmlFont FFont;
};

struct TLayout
{
    bool Fits;
    THtmlRect Rect;
    std::vector<TFakeCanvas::TDrawn> Drawn;
};

// The rectangle starts at left 10, top 20; after the call its Right and Bottom hold the extent the
// text used.
TLayout Lay(const QString& Text, std::uint32_t Flags = 0, int Right = 200, int Bottom = 1000)
{
    TFakeCanvas Canvas;
    THtmlRect Rect {10, 20, Right, Bottom};
    const bool Fits = DrawHTMLText(Canvas, Text, Rect, Flags, 1.0, 0, 0);
    // Whatever the tags changed, the canvas font must be back to the base font once layout ends.
    EXPECT_EQ(Canvas.Font(), THtmlFont {QStringLiteral("Base")});  // restored
    return {Fits, Rect, Canvas.Drawn};
}

// Formats each drawn item as "x,y:text", joined by "|", so a whole layout compares as one string.
QString Words(const std::vector<TFakeCanvas::TDrawn>& Drawn)
{
    QStringList Result;
    for (const auto& Item : Drawn) {
        Result << QStringLiteral("%1,%2:%3").arg(Item.X).arg(Item.Y).arg(Item.Text);
    }
    return Result.join(QLatin1Char('|'));
}

}  // namespace

// A token keeps one trailing blank and each further blank becomes its own token; CR LF or LF
// becomes "<br>"; a "<" with no ">" stays a token to the end.
TEST(HtmlText, TokensKeepBlanksBreakOnLineFeedsAndKeepUnterminatedTags)
{
    const struct
    {
        const char* Text;
        QStringList Tokens;
    } Cases[] = {
        {"ab  cd", {"ab ", " ", "cd"}},
        {"a\r\nb", {"a", "<br>", "b"}},
        {"\n", {"", "<br>"}},
        {"x<b>y</b>", {"x", "<b>", "y", "</b>"}},
        {"a <b", {"a ", "<b"}},
        {"<>z", {"<>", "z"}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        const THTMLText Html(QString::fromUtf8(Case.Text));
        EXPECT_EQ(Html.Tokens(), Case.Tokens);
    }
}

TEST(HtmlText, LaysOutSnippets)
{
    // Each case: the rectangle's right edge, the drawn words as "x,baseline:text", and the
    // returned right edge and bottom.
    const struct
    {
        const char* Text;
        int Width;
        const char* Drawn;
        int Right, Bottom;
    } Cases[] = {
        {"Hello world", 200, "10,20:Hello |46,20:world", 76, 20},
        {"a<br><br>b", 200, "10,20:a|10,52:b", 16, 52},  // the empty middle line advances 16
        {"<b>bold</b> x", 200, "10,20:bold|38,20: |44,20:x", 50, 20},
        {"a&amp;b", 200, "10,20:a&b", 52, 20},  // measured as written, drawn decoded
        {"<icon=40>ok", 200, "9,6:icon40|26,20:ok", 38, 20},
        {"<unknown>x<>", 200, "10,20:x|16,20:<>", 28, 20},
        {"a <b", 200, "10,20:a |22,20:<b", 34, 20},
        {"<plaintext><b>x</plaintext><b>y", 200, "10,20:<b>|28,20:x|34,20:y", 41, 20},
        {"<font size=16>A</font>B", 200, "10,20:A|22,20:B", 28, 20},
        {"one two three four", 50, "10,20:one |10,36:two |10,52:three |10,68:four", 46, 68},
        {"   ", 200, "", 0, 20},  // blank: the bottom is the top
    };
    // Traces "Hello world": "Hello " is drawn at x 10 and is 36 wide, so "world" starts at 46 and,
    // 30 wide, ends at 76; one line keeps the bottom at the top, 20.
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        const TLayout Layout = Lay(QString::fromUtf8(Case.Text), 0, Case.Width);
        EXPECT_EQ(Words(Layout.Drawn), QString::fromUtf8(Case.Drawn));
        // Nothing drawn leaves Right unspecified, so only Bottom is checked for blank text.
        if (*Case.Drawn != '\0') {
            EXPECT_EQ(Layout.Rect.Right, Case.Right);
        }
        EXPECT_EQ(Layout.Rect.Bottom, Case.Bottom);
        EXPECT_TRUE(Layout.Fits);
    }
}

TEST(HtmlText, FontTagsSetFaceSizeAndColour)
{
    const struct
    {
        const char* Tag;
        QString Face;
        int Size;
        QColor Color;
    } Cases[] = {
        {"<font color=red>", QStringLiteral("Base"), 8, Qt::red},
        {"<font color=\"#FF0000\">", QStringLiteral("Base"), 8, Qt::red},
        {"<font color=clNavy>", QStringLiteral("Base"), 8, QColor(0, 0, 128)},
        {"<font color=nonsense>", QStringLiteral("Base"), 8, Qt::black},
        {"<font face=\"Deja Vu\" size=12>", QStringLiteral("Deja Vu"), 12, Qt::black},
        {"<font size=big>", QStringLiteral("Base"), 8, Qt::black},
        {"<FONT SIZE=99999>", QStringLiteral("Base"), 400, Qt::black},
    };
    // A colour or size that does not parse leaves base size 8 and black; a size of 99999 is
    // clamped to 400.
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Tag);
        const TLayout Layout = Lay(QString::fromUtf8(Case.Tag) + QStringLiteral("x</font>y"));
        ASSERT_EQ(Layout.Drawn.size(), 2u);
        EXPECT_EQ(Layout.Drawn[0].Font.Name, Case.Face);
        EXPECT_EQ(Layout.Drawn[0].Font.Size, Case.Size);
        EXPECT_EQ(Layout.Drawn[0].Font.Color, Case.Color);
        // The closing </font> must bring the next word back to the base font.
        EXPECT_EQ(Layout.Drawn[1].Font, THtmlFont {QStringLiteral("Base")});
    }
}

TEST(HtmlText, WrapsSplitsAndAligns)
{
    // A word wider than the room is split; one that does not fit after another moves down whole.
    EXPECT_EQ(Words(Lay(QStringLiteral("abcdefghijklmnop"), 0, 70).Drawn),
        QStringLiteral("10,20:abcdefghi|10,36:jklmnop"));
    EXPECT_EQ(Words(Lay(QStringLiteral("ab cdefgh"), 0, 60).Drawn), QStringLiteral("10,20:ab |10,36:cdefgh"));
    // Right: every line ends at the right edge, trailing blank included.
    EXPECT_EQ(Words(Lay(QStringLiteral("ab cd"), htRight, 100).Drawn),
        QStringLiteral("70,20:ab |88,20:cd"));
    // Right align: "ab " is 18 wide and "cd" 12, so they sit at 70 and 88, ending at 100; centred
    // "ab" is 12 wide in 10..100, so (10 + 100 − 12) / 2 = 49.
    EXPECT_EQ(Words(Lay(QStringLiteral("ab"), htCenter, 100).Drawn), QStringLiteral("49,20:ab"));
    // Measuring draws nothing and gives the same extent.
    const TLayout Measured = Lay(QStringLiteral("ab cd<br>ef"), htMeasure);
    // Measuring draws nothing: "ab cd" ends at 10 + 30 = 40, and the second line moves the bottom
    // from 20 to 36.
    EXPECT_TRUE(Measured.Drawn.empty());
    EXPECT_EQ(Measured.Rect.Right, 40);
    EXPECT_EQ(Measured.Rect.Bottom, 36);
}

TEST(HtmlText, ResultTellsWhetherTheTextFitsInHeight)
{
    // The second line's bottom is 36, so a rectangle bottom of 36 fits it and one of 35 does not.
    EXPECT_TRUE(Lay(QStringLiteral("a<br>b"), htMeasure, 200, 36).Fits);
    EXPECT_FALSE(Lay(QStringLiteral("a<br>b"), htMeasure, 200, 35).Fits);
}

TEST(HtmlText, EveryLineTakesAtLeastOneCharacter)
{
    // Not even one character fits: the text still ends, one character per line.
    const TLayout Layout = Lay(QStringLiteral("abc"), 0, 12);
    // With room for no character, each line still takes one, so the layout advances and ends.
    EXPECT_EQ(Words(Layout.Drawn), QStringLiteral("10,20:a|10,36:b|10,52:c"));
}

TEST(HtmlText, HostileTextEndsWithBoundedWork)
{
    const struct
    {
        const char* Name;
        QString Text;
        long long MaxMeasures;
    } Cases[] = {
        {"deep nesting", QStringLiteral("<b><i><font size=9>").repeated(20000) + QStringLiteral("x"), 100},
        {"very long word", QString(300000, QLatin1Char('w')), 200000},
        {"1 MB of words", QStringLiteral("slovo ").repeated(175000), 2000000},
        {"tags without end", QStringLiteral("<").repeated(100000), 200000},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TFakeCanvas Canvas;
        // The bottom starts at 0, below the top of 10; after the call it must hold the extent the
        // layout used.
        THtmlRect Rect {0, 10, 400, 0};
        DrawHTMLText(Canvas, Case.Text, Rect, htMeasure, 1.0, 0, 0);
        // Each bound caps the measurements, so the work grows with the text and does not explode.
        EXPECT_LE(Canvas.Measures, Case.MaxMeasures);
        EXPECT_GT(Rect.Bottom, 0);
    }
}

TEST(HtmlText, PainterCanvasDrawsBoldAndRestoresTheFont)
{
    QImage Image(200, 40, QImage::Format_RGB32);
    Image.fill(Qt::white);
    QPainter Painter(&Image);
    QFont Font(QStringLiteral("DejaVu Sans"));
    Font.setPixelSize(12);
    Painter.setFont(Font);
    THtmlRect Plain {0, 20, 200, 40};
    THtmlRect Bold = Plain;
    // Measuring plain text gives the reference width; drawing the same letters in bold must give a
    // wider extent.
    DrawHTMLText(Painter, QStringLiteral("Mmmm"), Plain, htMeasure, 1.0, 0, 0);
    DrawHTMLText(Painter, QStringLiteral("<b>Mmmm</b>"), Bold, 0, 1.0, 0, 0);
    EXPECT_GT(Bold.Right, Plain.Right);
    // The painter's font must come back unbolded at its 12-pixel size once drawing ends.
    EXPECT_FALSE(Painter.font().bold());
    EXPECT_EQ(Painter.font().pixelSize(), 12);
    Painter.end();
    // A non-white pixel inside the first letters shows that the bold call really drew.
    EXPECT_NE(Image.pixelColor(5, 15), QColor(Qt::white));
}
