#pragma once
// The measuring programs of tests/app, the smoke run and the gallery (tests/gallery) show the
// console's windows, and so need a display.
#include "app/CommandLine.h"

#include <QString>

#include <cstdio>

// Whether there is a display to show the window on, checked after the words and before anything
// starts, as the console checks it (the platform from QT_QPA_PLATFORM, the display from DISPLAY):
// without one Qt would abort with its own advice, in English. Then says so in Czech, as Program,
// with what to do, and gives 1; otherwise -1, and the program goes on.
inline int CheckDisplay(const char* Program)
{
    const QString Missing = MissingDisplay(ProcessDisplayEnvironment(TConsoleArguments()));
    if (Missing.isEmpty())
        return -1;
    std::fprintf(stderr, "%s: %s", Program, Missing.toUtf8().constData());
    return 1;
}
