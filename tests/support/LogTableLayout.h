#pragma once
// The console's message log table (fields, indices and header) under the names that the tests,
// the screenshot gallery and the benchmarks that build one use: the table of the log page itself.
#include "pages/log/LumerixLogTable.h"

inline TidaFields LogFields()
{
    return LogTableFields();
}

inline TidaIndices LogIndices()
{
    return LogTableIndices();
}

inline TidaTableInfo LogInfo()
{
    return LogTableInfo();
}
