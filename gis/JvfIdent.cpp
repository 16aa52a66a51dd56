/*
 * Supplies the default data-set identification, with every identifier empty except the editor.
 */
#include "gis/JvfIdent.h"

const TDTMObjID DefaultDTMObjID = {false, QString(), QString(), QString(), QString(), "Orvinel"};
