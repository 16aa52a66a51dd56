/*
 * Fills the 256 captions of graphic object kinds and turns a graphic identifier into display text
 * whose form depends on its kind.
 */
#include "gis/GrfIdt.h"

namespace {

// Kinds 0 to 12 are elementary objects and kinds 128 to 143 are file-wide records; every other
// slot stays an empty string.
std::array<QString, 256> MakeKindCaptions()
{
    std::array<QString, 256> Captions;
    const char* const Elementary[] = {"Neznámý", "Bod", "Linie", "Plocha", "Text", "Elipsa", "Kóta",
        "Obrázek", "Skupina", "Oblouk", "Bod 3d", "Linie 3d", "Plocha 3d"};
    for (std::size_t Kind = 0; Kind < std::size(Elementary); ++Kind)
        Captions[Kind] = QString::fromUtf8(Elementary[Kind]);
    const char* const FileWide[] = {"Vrstvy", "Použité identifikátory", "Paleta", "Font", "Styly",
        "Tabulka připojených souborů", "Definice bodového objektu", "Uživatelský styl čáry",
        "Uživatelský styl šrafy", "Tabulka externích databází", "Přístup k souboru",
        "X Systémová entita", "Témata stylů", "Varianty popisek", "Tabulka připojených úložišť",
        "Dokument"};
    for (std::size_t Index = 0; Index < std::size(FileWide); ++Index)
        Captions[128 + Index] = QString::fromUtf8(FileWide[Index]);
    return Captions;
}

}  // namespace

const std::array<QString, 256> GrfKindCaptions = MakeKindCaptions();
// Genitive plurals of the captions of kinds 134 to 136, in that order.
const std::array<QString, 3> GrfKindGenitiveCaptions = {QStringLiteral("definic bodového objektu"),
    QStringLiteral("uživatelských stylů čáry"), QStringLiteral("uživatelských stylů šrafy")};

bool TGrfIdt::GreaterThan(const TGrfIdt& Other) const
{
    return Kind > Other.Kind || Level > Other.Level || Specif > Other.Specif
        || Number > Other.Number;
}

QString TGrfIdt::ToString() const
{
    const QString& Caption = GrfKindCaptions[Kind];
    // Kinds 128, 129, 130, 133 and 137 show only the caption. Kinds 131, 132 and 134 to 136 add
    // the number, as in "Font 7". Every other kind shows level/specif/number, so a point in layer
    // 5 with specif 0 and number 12 gives "Bod 5/0/12". A kind with an empty caption yields text
    // that starts with a space.
    switch (Kind) {
    case 128:
    case 129:
    case 130:
    case 133:
    case 137:
        return Caption;
    case 131:
    case 132:
    case 134:
    case 135:
    case 136:
        return Caption + QLatin1Char(' ') + QString::number(Number);
    default:
        return Caption + QLatin1Char(' ') + QString::number(Level) + QLatin1Char('/')
            + QString::number(Specif) + QLatin1Char('/') + QString::number(Number);
    }
}
