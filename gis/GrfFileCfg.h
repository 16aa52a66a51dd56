#pragma once
#include "data/IdaTypes.h"
#include "foundation/EnumSet.h"
#include "gis/CfgAttr.h"
#include "gis/GrfObject.h"
#include "gis/MapObject.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>

// The object and drawing configuration of a graphic file, and named styles.

enum TLabelMode : std::uint8_t { lmObject, lmObjectName, lmGrfIdt, lmGid, lmSize };
inline constexpr int kLabelModeCount = lmSize + 1;
extern const std::array<QString, kLabelModeCount> LabelModeCaptions;
extern const std::array<QString, kLabelModeCount> LabelModeSigns;  // stored form
// Bit n is ordinal n.
using TLabelModeSet = TEnumSet<TLabelMode, 8>;

// How a label runs along a line.
enum TLineLabel : std::uint8_t { llDefault, llMapped, llMappedSize };
inline constexpr int kLineLabelCount = llMappedSize + 1;
extern const std::array<QString, kLineLabelCount> LineLabelCaptions;

struct TGrfMonostyleRec
{
    bool Use = false;
    TOwnAttribs OwnAttribs;
};

struct TGrfObjectCfg
{
    TCfgAttr MonostyleLabel;
    TGrfMonostyleRec Monostyle;
    double PointZoom = 0;
    double LineZoom = 0;
    double HatchZoom = 0;
    TSymbolRotation SymbolRotation {};
    TLabelModeSet LabelModeSet;
    TLineLabel LineLabel = llDefault;
    double LineLabelStep = 0;
    double LineDirectionArrowStep = 0;
    TMapSize LineDirectionArrowSize;
    double LineStationingDist = 0;
    TCfgAttrLbl LineStationingDisplay;
    bool ShowUnknownPointDef = false;
    bool WorkListActive = false;
    bool WorkListHide = false;
};

// Zooms 1, symbols rotated with the object, labels from the object, label step 1000, direction
// arrows every 100 of size 2 (dynamic), stationing every 100, unknown point definitions shown.
TGrfObjectCfg DefaultGrfObjectCfg();

struct TGrfDrawCfg
{
    TIdaFullName Table;
    TGrfTheme StyleTheme = 0;
    TGrfTheme LabelTheme = 0;
    TLabelVariant LabelVariant = 0;
    std::shared_ptr<IObjPalette> Palette;
    std::shared_ptr<IObjPalette> OutlinePalette;
    std::shared_ptr<IObjPalette> FillingPalette;
    std::shared_ptr<IObjPalette> StylesPalette;
    std::shared_ptr<IObjStyles> Styles;
    std::shared_ptr<IObjStyles> LabelStyles;
    std::shared_ptr<IObjLinkTable> LinkTable;
    std::shared_ptr<IObjLinkTable> StylesLinkTable;
    TGrfObjectCfg Obj;
};

// The fonts offered for map texts.
extern const std::array<QString, 6> MapFontNames;

// A named style.
struct TStyleRec
{
    QString Name;
    QString Description;
    std::shared_ptr<IMapObject> StyleObj;
};
