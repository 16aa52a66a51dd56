#pragma once
#include "foundation/Exception.h"
#include "foundation/Version.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <stdexcept>

// Where the program lives and where it may put temporary files.

// A private folder or a temporary file could not be made. The message is for the user.
class EProgramPathError : public Exception
{
public:
    using Exception::Exception;
};

// The source of the program's own file name. Tests replace it; an empty function restores the
// running executable (/proc/self/exe).
using TModuleFileNameFunction = std::function<QString()>;
void SetModuleFileNameFunction(TModuleFileNameFunction Function);

// Full file name of the program's executable.
QString ModuleFileName();
// That file name with its extension replaced by Extension (appended when it has none).
QString ChangeModuleFileExt(const QString& Extension);
// The executable's file name without folder and extension.
QString ExeBaseName();
// The executable's folder with a trailing "/". Read only for the program: files the program
// writes go to a per-user folder.
QString ExeDirectory();

// The version of the program's own executable for its file (the build's version), the null file
// version for any other file and for a missing one.
TFileVersion GetFileVersion(const QString& FileName);

// When the running program was built, "yyyy-mm-dd hh:nn" (UTC). The build stamps the time into the
// program's own source (app/), which no layer may link: the program hands it down at its start
// with SetProgramBuildTime. Empty until then. Set before any other thread starts.
QString ProgramBuildTime();
void SetProgramBuildTime(const QString& Time);

// The system's temporary folder ($TMPDIR when it is an absolute path, else /tmp) with a
// trailing "/". Shared by all users: the program writes only below ProgramTempDirectory.
QString GetTempDirectory();
// The program's private temporary folder with a trailing "/": in the user's runtime folder
// ($XDG_RUNTIME_DIR, when it is a folder of the user's own that no one else may enter) the folder
// ExeBaseName, created on demand with mode 0700 (an existing one must be a real folder owned by the
// user; its mode is narrowed to 0700); otherwise, or when that folder cannot be used, a folder of a
// new name made for this run in GetTempDirectory (ExeBaseName + "-" + the user's id + "-" and six
// random characters, mode 0700), the same one for the rest of the run while it stays private, and
// removed with its contents when the program ends. A name taken by someone else therefore never
// stops the program's temporary files. Throws EProgramPathError, in Czech, only when no folder can
// be made.
QString ProgramTempDirectory();
// Creates a new empty file Dir + Prefix + four digits + Extension (".tmp" when empty) exclusively
// (mode 0600) and returns its name. The numbers are tried from a random start, each at most once;
// throws EProgramPathError when all 10,000 names are taken, when Prefix or Extension would leave
// Dir, or when the file cannot be created.
QString UniqueTempFileName(const QString& Dir, const QString& Prefix, const QString& Extension);
// Size of the first file matching FileName ("*" and "?" allowed in the name); 0 when none
// matches or the match is not a regular file.
std::int64_t FileSizeByName(const QString& FileName);

// Makes sure Path is a folder private to the user: creates it (and missing parents, 0700) when
// absent; an existing one must be a real folder owned by the user, and its mode is narrowed to
// 0700. Throws EProgramPathError with a message naming the folder otherwise.
void ForcePrivateDirectory(const QString& Path);
