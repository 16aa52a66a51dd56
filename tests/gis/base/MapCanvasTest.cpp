/*
 * Checks the two static palettes and two small value types. WebPalette is compared entry by entry
 * with the color keywords that Qt knows, leaving out grey spellings, transparent and
 * rebeccapurple, with a transparent white inserted at index 133. BasicPalette is probed at fixed
 * entries and over its twelve eight-color ramps.
 */
#include "gis/base/MapCanvas.h"

#include <QColor>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(MapCanvas, WebPaletteHoldsTheCssKeywordsWithTransparentWhiteBeforeTurquoise)
{
    QStringList Keywords;
    for (const QString& Name : QColor::colorNames()) {
        if (!Name.contains(QLatin1String("grey")) && Name != QLatin1String("transparent")
            && Name != QLatin1String("rebeccapurple"))
            Keywords.append(Name);
    }
    // Index 133 is the palette's own transparent white with alpha 0, which has no keyword, and
    // inserting an empty name keeps the later indexes aligned.
    Keywords.insert(133, QString());
    ASSERT_EQ(Keywords.size(), static_cast<qsizetype>(WebPalette.size()));
    for (std::size_t Index = 0; Index < WebPalette.size(); ++Index) {
        SCOPED_TRACE(Index);
        const std::uint32_t Expected
            = Index == 133 ? 0x00FFFFFFu : QColor(Keywords.at(Index)).rgba();
        EXPECT_EQ(WebPalette[Index].Color, Expected) << Keywords.at(Index).toStdString();
        EXPECT_FALSE(WebPalette[Index].Name.isEmpty());
    }
    EXPECT_EQ(WebPalette[133].Name, QStringLiteral("Průhledná"));
    // Some colors appear twice under two names, at entries 2 and 20 and at entries 45 and 79.
    EXPECT_EQ(WebPalette[2].Color, WebPalette[20].Color);
    EXPECT_EQ(WebPalette[45].Color, WebPalette[79].Color);
}

TEST(MapCanvas, BasicPaletteAnchors)
{
    EXPECT_EQ(BasicPalette[0].Color, 0xFF000000u);
    EXPECT_EQ(BasicPalette[15].Name, QStringLiteral("Průhledná"));
    EXPECT_EQ(BasicPalette[15].Color, 0xFFFFFFFFu);  // opaque, unlike the web palette's
    EXPECT_EQ(BasicPalette[16].Color, 0xFFFFFFFEu);
    EXPECT_EQ(BasicPalette[19].Name, QStringLiteral("Stříbrná"));
    // The fifth entry of every ramp is its pure hue; the ramps run light to dark.
    for (std::size_t Ramp = 0; Ramp < 12; ++Ramp) {
        SCOPED_TRACE(Ramp);
        // Ramps start at entry 24 with eight entries each, so the twelfth ramp ends at 119, the
        // entry pinned below.
        const std::size_t Start = 24 + Ramp * 8;
        const QColor Pure = QColor::fromRgba(BasicPalette[Start + 4].Color);
        EXPECT_EQ(std::max({Pure.red(), Pure.green(), Pure.blue()}), 255);
        EXPECT_EQ(std::min({Pure.red(), Pure.green(), Pure.blue()}), 0);
        EXPECT_GT(QColor::fromRgba(BasicPalette[Start].Color).lightness(),
            QColor::fromRgba(BasicPalette[Start + 7].Color).lightness());
    }
    EXPECT_EQ(BasicPalette[119].Color, 0xFF660033u);
}

TEST(MapCanvas, PaletteColorOpacityComparesBothFields)
{
    const TPaletteColorOpacity Base {5, 255};
    EXPECT_EQ(Base, (TPaletteColorOpacity {5, 255}));
    EXPECT_NE(Base, (TPaletteColorOpacity {5, 254}));
    EXPECT_NE(Base, (TPaletteColorOpacity {6, 255}));
}

TEST(MapCanvas, OverlaidPairsKeepTheFirstFieldInTheLowByte)
{
    const TJustification Justification {jhRight, jvBottom};
    // Both puts the first field into the low byte and the second into the high byte. jhRight 2 and
    // jvBottom 3 give 0x0302, and 0x0002 means lcwLarge is 2 and lchSmall is 0.
    EXPECT_EQ(Justification.Both(), 0x0302);
    EXPECT_EQ(TJustification::FromBoth(0x0302), Justification);
    const TMCLineCapZoom Zoom {lcwLarge, lchSmall};
    EXPECT_EQ(Zoom.Both(), 0x0002);
    EXPECT_EQ(TMCLineCapZoom::FromBoth(Zoom.Both()), Zoom);
}

}  // namespace
