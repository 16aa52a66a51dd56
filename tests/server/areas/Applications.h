#pragma once
#include "console/soap/ApplicationList.h"
#include "console/soap/AscTypes.h"
#include "console/soap/LumerixTypes.h"
#include "tests/server/TestServant.h"

#include <QList>
#include <QMap>
#include <QString>

#include <array>

// The server's client applications and their settings.
//
// Operations: GetLicenceList, GetAppSettings, SetLayer, GetDbProxy, SetDbProxy, GetAppModuleProxy,
// SetAppModuleProxy, SetAppModule, SetAppTitle, SetWndTitle, SetDefaultAppTableName,
// SetAppActive, SetAppMaintenance, SupportTestOpen, SetAppVersion, SetAppVersionTest,
// SetAppVersionAutoUpdate, GetArchiveAutoCleaning, SetArchiveAutoCleaning, GetArchiveAutoTime,
// SetArchiveAutoTime, GetArchiveActDurability, SetArchiveActDurability, GetArchiveDocDurability,
// SetArchiveDocDurability, ArchiveForceState, ArchiveInfo.
//
// Every operation on one application refuses an identifier that the list does not hold ("Aplikace
// X neexistuje.", letter case counts), a layer or module sign it does not know, and a database
// name that is neither empty nor one of the server's databases. The settings document is written
// by the console's settings object (TApplicationData); its system database ("cfg-db-name") is the
// one the databases area keeps for the application.

// The test version of one part of an application (the map client ASC, the map application APP).
struct TTestAppVersion
{
    quint16 Version = 0;  // Major * 256 + Minor
    bool Test = true;
    bool AutoUpdate = true;
};

// The archive of an application: what ArchiveInfo tells, and a maintenance action under way.
struct TTestArchive
{
    int ActionRecords = 0;
    int DocumentRecords = 0;
    // The action ArchiveForceState started, assNone when none runs; it ends after
    // StepsLeft more ArchiveInfo answers, each of which tells its progress.
    TArchiveSupportState Running = assNone;
    int StepsLeft = 0;
    // The last finished action, as ArchiveInfo tells it ("" for none).
    QString LastDone;
};

// The settings of one application as the server keeps them.
struct TTestApplication
{
    bool Active = true;
    bool Maintenance = false;
    QString AppTitle;
    QString WndTitle;
    QString DefaultAppTableName;
    TLayerSet EnabledLayers;
    TAppModuleSet EnabledModules;
    TDbProxyMapping DbProxy;  // by layer; only layers with a proxy group hold one
    TAppModulesProxy ModuleProxy;  // by module; only modules with a proxy group hold one
    std::array<TTestAppVersion, 2> Versions;  // by TAppVersionKind
    bool ArchiveAutoCleaning = false;
    TTime ArchiveAutoTime = TTime(23.0 / 24.0);
    qint32 ArchiveActDurability = 360;  // days
    qint32 ArchiveDocDurability = 90;  // days
    TTestArchive Archive;
    // The support tables whose test fails (SupportTestOpen answers false with a warning), and
    // those whose test ends with the server's fault.
    QList<TSupportTestFileKind> FailingSupportTables;
    QList<TSupportTestFileKind> BrokenSupportTables;
    // What the application's licence does not cover: enabling these layers or modules, or giving
    // them a database, is refused ("Licence aplikace X nezahrnuje ..."); disabling them is not.
    TLayerSet UnlicencedLayers;
    TAppModuleSet UnlicencedModules;
};

struct TTestApplicationsState
{
    // The application list in the order the server reports it.
    QList<TLicenceItem> Licences;
    // The settings of each listed application, by identifier; a listed application without an
    // entry has the default settings.
    QMap<QString, TTestApplication> Settings;

    // The application of that identifier (letter case counts, as on the server); null otherwise.
    const TLicenceItem* Find(const QString& LicName) const;
};

