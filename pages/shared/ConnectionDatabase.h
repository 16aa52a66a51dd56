#pragma once
#include <QString>

#include <memory>

class IidaManager;
struct TIdaError;

// The local database in which the log and telemetry pages keep their copies of one server
// connection's files. A connection's name is the user's free text, so it never names a folder or
// a database as it stands: ConnectionFolderName makes a plain folder name of it.

// "_" followed by Name, in which a letter or digit that case folding leaves as it is ("a", "ř"),
// a blank that does not end the name, and "-", "." and "_" stand as they are, and every other
// UTF-16 code unit is written as "%" and two upper-case hexadecimal digits when below U+0100
// (so "%" itself too), else as "%u" and four ("A" is "%41", "Ř" is "%u0158", a lone surrogate
// stays a code unit of its own). Distinct names give distinct folder names, which stay distinct
// also when compared ignoring letter case, as the engine compares database names ("localhost"
// and "LocalHost" get two databases). The result never holds a separator or a control character
// and is never "." or "..". A name too long for a database name (128 code units) or a folder
// (200 bytes) is cut and followed by "~" and a digest of the whole name.
QString ConnectionFolderName(const QString& ConnectionName);

// Makes sure that the default session of Manager has the database ConnectionFolderName(Name):
// when it lacks it, the folder of that name in the program's per-user folder is made private to
// the user (created 0700, an existing one narrowed to 0700; a symbolic link or a folder of
// another user in its place is refused and left as it is) and the database is created there. The
// connection's folder of an earlier version of the console, named with the letters as they stood,
// is renamed to the present name first, or used where it is when it cannot be, so that its tables
// are kept. Returns the database's name; throws Exception with a Czech text when the folder or the
// database cannot be made, or when the folder holds anything but regular files (a pipe or a link in
// a table file's place), which the text names.
QString EnsureConnectionDatabase(IidaManager& Manager, const QString& ConnectionName);

// After a failed operation on the local table Table of the connection's database Database: when
// another program holds a lock of the table's file (on the window's thread the engine waits for no
// lock, so the operation failed at once), tells so in Czech, naming the table and the file, as an
// error line of the progress run (a message outside one), and answers true; false, telling
// nothing, when no other program holds a lock of it (the failure has another cause).
bool TellTableLocked(IidaManager& Manager, const QString& Database, const QString& Table);

// Tells that the local table Table of the connection's database Database could not be opened,
// with Error (taken before anything else asks the manager), in the message of a table that cannot
// be opened, and, when the table's file is there, names the file and what the user can do: the
// table is a local copy of the server's records, so its file may go and the console makes it anew.
void TellLocalTableOpenError(
    IidaManager& Manager, const QString& Database, const QString& Table, const TIdaError& Error);
