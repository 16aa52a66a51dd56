// lumerix: the console. Takes the close signals on a thread of their own, checks its words and
// that there is a display to show the window on before anything starts, hands its build time
// down, shows the main window and runs the event loop until the window closes (RunConsole).

#include "app/BuildTime.h"
#include "app/CloseSignals.h"
#include "app/CommandLine.h"
#include "app/StartUp.h"
#include "foundation/ProgramPaths.h"

#include <QString>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    // SIGTERM, SIGINT and SIGHUP go to one thread of their own, before any thread starts.
    TakeCloseSignals();
    QStringList Words;
    for (int Index = 1; Index < argc; ++Index)
        Words << QString::fromLocal8Bit(argv[Index]);
    const TConsoleArguments Arguments = ReadConsoleArguments(Words);
    if (Arguments.Help) {
        std::fputs(ConsoleUsage().toUtf8().constData(), stdout);
        return 0;
    }
    if (!Arguments.Problem.isEmpty()) {
        std::fprintf(stderr, "lumerix: %s\n%s", Arguments.Problem.toUtf8().constData(),
            ConsoleUsage().toUtf8().constData());
        return 2;
    }
    // Without a display Qt would end the process with its own advice, in English. The check's
    // connection stays until Qt's own is made.
    TDisplayCheck Display(ProcessDisplayEnvironment(Arguments));
    if (!Display.Missing().isEmpty()) {
        std::fprintf(stderr, "lumerix: %s", Display.Missing().toUtf8().constData());
        return 1;
    }
    SetProgramBuildTime(QString::fromLatin1(StampedBuildTime()));
    return RunConsole(argc, argv, {}, [&Display] { Display.Release(); });
}
