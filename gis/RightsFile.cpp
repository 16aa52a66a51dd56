/*
 * Storage layout of the rights table: its field list and its one index, each built once on first
 * call and returned by reference, so all callers share a single instance.
 */
#include "gis/RightsFile.h"

#include "gis/GisTableDescriptor.h"

const TidaFields& RightsFields()
{
    static const TidaFields Fields {
        GisField("ID", idaWord32, 0, "Identifikátor uživatele/skupiny"),
        GisField("Data", idaAnsiText, 0, "Práva"),
        GisField("CreationTime", idaDateTime, 0, "Datum založení"),
        GisField("CreationUser", idaWord32, 0, "Založil"),
        GisField("UpdateTime", idaDateTime, 0, "Datum aktualizace"),
        GisField("UpdateUser", idaWord32, 0, "Aktualizoval"),
    };
    return Fields;
}

const TidaIndices& RightsIndices()
{
    // ID is primary and unique, so each user or group holds at most one rights row.
    static const TidaIndices Indices {
        GisIndex("ID", "ID", "", gifPrimary | gifUnique),
    };
    return Indices;
}
