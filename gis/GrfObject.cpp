/*
 * Defines the default label records, the table of editable display attributes and the caption
 * tables declared with them. The attribute table is read by position: row 0 is empty, and each
 * later row either carries full editor settings or only its name, given through Named. The caption
 * tables are indexed by enum ordinal, so each one's entry order has to follow its enum
 * declaration.
 */
#include "gis/GrfObject.h"

namespace {

using S = QString;

// A row whose caption, types and range are not known: the name alone.
TGrfAttrDef Named(const char* Name)
{
    // Every other field keeps its member default: type atNone, family afNone, group agNone, no
    // caption or unit, and a 0 .. 0 range, which the editor reads as no range.
    TGrfAttrDef Def;
    Def.Name = QString::fromLatin1(Name);
    return Def;
}

}  // namespace

TLabelDisplay DefaultLabelDisplay()
{
    // Starts from the member defaults; FontStyles is left at its default, and BorderDash is set to
    // dsSolid, which is also its default.
    TLabelDisplay Display;
    Display.FontName = QStringLiteral("Arial");
    // Sizes are a value and then a unit: 2 in dynamic units here, and 1 pixel for the border
    // below.
    Display.Height = {2, muDynamic};
    Display.Justification = {jhCenter, jvTop};
    // Replaces the srObject default of the record.
    Display.Rotation = srNonZeroAngle;
    // Only the second of the three coordinates is non-zero.
    Display.Move = TMapCoord::Make(0, 1, 0);
    // Colours are a palette index and then an opacity: index 0 at 255 here, while both border
    // colours below use opacity 0.
    Display.Color = {0, 255};
    Display.BorderDash = dsSolid;
    Display.BorderWidth = {1, muPixel};
    Display.BorderOutlineColor = {0, 0};
    Display.BorderFillingColor = {15, 0};
    return Display;
}

TGrfLabel DefaultGrfLabel()
{
    // Built only from TGrfLabel's member initializers, so changing those defaults changes this
    // label too.
    return TGrfLabel();
}

