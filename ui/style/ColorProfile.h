#pragma once
#include "ui/style/Colors.h"

#include <QColor>

#include <array>

// The 24 colours that every control of the cr family paints with.
using TcrColorProfile = std::array<TColor, 24>;

// Entries of the profile by role.
enum TcrColorEntry : int {
    ceFillNormal = 0,  // also the navigation bar and the popup clock background
    ceFillFocused = 1,
    ceFillHot = 2,
    ceFillDisabled = 3,
    ceFillRequired = 4,
    ceFillReadOnly = 5,
    ceButtonFace = 6,
    ceButtonFacePressed = 7,
    ceOuterNormal = 8,  // also the general frame colour
    ceOuterFocused = 9,
    ceOuterHot = 10,
    ceOuterDisabled = 11,
    ceMiddleNormal = 12,
    ceMiddleFocused = 13,
    ceMiddleHot = 14,
    ceMiddleDisabled = 15,
    ceMiddleReadOnly = 16,
    ceStripBackground = 17,
    ceNavItemFill = 18,
    ceNavItemFrame = 19,
    ceNavItemFillActive = 20,
    ceNavItemFrameActive = 21,
    ceNavItemFillHot = 22,
    ceNavItemFrameHot = 23,
};

extern const TcrColorProfile DefaultColorProfile;

// The working profile, a copy of DefaultColorProfile made before any control exists. Controls
// read it when they paint; nothing changes it while the program runs (tests may).
TcrColorProfile& ActiveColorProfile();

// The state of a flat control as the colour rules read it.
struct TFlatState
{
    bool Focused = false;
    bool Hot = false;  // the mouse is over the control
    bool Enabled = true;
    bool ReadOnly = false;
    bool Required = false;
};

// The profile entry of the background, the outer ring and the middle ring for a state. A
// required, enabled, editable control keeps its required fill while focused or hot; read-only
// controls get the normal outer ring.
TcrColorEntry FlatFillEntry(const TFlatState& State);
TcrColorEntry FlatOuterEntry(const TFlatState& State);
TcrColorEntry FlatMiddleEntry(const TFlatState& State);

// The same entries of ActiveColorProfile as RGB, system colours resolved now.
QColor FlatFillColor(const TFlatState& State);
QColor FlatOuterColor(const TFlatState& State);
QColor FlatMiddleColor(const TFlatState& State);

// An entry of ActiveColorProfile as RGB; invalid (do not paint) for clNone.
QColor ProfileColor(TcrColorEntry Entry);
