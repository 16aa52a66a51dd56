#pragma once
#include <functional>
#include <memory>

class QApplication;
class TAplikRes;
class TlxSetup;

// The console from the process's first step to its last, as the program lumerix runs it: core
// dumps off (the process holds passwords), the close signals taken (app/CloseSignals.h; main takes
// them first, before any thread starts), the application object, StartConsole, the close signals
// bound to the window's close, and the event loop until the window closes. Made, when given, runs
// once the application object stands (Qt's connection to its display is made): where main lets the
// display check's connection go (TDisplayCheck). Started, when given, runs once the window is
// shown, right before the event loop: the way a test drives the program's own start-up. Returns
// the process's exit code; an exception that reaches it is printed on stderr and gives 1.
int RunConsole(int& Argc, char** Argv, const std::function<void(TlxSetup&)>& Started = {},
    const std::function<void()>& Made = {});

// The console's start-up once the application object stands: PrepareProcess, the resources,
// CheckProgramFiles and the main window with ConsolePages() shown. A folder or a
// settings file that cannot be used is told and the console runs on without what it cannot keep.
// The window and the resources (which must outlive it) are handed to the caller.
struct TConsoleStart
{
    std::unique_ptr<TAplikRes> Resources;
    std::unique_ptr<TlxSetup> Window;
    TConsoleStart();
    TConsoleStart(TConsoleStart&&) noexcept;
    ~TConsoleStart();
};
TConsoleStart StartConsole();

// The process-wide settings of the console, in this order: the decimal separator ".", window
// placements in the registry, the log file in the per-user program folder, the web-service
// bindings, the data-access back end, the application's title "Lumerix ovládací centrum", the
// resource files with the console's pictures (open until the application object is destroyed)
// and Qt's own texts in Czech. Needs the application object.
void PrepareProcess();

// Says, in a warning, when the settings file (RegistryFileName) cannot be used: it is no regular
// file (a link, a pipe, a device), cannot be read or is too large, or its folder cannot be made
// private (a link, not a folder, someone else's). The console then starts with the default
// settings and leaves the file as it is. False in that case. Needs the application object.
bool CheckSettingsFile();

// CheckSettingsFile, and the per-user program folder (ProgramDataDirectory), which cannot be used
// when it is a link, not a folder or someone else's: the console then runs without the files it
// keeps there (its log, the saved passwords where no keyring runs, the local copies of the
// servers' logs) and leaves the folder as it is. When both cannot be used, one warning tells both,
// the folder's paragraph first. False when either cannot be used. Needs the application object.
bool CheckProgramFiles();

// Qt's own texts (file dialogs, edit menus, standard buttons) from Qt's Czech translation, whatever
// the machine's locale, as the console's own texts are Czech; replaces the one installed before.
// False when Qt's Czech translation is not installed (Qt's texts stay English). Needs the
// application object.
bool InstallQtTranslation();

