/*
 * Describes two tables and their captions. The price list sets unit prices per event type, firm,
 * layer and operation, optionally per codebook value and per slope class. The event log rows carry
 * the same price fields together with unit counts, a total, financing and transfer details. Both
 * tables keep creation and update time and user and add a Select field. Column entries name fields
 * and indices by string, so each must match a field or index of its own table; every list is built
 * once on first call.
 */
#include "gis/WcePriceFile.h"

#include "gis/GisTableDescriptor.h"

// Captions for financing source, event kind and unit of measure; entry 0 of the unit captions
// lists all units at once.
const std::array<QString, 3> WceFinancingSourceCaptions
    = {"Neurčeno", "Běžné prostředky", "Kapitálové prostředky"};
const std::array<QString, 2> WceEventKindCaptions = {"Provozní", "Kapitálová"};
const std::array<QString, 5> WceUnitOfMeasureCaptions
    = {"[m, m2, ks, min]", "[m]", "[m2]", "[ks]", "[min]"};

// Id, NameFirm, NameLevel and Select are declared with GisCalculatedField and the rest with
// GisField. By their captions, PriceUM2 and PriceUM3 are the unit prices for slope classes 2 and
// 3, for rows whose prices differ by slope (PriceBySlope). The string fields get lengths 40, 50,
// 80 and 32 as their third argument.
const TidaFields& PriceFields()
{
    static const TidaFields Fields {
        GisCalculatedField("Id", idaAnsiString, 40, "Identifikátor záznamu"),
        GisField("Type", idaByte, 0, "Typ události"),
        GisField("Firm", idaInt32, 0, "Firma"),
        GisCalculatedField("NameFirm", idaAnsiString, 50, "Název firmy"),
        GisField("Level", idaWord16, 0, "Vrstva"),
        GisCalculatedField("NameLevel", idaAnsiString, 80, "Název vrstvy"),
        GisField("Operation", idaInt32, 0, "Operace"),
        GisField("Linkage", idaBoolean, 0, "Vazba na číselník"),
        GisField("NameCodebook", idaAnsiString, 32, "Jméno číselníku"),
        GisField("Value", idaInt32, 0, "Hodnota číselníku"),
        GisField("PriceBySlope", idaBoolean, 0, "Ceny jsou samostatné pro jednotlivé svažitosti"),
        GisField("PriceUM1", idaDouble, 0, "Cena za měrnou jednotku [Kč]"),
        GisField("PriceUM2", idaDouble, 0, "Cena za měrnou jednotku v svaž.2 [Kč]"),
        GisField("PriceUM3", idaDouble, 0, "Cena za měrnou jednotku v svaž.3 [Kč]"),
        GisField("Comment", idaAnsiText, 0, "Poznámky"),
        GisField("DAT_ZAL", idaDateTime, 0, "Datum založení"),
        GisField("UZIV_ZAL", idaWord32, 0, "Založil"),
        GisField("DAT_ZMENA", idaDateTime, 0, "Datum aktualizace"),
        GisField("UZIV_ZMENA", idaWord32, 0, "Aktualizoval"),
        GisCalculatedField("Select", idaBoolean, 0, "Výběr"),
    };
    return Fields;
}

// IdPrice is unique over type, firm, layer, operation, codebook flag, codebook name and value. So
// two price rows for the same type, firm and layer must differ in operation or in the codebook
// part. FirmLv keys on the type, firm and layer prefix of that key.
const TidaIndices& PriceIndices()
{
    static const TidaIndices Indices {
        GisIndex("IdPrice", "Type;Firm;Level;Operation;Linkage;NameCodebook;Value", "Id ceny",
            gifPrimary | gifUnique),
        GisIndex("Firm", "Firm", "Dle firmy", gifNone),
        GisIndex("FirmLv", "Type;Firm;Level", "Dle typu, firmy a vrstvy", gifNone),
    };
    return Indices;
}

