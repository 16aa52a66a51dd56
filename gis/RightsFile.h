#pragma once
#include "console/soap/UserTypes.h"
#include "data/IdaTypes.h"

#include <QString>

#include <cstdint>

// The table of access rights of users and groups of the GIS application's data model.

struct TTableRightsRec
{
    std::uint32_t ID = 0;  // a user or a group
    QString Data;  // the rights as text
    THistoryRec History;
};

const TidaFields& RightsFields();
const TidaIndices& RightsIndices();
