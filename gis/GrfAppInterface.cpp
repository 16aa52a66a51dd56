/*
 * Holds the constant tables and default records of the graphic application interface: one record
 * for each database action, a default level, style and special filter, and name and caption tables
 * for operating modes, the main menu, print elements, sound events and GDI+ status codes. Every
 * table is positional, so a caller picks an entry by an enum value or index, and the order and
 * count of the initializers must match whatever indexes them. The default functions build a new
 * record on each call and share no state. The local alias S only shortens the QString
 * constructions.
 */
#include "gis/GrfAppInterface.h"

namespace {

using S = QString;

}  // namespace

// One record for each action from dbaNone to dbaApp32, in the order of the enum, with the comment
// above each record naming its value. Adding a value to the enum without a record at the same
// place here shifts every later record onto the wrong action. Because the size is dbaApp32 + 1, a
// surplus record fails to compile, while a missing one leaves an empty record at the end. dbaNone
// and dbaApp1 to dbaApp32 share one shape: empty name and caption, zero numbers, no shortcut,
// dacNone, dalNone, read-only and an empty placement set.
const std::array<TDbActionRec, dbaApp32 + 1> DBActionTable = {{
    // dbaNone
    {S(), S(), damButton, 0, 0, S(), dacNone, dalNone, dalcNone, {}, dakcNone, dafReadOnly, {},
        false, false, false},
    // dbaCreate
    {S("A_Create"), S("Tvorba objektu"), damButton, 43, 281, S("Ctrl+O"), dacNone, dalActive,
        dalcNone, {}, dakcNone, dafReadWrite, {atMenu, atObjects, atPopup}, false, true, false},
    // dbaAutoCreate
    {S("A_AutoCreate"), S("Automatická tvorba"), damButton, 340, 477, S(), dacMaxOne, dalAll,
        dalcNone, {2, 3, 5, 9}, dakcNone, dafReadWrite, {atMenu, atObjects, atPopup}, false, false,
        false},
    // dbaPresetCreate
    {S("A_PresetCreate"), S("Přednastavená tvorba"), damButton, 0, 0, S(), dacNone, dalActive,
        dalcNone, {}, dakcNone, dafReadWrite, {}, false, false, false},
    // dbaCreateByStn
    {S("A_CreateByStn"), S("Tvorba podle uliční sítě"), damButton, 337, 376, S(), dacNone,
        dalActive, dalcNone, {}, dakcNone, dafReadWrite, {atMenu, atObjects, atPopup}, false, false,
        false},
    // dbaDropper
    {S("A_GrfDropper"), S("Přenos atributů"), damButton, 561, 562, S(), dacNone, dalAll, dalcNone,
        {}, dakcNone, dafReadWrite, {atMenu, atObjects}, false, false, false},
    // dbaGrfEdit
    {S("A_GrfEdit"), S("Grafická editace"), damButton, 44, 282, S("Ctrl+E"), dacOne, dalWork,
        dalcNone, {}, dakcNone, dafReadWrite, {atMenu, atObjects, atPopup}, false, true, false},
    // dbaEquidistant
    {S("A_Equidistant"), S("Ekvidistanta"), damButton, 250, 293, S("Ctrl+Q"), dacOne, dalWork,
        dalcNone, {2, 3, 5, 9, 11, 12}, dakcNone, dafReadWrite, {atMenu, atObjects, atPopup}, false,
        false, false},
    // dbaDuplicate
    {S("A_Duplicate"), S("Duplikovat"), damButton, 80, 300, S("Ctrl+D"), dacMore, dalWork, dalcNone,
        {}, dakcNone, dafReadWrite, {atMenu, atObjects, atPopup}, false, true, false},
    // dbaTran
    {S("A_Tran"), S("Transformace"), damButton, 56, 285, S("Ctrl+T"), dacMore, dalWork, dalcNone,
        {}, dakcNone, dafReadWrite, {atMenu, atObjects, atPopup}, false, true, false},
    // dbaAlign
    {S("A_Align"), S("Zarovnat"), damButton, 552, 553, S("Ctrl+J"), dacMoreThanOne, dalWork,
        dalcNone, {}, dakcNone, dafReadWrite, {atMenu, atObjects, atPopup}, false, false, false},
    // dbaPlaceLabel
    {S("A_PlaceLabel"), S("Editace textové popisky"), damButton, 151, 290, S("Shift+Ctrl+P"),
        dacMore, dalWork, dalcNone, {1, 2, 3, 5, 7, 8, 9, 10, 11, 12}, dakcNone, dafReadWrite,
        {atMenu, atObjects, atPopup}, false, false, false},
    // dbaStnConnect
    {S("A_StnConnect"), S("Přesměrovat na jiný uliční úsek"), damButton, 152, 291,
        S("Shift+Ctrl+U"), dacMore, dalWork, dalcNone, {}, dakcNone, dafReadWrite,
        {atMenu, atObjects, atPopup}, false, false, false},
    // dbaAdrConnect
    {S("A_AdrConnect"), S("Změna adresy"), damButton, 363, 364, S("Shift+Ctrl+A"), dacMore, dalWork,
        dalcNone, {}, dakcNone, dafReadWrite, {atMenu, atObjects, atPopup}, false, false, false},
    // dbaRdnConnect
    {S("A_RdnConnect"), S("Přesměrovat na jiný silniční úsek"), damButton, 152, 291,
        S("Shift+Ctrl+S"), dacMore, dalWork, dalcNone, {}, dakcNone, dafReadWrite,
        {atMenu, atObjects, atPopup}, false, false, false},
    // dbaLgtConnect
    {S("A_LgtConnect"), S("Přesměrovat na jiné světelné zařízení"), damButton, 492, 493,
        S("Shift+Ctrl+L"), dacMore, dalWork, dalcNone, {}, dakcNone, dafReadWrite,
        {atMenu, atObjects, atPopup}, false, false, false},
    // dbaCut
    {S("A_GrfCut"), S("Vyjmout"), damButton, 77, 0, S("Ctrl+X"), dacMore, dalWork, dalcNone, {},
        dakcNone, dafReadWrite, {atPopup}, false, true, false},
    // dbaCopy
    {S("A_GrfCopy"), S("Kopírovat"), damButton, 78, 0, S("Ctrl+C"), dacMore, dalWork, dalcNone, {},
        dakcNone, dafReadOnly, {atIdent, atPopup}, false, true, false},
    // dbaAppPaste
    {S("A_AppPaste"), S("Vložit"), damButton, 79, 0, S("Ctrl+V"), dacNone, dalAll, dalcNone, {},
        dakcNone, dafReadWrite, {atPopup}, false, true, false},
    // dbaGrfPaste
    {S("A_GrfPaste"), S("Vložit do aktivní vrstvy"), damButton, 79, 0, S("Shift+Ctrl+V"), dacNone,
        dalActive, dalcNone, {}, dakcNone, dafReadWrite, {atPopup}, false, false, false},
    // dbaDelete
    {S("A_GrfDelete"), S("Vymazat"), damButton, 155, 0, S("Del"), dacMore, dalWork, dalcNone, {},
        dakcNone, dafReadWrite, {atObjects, atBrowser, atPopup}, false, true, false},
    // dbaGroup
    {S("A_Group"), S("Seskupit do skupiny"), damButton, 270, 0, S("Ctrl+S"), dacMore, dalActive,
        dalcNone, {}, dakcNone, dafReadWrite, {atMenu, atObjects, atPopup}, false, false, false},
    // dbaUngroup
    {S("A_Ungroup"), S("Rozpustit vybrané skupiny"), damButton, 271, 0, S("Shift+Ctrl+R"), dacMore,
        dalWork, dalcNone, {8}, dakcNone, dafReadWrite, {atMenu, atObjects, atPopup}, false, false,
        false},
    // dbaConvert
    {S("A_Convert"), S("Konvertovat na skupiny složené z elementárních druhů"), damButton, 272, 0,
        S(), dacMore, dalWork, dalcNone, {}, dakcNone, dafReadWrite, {atMenu, atObjects, atPopup},
        false, false, false},
    // dbaLots
    {S("A_Lots"), S("Hledání zasažených parcel"), damButton, 306, 0, S(), dacMore, dalWork,
        dalcNone, {1, 2, 3, 4, 5, 7, 9, 10, 11, 12}, dakcNone, dafReadOnly,
        {atMenu, atObjects, atIdent, atBrowser, atPopup}, false, false, false},
    // dbaListLots
    {S("A_ListLots"), S("Seznam objektů rozpadlých podle zasažených parcel"), damButton, 537, 0,
        S(), dacMore, dalWork, dalcNone, {1, 2, 3, 5, 9, 10, 11, 12}, dakcNone, dafReadOnly,
        {atMenu, atObjects, atIdent, atBrowser, atPopup}, false, false, false},
    // dbaReduce
    {S("A_Reduce"), S("Redukce vrcholů"), damButton, 194, 0, S(), dacMore, dalWork, dalcNone,
        {2, 3, 8, 11, 12}, dakcNone, dafReadWrite, {atMenu, atObjects, atPopup}, false, false,
        false},
    // dbaArchive
    {S("A_Archive"), S("Archiv změn"), damButton, 467, 0, S(), dacMore, dalWork, dalcNone, {},
        dakcNone, dafReadOnly, {atMenu, atObjects, atBrowser, atPopup}, false, false, false},
    // dbaInfo
    {S("A_Info"), S("Informace o grafice"), damButton, 40, 0, S(), dacMore, dalWork, dalcNone, {},
        dakcNone, dafReadOnly, {atMenu, atObjects, atIdent, atBrowser, atPopup}, true, true, false},
    // dbaDbShow
    {S("A_DbShow"), S("Prohlížení databáze"), damButton, 131, 0, S("Shift+Ctrl+I"), dacOne, dalWork,
        dalcNone, {}, dakcNone, dafReadOnly, {atMenu, atObjects, atIdent, atBrowser, atPopup}, true,
        true, false},
    // dbaDbHistory
    {S("A_DbHistory"), S("Historie databáze"), damButton, 269, 0, S("Shift+Ctrl+H"), dacOne,
        dalWork, dalcNone, {}, dakcNone, dafReadOnly,
        {atMenu, atObjects, atIdent, atBrowser, atPopup}, true, false, false},
    // dbaDbEdit
    {S("A_DbEdit"), S("Editace databáze"), damButton, 133, 0, S("Shift+Ctrl+E"), dacOne, dalWork,
        dalcNone, {}, dakcNone, dafReadWrite, {atMenu, atObjects, atBrowser, atPopup}, false, true,
        false},
    // dbaDbUpdate
    {S("A_DbUpdate"), S("Hromadná editace databáze"), damButton, 535, 671, S(), dacNone, dalAll,
        dalcNone, {}, dakcNone, dafReadWrite, {atMenu, atObjects, atBrowser, atPopup}, false, false,
        false},
    // dbaExternalDbShow
    {S("A_ExternalDbShow"), S("Prohlížení externích databází"), damSubMenu, 305, 0, S(), dacOne,
        dalWork, dalcNone, {}, dakcNone, dafReadOnly,
        {atMenu, atObjects, atIdent, atBrowser, atPopup}, false, false, false},
    // dbaDocumentsShow
    {S("A_DocShow"), S("Prohlížení dokumentace"), damButton, 137, 0, S("Shift+Ctrl+J"), dacMore,
        dalWork, dalcNone, {}, dakcNone, dafReadOnly,
        {atMenu, atObjects, atIdent, atBrowser, atPopup}, true, true, false},
    // dbaDocumentsEdit
    {S("A_DocEdit"), S("Editace dokumentace"), damButton, 138, 0, S("Shift+Ctrl+O"), dacMore,
        dalWork, dalcNone, {}, dakcNone, dafReadWrite, {atMenu, atObjects, atBrowser, atPopup},
        false, true, false},
    // dbaSituation
    {S("A_Situation"), S("Situační detail"), damButton, 275, 0, S("Shift+Ctrl+S"), dacMore, dalWork,
        dalcNone, {}, dakcNone, dafReadWrite, {atMenu, atObjects, atPopup}, false, false, false},
    // dbaReport
    {S("A_Report"), S("Tisková sestava"), damSubMenu, 42, 0, S(), dacMore, dalWork, dalcNone, {},
        dakcNone, dafReadOnly, {atMenu, atObjects, atPopup}, false, false, false},
    // dbaShowProfile
    {S("A_ShowProfile"), S("Podélný profil"), damButton, 391, 0, S(), dacOne, dalWork, dalcNone, {},
        dakcNone, dafReadWrite, {atMenu, atObjects, atBrowser, atPopup}, false, false, false},
    // dbaAppImport
    {S("A_AppImport"), S("Import aplikace"), damButton, 0, 0, S(), dacNone, dalAll, dalcNone, {},
        dakcNone, dafReadWrite, {}, false, false, false},
    // dbaGrfImport
    {S("A_GrfImport"), S("Import grafiky"), damButton, 0, 0, S(), dacNone, dalNone, dalcNone, {},
        dakcNone, dafReadWrite, {}, false, false, false},
    // dbaShpImport
    {S("A_ShpImport"), S("Import shapefile"), damButton, 0, 0, S(), dacNone, dalNone, dalcNone, {},
        dakcNone, dafReadWrite, {}, false, false, false},
    // dbaDgnImport
    {S("A_DgnImport"), S("Import dgn"), damButton, 0, 0, S(), dacNone, dalNone, dalcNone, {},
        dakcNone, dafReadWrite, {}, false, false, false},
    // dbaGrfExport
    {S("A_GrfExport"), S("Export grafiky"), damButton, 0, 0, S(), dacNone, dalAll, dalcNone, {},
        dakcNone, dafReadOnly, {}, false, false, false},
    // dbaShpExport
    {S("A_ShpExport"), S("Export shp"), damButton, 0, 0, S(), dacNone, dalAll, dalcNone, {},
        dakcNone, dafReadOnly, {}, false, false, false},
    // dbaDgnExport
    {S("A_DgnExport"), S("Export dgn"), damButton, 0, 0, S(), dacNone, dalAll, dalcNone, {},
        dakcNone, dafReadOnly, {}, false, false, false},
    // dbaJvfExport
    {S("A_JvfExport"), S("Export jvf"), damButton, 0, 0, S(), dacNone, dalAll, dalcNone, {},
        dakcNone, dafReadOnly, {}, false, false, false},
    // dbaJvfImport
    {S("A_JvfImport"), S("Import jvf"), damButton, 0, 0, S(), dacNone, dalAll, dalcNone, {},
        dakcNone, dafReadOnly, {}, false, false, false},
    // dbaLock
    {S("A_Lock"), S("Zamknout objekty"), damButton, 252, 0, S(), dacMore, dalWork, dalcNone, {},
        dakcNone, dafReadWrite, {atMenu, atObjects, atBrowser, atPopup}, false, false, false},
    // dbaUnlock
    {S("A_Unlock"), S("Odemknout objekty"), damButton, 255, 0, S(), dacMore, dalWork, dalcNone, {},
        dakcNone, dafReadWrite, {atMenu, atObjects, atBrowser, atPopup}, false, false, false},
    // dbaShowWCEWorking
    {S("A_ShowWCEWorking"), S("Prohlížení provozních událostí"), damButton, 335, 0, S(), dacOne,
        dalWork, dalcNone, {}, dakcNone, dafReadOnly,
        {atMenu, atObjects, atIdent, atBrowser, atPopup}, true, false, false},
    // dbaEditWCEWorking
    {S("A_EditWCEWorking"), S("Editace provozních událostí"), damButton, 334, 0, S(), dacOne,
        dalWork, dalcNone, {}, dakcNone, dafReadWrite, {atMenu, atObjects, atBrowser, atPopup},
        false, false, false},
    // dbaShowWCECapital
    {S("A_ShowWCECapital"), S("Prohlížení kapitálových událostí"), damButton, 333, 0, S(), dacOne,
        dalWork, dalcNone, {}, dakcNone, dafReadOnly,
        {atMenu, atObjects, atIdent, atBrowser, atPopup}, true, false, false},
    // dbaEditWCECapital
    {S("A_EditWCECapital"), S("Editace kapitálových událostí"), damButton, 332, 0, S(), dacOne,
        dalWork, dalcNone, {}, dakcNone, dafReadWrite, {atMenu, atObjects, atBrowser, atPopup},
        false, false, false},
    // dbaShowPE
    {S("A_ShowPE"), S("Prohlížení majetkové evidence"), damButton, 574, 0, S(), dacOne, dalWork,
        dalcNone, {}, dakcNone, dafReadOnly, {atMenu, atObjects, atIdent, atBrowser, atPopup}, true,
        false, false},
    // dbaEditPE
    {S("A_EditPE"), S("Editace majetkové evidence"), damButton, 575, 0, S(), dacOne, dalWork,
        dalcNone, {}, dakcNone, dafReadWrite, {atMenu, atObjects, atBrowser, atPopup}, false, false,
        false},
    // dbaShowREM
    {S("A_ShowREM"), S("Prohlížení připomínek"), damButton, 604, 0, S(), dacOne, dalWork, dalcNone,
        {}, dakcNone, dafReadOnly, {atMenu, atObjects, atIdent, atBrowser, atPopup}, true, false,
        false},
    // dbaEditREM
    {S("A_EditREM"), S("Editace připomínek"), damButton, 607, 0, S(), dacOne, dalWork, dalcNone, {},
        dakcNone, dafReadWrite, {atMenu, atObjects, atBrowser, atPopup}, false, false, false},
    // dbaQrCodePair
    {S("A_QrCodePair"), S("Přidělení QR kódu"), damButton, 673, 0, S(), dacOne, dalWork, dalcNone,
        {}, dakcNone, dafReadWrite, {atMenu, atObjects, atBrowser, atPopup}, false, true, false},
    // dbaNavigate
    {S("A_Navigate"), S("Navigovat pomocí aplikace GoogleMap"), damButton, 678, 0, S(), dacOne,
        dalWork, dalcNone, {}, dakcNone, dafReadOnly, {atMenu, atObjects, atBrowser, atPopup},
        false, true, false},
    // dbaConvertTo3d
    {S("A_ConvertTo3d"), S("Zkonvertovat na objekty s výškopisem"), damButton, 690, 0, S(), dacMore,
        dalWork, dalcNone, {1, 2, 3}, dakcNone, dafReadWrite,
        {atMenu, atObjects, atBrowser, atPopup}, false, false, false},
    // dbaConvertTo2d
    {S("A_ConvertTo2d"), S("Zkonvertovat na objekty bez výškopisu"), damButton, 691, 0, S(),
        dacMore, dalWork, dalcNone, {10, 11, 12}, dakcNone, dafReadWrite,
        {atMenu, atObjects, atBrowser, atPopup}, false, false, false},
    // dbaApp1
    {S(), S(), damButton, 0, 0, S(), dacNone, dalNone, dalcNone, {}, dakcNone, dafReadOnly, {},
        false, false, false},
    // dbaApp2
    {S(), S(), damButton, 0, 0, S(), dacNone, dalNone, dalcNone, {}, dakcNone, dafReadOnly, {},
        false, false, false},
    // dbaApp3
    {S(), S(), damButton, 0, 0, S(), dacNone, dalNone, dalcNone, {}, dakcNone, dafReadOnly, {},
        false, false, false},
    // dbaApp4
    {S(), S(), damButton, 0, 0, S(), dacNone, dalNone, dalcNone, {}, dakcNone, dafReadOnly, {},
        false, false, false},
    // dbaApp5
    {S(), S(), damButton, 0, 0, S(), dacNone, dalNone, dalcNone, {}, dakcNone, dafReadOnly, {},
        false, false, false},
    // dbaApp6
    {S(), S(), damButton, 0, 0, S(), dacNone, dalNone, dalcNone, {}, dakcNone, dafReadOnly, {},
        false, false, false},
    // dbaApp7
    {S(), S(), damButton, 0, 0, S(), dacNone, dalNone, dalcNone, {}, dakcNone, dafReadOnly, {},
        false, false, false},
    // dbaApp8
    {S(), S(), damButton, 0, 0, S(), dacNone, dalNone, dalcNone, {}, dakcNone, dafReadOnly, {},
        false, false, false},
    // dbaApp9
    {S(), S(), damButton, 0, 0, S(), dacNone, dalNone, dalcNone, {}, dakcNone, dafReadOnly, {},
        false, false, false},
    // dbaApp10
    {S(), S(), damButton, 0, 0, S(), dacNone, dalNone, dalcNone, {}, dakcNone, dafReadOnly, {},
        false, false, false},
    // dbaApp11
    {S(), S(), damButton, 0, 0, S(), dacNone, dalNone, dalcNone, {}, dakcNone, dafReadOnly, {},
        false, false, false},
    // dbaApp12
    {S(), S(), damButton, 0, 0, S(), dacNone, dalNone, dalcNone, {}, dakcNone, dafReadOnly, {},
        false, false, false},
    // dbaApp13
    {S(), S(), damButton, 0, 0, S(), dacNone, dalNone, dalcNone, {}, dakcNone, dafReadOnly, {},
        false, false, false},
    // dbaApp14
    {S(), S(), damButton, 0, 0, S(), dacNone, dalNone, dalcNone, {}, dakcNone, dafReadOnly, {},
        false, false, false},
    // dbaApp15
    {S(), S(), damButton, 0, 0, S(), dacNone, dalNone, dalcNone, {}, dakcNone, dafReadOnly, {},
        false, false, false},
    // dbaApp16
    {S(), S(), damButton, 0, 0, S(), dacNone, dalNone, dalcNone, {}, dakcNone, dafReadOnly, {},
        false, false, false},
    // dbaApp17
    {S(), S(), damButton, 0, 0, S(), dacNone, dalNone, dalcNone, {}, dakcNone, dafReadOnly, {},
        false, false, false},
    // dbaApp18
    {S(), S(), damButton, 0, 0, S(), dacNone, dalNone, dalcNone, {}, dakcNone, dafReadOnly, {},
        false, false, false},
    // dbaApp19
    {S(), S(), damButton, 0, 0, S(), dacNone, dalNone, dalcNone, {}, dakcNone, dafReadOnly, {},
        false, false, false},
    // dbaApp20
    {S(), S(), damButton, 0, 0, S(), dacNone, dalNone, dalcNone, {}, dakcNone, dafReadOnly, {},
        false, false, false},
    // dbaApp21
    {S(), S(), damButton, 0, 0, S(), dacNone, dalNone, dalcNone, {}, dakcNone, dafReadOnly, {},
        false, false, false},
    // dbaApp22
    {S(), S(), damButton, 0, 0, S(), dacNone, dalNone, dalcNone, {}, dakcNone, dafReadOnly, {},
        false, false, false},
    // dbaApp23
    {S(), S(), damButton, 0, 0, S(), dacNone, dalNone, dalcNone, {}, dakcNone, dafReadOnly, {},
        false, false, false},
    // dbaApp24
    {S(), S(), damButton, 0, 0, S(), dacNone, dalNone, dalcNone, {}, dakcNone, dafReadOnly, {},
        false, false, false},
    // dbaApp25
    {S(), S(), damButton, 0, 0, S(), dacNone, dalNone, dalcNone, {}, dakcNone, dafReadOnly, {},
        false, false, false},
    // dbaApp26
    {S(), S(), damButton, 0, 0, S(), dacNone, dalNone, dalcNone, {}, dakcNone, dafReadOnly, {},
        false, false, false},
    // dbaApp27
    {S(), S(), damButton, 0, 0, S(), dacNone, dalNone, dalcNone, {}, dakcNone, dafReadOnly, {},
        false, false, false},
    // dbaApp28
    {S(), S(), damButton, 0, 0, S(), dacNone, dalNone, dalcNone, {}, dakcNone, dafReadOnly, {},
        false, false, false},
    // dbaApp29
    {S(), S(), damButton, 0, 0, S(), dacNone, dalNone, dalcNone, {}, dakcNone, dafReadOnly, {},
        false, false, false},
    // dbaApp30
    {S(), S(), damButton, 0, 0, S(), dacNone, dalNone, dalcNone, {}, dakcNone, dafReadOnly, {},
        false, false, false},
    // dbaApp31
    {S(), S(), damButton, 0, 0, S(), dacNone, dalNone, dalcNone, {}, dakcNone, dafReadOnly, {},
        false, false, false},
    // dbaApp32
    {S(), S(), damButton, 0, 0, S(), dacNone, dalNone, dalcNone, {}, dakcNone, dafReadOnly, {},
        false, false, false},
}};

