#pragma once
#include "data/IdaTypes.h"
#include "gis/GrfIdt.h"
#include "gis/base/MapCoord.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// The pile file of the GIS application: pre-rendered tiles of a graphic file, one row per tile.

enum TPileKind : std::uint8_t {
    pkNone,
    pkArea,
    pkLine,
    pkArc,
    pkCircle,
    pkText,
    pkLabel,
    pkPicture,
    pkPoint,
    pkGroup,
    pkArea3d,
    pkLine3d,
    pkPoint3d
};
inline constexpr int kPileKindCount = pkPoint3d + 1;
extern const std::array<QString, kPileKindCount> PileKindCaptions;
using TPileKindArray = std::vector<TPileKind>;

// The parts of a pile element: "Výplň", "Obrys", "Popis".
extern const std::array<QString, 3> PileElementPartCaptions;

struct TPileReducedLevel
{
    std::uint32_t TileSize = 0;
    std::uint32_t Wc = 0;
    double PixelSize = 0;
};
using TPileReducedLevels = std::vector<TPileReducedLevel>;

struct TPileFileGlobalInfo
{
    TMapRect Rect;
    TPileKindArray Kinds;
    std::vector<std::uint16_t> Levels;
    std::int64_t Count = 0;
    TPileReducedLevels ReducedLevels;
    std::uint16_t ElementVersion = 0;
    TDroKinds DroKinds;
};

// One tile.
struct TPileFileRec
{
    std::uint8_t Level = 0;
    std::uint32_t Y = 0;  // tile position
    std::uint32_t X = 0;
    QByteArray Data;
};

const TidaFields& PileFileFields();
const TidaIndices& PileFileIndices();
