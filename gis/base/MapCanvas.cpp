/*
 * Holds the display captions for the map drawing enumerations and two colour palettes. Each
 * palette record pairs a colour value with a name. WebPalette has 141 records in the order of its
 * colour-name comments. BasicPalette has 120 records; many have an empty name, and some repeat
 * values and names found in WebPalette. Neither table is unique by colour: WebPalette holds
 * 0xFF00FFFFu and 0xFFFF00FFu twice each. Neither is unique by name: "Tmavě fialová" appears three
 * times in WebPalette. So a lookup by value or by name can match several records, and the first
 * match depends on the order in the table.
 */
#include "gis/base/MapCanvas.h"

namespace {

using S = QString;

}  // namespace

// Each caption array is sized as its enum's last value plus one. A longer list fails to compile. A
// shorter list leaves the last slots as empty QStrings. So each list must grow along with its
// enum, in the same order as the enum values.
const std::array<QString, ptFullCircle + 1> PointTypeCaptions = {S("čtverec"), S("kostka"),
    S("křížek"), S("hvězda"), S("kosočtverec"), S("diamant"), S("kruh"), S("kolečko")};
// The entry at index k is the text of 2k + 1, running from "1" to "19", which gives ten entries
// for the ps19 + 1 slots.
const std::array<QString, ps19 + 1> PointSizeCaptions
    = {S("1"), S("3"), S("5"), S("7"), S("9"), S("11"), S("13"), S("15"), S("17"), S("19")};
// Seventeen texts. The first stands alone, then four dash patterns follow, each in four variants
// that share the same four prefixes in the same order. Inserting a style means keeping this
// grouping and the enum in step.
const std::array<QString, dsThinestDashDotDot + 1> DashStyleCaptions
    = {S("plná"), S("hustá čárkovaná"), S("čárkovaná"), S("řídká čárkovaná"),
        S("nejřidší čárkovaná"), S("hustá tečkovaná"), S("tečkovaná"), S("řídká tečkovaná"),
        S("nejřidší tečkovaná"), S("hustá čerchovaná"), S("čerchovaná"), S("řídká čerchovaná"),
        S("nejřidší čerchovaná"), S("hustá dvojčerchovaná"), S("dvojčerchovaná"),
        S("řídká dvojčerchovaná"), S("nejřidší dvojčerchovaná")};
// Three texts for the dcTriangle + 1 slots, read by index in the order of that enumeration.
const std::array<QString, dcTriangle + 1> DashCapStyleCaptions
    = {S("čtverec"), S("kulatý"), S("diamant")};
// Nineteen texts for the lcFillRightFlag + 1 slots. Most shapes come as a plain entry followed by
// its variant, so their order must follow the enumeration exactly.
const std::array<QString, lcFillRightFlag + 1> LineCapStyleCaptions
    = {S("normální"), S("šipka"), S("zpětná šipka"), S("vyplněná šipka"),
        S("zpětná vyplněná šipka"), S("trojúhelník"), S("zpětný trojúhelník"), S("dvojitá šipka"),
        S("zpětná dvojitá šipka"), S("kruh"), S("vyplněný kruh"), S("čtverec"),
        S("Vyplněný čtverec"), S("diamant"), S("vyplněný diamant"), S("praporek doleva"),
        S("vyplněný praporek doleva"), S("praporek doprava"), S("vyplněný praporek doprava")};
// Three texts, one for each slot up to lcwLarge, ordered from the narrowest to the widest text.
const std::array<QString, lcwLarge + 1> LineCapWidthCaptions
    = {S("úzká"), S("normální"), S("široká")};
// Three texts, one for each slot up to lchLarge, in the same short, normal, long order as the
// width captions above.
const std::array<QString, lchLarge + 1> LineCapHeightCaptions
    = {S("krátká"), S("normální"), S("dlouhá")};
// Three texts, one for each slot up to lcsOuther, in the order of that enumeration.
const std::array<QString, lcsOuther + 1> LineCapShiftCaptions
    = {S("uvnitř"), S("uprostřed"), S("vně")};
// This array and HorzJustificationShortCaptions are both sized by jhRight + 1 and keep their
// entries in the same order. One justification value indexes both, so a change to one needs the
// same change to the other.
const std::array<QString, jhRight + 1> HorzJustificationCaptions
    = {S("zarovnat doleva"), S("zarovnat doprostřed"), S("zarovnat doprava")};
