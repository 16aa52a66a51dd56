/*
 * Checks the entries of the synchronisation project dialog and converts interval seconds to and
 * from the day fraction a time field holds. Only the first failing check is returned, so the
 * dialog shows one message per attempt.
 */
#include "pages/sync/SyncProjectCfgRules.h"

#include "data/nexus/NexusResult.h"
#include "foundation/Hashes.h"

#include <cmath>
#include <cstdint>

std::optional<TSyncCfgRefusal> CheckSyncProjectEntries(
    const QString& ProjectName, const QString& WorkDatabase, const QString& Licence)
{
    if (ProjectName.isEmpty())
        return TSyncCfgRefusal {sceProjectName, QStringLiteral("Jméno projektu musí být zadáno!")};
    if (!IsValidNexusTableName(ProjectName))
        return TSyncCfgRefusal {sceProjectName, QStringLiteral("Chybné jméno projektu!")};
    if (WorkDatabase.isEmpty())
        return TSyncCfgRefusal {sceWorkDatabase, QStringLiteral("Pracovní databáze musí být zadána!")};
    if (Licence.isEmpty())
        return TSyncCfgRefusal {sceLicence, QStringLiteral("Licence musí být zadána!")};
    return std::nullopt;
}

int SyncPingIntervalLimit(int Seconds)
{
    return Seconds > kSyncMaxPingInterval ? kSyncMaxPingInterval : Seconds;
}

TDateTime TimeOfSeconds(std::int32_t Seconds)
{
    const double Days = double(Seconds) / double(kSecondsPerDay);
    // Only the fraction of the day is kept, so a day or more wraps, and floor also brings a
    // negative count into the range from 0 up to 1.
    return TDateTime(Days - std::floor(Days));
}

std::int32_t SecondsOfTime(TDateTime Time)
{
    // lround rounds to the nearest whole second, with halves going away from zero.
    return static_cast<std::int32_t>(std::lround(Time.Value * double(kSecondsPerDay)));
}
