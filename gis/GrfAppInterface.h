#pragma once
#include "foundation/EnumSet.h"
#include "gis/GrfIdt.h"
#include "gis/base/MapCanvas.h"

#include <QString>

#include <array>
#include <cstdint>

// The vocabulary with which the GIS application's desktop client builds its user interface:
// the actions applied to selected map objects with the conditions under which each is offered,
// the layer settings and styles of an application, and the captions of the map operating modes,
// the main menu, the print layout, the sound events and the picture library's status codes.
// Enumerations are stored by ordinal. Constant data and plain records only.

// clang-format off
enum TDBAction : std::uint8_t {
    dbaNone, dbaCreate, dbaAutoCreate, dbaPresetCreate, dbaCreateByStn, dbaDropper, dbaGrfEdit,
    dbaEquidistant, dbaDuplicate, dbaTran, dbaAlign, dbaPlaceLabel, dbaStnConnect, dbaAdrConnect,
    dbaRdnConnect, dbaLgtConnect, dbaCut, dbaCopy, dbaAppPaste, dbaGrfPaste, dbaDelete, dbaGroup,
    dbaUngroup, dbaConvert, dbaLots, dbaListLots, dbaReduce, dbaArchive, dbaInfo, dbaDbShow,
    dbaDbHistory, dbaDbEdit, dbaDbUpdate, dbaExternalDbShow, dbaDocumentsShow, dbaDocumentsEdit,
    dbaSituation, dbaReport, dbaShowProfile, dbaAppImport, dbaGrfImport, dbaShpImport,
    dbaDgnImport, dbaGrfExport, dbaShpExport, dbaDgnExport, dbaJvfExport, dbaJvfImport, dbaLock,
    dbaUnlock, dbaShowWCEWorking, dbaEditWCEWorking, dbaShowWCECapital, dbaEditWCECapital,
    dbaShowPE, dbaEditPE, dbaShowREM, dbaEditREM, dbaQrCodePair, dbaNavigate, dbaConvertTo3d,
    dbaConvertTo2d, dbaApp1, dbaApp2, dbaApp3, dbaApp4, dbaApp5, dbaApp6, dbaApp7, dbaApp8,
    dbaApp9, dbaApp10, dbaApp11, dbaApp12, dbaApp13, dbaApp14, dbaApp15, dbaApp16, dbaApp17,
    dbaApp18, dbaApp19, dbaApp20, dbaApp21, dbaApp22, dbaApp23, dbaApp24, dbaApp25, dbaApp26,
    dbaApp27, dbaApp28, dbaApp29, dbaApp30, dbaApp31, dbaApp32
};
// clang-format on
// Bit n is ordinal n.
using TDBActions = TEnumSet<TDBAction, dbaApp32 + 1>;

// A button, or an entry that opens a submenu.
enum TDbActionMode : std::uint8_t { damButton, damSubMenu };
// How many objects must be selected: no test, at most one, exactly one, one or more, two or
// more.
enum TDBActionCountTest : std::uint8_t { dacNone, dacMaxOne, dacOne, dacMore, dacMoreThanOne };
// The layers the selected objects must lie in: no test, the active layer, the working layers,
// any layer.
enum TDBActionLevelTest : std::uint8_t { dalNone, dalActive, dalWork, dalAll };
// All selected objects in one layer.
enum TDBActionLevelCountTest : std::uint8_t { dalcNone, dalcOneLevel };
// All selected objects of one kind.
enum TDBActionKindCountTest : std::uint8_t { dakcNone, dakcOneKind };
// The access to the graphic file that an action needs.
enum TDbActionFileAcces : std::uint8_t { dafReadOnly, dafReadWrite };
// Where an action is offered.
// clang-format off
enum TDbActionAddType : std::uint8_t {
    atMenu, atMain, atObjects, atIdent, atBrowser, atBrowserClose, atPopup
};
// clang-format on
using TDbActionAddTo = TEnumSet<TDbActionAddType, 8>;

