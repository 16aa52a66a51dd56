#pragma once
#include "gis/CfgAttr.h"
#include "gis/StreetNet.h"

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

// Uniform drawing attributes of the street network, one per connector kind, per communication
// class (TCommunicationClass) and per network state (TStreetNetState); all unused (Use false)
// until configured.
extern const std::array<TCfgAttr, 2> StreetConnectorCfgAttrs;
extern const std::array<TCfgAttr, kCommunicationClassCount> CommunicationClassCfgAttrs;
extern const std::array<TCfgAttr, kStreetNetStateCount> StreetNetStateCfgAttrs;
