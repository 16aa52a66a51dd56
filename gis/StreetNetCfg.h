#pragma once
#include "gis/CfgAttr.h"

#include <QString>

#include <array>

// Drawing defaults of the street network layer: label, junction and connector kinds, the
// highlighting choices and uniform drawing attributes.

extern const std::array<QString, 3> StreetLabelKindCaptions;
extern const std::array<QString, 3> StreetLabelKindSigns;
extern const std::array<QString, 2> JunctionLabelCaptions;
extern const std::array<QString, 2> JunctionLabelSigns;
extern const std::array<QString, 2> StreetConnectorCaptions;
extern const std::array<QString, 2> StreetConnectorLowerCaptions;
extern const std::array<QString, 2> StreetConnectorNames;
extern const std::array<QString, 3> StreetHighlightCaptions;

// Uniform drawing attributes of the street network: 2, 14 and 3 records, all unused (Use false).
extern const std::array<TCfgAttr, 2> StreetNetCfgAttrs2;
extern const std::array<TCfgAttr, 14> StreetNetCfgAttrs14;
extern const std::array<TCfgAttr, 3> StreetNetCfgAttrs3;
