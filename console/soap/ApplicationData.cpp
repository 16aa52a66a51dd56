/*
 * Keeps one client application's settings in memory and moves them to and from an XML node. Each
 * getter and setter takes the object's lock through TLockHolder for exactly one read or write: the
 * Locked and Store templates serve plain fields, and accessors indexed by layer, module or version
 * kind check the ordinal first, answering empty, zero or false and changing nothing outside the
 * range. SaveToXml writes the fields as children in a fixed order, with the two version records
 * and the two proxy tables as nested elements. LoadFromXml reads the same names back through the
 * AnswerFields readers, so a malformed Boolean, integer or date throws instead of falling back.
 * FArchiveForceCleaning lives only in memory, and neither method touches it.
 */
#include "console/soap/ApplicationData.h"

#include "console/soap/AnswerFields.h"
#include "console/soap/AscCodecs.h"
#include "foundation/Version.h"

#include <limits>

namespace {

// The document's format version, written as the attribute "version".
constexpr int kDocumentVersion = 2;
// Handed to FLock in the constructor as the hold time, in milliseconds, beyond which the lock
// reports its holder.
constexpr int kLockMaxInterval = 100;

// Read defaults of the document.
constexpr bool kDefaultActive = true;
// Both version flags of each application part default to on when the document lacks them. This
// differs from TAppVersionRec's in-class false, which only holds until the first load.
constexpr bool kDefaultVersionTest = true;
constexpr bool kDefaultVersionAutoUpdate = true;
// 23:00 as a fraction of a day: 23 / 24 ≈ 0.9583. LoadFromXml wraps it in TTime when
// archive-auto-time is missing.
constexpr double kDefaultArchiveAutoTime = 23.0 / 24.0;
// Days to keep actions and documents. LoadFromXml uses these values when the field is missing or
// empty, not when it holds a non-number.
constexpr std::int32_t kDefaultArchiveActDurability = 360;
constexpr std::int32_t kDefaultArchiveDocDurability = 90;

// Element names shared by SaveToXml and LoadFromXml, so renaming one here changes the document in
// both directions at once.
const QString kLicenceName = QStringLiteral("licence-name");
const QString kActive = QStringLiteral("active");
const QString kMaintenance = QStringLiteral("maintenance");
// The element of one application part is this prefix followed by that kind's entry in
// VersionKindSigns.
const QString kAppVersionPrefix = QStringLiteral("app-version-");
const QString kVersion = QStringLiteral("version");
const QString kTest = QStringLiteral("test");
const QString kAutoUpdate = QStringLiteral("autoupdate");
const QString kAppVersionInfo = QStringLiteral("app-version-info");
const QString kAppBuildTime = QStringLiteral("app-build-time");
const QString kAppLastConnectTime = QStringLiteral("app-last-connect-time");
const QString kNextUploadTime = QStringLiteral("next-upload-time");
const QString kAppTitle = QStringLiteral("app-title");
const QString kWndTitle = QStringLiteral("wnd-title");
const QString kDefaultAppTableName = QStringLiteral("default-app-table-name");
const QString kCfgDbName = QStringLiteral("cfg-db-name");
const QString kDbProxyMapping = QStringLiteral("db-proxy-mapping");
const QString kEnabledLayers = QStringLiteral("enabled-layers");
const QString kEnabledAppModules = QStringLiteral("enabled-app-modules");
const QString kAppModulesProxy = QStringLiteral("app-modules-proxy");
const QString kArchiveAutoCleaning = QStringLiteral("archive-auto-cleaning");
const QString kArchiveAutoTime = QStringLiteral("archive-auto-time");
const QString kArchiveActDurability = QStringLiteral("archive-act-durability-days");
const QString kArchiveDocDurability = QStringLiteral("archive-doc-durability-days");
const QString kArchiveLastSupportTime = QStringLiteral("archive-last-support-time");

// Holds a lock for one scope under the name of the routine that took it.
class TLockHolder
{
public:
    // Acquire gets MethodName so the lock can name the routine that holds it when it reports a
    // long hold.
    TLockHolder(TSoftCriticalSection& Lock, const QString& MethodName)
        : FLock(Lock)
    {
        FLock.Acquire(MethodName);
    }
    // The release sits in the destructor so that an exception from a field reader in LoadFromXml,
    // or from the XML model, still frees the lock.
    ~TLockHolder() { FLock.Release(); }
    // Copying is deleted so that each Acquire is matched by exactly one Release.
    TLockHolder(const TLockHolder&) = delete;
    TLockHolder& operator=(const TLockHolder&) = delete;

private:
    TSoftCriticalSection& FLock;
};

// Writes one child per entry whose proxy group is not empty, named by the entry's sign.
template <std::size_t N>
void WriteProxies(IXmlNode& Parent, const std::array<QString, N>& Proxies,
    const std::array<QString, N>& Signs, const std::array<QString, N>& Groups)
{
    // Only entries with a proxy group reach the document. For example, with Groups {"", "g"} only
    // entry 1 is written, as a child named Signs[1].
    for (std::size_t Ordinal = 0; Ordinal < N; ++Ordinal)
        if (!Groups[Ordinal].isEmpty())
            Parent.WriteStr(Signs[Ordinal], Proxies[Ordinal]);
}

// Reads the proxy of every entry whose proxy group is not empty (empty when its child is
// missing); the other entries keep their values.
template <std::size_t N>
void ReadProxies(const IXmlNode& Parent, std::array<QString, N>& Proxies,
    const std::array<QString, N>& Signs, const std::array<QString, N>& Groups)
{
    // Entries with an empty group are skipped, so they keep whatever value they held before. A
    // missing child of a grouped entry reads as an empty string, not as the old value.
    for (std::size_t Ordinal = 0; Ordinal < N; ++Ordinal)
        if (!Groups[Ordinal].isEmpty())
            Proxies[Ordinal] = Parent.ReadStr(Signs[Ordinal], 0, QString());
}

// Set members past the set's capacity are neither members nor changeable.
template <typename E, std::size_t Size> void SetMember(TEnumSet<E, Size>& Set, E Member, bool Value)
{
    // An ordinal past the set's capacity returns here untouched; for example, ordinal 40 in a set
    // of Size 32 is ignored rather than passed to Include or Exclude.
    if (static_cast<std::size_t>(Member) >= Size)
        return;
    if (Value)
        Set.Include(Member);
    else
        Set.Exclude(Member);
}

}  // namespace

