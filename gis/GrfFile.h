#pragma once
#include "console/soap/AscTypes.h"
#include "console/soap/UserTypes.h"
#include "data/IdaTypes.h"
#include "foundation/DateTime.h"
#include "foundation/Version.h"
#include "foundation/WizardFields.h"
#include "gis/GrfIdt.h"
#include "gis/base/MapCoord.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

// The graphic file of the GIS application: one row per map object, addressed by its graphic
// identifier, with the identifier table that maps graphic identifiers to global ones.

// Caption of each layer kind (index = TLayerType).
extern const std::array<QString, kLayerCount> LayerTypeCaptions;

// One map object as the graphic file keeps it.
struct TGrfFileRec
{
    TGrfIdt Idt;
    TMapRectI Rect;
    THistoryRec History;
    TDateTime ExpireTime;
    TVersion Version;
    std::int32_t Store1 = 0;  // reserve
    std::int32_t Store2 = 0;  // reserve
    QByteArray Data;  // the object's data
};

const TidaFields& GrfFileFields();
const TidaIndices& GrfFileIndices();
const TWizardFields& GrfFileColumns();

// The identifier table: graphic identifier to global identifier.
const TidaFields& GrfIdFields();
const TidaIndices& GrfIdIndices();

// Orders of a layer listing: "Vrstvy, druhy", "Druhy, vrstvy".
extern const std::array<QString, 2> LayerListOrderCaptions;
