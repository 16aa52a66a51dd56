/*
 * Describes the five territorial tables: wards, regions, districts, municipalities and cadastral
 * areas. For each table, a Fields function gives the stored columns in order and an Indices
 * function gives the keys. A Columns function gives the grid layout, which GisColumns builds on
 * those fields. Column and index entries refer to fields by name, so renaming a field means
 * renaming it in all three lists. Each list is a function-local static built on the first call and
 * returned by reference, so callers share one instance.
 */
#include "gis/TerritoryLayers.h"

#include "gis/GisTableDescriptor.h"

// The four Rect fields hold the bounding rectangle as unsigned 32-bit limits. Select is added
// through GisCalculatedField, unlike the rest.
const TidaFields& WardFields()
{
    // Name gets 30 as its third argument here against 50 in the other tables. AreaSize is
    // captioned in square metres here but in hectares for regions, districts and municipalities.
    static const TidaFields Fields {
        GisField("Number", idaInt32, 0, "Číslo objektu"),
        GisField("Name", idaUniString, 30, "Název"),
        GisField("Ward", idaInt16, 0, "Obvod"),
        GisField("AreaSize", idaInt32, 0, "Výměra [m2]"),
        GisField("RectY1", idaWord32, 0, "Mez Y1"),
        GisField("RectX1", idaWord32, 0, "Mez X1"),
        GisField("RectY2", idaWord32, 0, "Mez Y2"),
        GisField("RectX2", idaWord32, 0, "Mez X2"),
        GisCalculatedField("Select", idaBoolean, 0, "Výběr"),
    };
    return Fields;
}

// Number is the primary key and Name is unique too, so two wards cannot share a name.
const TidaIndices& WardIndices()
{
    static const TidaIndices Indices {
        GisIndex("Number", "Number", "Číslo gr. objektu", gifPrimary | gifUnique),
        GisIndex("Name", "Name", "Název městské části", gifUnique),
    };
    return Indices;
}

// The Number column is hidden but links to the Number index for exact numeric search. Name is the
// default index, searched by its start. The rectangle columns aggregate with min on Y1 and X1 and
// max on Y2 and X2. When those are the lower and upper limits, an aggregate of several rows is the
// rectangle enclosing them all.
const TWizardFields& WardColumns()
{
    // clang-format off
    static const TWizardFields Columns = GisColumns({
        {.Name = "Number", .Visible = wvHide, .LinkIndex = "Number", .Width = 80, .Alignment = waRightJustify, .Find = wfEqualNumber},
        {.Name = "Name", .LinkIndex = "Name", .DefaultIndex = true, .Width = 200, .Alignment = waLeftJustify, .Find = wfStartText},
        {.Name = "Ward", .DataType = wtWard, .Width = 100, .Alignment = waLeftJustify},
        {.Name = "AreaSize", .Width = 100, .Alignment = waRightJustify, .Agregation = agSum},
        {.Name = "RectY1", .DataType = wtRectY1, .Visible = wvHide, .Width = 100, .Agregation = agMin},
        {.Name = "RectX1", .DataType = wtRectX1, .Visible = wvHide, .Width = 100, .Agregation = agMin},
        {.Name = "RectY2", .DataType = wtRectY2, .Visible = wvHide, .Width = 100, .Agregation = agMax},
        {.Name = "RectX2", .DataType = wtRectX2, .Visible = wvHide, .Width = 100, .Agregation = agMax},
        {.Name = "Select", .DataType = wtSelect, .Visible = wvNever, .Width = 20, .Position = 1},
    });
    // clang-format on
    return Columns;
}

// A region has no parent-number field, unlike districts and municipalities; its AreaSize caption
// is in hectares.
const TidaFields& RegionFields()
{
    static const TidaFields Fields {
        GisField("Number", idaInt32, 0, "Číslo kraje"),
        GisField("Name", idaUniString, 50, "Název kraje"),
        GisField("AreaSize", idaInt32, 0, "Výměra [ha]"),
        GisField("RectY1", idaWord32, 0, "Mez Y1"),
        GisField("RectX1", idaWord32, 0, "Mez X1"),
        GisField("RectY2", idaWord32, 0, "Mez Y2"),
        GisField("RectX2", idaWord32, 0, "Mez X2"),
        GisCalculatedField("Select", idaBoolean, 0, "Výběr"),
    };
    return Fields;
}

// The Name index carries no flags, so two regions may share a name, and a lookup by name can match
// more than one.
const TidaIndices& RegionIndices()
{
    static const TidaIndices Indices {
        GisIndex("Number", "Number", "Číslo kraje", gifPrimary | gifUnique),
        GisIndex("Name", "Name", "Název kraje", gifNone),
    };
    return Indices;
}

