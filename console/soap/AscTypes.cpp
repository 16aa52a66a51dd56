/*
 * Defines the constant tables of the shared vocabulary: for each enumeration, an array of signs
 * used in lists and documents and Czech captions for display; for layers and modules, the
 * proxy-group names that mark which of them can have a database of their own; the layers each
 * module works on; and the extra module signs. Every array is indexed by the enumerator's ordinal,
 * and its length comes from kPlatformCount, kLayerCount or kModuleCount. Its entries must
 * therefore stay in the exact order of the matching X-macro list in the header, and an enumerator
 * inserted there shifts every later entry unless each table gets a new entry at the same place.
 */
#include "console/soap/AscTypes.h"

// Sign n names TAppPlatform ordinal n, from apMap to apMobile; AppPlatformsToText and
// TextToAppPlatforms go through this table, so changing a sign changes the text exchanged in
// "app-platforms".
const std::array<QString, kPlatformCount> PlatformSigns = {QStringLiteral("Map"),
    QStringLiteral("IMap"), QStringLiteral("Portable"), QStringLiteral("Tool"),
    QStringLiteral("Share"), QStringLiteral("Service"), QStringLiteral("Mobile")};

// The codecs in AscCodecs.cpp read signs, never captions.
const std::array<QString, kPlatformCount> PlatformCaptions = {QStringLiteral("mapa"),
    QStringLiteral("i-mapa"), QStringLiteral("přenosný"), QStringLiteral("nástroj"),
    QStringLiteral("sdílení"), QStringLiteral("servisní"), QStringLiteral("mobilní")};

// Two entries, in the order avkAsc, avkApp; the size is written out here rather than taken from an
// enumeration count.
const std::array<QString, 2> VersionKindSigns = {QStringLiteral("asc"), QStringLiteral("app")};

// Ordinal 0 (ltNone) has the sign XXX, so it is written like any other layer, and ltSgfX is
// written as SGF; LayerSetToText of {ltDig, ltGrf} gives "DIG,GRF".
const std::array<QString, kLayerCount> LayerSigns = {QStringLiteral("XXX"), QStringLiteral("DIG"),
    QStringLiteral("PAR"), QStringLiteral("ADR"), QStringLiteral("STN"), QStringLiteral("RDN"),
    QStringLiteral("GRF"), QStringLiteral("SGF"), QStringLiteral("REF"), QStringLiteral("RAS"),
    QStringLiteral("DST"), QStringLiteral("CAD"), QStringLiteral("MSH"), QStringLiteral("WTR"),
    QStringLiteral("GRN"), QStringLiteral("TER"), QStringLiteral("LGT"), QStringLiteral("SEC"),
    QStringLiteral("VID"), QStringLiteral("REG"), QStringLiteral("TWS"), QStringLiteral("VLG"),
    QStringLiteral("WMS"), QStringLiteral("DSP"), QStringLiteral("SAP"), QStringLiteral("SDW"),
    QStringLiteral("CNT"), QStringLiteral("BSU"), QStringLiteral("WMT")};

// Entry n is the caption of layer ordinal n, in the same order as LayerSigns.
const std::array<QString, kLayerCount> LayerCaptions = {
    QStringLiteral("Neznámá vrstva"),
    QStringLiteral("Mapový podklad"),
    QStringLiteral("Parcely"),
    QStringLiteral("Adresní body"),
    QStringLiteral("Uliční síť"),
    QStringLiteral("Silniční síť"),
    QStringLiteral("Aplikační soubory"),
    QStringLiteral("Sdílené soubory"),
    QStringLiteral("Referenční soubory"),
    QStringLiteral("Letecké snímky"),
    QStringLiteral("Městské části"),
    QStringLiteral("Katastry"),
    QStringLiteral("Mapové listy"),
    QStringLiteral("Vodní plochy a toky"),
    QStringLiteral("Zeleň"),
    QStringLiteral("Zájmové území"),
    QStringLiteral("Světelná zařízení"),
    QStringLiteral("Oblasti vlivu"),
    QStringLiteral("Videopasport"),
    QStringLiteral("Kraje"),
    QStringLiteral("Okresy"),
    QStringLiteral("Obce"),
    QStringLiteral("WMS"),
    QStringLiteral("DSPS"),
    QStringLiteral("Sdílené aplikace"),
    QStringLiteral("Chodníky"),
    QStringLiteral("Vrstevnice"),
    QStringLiteral("Základní sídelní jednotka"),
    QStringLiteral("WMTS"),
};

