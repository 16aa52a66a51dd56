/*
 * Provides the pile kind captions and the table description of the pile file. The description has
 * four stored fields with empty captions and one unique key over Level, Y and X, so each level
 * holds one row per tile position.
 */
#include "gis/PileFile.h"

#include "gis/GisTableDescriptor.h"

const std::array<QString, kPileKindCount> PileKindCaptions = {"???", "Plocha", "Linie", "Oblouk",
    "Kružnice", "Text", "Popiska", "Obrázek", "Bod", "Skupina", "Plocha 3d", "Linie 3d", "Bpd 3d"};

const std::array<QString, 3> PileElementPartCaptions = {"Výplň", "Obrys", "Popis"};

const TidaFields& PileFileFields()
{
    static const TidaFields Fields {
        GisField("Level", idaByte, 0, ""),
        GisField("Y", idaWord32, 0, ""),
        GisField("X", idaWord32, 0, ""),
        GisField("Data", idaBlob, 0, ""),
    };
    return Fields;
}

const TidaIndices& PileFileIndices()
{
    static const TidaIndices Indices {
        GisIndex("Id", "Level;Y;X", "", gifPrimary | gifUnique),
    };
    return Indices;
}
