#pragma once
#include "foundation/Exception.h"
#include "pages/plugins/PluginSetupAbi.h"

#include <QString>

#include <memory>

class TlxSession;

// Why a plug-in's set-up module was not run.
enum TPluginSetupError {
    pseRemoteSession,  // the console is not on the direct local connection
    pseNotConnected,  // no live login
    pseInvalidName,  // the reported file name is no bare module file name
    pseNotFound,  // no such module in the folder
    pseUnsafeFolder,  // the folder is owned by someone but root or the user, or open to others
    pseOutsideFolder,  // the name is a symbolic link that leads out of the folder
    pseNotRegularFile,  // the name is a folder, a pipe or another non-file
    pseUnsafeFile,  // the module is writable by others or owned by someone else
    pseLoadFailed,  // the system's loader refused the module
    pseNoEntryPoint,  // no export "PluginSetup"
    pseWrongVersion,  // no export "PluginSetupVersion", or another interface version
    pseSetupFailed,  // the set-up itself threw
};

// A refusal or failure of a plug-in's set-up; the message is plain text for the user (shown
// through MessageText).
class EPluginSetupError : public Exception
{
public:
    EPluginSetupError(TPluginSetupError Code, const QString& Message)
        : Exception(Message)
        , FCode(Code)
    {
    }
    TPluginSetupError Code() const { return FCode; }

private:
    TPluginSetupError FCode;
};

// The file name under which the module of a plug-in is looked for: the server's "file-name" with
// a trailing ".dll" (any letter case) replaced by ".so"; a name ending in ".so" stays. Empty for
// anything else and for a name that is not a bare file name (empty, ".", "..", a "/", "\" or ":",
// a control character) or longer than a file name may be.
QString PluginModuleFileName(const QString& ServerFileName);

// The folder the modules are loaded from: the console's own folder (ExeDirectory).
QString PluginModuleFolder();

// One plug-in set-up module, loaded and checked; unloaded when destroyed. Main thread.
//
// Loading refuses, in this order: a name PluginModuleFileName refuses; a Folder that cannot be
// opened as a folder (as a missing module), that is owned by someone but root or the user, or
// that group or others may write; a missing module; a symbolic link whose target does not lie
// directly in Folder (a link to another module of Folder is followed); anything but a regular
// file; a file group or others may write, or owned by someone but root or the user; a module the
// system's loader refuses; a module without "PluginSetup"; a module whose "PluginSetupVersion" is
// missing or differs from LUMERIX_PLUGIN_SETUP_VERSION. The checked file stays open and is loaded
// through its descriptor (/proc/self/fd), with its symbols bound at once and kept to itself
// (RTLD_NOW | RTLD_LOCAL), so that what is loaded is what was checked even if the folder's entry
// changes meanwhile. A module loaded and then refused is unloaded again at once.
// How long each call that a plug-in's set-up window makes may hold the window: its handlers want
// the answer at once, so the window waits with them.
inline constexpr int kPluginSetupCallLimitMs = 5000;

class TPluginSetupModule
{
public:
    // Throws EPluginSetupError naming ServerFileName when a check fails.
    TPluginSetupModule(const QString& Folder, const QString& ServerFileName);
    ~TPluginSetupModule();
    TPluginSetupModule(const TPluginSetupModule&) = delete;
    TPluginSetupModule& operator=(const TPluginSetupModule&) = delete;

    // Calls the module's "PluginSetup". The module's own calls of Controller block the window
    // until answered, each for kPluginSetupCallLimitMs at most; the window's own work meanwhile
    // (the session's check) runs as tasks beside them. An exception that leaves it becomes EPluginSetupError
    // (pseSetupFailed) with its text, but for a call of the module's that was dropped
    // (ECallDropped: the action that runs the set-up was ended), which passes as it is.
    void Setup(void* ApplicationWindow, LumerixController* Controller);

private:
    struct TUnload
    {
        void operator()(void* Handle) const;
    };
    std::unique_ptr<void, TUnload> FHandle;  // of dlopen; a member, so that a refusal unloads
    TPluginSetupProc FSetup = nullptr;
};

// A plug-in's set-up as the console runs it: only on the direct local connection of Session
// (else pseRemoteSession, checked before anything is touched) with a live login, the module of
// ServerFileName from Folder, "PluginSetup" called with ApplicationWindow and the session's live
// controller, the module unloaded right after the call, also when it fails. Throws
// EPluginSetupError.
void RunPluginSetup(const TlxSession& Session, void* ApplicationWindow,
    const QString& ServerFileName, const QString& Folder = PluginModuleFolder());
