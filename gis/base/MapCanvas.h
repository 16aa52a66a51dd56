#pragma once
#include "foundation/EnumSet.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// The style vocabulary with which the GIS application draws map objects: point symbols, hatch
// and dash styles, line caps, text justification, font styles, map scales, symbol rotation,
// palette colours with opacity and the two named palettes. Every enumeration is one byte and its
// caption tables are indexed by ordinal; the ordinals are stored by the GIS data files, so the
// declaration order is fixed. Constant data and plain records only.

// clang-format off
enum TPointType : std::uint8_t {
    ptRect, ptFullRect, ptCross, ptStar, ptRhomb, ptDiamond, ptCircle, ptFullCircle
};
enum TPointSize : std::uint8_t { ps1, ps3, ps5, ps7, ps9, ps11, ps13, ps15, ps17, ps19 };
enum TMCHatchStyle : std::uint8_t {
    hsSolid, hsSimple, hsDouble, hsSimpleDouble, hsDoubleDouble, hsSimpleCross, hsDoubleCross,
    hsSimpleDoubleCross, hsDash, hsSimpleDash, hsWave, hsSnake, hsPlus, hsNet, hsRect, hsBrick
};
enum TMCDashStyle : std::uint8_t {
    dsSolid, dsThickDash, dsDash, dsThinDash, dsThinestDash, dsThickDot, dsDot, dsThinDot,
    dsThinestDot, dsThickDashDot, dsDashDot, dsThinDashDot, dsThinestDashDot, dsThickDashDotDot,
    dsDashDotDot, dsThinDashDotDot, dsThinestDashDotDot
};
enum TMCDashCapStyle : std::uint8_t { dcFlat, dcRound, dcTriangle };
enum TMCLineCapStyle : std::uint8_t {
    lcNone, lcArrow, lcBackArrow, lcFillArrow, lcBackFillArrow, lcTriangleArrow,
    lcBackTriangleArrow, lcDoubleArrow, lcBackDoubleArrow, lcCircle, lcFillCircle, lcBar,
    lcFillBar, lcDiamond, lcFillDiamond, lcLeftFlag, lcFillLeftFlag, lcRightFlag, lcFillRightFlag
};
enum TMCLineCapWidth : std::uint8_t { lcwSmall, lcwStandard, lcwLarge };
enum TMCLineCapHeight : std::uint8_t { lchSmall, lchStandard, lchLarge };
enum TMcLineCapShift : std::uint8_t { lcsInner, lcsCenter, lcsOuther };
enum THorzJustification : std::uint8_t { jhLeft, jhCenter, jhRight };
enum TVertJustification : std::uint8_t { jvTop, jvCenter, jvBaseLine, jvBottom };
enum TMapFontStyle : std::uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
enum TSymbolRotation : std::uint8_t { srObject, srNonZeroAngle, srNone };
// clang-format on

// Bit n is ordinal n; one byte.
using TMapFontStyles = TEnumSet<TMapFontStyle, 8>;

// The two bytes of a line cap's size; Both holds them together, Width in the low byte.
struct TMCLineCapZoom
{
    TMCLineCapWidth Width = lcwSmall;
    TMCLineCapHeight Height = lchSmall;

    std::uint16_t Both() const { return static_cast<std::uint16_t>(Width | (Height << 8)); }
    static TMCLineCapZoom FromBoth(std::uint16_t Value)
    {
        return {
            static_cast<TMCLineCapWidth>(Value & 0xFF), static_cast<TMCLineCapHeight>(Value >> 8)};
    }
    bool operator==(const TMCLineCapZoom&) const = default;
};

// Horizontal and vertical justification; Both holds them together, Horz in the low byte.
struct TJustification
{
    THorzJustification Horz = jhLeft;
    TVertJustification Vert = jvTop;

    std::uint16_t Both() const { return static_cast<std::uint16_t>(Horz | (Vert << 8)); }
    static TJustification FromBoth(std::uint16_t Value)
    {
        return {static_cast<THorzJustification>(Value & 0xFF),
            static_cast<TVertJustification>(Value >> 8)};
    }
    bool operator==(const TJustification&) const = default;
};

// A map scale number.
using TMapScale = double;
struct TMapScaleRange
{
    TMapScale Min = 0;
    TMapScale Max = 0;
};

// An index into a palette, and an opacity from 0 (transparent) to 255 (opaque).
using TPaletteColor = std::uint16_t;
using TOpacity = std::uint8_t;

struct TPaletteColorOpacity
{
    TPaletteColor Index = 0;
    TOpacity Opacity = 0;

    bool operator==(const TPaletteColorOpacity&) const = default;
};

// One palette colour: ARGB with alpha in the high byte, then red, green and blue.
struct TPaletteRec
{
    std::uint32_t Color = 0;
    QString Name;
};
using TPalette = std::vector<TPaletteRec>;

// The 140 CSS colour keywords with Czech names and a transparent white, 141 entries. Names are
// not unique: never look a colour up by its name.
extern const std::array<TPaletteRec, 141> WebPalette;
// The application's basic palette of 120 entries; its "Průhledná" is opaque white.
extern const std::array<TPaletteRec, 120> BasicPalette;

// Caption tables, indexed by ordinal.
extern const std::array<QString, ptFullCircle + 1> PointTypeCaptions;
extern const std::array<QString, ps19 + 1> PointSizeCaptions;
extern const std::array<QString, dsThinestDashDotDot + 1> DashStyleCaptions;
extern const std::array<QString, dcTriangle + 1> DashCapStyleCaptions;
extern const std::array<QString, lcFillRightFlag + 1> LineCapStyleCaptions;
extern const std::array<QString, lcwLarge + 1> LineCapWidthCaptions;
extern const std::array<QString, lchLarge + 1> LineCapHeightCaptions;
extern const std::array<QString, lcsOuther + 1> LineCapShiftCaptions;
extern const std::array<QString, jhRight + 1> HorzJustificationCaptions;
extern const std::array<QString, jhRight + 1> HorzJustificationShortCaptions;
extern const std::array<QString, jvBottom + 1> VertJustificationCaptions;
extern const std::array<QString, jvBottom + 1> VertJustificationShortCaptions;
extern const std::array<QString, fsStrikeOut + 1> MapFontStyleCaptions;
extern const std::array<QString, fsStrikeOut + 1> MapFontStyleShortCaptions;
extern const std::array<QString, fsStrikeOut + 1> MapFontStyleSigns;
extern const std::array<QString, srNone + 1> SymbolRotationCaptions;
// "standardní", "vysoká".
extern const std::array<QString, 2> QualityCaptions;
