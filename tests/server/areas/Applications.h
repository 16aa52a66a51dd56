#pragma once
#include "console/soap/ApplicationList.h"
#include "tests/server/TestServant.h"

#include <QList>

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

    // The application of that identifier (letter case counts, as on the server); null otherwise.
    const TLicenceItem* Find(const QString& LicName) const;
};

class TTestApplicationsArea : public virtual TTestServant
{
public:
    QString GetLicenceList(TCID ClientID, const QString& Auth) override;
};

// Three applications of a town's installation: one of them also portable, one a web map.
void SeedApplicationsSample(TTestServerState& State);
