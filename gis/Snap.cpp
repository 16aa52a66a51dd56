/*
 * Czech captions for the ways a point was entered, the snap targets and the snap tolerances, one
 * fixed-size array each.
 */
#include "gis/Snap.h"

namespace {

using S = QString;

}  // namespace

const std::array<QString, 8> PointInputCaptions
    = {S("neznámý"), S("kliknutím"), S("na mřížku"), S("přesné zadání"), S("GPS pozice"),
        S("GPS zadání"), S("Geodetická funkce"), S("Senzor pozice")};
const std::array<QString, 8> SnapTargetCaptions
    = {S("na bod"), S("na nejbližší bod"), S("na střed úsečky"), S("na čáru"), S("na křížení"),
        S("na střed objektu"), S("konstrukce křížení"), S("interpolace")};
// The tolerances run from the finest to the widest.
const std::array<QString, 5> SnapToleranceCaptions
    = {S("velmi přesná"), S("přesná"), S("normální"), S("široká"), S("nejširší")};
