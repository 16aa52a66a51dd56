/*
 * Describes the two tables of the graphic file to the data layer: the object table through
 * GrfFileFields, GrfFileIndices and GrfFileColumns, and the identifier table through GrfIdFields
 * and GrfIdIndices. Each accessor builds its description in a function-local static on the first
 * call. C++ initializes such a static only once, even when calls run at the same time. The
 * accessor then returns a reference that stays valid for the rest of the program. The columns name
 * the object table's fields one for one and in the same order. The file also holds the captions of
 * the layer types and of the two orders of a layer listing.
 */
#include "gis/GrfFile.h"

#include "gis/GisTableDescriptor.h"

// Indexed by the TLayerType ordinal, so an entry may only be inserted or moved together with the
// matching enumerator.
const std::array<QString, kLayerCount> LayerTypeCaptions
    = {"Neznámý prvek", "Mapový podklad", "Parcelní", "Adresa", "Uliční", "Silniční",
        "Aplikační objekt", "Sdílený objekt", "Referenční objekt", "Rastrový snímek",
        "Městská část", "Katastr", "Mapový list", "Vodní plocha", "Plocha zeleně", "Zájmové území",
        "Světelné zařízení", "Oblast vlivu", "Úsek s videopasportem", "Kraj", "Okres", "Obec",
        "WMS", "DSPS", "Sdílený objekt", "Chodník", "Vrstevnice", "Sídelní jednotka", "WMTS"};

const std::array<QString, 2> LayerListOrderCaptions = {"Vrstvy, druhy", "Druhy, vrstvy"};

const TidaFields& GrfFileFields()
{
    // The GisField entries follow TGrfFileRec member by member: the four identifier parts, two
    // rectangle corners, creation and update stamps, expiry, version, the two reserves and the
    // data blob. Every other entry is declared with GisCalculatedField, including RectH1 and
    // RectH2 placed among the corners.
    static const TidaFields Fields {
        GisField("Kind", idaByte, 0, "Druh"),
        GisField("Level", idaWord16, 0, "Vrstva"),
        GisField("Specif", idaInt32, 0, "Specifikace"),
        GisField("Number", idaInt32, 0, "Číslo"),
        GisField("RectY1", idaWord32, 0, "Mez Y1"),
        GisField("RectX1", idaWord32, 0, "Mez X1"),
        GisCalculatedField("RectH1", idaWord32, 0, "Mez H1"),
        GisField("RectY2", idaWord32, 0, "Mez Y2"),
        GisField("RectX2", idaWord32, 0, "Mez X2"),
        GisCalculatedField("RectH2", idaWord32, 0, "Mez H2"),
        GisField("CreationTime", idaDateTime, 0, "Datum založení"),
        GisField("CreationUser", idaWord32, 0, "Založil"),
        GisField("UpdateTime", idaDateTime, 0, "Datum aktualizace"),
        GisField("UpdateUser", idaWord32, 0, "Aktualizoval"),
        GisField("ExpireTime", idaDateTime, 0, "Datum vypršení platnosti"),
        GisField("Version", idaWord16, 0, "Verze"),
        GisField("Store1", idaInt32, 0, "Rezerva 1"),
        GisField("Store2", idaInt32, 0, "Rezerva 2"),
        GisField("Data", idaBlob, 0, "Data objektu"),
        GisCalculatedField("Select", idaBoolean, 0, "Výběr"),
        GisCalculatedField("Lock", idaUniString, 0, "Zámek"),
        GisCalculatedField("Documents", idaBoolean, 0, "Připojené dokumenty"),
        GisCalculatedField("DocumentNames", idaUniString, 0, "Názvy připojených dokumentů"),
        GisCalculatedField("WorkList", idaBoolean, 0, "Pracovní seznam"),
        GisCalculatedField("ObjectName", idaUniText, 0, "Název objektu"),
        GisCalculatedField("Gid", idaInt64, 0, "Grafický identifikátor"),
        GisCalculatedField("Text", idaUniText, 0, "Text"),
        GisCalculatedField("PositionJTSK", idaUniText, 0, "Souřadnice JTSK"),
        GisCalculatedField("PositionWGS84", idaUniText, 0, "Souřadnice WGS64"),
        GisCalculatedField("LineLength", idaDouble, 0, "Délka"),
        GisCalculatedField("AreaSize", idaDouble, 0, "Výměra"),
        GisCalculatedField("Clip", idaUniText, 0, "Ořez"),
        GisCalculatedField("LastPhoto", idaPicture, 0, "Poslední fotografie"),
        GisCalculatedField("DatLastPhoto", idaUniText, 0, "Datum poslední fotografie"),
        GisCalculatedField("PreLastPhoto", idaPicture, 0, "Předposlední fotografie"),
        GisCalculatedField("DatPreLastPhoto", idaUniText, 0, "Datum předposlední fotografie"),
        GisCalculatedField("Situation", idaPicture, 0, "Situace"),
        GisCalculatedField("Sample", idaPicture, 0, "Ukázka"),
    };
    return Fields;
}

const TidaIndices& GrfFileIndices()
{
    // The primary index is unique over the four parts of TGrfIdt, so no two rows can share a
    // graphic identifier. Rect orders rows by RectY1 within kind and layer, and Specif groups rows
    // by specification and then layer. Each key lists field names separated by semicolons.
    static const TidaIndices Indices {
        GisIndex("Idt", "Kind;Level;Specif;Number", "Číslo", gifPrimary | gifUnique),
        GisIndex("Rect", "Kind;Level;RectY1", "Meze", gifNone),
        GisIndex("Specif", "Specif;Level", "Specifikace", gifNone),
    };
    return Indices;
}

