#pragma once
#include "console/soap/ApplicationList.h"
#include "tests/server/TestServant.h"

#include <QList>
#include <QMap>

#include <utility>

// The server's client applications and their settings.
//
// Operations: GetLicenceList, GetAppSettings, SetLayer, GetDbProxy, SetDbProxy, GetAppModuleProxy,
// SetAppModuleProxy, SetAppModule, SetAppTitle, SetWndTitle, SetDefaultAppTableName,
// SetAppActive, SetAppMaintenance, SupportTestOpen, SetAppVersion, SetAppVersionTest,
// SetAppVersionAutoUpdate, GetArchiveAutoCleaning, SetArchiveAutoCleaning, GetArchiveAutoTime,
// SetArchiveAutoTime, GetArchiveActDurability, SetArchiveActDurability, GetArchiveDocDurability,
// SetArchiveDocDurability, ArchiveForceState, ArchiveInfo.

struct TTestApplicationsState
{
    // The application list in the order the server reports it.
    QList<TLicenceItem> Licences;
    // The database of each application's layer, as GetDbProxy answers it: (identifier, layer
    // sign) to database name; a pair not listed has none.
    QMap<std::pair<QString, QString>, QString> DbProxies;

    // The application of that identifier (letter case counts, as on the server); null otherwise.
    const TLicenceItem* Find(const QString& LicName) const;
};

class TTestApplicationsArea : public virtual TTestServant
{
public:
    QString GetLicenceList(TCID ClientID, const QString& Auth) override;
    // The database of the layer; empty when the application has none there.
    QString GetDbProxy(TCID ClientID, const QString& Auth, const QString& LicName,
        const QString& LayerSign) override;
};

// Three applications of a town's installation: one of them also portable, one a web map.
void SeedApplicationsSample(TTestServerState& State);
