/*
 * Describes the lock table for the data layer and its grid: nine stored fields plus two calculated
 * ones, a unique key over the graphic file and the object identifier, and an index on expiry time.
 * Each description is built once in a function-local static and returned by reference.
 */
#include "gis/LockFile.h"

#include "gis/GisTableDescriptor.h"

const TidaFields& LockFileFields()
{
    // Kind, Level, Specif and Number repeat TGrfIdt's widths of 8, 16, 32 and 32 bits, so each row
    // stores one full object identifier.
    static const TidaFields Fields {
        GisField("TableName", idaUniString, 255, "Soubor"),
        GisField("Kind", idaByte, 0, "Druh"),
        GisField("Level", idaWord16, 0, "Vrstva"),
        GisField("Specif", idaInt32, 0, "Specifikace"),
        GisField("Number", idaInt32, 0, "Číslo"),
        GisField("LockUser", idaWord32, 0, "Zamknul"),
        GisField("LockTime", idaDateTime, 0, "Datum zamknutí"),
        GisField("ExpireTime", idaDateTime, 0, "Platnost zámku"),
        GisField("Description", idaUniString, 64, "Důvod zamknutí"),
        GisCalculatedField("Select", idaBoolean, 0, "Výběr"),
        GisCalculatedField("ObjName", idaUniString, 0, "Název objektu"),
    };
    return Fields;
}

const TidaIndices& LockFileIndices()
{
    // The Idt key spans TableName, then Kind, Level, Specif and Number, so an object of a given
    // graphic file can have at most one lock row.
    static const TidaIndices Indices {
        GisIndex(
            "Idt", "TableName;Kind;Level;Specif;Number", "Číslo objektu", gifPrimary | gifUnique),
        GisIndex("ExpireTime", "ExpireTime", "Vypršení", gifNone),
    };
    return Indices;
}

// TableName never shows and the four identifier columns start hidden, with Number linked to the
// Idt index. Select is placed first and ObjName second.
const TWizardFields& LockFileColumns()
{
    // clang-format off
    static const TWizardFields Columns = GisColumns({
        {.Name = "TableName", .Visible = wvNever},
        {.Name = "Kind", .DataType = wtGrfKind, .Visible = wvHide, .Alignment = waLeftJustify, .Agregation = agCase},
        {.Name = "Level", .DataType = wtGrfLevel, .Visible = wvHide, .Width = 120, .Alignment = waLeftJustify, .Agregation = agCase},
        {.Name = "Specif", .DataType = wtGrfSpecif, .Visible = wvHide},
        {.Name = "Number", .DataType = wtGrfNumber, .Visible = wvHide, .LinkIndex = "Idt"},
        {.Name = "LockUser", .DataType = wtCreationUser, .Agregation = agCase},
        {.Name = "LockTime", .DataType = wtCreationTime, .Agregation = agInterval},
        {.Name = "ExpireTime"},
        {.Name = "Description", .Agregation = agCase},
        {.Name = "Select", .DataType = wtSelect, .Width = 20, .Agregation = agCase, .Position = 1},
        {.Name = "ObjName", .Width = 150, .Position = 2},
    });
    // clang-format on
    return Columns;
}
