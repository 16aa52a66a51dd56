/*
 * Defines the street network captions and signs, and the text form of a street segment. Each array
 * is sized by the count constant or the literal of its header declaration. An initialiser with
 * fewer strings leaves the remaining entries empty, and one with more fails to compile. Arrays
 * tied to one enumeration, such as the communication class signs and captions, must keep its
 * order.
 */
#include "gis/StreetNet.h"

QString TStreetLap::ToString() const
{
    // Crossings 12 and 40 give "12 - 40"; a segment with no first crossing shows as "0 - 40".
    return QStringLiteral("%1 - %2").arg(Crossing1).arg(Crossing2);
}

// One short sign per TCommunicationClass in declaration order, so entry 0 is ccUnknown and entry
// 13 is ccSpeedRoad.
const std::array<QString, kCommunicationClassCount> CommunicationClassSigns = {
    "Uwn", "DI", "DII", "I", "II", "III", "MK1", "MK2", "MK3", "MK4", "UC1", "UC2", "UC3", "RMK"};
// Pairs with CommunicationClassSigns by index: "DI" at 1 and its caption at 1 both belong to
// ccHighWayI.
const std::array<QString, kCommunicationClassCount> CommunicationClassCaptions
    = {"Nezařazeno", "Dálnice I.třídy", "Dálnice II.třídy", "Silnice I. třídy", "Silnice II. třídy",
        "Silnice III. třídy", "Místní komunikace I. třídy", "Místní komunikace II. třídy",
        "Místní komunikace III. třídy", "Místní komunikace IV. třídy",
        "Účelová komunikace s veřejným provozem", "Účelová kom. bez veřejného provozu",
        "Účelová komunikace bez doplňujícího omezení", "Rychlostní místní komunikace"};

// Captions and the Names below follow TStreetNetState: snsFinal, snsTemp, snsBuild.
const std::array<QString, kStreetNetStateCount> StreetNetStateCaptions
    = {"Definitivní", "Prozatimní", "Ve výstavbě"};
const std::array<QString, kStreetNetStateCount> StreetNetStateNames = {"Final", "Temp", "Build"};

// One caption per TFunctionalClass value, with fcUnknown first.
const std::array<QString, kFunctionalClassCount> FunctionalClassCaptions
    = {"Nezařazeno", "A", "B", "C", "D", "D1", "D2"};

const std::array<QString, 5> RoadCategoryCaptions
    = {"Nezařazeno", "Účelová komunikace", "Dálnice", "Místní komunikace", "Silnice"};
const std::array<QString, 7> SidewalkUseCaptions
    = {"Pojízdná plocha", "Parkovací plocha", "Pohyb chodců", "Smíšený provoz cyklo a chodci",
        "Smíšený provoz chodci a zásobování", "Provoz cyklo", "Jiné"};
const std::array<QString, 7> SidewalkUseNames
    = {"Drive", "Parking", "Walkers", "CycloWalkers", "WalkersSupply", "Cyclo", "Other"};
const std::array<QString, 3> StreetNodeKindCaptions = {"Křižovatka", "Vložený bod", "Koncový bod"};
// The genitive and name forms pair with StreetNodeKindCaptions by index.
const std::array<QString, 3> StreetNodeKindGenitives
    = {"křižovatky", "vloženého bodu", "koncového bodu"};
const std::array<QString, 3> StreetNodeKindNames = {"Crossing", "Intermediate", "Terminal"};
const std::array<QString, 3> StreetInsertedPointAccusatives
    = {"křižovatku", "vložený bod", "směrovou šipku"};
const std::array<QString, 4> StreetKindCaptions
    = {"Řádná ulice", "Bezejmenná ulice", "Místní název", "Bezejmenný chodník"};

// Road class signs and captions run in the same order, with index 0 unclassified.
const std::array<QString, 6> RoadClassSigns = {"Uwn", "D", "R", "I", "II", "III"};
const std::array<QString, 6> RoadClassCaptions = {"Nezařazeno", "Dálnice", "Rychlostní silnice",
    "Silnice I. třídy", "Silnice II. třídy", " Silnice III. třídy"};
// Junction type signs and captions pair up by index: sign "U" at 1 matches the second caption.
const std::array<QString, 15> RoadJunctionTypeSigns
    = {"0", "U", "R", "M", "N", "1", "2", "3", "4", "5", "6", "7", "8", "9", "H"};
const std::array<QString, 15> RoadJunctionTypeCaptions
    = {"Nezadáno", "Křižovatka úrovňová", "Křižovatka úrovňová bez křížení",
        "Křižovatka mimoúrovňová", "Křižovatka mimoúrov. bez křížení", "Zač/konec komunikace",
        "Zač/konec přívozu", "Zač/konec nevybudov. u.", "Zač/konec vojenského prostoru",
        "Státní hranice", "Zač/konec směrového rozdělení", "Bod jednoznačnosti",
        "Bod/změna počtu doprav. směrů", "Jiný bod", "Hranice okresu"};

const std::array<QString, 5> HouseNumberKindCaptions
    = {"popisné", "evidenční", "zástavby", "dočasné", "areálové"};