// Aggregation takes the minimum of RectY1, RectX1 and RectH1 and the maximum of RectY2, RectX2 and
// RectH2, so a group spans the box around its members: rows with RectY1 10 and 20 and RectY2 30
// and 40 give 10 to 40. Times aggregate as intervals, while kinds, layers and users use agCase.
// Documents, lengths and areas are summed. Data and the picture fields are wvNever, and the other
// hidden columns are wvHide.
const TWizardFields& GrfFileColumns()
{
    // clang-format off
    static const TWizardFields Columns = GisColumns({
        {.Name = "Kind", .DataType = wtGrfKind, .Width = 24, .Alignment = waLeftJustify, .Agregation = agCase, .Position = 4},
        {.Name = "Level", .DataType = wtGrfLevel, .Visible = wvHide, .Alignment = waLeftJustify, .Agregation = agCase},
        {.Name = "Specif", .DataType = wtGrfSpecif, .Visible = wvHide},
        {.Name = "Number", .DataType = wtGrfNumber, .Visible = wvHide, .LinkIndex = "Idt"},
        {.Name = "RectY1", .DataType = wtRectY1, .Visible = wvHide, .Width = 100, .Agregation = agMin},
        {.Name = "RectX1", .DataType = wtRectX1, .Visible = wvHide, .Width = 100, .Agregation = agMin},
        {.Name = "RectH1", .Visible = wvHide, .Width = 100, .Agregation = agMin},
        {.Name = "RectY2", .DataType = wtRectY2, .Visible = wvHide, .Width = 100, .Agregation = agMax},
        {.Name = "RectX2", .DataType = wtRectX2, .Visible = wvHide, .Width = 100, .Agregation = agMax},
        {.Name = "RectH2", .Visible = wvHide, .Width = 100, .Agregation = agMax},
        {.Name = "CreationTime", .DataType = wtCreationTime, .Width = 150, .Alignment = waLeftJustify, .Agregation = agInterval},
        {.Name = "CreationUser", .DataType = wtCreationUser, .Width = 100, .Alignment = waLeftJustify, .Agregation = agCase},
        {.Name = "UpdateTime", .DataType = wtUpdateTime, .Width = 150, .Alignment = waLeftJustify, .Agregation = agInterval},
        {.Name = "UpdateUser", .DataType = wtUpdateUser, .Width = 100, .Alignment = waLeftJustify, .Agregation = agCase},
        {.Name = "ExpireTime", .Visible = wvHide, .Width = 120, .Agregation = agCase},
        {.Name = "Version", .Visible = wvHide, .Agregation = agCase},
        {.Name = "Store1", .Visible = wvHide},
        {.Name = "Store2", .Visible = wvHide},
        {.Name = "Data", .Visible = wvNever},
        {.Name = "Select", .DataType = wtSelect, .Width = 24, .Agregation = agCase, .Position = 1},
        {.Name = "Lock", .DataType = wtLock, .Visible = wvHide, .Width = 24, .Agregation = agCase, .Position = 2},
        {.Name = "Documents", .DataType = wtDocumentExists, .Width = 24, .Agregation = agSum, .Position = 3},
        {.Name = "DocumentNames", .DataType = wtDocumentNames, .Visible = wvHide, .Width = 100},
        {.Name = "WorkList", .DataType = wtWorkList, .Visible = wvHide, .Width = 24, .Agregation = agCase, .Position = 4},
        {.Name = "ObjectName", .DataType = wtObjectName, .Width = 150, .Position = 5},
        {.Name = "Gid", .Visible = wvHide, .Width = 100},
        {.Name = "Text", .Visible = wvHide, .Width = 100},
        {.Name = "PositionJTSK", .Visible = wvHide, .Width = 200},
        {.Name = "PositionWGS84", .Visible = wvHide, .Width = 200},
        {.Name = "LineLength", .Visible = wvHide, .Width = 80, .Agregation = agSum, .Clip = true},
        {.Name = "AreaSize", .Visible = wvHide, .Width = 80, .Agregation = agSum, .Clip = true},
        {.Name = "Clip", .DataType = wtClip, .Visible = wvHide, .Width = 60},
        {.Name = "LastPhoto", .Visible = wvNever},
        {.Name = "DatLastPhoto", .Visible = wvNever},
        {.Name = "PreLastPhoto", .Visible = wvNever},
        {.Name = "DatPreLastPhoto", .Visible = wvNever},
        {.Name = "Situation", .Visible = wvNever},
        {.Name = "Sample", .Visible = wvNever},
    });
    // clang-format on
    return Columns;
}

// The identifier table pairs each four-part graphic identifier with a global identifier Gid. Kind
// to Number repeat the types of the object table's key fields.
const TidaFields& GrfIdFields()
{
    static const TidaFields Fields {
        GisField("Kind", idaByte, 0, "Druh"),
        GisField("Level", idaWord16, 0, "Vrstva"),
        GisField("Specif", idaInt32, 0, "Specifikace"),
        GisField("Number", idaInt32, 0, "Číslo"),
        GisField("Gid", idaInt64, 0, "Grafický identifikátor"),
    };
    return Fields;
}

const TidaIndices& GrfIdIndices()
{
    // Idt is unique, so each graphic identifier has one Gid. The Gid index carries no unique flag,
    // so the index alone does not stop two graphic identifiers from sharing a Gid.
    static const TidaIndices Indices {
        GisIndex("Idt", "Kind;Level;Specif;Number", "Idt", gifPrimary | gifUnique),
        GisIndex("Gid", "Gid", "Gid", gifNone),
    };
    return Indices;
}
