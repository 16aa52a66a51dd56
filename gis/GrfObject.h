#pragma once
#include "gis/GrfIdt.h"
#include "gis/base/MapCanvas.h"
#include "gis/base/MapCoord.h"

#include <QString>

#include <array>
#include <cstdint>

// The editable display attributes of graphic objects with their definitions and captions, and
// the records that describe how points, lines, areas, texts and labels are drawn. Enumerations
// are one byte and stored by ordinal. Constant data and plain records only.

// clang-format off
enum TGrfAttrType : std::uint8_t {
    atNone, atFloat, atBoolean, atMapSize, atMapUnit, atColor, atOpacity, atMapAngle, atPercent,
    atPercentAsSize, atOwnPenSize, atOwnColor, atOwnOpacity, atTextAdaptation, atStyle, atDefLink,
    atDefNumber, atParams, atTextDescription, atDimensionUnits, atDecimalPlaces,
    atDimensionArrowStyle, atPictureSrcFileName, atFontName, atFontStyles,
    atFontHorzJustification, atFontVertJustification, atDisplayMode, atDashStyle, atLineCapStyle,
    atLineCapZoom, atLineCapShift, atDashCapStyle, atLineLayout, atHatchStyle, atSymbolRotation,
    atCross
};
enum TGrfAttrFamily : std::uint8_t {
    afNone, afStyle, afDisplay, afDescription, afCrossOut, afLabelDisplay, afStyleDisplay
};
enum TGrfAttrGroup : std::uint8_t {
    agNone, agDimensionLeader, agDimensionArrow, agFont, agLine, agFilling, agLineCustom,
    agFillingCustom, agCommon, agCrossOut, agLabel, agBorder
};
enum tDisplayMode : std::uint8_t { dmNone, dmStandard, dmCustom };
enum TTextAdaptation : std::uint8_t { taFill, taOutline, taBoth };
enum TLineLayout : std::uint8_t { llTrim, llFixed, llStretched };
// clang-format on

// One editable attribute: its name, caption, value type, family and group, and the editor's
// decimal places, step and range (MinValue and MaxValue both 0: no range).
struct TGrfAttrDef
{
    QString Name;
    QString Caption;
    TGrfAttrType AttrType = atNone;
    TGrfAttrFamily AttrFamily = afNone;
    TGrfAttrGroup AttrGroup = agNone;
    std::int32_t Decimal = 0;
    double Increment = 0;
    double MinValue = 0;
    double MaxValue = 0;
    QString UnitCaption;
};

struct TLabelDisplay
{
    QString FontName;
    TMapSize Height;
    TMapFontStyles FontStyles;
    TJustification Justification;
    TSymbolRotation Rotation = srObject;
    TMapCoord Move;
    TPaletteColorOpacity Color;
    TMCDashStyle BorderDash = dsSolid;
    TMapSize BorderWidth;
    TPaletteColorOpacity BorderOutlineColor;
    TPaletteColorOpacity BorderFillingColor;
};

struct TGrfLabel
{
    TLabelVariant Variant = 0;
    TMapCoord Move;
    float Rotation = 0;
    QString Text;
    bool Show = false;
};

// Own values that override an object's style.
struct TOwnAttribs
{
    bool UseOutlineWidth = false;
    bool UseOutlineColor = false;
    bool UseOutlineOpacity = false;
    bool UseFillingColor = false;
    bool UseFillingOpacity = false;
    TMapSize OutlineWidth;
    TPaletteColorOpacity OutlineColor;
    TPaletteColorOpacity FillingColor;
    TTextAdaptation TextAdaptation = taFill;
};

struct TLineDisplay
{
    tDisplayMode LineMode = dmNone;
    QString CustomDefLink;
    std::int32_t CustomDefNumber = 0;
    float CustomZoomWidth = 0;
    float CustomZoomLength = 0;
    TMapUnit CustomUnit = muMeter;
    TLineLayout CustomLayout = llTrim;
    TOwnAttribs CustomOwnAttribs;
    TMCDashStyle LineDashStyle = dsSolid;
    TMapSize LineWidth;
    TPaletteColorOpacity LineColor;
    TMCLineCapStyle LineStartCap = lcNone;
    TMCLineCapZoom LineStartCapZoom;
    TMcLineCapShift LineStartCapShift = lcsInner;
    TMCLineCapStyle LineEndCap = lcNone;
    TMCLineCapZoom LineEndCapZoom;
    TMcLineCapShift LineEndCapShift = lcsInner;
    TMCDashCapStyle LineDashCap = dcFlat;
};

