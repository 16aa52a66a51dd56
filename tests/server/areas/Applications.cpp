#include "tests/server/areas/Applications.h"

#include "tests/server/TestServerState.h"

const TLicenceItem* TTestApplicationsState::Find(const QString& LicName) const
{
    for (const TLicenceItem& Item : Licences)
        if (Item.LicName == LicName)
            return &Item;
    return nullptr;
}

QString TTestApplicationsArea::GetLicenceList(TCID, const QString&)
{
    return WriteLicenceList(State().Applications.Licences);
}

QString TTestApplicationsArea::GetDbProxy(
    TCID, const QString&, const QString& LicName, const QString& LayerSign)
{
    return State().Applications.DbProxies.value({LicName, LayerSign});
}

void SeedApplicationsSample(TTestServerState& State)
{
    State.Applications.Licences = {
        {QStringLiteral("MESTO"), {apMap, apIMap, apPortable}},
        {QStringLiteral("VODA"), {apMap, apPortable, apMobile}},
        {QStringLiteral("UZEMNI_PLAN"), {apIMap}},
    };
    State.Applications.DbProxies = {
        {{QStringLiteral("MESTO"), QStringLiteral("GRF")}, QStringLiteral("Parcely")},
        {{QStringLiteral("VODA"), QStringLiteral("GRF")}, QStringLiteral("Vodovody")},
    };
}