// Id links to IdPrice, Firm to the Firm index and Level to FirmLv. Most columns aggregate by
// agCase, prices by sum and the history times by interval. Value is a wtCodeBook column with
// Params "AnyCodeBook". NameCodebook has the same data type but no Params.
const TWizardFields& PriceColumns()
{
    // clang-format off
    static const TWizardFields Columns = GisColumns({
        {.Name = "Id", .LinkIndex = "IdPrice", .Width = 150},
        {.Name = "Type", .Agregation = agCase},
        {.Name = "Firm", .DataType = wtSpecial, .LinkIndex = "Firm", .Agregation = agCase},
        {.Name = "NameFirm"},
        {.Name = "Level", .DataType = wtGrfLevel, .LinkIndex = "FirmLv", .Agregation = agCase},
        {.Name = "NameLevel"},
        {.Name = "Operation", .Width = 100, .Alignment = waLeftJustify, .Agregation = agCase},
        {.Name = "Linkage", .Visible = wvHide, .Agregation = agCase},
        {.Name = "NameCodebook", .DataType = wtCodeBook, .Visible = wvHide, .Agregation = agCase},
        {.Name = "Value", .DataType = wtCodeBook, .Params = "AnyCodeBook", .Visible = wvHide, .Agregation = agCase},
        {.Name = "PriceBySlope", .Visible = wvHide, .Agregation = agCase},
        {.Name = "PriceUM1", .Agregation = agSum},
        {.Name = "PriceUM2", .Visible = wvHide, .Agregation = agSum},
        {.Name = "PriceUM3", .Visible = wvHide, .Agregation = agSum},
        {.Name = "Comment", .Visible = wvHide, .Width = 100, .Alignment = waLeftJustify},
        {.Name = "DAT_ZAL", .DataType = wtCreationTime, .Visible = wvHide, .Agregation = agInterval},
        {.Name = "UZIV_ZAL", .DataType = wtCreationUser, .Visible = wvHide, .Width = 100, .Alignment = waLeftJustify, .Agregation = agCase},
        {.Name = "DAT_ZMENA", .DataType = wtUpdateTime, .Visible = wvHide, .Agregation = agInterval},
        {.Name = "UZIV_ZMENA", .DataType = wtUpdateUser, .Visible = wvHide, .Width = 100, .Alignment = waLeftJustify, .Agregation = agCase},
        {.Name = "Select", .DataType = wtSelect, .Visible = wvNever, .Width = 20, .Position = 1},
    });
    // clang-format on
    return Columns;
}

// Type, Kind, Level, Specif and Number, followed by Order, form the primary key. ObjectName and
// Exist are declared calculated. TotalPrice is a stored field beside the prices and counts;
// nothing here computes it. SourceFinance and LegislativeDoc are stored as 32-bit integers.
const TidaFields& EventFields()
{
    static const TidaFields Fields {
        GisField("FinishDate", idaDateTime, 0, "Datum a čas provedení operace"),
        GisField("Type", idaByte, 0, "Typ události"),
        GisField("Kind", idaByte, 0, "Druh"),
        GisField("Level", idaWord16, 0, "Vrstva"),
        GisField("Specif", idaInt32, 0, "Specifikace"),
        GisField("Number", idaInt32, 0, "Číslo objektu"),
        GisCalculatedField("ObjectName", idaUniText, 0, "Název objektu"),
        GisField("Order", idaInt32, 0, "Pořadí"),
        GisCalculatedField("Exist", idaBoolean, 0, "Existující objekt"),
        GisField("Firm", idaInt32, 0, "Firma"),
        GisField("PLevel", idaWord16, 0, "Pasportní vrstva"),
        GisField("Operation", idaInt32, 0, "Operace"),
        GisField("Linkage", idaBoolean, 0, "Vazba na číselník"),
        GisField("NameCodebook", idaAnsiString, 32, "Jméno číselníku"),
        GisField("Value", idaInt32, 0, "Hodnota číselníku"),
        GisField("PriceBySlope", idaBoolean, 0, "Ceny jsou samostatné pro jednotlivé svažitosti"),
        GisField("PriceUM1", idaDouble, 0, "Cena za měrnou jednotku [Kč]"),
        GisField("PriceUM2", idaDouble, 0, "Cena za měrnou jednotku v svaž.2 [Kč]"),
        GisField("PriceUM3", idaDouble, 0, "Cena za měrnou jednotku v svaž.3 [Kč]"),
        GisField("CountUM1", idaDouble, 0, "Počet měrných jednotek [ks,m,m2]"),
        GisField("CountUM2", idaDouble, 0, "Počet měrných jednotek v svaž.2 [ks,m,m2]"),
        GisField("CountUM3", idaDouble, 0, "Počet měrných jednotek v svaž.3 [ks,m,m2]"),
        GisField("UnitMeasure", idaByte, 0, "Měrná jednotka"),
        GisField("TotalPrice", idaDouble, 0, "Celková cena [Kč]"),
        GisField("Pohyb", idaAnsiString, 20, "Pohyb do/z"),
        GisField("Performer", idaAnsiString, 50, "Pracovník, který provedl údálost"),
        GisField("SourceFinance", idaInt32, 0, "Zdroj financování"),
        GisField("LegislativeDoc", idaInt32, 0, "Legislativní dokument"),
        GisField("TransferEU", idaDouble, 0, "Cena transféru EU"),
        GisField("TransferOther", idaDouble, 0, "Cena transféru ostatní"),
        GisField("DateMaintainable", idaDateTime, 0, "Datum konce udržitelnosti"),
        GisField("Comment", idaAnsiText, 0, "Poznámky"),
        GisField("DAT_ZAL", idaDateTime, 0, "Datum založení"),
        GisField("UZIV_ZAL", idaWord32, 0, "Založil"),
        GisField("DAT_ZMENA", idaDateTime, 0, "Datum aktualizace"),
        GisField("UZIV_ZMENA", idaWord32, 0, "Aktualizoval"),
        GisCalculatedField("Select", idaBoolean, 0, "Výběr"),
    };
    return Fields;
}