class TTestApplicationsArea : public virtual TTestServant
{
public:
    QString GetLicenceList(TCID ClientID, const QString& Auth) override;
    // The settings document "application" of the application.
    QString GetAppSettings(TCID ClientID, const QString& Auth, const QString& LicName) override;
    void SetLayer(TCID ClientID, const QString& Auth, const QString& LicName, const QString& LayerSign,
        bool Enabled) override;
    QString GetDbProxy(TCID ClientID, const QString& Auth, const QString& LicName, const QString& LayerSign) override;
    // Refused for a layer that cannot have a database of its own unless the name is empty.
    void SetDbProxy(TCID ClientID, const QString& Auth, const QString& LicName, const QString& LayerSign,
        const QString& ProxyName) override;
    QString GetAppModuleProxy(
        TCID ClientID, const QString& Auth, const QString& LicName, const QString& ModuleSign) override;
    // Refused for a module that cannot have a database of its own unless the name is empty.
    void SetAppModuleProxy(TCID ClientID, const QString& Auth, const QString& LicName, const QString& ModuleSign,
        const QString& ProxyName) override;
    void SetAppModule(TCID ClientID, const QString& Auth, const QString& LicName, const QString& ModuleSign,
        bool Enabled) override;
    void SetAppTitle(TCID ClientID, const QString& Auth, const QString& LicName, const QString& Value) override;
    void SetWndTitle(TCID ClientID, const QString& Auth, const QString& LicName, const QString& Value) override;
    void SetDefaultAppTableName(
        TCID ClientID, const QString& Auth, const QString& LicName, const QString& Value) override;
    void SetAppActive(TCID ClientID, const QString& Auth, const QString& LicName, bool Value) override;
    void SetAppMaintenance(TCID ClientID, const QString& Auth, const QString& LicName, bool Value) override;
    // True with "Tabulka <kind> aplikace <app> je v pořádku." unless the kind is one of
    // FailingSupportTables (false) or BrokenSupportTables (refused).
    bool SupportTestOpen(TCID ClientID, const QString& Auth, const QString& LicName, TSupportTestFileKind Kind,
        QString& Msg) override;
    void SetAppVersion(TCID ClientID, const QString& Auth, const QString& LicName, TAppVersionKind Kind,
        quint16 Value) override;
    void SetAppVersionTest(
        TCID ClientID, const QString& Auth, const QString& LicName, TAppVersionKind Kind, bool Value) override;
    void SetAppVersionAutoUpdate(
        TCID ClientID, const QString& Auth, const QString& LicName, TAppVersionKind Kind, bool Value) override;
    bool GetArchiveAutoCleaning(TCID ClientID, const QString& Auth, const QString& LicName) override;
    void SetArchiveAutoCleaning(TCID ClientID, const QString& Auth, const QString& LicName, bool Value) override;
    TTime GetArchiveAutoTime(TCID ClientID, const QString& Auth, const QString& LicName) override;
    // Refused for a value that is no time of day.
    void SetArchiveAutoTime(TCID ClientID, const QString& Auth, const QString& LicName, TTime Value) override;
    qint32 GetArchiveActDurability(TCID ClientID, const QString& Auth, const QString& LicName) override;
    // Refused for fewer than one day.
    void SetArchiveActDurability(TCID ClientID, const QString& Auth, const QString& LicName, qint32 Value) override;
    qint32 GetArchiveDocDurability(TCID ClientID, const QString& Auth, const QString& LicName) override;
    // Refused for fewer than one day.
    void SetArchiveDocDurability(TCID ClientID, const QString& Auth, const QString& LicName, qint32 Value) override;
    // Starts the action (three ArchiveInfo answers long); refused while another runs and for
    // assNone.
    void ArchiveForceState(
        TCID ClientID, const QString& Auth, TArchiveSupportState State, const QString& LicName) override;
    // Lines about the archive: its records, its maintenance settings, and the action under way
    // (each answer is one step further) or the last one done. Refused for an unknown application,
    // also for an empty name.
    QString ArchiveInfo(TCID ClientID, const QString& Auth, const QString& LicName) override;
};

// Three applications of a town's installation: one of them also portable, one a web map; their
// titles, layers and modules with some databases of their own, versions and archives.
void SeedApplicationsSample(TTestServerState& State);
