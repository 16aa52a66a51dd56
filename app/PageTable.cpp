#include "app/PageTable.h"

#include "pages/about/TlxAbout.h"
#include "pages/applications/TlxSetupApplications.h"
#include "pages/clients/TlxSetupAppClients.h"
#include "pages/databases/TlxSetupDatabases.h"
#include "pages/devices/TlxSetupDevices.h"
#include "pages/groups/TlxSetupGroups.h"
#include "pages/log/TlxSetupLog.h"
#include "pages/plugins/TlxSetupPlugins.h"
#include "pages/portable/TlxPortable.h"
#include "pages/server/TlxSetupServer.h"
#include "pages/sync/TlxSetupSynchronization.h"
#include "pages/telemetry/TlxSetupTelemetry.h"
#include "pages/transfer/TlxSetupTransfer.h"
#include "pages/update/TlxSetupUpdate.h"
#include "pages/users/TlxSetupUsers.h"

std::vector<TPageFactory> ConsolePages()
{
    return {
        [](QWidget* Owner) -> TlxBaseSetupFrame* { return new TlxSetupServer(Owner); },
        [](QWidget* Owner) -> TlxBaseSetupFrame* { return new TlxSetupDatabases(Owner); },
        [](QWidget* Owner) -> TlxBaseSetupFrame* { return new TlxSetupApplications(Owner); },
        [](QWidget* Owner) -> TlxBaseSetupFrame* { return new TlxPortable(Owner); },
        [](QWidget* Owner) -> TlxBaseSetupFrame* { return new TlxSetupUsers(Owner); },
        [](QWidget* Owner) -> TlxBaseSetupFrame* { return new TlxSetupGroups(Owner); },
        [](QWidget* Owner) -> TlxBaseSetupFrame* { return new TlxSetupAppClients(Owner); },
        [](QWidget* Owner) -> TlxBaseSetupFrame* { return new TlxSetupDevices(Owner); },
        [](QWidget* Owner) -> TlxBaseSetupFrame* { return new TlxSetupSynchronization(Owner); },
        [](QWidget* Owner) -> TlxBaseSetupFrame* { return new TlxSetupTransfer(Owner); },
        [](QWidget* Owner) -> TlxBaseSetupFrame* { return new TlxSetupUpdate(Owner); },
        [](QWidget* Owner) -> TlxBaseSetupFrame* { return new TlxSetupPlugins(Owner); },
        [](QWidget* Owner) -> TlxBaseSetupFrame* { return new TlxSetupLog(Owner); },
        [](QWidget* Owner) -> TlxBaseSetupFrame* { return new TlxSetupTelemetry(Owner); },
        [](QWidget* Owner) -> TlxBaseSetupFrame* { return new TlxAbout(Owner); },
    };
}