// Id is unique over type, kind, level, specifier, number and order. So two events with the same
// first five values must differ in Order, for example 1 and 2. IDate, Date and TDate are
// descending, so within each key prefix the latest FinishDate sorts first. PLOP and TPLOP key on
// PLevel and Operation, TPLOP after Type.
const TidaIndices& EventIndices()
{
    static const TidaIndices Indices {
        GisIndex(
            "Id", "Type;Kind;Level;Specif;Number;Order", "Identifikátor", gifPrimary | gifUnique),
        GisIndex(
            "IDate", "Type;Kind;Level;Specif;Number;FinishDate", "Dle Idt a data", gifDescending),
        GisIndex("Date", "FinishDate", "Dle data", gifDescending),
        GisIndex("TDate", "Type;FinishDate", "Dle typu a data", gifDescending),
        GisIndex("PLOP", "PLevel;Operation", "Dle vrstvy a operace", gifNone),
        GisIndex("TPLOP", "Type;PLevel;Operation", "Dle typu,vrstvy a operace", gifNone),
    };
    return Indices;
}

// FinishDate links to the IDate index and Order to Id. PLevel has Visible wvNever. Counts, prices,
// transfers and TotalPrice aggregate by sum, and the dates by interval. SourceFinance is a
// codebook column whose codebook name is passed in Params.
const TWizardFields& EventColumns()
{
    // clang-format off
    static const TWizardFields Columns = GisColumns({
        {.Name = "FinishDate", .LinkIndex = "IDate", .Width = 70, .Agregation = agInterval},
        {.Name = "Type", .Agregation = agCase},
        {.Name = "Kind", .DataType = wtGrfKind, .Visible = wvHide},
        {.Name = "Level", .DataType = wtGrfLevel, .Visible = wvHide},
        {.Name = "Specif", .DataType = wtGrfSpecif, .Visible = wvHide},
        {.Name = "Number", .DataType = wtGrfNumber, .Visible = wvHide},
        {.Name = "ObjectName", .Width = 150},
        {.Name = "Order", .LinkIndex = "Id"},
        {.Name = "Exist", .Visible = wvHide, .Width = 100, .Agregation = agCase},
        {.Name = "Firm", .DataType = wtSpecial, .Agregation = agCase},
        {.Name = "PLevel", .Visible = wvNever},
        {.Name = "Operation", .Width = 100, .Alignment = waLeftJustify, .Agregation = agCase},
        {.Name = "Linkage", .Visible = wvHide, .Agregation = agCase},
        {.Name = "NameCodebook", .Visible = wvHide, .Agregation = agCase},
        {.Name = "Value", .Visible = wvHide, .Agregation = agCase},
        {.Name = "PriceBySlope", .Visible = wvHide, .Agregation = agCase},
        {.Name = "PriceUM1", .Agregation = agSum},
        {.Name = "PriceUM2", .Visible = wvHide, .Agregation = agSum},
        {.Name = "PriceUM3", .Visible = wvHide, .Agregation = agSum},
        {.Name = "CountUM1", .Agregation = agSum},
        {.Name = "CountUM2", .Visible = wvHide, .Agregation = agSum},
        {.Name = "CountUM3", .Visible = wvHide, .Agregation = agSum},
        {.Name = "UnitMeasure", .Agregation = agCase},
        {.Name = "TotalPrice", .Agregation = agSum},
        {.Name = "Pohyb", .Visible = wvHide},
        {.Name = "Performer", .Visible = wvHide},
        {.Name = "SourceFinance", .DataType = wtCodeBook, .Params = "PKUZDROJFINANCOVANI", .Width = 100, .Alignment = waLeftJustify, .Agregation = agCase},
        {.Name = "LegislativeDoc", .DataType = wtSpecial, .Visible = wvHide, .Agregation = agCase},
        {.Name = "TransferEU", .Agregation = agSum},
        {.Name = "TransferOther", .Agregation = agSum},
        {.Name = "DateMaintainable", .Agregation = agInterval},
        {.Name = "Comment", .Visible = wvHide, .Width = 100, .Alignment = waLeftJustify},
        {.Name = "DAT_ZAL", .DataType = wtCreationTime, .Visible = wvHide, .Agregation = agInterval},
        {.Name = "UZIV_ZAL", .DataType = wtCreationUser, .Visible = wvHide, .Width = 100, .Alignment = waLeftJustify, .Agregation = agCase},
        {.Name = "DAT_ZMENA", .DataType = wtUpdateTime, .Visible = wvHide, .Agregation = agInterval},
        {.Name = "UZIV_ZMENA", .DataType = wtUpdateUser, .Visible = wvHide, .Width = 100, .Alignment = waLeftJustify, .Agregation = agCase},
        {.Name = "Select", .DataType = wtSelect, .Visible = wvNever, .Width = 20, .Position = 1},
    });
    // clang-format on
    return Columns;
}
