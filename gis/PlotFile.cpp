/*
 * Formats and parses parcel numbers and describes the parcel table. tPar::toParStr and
 * tPlotNumber::ToString render numbers with separators, ToPlotNumber parses the slash form back,
 * and MakeFromPar turns a cadastral parcel record into a tPlotID. PlotFields, PlotIndices and
 * PlotColumns each build their description once in a function-local static.
 */
#include "gis/PlotFile.h"

#include "foundation/TextForms.h"
#include "gis/GisTableDescriptor.h"

#include <QStringList>

#include <limits>

// Parts that are 0 are left out, each tested on its own: 123, 0, 0 gives "123"; 123, 4, 2 gives
// "123/4-2"; 123, 0, 2 gives "123-2".
QString tPar::toParStr() const
{
    QString Text = QString::number(Kmenove_Cislo_Par);
    if (Poddeleni_Cisla_Par != 0)
        Text += QLatin1Char('/') + QString::number(Poddeleni_Cisla_Par);
    if (Dil_Parcely != 0)
        Text += QLatin1Char('-') + QString::number(Dil_Parcely);
    return Text;
}

QString toParStr(const tPar* Par)
{
    // A null pointer gives an empty string.
    return Par ? Par->toParStr() : QString();
}

// Indexed by parcel type code; codes 0 and 2 have empty captions.
const std::array<QString, 5> IsknParcelTypeCaptions
    = {"", "Celá parcela", "", "Parcela nebo díl parcely bez výměry", "Skupina parcel"};
// Index 0 is the unknown character set; indexes 1 to 3 name the character sets.
const std::array<QString, 4> IsknCharsetCaptions
    = {"neznámá", "WE8ISO8859P2", "EE8MSWIN1250", "UTF-8"};

tPlotNumber tPlotNumber::Make(std::uint32_t aTribe, std::uint16_t aSap, std::uint8_t aPart)
{
    return tPlotNumber {aTribe, aSap, aPart};
}

// Tribe and Sap both 0 give "0/0/0" whatever Part holds. Otherwise Part shows only when Sap is
// non-zero: (12, 0, 3) gives "12", (12, 5, 3) gives "12/5/3", and (12, 5, 0) gives "12/5".
QString tPlotNumber::ToString() const
{
    if (Tribe == 0 && Sap == 0)
        return QStringLiteral("0/0/0");
    QString Text = QString::number(Tribe);
    if (Sap != 0) {
        Text += QLatin1Char('/') + QString::number(Sap);
        if (Part != 0)
            Text += QLatin1Char('/') + QString::number(Part);
    }
    return Text;
}

namespace {

// The decimal number of Text when it lies in 0 .. Max, else 0.
std::int64_t NumberUpTo(const QString& Text, std::int64_t Max)
{
    // Any value outside 0 .. Max, including the -1 default, gives 0. For example, "70000" with a
    // Max of 65535 gives 0.
    const std::int64_t Value = DecStrToInt64Def(Text, -1);
    return Value >= 0 && Value <= Max ? Value : 0;
}

}  // namespace

tPlotNumber tPlotNumber::ToPlotNumber(const QString& Value)
{
    tPlotNumber Number;
    // The split yields at least one part, so Parts[0] exists even for an empty Value, which parses
    // to 0. "12/5/3" gives (12, 5, 3), "12//3" gives (12, 0, 3), "abc" gives (0, 0, 0), and any
    // part after the third is ignored.
    const QStringList Parts = Value.split(QLatin1Char('/'));
    // NumberUpTo has already bounded each value to its target type, so these casts keep the value
    // unchanged.
    Number.Tribe = std::uint32_t(NumberUpTo(Parts[0], std::numeric_limits<std::uint32_t>::max()));
    if (Parts.size() > 1)
        Number.Sap = std::uint16_t(NumberUpTo(Parts[1], std::numeric_limits<std::uint16_t>::max()));
    if (Parts.size() > 2)
        Number.Part = std::uint8_t(NumberUpTo(Parts[2], std::numeric_limits<std::uint8_t>::max()));
    return Number;
}

tPlotID tPlotID::MakeFromPar(const tPar& Par)
{
    tPlotID Id;
    // KindNumber takes Druh_Cislovani_Par as its ordinal, and the three number parts map onto
    // Tribe, Sap and Part in that order.
    Id.CadNumber = std::int32_t(Par.Katuze_Kod);
    Id.KindNumber = TPlotKindNumber(Par.Druh_Cislovani_Par);
    Id.PlotNumber = tPlotNumber::Make(
        std::uint32_t(Par.Kmenove_Cislo_Par), Par.Poddeleni_Cisla_Par, Par.Dil_Parcely);
    return Id;
}

