/*
 * Describes a map object's drawing attributes as one value struct per object kind (point, line,
 * area, text, label, label border, highlight), each paired with a mask struct of bool flags.
 * TCfgAttr gathers the value structs and TCfgAttrX gathers the masks in the same layout.
 * TCfgAttr::Apply uses such a mask to copy selected members from another TCfgAttr. TVerticesCfg
 * stands apart and holds the settings for drawing vertices.
 */
#pragma once
#include "gis/base/MapCoord.h"
#include "gis/MapWindow.h"
#include "gis/base/MapCanvas.h"

#include <QString>

#include <array>
#include <cstdint>

// Uniform drawing attributes of map objects, with a change mask per attribute that says which of
// them an edit over several objects sets.

enum TCfgAreaMode : std::uint8_t { camOutline, camFill, camBoth };
// Relies on TCfgAreaMode running from 0 without gaps: camBoth is 2, so the count is 3, which sizes
// CfgAreaModeCaptions.
inline constexpr int kCfgAreaModeCount = camBoth + 1;
extern const std::array<QString, kCfgAreaModeCount> CfgAreaModeCaptions;

struct TCfgAttrPoint
{
    std::int32_t DefNumber = 0;
    TSymbolRotation Rotation {};
    TMapSize Height;
    TPaletteColorOpacity Color;

    // The defaulted comparison checks every member in declaration order, so each member type needs
    // its own operator==; the same holds for the other attribute structs.
    bool operator==(const TCfgAttrPoint&) const = default;
};

struct TCfgAttrLine
{
    TMCDashStyle Style {};
    TMapSize Width;
    TPaletteColorOpacity Color;

    bool operator==(const TCfgAttrLine&) const = default;
};

struct TCfgAttrArea
{
    TCfgAreaMode AreaMode = camOutline;
    TMCDashStyle OutlineStyle {};
    TMapSize OutlineWidth;
    TPaletteColorOpacity OutlineColor;
    TMCHatchStyle FillingStyle {};
    TMapSize FillingSize;
    float FillingAngle = 0;
    TPaletteColorOpacity FillingFgColor;
    TPaletteColorOpacity FillingBgColor;

    bool operator==(const TCfgAttrArea&) const = default;
};

struct TCfgAttrText
{
    QString FontName;
    double Zoom = 0;
    TMapFontStyles FontStyles;
    TPaletteColorOpacity Color;

    bool operator==(const TCfgAttrText&) const = default;
};

// A label.
struct TCfgAttrLbl
{
    QString FontName;
    TMapSize Height;
    TMapFontStyles FontStyles;
    TJustification Justification;
    TSymbolRotation Rotation {};
    // The label's offset, copied whole when the Lbl Move flag is set.
    TMapCoord Move;
    TPaletteColorOpacity Color;

    bool operator==(const TCfgAttrLbl&) const = default;
};

struct TCfgAttrBorder
{
    TMCDashStyle Dash {};
    TMapSize Width;
    TPaletteColorOpacity OutlineColor;
    TPaletteColorOpacity FillingColor;

    bool operator==(const TCfgAttrBorder&) const = default;
};

struct TCfgAttrHighlight
{
    TMCDashStyle OutlineStyle {};
    TMapSize OutlineWidth;
    TPaletteColorOpacity OutlineColor;
    TPaletteColorOpacity FillingColor;

    bool operator==(const TCfgAttrHighlight&) const = default;
};

// Change masks: a flag per attribute; a flag Color stands for the palette index of a colour and
// the flag Opacity after it for its opacity.
struct TCfgAttrPointX
{
    // A mask has one flag more than its value struct has members for each colour it holds:
    // TCfgAttrPoint has 4 members and this mask has 5, because its colour is split into Color and
    // Opacity.
    bool DefNumber = false;
    bool Rotation = false;
    bool Height = false;
    bool Color = false;
    bool Opacity = false;
};

struct TCfgAttrLineX
{
    bool Style = false;
    bool Width = false;
    bool Color = false;
    bool Opacity = false;
};

// Twelve flags for the nine members of TCfgAttrArea, because each of its three colours takes a
// Color flag and an Opacity flag.
struct TCfgAttrAreaX
{
    bool AreaMode = false;
    bool OutlineStyle = false;
    bool OutlineWidth = false;
    bool OutlineColor = false;
    bool OutlineOpacity = false;
    bool FillingStyle = false;
    bool FillingSize = false;
    bool FillingAngle = false;
    bool FillingFgColor = false;
    bool FillingFgOpacity = false;
    bool FillingBgColor = false;
    bool FillingBgOpacity = false;
};

struct TCfgAttrTextX
{
    bool FontName = false;
    bool Zoom = false;
    bool FontStyles = false;
    bool Color = false;
    bool Opacity = false;
};

struct TCfgAttrLblX
{
    bool FontName = false;
    bool Height = false;
    bool FontStyles = false;
    bool Justification = false;
    bool Rotation = false;
    bool Move = false;
    bool Color = false;
    bool Opacity = false;
};

// Two colours, so six flags for the four members of TCfgAttrBorder.
struct TCfgAttrBorderX
{
    bool Dash = false;
    bool Width = false;
    bool OutlineColor = false;
    bool OutlineOpacity = false;
    bool FillingColor = false;
    bool FillingOpacity = false;
};

struct TCfgAttrHighlightX
{
    bool OutlineStyle = false;
    bool OutlineWidth = false;
    bool OutlineColor = false;
    bool OutlineOpacity = false;
    bool FillingColor = false;
    bool FillingOpacity = false;
};

// All flags start false, so a default mask makes Apply change nothing.
struct TCfgAttrX
{
    bool Use = false;
    TCfgAttrPointX Point;
    TCfgAttrLineX Line;
    TCfgAttrAreaX Area;
    TCfgAttrTextX Text;
    TCfgAttrLblX Lbl;
    TCfgAttrBorderX LblBorder;
    TCfgAttrHighlightX Highlight;
};

struct TCfgAttr
{
    // Compared by the defaulted operator== together with every group below.
    bool Use = false;
    TCfgAttrPoint Point;
    TCfgAttrLine Line;
    TCfgAttrArea Area;
    TCfgAttrText Text;
    TCfgAttrLbl Lbl;
    TCfgAttrBorder LblBorder;
    TCfgAttrHighlight Highlight;

    // Copies from Value every part whose flag in Changes is set; the other parts stay.
    bool operator==(const TCfgAttr&) const = default;
    void Apply(const TCfgAttrX& Changes, const TCfgAttr& Value);
};

// How the vertices of edited objects are drawn, per map window.
struct TVerticesCfg
{
    // Unlike the attribute structs, this one has no comparison operator.
    TWindowCheck Draw {};
    TMapScaleRange ScaleRange;
    TPointType Symbol {};
    TPointSize Size {};
    TPaletteColor Color = 0;
    TOpacity Opacity = 0;
    TPaletteColor ColorH = 0;  // highlighted
    TOpacity OpacityH = 0;
};