struct TDbActionRec
{
    QString Name;
    QString Caption;
    TDbActionMode Mode = damButton;
    std::int32_t Icon = 0;  // index into the application's image list
    std::int32_t IconCheck = 0;  // the same for the checked state
    QString ShortCut;  // "Ctrl+O"; empty: none
    TDBActionCountTest CountTest = dacNone;
    TDBActionLevelTest LevelTest = dalNone;
    TDBActionLevelCountTest LevelCountTest = dalcNone;
    TDroKinds Kinds;  // the object kinds the action applies to
    TDBActionKindCountTest KindCountTest = dakcNone;
    TDbActionFileAcces FileAcces = dafReadOnly;
    TDbActionAddTo AddTo;
    bool Share = false;
    bool Portable = false;
    bool DefaultForDblClick = false;
};

// clang-format off
// The link of a layer's objects to the street network.
enum TLevelStreetLap : std::uint8_t {
    rlNone, rlAuto, rlAutoCross, rlUser, rlUserCross, rlForceUser, rlForceUserCross, rlNearAuto,
    rlNearAutoCross, rlNearUser, rlNearUserCross, rlNearForceUser, rlNearForceUserCross
};
// clang-format on
enum TLevelSidewalk : std::uint8_t { swNone, swAuto, swUser, swForceUser };
enum TLevelAddress : std::uint8_t { adNone, adAuto, adUser, adForceUser };
enum TLevelTextLabel : std::uint8_t { tlNone, tlAuto, tlUser };

// The settings of one layer of an application.
struct TGrfAppLevelRec
{
    QString Section;
    std::uint16_t Number = 0;  // layer number
    QString Name;
    bool LevelSync = false;
    TDroKinds Kinds;
    bool AllowEditAttributes = false;
    bool AllowEditParams = false;
    bool AllowEditLabelText = false;
    bool AllowMoreElements = false;
    TLevelStreetLap StreetLap = rlNone;
    TLevelSidewalk Sidewalk = swNone;
    TLevelAddress Address = adNone;
    TLevelTextLabel TextLabel = tlNone;
    QString Style;
    TMapScaleRange DefaultScaleRange;
    TDBActions PermitActions;
};

struct TGrfAppStyleRec
{
    QString Name;
    QString Description;
    std::int64_t Kind = 0;  // the style's kind
};

// A named filter condition: its symbol, its text as shown, and its expression with the
// placeholders %FDS% for the field and %VDS% for the value. The value is substituted as text:
// whoever expands a filter must quote the value for the filter language or bind it.
struct TSpecialFilter
{
    QString Symbol;
    QString Text;
    QString Filter;
};

// One entry of the main menu: its tag name and its caption ("&" marks the access key).
struct TMainMenuEntry
{
    QString TagName;
    QString Caption;
};

// One row per TDBAction, indexed by the action; dbaNone and dbaApp1 to dbaApp32 are empty.
extern const std::array<TDbActionRec, dbaApp32 + 1> DBActionTable;

// Every kind from point to 3d area, editable attributes, label texts and several elements, no
// links, and 36 permitted actions.
TGrfAppLevelRec DefaultGrfAppLevel();
// Empty.
TGrfAppStyleRec DefaultGrfAppStyle();
// "Equal": "= %VDS%", "%FDS%=%VDS%".
TSpecialFilter DefaultSpecialFilter();

// "Situace", four empty texts, "Reporty", "Korespondence".
extern const std::array<QString, 7> GrfAppStrings;

// Captions of the map operating modes 0 to 58.
extern const std::array<QString, 59> OperatingModeCaptions;
extern const std::array<TMainMenuEntry, 12> MainMenuEntries;
// Elements of a print layout: print area, compass rose, scale.
extern const std::array<QString, 3> PrintElementNames;
extern const std::array<QString, 3> PrintElementCaptions;
extern const std::array<QString, 5> SoundEventNames;
extern const std::array<QString, 5> SoundEventCaptions;
extern const std::array<QString, 2> SoundModeCaptions;
extern const std::array<QString, 4> SoundModeFullCaptions;
// Texts of the picture library's status codes 0 (Ok) to 20 (PropertyNotSupported).
extern const std::array<QString, 21> GdiPlusStatusTexts;
// An integer setting of the status module; nothing in the console reads it.
inline constexpr std::int32_t GdiPlusStatusSetting = 4;