// Each end-of-line comment names the four layers of the entries before it. Empty text marks
// ltNone, ltSgfX, ltWms, ltSap and ltWmt as layers without a database of their own, while many
// layers share one group, such as Sys.
const std::array<QString, kLayerCount> LayerProxyGroups = {
    QString(), QStringLiteral("Dig"), QStringLiteral("Par"),
    QStringLiteral("Sys"),  // XXX DIG PAR ADR
    QStringLiteral("Sys"), QStringLiteral("Sys"), QStringLiteral("Dat"),
    QString(),  // STN RDN GRF SGF
    QStringLiteral("Ref"), QStringLiteral("Ras"), QStringLiteral("Sys"),
    QStringLiteral("Sys"),  // REF RAS DST CAD
    QStringLiteral("Sys"), QStringLiteral("Sys"), QStringLiteral("Sys"),
    QStringLiteral("Sys"),  // MSH WTR GRN TER
    QStringLiteral("Sys"), QStringLiteral("Sys"), QStringLiteral("Sys"),
    QStringLiteral("Sys"),  // LGT SEC VID REG
    QStringLiteral("Sys"), QStringLiteral("Sys"), QString(),
    QStringLiteral("Dsp"),  // TWS VLG WMS DSP
    QString(), QStringLiteral("Sys"), QStringLiteral("Sys"),
    QStringLiteral("Sys"),  // SAP SDW CNT BSU
    QString(),  // WMT
};

// Signs need not match the enumerator names: amDravoUnsupported is written as ReportTemplates, and
// amFotoPoints as Fotopoints.
const std::array<QString, kModuleCount> ModuleSigns = {
    QString(),
    QStringLiteral("Archive"),
    QStringLiteral("DbHistory"),
    QStringLiteral("Documents"),
    QStringLiteral("Locks"),
    QStringLiteral("ExternalDb"),
    QStringLiteral("ISKN"),
    QStringLiteral("WCE"),
    QStringLiteral("PE"),
    QStringLiteral("REM"),
    QStringLiteral("SectorRights"),
    QStringLiteral("ReportGrf"),
    QStringLiteral("ReportTemplates"),
    QStringLiteral("FastReport"),
    QStringLiteral("AutoCreate"),
    QStringLiteral("ImportGrf"),
    QStringLiteral("ImportShp"),
    QStringLiteral("ImportDgn"),
    QStringLiteral("ImportPointArray"),
    QStringLiteral("ExportGrf"),
    QStringLiteral("ExportShp"),
    QStringLiteral("ExportDGN"),
    QStringLiteral("Synchronization"),
    QStringLiteral("Gestures"),
    QStringLiteral("SQLQuery"),
    QStringLiteral("StreetView"),
    QStringLiteral("StnEdit"),
    QStringLiteral("RdnEdit"),
    QStringLiteral("Codebook"),
    QStringLiteral("Company"),
    QStringLiteral("TD"),
    QStringLiteral("Tarvek"),
    QStringLiteral("Template"),
    QStringLiteral("CommonUserInfo"),
    QStringLiteral("Panorama"),
    QStringLiteral("Fotopoints"),
    QStringLiteral("QRCode"),
    QStringLiteral("DTM"),
};

// Entry n is the caption of module ordinal n; entry 0 is empty, like its sign.
const std::array<QString, kModuleCount> ModuleCaptions = {
    QString(),
    QStringLiteral("Archivace"),
    QStringLiteral("Historie databáze grafického objektu"),
    QStringLiteral("Dokumentace grafických objektů"),
    QStringLiteral("Trvalé zámky grafických objektů"),
    QStringLiteral("Externí databáze"),
    QStringLiteral("Informační systém katastru nemovitostí (ISKN)"),
    QStringLiteral("Provozní a kapitálové události (PKU)"),
    QStringLiteral("Majetková evidence (PE)"),
    QStringLiteral("Připomínky (REM)"),
    QStringLiteral("Práva změny v objektu podle oblastí vlivu"),
    QStringLiteral("Tiskový výstup grafiky"),
    QStringLiteral("Tiskové sestavy Dravo (nadále nepodporováno)"),
    QStringLiteral("Tiskové sestavy FastReport"),
    QStringLiteral("Automatická tvorba"),
    QStringLiteral("Import ze souboru interního formátu"),
    QStringLiteral("Import ze souboru shapefile"),
    QStringLiteral("Import ze souboru DGN"),
    QStringLiteral("Import ze souboru bodového pole"),
    QStringLiteral("Export do souboru interního formátu"),
    QStringLiteral("Export do souboru formátu shapefile"),
    QStringLiteral("Export do souboru formátu DGN"),
    QStringLiteral("Synchronizace"),
    QStringLiteral("Gesta"),
    QStringLiteral("SQL dotazování"),
    QStringLiteral("Street View"),
    QStringLiteral("Editace pasportu komunikací"),
    QStringLiteral("Editace pasportu silnic"),
    QStringLiteral("Databázový číselník"),
    QStringLiteral("Číselník firem"),
    QStringLiteral("Nabývací tituly (TD)"),
    QStringLiteral("Archiv dokumentů"),
    QStringLiteral("Společné šablony"),
    QStringLiteral("Veřejné informace o uživatelích"),
    QStringLiteral("Panorama"),
    QStringLiteral("Fotodokumentace"),
    QStringLiteral("QR kód"),
    QStringLiteral("Digitální technická mapa"),
};

