#pragma once
#include "pages/plugins/list/PluginList.h"
#include "tests/server/TestServant.h"

#include <QString>

#include <optional>
#include <vector>

// The server's plug-ins.
//
// Operations: PluginList, PluginRefreshList, PluginInfo, PluginExists, PluginActive, PluginStart,
// PluginStop, PluginSetAutoRun. PluginSetup (the server's own set-up window) is not served.

struct TTestPlugin
{
    TPluginItem Item;
    QString Info;  // the descriptive text of PluginInfo
};

struct TTestPluginsState
{
    // The plug-ins the server has loaded, in list order.
    std::vector<TTestPlugin> Loaded;
    // Plug-ins put into the server's folder since it last looked: PluginRefreshList loads them.
    std::vector<TTestPlugin> Installed;
    // When set, PluginList answers this text as it stands (a list a console may fail to read).
    std::optional<QString> ListText;
};

class TTestPluginsArea : public virtual TTestServant
{
public:
    // The list document (PluginListToXml) or ListText; an empty text while no plug-in is loaded.
    QString PluginList(TCID ClientID, const QString& Auth) override;
    // Appends the installed plug-ins to the loaded ones.
    void PluginRefreshList(TCID ClientID, const QString& Auth) override;
    // Refused for a plug-in the server does not have, as are the operations below but Exists.
    QString PluginInfo(TCID ClientID, const QString& Auth, const QString& PluginId) override;
    bool PluginExists(TCID ClientID, const QString& Auth, const QString& PluginId) override;
    bool PluginActive(TCID ClientID, const QString& Auth, const QString& PluginId) override;
    // Set the plug-in active ("Spuštěn") or inactive ("Zastaven").
    void PluginStart(TCID ClientID, const QString& Auth, const QString& PluginId) override;
    void PluginStop(TCID ClientID, const QString& Auth, const QString& PluginId) override;
    void PluginSetAutoRun(
        TCID ClientID, const QString& Auth, const QString& PluginId, bool AutoRun) override;

private:
    TTestPlugin& Loaded(const QString& PluginId) const;
};

// The status text of an active and of an inactive plug-in.
inline constexpr char kPluginRunningStatus[] = "Spuštěn";
inline constexpr char kPluginStoppedStatus[] = "Zastaven";

// Four loaded plug-ins, two of them running and one with a set-up module of its own
// ("LxCadastre.dll"), and one installed but not yet loaded.
void SeedPluginsSample(TTestServerState& State);
