#pragma once
#include "data/IdaTypes.h"
#include "foundation/DateTime.h"
#include "foundation/WizardFields.h"
#include "gis/GrfIdt.h"

#include <QString>

#include <cstdint>

// The lock file of the GIS application: locks that users hold on map objects of graphic files.

struct TLockRec
{
    QString TableName;  // the graphic file
    TGrfIdt Idt;
    std::uint32_t LockUser = 0;  // user identifier
    TDateTime LockTime;
    TDateTime ExpireTime;
    QString Description;
};

const TidaFields& LockFileFields();
const TidaIndices& LockFileIndices();
const TWizardFields& LockFileColumns();
