/*
 * Builds the console's pages as factories, each making one page under the widget it is given, in
 * the order the navigation shows them. Areas without a page of their own get a placeholder that
 * shows the awaited class name and caption. Each call returns a new list and makes no page.
 */
#include "app/PageTable.h"

#include "console/TlxPlaceholderPage.h"
#include "pages/about/TlxAbout.h"
#include "pages/clients/TlxSetupAppClients.h"
#include "pages/databases/TlxSetupDatabases.h"
#include "pages/devices/TlxSetupDevices.h"
#include "pages/groups/TlxSetupGroups.h"
#include "pages/log/TlxSetupLog.h"
#include "pages/plugins/TlxSetupPlugins.h"
#include "pages/portable/TlxPortable.h"
#include "pages/server/TlxSetupServer.h"

namespace {

// Keeps only the two pointers, so they must outlive the factory; the string literals passed below
// have static storage.
TPageFactory Placeholder(const char* ClassName, const char* Caption)
{
    return [ClassName, Caption](QWidget* Owner) -> TlxBaseSetupFrame* {
        // The class name is read as Latin-1 and the caption as UTF-8, since captions hold Czech
        // letters.
        return new TlxPlaceholderPage(
            QString::fromLatin1(ClassName), QString::fromUtf8(Caption), Owner);
    };
}

}  // namespace

std::vector<TPageFactory> ConsolePages()
{
    // Moving an entry here moves its page in the navigation.
    return {
        [](QWidget* Owner) -> TlxBaseSetupFrame* { return new TlxSetupServer(Owner); },
        [](QWidget* Owner) -> TlxBaseSetupFrame* { return new TlxSetupDatabases(Owner); },
        Placeholder("TlxSetupApplications", "Nastavení aplikací"),
        [](QWidget* Owner) -> TlxBaseSetupFrame* { return new TlxPortable(Owner); },
        Placeholder("TlxSetupUsers", "Uživatelé aplikací"),
        [](QWidget* Owner) -> TlxBaseSetupFrame* { return new TlxSetupGroups(Owner); },
        [](QWidget* Owner) -> TlxBaseSetupFrame* { return new TlxSetupAppClients(Owner); },
        [](QWidget* Owner) -> TlxBaseSetupFrame* { return new TlxSetupDevices(Owner); },
        Placeholder("TlxSetupSynchronization", "Synchronizace dat"),
        Placeholder("TlxSetupTransfer", "Přenos dat"),
        Placeholder("TlxSetupUpdate", "Aktualizace programů a dat"),
        [](QWidget* Owner) -> TlxBaseSetupFrame* { return new TlxSetupPlugins(Owner); },
        [](QWidget* Owner) -> TlxBaseSetupFrame* { return new TlxSetupLog(Owner); },
        Placeholder("TlxSetupTelemetry", "Telemetrie"),
        [](QWidget* Owner) -> TlxBaseSetupFrame* { return new TlxAbout(Owner); },
    };
}