// Builds the starting level on each call. It includes all kinds 1 to 12, allows editing of
// attributes, label text and more elements, forbids editing of parameters, and permits a fixed
// list of actions. The record is returned by value, so each caller gets its own copy.
TGrfAppLevelRec DefaultGrfAppLevel()
{
    // Starts from a default-constructed record, so every member not set below keeps
    // TGrfAppLevelRec's own default.
    TGrfAppLevelRec Level;
    // Includes kinds 1 through 12, twelve in all. The std::uint8_t counter cannot wrap, because
    // the loop stops when it reaches 13.
    for (std::uint8_t Kind = 1; Kind <= 12; ++Kind)
        Level.Kinds.Include(Kind);
    Level.AllowEditAttributes = true;
    // The only one of the four Allow flags set to false here.
    Level.AllowEditParams = false;
    Level.AllowEditLabelText = true;
    Level.AllowMoreElements = true;
    // The list leaves out, among others, dbaAutoCreate, dbaCreateByStn, the four Connect actions,
    // dbaDbShow, dbaDbHistory, dbaDbEdit, dbaDbUpdate, dbaExternalDbShow, dbaSituation, dbaReport,
    // dbaShowProfile, dbaJvfExport, dbaLock, dbaUnlock, the WCE and PE actions, dbaQrCodePair,
    // dbaNavigate and every dbaApp slot. A new action is absent from the PermitActions of the
    // level built here until it is added to this list.
    Level.PermitActions = {dbaCreate, dbaPresetCreate, dbaDropper, dbaGrfEdit, dbaEquidistant,
        dbaDuplicate, dbaTran, dbaAlign, dbaPlaceLabel, dbaCut, dbaCopy, dbaAppPaste, dbaGrfPaste,
        dbaDelete, dbaGroup, dbaUngroup, dbaConvert, dbaLots, dbaListLots, dbaReduce, dbaArchive,
        dbaInfo, dbaDocumentsShow, dbaDocumentsEdit, dbaAppImport, dbaGrfImport, dbaShpImport,
        dbaDgnImport, dbaGrfExport, dbaShpExport, dbaDgnExport, dbaJvfImport, dbaShowREM,
        dbaEditREM, dbaConvertTo3d, dbaConvertTo2d};
    return Level;
}

