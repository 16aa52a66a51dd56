#pragma once
#include "data/IdaTypes.h"
#include "foundation/DateTime.h"
#include "foundation/WizardFields.h"
#include "gis/base/MapCoord.h"

#include <QChar>
#include <QString>

#include <array>
#include <cstdint>

// Land parcels as the cadastral information system delivers them and as the GIS application
// keeps them in its plot file: the parcel record, parcel numbers, plot identifiers and the plot
// table.

// One parcel of the cadastre, with the cadastre's own field names.
struct tPar
{
    QString ID;
    std::uint8_t Stav_Dat = 0;
    TDateTime Datum_Vzniku;
    TDateTime Datum_Zaniku;
    std::uint8_t Priznak_Kontextu = 0;
    QString Rizeni_ID_Vzniku;
    QString Rizeni_ID_Zaniku;
    QString Pkn_ID;
    QString Par_Type;
    std::uint32_t Katuze_Kod = 0;  // cadastral area code
    std::uint32_t Katuze_Kod_Puv = 0;  // its former code
    QString Katuze_Nazev;
    std::uint8_t Druh_Cislovani_Par = 0;  // numbering kind
    std::int32_t Kmenove_Cislo_Par = 0;  // stem number
    std::uint8_t ZDPaze_Kod = 0;
    std::uint16_t Poddeleni_Cisla_Par = 0;  // subdivision
    std::uint8_t Dil_Parcely = 0;  // part
    QString Maplis_Kod;
    std::uint8_t Zpurvy_Kod = 0;
    std::uint8_t DruPozKod = 0;
    std::uint16_t ZpVypa_Kod = 0;
    std::uint8_t Typ_Parcely = 0;
    std::int32_t Vymera_Parcely = 0;  // area
    std::int64_t Cena_Nemovitosti = 0;  // price, fixed point: ten-thousandths
    QString Definicni_Bod_Par;
    QString Tel_Id;
    QString Par_Id;
    QString Bud_Id;
    QChar Ident_Bud;
    QChar Soucasti;
    QString PS_ID;
    QChar Ident_PS;
    std::uint32_t Id_Block = 0;
    std::uint32_t Id_Ent = 0;

    // "stem", then "/subdivision" when not 0, then "-part" when not 0: "123/4-2".
    QString toParStr() const;
};
// The same for the record Par points to; empty for none.
QString toParStr(const tPar* Par);

inline const tPar EmptyPar {};

// Parcel types (entries 0 and 2 are empty) and the character sets of a cadastral export.
extern const std::array<QString, 5> IsknParcelTypeCaptions;
extern const std::array<QString, 4> IsknCharsetCaptions;

enum TPlotKindNumber : std::uint8_t {
    pknNone,
    pknStavebni,  // building plot numbering
    pknPozemkova  // land plot numbering
};

// A parcel number: stem, subdivision and part.
struct tPlotNumber
{
    std::uint32_t Tribe = 0;  // stem
    std::uint16_t Sap = 0;  // subdivision
    std::uint8_t Part = 0;

    static tPlotNumber Make(std::uint32_t aTribe, std::uint16_t aSap, std::uint8_t aPart);
    bool IsNull() const { return Tribe == 0 && Sap == 0 && Part == 0; }
    bool operator==(const tPlotNumber& Other) const = default;
    // "stem", "stem/sap" or "stem/sap/part"; the part shows only with a subdivision, and a number
    // whose stem and subdivision are 0 is "0/0/0".
    QString ToString() const;
    // The number of a text "stem[/sap[/part]]": a part that is no number in its range (stem up to
    // 4294967295, subdivision up to 65535, part up to 255) gives 0; parts after the third are
    // ignored.
    static tPlotNumber ToPlotNumber(const QString& Value);
};

// A plot identifier: cadastral area, numbering kind and parcel number.
struct tPlotID
{
    std::int32_t CadNumber = 0;  // cadastral area code
    TPlotKindNumber KindNumber = pknNone;
    tPlotNumber PlotNumber;

    static tPlotID MakeFromPar(const tPar& Par);
    bool operator==(const tPlotID& Other) const = default;
    bool IsNull() const { return CadNumber == 0 && KindNumber == pknNone && PlotNumber.IsNull(); }
};

// One plot of the plot file.
struct tPlotRec
{
    std::int32_t Number = 0;  // graphic number
    QString IsknId;
    QString CadName;
    tPlotID PlotID;
    std::uint8_t PlotKind = 0;
    std::uint8_t PlotUtil = 0;
    std::uint8_t PlotType = 0;
    std::int32_t AreaSize = 0;
    TMapRectI Rect;
};

inline const tPlotRec EmptyPlotRec {};

const TidaFields& PlotFields();
const TidaIndices& PlotIndices();
const TWizardFields& PlotColumns();
