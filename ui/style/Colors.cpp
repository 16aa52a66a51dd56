/*
 * Turns the console's TColor values into QColors, and colour names into TColor values. ColorToRGB
 * unpacks an RGB value directly and passes a system colour to SystemColorToRGB, which reads the
 * current application palette on every call, so a palette change shows at the next conversion.
 * IdentToColor looks names up in the ColorNames table.
 */
#include "ui/style/Colors.h"

#include <QGuiApplication>
#include <QPalette>

#include <array>
#include <utility>

namespace {

// Maps each system-colour index to a palette group and role. Scroll bar, background, app workspace
// and any index without a case fall back to the Active Window role.
QColor SystemColorToRGB(std::uint8_t Index)
{
    const QPalette Palette = QGuiApplication::palette();
    switch (Index) {
    case sciWindow: return Palette.color(QPalette::Active, QPalette::Base);
    case sciWindowText: return Palette.color(QPalette::Active, QPalette::Text);
    case sciMenu:
    case sciMenuBar:
    case sciBtnFace: return Palette.color(QPalette::Active, QPalette::Button);
    case sciMenuText:
    case sciCaptionText:
    case sciBtnText: return Palette.color(QPalette::Active, QPalette::ButtonText);
    case sciBtnShadow: return Palette.color(QPalette::Active, QPalette::Dark);
    case sciBtnHighlight: return Palette.color(QPalette::Active, QPalette::Light);
    case sci3DDkShadow: return Palette.color(QPalette::Active, QPalette::Shadow);
    case sci3DLight: return Palette.color(QPalette::Active, QPalette::Midlight);
    case sciMenuHilight:
    case sciActiveCaption:
    case sciGradientActiveCaption:
    case sciHighlight: return Palette.color(QPalette::Active, QPalette::Highlight);
    case sciHighlightText: return Palette.color(QPalette::Active, QPalette::HighlightedText);
    case sciGrayText:
    // Grey text and inactive caption text both take the Disabled group's Text colour, the only
    // Disabled lookup in the switch.
    case sciInactiveCaptionText: return Palette.color(QPalette::Disabled, QPalette::Text);
    case sciInfoText: return Palette.color(QPalette::Active, QPalette::ToolTipText);
    case sciInfoBk: return Palette.color(QPalette::Active, QPalette::ToolTipBase);
    case sciHotLight: return Palette.color(QPalette::Active, QPalette::Link);
    case sciInactiveCaption:
    case sciGradientInactiveCaption: return Palette.color(QPalette::Inactive, QPalette::Highlight);
    case sciWindowFrame:
    case sciActiveBorder:
    case sciInactiveBorder: return Palette.color(QPalette::Active, QPalette::Mid);
    default: return Palette.color(QPalette::Active, QPalette::Window);
    }
}

// Searched in order, and the first match wins. clLtGray and clDkGray give the same values as
// clSilver and clGray.
const std::array<std::pair<const char*, TColor>, 52> ColorNames = {{
    {"clBlack", clBlack},
    {"clMaroon", clMaroon},
    {"clGreen", clGreen},
    {"clOlive", clOlive},
    {"clNavy", clNavy},
    {"clPurple", clPurple},
    {"clTeal", clTeal},
    {"clGray", clGray},
    {"clSilver", clSilver},
    {"clRed", clRed},
    {"clLime", clLime},
    {"clYellow", clYellow},
    {"clBlue", clBlue},
    {"clFuchsia", clFuchsia},
    {"clAqua", clAqua},
    {"clWhite", clWhite},
    {"clMoneyGreen", clMoneyGreen},
    {"clSkyBlue", clSkyBlue},
    {"clCream", clCream},
    {"clMedGray", clMedGray},
    {"clLtGray", clSilver},
    {"clDkGray", clGray},
    {"clScrollBar", SystemColor(sciScrollBar)},
    {"clBackground", SystemColor(sciBackground)},
    {"clActiveCaption", SystemColor(sciActiveCaption)},
    {"clInactiveCaption", SystemColor(sciInactiveCaption)},
    {"clMenu", SystemColor(sciMenu)},
    {"clWindow", clWindow},
    {"clWindowFrame", SystemColor(sciWindowFrame)},
    {"clMenuText", SystemColor(sciMenuText)},
    {"clWindowText", clWindowText},
    {"clCaptionText", SystemColor(sciCaptionText)},
    {"clActiveBorder", SystemColor(sciActiveBorder)},
    {"clInactiveBorder", SystemColor(sciInactiveBorder)},
    {"clAppWorkSpace", SystemColor(sciAppWorkSpace)},
    {"clHighlight", clHighlight},
    {"clHighlightText", clHighlightText},
    {"clBtnFace", clBtnFace},
    {"clBtnShadow", clBtnShadow},
    {"clGrayText", clGrayText},
    {"clBtnText", clBtnText},
    {"clInactiveCaptionText", SystemColor(sciInactiveCaptionText)},
    {"clBtnHighlight", clBtnHighlight},
    {"cl3DDkShadow", SystemColor(sci3DDkShadow)},
    {"cl3DLight", SystemColor(sci3DLight)},
    {"clInfoText", clInfoText},
    {"clInfoBk", clInfoBk},
    {"clHotLight", SystemColor(sciHotLight)},
    {"clMenuHighlight", SystemColor(sciMenuHilight)},
    {"clMenuBar", SystemColor(sciMenuBar)},
    {"clNone", clNone},
    {"clDefault", clDefault},
}};

}  // namespace

QColor ColorToRGB(TColor Color)
{
    // This test comes first because clNone (0x1FFFFFFF) and clDefault (0x20000000) lack the system
    // high byte. Without it they would reach the RGB unpacking and yield a colour; clNone's low
    // bytes would read as white.
    if (Color == clNone || Color == clDefault) {
        return QColor();
    }
    // Only the high byte marks a system colour, and the low byte is the index. For example,
    // clWindow, 0xFF000005, gives index 5 (sciWindow), which is the Active Base colour.
    if ((Color & 0xFF000000) == clSystemColor) {
        return SystemColorToRGB(static_cast<std::uint8_t>(Color & 0xFF));
    }
    // Red is the low byte, green the next and blue the third; the high byte is ignored.
    // RgbColor(160, 150, 131) is 0x008396A0 and comes back as 160, 150, 131.
    return QColor(static_cast<int>(Color & 0xFF), static_cast<int>((Color >> 8) & 0xFF),
        static_cast<int>((Color >> 16) & 0xFF));
}

std::optional<TColor> IdentToColor(const QString& Name)
{
    for (const auto& [Ident, Value] : ColorNames) {
        // The comparison ignores case, so "CLRED" gives clRed.
        if (Name.compare(QLatin1String(Ident), Qt::CaseInsensitive) == 0) {
            return Value;
        }
    }
    return std::nullopt;
}