namespace {

// Gives the one group name that every non-empty entry of ModuleProxyGroups uses.
QString Dat()
{
    return QStringLiteral("Dat");
}

}  // namespace

// Only amWCE, amPE, amREM, amStreetView, the range from amCodebook to amCommonUserInfo, and amDTM
// get Dat; each end-of-line comment names the modules of the entries before it.
const std::array<QString, kModuleCount> ModuleProxyGroups = {
    QString(), QString(), QString(), QString(), QString(), QString(),
    QString(),  // amNone .. amISKN
    Dat(), Dat(), Dat(),  // amWCE amPE amREM
    QString(), QString(), QString(), QString(), QString(), QString(), QString(),
    QString(),  // amSectorRights .. amImportDgn
    QString(), QString(), QString(), QString(), QString(), QString(),
    QString(),  // amImportPointArray .. amSqlQuery
    Dat(),  // amStreetView
    QString(), QString(),  // amStnEdit amRdnEdit
    Dat(), Dat(), Dat(), Dat(), Dat(), Dat(),  // amCodebook .. amCommonUserInfo
    QString(), QString(), QString(),  // amPanorama amFotoPoints amQrCode
    Dat(),  // amDTM
};

// Entry n lists the layers of module ordinal n, and an empty set, as for amReportGrf or
// amGestures, means no layer; for example amDocuments works on STN, GRF and REF, and amArchive on
// STN and GRF.
const std::array<TLayerSet, kModuleCount> ModuleLayers = {
    TLayerSet(),  // amNone
    TLayerSet {ltStn, ltGrf},  // amArchive
    TLayerSet {ltGrf},  // amDbHistory
    TLayerSet {ltStn, ltGrf, ltRef},  // amDocuments
    TLayerSet {ltGrf},  // amLocks
    TLayerSet {ltGrf, ltRef},  // amExternalDb
    TLayerSet {ltPar},  // amISKN
    TLayerSet {ltGrf},  // amWCE
    TLayerSet {ltGrf},  // amPE
    TLayerSet {ltGrf},  // amREM
    TLayerSet {ltGrf, ltSec},  // amSectorRights
    TLayerSet(),  // amReportGrf
    TLayerSet(),  // amDravoUnsupported
    TLayerSet(),  // amFastReport
    TLayerSet {ltGrf},  // amAutoCreate
    TLayerSet {ltGrf, ltRef},  // amImportGrf
    TLayerSet {ltGrf, ltRef},  // amImportShp
    TLayerSet {ltGrf, ltRef},  // amImportDgn
    TLayerSet {ltGrf},  // amImportPointArray
    TLayerSet {ltGrf},  // amExportGrf
    TLayerSet {ltGrf},  // amExportShp
    TLayerSet {ltGrf},  // amExportDgn
    TLayerSet {ltGrf},  // amSynchronization
    TLayerSet(),  // amGestures
    TLayerSet {ltGrf},  // amSqlQuery
    TLayerSet(),  // amStreetView
    TLayerSet {ltStn},  // amStnEdit
    TLayerSet {ltRdn},  // amRdnEdit
    TLayerSet {ltGrf},  // amCodebook
    TLayerSet {ltGrf},  // amCompany
    TLayerSet {ltGrf},  // amTD
    TLayerSet {ltGrf},  // amTarvek
    TLayerSet {ltGrf},  // amTemplate
    TLayerSet(),  // amCommonUserInfo
    TLayerSet(),  // amPanorama
    TLayerSet {ltGrf},  // amFotoPoints
    TLayerSet {ltGrf},  // amQrCode
    TLayerSet {ltGrf},  // amDTM
};

// ModuleSetToText writes these after the module signs, but they are not in ModuleSigns, so
// TextToModuleSet never turns them into members; the count of 12 is fixed in the array type.
const std::array<QString, 12> ModuleExtraSigns = {QStringLiteral("Nmea"), QStringLiteral("Groups"),
    QStringLiteral("ImportFF"), QStringLiteral("CrossTest"), QStringLiteral("Defs"),
    QStringLiteral("AnalyseDb"), QStringLiteral("PresetCreate"), QStringLiteral("ViewManager"),
    QStringLiteral("EnhancedControll"), QStringLiteral("Location"), QStringLiteral("Themes"),
    QStringLiteral("LabelThemes")};
