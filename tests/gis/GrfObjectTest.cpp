/*
 * Checks the attribute definition table GrfAttrDefs by position and by name, and the field values
 * that DefaultLabelDisplay returns. Row finds an attribute by its Name with a linear search, and
 * the lookups then check single columns of that row.
 */
#include "gis/GrfObject.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Returns the first row with the given Name, so when a name appears twice, as Units does, the
// later row is never reached. A missing name is reported as a test failure.
const TGrfAttrDef& Row(const char* Name)
{
    const auto Found = std::find_if(GrfAttrDefs.begin(), GrfAttrDefs.end(),
        [Name](const TGrfAttrDef& Def) { return Def.Name == QLatin1String(Name); });
    EXPECT_NE(Found, GrfAttrDefs.end()) << Name;
    return *Found;
}

TEST(GrfObject, AttributeTableKeepsItsOrderAndTellingRows)
{
    // Row 0 is a blank entry, so named rows start at index 1; the name at index 146 is pinned as
    // well.
    EXPECT_TRUE(GrfAttrDefs.front().Name.isEmpty());
    EXPECT_EQ(GrfAttrDefs[1].Name, QStringLiteral("Style"));
    EXPECT_EQ(GrfAttrDefs[146].Name, QStringLiteral("LabelBorderFillingOpacity"));
    EXPECT_EQ(std::count_if(GrfAttrDefs.begin(), GrfAttrDefs.end(),
                  [](const TGrfAttrDef& Def) { return Def.Name == QLatin1String("Units"); }),
        2);

    const TGrfAttrDef& YZoom = Row("YZoom");
    EXPECT_EQ(YZoom.Caption, QStringLiteral("Šířka"));
    EXPECT_EQ(YZoom.AttrType, atPercent);
    EXPECT_EQ(YZoom.AttrFamily, afDescription);
    EXPECT_EQ(YZoom.Decimal, 1);
    EXPECT_EQ(YZoom.MaxValue, 10000);
    EXPECT_EQ(YZoom.UnitCaption, QStringLiteral("%"));
    EXPECT_EQ(Row("OwnOutlineWidth").MinValue, -1);
    EXPECT_EQ(Row("AxisB").MinValue, 0.001);
    EXPECT_EQ(Row("LeaderDistance").AttrGroup, agDimensionLeader);
    EXPECT_EQ(Row("PictureGamma").Increment, 0.1);
    EXPECT_EQ(Row("FontName").AttrType, atFontName);
}

TEST(GrfObject, DefaultLabelDisplay)
{
    const TLabelDisplay Display = DefaultLabelDisplay();
    EXPECT_EQ(Display.FontName, QStringLiteral("Arial"));
    // Label sizes carry their own units: the height is in muDynamic, while the border width is in
    // pixels.
    EXPECT_EQ(Display.Height, (TMapSize {2, muDynamic}));
    EXPECT_TRUE(Display.FontStyles.IsEmpty());
    EXPECT_EQ(Display.Justification, (TJustification {jhCenter, jvTop}));
    EXPECT_EQ(Display.Rotation, srNonZeroAngle);
    EXPECT_EQ(Display.Move, TMapCoord::Make(0, 1, 0));
    EXPECT_EQ(Display.Color, (TPaletteColorOpacity {0, 255}));
    EXPECT_EQ(Display.BorderWidth, (TMapSize {1, muPixel}));
    EXPECT_EQ(Display.BorderOutlineColor, (TPaletteColorOpacity {0, 0}));
    // Both border colors carry opacity 0, while the text color carries 255.
    EXPECT_EQ(Display.BorderFillingColor, (TPaletteColorOpacity {15, 0}));
}

}  // namespace