// Nothing is overridden, so every style setting comes from TGrfAppStyleRec's own member defaults,
// and changing a default there changes what this returns.
TGrfAppStyleRec DefaultGrfAppStyle()
{
    return TGrfAppStyleRec();
}

// Returns a three-text filter named "Equal". The second and third texts are templates whose %VDS%
// and %FDS% markers are kept exactly as written here.
TSpecialFilter DefaultSpecialFilter()
{
    // The braces fill the TSpecialFilter in its member or constructor order, so swapping the two
    // templates would swap their roles.
    return {S("Equal"), S("= %VDS%"), S("%FDS%=%VDS%")};
}

// Seven texts selected by position. Positions 1 to 4 hold empty strings, so a lookup there gives
// an empty text rather than failing. Only positions 0, 5 and 6 carry a caption.
const std::array<QString, 7> GrfAppStrings
    = {S("Situace"), S(), S(), S(), S(), S("Reporty"), S("Korespondence")};

// One caption per operating mode, selected by position, with position 0 ("žádný") standing for no
// mode. The declared size of 59 makes a longer list fail to compile. A shorter list still compiles
// and leaves trailing empty captions, so a new mode needs its caption inserted at the position
// that selects it, with the size raised to match.
const std::array<QString, 59> OperatingModeCaptions = {S("žádný"), S("Výběr"), S("Lupa"),
    S("Posun výřezu"), S("Natočení výřezu"), S("Zvětšení / zmenšení výřezu"),
    S("Naklopení výřezu do prostoru"), S("Měření"), S("Identifikace"), S("Editace bodu"),
    S("Editace čáry"), S("Editace plochy"), S("Editace textu"), S("Editace oblouku"),
    S("Editace elipsy"), S("Editace kóty"), S("Editace obrázku"), S("Editace skupiny"),
    S("Editace bodu s výškopisem"), S("Editace čáry s výškopisem"),
    S("Editace plochy s výškopisem"), S("Tvorba ekvidistanty"), S("Následování kresby"),
    S("Konstrukce průniku"), S("Interpolace"), S("Přenos atributů"), S("Geodetické funkce"),
    S("Tisk"), S("Mapový výřez"), S("Grafická transformace"), S("Zarovnat, rozmístit"),
    S("Připojení k uliční síti"), S("Připojení k adrese"), S("Připojení k silniční síti"),
    S("Připojení k světelným zařízením"), S("Umístění textové popisky"), S("Video"),
    S("Testování průniků"), S("Tvorba podle uliční sítě"), S("Street View"), S("Panorama"),
    S("Spojení s prvkem"), S("Rozdělení objektu"), S("Obsah chráničky"),
    S("Monitorování aktuální situace"), S("Připojení úseku ÚDI k uliční síti"),
    S("Vyhodnocování kolizí akce"), S("Vlečný oblouk"), S("Vlečná křivka"),
    S("Rozhledový na křižovatce"), S("Rozhled na sjezdu"), S("Rozhledový v oblouku"),
    S("Výběr plochy"), S("Grafické aplikování databáze"), S("Tvorba korektní parcely"),
    S("Volba souřadnice"), S("Zadání souřadnice"), S("Volba lokalizace"), S("Pentlogram")};