// This is the short form of the array above. Each entry is the matching long text without its
// leading word.
const std::array<QString, jhRight + 1> HorzJustificationShortCaptions
    = {S("doleva"), S("doprostřed"), S("doprava")};
// This array pairs with VertJustificationShortCaptions in the same way: four entries each, sized
// by jvBottom + 1, in the same order.
const std::array<QString, jvBottom + 1> VertJustificationCaptions
    = {S("zarovnat nahoru"), S("zarovnat doprostřed"), S("zarovnat na řádek"), S("zarovnat dolů")};
// This is the short form of the array above, with the same four entries in the same order.
const std::array<QString, jvBottom + 1> VertJustificationShortCaptions
    = {S("nahoru"), S("doprostřed"), S("na řádek"), S("dolů")};
// Four texts sized by fsStrikeOut + 1. Each is a common prefix followed by the matching entry of
// MapFontStyleShortCaptions.
const std::array<QString, fsStrikeOut + 1> MapFontStyleCaptions = {S("Styl písma - tučné"),
    S("Styl písma - kurzíva"), S("Styl písma - podtržené"), S("Styl písma - přeškrtnuté")};
// These entries are in the same order as the long captions above and the single-letter signs
// below. All three arrays share one size, so a font style value indexes all of them.
const std::array<QString, fsStrikeOut + 1> MapFontStyleShortCaptions
    = {S("tučné"), S("kurzíva"), S("podtržené"), S("přeškrtnuté")};
// One letter per font style, in the order of the two caption arrays above.
const std::array<QString, fsStrikeOut + 1> MapFontStyleSigns = {S("B"), S("I"), S("U"), S("S")};
// Three texts for the srNone + 1 slots, so srNone itself has a caption at the last index.
const std::array<QString, srNone + 1> SymbolRotationCaptions = {S("podle natočení objektu"),
    S("natočené podle objektu / nenatočené vodorovně"), S("vodorovně podle výřezu")};
// This array has a fixed size of 2 and is not tied to any enumeration, so any index into it must
// be 0 or 1.
const std::array<QString, 2> QualityCaptions = {S("standardní"), S("vysoká")};

