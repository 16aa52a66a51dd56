/*
 * Holds the captions of the map window's three mouse operations.
 */
#include "gis/MapWindow.h"

const std::array<QString, 3> MapWindowMouseOperationCaptions = {"tažení", "zvětšování", "natáčení"};