// The fields start at their in-class initialisers (inactive, zero, empty). The document's read
// defaults, such as active or 360 days, are applied only by LoadFromXml.
TApplicationData::TApplicationData(TSoftCriticalSection::TSleepFunction Sleep)
    : FLock(QStringLiteral("TApplicationData.Lock"), kLockMaxInterval, std::move(Sleep))
{
}

// The returned copy of Field is built before Holder is destroyed, so the caller gets a value read
// entirely under the lock.
template <typename T> T TApplicationData::Locked(const QString& MethodName, const T& Field)
{
    const TLockHolder Holder(FLock, MethodName);
    return Field;
}

// The whole assignment runs under the lock, so a concurrent Locked read never sees a field
// half-replaced.
template <typename T>
void TApplicationData::Store(const QString& MethodName, T& Field, const T& Value)
{
    const TLockHolder Holder(FLock, MethodName);
    Field = Value;
}

// VersionRec takes no lock itself. Every caller here holds FLock before calling it and until it is
// done with the returned pointer into FAppVersion.
TApplicationData::TAppVersionRec* TApplicationData::VersionRec(TAppVersionKind Kind)
{
    return EnumInRange(Kind) ? &FAppVersion[Kind] : nullptr;
}

// This getter holds the lock directly, because its answer is computed with Contains rather than
// copied from a field.
bool TApplicationData::GetEnabledAppModule(TAppModule Module)
{
    const TLockHolder Holder(FLock, QStringLiteral("GetEnabledAppModule"));
    return FEnabledAppModules.Contains(Module);
}

TAppModuleSet TApplicationData::GetEnabledAppModules()
{
    return Locked(QStringLiteral("GetEnabledAppModules"), FEnabledAppModules);
}

QString TApplicationData::GetCfgDbName()
{
    return Locked(QStringLiteral("GetCfgDbName"), FCfgDbName);
}

