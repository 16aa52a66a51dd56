#pragma once
#include "console/soap/AscTypes.h"
#include "console/soap/LumerixTypes.h"
#include "foundation/SoftCriticalSection.h"
#include "foundation/XmlNode.h"

#include <QString>

#include <array>
#include <cstdint>

// The settings of one client application of the server, as the server's application settings
// document carries them: the identifier, activity and maintenance, the versions of the two
// application parts, titles, the configuration database, the database of each layer and module,
// the enabled layers and modules, and the archive maintenance settings. Held through
// std::shared_ptr<IApplicationData>.
class IApplicationData
{
public:
    virtual ~IApplicationData() = default;

    // Membership of a layer or module; false for an ordinal past the set (above 31 or 63).
    virtual bool GetEnabledAppModule(TAppModule Module) = 0;
    virtual TAppModuleSet GetEnabledAppModules() = 0;
    virtual QString GetCfgDbName() = 0;
    // The database of a layer; empty for an ordinal outside TLayerType.
    virtual QString GetDbProxy(TLayerType Layer) = 0;
    virtual bool GetEnabledLayer(TLayerType Layer) = 0;
    virtual TLayerSet GetEnabledLayers() = 0;
    virtual QString GetAppTitle() = 0;
    virtual QString GetWndTitle() = 0;
    // Adds or removes the module; an ordinal past the set changes nothing.
    virtual void SetEnabledAppModule(TAppModule Module, bool Value) = 0;
    virtual void SetEnabledAppModules(const TAppModuleSet& Value) = 0;
    virtual void SetCfgDbName(const QString& Value) = 0;
    // An ordinal outside TLayerType changes nothing.
    virtual void SetDbProxy(TLayerType Layer, const QString& Value) = 0;
    virtual void SetEnabledLayer(TLayerType Layer, bool Value) = 0;
    virtual void SetEnabledLayers(const TLayerSet& Value) = 0;
    virtual void SetAppTitle(const QString& Value) = 0;
    virtual void SetWndTitle(const QString& Value) = 0;
    virtual QString GetDefaultAppTableName() = 0;
    virtual void SetDefaultAppTableName(const QString& Value) = 0;
    virtual bool GetActive() = 0;
    virtual void SetActive(bool Value) = 0;
    virtual bool GetMaintenance() = 0;
    virtual void SetMaintenance(bool Value) = 0;
    virtual QString GetLicenceName() = 0;
    virtual void SetLicenceName(const QString& Value) = 0;
    virtual QString GetAppVersionInfo() = 0;
    virtual void SetAppVersionInfo(const QString& Value) = 0;
    virtual TDateTime GetAppBuildTime() = 0;
    virtual void SetAppBuildTime(TDateTime Value) = 0;
    virtual TDateTime GetAppLastConnectTime() = 0;
    virtual void SetAppLastConnectTime(TDateTime Value) = 0;
    virtual TDateTime GetNextUploadTime() = 0;
    virtual void SetNextUploadTime(TDateTime Value) = 0;
    // The database of a module; empty (and, when set, ignored) for an ordinal outside TAppModule.
    virtual QString GetAppModuleProxy(TAppModule Module) = 0;
    virtual void SetAppModuleProxy(TAppModule Module, const QString& Value) = 0;
    // The version of an application part as Major * 256 + Minor.
    virtual std::uint16_t GetAppVersion(TAppVersionKind Kind) = 0;
    virtual void SetAppVersion(TAppVersionKind Kind, std::uint16_t Value) = 0;
    virtual bool GetAppVersionTest(TAppVersionKind Kind) = 0;
    virtual void SetAppVersionTest(TAppVersionKind Kind, bool Value) = 0;
    virtual bool GetAppVersionAutoUpdate(TAppVersionKind Kind) = 0;
    virtual void SetAppVersionAutoUpdate(TAppVersionKind Kind, bool Value) = 0;
    virtual bool GetArchiveAutoCleaning() = 0;
    virtual void SetArchiveAutoCleaning(bool Value) = 0;
    virtual TTime GetArchiveAutoTime() = 0;
    virtual void SetArchiveAutoTime(TTime Value) = 0;
    virtual std::int32_t GetArchiveActDurability() = 0;
    virtual void SetArchiveActDurability(std::int32_t Value) = 0;
    virtual std::int32_t GetArchiveDocDurability() = 0;
    virtual void SetArchiveDocDurability(std::int32_t Value) = 0;
    // Forced cleaning requested; not part of the document.
    virtual bool GetArchiveForceCleaning() = 0;
    virtual void SetArchiveForceCleaning(bool Value) = 0;

    // Sets the attribute version="2" of Node and appends the settings to it as children, in the
    // document's order.
    virtual void SaveToXml(IXmlNode& Node) = 0;
    // Reads every setting that the document carries from the children of Node (names ignoring
    // case), a missing value taking its default, a value that does not fit its field throwing
    // EAnswerField (AnswerFields.h; the object then holds what was read before it): active, not in maintenance, both
    // versions 0.0 with test and automatic update on, archive maintenance at 23:00 keeping
    // actions 360 and documents 90 days, everything else empty or zero. The proxies of layers and
    // modules that cannot have a database of their own keep their values, and so does the forced
    // cleaning. Adds the version elements, "db-proxy-mapping" and "app-modules-proxy" to Node
    // when it lacks them.
    virtual void LoadFromXml(IXmlNode& Node) = 0;
};