// Full rows give, in TGrfAttrDef's field order, the name, caption, type, family, group, decimal
// places, step, minimum, maximum and unit. For example, YZoom edits a percent with 1 decimal place
// in steps of 10 from 0 to 10000. Skew allows -100000 .. 100000, OwnOutlineWidth allows -1 .. 1000
// with 10 decimals, and FontName's zero minimum and maximum mean it has no range.
const std::array<TGrfAttrDef, 147> GrfAttrDefs = {{
    {},  // None
    Named("Style"),
    Named("DefLink"),
    Named("DefNumber"),
    {S("YZoom"), S("Šířka"), atPercent, afDescription, agNone, 1, 10, 0, 10000, S("%")},
    Named("XZoom"),
    Named("ZoomWidth"),
    Named("ZoomHeight"),
    Named("Units"),
    Named("Rotation"),
    {S("Skew"), S("Zkosení"), atNone, afNone, agNone, 0, 10, -100000, 100000, S("%")},
    Named("Parameters"),
    {S("OwnOutlineWidth"), S("Šířka pera"), atOwnPenSize, afNone, agNone, 10, 1, -1, 1000, S()},
    Named("OwnOutlineColor"),
    Named("OwnOutlineOpacity"),
    Named("OwnFillingColor"),
    Named("OwnFillingOpacity"),
    Named("OwnTextAdaptation"),
    Named("TextDescription"),
    Named("TextRotation"),
    {S("AxisB"), S("První poloměr"), atFloat, afNone, agNone, 3, 1, 0.001, 1000, S("m")},
    Named("AxisA"),
    Named("Rotation"),
    Named("StartAngle"),
    Named("EndAngle"),
    Named("Units"),
    Named("DecimalPlaces"),
    Named("TextSpace"),
    {S("LeaderDistance"), S("Odstup"), atNone, afNone, agDimensionLeader, 2, 0, 1, 1000, S("m")},
    Named("LeaderRip"),
    Named("LeaderLap"),
    Named("LeaderDashStyle"),
    Named("LeaderWidth"),
    Named("LeaderColor"),
    Named("LeaderOpacity"),
    Named("ArrowStyle"),
    Named("ArrowSize"),
    Named("ArrowDashStyle"),
    Named("ArrowWidth"),
    Named("ArrowColor"),
    Named("ArrowOpacity"),
    Named("PictureSrcFileName"),
    Named("PictureWidth"),
    Named("PictureHeight"),
    Named("PictureRotation"),
    Named("PictureSkew"),
    Named("PictureMonochromeUse"),
    Named("PictureMonochromeColor"),
    Named("PictureBrightness"),
    Named("PictureContrast"),
    {S("PictureGamma"), S("Gamma"), atNone, afNone, agNone, 1, 0.1, 0.1, 10, S()},
    Named("PictureOpacity"),
    {S("FontName"), S("Název"), atFontName, afNone, agFont, 0, 0, 0, 0, S()},
    Named("FontHeight"),
    Named("FontProportion"),
    Named("FontSkew"),
    Named("FontRowHeight"),
    Named("FontStyles"),
    Named("FontHorzJustification"),
    Named("FontVertJustification"),
    Named("FontColor"),
    Named("FontOpacity"),
    Named("LineMode"),
    Named("LineDashStyle"),
    Named("LineWidth"),
    Named("LineFgColor"),
    Named("LineFgOpacity"),
    Named("LineStartCap"),
    Named("LineStartCapZoom"),
    Named("LineStartCapShift"),
    Named("LineEndCap"),
    Named("LineEndCapZoom"),
    Named("LineEndCapShift"),
    Named("LineDashCap"),
    Named("LineCustomDefLink"),
    Named("LineCustomDefNumber"),
    Named("LineCustomZoomWidth"),
    Named("LineCustomZoomLength"),
    Named("LineCustomZoomLock"),
    Named("LineCustomUnit"),
    Named("LineCustomLayout"),
    Named("LineCustomOwnOutlineWidth"),
    Named("LineCustomOwnOutlineColor"),
    Named("LineCustomOwnOutlineOpacity"),
    Named("LineCustomOwnFillingColor"),
    Named("LineCustomOwnFillingOpacity"),
    Named("LineCustomOwnTextAdaptation"),
    Named("FillingMode"),
    Named("FillingHatchStyle"),
    Named("FillingHatchSize"),
    Named("FillingHatchAngle"),
    Named("FillingFgColor"),
    Named("FillingFgOpacity"),
    Named("FillingBgColor"),
    Named("FillingBgOpacity"),
    Named("FillingCustomDefLink"),
    Named("FillingCustomDefNumber"),
    Named("FillingCustomZoomWidth"),
    Named("FillingCustomZoomHeight"),
    Named("FillingCustomZoomLock"),
    Named("FillingCustomMoveY"),
    Named("FillingCustomMoveX"),
    Named("FillingCustomUnit"),
    Named("FillingCustomAngle"),
    Named("FillingCustomOwnOutlineWidth"),
    Named("FillingCustomOwnOutlineColor"),
    Named("FillingCustomOwnOutlineOpacity"),
    Named("FillingCustomOwnFillingColor"),
    Named("FillingCustomOwnFillingOpacity"),
    Named("FillingCustomOwnTextAdaptation"),
    Named("TextBorderDash"),
    Named("TextBorderWidth"),
    Named("TextBorderOutlineColor"),
    Named("TextBorderOutlineOpacity"),
    Named("TextBorderFillingColor"),
    Named("TextBorderFillingOpacity"),
    Named("OwnOutlineWidth"),
    Named("OwnOutlineColor"),
    Named("OwnOutlineOpacity"),
    Named("OwnFillingColor"),
    Named("OwnFillingOpacity"),
    Named("OwnTextAdaptation"),
    Named("CrossKind"),
    Named("CrossLineWidth"),
    Named("CrossLineColor"),
    Named("CrossOpacity"),
    Named("LabelText"),
    Named("LabeldY"),
    Named("LabeldX"),
    Named("LabelRotation"),
    Named("LabelShow"),
    Named("LabelFontName"),
    Named("LabelFontHeight"),
    Named("LabelFontStyles"),
    Named("LabelHorzJustification"),
    Named("LabelVertJustification"),
    Named("LabelSymbolRotation"),
    Named("LabelMoveY"),
    Named("LabelMoveX"),
    Named("LabelColor"),
    Named("LabelOpacity"),
    Named("LabelBorderDash"),
    Named("LabelBorderWidth"),
    Named("LabelBorderOutlineColor"),
    Named("LabelBorderOutlineOpacity"),
    Named("LabelBorderFillingColor"),
    Named("LabelBorderFillingOpacity"),
}};

