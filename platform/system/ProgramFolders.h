#pragma once
#include <QString>

// The per-user folders of the program. The executable's own folder is read only; what the
// program writes beside itself elsewhere (log, INI file, local databases) goes here.

// The per-user program folder with a trailing "/": $XDG_DATA_HOME (when an absolute path, else
// ~/.local/share) + "/" + ExeBaseName, created with mode 0700 (missing parents too). An existing
// folder must be a real folder owned by the user. Throws EProgramPathError otherwise.
QString ProgramDataDirectory();
// The name of that folder, with a trailing "/", neither made nor looked at. Throws
// EProgramPathError only when the user's home folder cannot be found.
QString ProgramDataFolderName();