struct TAreaDisplay
{
    tDisplayMode OutlineMode = dmNone;
    TMCDashStyle OutlineDashStyle = dsSolid;
    TMapSize OutlineWidth;
    TPaletteColorOpacity OutlineColor;
    TMCDashCapStyle OutlineDashCap = dcFlat;
    QString CustomOutlineDefLink;
    std::int32_t CustomOutlineDefNumber = 0;
    float CustomOutlineZoomWidth = 0;
    float CustomOutlineZoomLength = 0;
    TMapUnit CustomOutlineUnit = muMeter;
    TLineLayout CustomOutlineLayout = llTrim;
    TOwnAttribs CustomOutlineOwnAttribs;
    tDisplayMode FillingMode = dmNone;
    TMCHatchStyle FillingHatchStyle = hsSolid;
    TMapSize FillingHatchSize;
    float FillingHatchAngle = 0;
    TPaletteColorOpacity FillingFgColor;
    TPaletteColorOpacity FillingBgColor;
    QString CustomFillingDefLink;
    std::int32_t CustomFillingDefNumber = 0;
    float CustomFillingZoomWidth = 0;
    float CustomFillingZoomHeight = 0;
    float CustomFillingMoveY = 0;
    float CustomFillingMoveX = 0;
    TMapUnit CustomFillingUnit = muMeter;
    float CustomFillingAngle = 0;
    TOwnAttribs CustomFillingOwnAttribs;
};

struct tPointDisplay
{
    QString DefLink;
    std::int32_t DefNumber = 0;
    float ZoomWidth = 0;
    float ZoomHeight = 0;
    TMapUnit Units = muMeter;
    TOwnAttribs OwnAttribs;
};

struct TTextDisplay
{
    QString FontName;
    TMapSize Height;
    float Proportion = 0;
    float Skew = 0;
    float RowHeight = 0;
    TMapFontStyles FontStyles;
    TJustification Justification;
    TMapSize OutlineWidth;
    TPaletteColorOpacity OutlineColor;
    TPaletteColorOpacity FillingColor;
    TMCDashStyle BorderDash = dsSolid;
    TMapSize BorderWidth;
    TPaletteColorOpacity BorderOutlineColor;
    TPaletteColorOpacity BorderFillingColor;
};

struct tTextDescription
{
    TMapCoord Origin;
    float Rotation = 0;
    QString Text;
};

// "Arial", 2 dynamic units high, centred at the top, turned with a non-zero object angle, moved
// by X 1, opaque colour 0; a solid border one pixel wide in colours 0 and 15, both transparent.
TLabelDisplay DefaultLabelDisplay();
// Every field empty, zero or false.
TGrfLabel DefaultGrfLabel();

// The editable attributes, one row per attribute in the editor's order; names repeat once per
// object kind that has them (Units, Rotation, the Own attributes).
extern const std::array<TGrfAttrDef, 147> GrfAttrDefs;

// Caption tables, indexed by ordinal.
extern const std::array<QString, atCross + 1> GrfAttrTypeCaptions;
extern const std::array<QString, agBorder + 1> GrfAttrGroupNames;
extern const std::array<QString, agBorder + 1> GrfAttrGroupCaptions;
extern const std::array<QString, dmCustom + 1> DisplayModeCaptions;
// The display modes without the custom one.
extern const std::array<QString, dmStandard + 1> DisplayModeStandardCaptions;
extern const std::array<QString, taBoth + 1> TextAdaptationCaptions;
extern const std::array<QString, llStretched + 1> LineLayoutCaptions;
// Kinds of definition file: map, point, line and hatch definitions.
extern const std::array<QString, 4> DefFileKindNames;
// The 16 parts of an object's data.
extern const std::array<QString, 16> GrfObjectPartCaptions;
extern const std::array<QString, 7> CrossOutCaptions;
// The map units after a keep-as-is entry, with their signs.
extern const std::array<QString, 5> MapUnitKeepCaptions;
extern const std::array<QString, 5> MapUnitKeepSigns;
// "dotyk", "křížení".
extern const std::array<QString, 2> TouchCrossCaptions;
