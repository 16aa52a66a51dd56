#pragma once
#include "pages/shared/ReplicationCommonCfg.h"
#include "tests/server/TestServant.h"

#include <QList>
#include <QString>

#include <cstdint>

// Pieces that the replication modules' areas (synchronisation, transfer) share: their settings
// document, their clock and rates, and the lookup of their projects by name.

// The settings document "SyncCommonCfg" as a module sends it: "Port", "MaxDownloads" (for a
// module with a download limit) and "LogLevel".
QString ModuleCfgText(const TReplicationCommonCfg& Cfg);
// The settings the console sent, read by the server itself (independently of the console's
// reader), over the settings Held. Refuses a port outside 1..65535, for a module with a download
// limit (one whose Held has it) a download count outside 1..12, and an unknown message level,
// unless the value is the one held: a setting the console leaves as it was stays.
TReplicationCommonCfg SentModuleCfg(const QString& Text, const TReplicationCommonCfg& Held);

// The seconds of a module's clock since its last step (LastSecond), 0 for the first step and for
// a clock that went back; Second becomes the last step.
std::int64_t StepClock(std::int64_t& LastSecond, std::int64_t Second);

// A running project's byte rates at Second: they swing around the project's RateBase.
template <class TProject> void FollowRates(TProject& Project, std::int64_t Second)
{
    Project.Income = Project.RateBase + (Second % 10) * 512;
    Project.Outcome = Project.RateBase / 2 + (Second % 7) * 256;
}

// The project of that name in Projects (ignoring case); null otherwise.
template <class TProject> TProject* FindProject(QList<TProject>& Projects, const QString& Name)
{
    for (TProject& Project : Projects)
        if (Project.Cfg.ProjectName.compare(Name, Qt::CaseInsensitive) == 0)
            return &Project;
    return nullptr;
}

// The project of that name; refuses the call when there is none.
template <class TProject> TProject& KnownProject(QList<TProject>& Projects, const QString& Name)
{
    TProject* Project = FindProject(Projects, Name);
    if (!Project)
        TTestServant::Refuse(QStringLiteral("Projekt %1 neexistuje.").arg(Name));
    return *Project;
}