const TidaFields& PlotFields()
{
    static const TidaFields Fields {
        GisField("Number", idaInt32, 0, "Gr. č. parcely"),
        GisField("IsknId", idaUniString, 30, "ISKN"),
        GisField("CadName", idaUniString, 30, "Název katastru"),
        GisField("CadNumber", idaWord32, 0, "Kód katastru"),
        GisField("KindNumber", idaByte, 0, "Druh číslování"),
        GisField("Tribe", idaWord32, 0, "Kmen parcelního čísla"),
        GisField("Sap", idaWord16, 0, "Podlomení parcelního čísla"),
        GisField("Part", idaByte, 0, "Díl parcelního čísla"),
        GisField("PlotKind", idaByte, 0, "Druhu pozemku"),
        GisField("PlotUtil", idaByte, 0, "Využití pozemku"),
        GisField("PlotType", idaByte, 0, "Typ parcely"),
        GisField("AreaSize", idaInt32, 0, "Výměra [m2]"),
        GisField("RectY1", idaWord32, 0, "Mez Y1"),
        GisField("RectX1", idaWord32, 0, "Mez X1"),
        GisField("RectY2", idaWord32, 0, "Mez Y2"),
        GisField("RectX2", idaWord32, 0, "Mez X2"),
        GisCalculatedField("Select", idaBoolean, 0, "Výběr"),
    };
    return Fields;
}

const TidaIndices& PlotIndices()
{
    // Number is the unique key. PlotId and CadName sort by cadastre, then by Tribe, Sap, Part and
    // finally KindNumber, while Tribe sorts by the number parts first and the cadastre name last.
    static const TidaIndices Indices {
        GisIndex("Number", "Number", "", gifPrimary | gifUnique),
        GisIndex("IsknId", "IsknId", "", gifNone),
        GisIndex("PlotId", "CadNumber;Tribe;Sap;Part;KindNumber", "", gifNone),
        GisIndex("CadName", "CadName;Tribe;Sap;Part;KindNumber", "", gifNone),
        GisIndex("Tribe", "Tribe;Sap;Part;KindNumber;CadName", "", gifNone),
    };
    return Indices;
}

// PlotKind, PlotUtil and PlotType show codes looked up in the lists named by Params. The kind,
// use, type and area columns aggregate by sum, Y1 and X1 by minimum, and Y2 and X2 by maximum.
// Select is placed first, and CadName is the default index.
const TWizardFields& PlotColumns()
{
    // clang-format off
    static const TWizardFields Columns = GisColumns({
        {.Name = "Number", .Visible = wvHide, .LinkIndex = "Number"},
        {.Name = "IsknId", .Visible = wvHide, .LinkIndex = "IsknId"},
        {.Name = "CadName", .LinkIndex = "CadName", .DefaultIndex = true},
        {.Name = "CadNumber", .Visible = wvHide, .LinkIndex = "PlotId"},
        {.Name = "KindNumber", .Width = 40, .Alignment = waLeftJustify},
        {.Name = "Tribe", .LinkIndex = "Tribe", .Width = 80, .Alignment = waLeftJustify},
        {.Name = "Sap", .Width = 60, .Alignment = waLeftJustify},
        {.Name = "Part", .Width = 40, .Alignment = waLeftJustify},
        {.Name = "PlotKind", .DataType = wtParCode, .Params = "Plot_Kind", .Width = 160, .Alignment = waLeftJustify, .Agregation = agSum},
        {.Name = "PlotUtil", .DataType = wtParCode, .Params = "Plot_Util", .Width = 160, .Alignment = waLeftJustify, .Agregation = agSum},
        {.Name = "PlotType", .DataType = wtParCode, .Params = "Plot_Type", .Visible = wvHide, .Width = 160, .Alignment = waLeftJustify, .Agregation = agSum},
        {.Name = "AreaSize", .Width = 100, .Alignment = waRightJustify, .Agregation = agSum},
        {.Name = "RectY1", .DataType = wtRectY1, .Visible = wvNever, .Width = 100, .Agregation = agMin},
        {.Name = "RectX1", .DataType = wtRectX1, .Visible = wvNever, .Width = 100, .Agregation = agMin},
        {.Name = "RectY2", .DataType = wtRectY2, .Visible = wvNever, .Width = 100, .Agregation = agMax},
        {.Name = "RectX2", .DataType = wtRectX2, .Visible = wvNever, .Width = 100, .Agregation = agMax},
        {.Name = "Select", .DataType = wtSelect, .Width = 20, .Position = 1},
    });
    // clang-format on
    return Columns;
}
