/*
 * Defines the drawing captions and signs of the street network layer and the uniform drawing
 * attribute arrays, whose entries are value-initialised by the empty braces.
 */
#include "gis/StreetNetCfg.h"

const std::array<QString, 3> StreetLabelKindCaptions
    = {"Jméno ulice", "Číslo ulice", "Číslo komunikace"};
// These signs pair by index with the label captions above: N, C, K.
const std::array<QString, 3> StreetLabelKindSigns = {"N", "C", "K"};
const std::array<QString, 2> JunctionLabelCaptions = {"Číslo uzlu", "Ramena"};
const std::array<QString, 2> JunctionLabelSigns = {"C", "S"};
const std::array<QString, 2> StreetConnectorCaptions = {"Spojnice", "Spojnice NN"};
const std::array<QString, 2> StreetConnectorLowerCaptions = {"spojnice", "spojnice NN"};
const std::array<QString, 2> StreetConnectorNames = {"Streetlap", "StreetlapNN"};
const std::array<QString, 3> StreetHighlightCaptions = {"Nezvýrazňovat", "Dle třídy", "Dle typu"};

// Sized by the same count constants as the StreetNet arrays, so there is one attribute per
// communication class and per network state.
const std::array<TCfgAttr, 2> StreetConnectorCfgAttrs {};
const std::array<TCfgAttr, kCommunicationClassCount> CommunicationClassCfgAttrs {};
const std::array<TCfgAttr, kStreetNetStateCount> StreetNetStateCfgAttrs {};
