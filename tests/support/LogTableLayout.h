#pragma once
// The console's message log table (fields, indices and header) for the tests, the screenshot
// gallery and the benchmarks that build one.
#include "data/IdaTypes.h"

inline TidaFields LogFields()
{
    return {TidaField::Make("Number", "", idaInt32, 0, fmData, "Pořadí"),
        TidaField::Make("Module", "", idaByte, 0, fmData, "Modul"),
        TidaField::Make("MsgType", "", idaByte, 0, fmData, "Typ zprávy"),
        TidaField::Make("Project", "", idaUniString, 32, fmData, "Projekt"),
        TidaField::Make("ThreadId", "", idaWord32, 0, fmData, "Vlákno"),
        TidaField::Make("Time", "", idaDateTime, 0, fmData, "Čas"),
        TidaField::Make("Msg", "", idaUniString, 120, fmData, "Zpráva")};
}

inline TidaIndices LogIndices()
{
    return {TidaIndex::Make("Number", "Number", "Pořadí", true, true, false, false),
        TidaIndex::Make("Time", "Time", "čas", false, false, false, false)};
}

inline TidaTableInfo LogInfo()
{
    TidaTableInfo Info;
    Info.FileType = ftLumerixLog;
    Info.Version = TVersion {4, 1};
    Info.RecordSize = 34;
    return Info;
}
