/*
 * Describes the user groups table for the data layer and its browse grid: the field list, two
 * unique indices and the column layout. Each of these is built once in a function-local static and
 * returned by reference. The file also holds the three standard group names with their
 * descriptions.
 */
#include "gis/GroupsFile.h"

#include "gis/GisTableDescriptor.h"

const std::array<QString, 3> StandardGroupNames = {"Hosté", "Uživatelé", "Správci"};
const std::array<QString, 3> StandardGroupDescriptions = {"Člen skupiny má omezená práva",
    "Člen skupiny má většinu běžných práv", "Člen skupiny má úplná a neomezená práva"};

const TidaFields& GroupFields()
{
    static const TidaFields Fields {
        GisField("GroupID", idaWord32, 0, "Identifikátor skupiny"),
        GisField("Name", idaAnsiString, 30, "Název"),
        GisField("Description", idaAnsiString, 60, "Popis"),
        GisField("CreationDate", idaDateTime, 0, "Datum založení"),
        GisField("CreationUser", idaWord32, 0, "Založil"),
        GisField("LastUpdate", idaDateTime, 0, "Datum aktualizace"),
        GisField("UpdateUser", idaWord32, 0, "Aktualizoval"),
        GisCalculatedField("Select", idaBoolean, 0, "Výběr"),
    };
    return Fields;
}

const TidaIndices& GroupIndices()
{
    // GroupID is the primary key, and Name is unique as well, so no two groups can share a name.
    static const TidaIndices Indices {
        GisIndex("GroupID", "GroupID", "Identifikátor skupiny", gifPrimary | gifUnique),
        GisIndex("Name", "Name", "Název", gifUnique),
    };
    return Indices;
}

// GroupID never shows and the history columns start hidden; the calculated Select column is placed
// first, and Name is the default index.
const TWizardFields& GroupColumns()
{
    // clang-format off
    static const TWizardFields Columns = GisColumns({
        {.Name = "GroupID", .Visible = wvNever, .LinkIndex = "GroupId"},
        {.Name = "Name", .LinkIndex = "Name", .DefaultIndex = true, .Width = 90},
        {.Name = "Description", .Width = 360},
        {.Name = "CreationDate", .Visible = wvHide},
        {.Name = "CreationUser", .Visible = wvHide},
        {.Name = "LastUpdate", .Visible = wvHide},
        {.Name = "UpdateUser", .Visible = wvHide},
        {.Name = "Select", .DataType = wtSelect, .Visible = wvNever, .Width = 20, .Position = 1},
    });
    // clang-format on
    return Columns;
}