// EnumInRange keeps the array index inside FDbProxyMapping; an ordinal past TLayerType answers an
// empty string.
QString TApplicationData::GetDbProxy(TLayerType Layer)
{
    const TLockHolder Holder(FLock, QStringLiteral("GetDbProxy"));
    return EnumInRange(Layer) ? FDbProxyMapping[Layer] : QString();
}

bool TApplicationData::GetEnabledLayer(TLayerType Layer)
{
    const TLockHolder Holder(FLock, QStringLiteral("GetEnabledLayer"));
    return FEnabledLayers.Contains(Layer);
}

TLayerSet TApplicationData::GetEnabledLayers()
{
    return Locked(QStringLiteral("GetEnabledLayers"), FEnabledLayers);
}

QString TApplicationData::GetAppTitle()
{
    return Locked(QStringLiteral("GetAppTitle"), FAppTitle);
}

QString TApplicationData::GetWndTitle()
{
    return Locked(QStringLiteral("GetWndTitle"), FWndTitle);
}

// SetMember silently ignores an ordinal past the set's capacity, so the call succeeds without any
// change.
void TApplicationData::SetEnabledAppModule(TAppModule Module, bool Value)
{
    const TLockHolder Holder(FLock, QStringLiteral("SetEnabledAppModule"));
    SetMember(FEnabledAppModules, Module, Value);
}

void TApplicationData::SetEnabledAppModules(const TAppModuleSet& Value)
{
    Store(QStringLiteral("SetEnabledAppModules"), FEnabledAppModules, Value);
}

void TApplicationData::SetCfgDbName(const QString& Value)
{
    Store(QStringLiteral("SetCfgDbName"), FCfgDbName, Value);
}

void TApplicationData::SetDbProxy(TLayerType Layer, const QString& Value)
{
    const TLockHolder Holder(FLock, QStringLiteral("SetDbProxy"));
    if (EnumInRange(Layer))
        FDbProxyMapping[Layer] = Value;
}

void TApplicationData::SetEnabledLayer(TLayerType Layer, bool Value)
{
    const TLockHolder Holder(FLock, QStringLiteral("SetEnabledLayer"));
    SetMember(FEnabledLayers, Layer, Value);
}

void TApplicationData::SetEnabledLayers(const TLayerSet& Value)
{
    Store(QStringLiteral("SetEnabledLayers"), FEnabledLayers, Value);
}

void TApplicationData::SetAppTitle(const QString& Value)
{
    Store(QStringLiteral("SetAppTitle"), FAppTitle, Value);
}

void TApplicationData::SetWndTitle(const QString& Value)
{
    Store(QStringLiteral("SetWndTitle"), FWndTitle, Value);
}

QString TApplicationData::GetDefaultAppTableName()
{
    return Locked(QStringLiteral("GetDefaultAppTableName"), FDefaultAppTableName);
}

void TApplicationData::SetDefaultAppTableName(const QString& Value)
{
    Store(QStringLiteral("SetDefaultAppTableName"), FDefaultAppTableName, Value);
}

bool TApplicationData::GetActive()
{
    return Locked(QStringLiteral("GetActive"), FActive);
}

void TApplicationData::SetActive(bool Value)
{
    Store(QStringLiteral("SetActive"), FActive, Value);
}

bool TApplicationData::GetMaintenance()
{
    return Locked(QStringLiteral("GetMaintenance"), FMaintenance);
}

void TApplicationData::SetMaintenance(bool Value)
{
    Store(QStringLiteral("SetMaintenance"), FMaintenance, Value);
}

QString TApplicationData::GetLicenceName()
{
    return Locked(QStringLiteral("GetLicenceName"), FLicenceName);
}

void TApplicationData::SetLicenceName(const QString& Value)
{
    Store(QStringLiteral("SetLicenceName"), FLicenceName, Value);
}

QString TApplicationData::GetAppVersionInfo()
{
    return Locked(QStringLiteral("GetAppVersionInfo"), FAppVersionInfo);
}

void TApplicationData::SetAppVersionInfo(const QString& Value)
{
    Store(QStringLiteral("SetAppVersionInfo"), FAppVersionInfo, Value);
}