// Unlike the ward grid, Number is visible here; the rectangle columns aggregate in the same
// min/max way.
const TWizardFields& RegionColumns()
{
    // clang-format off
    static const TWizardFields Columns = GisColumns({
        {.Name = "Number", .LinkIndex = "Number", .Width = 100, .Alignment = waRightJustify, .Find = wfEqualNumber},
        {.Name = "Name", .LinkIndex = "Name", .DefaultIndex = true, .Width = 200, .Alignment = waLeftJustify, .Find = wfStartText},
        {.Name = "AreaSize", .Width = 100, .Alignment = waRightJustify, .Agregation = agSum},
        {.Name = "RectY1", .DataType = wtRectY1, .Visible = wvHide, .Width = 100, .Agregation = agMin},
        {.Name = "RectX1", .DataType = wtRectX1, .Visible = wvHide, .Width = 100, .Agregation = agMin},
        {.Name = "RectY2", .DataType = wtRectY2, .Visible = wvHide, .Width = 100, .Agregation = agMax},
        {.Name = "RectX2", .DataType = wtRectX2, .Visible = wvHide, .Width = 100, .Agregation = agMax},
        {.Name = "Select", .DataType = wtSelect, .Visible = wvNever, .Width = 20, .Position = 1},
    });
    // clang-format on
    return Columns;
}

// RegionNumber holds the Number of the region the district belongs to.
const TidaFields& TownshipFields()
{
    static const TidaFields Fields {
        GisField("Number", idaInt32, 0, "Číslo okresu"),
        GisField("Name", idaUniString, 50, "Název okresu"),
        GisField("RegionNumber", idaInt32, 0, "Kraj"),
        GisField("AreaSize", idaInt32, 0, "Výměra [ha]"),
        GisField("RectY1", idaWord32, 0, "Mez Y1"),
        GisField("RectX1", idaWord32, 0, "Mez X1"),
        GisField("RectY2", idaWord32, 0, "Mez Y2"),
        GisField("RectX2", idaWord32, 0, "Mez X2"),
        GisCalculatedField("Select", idaBoolean, 0, "Výběr"),
    };
    return Fields;
}

// Unlike the other territorial tables, the primary key is Name, not Number. Both are unique, so
// either finds at most one district.
const TidaIndices& TownshipIndices()
{
    static const TidaIndices Indices {
        GisIndex("Number", "Number", "Číslo okresu", gifUnique),
        GisIndex("Name", "Name", "Název okresu", gifPrimary | gifUnique),
    };
    return Indices;
}

// No column is marked DefaultIndex here. RegionNumber is hidden and displayed through wtRegion.
const TWizardFields& TownshipColumns()
{
    // clang-format off
    static const TWizardFields Columns = GisColumns({
        {.Name = "Number", .LinkIndex = "Number", .Width = 100, .Alignment = waRightJustify, .Find = wfEqualNumber},
        {.Name = "Name", .LinkIndex = "Name", .Width = 200, .Alignment = waLeftJustify, .Find = wfStartText},
        {.Name = "RegionNumber", .DataType = wtRegion, .Visible = wvHide, .Width = 150, .Alignment = waLeftJustify},
        {.Name = "AreaSize", .Width = 100, .Alignment = waRightJustify, .Agregation = agSum},
        {.Name = "RectY1", .DataType = wtRectY1, .Visible = wvHide, .Width = 100, .Agregation = agMin},
        {.Name = "RectX1", .DataType = wtRectX1, .Visible = wvHide, .Width = 100, .Agregation = agMin},
        {.Name = "RectY2", .DataType = wtRectY2, .Visible = wvHide, .Width = 100, .Agregation = agMax},
        {.Name = "RectX2", .DataType = wtRectX2, .Visible = wvHide, .Width = 100, .Agregation = agMax},
        {.Name = "Select", .DataType = wtSelect, .Visible = wvNever, .Width = 20, .Position = 1},
    });
    // clang-format on
    return Columns;
}

// TownshipNumber holds the Number of a district. Town, EC and EMO are boolean flags stored beside
// the name.
const TidaFields& VillageFields()
{
    static const TidaFields Fields {
        GisField("Number", idaInt32, 0, "Číslo obce"),
        GisField("Name", idaUniString, 50, "Název obce"),
        GisField("TownshipNumber", idaInt32, 0, "Okres"),
        GisField("Town", idaBoolean, 0, "Město"),
        GisField("EC", idaBoolean, 0, "Obec s rozšířenou působností"),
        GisField("EMO", idaBoolean, 0, "Obec s pověřeným obecním úřadem"),
        GisField("AreaSize", idaInt32, 0, "Výměra [ha]"),
        GisField("RectY1", idaWord32, 0, "Mez Y1"),
        GisField("RectX1", idaWord32, 0, "Mez X1"),
        GisField("RectY2", idaWord32, 0, "Mez Y2"),
        GisField("RectX2", idaWord32, 0, "Mez X2"),
        GisCalculatedField("Select", idaBoolean, 0, "Výběr"),
    };
    return Fields;
}

