/*
 * Merges drawing attributes for an edit over several objects. TCfgAttr::Apply walks every group of
 * a change mask and copies from Value only the members whose flag is set, so the rest of this
 * object stays as it was. Two helpers do the work: CopyIf for a plain member, and CopyColor for a
 * palette colour, whose index and opacity are gated by separate flags. The order of the groups
 * carries no meaning, since each step touches one member only.
 */
#include "gis/CfgAttr.h"

// Indexed by TCfgAreaMode, so the captions must stay in the order camOutline, camFill, camBoth.
const std::array<QString, kCfgAreaModeCount> CfgAreaModeCaptions = {"obrys", "výplň", "oboje"};

namespace {

// Target and Source both deduce T, so a call with members of different types fails to compile
// rather than converting.
template <class T> void CopyIf(bool Flag, T& Target, const T& Source)
{
    if (Flag)
        Target = Source;
}

// The palette index under the flag Color, the opacity under the flag Opacity.
void CopyColor(
    bool Color, bool Opacity, TPaletteColorOpacity& Target, const TPaletteColorOpacity& Source)
{
    // The two parts are independent: with Color set and Opacity clear, only the palette index
    // changes and the target keeps its own opacity.
    CopyIf(Color, Target.Index, Source.Index);
    CopyIf(Opacity, Target.Opacity, Source.Opacity);
}

}  // namespace

void TCfgAttr::Apply(const TCfgAttrX& Changes, const TCfgAttr& Value)
{
    // Use has no group of its own and is gated by the top-level flag alone.
    CopyIf(Changes.Use, Use, Value.Use);

    const TCfgAttrPointX& PointX = Changes.Point;
    CopyIf(PointX.DefNumber, Point.DefNumber, Value.Point.DefNumber);
    CopyIf(PointX.Rotation, Point.Rotation, Value.Point.Rotation);
    CopyIf(PointX.Height, Point.Height, Value.Point.Height);
    CopyColor(PointX.Color, PointX.Opacity, Point.Color, Value.Point.Color);

    const TCfgAttrLineX& LineX = Changes.Line;
    CopyIf(LineX.Style, Line.Style, Value.Line.Style);
    CopyIf(LineX.Width, Line.Width, Value.Line.Width);
    CopyColor(LineX.Color, LineX.Opacity, Line.Color, Value.Line.Color);

    const TCfgAttrAreaX& AreaX = Changes.Area;
    CopyIf(AreaX.AreaMode, Area.AreaMode, Value.Area.AreaMode);
    CopyIf(AreaX.OutlineStyle, Area.OutlineStyle, Value.Area.OutlineStyle);
    CopyIf(AreaX.OutlineWidth, Area.OutlineWidth, Value.Area.OutlineWidth);
    // Example: AreaX.OutlineColor true and AreaX.OutlineOpacity false copy
    // Value.Area.OutlineColor.Index, while Area.OutlineColor.Opacity keeps its current value.
    CopyColor(AreaX.OutlineColor, AreaX.OutlineOpacity, Area.OutlineColor, Value.Area.OutlineColor);
    CopyIf(AreaX.FillingStyle, Area.FillingStyle, Value.Area.FillingStyle);
    CopyIf(AreaX.FillingSize, Area.FillingSize, Value.Area.FillingSize);
    CopyIf(AreaX.FillingAngle, Area.FillingAngle, Value.Area.FillingAngle);
    CopyColor(AreaX.FillingFgColor, AreaX.FillingFgOpacity, Area.FillingFgColor,
        Value.Area.FillingFgColor);
    CopyColor(AreaX.FillingBgColor, AreaX.FillingBgOpacity, Area.FillingBgColor,
        Value.Area.FillingBgColor);

    const TCfgAttrTextX& TextX = Changes.Text;
    CopyIf(TextX.FontName, Text.FontName, Value.Text.FontName);
    CopyIf(TextX.Zoom, Text.Zoom, Value.Text.Zoom);
    CopyIf(TextX.FontStyles, Text.FontStyles, Value.Text.FontStyles);
    CopyColor(TextX.Color, TextX.Opacity, Text.Color, Value.Text.Color);

    const TCfgAttrLblX& LblX = Changes.Lbl;
    CopyIf(LblX.FontName, Lbl.FontName, Value.Lbl.FontName);
    CopyIf(LblX.Height, Lbl.Height, Value.Lbl.Height);
    CopyIf(LblX.FontStyles, Lbl.FontStyles, Value.Lbl.FontStyles);
    CopyIf(LblX.Justification, Lbl.Justification, Value.Lbl.Justification);
    CopyIf(LblX.Rotation, Lbl.Rotation, Value.Lbl.Rotation);
    CopyIf(LblX.Move, Lbl.Move, Value.Lbl.Move);
    CopyColor(LblX.Color, LblX.Opacity, Lbl.Color, Value.Lbl.Color);

    const TCfgAttrBorderX& BorderX = Changes.LblBorder;
    CopyIf(BorderX.Dash, LblBorder.Dash, Value.LblBorder.Dash);
    CopyIf(BorderX.Width, LblBorder.Width, Value.LblBorder.Width);
    CopyColor(BorderX.OutlineColor, BorderX.OutlineOpacity, LblBorder.OutlineColor,
        Value.LblBorder.OutlineColor);
    CopyColor(BorderX.FillingColor, BorderX.FillingOpacity, LblBorder.FillingColor,
        Value.LblBorder.FillingColor);

    // A member added to one of the attribute structs is copied only once it has a flag in the
    // matching mask and a line here.
    const TCfgAttrHighlightX& HighlightX = Changes.Highlight;
    CopyIf(HighlightX.OutlineStyle, Highlight.OutlineStyle, Value.Highlight.OutlineStyle);
    CopyIf(HighlightX.OutlineWidth, Highlight.OutlineWidth, Value.Highlight.OutlineWidth);
    CopyColor(HighlightX.OutlineColor, HighlightX.OutlineOpacity, Highlight.OutlineColor,
        Value.Highlight.OutlineColor);
    CopyColor(HighlightX.FillingColor, HighlightX.FillingOpacity, Highlight.FillingColor,
        Value.Highlight.FillingColor);
}
