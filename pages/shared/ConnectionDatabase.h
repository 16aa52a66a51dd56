#pragma once
#include <QString>

#include <memory>

class IidaManager;

// The local database in which the log and telemetry pages keep their copies of one server
// connection's files. A connection's name is the user's free text, so it never names a folder or
// a database as it stands: ConnectionFolderName makes a plain folder name of it.

// "_" followed by Name, in which every character other than a letter, a digit, a blank and
// "-", "." or "_" is written as "%" and two upper-case hexadecimal digits per UTF-8 byte (so "%"
// itself too). Distinct names give distinct folder names; the result never holds a separator or
// a control character and is never "." or "..". A name too long for a folder is cut and followed
// by "~" and a digest of the whole name.
QString ConnectionFolderName(const QString& ConnectionName);

// Makes sure that the default session of Manager has the database ConnectionFolderName(Name):
// when it lacks it, the folder of that name in the program's per-user folder is made (missing
// parents too) and the database is created there. Returns the database's name; throws Exception
// with a Czech text when the folder or the database cannot be made.
QString EnsureConnectionDatabase(IidaManager& Manager, const QString& ConnectionName);
