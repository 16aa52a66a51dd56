#pragma once
#include "foundation/DateTime.h"

#include <QString>

#include <cstdint>
#include <optional>

// The rules of the synchronisation project dialog, without the dialog.

// The longest interval between two connections of a client project, in seconds.
inline constexpr int kSyncMaxPingInterval = 300;

// The entry that OK refuses, with its message.
enum TSyncCfgEntry { sceProjectName, sceWorkDatabase, sceLicence };
struct TSyncCfgRefusal
{
    TSyncCfgEntry Entry;
    QString Message;
    bool operator==(const TSyncCfgRefusal&) const = default;
};

// The first refused entry, in this order: an empty project name, a name the embedded database
// refuses as a table name, no work database, no application. Nothing when all pass.
std::optional<TSyncCfgRefusal> CheckSyncProjectEntries(
    const QString& ProjectName, const QString& WorkDatabase, const QString& Licence);

// The ping interval as the field keeps it when left: at most kSyncMaxPingInterval seconds.
int SyncPingIntervalLimit(int Seconds);

// A number of seconds as the time of day that the interval fields show, and back (rounded to
// whole seconds). A day or more cannot be shown: TimeOfSeconds wraps it, and the dialog keeps
// such a value as it was unless the field was changed.
TDateTime TimeOfSeconds(std::int32_t Seconds);
std::int32_t SecondsOfTime(TDateTime Time);