// The CSS colour keywords in alphabetical order, "Průhledná" between tomato and turquoise.
const std::array<TPaletteRec, 141> WebPalette = {{
    {0xFFF0F8FFu, QStringLiteral("Eliščina modř")},  // aliceblue
    {0xFFFAEBD7u, QStringLiteral("Antická bílá")},  // antiquewhite
    {0xFF00FFFFu, QStringLiteral("Vodová")},  // aqua
    {0xFF7FFFD4u, QStringLiteral("Akvamarínová")},  // aquamarine
    {0xFFF0FFFFu, QStringLiteral("Azurová")},  // azure
    {0xFFF5F5DCu, QStringLiteral("Béžová")},  // beige
    {0xFFFFE4C4u, QStringLiteral("Nepolévaný porcelán")},  // bisque
    {0xFF000000u, QStringLiteral("Černá")},  // black
    {0xFFFFEBCDu, QStringLiteral("Mandlová")},  // blanchedalmond
    {0xFF0000FFu, QStringLiteral("Modrá")},  // blue
    {0xFF8A2BE2u, QStringLiteral("Modrofialová")},  // blueviolet
    {0xFFA52A2Au, QStringLiteral("Hnědá")},  // brown
    {0xFFDEB887u, QStringLiteral("BurlyWood")},  // burlywood
    {0xFF5F9EA0u, QStringLiteral("Vojenská modrá")},  // cadetblue
    {0xFF7FFF00u, QStringLiteral("Světle zelená")},  // chartreuse
    {0xFFD2691Eu, QStringLiteral("Čokoládová")},  // chocolate
    {0xFFFF7F50u, QStringLiteral("Korálová")},  // coral
    {0xFF6495EDu, QStringLiteral("Chrpová modř")},  // cornflowerblue
    {0xFFFFF8DCu, QStringLiteral("Cornsilk")},  // cornsilk
    {0xFFDC143Cu, QStringLiteral("Karmínová")},  // crimson
    {0xFF00FFFFu, QStringLiteral("Modrozelená")},  // cyan
    {0xFF00008Bu, QStringLiteral("Tmavě modrá")},  // darkblue
    {0xFF008B8Bu, QStringLiteral("Tmavě modrozelená")},  // darkcyan
    {0xFFB8860Bu, QStringLiteral("Tmavě zlatistá")},  // darkgoldenrod
    {0xFFA9A9A9u, QStringLiteral("Tmavě šedá")},  // darkgray
    {0xFF006400u, QStringLiteral("Tmavě zelená")},  // darkgreen
    {0xFFBDB76Bu, QStringLiteral("Tmavá khaki")},  // darkkhaki
    {0xFF8B008Bu, QStringLiteral("Tmavě fialová")},  // darkmagenta
    {0xFF556B2Fu, QStringLiteral("Tmavá olivově zelená")},  // darkolivegreen
    {0xFFFF8C00u, QStringLiteral("Tmavě oranžová")},  // darkorange
    {0xFF9932CCu, QStringLiteral("Tmavě fialová")},  // darkorchid
    {0xFF8B0000u, QStringLiteral("Tmavě červená")},  // darkred
    {0xFFE9967Au, QStringLiteral("Tmavě lososová")},  // darksalmon
    {0xFF8FBC8Fu, QStringLiteral("Tmavá mořská modř")},  // darkseagreen
    {0xFF483D8Bu, QStringLiteral("Tmavá břidlicová modř")},  // darkslateblue
    {0xFF2F4F4Fu, QStringLiteral("Tmavě šedá břidlicová modř")},  // darkslategray
    {0xFF00CED1u, QStringLiteral("Tyrkysová")},  // darkturquoise
    {0xFF9400D3u, QStringLiteral("Tmavě fialová")},  // darkviolet
    {0xFFFF1493u, QStringLiteral("Temně růžová")},  // deeppink
    {0xFF00BFFFu, QStringLiteral("Temná nebeská modř")},  // deepskyblue
    {0xFF696969u, QStringLiteral("Matná šeď")},  // dimgray
    {0xFF1E90FFu, QStringLiteral("DodgerBlue")},  // dodgerblue
    {0xFFB22222u, QStringLiteral("Ohnivě cihelná")},  // firebrick
    {0xFFFFFAF0u, QStringLiteral("Květinová bílá")},  // floralwhite
    {0xFF228B22u, QStringLiteral("Lesní zeleň")},  // forestgreen
    {0xFFFF00FFu, QStringLiteral("Světle fialová")},  // fuchsia
    {0xFFDCDCDCu, QStringLiteral("Gainsboro")},  // gainsboro
    {0xFFF8F8FFu, QStringLiteral("Přízračná bílá")},  // ghostwhite
    {0xFFFFD700u, QStringLiteral("Zlatá")},  // gold
    {0xFFDAA520u, QStringLiteral("Tmavě zlatistá")},  // goldenrod
    {0xFF808080u, QStringLiteral("Šedá")},  // gray
    {0xFF008000u, QStringLiteral("Zelená")},  // green
    {0xFFADFF2Fu, QStringLiteral("Zelenožlutá")},  // greenyellow
    {0xFFF0FFF0u, QStringLiteral("Medovinová")},  // honeydew
    {0xFFFF69B4u, QStringLiteral("Ostře růžová")},  // hotpink
    {0xFFCD5C5Cu, QStringLiteral("Indiánská červeň")},  // indianred
    {0xFF4B0082u, QStringLiteral("Indigová modř")},  // indigo
    {0xFFFFFFF0u, QStringLiteral("Slonovinově bílá")},  // ivory
    {0xFFF0E68Cu, QStringLiteral("Khaki")},  // khaki
    {0xFFE6E6FAu, QStringLiteral("Levandulová")},  // lavender
    {0xFFFFF0F5u, QStringLiteral("Levandulově nachová ")},  // lavenderblush
    {0xFF7CFC00u, QStringLiteral("Travní zeleň")},  // lawngreen
    {0xFFFFFACDu, QStringLiteral("Nadýchaná citrónová žluť")},  // lemonchiffon
    {0xFFADD8E6u, QStringLiteral("Světle modrá")},  // lightblue
    {0xFFF08080u, QStringLiteral("Světle korálová")},  // lightcoral
    {0xFFE0FFFFu, QStringLiteral("Světle modrozelená")},  // lightcyan
    {0xFFFAFAD2u, QStringLiteral("Světle zlatistá žluť")},  // lightgoldenrodyellow
    {0xFFD3D3D3u, QStringLiteral("Světle šedá")},  // lightgray
    {0xFF90EE90u, QStringLiteral("Světle zelená")},  // lightgreen
    {0xFFFFB6C1u, QStringLiteral("Světle růžová")},  // lightpink
    {0xFFFFA07Au, QStringLiteral("Světle lososová")},  // lightsalmon
    {0xFF20B2AAu, QStringLiteral("Světlá mořská zeleň")},  // lightseagreen
    {0xFF87CEFAu, QStringLiteral("Světlá nebeská modř")},  // lightskyblue
    {0xFF778899u, QStringLiteral("Světlá šedá břidlicová modř")},  // lightslategray
    {0xFFB0C4DEu, QStringLiteral("Světle ocelová modř")},  // lightsteelblue
    {0xFFFFFFE0u, QStringLiteral("Světle žlutá ")},  // lightyellow
    {0xFF00FF00u, QStringLiteral("Limeta")},  // lime
    {0xFF32CD32u, QStringLiteral("Limetová zeleň")},  // limegreen
    {0xFFFAF0E6u, QStringLiteral("Plátěná")},  // linen
    {0xFFFF00FFu, QStringLiteral("Fialová")},  // magenta
    {0xFF800000u, QStringLiteral("Kaštanová")},  // maroon
    {0xFF66CDAAu, QStringLiteral("Středně akvamarínová")},  // mediumaquamarine
    {0xFF0000CDu, QStringLiteral("Středně modrá")},  // mediumblue
    {0xFFBA55D3u, QStringLiteral("Středně fialová")},  // mediumorchid
    {0xFF9370DBu, QStringLiteral("Středně purpurová")},  // mediumpurple
    {0xFF3CB371u, QStringLiteral("Střední mořská zeleň")},  // mediumseagreen
    {0xFF7B68EEu, QStringLiteral("Střední břidlicová modř")},  // mediumslateblue
    {0xFF00FA9Au, QStringLiteral("Střední jarní zeleň")},  // mediumspringgreen
    {0xFF48D1CCu, QStringLiteral("Středně tyrkysová")},  // mediumturquoise
    {0xFFC71585u, QStringLiteral("Středně fialovočervená")},  // mediumvioletred
    {0xFF191970u, QStringLiteral("Půlnoční modř")},  // midnightblue
    {0xFFF5FFFAu, QStringLiteral("Mátově krémová")},  // mintcream
    {0xFFFFE4E1u, QStringLiteral("Mlhavá růžová červeň")},  // mistyrose
    {0xFFFFE4B5u, QStringLiteral("Mokasínová")},  // moccasin
    {0xFFFFDEADu, QStringLiteral("Navažská běloba")},  // navajowhite
    {0xFF000080u, QStringLiteral("Námořnická modř")},  // navy
    {0xFFFDF5E6u, QStringLiteral("Starokrajková")},  // oldlace
    {0xFF808000u, QStringLiteral("Olivová")},  // olive
    {0xFF6B8E23u, QStringLiteral("Olivově šedohnědá")},  // olivedrab
    {0xFFFFA500u, QStringLiteral("Oranžová")},  // orange
    {0xFFFF4500u, QStringLiteral("Oranžovočervená")},  // orangered
    {0xFFDA70D6u, QStringLiteral("Fialová")},  // orchid
    {0xFFEEE8AAu, QStringLiteral("Bledě zlatistá")},  // palegoldenrod
    {0xFF98FB98u, QStringLiteral("Bledě zelená")},  // palegreen
    {0xFFAFEEEEu, QStringLiteral("Bledě tyrkysová")},  // paleturquoise
    {0xFFDB7093u, QStringLiteral("Bledě fialovočervená")},  // palevioletred
    {0xFFFFEFD5u, QStringLiteral("PapayaWhip")},  // papayawhip
    {0xFFFFDAB9u, QStringLiteral("Broskvová nadýchaná")},  // peachpuff
    {0xFFCD853Fu, QStringLiteral("Peru")},  // peru
    {0xFFFFC0CBu, QStringLiteral("Růžová")},  // pink
    {0xFFDDA0DDu, QStringLiteral("Švestková")},  // plum
    {0xFFB0E0E6u, QStringLiteral("Práškově modrá")},  // powderblue
    {0xFF800080u, QStringLiteral("Purpurová")},  // purple
    {0xFFFF0000u, QStringLiteral("Červená")},  // red
    {0xFFBC8F8Fu, QStringLiteral("Růžově hnědá")},  // rosybrown
    {0xFF4169E1u, QStringLiteral("Pruská modř")},  // royalblue
    {0xFF8B4513u, QStringLiteral("Sedlová hněď")},  // saddlebrown
    {0xFFFA8072u, QStringLiteral("Lososová")},  // salmon
    {0xFFF4A460u, QStringLiteral("Písková hněď")},  // sandybrown
    {0xFF2E8B57u, QStringLiteral("Mořská zeleň")},  // seagreen
    {0xFFFFF5EEu, QStringLiteral("Perleťová")},  // seashell
    {0xFFA0522Du, QStringLiteral("Siena pálená")},  // sienna
    {0xFFC0C0C0u, QStringLiteral("Stříbrná")},  // silver
    {0xFF87CEEBu, QStringLiteral("Nebeská modř")},  // skyblue
    {0xFF6A5ACDu, QStringLiteral("Břidlicová modř")},  // slateblue
    {0xFF708090u, QStringLiteral("Šedá břidlicová modř")},  // slategray
    {0xFFFFFAFAu, QStringLiteral("Sněhobílá")},  // snow
    {0xFF00FF7Fu, QStringLiteral("Jarní zeleň")},  // springgreen
    {0xFF4682B4u, QStringLiteral("Ocelová modř")},  // steelblue
    {0xFFD2B48Cu, QStringLiteral("Žlutohnědá")},  // tan
    {0xFF008080u, QStringLiteral("Kachní modř")},  // teal
    {0xFFD8BFD8u, QStringLiteral("Bodláková")},  // thistle
    {0xFFFF6347u, QStringLiteral("Rajská červeň")},  // tomato
    {0x00FFFFFFu, QStringLiteral("Průhledná")},  // transparent
    {0xFF40E0D0u, QStringLiteral("Tyrkysová")},  // turquoise
    {0xFFEE82EEu, QStringLiteral("Fialová")},  // violet
    {0xFFF5DEB3u, QStringLiteral("Pšeničná žluť")},  // wheat
    {0xFFFFFFFFu, QStringLiteral("Bílá")},  // white
    {0xFFF5F5F5u, QStringLiteral("Kouřově bílá")},  // whitesmoke
    {0xFFFFFF00u, QStringLiteral("Žlutá")},  // yellow
    {0xFF9ACD32u, QStringLiteral("Žlutozelená")},  // yellowgreen
}};

