/*
 * Derives the per-user data folder from an absolute XDG_DATA_HOME or from the home folder. The
 * home folder comes from an absolute $HOME, or else from the password entry of the effective user.
 */
#include "platform/system/ProgramFolders.h"

#include "foundation/ProgramPaths.h"

#include <QFile>

#include <pwd.h>
#include <unistd.h>

namespace {

QString HomeDirectory()
{
    // A relative or unset HOME is not trusted; the password database is asked instead.
    const QString Home = QFile::decodeName(qgetenv("HOME"));
    if (Home.startsWith(QLatin1Char('/')))
        return Home;
    const passwd* Entry = ::getpwuid(::geteuid());
    return Entry != nullptr && Entry->pw_dir != nullptr ? QFile::decodeName(Entry->pw_dir)
                                                        : QString();
}

}  // namespace

QString ProgramDataFolderName()
{
    QString Base = QFile::decodeName(qgetenv("XDG_DATA_HOME"));
    // Relative values are invalid and ignored.
    if (!Base.startsWith(QLatin1Char('/')))
        Base = HomeDirectory() + QStringLiteral("/.local/share");
    if (!Base.startsWith(QLatin1Char('/')))
        throw EProgramPathError("Nelze určit domovský adresář uživatele");
    return Base + QLatin1Char('/') + ExeBaseName() + QLatin1Char('/');
}

// ProgramDataFolderName only computes the path; ForcePrivateDirectory is what makes and checks it
// before it is returned.
QString ProgramDataDirectory()
{
    const QString Path = ProgramDataFolderName();
    ForcePrivateDirectory(Path);
    return Path;
}
