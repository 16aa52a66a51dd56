#ifndef LUMERIX_PLUGIN_SETUP_ABI_H
#define LUMERIX_PLUGIN_SETUP_ABI_H
/*
 * What a server plug-in's own set-up module exports for the console (C and C++).
 *
 * The module is a shared library "<name>.so" in the console's own folder; the server reports it
 * under its Windows name "<name>.dll", whose ".dll" (any letter case) the console replaces by
 * ".so". It exports two C functions of the platform's standard calling convention:
 *
 *   int  PluginSetupVersion(void);
 *       returns LUMERIX_PLUGIN_SETUP_VERSION of the header the module was built with; the
 *       console calls PluginSetup only when this equals its own version.
 *
 *   void PluginSetup(void* ApplicationWindow, LumerixController* Controller);
 *       runs the plug-in's set-up, modally, on the console's main thread:
 *       - ApplicationWindow: the console's main window, a QWidget* (the parent for the set-up's
 *         own windows; usable only by a module built against the console's Qt version);
 *       - Controller: the console's live client of the server's administration interface,
 *         borrowed for the call (no reference is added; a C module treats it as opaque).
 *       The module is unloaded as soon as the call returns, so it must leave nothing running
 *       (no threads, timers, windows or registered callbacks). It should let no exception
 *       escape; the console shows the text of one that does.
 */

#define LUMERIX_PLUGIN_SETUP_VERSION 1

#ifdef __cplusplus
class LumerixController;
extern "C" {
#else
typedef struct LumerixController LumerixController;
#endif

typedef void (*TPluginSetupProc)(void* ApplicationWindow, LumerixController* Controller);
typedef int (*TPluginSetupVersionProc)(void);

/* The exports a module defines (with default visibility). */
int PluginSetupVersion(void);
void PluginSetup(void* ApplicationWindow, LumerixController* Controller);

#ifdef __cplusplus
}
#endif

#endif