TDateTime TApplicationData::GetAppBuildTime()
{
    return Locked(QStringLiteral("GetAppBuildTime"), FAppBuildTime);
}

void TApplicationData::SetAppBuildTime(TDateTime Value)
{
    Store(QStringLiteral("SetAppBuildTime"), FAppBuildTime, Value);
}

TDateTime TApplicationData::GetAppLastConnectTime()
{
    return Locked(QStringLiteral("GetAppLastConnectTime"), FAppLastConnectTime);
}

void TApplicationData::SetAppLastConnectTime(TDateTime Value)
{
    Store(QStringLiteral("SetAppLastConnectTime"), FAppLastConnectTime, Value);
}

TDateTime TApplicationData::GetNextUploadTime()
{
    return Locked(QStringLiteral("GetNextUploadTime"), FNextUploadTime);
}

void TApplicationData::SetNextUploadTime(TDateTime Value)
{
    Store(QStringLiteral("SetNextUploadTime"), FNextUploadTime, Value);
}

// Guarded like GetDbProxy: an out-of-range module answers an empty string, and SetAppModuleProxy
// then ignores the value.
QString TApplicationData::GetAppModuleProxy(TAppModule Module)
{
    const TLockHolder Holder(FLock, QStringLiteral("GetAppModuleProxy"));
    return EnumInRange(Module) ? FAppModulesProxy[Module] : QString();
}

void TApplicationData::SetAppModuleProxy(TAppModule Module, const QString& Value)
{
    const TLockHolder Holder(FLock, QStringLiteral("SetAppModuleProxy"));
    if (EnumInRange(Module))
        FAppModulesProxy[Module] = Value;
}

// The version is packed as one word, for example 3.1 gives 3 * 256 + 1 = 769. A kind outside
// TAppVersionKind answers 0.
std::uint16_t TApplicationData::GetAppVersion(TAppVersionKind Kind)
{
    const TLockHolder Holder(FLock, QStringLiteral("GetAppVersion"));
    const TAppVersionRec* Rec = VersionRec(Kind);
    return Rec != nullptr ? Rec->Version.ToWord() : 0;
}

// The reverse of GetAppVersion: 769 becomes version 3.1. A kind outside the enumeration is
// ignored.
void TApplicationData::SetAppVersion(TAppVersionKind Kind, std::uint16_t Value)
{
    const TLockHolder Holder(FLock, QStringLiteral("SetAppVersion"));
    if (TAppVersionRec* Rec = VersionRec(Kind))
        Rec->Version = TVersion::FromWord(Value);
}

bool TApplicationData::GetAppVersionTest(TAppVersionKind Kind)
{
    const TLockHolder Holder(FLock, QStringLiteral("GetAppVersionTest"));
    const TAppVersionRec* Rec = VersionRec(Kind);
    // An unknown kind answers false, not the document default of true.
    return Rec != nullptr && Rec->Test;
}

void TApplicationData::SetAppVersionTest(TAppVersionKind Kind, bool Value)
{
    const TLockHolder Holder(FLock, QStringLiteral("SetAppVersionTest"));
    if (TAppVersionRec* Rec = VersionRec(Kind))
        Rec->Test = Value;
}

bool TApplicationData::GetAppVersionAutoUpdate(TAppVersionKind Kind)
{
    const TLockHolder Holder(FLock, QStringLiteral("GetAppVersionAutoUpdate"));
    const TAppVersionRec* Rec = VersionRec(Kind);
    return Rec != nullptr && Rec->AutoUpdate;
}

void TApplicationData::SetAppVersionAutoUpdate(TAppVersionKind Kind, bool Value)
{
    const TLockHolder Holder(FLock, QStringLiteral("SetAppVersionAutoUpdate"));
    if (TAppVersionRec* Rec = VersionRec(Kind))
        Rec->AutoUpdate = Value;
}

bool TApplicationData::GetArchiveAutoCleaning()
{
    return Locked(QStringLiteral("GetArchiveAutoCleaning"), FArchiveAutoCleaning);
}

void TApplicationData::SetArchiveAutoCleaning(bool Value)
{
    Store(QStringLiteral("SetArchiveAutoCleaning"), FArchiveAutoCleaning, Value);
}

