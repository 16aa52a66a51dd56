// lumerix: the console. Prepares the process, shows the main window and runs the event loop
// until the window closes.

#include "app/PageTable.h"
#include "app/StartUp.h"
#include "console/TlxSetup.h"
#include "platform/system/CoreDumps.h"
#include "ui/forms/TxApplication.h"
#include "ui/style/AplikRes.h"

#include <cstdio>
#include <exception>
#include <memory>

int main(int argc, char** argv)
{
    // The program holds passwords in memory: a crash must not leave them in a core file.
    if (!DisableCoreDumps())
        std::fprintf(stderr, "lumerix: core dumps could not be switched off\n");
    TxApplication Application(argc, argv);
    try {
        PrepareProcess();
        auto Resources = std::make_unique<TAplikRes>();
        CheckSettingsFile();
        auto Window = std::make_unique<TlxSetup>(ConsolePages());
        Window->show();
        const int Result = TxApplication::exec();
        Window.reset();
        return Result;
    } catch (const std::exception& Error) {
        std::fprintf(stderr, "lumerix: %s\n", Error.what());
        return 1;
    }
}
