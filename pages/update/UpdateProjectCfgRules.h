#pragma once
#include "foundation/DateTime.h"
#include "pages/update/UpdateTypes.h"

#include <QString>

#include <cstdint>
#include <optional>

// The rules of the update project dialog, without the dialog.

// The entry that OK refuses, with its message: the first two stand on the page "Projekt", the
// work database on the page "Server".
enum TUpdateCfgEntry { uceProjectName, uceWorkDatabase };
struct TUpdateCfgRefusal
{
    TUpdateCfgEntry Entry;
    QString Message;
    bool operator==(const TUpdateCfgRefusal&) const = default;
};

// The first refused entry, in this order: an empty project name, a name the embedded database
// refuses as a table name, a server project without a work database (WorkDatabase empty: none
// chosen). Nothing when all pass.
std::optional<TUpdateCfgRefusal> CheckUpdateProjectEntries(
    const QString& ProjectName, bool ServerMode, const QString& WorkDatabase);

// The connect interval in seconds as the time of day its field shows, and back rounded to whole
// seconds. A day or more cannot be shown: the field wraps it, and the dialog keeps such a value
// unless the field was changed.
TDateTime UpdateIntervalTime(std::int32_t Seconds);
std::int32_t UpdateIntervalSeconds(TDateTime Time);

// The row of Proxies with the proxy name Proxy (letter case ignored); -1 for none.
int UpdateProxyIndex(const TProxyPaths& Proxies, const QString& Proxy);
// Appends the Found directories whose proxy names Proxies does not hold yet; the number added.
int MergeDetectedProxies(TProxyPaths& Proxies, const TProxyPaths& Found);
