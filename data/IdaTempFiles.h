#pragma once
#include <QString>

// The list of temporary tables that have been opened and not yet deleted, kept for the current
// user in the registry key "\Software\Orvinel\<program name>" as the value "TempFiles": entries
// "session\database\table" in comma-separated form, in the order added, repeats allowed. Nothing
// else reads it. Registry failures are not reported: the list then stays as it is. The list is
// read, changed and written back without a lock.

// Appends the entry of the three names.
void TempFileAdd(const QString& Session, const QString& Database, const QString& Table);
// Removes the first entry equal to that of the three names, ignoring letter case; nothing when
// there is none.
void TempFileRemove(const QString& Session, const QString& Database, const QString& Table);
