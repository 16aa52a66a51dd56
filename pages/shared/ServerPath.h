#pragma once
#include <QChar>
#include <QString>

// Paths of the server's file system, as the server sends them, handled as text: nothing here
// touches this computer's files. A server sends its paths in one of two forms:
//   - Windows paths: a drive letter ("D:\Data\Parcely") or a network share
//     ("\\server\share\Data"), folders separated by "\", letter case not significant;
//   - "/"-rooted paths ("/srv/lumerix/data"), folders separated by "/", letter case significant.
// The form of a path is read from its first character: "/" gives the second form, anything else
// the first. Two paths of different forms have nothing in common.

// The separator of Path's form: "/" for a "/"-rooted path, otherwise "\".
QChar ServerPathSeparator(const QString& Path);

// The drive part of a Windows path: the drive letter with its colon ("D:"), or for a network
// path the two backslashes, the server name, a backslash and the share name ("\\srv\share");
// empty for a path without one and for every "/"-rooted path.
QString ServerPathDrive(const QString& Path);

// Whether two names (or paths) of the folder Path are the same name on the server: ignoring
// letter case (Czech rules) for a Windows path, exactly for a "/"-rooted one.
bool SameServerName(const QString& Path, const QString& Left, const QString& Right);

// Path, then the separator of Path's form only when Path does not already end with it, then Name.
QString ServerPathJoin(const QString& Path, const QString& Name);

// The last part of Path: the text after its last separator (for a Windows path also after its
// last ":"); all of Path when it has none; empty when Path ends with a separator.
QString ServerFileName(const QString& Path);

// Path relative to Base. Base is read as a file name: its folder is the text up to and including
// its last separator, so "D:\Data\" stands for the folder D:\Data and "D:\Data" for D:\. When the
// two paths differ in form or in their drive parts, the result is Path unchanged. Otherwise the
// leading folders that both share are left out and the result is "..\" (or "../") for each folder
// of Base left over, then each folder of Path left over with its separator, then the last part of
// Path: base D:\Data\ and path D:\Data\Parcely give "Parcely", base D:\Data the same path
// "Data\Parcely", base D:\Data\ and path D:\Jine\Db "..\Jine\Db", path E:\Db stays E:\Db.
QString ServerRelativePath(const QString& Path, const QString& Base);

// The longest folder name that IsSafeServerName accepts, in characters.
inline constexpr int kMaxServerNameLength = 255;

// Whether Name is a single folder or file name that stays inside the folder it is joined to:
// not empty, at most kMaxServerNameLength characters, neither "." nor "..", and without "\", "/",
// ":" and control characters. Names that a server lists and names that a user types are checked
// with it before they become part of a path.
bool IsSafeServerName(const QString& Name);
