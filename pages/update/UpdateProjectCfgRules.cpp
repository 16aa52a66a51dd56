/*
 * Checks the update project dialog's entries, converts its connect interval between seconds and a
 * fraction of a day, and merges proxy directory lists by case-insensitive name.
 */
#include "pages/update/UpdateProjectCfgRules.h"

#include "data/nexus/NexusResult.h"

#include <cmath>

namespace {

constexpr double kDaySeconds = 86400.0;

}  // namespace

std::optional<TUpdateCfgRefusal> CheckUpdateProjectEntries(
    const QString& ProjectName, bool ServerMode, const QString& WorkDatabase)
{
    if (ProjectName.isEmpty())
        return TUpdateCfgRefusal {uceProjectName, QStringLiteral("Jméno projektu musí být zadáno!")};
    if (!IsValidNexusTableName(ProjectName))
        return TUpdateCfgRefusal {uceProjectName, QStringLiteral("Chybné jméno projektu!")};
    if (ServerMode && WorkDatabase.isEmpty())
        return TUpdateCfgRefusal {uceWorkDatabase, QStringLiteral("Pracovní databáze musí být zadána!")};
    return std::nullopt;
}

TDateTime UpdateIntervalTime(std::int32_t Seconds)
{
    // 900 seconds gives 900 / 86400, about 0.0104 of a day.
    return TimeOf(TDateTime(double(Seconds) / kDaySeconds));
}

std::int32_t UpdateIntervalSeconds(TDateTime Time)
{
    // Rounding absorbs floating-point error: 0.0104166… × 86400 may come back as 899.99…, which
    // lround turns into 900.
    return std::int32_t(std::lround(Time.Value * kDaySeconds));
}

int UpdateProxyIndex(const TProxyPaths& Proxies, const QString& Proxy)
{
    for (std::size_t Index = 0; Index < Proxies.size(); ++Index)
        if (Proxies[Index].Proxy.compare(Proxy, Qt::CaseInsensitive) == 0)
            return int(Index);
    return -1;
}

int MergeDetectedProxies(TProxyPaths& Proxies, const TProxyPaths& Found)
{
    int Added = 0;
    // Proxies grows during the loop, so a name repeated within Found, in any letter case, is added
    // only once.
    for (const TProxyPath& Each : Found)
        if (UpdateProxyIndex(Proxies, Each.Proxy) < 0) {
            Proxies.push_back(Each);
            ++Added;
        }
    return Added;
}
