#pragma once
#include "data/IdaTypes.h"
#include "foundation/WizardFields.h"
#include "gis/base/MapCoord.h"

#include <QString>

#include <cstdint>

// The territorial layers of the GIS application: city wards, regions, districts, municipalities
// and cadastral areas, each a table of named areas with their bounding rectangles.

struct TRegionRec
{
    std::int32_t Number = 0;
    QString Name;
    std::int32_t AreaSize = 0;
    TMapRectI Rect;
};

// A district.
struct TTownshipRec
{
    std::int32_t Number = 0;
    QString Name;
    std::int32_t RegionNumber = 0;
    std::int32_t AreaSize = 0;
    TMapRectI Rect;
};

// A municipality.
struct TVillageRec
{
    std::int32_t Number = 0;
    QString Name;
    std::int32_t TownshipNumber = 0;
    bool Town = false;
    bool EC = false;  // with extended competence
    bool EMO = false;  // with an authorised municipal office
    std::int32_t AreaSize = 0;
    TMapRectI Rect;
};

const TidaFields& WardFields();
const TidaIndices& WardIndices();
const TWizardFields& WardColumns();

const TidaFields& RegionFields();
const TidaIndices& RegionIndices();
const TWizardFields& RegionColumns();

const TidaFields& TownshipFields();
const TidaIndices& TownshipIndices();
const TWizardFields& TownshipColumns();

const TidaFields& VillageFields();
const TidaIndices& VillageIndices();
const TWizardFields& VillageColumns();

const TidaFields& CadasterFields();
const TidaIndices& CadasterIndices();
const TWizardFields& CadasterColumns();
