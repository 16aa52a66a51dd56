/*
 * Checks that DrawnText returns texts of up to kMaxDrawnText units unchanged and cuts longer ones
 * to fit that bound, ellipsis included, never leaving half a surrogate pair.
 */
#include "foundation/DrawnText.h"

#include <gtest/gtest.h>

namespace {

const QString kEllipsis = QString(QChar(0x2026));

TEST(DrawnText, ATextUpToTheBoundStaysWhole)
{
    for (const QString& Text : {QString(), QStringLiteral("Jan Novák"), QString(kMaxDrawnText, QLatin1Char('x'))}) {
        SCOPED_TRACE(Text.size());
        // Empty, accented and exactly-at-bound texts all come back identical.
        EXPECT_EQ(DrawnText(Text), Text);
    }
}

TEST(DrawnText, ALongerTextIsCutToTheBoundWithAnEllipsis)
{
    // With k = kMaxDrawnText, the emoji text is 2k units, and k-1 kept units would be odd and end
    // inside a pair; a leading c makes the k-2 units after it whole pairs.
    static_assert(kMaxDrawnText % 2 == 0, "the cases of pairs count on it");
    const QString Surrogates = QString::fromUtf8("😀").repeated(kMaxDrawnText);  // two units each
    const struct
    {
        const char* Name;
        QString Text;
        qsizetype Kept;  // units of Text before the ellipsis
    } Cases[] = {
        {"one over", QString(kMaxDrawnText + 1, QLatin1Char('a')), kMaxDrawnText - 1},
        {"ten million", QString(10'000'000, QLatin1Char('b')), kMaxDrawnText - 1},
        {"pairs, cut after a pair", QLatin1Char('c') + Surrogates, kMaxDrawnText - 1},
        // the last kept unit would be the first half of a pair
        {"pairs, cut within a pair", Surrogates, kMaxDrawnText - 2},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const QString Drawn = DrawnText(Case.Text);
        EXPECT_LE(Drawn.size(), kMaxDrawnText);
        EXPECT_EQ(Drawn, Case.Text.left(Case.Kept) + kEllipsis);
        EXPECT_TRUE(Drawn.isValidUtf16());
    }
}

}  // namespace
