#pragma once
#include <QString>

class IidaManager;

// The connection's local database, in which the log and telemetry pages keep what they download
// from the server: the database "_" + the connection's name in the manager's default session,
// kept in the folder of the same name in the per-user program folder.

// Name as a single folder name that stays inside its parent: letters, digits, blanks and
// "-_.,()" stay; every other character (separators, control characters, ":" ...) becomes "_",
// and a name made only of dots gets a leading "_". A name that had to change, or that is longer
// than 64 characters (shortened to them), ends in "~" and eight hexadecimal digits of the MD5
// digest of its UTF-8 bytes, so two different names never share a folder. An empty name gives "~" and the digest.
QString SafeFolderName(const QString& Name);

// "_" + SafeFolderName(ConnectionName): the database's name and its folder's name.
QString LocalDatabaseName(const QString& ConnectionName);

// Makes the database of ConnectionName known to the default session of Ida, creating its folder
// in the per-user program folder when missing. True when the session has it afterwards; a
// failure is shown with MessageError.
bool EnsureLocalDatabase(IidaManager& Ida, const QString& ConnectionName);