// Twelve entries, each a name followed by a caption. In the caption, & marks the mnemonic letter
// as in Qt menu text: "&Systém" gives S and "Vý&běr" gives b.
const std::array<TMainMenuEntry, 12> MainMenuEntries = {{
    {S("SystemMnu"), S("&Systém")},
    {S("LocalizationMnu"), S("&Vyhledat")},
    {S("SelectMnu"), S("Vý&běr")},
    {S("EditMnu"), S("&Úpravy")},
    {S("ObjectActionsMnu"), S("&Objekt")},
    {S("OperatingModesMnu"), S("&Režimy")},
    {S("BrowsersMnu"), S("S&eznamy")},
    {S("ToolsMnu"), S("&Nástroje")},
    {S("SettingsMnu"), S("N&astavení")},
    {S("WindowsMnu"), S("O&kna")},
    {S("ShowMnu"), S("&Zobrazit")},
    {S("HelpMnu"), S("Nápo&věda")},
}};

// Parallel to PrintElementCaptions: the same index selects an element's name and its caption, so
// both lists must change together. Index 1 pairs "Rose" with "Směrová růžice".
const std::array<QString, 3> PrintElementNames = {S("Map"), S("Rose"), S("Scale")};
const std::array<QString, 3> PrintElementCaptions
    = {S("Tisková oblast"), S("Směrová růžice"), S("Měřítko")};
