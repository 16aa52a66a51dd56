#pragma once
#include "foundation/DateTime.h"

#include <QtGlobal>

// When a record was created and last changed, and by which users (their identifiers).
struct THistoryRec
{
    TDateTime CreationTime;
    quint32 CreationUser = 0;
    TDateTime UpdateTime;
    quint32 UpdateUser = 0;
};
