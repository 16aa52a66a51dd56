#pragma once
#include "console/soap/UserTypes.h"
#include "data/IdaTypes.h"
#include "foundation/WizardFields.h"

#include <QString>

#include <array>
#include <cstdint>

// The user groups table of the GIS application's data model.

struct TGroupRec
{
    std::uint32_t GroupID = 0;
    QString Name;
    QString Description;
    THistoryRec History;
};

// The table's date fields are named CreationDate and LastUpdate (elsewhere CreationTime and
// UpdateTime).
const TidaFields& GroupFields();
const TidaIndices& GroupIndices();
const TWizardFields& GroupColumns();

// The three standard groups: guests, users, administrators.
extern const std::array<QString, 3> StandardGroupNames;
extern const std::array<QString, 3> StandardGroupDescriptions;
