// lumerix: the console. Hands its build time down, shows the main window and runs the event loop
// until the window closes (RunConsole).

#include "app/BuildTime.h"
#include "app/StartUp.h"
#include "foundation/ProgramPaths.h"

#include <QString>

int main(int argc, char** argv)
{
    SetProgramBuildTime(QString::fromLatin1(StampedBuildTime()));
    return RunConsole(argc, argv);
}
