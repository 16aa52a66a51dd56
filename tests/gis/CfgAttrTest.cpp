/*
 * Tests that TCfgAttr::Apply copies from a source record only the parts whose flags are set in a
 * TCfgAttrX, and leaves the rest of the target alone. Filled builds records from a seed; seeds of
 * different parity pick different enum values, and different seeds give different numbers and
 * texts. The first test sets one flag or a related pair at a time and compares the result with
 * Base patched by hand. The second sets every flag and expects a full copy.
 */
#include "gis/CfgAttr.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A record whose every attribute differs from Other's.
TCfgAttr Filled(int Seed)
{
    // Seed 2 gives colour index 2 and opacity 102; seed 7 gives 7 and 107.
    const TPaletteColorOpacity Color {TPaletteColor(Seed), TOpacity(100 + Seed)};
    // Odd seeds measure in pixels and even seeds in metres, so seeds 2 and 7 differ in unit as
    // well as in value.
    const TMapSize Size {double(Seed), Seed % 2 ? muPixel : muMeter};
    TCfgAttr Attr;
    // Use is true only for odd seeds.
    Attr.Use = Seed % 2 == 1;
    Attr.Point = {Seed, Seed % 2 ? srNone : srObject, Size, Color};
    Attr.Line = {Seed % 2 ? dsDot : dsDash, Size, Color};
    Attr.Area = {Seed % 2 ? camBoth : camFill, Seed % 2 ? dsDot : dsDash, Size, Color,
        Seed % 2 ? hsNet : hsBrick, Size, float(Seed), Color, Color};
    // Font styles stay empty here and are filled only for odd seeds below, so an even and an odd
    // seed differ in them.
    Attr.Text = {QStringLiteral("Font%1").arg(Seed), double(Seed), {}, Color};
    Attr.Lbl = {QStringLiteral("Lbl%1").arg(Seed), Size, {}, {}, Seed % 2 ? srNone : srObject,
        TMapCoord::Make(Seed, Seed), Color};
    Attr.LblBorder = {Seed % 2 ? dsDot : dsDash, Size, Color, Color};
    Attr.Highlight = {Seed % 2 ? dsDot : dsDash, Size, Color, Color};
    // Label justification is left at its default for even seeds, so Lbl.Justification differs
    // between seeds 2 and 7.
    if (Seed % 2) {
        Attr.Text.FontStyles.Include(fsBold);
        Attr.Lbl.FontStyles.Include(fsItalic);
        Attr.Lbl.Justification = {jhRight, jvBottom};
    }
    return Attr;
}

}  // namespace

TEST(CfgAttr, ApplyCopiesOnlyTheFlaggedParts)
{
    // Base and Value use seeds of opposite parity, so each flagged part really changes and a wrong
    // copy shows up in the comparison.
    const TCfgAttr Base = Filled(2);
    const TCfgAttr Value = Filled(7);
    struct TCase
    {
        const char* Label;
        std::function<void(TCfgAttrX&)> Flag;
        std::function<void(TCfgAttr&)> Expect;  // Base changed as the flag says
    };
    // The point colour has separate flags for index and opacity; each case expects only its own
    // half to be copied.
    const TCase Cases[] = {
        {"nothing", [](TCfgAttrX&) {}, [](TCfgAttr&) {}},
        {"use", [](TCfgAttrX& X) { X.Use = true; }, [&](TCfgAttr& A) { A.Use = Value.Use; }},
        {"point colour index", [](TCfgAttrX& X) { X.Point.Color = true; },
            [&](TCfgAttr& A) { A.Point.Color.Index = Value.Point.Color.Index; }},
        {"point opacity", [](TCfgAttrX& X) { X.Point.Opacity = true; },
            [&](TCfgAttr& A) { A.Point.Color.Opacity = Value.Point.Color.Opacity; }},
        {"line width", [](TCfgAttrX& X) { X.Line.Width = true; },
            [&](TCfgAttr& A) { A.Line.Width = Value.Line.Width; }},
        {"area background opacity", [](TCfgAttrX& X) { X.Area.FillingBgOpacity = true; },
            [&](TCfgAttr& A) {
                A.Area.FillingBgColor.Opacity = Value.Area.FillingBgColor.Opacity;
            }},
        {"area foreground colour and angle",
            [](TCfgAttrX& X) {
                X.Area.FillingFgColor = true;
                X.Area.FillingAngle = true;
            },
            [&](TCfgAttr& A) {
                A.Area.FillingFgColor.Index = Value.Area.FillingFgColor.Index;
                A.Area.FillingAngle = Value.Area.FillingAngle;
            }},
        {"text font styles", [](TCfgAttrX& X) { X.Text.FontStyles = true; },
            [&](TCfgAttr& A) { A.Text.FontStyles = Value.Text.FontStyles; }},
        {"label move and justification",
            [](TCfgAttrX& X) {
                X.Lbl.Move = true;
                X.Lbl.Justification = true;
            },
            [&](TCfgAttr& A) {
                A.Lbl.Move = Value.Lbl.Move;
                A.Lbl.Justification = Value.Lbl.Justification;
            }},
        {"border filling opacity", [](TCfgAttrX& X) { X.LblBorder.FillingOpacity = true; },
            [&](TCfgAttr& A) {
                A.LblBorder.FillingColor.Opacity = Value.LblBorder.FillingColor.Opacity;
            }},
        {"highlight outline style", [](TCfgAttrX& X) { X.Highlight.OutlineStyle = true; },
            [&](TCfgAttr& A) { A.Highlight.OutlineStyle = Value.Highlight.OutlineStyle; }},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Label);
        // Starts with no flags set, so only what the case's Flag sets can be copied.
        TCfgAttrX Changes;
        Case.Flag(Changes);
        // Expected begins as Base and only the parts named by Expect are replaced from Value.
        TCfgAttr Expected = Base;
        Case.Expect(Expected);
        TCfgAttr Target = Base;
        // Target gets Value's parts only where Changes is set; everything else must stay as in
        // Base.
        Target.Apply(Changes, Value);
        // One whole-record comparison catches both a missed copy and a copy of an unflagged part.
        EXPECT_TRUE(Target == Expected);
    }
}

TEST(CfgAttr, ApplyWithEveryFlagCopiesEverything)
{
    TCfgAttrX All;
    All.Use = true;
    // Each aggregate lists one true per flag it has: 5 for Point, 4 for Line, 12 for Area, 5 for
    // Text, 8 for Lbl and 6 each for LblBorder and Highlight.
    All.Point = {true, true, true, true, true};
    All.Line = {true, true, true, true};
    All.Area = {true, true, true, true, true, true, true, true, true, true, true, true};
    All.Text = {true, true, true, true, true};
    All.Lbl = {true, true, true, true, true, true, true, true};
    All.LblBorder = {true, true, true, true, true, true};
    All.Highlight = {true, true, true, true, true, true};
    TCfgAttr Target = Filled(2);
    const TCfgAttr Value = Filled(7);
    // Makes sure the records start out different, so the final equality proves Apply copied them.
    ASSERT_FALSE(Target == Value);
    Target.Apply(All, Value);
    EXPECT_TRUE(Target == Value);
}
