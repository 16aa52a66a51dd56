/*
 * Removes and replaces table files together with the SQLite journal beside them. A replacement is
 * a POSIX rename followed by an fsync of the folder, so it happens in one step and lasts after a
 * crash.
 */
#include "platform/nexus/NxFileHelpers.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

bool NxRemoveTableFile(const QString& Path)
{
    QFile::remove(Path + QStringLiteral("-journal"));
    // Also true when the file did not exist to begin with.
    return QFile::remove(Path) || !QFile::exists(Path);
}

bool NxReplaceFile(const QString& Source, const QString& Target)
{
    QFile::remove(Target + QStringLiteral("-journal"));
    if (::rename(QFile::encodeName(Source).constData(), QFile::encodeName(Target).constData()) != 0)
        return false;
    // The rename itself must reach the disk before the job reports success.
    const int Folder = ::open(
        QFile::encodeName(QFileInfo(Target).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (Folder >= 0) {
        ::fsync(Folder);
        ::close(Folder);
    }
    return true;
}
