#pragma once
#include "console/soap/AscTypes.h"
#include "gis/GrfIdt.h"
#include "gis/base/MapCoord.h"

#include <QString>

#include <array>
#include <cstdint>

// The snapping vocabulary of editing: the object a point was snapped to, how a point was
// entered, the snap targets and tolerances.

struct TSnapInfo
{
    TLayerType Layer = ltNone;
    QString TableName;
    TGrfIdt Idt;
    std::int64_t Gid = 0;  // graphic identifier
    TMapCoord Origin;
};

// How a point was entered.
extern const std::array<QString, 8> PointInputCaptions;
extern const std::array<QString, 8> SnapTargetCaptions;
extern const std::array<QString, 5> SnapToleranceCaptions;
