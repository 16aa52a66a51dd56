/*
 * Serves the plugins area from State().Plugins, which holds the loaded plugins, installed ones not
 * yet loaded, and an optional fixed list text. Each call about one plugin finds it in Loaded by
 * comparing PluginIdText of its identifier with the given text, and refuses an unknown one;
 * PluginExists answers false instead. PluginRefreshList moves the installed plugins into Loaded,
 * after which they are listed and can be started.
 */
#include "tests/server/areas/Plugins.h"

#include "tests/server/TestServerState.h"

#include <algorithm>

QString TTestPluginsArea::PluginList(TCID, const QString&)
{
    // A set ListText is answered as it stands, whatever plugins are loaded.
    if (State().Plugins.ListText)
        return *State().Plugins.ListText;
    // With no loaded plugin the answer is an empty string, not a document with no items.
    if (State().Plugins.Loaded.empty())
        return QString();
    std::vector<TPluginItem> Items;
    for (const TTestPlugin& Plugin : State().Plugins.Loaded)
        Items.push_back(Plugin.Item);
    return PluginListToXml(Items);
}

void TTestPluginsArea::PluginRefreshList(TCID, const QString&)
{
    TTestPluginsState& Plugins = State().Plugins;
    // Appends the installed plugins in their order after the loaded ones and empties Installed, so
    // a second refresh adds nothing.
    Plugins.Loaded.insert(Plugins.Loaded.end(), Plugins.Installed.begin(), Plugins.Installed.end());
    Plugins.Installed.clear();
}

QString TTestPluginsArea::PluginInfo(TCID, const QString&, const QString& PluginId)
{
    return Loaded(PluginId).Info;
}

bool TTestPluginsArea::PluginExists(TCID, const QString&, const QString& PluginId)
{
    const std::vector<TTestPlugin>& List = State().Plugins.Loaded;
    // The text is compared exactly, so the given id must be in the form PluginIdText writes.
    return std::any_of(List.begin(), List.end(),
        [&](const TTestPlugin& Plugin) { return PluginIdText(Plugin.Item.Id) == PluginId; });
}

bool TTestPluginsArea::PluginActive(TCID, const QString&, const QString& PluginId)
{
    return Loaded(PluginId).Item.Active;
}

void TTestPluginsArea::PluginStart(TCID, const QString&, const QString& PluginId)
{
    // Active and Status change together, as SamplePlugin sets them.
    TPluginItem& Item = Loaded(PluginId).Item;
    Item.Active = true;
    Item.Status = QString::fromUtf8(kPluginRunningStatus);
}

void TTestPluginsArea::PluginStop(TCID, const QString&, const QString& PluginId)
{
    TPluginItem& Item = Loaded(PluginId).Item;
    Item.Active = false;
    Item.Status = QString::fromUtf8(kPluginStoppedStatus);
}

void TTestPluginsArea::PluginSetAutoRun(TCID, const QString&, const QString& PluginId, bool AutoRun)
{
    Loaded(PluginId).Item.AutoRun = AutoRun;
}

// Refuse ends the call with a fault, so no return statement follows it.
TTestPlugin& TTestPluginsArea::Loaded(const QString& PluginId) const
{
    for (TTestPlugin& Plugin : State().Plugins.Loaded) {
        if (PluginIdText(Plugin.Item.Id) == PluginId)
            return Plugin;
    }
    Refuse(QStringLiteral("Plugin %1 na serveru není.").arg(PluginId));
}

namespace {

// Status follows Active, and each version part is cut to one byte.
TTestPlugin SamplePlugin(const char* Id, const char* FileName, const char* Name, int Major,
    int Minor, bool AutoRun, bool Active, const char* Info)
{
    TTestPlugin Plugin;
    Plugin.Item.Id = QUuid::fromString(QLatin1String(Id));
    Plugin.Item.FileName = QString::fromUtf8(FileName);
    Plugin.Item.ModuleName = QString::fromUtf8(Name);
    Plugin.Item.Version.Make(std::uint8_t(Major), std::uint8_t(Minor));
    Plugin.Item.AutoRun = AutoRun;
    Plugin.Item.Active = Active;
    Plugin.Item.Status = QString::fromUtf8(Active ? kPluginRunningStatus : kPluginStoppedStatus);
    Plugin.Info = QString::fromUtf8(Info);
    return Plugin;
}

}  // namespace

void SeedPluginsSample(TTestServerState& State)
{
    // Four loaded plugins, the first and third of them running; only the first has a file name.
    State.Plugins.Loaded = {
        SamplePlugin("{6F1C2A40-8B3D-4E57-9A21-3C4D5E6F7A81}", "LxCadastre.dll",
            "Katastr nemovitostí", 2, 10, true, true,
            "Načítá výměnný formát katastru nemovitostí (VFK) a každou noc aktualizuje parcely "
            "a budovy v databázi Katastr.\r\nAdministrace: připojení k dálkovému přístupu ČÚZK."),
        SamplePlugin("{0B8E91D2-55A7-4F3C-B6E0-1D2C3B4A5968}", "", "Export do DXF", 1, 4, false,
            false, "Převádí vybrané vrstvy do výkresů DXF pro projektanty."),
        SamplePlugin("{A7D40C13-2E9F-4B86-8C15-E3F2A1B0C9D7}", "", "Hlášení poruch vodovodu", 3, 0,
            true, true,
            "Přijímá hlášení poruch z mobilních zařízení a zakládá je do vrstvy Poruchy."),
        SamplePlugin("{5C3B2A19-D8E7-4F60-A1B2-C3D4E5F60718}", "", "Synchronizace adres RÚIAN", 1,
            2, false, false, "Porovnává adresní místa s registrem RÚIAN a hlásí rozdíly."),
    };
    // Listed only after PluginRefreshList has moved it into Loaded.
    State.Plugins.Installed = {
        SamplePlugin("{E2F1D0C9-B8A7-4695-8473-625140392817}", "", "Tisk do PDF", 1, 0, false,
            false, "Tiskne mapové výstupy do souborů PDF v měřítku."),
    };
}