// The settings object. Every accessor, SaveToXml and LoadFromXml run under the object's own
// re-entrant lock, so one object may be used from several threads; Lock() lets a caller make a
// series of calls atomic. Failures of the XML model propagate to the caller.
class TApplicationData final : public IApplicationData
{
public:
    // Sleep is the pause of a thread waiting for the lock (TSoftCriticalSection); tests replace it.
    explicit TApplicationData(TSoftCriticalSection::TSleepFunction Sleep = {});
    TApplicationData(const TApplicationData&) = delete;
    TApplicationData& operator=(const TApplicationData&) = delete;

    // The object's lock, "TApplicationData.Lock"; a holder that keeps it longer than 100 ms is
    // reported in the log.
    TSoftCriticalSection& Lock() { return FLock; }

    bool GetEnabledAppModule(TAppModule Module) override;
    TAppModuleSet GetEnabledAppModules() override;
    QString GetCfgDbName() override;
    QString GetDbProxy(TLayerType Layer) override;
    bool GetEnabledLayer(TLayerType Layer) override;
    TLayerSet GetEnabledLayers() override;
    QString GetAppTitle() override;
    QString GetWndTitle() override;
    void SetEnabledAppModule(TAppModule Module, bool Value) override;
    void SetEnabledAppModules(const TAppModuleSet& Value) override;
    void SetCfgDbName(const QString& Value) override;
    void SetDbProxy(TLayerType Layer, const QString& Value) override;
    void SetEnabledLayer(TLayerType Layer, bool Value) override;
    void SetEnabledLayers(const TLayerSet& Value) override;
    void SetAppTitle(const QString& Value) override;
    void SetWndTitle(const QString& Value) override;
    QString GetDefaultAppTableName() override;
    void SetDefaultAppTableName(const QString& Value) override;
    bool GetActive() override;
    void SetActive(bool Value) override;
    bool GetMaintenance() override;
    void SetMaintenance(bool Value) override;
    QString GetLicenceName() override;
    void SetLicenceName(const QString& Value) override;
    QString GetAppVersionInfo() override;
    void SetAppVersionInfo(const QString& Value) override;
    TDateTime GetAppBuildTime() override;
    void SetAppBuildTime(TDateTime Value) override;
    TDateTime GetAppLastConnectTime() override;
    void SetAppLastConnectTime(TDateTime Value) override;
    TDateTime GetNextUploadTime() override;
    void SetNextUploadTime(TDateTime Value) override;
    QString GetAppModuleProxy(TAppModule Module) override;
    void SetAppModuleProxy(TAppModule Module, const QString& Value) override;
    std::uint16_t GetAppVersion(TAppVersionKind Kind) override;
    void SetAppVersion(TAppVersionKind Kind, std::uint16_t Value) override;
    bool GetAppVersionTest(TAppVersionKind Kind) override;
    void SetAppVersionTest(TAppVersionKind Kind, bool Value) override;
    bool GetAppVersionAutoUpdate(TAppVersionKind Kind) override;
    void SetAppVersionAutoUpdate(TAppVersionKind Kind, bool Value) override;
    bool GetArchiveAutoCleaning() override;
    void SetArchiveAutoCleaning(bool Value) override;
    TTime GetArchiveAutoTime() override;
    void SetArchiveAutoTime(TTime Value) override;
    std::int32_t GetArchiveActDurability() override;
    void SetArchiveActDurability(std::int32_t Value) override;
    std::int32_t GetArchiveDocDurability() override;
    void SetArchiveDocDurability(std::int32_t Value) override;
    bool GetArchiveForceCleaning() override;
    void SetArchiveForceCleaning(bool Value) override;

    void SaveToXml(IXmlNode& Node) override;
    void LoadFromXml(IXmlNode& Node) override;

private:
    // The version record of one application part.
    struct TAppVersionRec
    {
        TVersion Version;
        bool Test = false;
        bool AutoUpdate = false;
    };

    // A copy of Field, and the assignment of Value to Field, under the lock held as MethodName.
    template <typename T> T Locked(const QString& MethodName, const T& Field);
    template <typename T> void Store(const QString& MethodName, T& Field, const T& Value);
    // The record of a part; nullptr for a kind outside TAppVersionKind.
    TAppVersionRec* VersionRec(TAppVersionKind Kind);

    TSoftCriticalSection FLock;
    QString FLicenceName;
    bool FActive = false;
    bool FMaintenance = false;
    QString FAppVersionInfo;
    TDateTime FAppBuildTime;  // date only
    TDateTime FAppLastConnectTime;
    TDateTime FNextUploadTime;
    QString FAppTitle;
    QString FWndTitle;
    QString FDefaultAppTableName;
    QString FCfgDbName;
    TDbProxyMapping FDbProxyMapping;  // meaningful for layers with a proxy group
    TLayerSet FEnabledLayers;
    TAppModuleSet FEnabledAppModules;
    TAppModulesProxy FAppModulesProxy;  // meaningful for modules with a proxy group
    std::array<TAppVersionRec, 2> FAppVersion;  // by TAppVersionKind
    bool FArchiveAutoCleaning = false;
    TTime FArchiveAutoTime;
    std::int32_t FArchiveActDurability = 0;
    std::int32_t FArchiveDocDurability = 0;
    TDateTime FArchiveLastSupportTime;
    bool FArchiveForceCleaning = false;
};