// The EC index sorts by EC and then by Name. The Name index alone is not unique, so two
// municipalities may share a name.
const TidaIndices& VillageIndices()
{
    static const TidaIndices Indices {
        GisIndex("Number", "Number", "Číslo obce", gifPrimary | gifUnique),
        GisIndex("Name", "Name", "Název obce", gifNone),
        GisIndex("EC", "EC;Name", "Obec s rozšířenou působností", gifNone),
    };
    return Indices;
}

// The EC column links to the EC index with the search constant "True". Town and EMO are hidden and
// set no width.
const TWizardFields& VillageColumns()
{
    // clang-format off
    static const TWizardFields Columns = GisColumns({
        {.Name = "Number", .LinkIndex = "Number", .Width = 100, .Alignment = waRightJustify, .Find = wfEqualNumber},
        {.Name = "Name", .LinkIndex = "Name", .DefaultIndex = true, .Width = 200, .Alignment = waLeftJustify, .Find = wfStartText},
        {.Name = "TownshipNumber", .DataType = wtTownship, .Visible = wvHide, .Width = 150, .Alignment = waLeftJustify},
        {.Name = "Town", .Visible = wvHide, .Alignment = waLeftJustify},
        {.Name = "EC", .LinkIndex = "EC", .SearchConst = "True", .Alignment = waLeftJustify},
        {.Name = "EMO", .Visible = wvHide, .Alignment = waLeftJustify},
        {.Name = "AreaSize", .Width = 100, .Alignment = waRightJustify, .Agregation = agSum},
        {.Name = "RectY1", .DataType = wtRectY1, .Visible = wvHide, .Width = 100, .Agregation = agMin},
        {.Name = "RectX1", .DataType = wtRectX1, .Visible = wvHide, .Width = 100, .Agregation = agMin},
        {.Name = "RectY2", .DataType = wtRectY2, .Visible = wvHide, .Width = 100, .Agregation = agMax},
        {.Name = "RectX2", .DataType = wtRectX2, .Visible = wvHide, .Width = 100, .Agregation = agMax},
        {.Name = "Select", .DataType = wtSelect, .Visible = wvNever, .Width = 20, .Position = 1},
    });
    // clang-format on
    return Columns;
}

// VillageNumber holds the Number of a municipality; AreaSize is captioned in square metres, as for
// wards.
const TidaFields& CadasterFields()
{
    static const TidaFields Fields {
        GisField("Number", idaInt32, 0, "Číslo katastru"),
        GisField("Name", idaUniString, 50, "Název katastru"),
        GisField("VillageNumber", idaInt32, 0, "Číslo obce"),
        GisField("AreaSize", idaInt32, 0, "Výměra [m2]"),
        GisField("RectY1", idaWord32, 0, "Mez Y1"),
        GisField("RectX1", idaWord32, 0, "Mez X1"),
        GisField("RectY2", idaWord32, 0, "Mez Y2"),
        GisField("RectX2", idaWord32, 0, "Mez X2"),
        GisCalculatedField("Select", idaBoolean, 0, "Výběr"),
    };
    return Fields;
}

// Number is the primary key and Name is unique as well, so no two cadastral areas share a name.
const TidaIndices& CadasterIndices()
{
    static const TidaIndices Indices {
        GisIndex("Number", "Number", "Číslo katastru", gifPrimary | gifUnique),
        GisIndex("Name", "Name", "Název katastru", gifUnique),
    };
    return Indices;
}

// VillageNumber is hidden, displayed through wtVillage and sets no width.
const TWizardFields& CadasterColumns()
{
    // clang-format off
    static const TWizardFields Columns = GisColumns({
        {.Name = "Number", .LinkIndex = "Number", .Width = 100, .Alignment = waRightJustify, .Find = wfEqualNumber},
        {.Name = "Name", .LinkIndex = "Name", .DefaultIndex = true, .Width = 200, .Alignment = waLeftJustify, .Find = wfStartText},
        {.Name = "VillageNumber", .DataType = wtVillage, .Visible = wvHide},
        {.Name = "AreaSize", .Width = 100, .Alignment = waRightJustify, .Agregation = agSum},
        {.Name = "RectY1", .DataType = wtRectY1, .Visible = wvHide, .Width = 100, .Agregation = agMin},
        {.Name = "RectX1", .DataType = wtRectX1, .Visible = wvHide, .Width = 100, .Agregation = agMin},
        {.Name = "RectY2", .DataType = wtRectY2, .Visible = wvHide, .Width = 100, .Agregation = agMax},
        {.Name = "RectX2", .DataType = wtRectX2, .Visible = wvHide, .Width = 100, .Agregation = agMax},
        {.Name = "Select", .DataType = wtSelect, .Visible = wvNever, .Width = 20, .Position = 1},
    });
    // clang-format on
    return Columns;
}
