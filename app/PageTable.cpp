#include "app/PageTable.h"

#include "console/TlxPlaceholderPage.h"
#include "pages/about/TlxAbout.h"
#include "pages/groups/TlxSetupGroups.h"

namespace {

TPageFactory Placeholder(const char* ClassName, const char* Caption)
{
    return [ClassName, Caption](QWidget* Owner) -> TlxBaseSetupFrame* {
        return new TlxPlaceholderPage(
            QString::fromLatin1(ClassName), QString::fromUtf8(Caption), Owner);
    };
}

}  // namespace

std::vector<TPageFactory> ConsolePages()
{
    return {
        Placeholder("TlxSetupServer", "Lumerix"),
        Placeholder("TlxSetupDatabases", "Databáze"),
        Placeholder("TlxSetupApplications", "Nastavení aplikací"),
        Placeholder("TlxPortable", "Přenosné aplikace"),
        Placeholder("TlxSetupUsers", "Uživatelé aplikací"),
        [](QWidget* Owner) -> TlxBaseSetupFrame* { return new TlxSetupGroups(Owner); },
        Placeholder("TlxSetupAppClients", "Připojení klienti"),
        Placeholder("TlxSetupDevices", "Přenosná zařízení"),
        Placeholder("TlxSetupSynchronization", "Synchronizace dat"),
        Placeholder("TlxSetupTransfer", "Přenos dat"),
        Placeholder("TlxSetupUpdate", "Aktualizace programů a dat"),
        Placeholder("TlxSetupPlugins", "Zásuvné moduly"),
        Placeholder("TlxSetupLog", "Zprávy"),
        Placeholder("TlxSetupTelemetry", "Telemetrie"),
        [](QWidget* Owner) -> TlxBaseSetupFrame* { return new TlxAbout(Owner); },
    };
}