TTime TApplicationData::GetArchiveAutoTime()
{
    return Locked(QStringLiteral("GetArchiveAutoTime"), FArchiveAutoTime);
}

void TApplicationData::SetArchiveAutoTime(TTime Value)
{
    Store(QStringLiteral("SetArchiveAutoTime"), FArchiveAutoTime, Value);
}

std::int32_t TApplicationData::GetArchiveActDurability()
{
    return Locked(QStringLiteral("GetArchiveActDurability"), FArchiveActDurability);
}

void TApplicationData::SetArchiveActDurability(std::int32_t Value)
{
    Store(QStringLiteral("SetArchiveActDurability"), FArchiveActDurability, Value);
}

std::int32_t TApplicationData::GetArchiveDocDurability()
{
    return Locked(QStringLiteral("GetArchiveDocDurability"), FArchiveDocDurability);
}

void TApplicationData::SetArchiveDocDurability(std::int32_t Value)
{
    Store(QStringLiteral("SetArchiveDocDurability"), FArchiveDocDurability, Value);
}

bool TApplicationData::GetArchiveForceCleaning()
{
    return Locked(QStringLiteral("GetArchiveForceCleaning"), FArchiveForceCleaning);
}

void TApplicationData::SetArchiveForceCleaning(bool Value)
{
    Store(QStringLiteral("SetArchiveForceCleaning"), FArchiveForceCleaning, Value);
}

// The whole save runs under one lock hold, so the document shows a single consistent state even
// while other threads call setters.
void TApplicationData::SaveToXml(IXmlNode& Node)
{
    const TLockHolder Holder(FLock, QStringLiteral("SaveToXml"));
    // The format version is written as the "version" attribute before any child.
    Node.SetAttributes(kVersion, kDocumentVersion);
    Node.WriteStr(kLicenceName, FLicenceName);
    Node.WriteBoolean(kActive, FActive);
    Node.WriteBoolean(kMaintenance, FMaintenance);
    for (int Kind = 0; Kind < EnumCount<TAppVersionKind>(); ++Kind) {
        const TAppVersionRec& Rec = FAppVersion[std::size_t(Kind)];
        // Write with an empty Variant creates a container element; its version, test and
        // autoupdate values go in as that element's children.
        const std::shared_ptr<IXmlNode> Part
            = Node.Write(kAppVersionPrefix + VersionKindSigns[std::size_t(Kind)], Variant());
        Part->WriteStr(kVersion, Rec.Version.ToString());
        Part->WriteBoolean(kTest, Rec.Test);
        Part->WriteBoolean(kAutoUpdate, Rec.AutoUpdate);
    }
    Node.WriteStr(kAppVersionInfo, FAppVersionInfo);
    // Only the date of the build time is written, which matches ReadDateField in LoadFromXml.
    Node.WriteDate(kAppBuildTime, FAppBuildTime);
    Node.WriteDateTime(kAppLastConnectTime, FAppLastConnectTime);
    Node.WriteDateTime(kNextUploadTime, FNextUploadTime);
    Node.WriteStr(kAppTitle, FAppTitle);
    Node.WriteStr(kWndTitle, FWndTitle);
    Node.WriteStr(kDefaultAppTableName, FDefaultAppTableName);
    Node.WriteStr(kCfgDbName, FCfgDbName);
    // The db-proxy-mapping element is written even when no layer has a proxy group, so a load
    // always finds it.
    WriteProxies(
        *Node.Write(kDbProxyMapping, Variant()), FDbProxyMapping, LayerSigns, LayerProxyGroups);
    // The enabled sets travel as single text values through LayerSetToText and ModuleSetToText,
    // and are read back by their Text-to-set counterparts.
    Node.WriteStr(kEnabledLayers, LayerSetToText(FEnabledLayers));
    Node.WriteStr(kEnabledAppModules, ModuleSetToText(FEnabledAppModules));
    WriteProxies(
        *Node.Write(kAppModulesProxy, Variant()), FAppModulesProxy, ModuleSigns, ModuleProxyGroups);
    Node.WriteBoolean(kArchiveAutoCleaning, FArchiveAutoCleaning);
    Node.WriteTime(kArchiveAutoTime, FArchiveAutoTime);
    Node.WriteInteger(kArchiveActDurability, FArchiveActDurability);
    Node.WriteInteger(kArchiveDocDurability, FArchiveDocDurability);
    // FArchiveLastSupportTime has no accessor; only this method and LoadFromXml touch it.
    Node.WriteDateTime(kArchiveLastSupportTime, FArchiveLastSupportTime);
}