// One caption per TGrfAttrType ordinal, so GrfAttrTypeCaptions[atPercent], index 8, is "procento".
// "jednotky" appears twice because atMapUnit (4) and atDimensionUnits (19) share a caption.
const std::array<QString, atCross + 1> GrfAttrTypeCaptions = {S("nedefinovaný"),
    S("desetinné číslo"), S("logická promměnná"), S("velikost v mapě"), S("jednotky"), S("barva"),
    S("průhlednost"), S("úhel"), S("procento"), S("velikost v mapě v procentech"),
    S("vlastní rozměr"), S("vlastní barva"), S("vlastní krytí"), S("přizpůsobení textu"), S("styl"),
    S("název def. souboru"), S("číslo definice"), S("parametry"), S("text"), S("jednotky"),
    S("desetinná místa"), S("styl kótovací šipky"), S("zdrojový soubor"), S("font"),
    S("styl fontu"), S("vodorovné zarovnání"), S("svislé zarovnání"), S("způsob zobrazení"),
    S("styl čáry"), S("styl zakončení čáry"), S("zvětšení zakončení čáry"),
    S("posun zakončení čáry"), S("styl zakončení vzorku"), S("způsob kresby uživ. čáry"),
    S("styl vzorku"), S("způsob natočení"), S("přeškrtnutí")};
// Each entry is the group's enum name without the "ag" prefix, in declaration order.
const std::array<QString, agBorder + 1> GrfAttrGroupNames
    = {S("None"), S("DimensionLeader"), S("DimensionArrow"), S("Font"), S("Line"), S("Filling"),
        S("LineCustom"), S("FillingCustom"), S("Common"), S("CrossOut"), S("Label"), S("Border")};
// agNone has an empty caption; the other captions follow the group order.
const std::array<QString, agBorder + 1> GrfAttrGroupCaptions = {S(""), S("Vynášecí čáry"),
    S("Šipky"), S("Písmo"), S("Standardní obrys"), S("Standardní výplň"), S("Uživatelský obrys"),
    S("Uživatelská výplň"), S("Společné"), S("Přeškrtnutí"), S("Popiska"), S("Rámeček")};
// Indexed by tDisplayMode: dmNone, dmStandard, dmCustom.
const std::array<QString, dmCustom + 1> DisplayModeCaptions
    = {S("nezobrazovat"), S("standardní"), S("uživatelský")};
// The two entries equal the first two of DisplayModeCaptions, so an index of 0 or 1 means the same
// mode in both tables.
const std::array<QString, dmStandard + 1> DisplayModeStandardCaptions
    = {S("nezobrazovat"), S("standardní")};
// Indexed by TTextAdaptation: taFill, taOutline, taBoth.
const std::array<QString, taBoth + 1> TextAdaptationCaptions
    = {S("pouze výplň (barvou obrysu)"), S("pouze obrys (barvou obrysu)"), S("obrys i výplň")};
// Indexed by TLineLayout: llTrim, llFixed, llStretched.
const std::array<QString, llStretched + 1> LineLayoutCaptions
    = {S("oříznutá"), S("přizpůsobená"), S("natažená")};
const std::array<QString, 4> DefFileKindNames
    = {S("Map"), S("PointDef"), S("LineDef"), S("HatchDef")};
// The last of the 16 entries is the caption of the end mark.
const std::array<QString, 16> GrfObjectPartCaptions = {S("tabulka aplikovaných stylů"),
    S("zobrazovaci atributy"), S("popisy tvaru"), S("externí databáze"), S("bývalý textovy popis"),
    S("textova popiska"), S("aplikační data"), S("data NV objektů"), S("GID"),
    S("zobrazení textové popisky"), S("historie identifikátoru"), S("přeškrtnutí"), S("FB"),
    S("FC"), S("FD"), S("Koncová značka")};
// Index 0 means no cross-out; indexes 1 to 3 are the single variants and 4 to 6 the double ones.
const std::array<QString, 7> CrossOutCaptions = {S("Žádné"), S("Jednoduché nahoru"),
    S("Jednoduché dolu"), S("Křížem"), S("Dvojité nahoru"), S("Dvojité dolu"), S("Dvojité křížem")};
// Entry 0 keeps the unit unchanged; entries 1 to 4 are metres, points, pixels and dynamic units.
const std::array<QString, 5> MapUnitKeepCaptions
    = {S("neměnit"), S("metry"), S("body"), S("pixely"), S("dynamic")};
// Paired by index with MapUnitKeepCaptions, so index 2 pairs "body" with "pt" and index 0 pairs
// "neměnit" with "-".
const std::array<QString, 5> MapUnitKeepSigns = {S("-"), S("m"), S("pt"), S("px"), S("dn")};
const std::array<QString, 2> TouchCrossCaptions = {S("dotyk"), S("křížení")};