// Parallel to SoundEventCaptions by index; index 4 pairs "Snap" with "Přichycení bodu". Names may
// contain spaces, as "Insert point" does.
const std::array<QString, 5> SoundEventNames
    = {S("Ok"), S("Error"), S("Insert point"), S("Delete point"), S("Snap")};
const std::array<QString, 5> SoundEventCaptions
    = {S("Potvrzení"), S("Chyba"), S("Vložení bodu"), S("Smazání bodu"), S("Přichycení bodu")};
// The two sound-mode tables do not share indices. Index 1 is "pípnutí" here but "systémové" in
// SoundModeFullCaptions, where "pípnutí" sits at 3. A value from one table has to be mapped (0 to
// 0, 1 to 3) before it selects a text in the other.
const std::array<QString, 2> SoundModeCaptions = {S("bez zvuku"), S("pípnutí")};
// Adds "systémové" and "aplikační" between the two modes the short list has.
const std::array<QString, 4> SoundModeFullCaptions
    = {S("bez zvuku"), S("systémové"), S("aplikační"), S("pípnutí")};

// Texts for GDI+ status codes, in the order of the GDI+ Status enumeration from Ok (0) to
// PropertyNotSupported (20), so a status value indexes its text directly. Any value above 20 lies
// outside the array and has to be checked before the lookup.
const std::array<QString, 21> GdiPlusStatusTexts = {S("OK"), S("Generic error"),
    S("Ivalid parameter"), S("Out of memory"), S("Object busy"), S("Insufficient buffer"),
    S("Not implemented"), S("Win32 error"), S("Wrong state"), S("Aborted"), S("File not found"),
    S("Value overflow"), S("Access denied"), S("Unknown image format"), S("Font family not found"),
    S("Font style not found"), S("Not true type font"), S("Unsupported GDI+ version"),
    S("GDI+ not initialized"), S("Property not found"), S("Property not supported")};
