#pragma once
#include "console/soap/EnumNames.h"
#include "foundation/DateTime.h"
#include "foundation/EnumSet.h"
#include "foundation/Version.h"

#include <QString>
#include <array>

// The client, application, layer and module vocabulary shared by the console and the server.
// Constant data and plain records only.

// The client identifier that the server issues when a console connects.
using TCID = quint32;

// The interface version of this console: 4.10 (0x040A).
inline constexpr TVersion kInterfaceVersion {10, 4};

// clang-format off
#define LX_APP_PLATFORMS(X)                                                                        \
    X(apMap) X(apIMap) X(apPortable) X(apTool) X(apShare) X(apService) X(apMobile)
enum TAppPlatform : quint8 { LX_APP_PLATFORMS(LX_ENUMERATOR) };
LX_ENUM_TRAITS(TAppPlatform, LX_APP_PLATFORMS)
// Bit n is ordinal n; bit 7 has no platform.
using TAppPlatforms = TEnumSet<TAppPlatform, 8>;

#define LX_APP_VERSION_KINDS(X)                                                                    \
    X(avkAsc) X(avkApp)
enum TAppVersionKind : quint8 { LX_APP_VERSION_KINDS(LX_ENUMERATOR) };
LX_ENUM_TRAITS(TAppVersionKind, LX_APP_VERSION_KINDS)

#define LX_SUPPORT_TEST_FILE_KINDS(X)                                                              \
    X(stfkUsers) X(stfkGroups) X(stfkMembership) X(stfkRights) X(stfkUsersInfo) X(stfkUsersLog)    \
    X(stfkConfig) X(stfkPrivateStyles) X(stfkTemplate) X(stfkDevices)
enum TSupportTestFileKind : quint8 { LX_SUPPORT_TEST_FILE_KINDS(LX_ENUMERATOR) };
LX_ENUM_TRAITS(TSupportTestFileKind, LX_SUPPORT_TEST_FILE_KINDS)

#define LX_ARCHIVE_SUPPORT_STATES(X)                                                               \
    X(assNone) X(assCleaning) X(assRestruc) X(assPack)
enum TArchiveSupportState : quint8 { LX_ARCHIVE_SUPPORT_STATES(LX_ENUMERATOR) };
LX_ENUM_TRAITS(TArchiveSupportState, LX_ARCHIVE_SUPPORT_STATES)

#define LX_ASC_MSG_TYPES(X)                                                                        \
    X(mtNone) X(mtHalt) X(mtDialog) X(mtApplication) X(mtUpdateClients) X(mtUpdateCache)           \
    X(mtUpdateDigInfo) X(mtUpdateSharing) X(mtUpdateDsps) X(mtUpdateCfg) X(mtUpdateRights)         \
    X(mtUpdateFileAccess) X(mtSynchronization) X(mtTransfer) X(mtUpdateCodeBook)
enum TAscMsgType : quint8 { LX_ASC_MSG_TYPES(LX_ENUMERATOR) };
LX_ENUM_TRAITS(TAscMsgType, LX_ASC_MSG_TYPES)

#define LX_LAYER_TYPES(X)                                                                          \
    X(ltNone) X(ltDig) X(ltPar) X(ltAdr) X(ltStn) X(ltRdn) X(ltGrf) X(ltSgfX) X(ltRef) X(ltRas)    \
    X(ltDst) X(ltCad) X(ltMsh) X(ltWtr) X(ltGrn) X(ltTer) X(ltLgt) X(ltSec) X(ltVid) X(ltReg)      \
    X(ltTws) X(ltVlg) X(ltWms) X(ltDsp) X(ltSap) X(ltSdw) X(ltCnt) X(ltBSU) X(ltWmt)
enum TLayerType : quint8 { LX_LAYER_TYPES(LX_ENUMERATOR) };
LX_ENUM_TRAITS(TLayerType, LX_LAYER_TYPES)
// Bit n is ordinal n; bits 29 to 31 have no layer.
using TLayerSet = TEnumSet<TLayerType, 32>;

#define LX_APP_MODULES(X)                                                                          \
    X(amNone) X(amArchive) X(amDbHistory) X(amDocuments) X(amLocks) X(amExternalDb) X(amISKN)      \
    X(amWCE) X(amPE) X(amREM) X(amSectorRights) X(amReportGrf) X(amDravoUnsupported)               \
    X(amFastReport) X(amAutoCreate) X(amImportGrf) X(amImportShp) X(amImportDgn)                   \
    X(amImportPointArray) X(amExportGrf) X(amExportShp) X(amExportDgn) X(amSynchronization)        \
    X(amGestures) X(amSqlQuery) X(amStreetView) X(amStnEdit) X(amRdnEdit) X(amCodebook)            \
    X(amCompany) X(amTD) X(amTarvek) X(amTemplate) X(amCommonUserInfo) X(amPanorama)               \
    X(amFotoPoints) X(amQrCode) X(amDTM)
enum TAppModule : quint8 { LX_APP_MODULES(LX_ENUMERATOR) };
LX_ENUM_TRAITS(TAppModule, LX_APP_MODULES)
// clang-format on
// Bit n is ordinal n; bits 38 to 63 have no module.
using TAppModuleSet = TEnumSet<TAppModule, 64>;

inline constexpr int kPlatformCount = EnumCount<TAppPlatform>();
inline constexpr int kLayerCount = EnumCount<TLayerType>();
inline constexpr int kModuleCount = EnumCount<TAppModule>();

// A database name per layer and per module.
using TDbProxyMapping = std::array<QString, kLayerCount>;
using TAppModulesProxy = std::array<QString, kModuleCount>;

// Signs (the keys in lists and documents) and Czech captions, indexed by ordinal. Use
// SignText/CaptionText (EnumNames.h) for an ordinal that comes from outside.
extern const std::array<QString, kPlatformCount> PlatformSigns;
extern const std::array<QString, kPlatformCount> PlatformCaptions;
extern const std::array<QString, 2> VersionKindSigns;
extern const std::array<QString, kLayerCount> LayerSigns;
extern const std::array<QString, kLayerCount> LayerCaptions;
// Not empty for a layer that can be given a database of its own.
extern const std::array<QString, kLayerCount> LayerProxyGroups;
extern const std::array<QString, kModuleCount> ModuleSigns;
extern const std::array<QString, kModuleCount> ModuleCaptions;
// Not empty for a module that can be given a database of its own.
extern const std::array<QString, kModuleCount> ModuleProxyGroups;
// The layers that each module works on.
extern const std::array<TLayerSet, kModuleCount> ModuleLayers;
// Signs of modules without a TAppModule value, appended to every non-empty module list written.
extern const std::array<QString, 12> ModuleExtraSigns;

// One connected client.
struct TClientData
{
    TCID CID = 0;
    TVersion ClientVersion;
    QString LicName;  // the application identifier
    QString AppName;
    TAppPlatform AppPlatform = apMap;  // as read from the server; may lie outside the enumeration
    TVersion AppVersion;
    QString DeviceId;
    QString BindingIp;
    QString DeviceName;
    QString VersionInfo;
    TDateTime BuildTime;
    QString SystemInfo;
    QString ModelInfo;
    TDateTime ConnectTime;
    TDateTime LoginTime;
    TDateTime LastReceive;
    quint32 UserID = 0;
    QString UserName;
};
