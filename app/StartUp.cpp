#include "app/StartUp.h"

#include "data/nexus/TidaNexusSession.h"
#include "foundation/Log.h"
#include "foundation/ProgramPaths.h"
#include "foundation/TextRules.h"
#include "platform/system/ProgramFolders.h"
#include "ui/Messages.h"

#include <QApplication>

#include <exception>

void RegisterBindings()
{
    // The web-service bindings of the public services register here once their registration
    // function is part of the build.
}

void PrepareProcess()
{
    FormatSettings().DecimalSeparator = QLatin1Char('.');
    try {
        LogFileName = ProgramDataDirectory() + ExeBaseName() + QStringLiteral(".log");
    } catch (const std::exception& Error) {
        LogFileName.clear();
        std::fprintf(stderr, "lumerix: %s\n", Error.what());
    }
    RegisterNexusBackEnd();
    RegisterBindings();
    ApplicationTitle = QStringLiteral("Lumerix ovládací centrum");
    QApplication::setApplicationName(ApplicationTitle);
    QApplication::setApplicationDisplayName(ApplicationTitle);
}