// Fields are assigned one by one while the lock is held. If a reader throws, the holder still
// releases the lock.
void TApplicationData::LoadFromXml(IXmlNode& Node)
{
    const TLockHolder Holder(FLock, QStringLiteral("LoadFromXml"));
    FLicenceName = Node.ReadStr(kLicenceName, 0, QString());
    // ReadBooleanField throws EAnswerField for text such as "yes"; only a missing or empty child
    // gives kDefaultActive.
    FActive = ReadBooleanField(Node, kActive, kDefaultActive);
    FMaintenance = ReadBooleanField(Node, kMaintenance, false);
    for (int Kind = 0; Kind < EnumCount<TAppVersionKind>(); ++Kind) {
        TAppVersionRec& Rec = FAppVersion[std::size_t(Kind)];
        // The pointer is used without a null check because GetNode is relied on to supply a
        // missing child. A document lacking the element then reads every value of the part at its
        // default.
        const std::shared_ptr<IXmlNode> Part
            = Node.GetNode(kAppVersionPrefix + VersionKindSigns[std::size_t(Kind)], 0);
        // The version is reset first, so whatever StrToVersion leaves unset starts from 0.0 rather
        // than from the value loaded before.
        Rec.Version = TVersion();
        StrToVersion(Rec.Version, Part->ReadStr(kVersion, 0, QString()));
        Rec.Test = ReadBooleanField(*Part, kTest, kDefaultVersionTest);
        Rec.AutoUpdate = ReadBooleanField(*Part, kAutoUpdate, kDefaultVersionAutoUpdate);
    }
    FAppVersionInfo = Node.ReadStr(kAppVersionInfo, 0, QString());
    // A date alone, the same form SaveToXml writes for this field.
    FAppBuildTime = ReadDateField(Node, kAppBuildTime);
    FAppLastConnectTime = ReadDateTimeField(Node, kAppLastConnectTime);
    FNextUploadTime = ReadDateTimeField(Node, kNextUploadTime);
    FAppTitle = Node.ReadStr(kAppTitle, 0, QString());
    FWndTitle = Node.ReadStr(kWndTitle, 0, QString());
    FDefaultAppTableName = Node.ReadStr(kDefaultAppTableName, 0, QString());
    FCfgDbName = Node.ReadStr(kCfgDbName, 0, QString());
    FEnabledLayers = TextToLayerSet(Node.ReadStr(kEnabledLayers, 0, QString()));
    FEnabledAppModules = TextToModuleSet(Node.ReadStr(kEnabledAppModules, 0, QString()));
    // Only layers and modules with a proxy group are read; the others keep their in-memory
    // proxies, as ReadProxies does.
    ReadProxies(*Node.GetNode(kDbProxyMapping, 0), FDbProxyMapping, LayerSigns, LayerProxyGroups);
    ReadProxies(
        *Node.GetNode(kAppModulesProxy, 0), FAppModulesProxy, ModuleSigns, ModuleProxyGroups);
    FArchiveAutoCleaning = ReadBooleanField(Node, kArchiveAutoCleaning, false);
    // This uses the XML model's own time reader with 23:00 as the fallback, not an AnswerFields
    // reader.
    FArchiveAutoTime = Node.ReadTime(kArchiveAutoTime, 0, TTime(kDefaultArchiveAutoTime));
    // A text that is no 32-bit integer, such as "abc" or "3000000000", throws EAnswerField instead
    // of falling back to 360.
    FArchiveActDurability = ReadIntegerField(Node, kArchiveActDurability, kDefaultArchiveActDurability);
    FArchiveDocDurability = ReadIntegerField(Node, kArchiveDocDurability, kDefaultArchiveDocDurability);
    FArchiveLastSupportTime = ReadDateTimeField(Node, kArchiveLastSupportTime);
}
