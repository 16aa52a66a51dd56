/*
 * Supplies the captions and stored signs of the label modes, the captions of line label modes, the
 * default object configuration and the fonts offered for map texts.
 */
#include "gis/GrfFileCfg.h"

const std::array<QString, kLabelModeCount> LabelModeCaptions
    = {"z objektu", "názvy obj.", "idt", "gid", "délky/výměry"};
// Pairs with LabelModeCaptions by index, both following TLabelMode ordinals; lmSize, for example,
// is stored as "S".
const std::array<QString, kLabelModeCount> LabelModeSigns = {"O", "N", "I", "G", "S"};

const std::array<QString, kLineLabelCount> LineLabelCaptions
    = {"normálně", "podle čáry", "podle čáry když je místo"};

TGrfObjectCfg DefaultGrfObjectCfg()
{
    // Members not set below keep their declared defaults, so Monostyle stays unused and the label
    // attributes are empty.
    TGrfObjectCfg Cfg;
    Cfg.PointZoom = 1;
    Cfg.LineZoom = 1;
    Cfg.HatchZoom = 1;
    Cfg.SymbolRotation = srObject;
    Cfg.LabelModeSet = TLabelModeSet {lmObject};
    Cfg.LineLabel = llDefault;
    Cfg.LineLabelStep = 1000;
    Cfg.LineDirectionArrowStep = 100;
    Cfg.LineDirectionArrowSize = TMapSize {2, muDynamic};
    Cfg.LineStationingDist = 100;
    Cfg.ShowUnknownPointDef = true;
    Cfg.WorkListActive = false;
    Cfg.WorkListHide = false;
    return Cfg;
}

const std::array<QString, 6> MapFontNames
    = {"Arial", "Courier New", "Tahoma", "Verdana", "Times New Roman", "Arial Black"};
