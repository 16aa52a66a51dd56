#pragma once
#include <QColor>
#include <QString>

#include <cstdint>
#include <optional>

// A colour as the console stores it: an RGB value (low byte red, then green, then blue, high byte
// 0), a system colour (high byte 0xFF, low byte the system-colour index, resolved through the
// application palette when it is used), or clNone / clDefault.
using TColor = std::uint32_t;

inline constexpr TColor clSystemColor = 0xFF000000;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

// System-colour indices.
enum TSystemColorIndex : std::uint8_t {
    sciScrollBar = 0,
    sciBackground = 1,
    sciActiveCaption = 2,
    sciInactiveCaption = 3,
    sciMenu = 4,
    sciWindow = 5,
    sciWindowFrame = 6,
    sciMenuText = 7,
    sciWindowText = 8,
    sciCaptionText = 9,
    sciActiveBorder = 10,
    sciInactiveBorder = 11,
    sciAppWorkSpace = 12,
    sciHighlight = 13,
    sciHighlightText = 14,
    sciBtnFace = 15,
    sciBtnShadow = 16,
    sciGrayText = 17,
    sciBtnText = 18,
    sciInactiveCaptionText = 19,
    sciBtnHighlight = 20,
    sci3DDkShadow = 21,
    sci3DLight = 22,
    sciInfoText = 23,
    sciInfoBk = 24,
    sciHotLight = 26,
    sciGradientActiveCaption = 27,
    sciGradientInactiveCaption = 28,
    sciMenuHilight = 29,
    sciMenuBar = 30,
};

inline constexpr TColor SystemColor(TSystemColorIndex Index) { return clSystemColor | Index; }
inline constexpr TColor RgbColor(int Red, int Green, int Blue)
{
    return static_cast<TColor>((Red & 0xFF) | ((Green & 0xFF) << 8) | ((Blue & 0xFF) << 16));
}

inline constexpr TColor clBlack = RgbColor(0, 0, 0);
inline constexpr TColor clMaroon = RgbColor(128, 0, 0);
inline constexpr TColor clGreen = RgbColor(0, 128, 0);
inline constexpr TColor clOlive = RgbColor(128, 128, 0);
inline constexpr TColor clNavy = RgbColor(0, 0, 128);
inline constexpr TColor clPurple = RgbColor(128, 0, 128);
inline constexpr TColor clTeal = RgbColor(0, 128, 128);
inline constexpr TColor clGray = RgbColor(128, 128, 128);
inline constexpr TColor clSilver = RgbColor(192, 192, 192);
inline constexpr TColor clRed = RgbColor(255, 0, 0);
inline constexpr TColor clLime = RgbColor(0, 255, 0);
inline constexpr TColor clYellow = RgbColor(255, 255, 0);
inline constexpr TColor clBlue = RgbColor(0, 0, 255);
inline constexpr TColor clFuchsia = RgbColor(255, 0, 255);
inline constexpr TColor clAqua = RgbColor(0, 255, 255);
inline constexpr TColor clWhite = RgbColor(255, 255, 255);
inline constexpr TColor clMoneyGreen = RgbColor(192, 220, 192);
inline constexpr TColor clSkyBlue = RgbColor(166, 202, 240);
inline constexpr TColor clCream = RgbColor(255, 251, 240);
inline constexpr TColor clMedGray = RgbColor(160, 160, 164);

inline constexpr TColor clWindow = SystemColor(sciWindow);
inline constexpr TColor clWindowText = SystemColor(sciWindowText);
inline constexpr TColor clBtnFace = SystemColor(sciBtnFace);
inline constexpr TColor clBtnShadow = SystemColor(sciBtnShadow);
inline constexpr TColor clBtnHighlight = SystemColor(sciBtnHighlight);
inline constexpr TColor clBtnText = SystemColor(sciBtnText);
inline constexpr TColor clHighlight = SystemColor(sciHighlight);
inline constexpr TColor clHighlightText = SystemColor(sciHighlightText);
inline constexpr TColor clGrayText = SystemColor(sciGrayText);
inline constexpr TColor clInfoBk = SystemColor(sciInfoBk);
inline constexpr TColor clInfoText = SystemColor(sciInfoText);

// The colour as RGB; system colours are read from the application palette at this moment.
// clNone and clDefault give an invalid QColor (nothing to paint).
QColor ColorToRGB(TColor Color);

// The colour of a name: "clRed", the other basic and system colour names, "clNone" and
// "clDefault", letter case ignored. Nothing for any other text.
std::optional<TColor> IdentToColor(const QString& Name);
