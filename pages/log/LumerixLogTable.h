#pragma once
#include "data/IdaTypes.h"

#include <QString>

// The local table that keeps the downloaded server log: "Lumerix_log" in the connection's
// database, without a password. Its record buffer holds the fields of TLumerixLogRec in this
// order; the table's comment holds the mark of the server's log file as decimal text.
// Kept inline: the engine's and the toolkit's tests and benchmarks build the same table.

inline const QString kLogTableName = QStringLiteral("Lumerix_log");

inline TidaFields LogTableFields()
{
    return {TidaField::Make(
                QStringLiteral("Number"), QString(), idaInt32, 0, fmData, QStringLiteral("Pořadí")),
        TidaField::Make(
            QStringLiteral("Module"), QString(), idaByte, 0, fmData, QStringLiteral("Modul")),
        TidaField::Make(
            QStringLiteral("MsgType"), QString(), idaByte, 0, fmData, QStringLiteral("Typ zprávy")),
        TidaField::Make(QStringLiteral("Project"), QString(), idaUniString, 32, fmData,
            QStringLiteral("Projekt")),
        TidaField::Make(
            QStringLiteral("ThreadId"), QString(), idaWord32, 0, fmData, QStringLiteral("Vlákno")),
        TidaField::Make(
            QStringLiteral("Time"), QString(), idaDateTime, 0, fmData, QStringLiteral("Čas")),
        TidaField::Make(
            QStringLiteral("Msg"), QString(), idaUniString, 120, fmData, QStringLiteral("Zpráva"))};
}

// "Number" (primary, unique) and "Time", both ascending and case-insensitive.
inline TidaIndices LogTableIndices()
{
    return {TidaIndex::Make(QStringLiteral("Number"), QStringLiteral("Number"),
                QStringLiteral("Pořadí"), true, true, false, false),
        TidaIndex::Make(QStringLiteral("Time"), QStringLiteral("Time"), QStringLiteral("čas"),
            false, false, false, false)};
}

// The header: file type ftLumerixLog, version 1.4, record size 34.
inline TidaTableInfo LogTableInfo()
{
    TidaTableInfo Info;
    Info.FileType = ftLumerixLog;
    Info.Version.Make(1, 4);
    Info.RecordSize = 34;
    return Info;
}

// Created when missing and restructured when its layout differs.
inline TidaTableOpenOptions LogTableOptions()
{
    return {ooCanCreate, ooCanRestructure, ooTestType, ooTestVersion, ooTestRecordSize,
        ooTestFields, ooTestIndices};
}
