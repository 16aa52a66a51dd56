#include "app/PageTable.h"

#include "console/TlxPlaceholderPage.h"
#include "pages/about/TlxAbout.h"
#include "pages/clients/TlxSetupAppClients.h"
#include "pages/databases/TlxSetupDatabases.h"
#include "pages/update/TlxSetupUpdate.h"
#include "pages/devices/TlxSetupDevices.h"
#include "pages/groups/TlxSetupGroups.h"
#include "pages/plugins/TlxSetupPlugins.h"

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
        [](QWidget* Owner) -> TlxBaseSetupFrame* { return new TlxSetupDatabases(Owner); },
        Placeholder("TlxSetupApplications", "Nastavení aplikací"),
        Placeholder("TlxPortable", "Přenosné aplikace"),
        Placeholder("TlxSetupUsers", "Uživatelé aplikací"),
        [](QWidget* Owner) -> TlxBaseSetupFrame* { return new TlxSetupGroups(Owner); },
        [](QWidget* Owner) -> TlxBaseSetupFrame* { return new TlxSetupAppClients(Owner); },
        [](QWidget* Owner) -> TlxBaseSetupFrame* { return new TlxSetupDevices(Owner); },
        Placeholder("TlxSetupSynchronization", "Synchronizace dat"),
        Placeholder("TlxSetupTransfer", "Přenos dat"),
        [](QWidget* Owner) -> TlxBaseSetupFrame* { return new TlxSetupUpdate(Owner); },
        [](QWidget* Owner) -> TlxBaseSetupFrame* { return new TlxSetupPlugins(Owner); },
        Placeholder("TlxSetupLog", "Zprávy"),
        Placeholder("TlxSetupTelemetry", "Telemetrie"),
        [](QWidget* Owner) -> TlxBaseSetupFrame* { return new TlxAbout(Owner); },
    };
}
