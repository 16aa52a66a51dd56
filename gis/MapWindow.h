#pragma once
#include <QString>

#include <array>
#include <cstdint>

// Map window settings of the GIS application: window identifiers, per-window switches and the
// hint shown over map objects.

// A map window, 0 to 3.
using TWinID = std::uint8_t;
inline constexpr int kWinCount = 4;
// A switch per map window, indexed by TWinID.
using TWindowCheck = std::array<bool, kWinCount>;

struct TWindowHintCfg
{
    bool UseInSelect = false;
    bool UseInIdent = false;
    QString FontName;
    std::int32_t FontSize = 0;
    bool ShowPicture = false;
    std::int32_t MaxWidth = 0;
    bool SlideShow = false;
    double SlideShowInterval = 0;
};

// The three mouse operations of a map window: dragging, zooming, rotating.
extern const std::array<QString, 3> MapWindowMouseOperationCaptions;
