/*
 * Ordinal-indexed Czech caption and sign tables for map units, angle units, coordinate display
 * systems and north orientation; they hold only constant strings, so the array sizes declared in
 * MapCoord.h and the entry order must change together.
 */
#include "gis/base/MapCoord.h"

// Entry i names TMapUnit ordinal i, muMeter to muDynamic; a reordered enum would shift every
// caption.
const std::array<QString, muDynamic + 1> MapUnitCaptions = {QStringLiteral("metry"),
    QStringLiteral("body"), QStringLiteral("pixely"), QStringLiteral("dynamic")};
const std::array<QString, muDynamic + 1> MapUnitSigns
    = {QStringLiteral("m"), QStringLiteral("pt"), QStringLiteral("px"), QStringLiteral("dn")};
const std::array<QString, 3> AngleUnitCaptions
    = {QStringLiteral("ve stupních"), QStringLiteral("v radiánech"), QStringLiteral("v gradech")};
const std::array<QString, 3> AngleUnitSigns
    = {QStringLiteral("°"), QStringLiteral("rad"), QStringLiteral("g")};
// Index 0 is the shared setting, so entry i + 1 equals AngleUnitCaptions[i]; for example, index 2
// is radians.
const std::array<QString, 4> AngleUnitCaptionsWithShared = {QStringLiteral("společný"),
    QStringLiteral("ve stupních"), QStringLiteral("v radiánech"), QStringLiteral("v gradech")};
// Entry n names display system n; the four JTSK entries come first, then the three WGS84 ones.
const std::array<QString, 7> CoordSystemCaptions = {QStringLiteral("JTSK na milimetry"),
    QStringLiteral("JTSK na centimetry"), QStringLiteral("JTSK na decimetry"),
    QStringLiteral("JTSK na metry"), QStringLiteral("WGS84 ve stupních"),
    QStringLiteral("WGS84 v minutách"), QStringLiteral("WGS84 ve vteřinách")};
const std::array<QString, 2> NorthOrientationCaptions
    = {QStringLiteral("mapový sever"), QStringLiteral("mapové okno")};
// Signs pair with NorthOrientationCaptions by index.
const std::array<QString, 2> NorthOrientationSigns = {QStringLiteral("MN"), QStringLiteral("MW")};
