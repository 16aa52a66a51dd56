#include "ui/style/ColorProfile.h"

const TcrColorProfile DefaultColorProfile = {
    clWindow,                 // fill, normal
    clWindow,                 // fill, focused
    clWindow,                 // fill, hot
    RgbColor(228, 225, 220),  // fill, disabled
    RgbColor(255, 255, 231),  // fill, required
    RgbColor(243, 243, 245),  // fill, read-only
    RgbColor(217, 214, 197),  // button face
    RgbColor(228, 225, 212),  // button face, pressed
    RgbColor(160, 150, 131),  // outer ring, normal and read-only; frames
    RgbColor(160, 150, 131),  // outer ring, focused
    RgbColor(160, 150, 131),  // outer ring, hot
    RgbColor(160, 150, 131),  // outer ring, disabled
    clWindow,                 // middle ring, normal
    RgbColor(224, 224, 224),  // middle ring, focused
    RgbColor(224, 224, 224),  // middle ring, hot
    clBtnFace,                // middle ring, disabled
    RgbColor(240, 240, 240),  // middle ring, read-only
    clBtnFace,                // strip background
    clNone,                   // navigation item fill, normal
    clNone,                   // navigation item frame, normal
    RgbColor(193, 210, 238),  // navigation item fill, active
    RgbColor(49, 106, 197),   // navigation item frame, active
    RgbColor(224, 232, 246),  // navigation item fill, hot or pressed
    RgbColor(152, 180, 226),  // navigation item frame, hot or pressed
};

TcrColorProfile& ActiveColorProfile()
{
    static TcrColorProfile Working = DefaultColorProfile;
    return Working;
}

namespace {

// Focused or hot count only for an enabled, editable control.
bool Editable(const TFlatState& State) { return State.Enabled && !State.ReadOnly; }

}  // namespace

TcrColorEntry FlatFillEntry(const TFlatState& State)
{
    if (Editable(State) && State.Required) {
        return ceFillRequired;
    }
    if (Editable(State) && State.Focused) {
        return ceFillFocused;
    }
    if (Editable(State) && State.Hot) {
        return ceFillHot;
    }
    if (State.Enabled && State.ReadOnly) {
        return ceFillReadOnly;
    }
    if (!State.Enabled) {
        return ceFillDisabled;
    }
    return ceFillNormal;
}

TcrColorEntry FlatOuterEntry(const TFlatState& State)
{
    if (Editable(State) && State.Focused) {
        return ceOuterFocused;
    }
    if (Editable(State) && State.Hot) {
        return ceOuterHot;
    }
    if (!State.Enabled) {
        return ceOuterDisabled;
    }
    return ceOuterNormal;
}

TcrColorEntry FlatMiddleEntry(const TFlatState& State)
{
    if (Editable(State) && State.Focused) {
        return ceMiddleFocused;
    }
    if (Editable(State) && State.Hot) {
        return ceMiddleHot;
    }
    if (State.Enabled && State.ReadOnly) {
        return ceMiddleReadOnly;
    }
    if (!State.Enabled) {
        return ceMiddleDisabled;
    }
    return ceMiddleNormal;
}

QColor ProfileColor(TcrColorEntry Entry) { return ColorToRGB(ActiveColorProfile()[Entry]); }

QColor FlatFillColor(const TFlatState& State) { return ProfileColor(FlatFillEntry(State)); }
QColor FlatOuterColor(const TFlatState& State) { return ProfileColor(FlatOuterEntry(State)); }
QColor FlatMiddleColor(const TFlatState& State) { return ProfileColor(FlatMiddleEntry(State)); }
