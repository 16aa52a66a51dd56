#pragma once

class QApplication;
class QLocale;
class TAplikRes;
class TlxSetup;

// The process-wide settings of the console, in this order: the decimal separator ".", window
// placements in the registry, the log file in the per-user program folder, the web-service
// bindings, the data-access back end, the application's title "Lumerix ovládací centrum", the
// resource files with the console's pictures (open until the application object is destroyed)
// and Qt's own texts for the system's locale. Needs the application object.
void PrepareProcess();

// Says, in a warning, when the settings file (RegistryFileName) cannot be used: it is no regular
// file (a link, a pipe, a device), cannot be read or is too large. The console then starts with
// the default settings and leaves the file as it is. False in that case. Needs the application
// object.
bool CheckSettingsFile();

// Qt's own texts (file dialogs, edit menus, standard buttons) from Qt's translation for Locale's
// languages, or the Czech one when Qt has none for them; replaces the one installed before.
// False when neither is found (Qt's texts stay English). Needs the application object.
bool InstallQtTranslation(const QLocale& Locale);

