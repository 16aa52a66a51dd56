/*
 * Turns server paths into their parts using text alone. The form chosen by the first character
 * decides the separator and whether names are compared exactly or ignoring case.
 * ServerRelativePath builds on the other functions: it takes both drive parts, cuts each path
 * after its last separator, splits the folder text into folders and compares them pairwise by
 * SameServerName.
 */
#include "pages/shared/ServerPath.h"

#include "foundation/TextRules.h"

#include <QStringList>

#include <algorithm>

namespace {

bool IsSlashRooted(const QString& Path)
{
    return Path.startsWith(QLatin1Char('/'));
}

// The folders of a folder part without its drive, empty parts (doubled or leading separators)
// left out.
QStringList Folders(const QString& FolderPart, QChar Separator)
{
    return FolderPart.split(Separator, Qt::SkipEmptyParts);
}

}  // namespace

QChar ServerPathSeparator(const QString& Path)
{
    return IsSlashRooted(Path) ? QLatin1Char('/') : QLatin1Char('\\');
}

QString ServerPathDrive(const QString& Path)
{
    // A letter and a colon give the drive: "D:\Data" gives "D:", while "1:\x" has none.
    if (Path.size() >= 2 && Path.at(1) == QLatin1Char(':') && Path.at(0).isLetter())
        return Path.left(2);
    if (Path.startsWith(QLatin1String("\\\\"))) {
        // For "\\srv\share\Data" the server ends at index 5 and the share at 11, so the result is
        // "\\srv\share"; without a backslash after the server or the share, the whole path is the
        // drive.
        const qsizetype ServerEnd = Path.indexOf(QLatin1Char('\\'), 2);
        if (ServerEnd < 0)
            return Path;
        const qsizetype ShareEnd = Path.indexOf(QLatin1Char('\\'), ServerEnd + 1);
        return ShareEnd < 0 ? Path : Path.left(ShareEnd);
    }
    return QString();
}

bool SameServerName(const QString& Path, const QString& Left, const QString& Right)
{
    return IsSlashRooted(Path) ? Left == Right : AnsiSameText(Left, Right);
}

QString ServerPathJoin(const QString& Path, const QString& Name)
{
    const QChar Separator = ServerPathSeparator(Path);
    return Path.endsWith(Separator) ? Path + Name : Path + Separator + Name;
}

QString ServerFileName(const QString& Path)
{
    qsizetype Last = Path.lastIndexOf(ServerPathSeparator(Path));
    // A colon also ends the folder part, so "D:Data" gives "Data".
    if (!IsSlashRooted(Path))
        Last = std::max(Last, Path.lastIndexOf(QLatin1Char(':')));
    return Path.mid(Last + 1);
}

QString ServerRelativePath(const QString& Path, const QString& Base)
{
    if (IsSlashRooted(Path) != IsSlashRooted(Base))
        return Path;
    const QString PathDrive = ServerPathDrive(Path);
    const QString BaseDrive = ServerPathDrive(Base);
    if (!SameServerName(Path, PathDrive, BaseDrive))
        return Path;

    const QChar Separator = ServerPathSeparator(Path);
    // The drive size is a lower bound, so base "D:Data" cuts at 2 and base "D:\Data" cuts at 3,
    // leaving the folder text "\" and no folders.
    const qsizetype BaseCut = std::max(Base.lastIndexOf(Separator) + 1, BaseDrive.size());
    const qsizetype PathCut = std::max(Path.lastIndexOf(Separator) + 1, PathDrive.size());
    const QStringList BaseFolders = Folders(Base.mid(BaseDrive.size(), BaseCut - BaseDrive.size()), Separator);
    const QStringList PathFolders = Folders(Path.mid(PathDrive.size(), PathCut - PathDrive.size()), Separator);

    // Counts the leading folders both paths share, under the server's rule for names.
    qsizetype Shared = 0;
    while (Shared < BaseFolders.size() && Shared < PathFolders.size()
        && SameServerName(Path, BaseFolders.at(Shared), PathFolders.at(Shared)))
        ++Shared;

    QString Result;
    for (qsizetype Index = Shared; Index < BaseFolders.size(); ++Index)
        Result += QStringLiteral("..") + Separator;
    for (qsizetype Index = Shared; Index < PathFolders.size(); ++Index)
        Result += PathFolders.at(Index) + Separator;
    return Result + Path.mid(PathCut);
}

bool IsSafeServerName(const QString& Name)
{
    // The length check and the "." and ".." checks come before the character scan, so an empty
    // name never reaches it.
    if (Name.isEmpty() || Name.size() > kMaxServerNameLength || Name == QLatin1String(".")
        || Name == QLatin1String(".."))
        return false;
    return std::none_of(Name.cbegin(), Name.cend(), [](QChar Character) {
        return Character == QLatin1Char('\\') || Character == QLatin1Char('/')
            || Character == QLatin1Char(':') || Character.unicode() < 0x20
            || Character.unicode() == 0x7F;
    });
}
