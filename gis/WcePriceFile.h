#pragma once
#include "data/IdaTypes.h"
#include "foundation/WizardFields.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// The price file and the event file of the maintenance records of the GIS application: prices
// per firm, layer and operation, and the events (operations carried out on map objects).

struct tWCE_LevelRec
{
    std::uint16_t Number = 0;
    QString Name;
};
using tWCE_Levels = std::vector<tWCE_LevelRec>;

using tWCE_CodeBookNames = std::vector<QString>;

// The code books that the prices of a layer are linked to.
struct tWCE_LinkageCodebookRec
{
    std::uint16_t Level = 0;
    tWCE_CodeBookNames CodeBookNames;
};
using tWCE_LinkageCodebooks = std::vector<tWCE_LinkageCodebookRec>;

extern const std::array<QString, 3> WceFinancingSourceCaptions;
extern const std::array<QString, 2> WceEventKindCaptions;
extern const std::array<QString, 5> WceUnitOfMeasureCaptions;

const TidaFields& PriceFields();
const TidaIndices& PriceIndices();
const TWizardFields& PriceColumns();

const TidaFields& EventFields();
const TidaIndices& EventIndices();
const TWizardFields& EventColumns();
