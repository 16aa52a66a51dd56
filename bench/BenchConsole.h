#pragma once
// The console's per-user files for the benchmarks that run a console against the loopback test
// server: kept in a scratch folder, with the direct local connection pointed at the server.
#include "console/ConnectionManager.h"
#include "console/SecretStore.h"
#include "console/TlxSetup.h"
#include "console/soap/MachineIdentity.h"
#include "data/nexus/TidaNexusSession.h"
#include "platform/registry/Registry.h"
#include "tests/server/SampleData.h"
#include "tests/server/TestServer.h"
#include "ui/forms/Messages.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

// Puts the console's data folder, registry and address file into Folder and writes the address
// file for a server on Port; a message the console would show is written to stderr and answered
// "OK". Ends the program when the address file cannot be written.
inline void UseScratchConsole(const QTemporaryDir& Folder, quint16 Port)
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(Folder.filePath(QStringLiteral("data"))));
    SetRegistryFileName(Folder.filePath(QStringLiteral("registry.ini")));
    SetLocalServerIniFileName(Folder.filePath(QStringLiteral("lumerix.ini")));
    SetMessagePresenter([](TAniDialogType, TMsgAlign, const QString&, const QString& Text, int) {
        std::fprintf(stderr, "message: %s\n", qPrintable(Text));
        return mrOk;
    });
    QFile Ini(LocalServerIniFileName());
    if (!Ini.open(QIODevice::WriteOnly)
        || Ini.write("[Lumerix]\nPort=" + QByteArray::number(Port) + "\nSSLUrl=\n") < 0) {
        std::fprintf(stderr, "benchmark setup failed: the address file cannot be written\n");
        std::abort();
    }
}

// The sample data on Server, then Edit's changes of it when given, and a console logged in to
// Server over the direct connection, showing Pages, with its per-user files in Folder. Ends the
// program when the login does not connect: nothing measured without it would be the page's work.
inline std::unique_ptr<TlxSetup> OpenBenchConsole(const QTemporaryDir& Folder, TTestServer& Server,
    std::vector<TPageFactory> Pages, const std::function<void(TTestServerState&)>& Edit = {})
{
    UseScratchConsole(Folder, Server.Port());
    RegisterNexusBackEnd();
    Server.Edit([&Edit](TTestServerState& State) {
        SeedSampleData(State, MachineIdentifier());
        if (Edit)
            Edit(State);
    });
    auto Window = std::make_unique<TlxSetup>(
        std::move(Pages), std::make_unique<TFileSecretStore>(Folder.filePath("secrets")));
    Window->show();
    Window->RefreshBtnClick();
    if (!Window->Connected()) {
        std::fprintf(stderr, "benchmark setup failed: the login to the test server did not connect\n");
        std::abort();
    }
    return Window;
}

// One tick of Page as the main window runs it, all on the calling thread: the page's own update,
// then its poll (the server's call and the decoding of its answer, which the window runs on the
// transport's call thread) and what the page does with the answer.
inline void TickPage(TlxBaseSetupFrame& Page)
{
    Page.DoOnUpdateControls();
    const TlxSession& Session = lxSetup->Session();
    if (const TPollFetch Fetch = Page.DoOnPoll())
        if (const TPollApply Apply = Fetch(Session.LiveProxy(), Session.ClientId(), Session.Auth()))
            Apply();
}