// Sixteen named colours, white for contrast, seven greys, then twelve hue ramps of eight entries,
// light to dark, the fifth of each the pure hue.
const std::array<TPaletteRec, 120> BasicPalette = {{
    {0xFF000000u, QStringLiteral("Černá")},
    {0xFF000080u, QStringLiteral("Námořnická modř")},
    {0xFF008000u, QStringLiteral("Zelená")},
    {0xFF008080u, QStringLiteral("Kachní modř")},
    {0xFF800000u, QStringLiteral("Kaštanová")},
    {0xFF800080u, QStringLiteral("Purpurová")},
    {0xFF808000u, QStringLiteral("Olivová")},
    {0xFFC0C0C0u, QStringLiteral("Stříbrná")},
    {0xFF808080u, QStringLiteral("Šedá")},
    {0xFF0000FFu, QStringLiteral("Modrá")},
    {0xFF00FF00u, QStringLiteral("Limeta")},
    {0xFF00FFFFu, QStringLiteral("Vodová")},
    {0xFFFF0000u, QStringLiteral("Červená")},
    {0xFFFF00FFu, QStringLiteral("Světle fialová")},
    {0xFFFFFF00u, QStringLiteral("Žlutá")},
    {0xFFFFFFFFu, QStringLiteral("Průhledná")},
    {0xFFFFFFFEu, QStringLiteral("kontrastní bílá")},
    {0xFFF0F0F0u, QString()},
    {0xFFD8D8D8u, QString()},
    {0xFFC0C0C0u, QStringLiteral("Stříbrná")},
    {0xFFA8A8A8u, QString()},
    {0xFF909090u, QString()},
    {0xFF787878u, QString()},
    {0xFF606060u, QString()},
    {0xFFFFCCCCu, QString()},
    {0xFFFF9999u, QString()},
    {0xFFFF6666u, QString()},
    {0xFFFF3333u, QString()},
    {0xFFFF0000u, QStringLiteral("Červená")},
    {0xFFCC0000u, QString()},
    {0xFF990000u, QString()},
    {0xFF660000u, QString()},
    {0xFFFFE6CCu, QString()},
    {0xFFFFCC99u, QString()},
    {0xFFFFB266u, QString()},
    {0xFFFF9933u, QString()},
    {0xFFFF8000u, QString()},
    {0xFFCC6600u, QString()},
    {0xFF994C00u, QString()},
    {0xFF663300u, QString()},
    {0xFFFFFFCCu, QString()},
    {0xFFFFFF99u, QString()},
    {0xFFFFFF66u, QString()},
    {0xFFFFFF33u, QString()},
    {0xFFFFFF00u, QStringLiteral("Žlutá")},
    {0xFFCCCC00u, QString()},
    {0xFF999900u, QString()},
    {0xFF666600u, QString()},
    {0xFFE6FFCCu, QString()},
    {0xFFCCFF99u, QString()},
    {0xFFB2FF66u, QString()},
    {0xFF99FF33u, QString()},
    {0xFF7FFF00u, QStringLiteral("Světle zelená")},
    {0xFF66CC00u, QString()},
    {0xFF4C9900u, QString()},
    {0xFF336600u, QString()},
    {0xFFCCFFCCu, QString()},
    {0xFF99FF99u, QString()},
    {0xFF66FF66u, QString()},
    {0xFF33FF33u, QString()},
    {0xFF00FF00u, QStringLiteral("Limeta")},
    {0xFF00CC00u, QString()},
    {0xFF009900u, QString()},
    {0xFF006600u, QString()},
    {0xFFCCFFE6u, QString()},
    {0xFF99FFCCu, QString()},
    {0xFF66FFB3u, QString()},
    {0xFF33FF99u, QString()},
    {0xFF00FF80u, QString()},
    {0xFF00CC66u, QString()},
    {0xFF00994Du, QString()},
    {0xFF006633u, QString()},
    {0xFFCCFFFFu, QString()},
    {0xFF99FFFFu, QString()},
    {0xFF66FFFFu, QString()},
    {0xFF33FFFFu, QString()},
    {0xFF00FFFFu, QStringLiteral("Vodová")},
    {0xFF00CCCCu, QString()},
    {0xFF009999u, QString()},
    {0xFF006666u, QString()},
    {0xFFCCE6FFu, QString()},
    {0xFF99CCFFu, QString()},
    {0xFF66B2FFu, QString()},
    {0xFF3399FFu, QString()},
    {0xFF007FFFu, QString()},
    {0xFF0066CCu, QString()},
    {0xFF004C99u, QString()},
    {0xFF003366u, QString()},
    {0xFFCCCCFFu, QString()},
    {0xFF9999FFu, QString()},
    {0xFF6666FFu, QString()},
    {0xFF3333FFu, QString()},
    {0xFF0000FFu, QStringLiteral("Modrá")},
    {0xFF0000CCu, QString()},
    {0xFF000099u, QString()},
    {0xFF000066u, QString()},
    {0xFFE5CCFFu, QString()},
    {0xFFCC99FFu, QString()},
    {0xFFB266FFu, QString()},
    {0xFF9933FFu, QString()},
    {0xFF7F00FFu, QString()},
    {0xFF6600CCu, QString()},
    {0xFF4C0099u, QString()},
    {0xFF330066u, QString()},
    {0xFFFFCCFFu, QString()},
    {0xFFFF99FFu, QString()},
    {0xFFFF66FFu, QString()},
    {0xFFFF33FFu, QString()},
    {0xFFFF00FFu, QStringLiteral("Světle fialová")},
    {0xFFCC00CCu, QString()},
    {0xFF990099u, QString()},
    {0xFF660066u, QString()},
    {0xFFFFCCE6u, QString()},
    {0xFFFF99CCu, QString()},
    {0xFFFF66B3u, QString()},
    {0xFFFF3399u, QString()},
    {0xFFFF0080u, QString()},
    {0xFFCC0066u, QString()},
    {0xFF99004Du, QString()},
    {0xFF660033u, QString()},
}};
